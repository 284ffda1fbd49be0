// The scene shader constants: vertex constant c4 and pixel constant c10 with and without an
// enabled object shader-parameter block, and the lazy upload flag.
#include <vdk/guest/guest.h>

#include "render/geometry/geometry_api.h"
#include "render_geometry_state_fixture.h"

namespace tavo::render::geometry::test {
namespace {

using namespace graphics_record;

constexpr uint32_t kUploaded = 0x82CDF410;  // 16-bit
constexpr uint32_t kConstantY = 0x82CDF414;
constexpr uint32_t kConstantZ = 0x82CDF418;
constexpr uint32_t kBlock = 0x38000000 + 0x93000;  // in the fixture's scratch memory
// Serves only as a "last processed" value that differs from kBlock; nothing is planted at this
// address.
constexpr uint32_t kOtherBlock = kBlock + 0x100;

// The planted y, z and vector values are all distinct and exact in binary, so the tests can
// compare with EXPECT_EQ and tell which source a component came from.
class SceneConstantsTest : public GeometryStateTest {
 protected:
  void SetUp() override {
    GeometryStateTest::SetUp();
    PlantFloat(kConstantY, 0.125f);
    PlantFloat(kConstantZ, -3.5f);
    // The block's vector at +20 becomes (0.25, 0.5, 0.75, 1.0), the values c10 must show once the
    // block goes up.
    for (uint32_t i = 0; i < 4; ++i)
      PlantFloat(kBlock + 20 + 4 * i, 0.25f * static_cast<float>(i + 1));
    // Sentinels in both registers.
    for (uint32_t i = 0; i < 4; ++i)
      PlantFloat(kData + 4 * i, 9.0f);
    g::SetVertexShaderConstantF(device_, 4, kData, 1);
    g::SetPixelShaderConstantF(device_, 10, kData, 1);
  }
  // Reads the constant back from the device's own memory, at 16 bytes a register: c4.y lies at 16
  // * 4 + 4 = 68 past kVertexConstants.
  float Vertex(uint32_t component) const {
    return ReadFloat(device_ + kVertexConstants + 16 * 4 + 4 * component);
  }
  float Pixel(uint32_t component) const {
    return ReadFloat(device_ + kPixelConstants + 16 * 10 + 4 * component);
  }
  // Plants the three context words that steer the updates: the current block, the block last
  // processed and the enabled word. The upload flag is separate, so tests plant it themselves.
  void Enable(uint32_t block, uint32_t last, uint32_t enabled) {
    PlantU32(kContext + 0x5A6B0, block);
    PlantU32(kContext + 0x5A6B4, last);
    PlantU32(kContext + 0x5A6B8, enabled);
  }
};

TEST_F(SceneConstantsTest, WithoutABlockTheConstantsAreNeutral) {
  // Starts at 1 so that the 0 read at the end shows the call cleared it.
  PlantU16(kUploaded, 1);
  SetSceneShaderConstants();
  EXPECT_EQ(Vertex(0), 0.0f);
  EXPECT_EQ(Vertex(1), 0.125f);
  EXPECT_EQ(Vertex(2), -3.5f);
  for (uint32_t i = 0; i < 4; ++i)
    EXPECT_EQ(Pixel(i), 0.0f) << i;
  EXPECT_EQ(ReadU16(kUploaded), 0u);
}

TEST_F(SceneConstantsTest, WithABlockItsVectorAndTheUploadFlagGoUp) {
  Enable(kBlock, 0, 1);
  // As a signed 16-bit value 0xFFFF is -1, so c4.x becomes -1.0; read unsigned it would be
  // 65535.0.
  PlantU16(kUploaded, 0xFFFF);  // read as signed
  SetSceneShaderConstants();
  EXPECT_EQ(Vertex(0), -1.0f);
  EXPECT_EQ(Vertex(1), 0.125f);
  EXPECT_EQ(Vertex(2), -3.5f);
  for (uint32_t i = 0; i < 4; ++i)
    EXPECT_EQ(Pixel(i), 0.25f * static_cast<float>(i + 1)) << i;
}

TEST_F(SceneConstantsTest, TheForcedUpdateMarksTheBlockProcessedAndUploaded) {
  struct Case {
    uint32_t block, last, enabled;
    uint16_t uploaded_before;
    float c4x;
    uint16_t uploaded;
    uint32_t last_after;
  };
  const Case cases[] = {
      {kBlock, kBlock, 1, 0, 1.0f, 1, kBlock},       // the last block again: uploaded
      {kBlock, kOtherBlock, 1, 0, 1.0f, 1, kBlock},  // a new block becomes the last
      {kBlock, kBlock, 1, 1, 1.0f, 1, kBlock},       // already up: stays up
      // Not enabled: the flag drops; the block still goes up, with c4.x 0.
      {kBlock, kOtherBlock, 0, 1, 0.0f, 0, kOtherBlock},
      {0, kOtherBlock, 1, 1, 0.0f, 0, kOtherBlock},  // enabled without a block: the defaults
  };
  // Each case replants the context words and the flag, since the update before it may have changed
  // both. In every row c4.x equals the flag as it stands after the update, not before.
  for (const Case& c : cases) {
    Enable(c.block, c.last, c.enabled);
    PlantU16(kUploaded, c.uploaded_before);
    UpdateSceneShaderConstants(1, 0);
    EXPECT_EQ(Vertex(0), c.c4x) << c.block << " " << c.enabled;
    EXPECT_EQ(ReadU16(kUploaded), c.uploaded);
    EXPECT_EQ(ReadU32(kContext + 0x5A6B4), c.last_after);
  }
}

TEST_F(SceneConstantsTest, TheRefreshProcessesOnlyAChangedEnabledBlockAndUploadsNothing) {
  Enable(kBlock, kOtherBlock, 1);
  RefreshObjectShaderParams();
  EXPECT_EQ(ReadU32(kContext + 0x5A6B4), kBlock);
  // The same changed block, now disabled: the last-processed word must keep kOtherBlock.
  Enable(kBlock, kOtherBlock, 0);
  RefreshObjectShaderParams();
  EXPECT_EQ(ReadU32(kContext + 0x5A6B4), kOtherBlock);
  // The 9.0 sentinels from SetUp survive both refreshes, so neither register was written.
  EXPECT_EQ(Vertex(0), 9.0f);
  EXPECT_EQ(Pixel(0), 9.0f);
}

TEST_F(SceneConstantsTest, TheEnsureUploadsOnceWhileEnabled) {
  Enable(kBlock, kBlock, 1);
  PlantU16(kUploaded, 0);
  EnsureObjectShaderConstants();
  EXPECT_EQ(ReadU16(kUploaded), 1u);
  EXPECT_EQ(Vertex(0), 1.0f);
  // Puts the sentinel back over c4 (kData still holds 9.0 from SetUp), so a second upload would
  // show as 1.0.
  g::SetVertexShaderConstantF(device_, 4, kData, 1);
  EnsureObjectShaderConstants();  // already up: nothing
  EXPECT_EQ(Vertex(0), 9.0f);
  Enable(kBlock, kBlock, 0);
  // With the flag at 0 an upload is due again, which leaves the enabled word as the one thing
  // holding it back.
  PlantU16(kUploaded, 0);
  EnsureObjectShaderConstants();
  EXPECT_EQ(ReadU16(kUploaded), 0u);
  EXPECT_EQ(Vertex(0), 9.0f);
}

}  // namespace
}  // namespace tavo::render::geometry::test
