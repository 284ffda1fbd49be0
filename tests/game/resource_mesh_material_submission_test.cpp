// The material draw submission: the draw item's instance made only when it has none (the device
// shared first), the draw-list entry completed from its own fields, the result 1.
#include <gtest/gtest.h>

#include "render_geometry_state_fixture.h"
#include "resource/mesh/mesh_api.h"

namespace tavo::resource::mesh::test {
namespace {

// Fake guest blocks stand in for what a material submission reaches from the context: a draw item,
// and a draw list that leads to one entry. Each test plants a few words in them, calls
// SubmitMaterialDraw and reads memory back. The fixture clears the shared device words and the
// stream count first, so a later non-zero value there comes from the submission.
constexpr uint32_t kDrawItem = 0x39100000;
constexpr uint32_t kDrawList = 0x39200000;
constexpr uint32_t kListEntry = 0x39300000;
constexpr uint32_t kShaderMaterial = 0x39400000;
// The renderer's copies of the device that the device sharing fills.
constexpr uint32_t kSharedDeviceWords[] = {0x82B399DC, 0x82B398B0, 0x82B397B8};
constexpr uint32_t kMorphStreamCount = 0x82B398AC;

class MaterialSubmissionTest : public render::geometry::test::GeometryStateTest {
 protected:
  void SetUp() override {
    GeometryStateTest::SetUp();
    Commit(kDrawItem, 0x1000);
    // Large enough to hold the entry pointer at +0x35838.
    Commit(kDrawList, 0x40000);
    Commit(kListEntry, 0x1000);
    Commit(kShaderMaterial, 0x1000);
    PlantU32(kContext + 4, 0x77);
    PlantU32(kContext + 0x5A6E0, kDrawItem);
    PlantU32(kContext + 0x5A664, kDrawList);
    PlantU32(kDrawList + 0x35838, kListEntry);
    for (uint32_t word : kSharedDeviceWords) PlantU32(word, 0);
    PlantU32(kMorphStreamCount, 0);
  }
  // True only when all three copies equal the device and the count is 5; one missed word makes it
  // false.
  bool DeviceShared() const {
    for (uint32_t word : kSharedDeviceWords)
      if (ReadU32(word) != device_) return false;
    return ReadU32(kMorphStreamCount) == 5;
  }
};

TEST_F(MaterialSubmissionTest, AnItemWithoutAnInstanceSharesTheDeviceFirst) {
  PlantU32(kDrawItem + 44, 0);
  EXPECT_EQ(SubmitMaterialDraw(kShaderMaterial), 1u);
  EXPECT_TRUE(DeviceShared());
}

TEST_F(MaterialSubmissionTest, AnItemWithItsInstanceIsBoundAsItIs) {
  // A non-zero word at +44 counts as an instance, so it must survive the call and no sharing may
  // happen.
  PlantU32(kDrawItem + 44, 0x39500000);
  EXPECT_EQ(SubmitMaterialDraw(kShaderMaterial), 1u);
  EXPECT_FALSE(DeviceShared());
  EXPECT_EQ(ReadU32(kDrawItem + 44), 0x39500000u);
}

TEST_F(MaterialSubmissionTest, TheListEntryTakesItsFirstByteAndWord36WhenNotZero) {
  struct Case {
    uint8_t first;
    uint32_t word_36;
    uint32_t want_48;
    uint32_t want_52;
  };
  // Bytes 0 and word 36 act independently: {0x9C, 0} puts 0x9C at +48 and leaves 0xBBBB at +52.
  for (const Case& c : {Case{0, 0, 0xAAAA, 0xBBBB}, Case{0x9C, 0, 0x9C, 0xBBBB},
                        Case{0, 0x1234, 0xAAAA, 0x1234}, Case{7, 0x55, 7, 0x55}}) {
    PlantU8(kListEntry, c.first);
    PlantU32(kListEntry + 36, c.word_36);
    // Planted again for each case, since the previous submission may have overwritten both words.
    PlantU32(kListEntry + 48, 0xAAAA);
    PlantU32(kListEntry + 52, 0xBBBB);
    EXPECT_EQ(SubmitMaterialDraw(kShaderMaterial), 1u);
    EXPECT_EQ(ReadU32(kListEntry + 48), c.want_48) << int{c.first};
    EXPECT_EQ(ReadU32(kListEntry + 52), c.want_52) << c.word_36;
  }
}

TEST_F(MaterialSubmissionTest, NoDrawListOrNoDrawItemReadsNothingAtZero) {
  // Address 0 is not committed: a read there would fault.
  PlantU32(kDrawItem + 44, 0x39500000);
  PlantU32(kContext + 0x5A664, 0);
  EXPECT_EQ(SubmitMaterialDraw(kShaderMaterial), 1u);
  // The draw list is still zero here, so this second call runs with both missing. A missing item,
  // unlike an item lacking an instance, must not share the device.
  PlantU32(kContext + 0x5A6E0, 0);
  EXPECT_EQ(SubmitMaterialDraw(kShaderMaterial), 1u);
  EXPECT_FALSE(DeviceShared());
}

}  // namespace
}  // namespace tavo::resource::mesh::test
