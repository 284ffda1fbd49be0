// Mesh-instance submission: the draw limit, the render context's fields of the instance, the
// parts by kind, and a facing part whose record count is not positive.
#include <cstdint>

#include <gtest/gtest.h>

#include "render/context/context_api.h"
#include "runtime/graphics_fixture.h"

namespace {

namespace context = tavo::render::context;

constexpr uint32_t kContextPointer = 0x82C42194;
constexpr uint32_t kContext = 0x39000000;
constexpr uint32_t kSceneTransform = 0x82C44A70;
constexpr uint32_t kSceneFlagB = 0x82C3EE8D;

class MeshSubmissionTest : public GraphicsTest {
 protected:
  static constexpr uint32_t kView = kScratch + 0x2000;
  static constexpr uint32_t kCell = kScratch + 0x2100;
  static constexpr uint32_t kCamera = kScratch + 0x2200;
  static constexpr uint32_t kScene = kScratch + 0x2400;
  static constexpr uint32_t kMesh = kScratch + 0x2500;
  static constexpr uint32_t kKinds = kScratch + 0x2600;
  static constexpr uint32_t kParts = kScratch + 0x2700;
  static constexpr uint32_t kFacing = kScratch + 0x2800;

  void SetUp() override {
    GraphicsTest::SetUp();
    InstallRegisteredFunctions();
    Commit(kContext, 0x60000);
    PlantU32(kContextPointer, kContext);
    PlantU32(kView + 104, kCell);
    PlantU32(kCell, kCamera);
    PlantU32(kSceneTransform, kScene);
    PlantU32(kScene, 1);
    PlantU8(kSceneFlagB, 0);
    for (uint32_t i = 0; i < 92; i += 4)
      PlantU32(kMesh + i, 0);
    PlantU32(kMesh + 16, kKinds);
    PlantU32(kMesh + 20, kParts);
    // Two parts the submission does not draw: kind 7, and a facing part without records.
    PlantU16(kMesh + 38, 2);
    PlantU16(kKinds, 7);
    PlantU16(kKinds + 2, 3);
    PlantU32(kParts, 0);
    PlantU32(kParts + 4, kFacing);
    PlantU32(kFacing, 0);
    PlantU32(kFacing + 8, 0);
  }

  void PlantContextMarks() {
    for (uint32_t offset : {0u, 4u, 8u, 0x14u, 0x5A594u, 0x5A598u, 0x5A648u})
      PlantU32(kContext + offset, 0xEEEEEEEE);
  }
};

TEST_F(MeshSubmissionTest, TheDrawLimitAndTheInstanceFields) {
  struct Case {
    int16_t limit;
    bool drawn;
  };
  const Case cases[] = {{5000, true}, {5001, false}, {-1, true}, {0x7FFF, false}};
  for (const Case& c : cases) {
    PlantU16(kMesh + 36, static_cast<uint16_t>(c.limit));
    PlantContextMarks();
    context::kDrawMeshInstance(kView, kMesh, 0x80000404);
    if (!c.drawn) {
      EXPECT_EQ(ReadU32(kContext + 4), 0xEEEEEEEEu) << c.limit << ": not even the context";
      continue;
    }
    EXPECT_EQ(ReadU32(kContext + 0), kView) << c.limit;
    EXPECT_EQ(ReadU32(kContext + 4), kMesh);
    EXPECT_EQ(ReadU32(kContext + 8), 0x80000404u) << "the draw flags are back after the facing part";
    EXPECT_EQ(ReadU32(kContext + 0x14), 0u);
    EXPECT_EQ(ReadU32(kContext + 0x5A594), kCamera + 4) << "the camera's transform";
    EXPECT_EQ(ReadU32(kContext + 0x5A598), kScene);
    EXPECT_EQ(ReadU32(kContext + 0x5A648), kCamera);
  }
}

TEST_F(MeshSubmissionTest, AFacingPartWithoutRecordsDrawsAndQueuesNothing) {
  for (uint16_t count : {uint16_t{0}, uint16_t{0xFFFF}, uint16_t{0x8000}}) {
    PlantU16(kFacing + 4, count);
    PlantU32(kContext + 0x5A644, 0x12345678);
    context::kDrawMeshInstance(kView, kMesh, 0x404);
    EXPECT_EQ(ReadU32(kContext + 0x5A644), 0x12345678u) << count << ": no record's material taken";
    EXPECT_EQ(ReadU32(kFacing + 8), 0u) << count << ": nothing queued";
    EXPECT_EQ(ReadU32(kContext + 8), 0x404u);
  }
}

}  // namespace
