// The render-state snapshot entries, the render frame counter, the shared state records (one
// copy per distinct record, word 1 compared first, a full table) and the texture-name tests.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/states.h>

#include "resource/mesh/mesh_api.h"
#include "resource_mesh_drawing_fixture.h"

namespace tavo::resource::mesh::test {
namespace {

namespace g = vdk::graphics;

// Checks small pieces of drawing state that live at fixed guest addresses. A snapshot entry is two
// words, a state code and its saved value, and saving must come before restoring.
// InternStateRecord compares a nine-word record with the first kCount entries of kTable and
// returns the match or appends a copy. The texture-name tests follow a slot to its texture and
// search the name for two separate sets of marker strings.
constexpr uint32_t kFrameCounter = 0x82838DBC;
// 256 records of 36 bytes take 0x2400 bytes, which ends below the count word.
constexpr uint32_t kTable = 0x82B399E8, kCount = 0x82B3C1D0;
constexpr uint32_t kPlainMarkers[2] = {0x82010E88, 0x82012778};
constexpr uint32_t kListedMarkers[6] = {0x820127D4, 0x820127C4, 0x820127B0,
                                        0x820127A0, 0x82012794, 0x82012784};

using RenderStatesTest = MeshDrawingTest;

TEST_F(RenderStatesTest, EntriesSaveAndRestoreTheirState) {
  const uint32_t entry = NewBlock(8);
  PlantU32(entry, g::rs::kCullMode);
  g::SetRenderState(device_, g::rs::kCullMode, 2);
  SaveRenderStateEntry(entry);
  EXPECT_EQ(ReadU32(entry + 4), 2u);
  // A third value, so that the 2 read back below can only come from the entry.
  g::SetRenderState(device_, g::rs::kCullMode, 6);
  RestoreRenderStateEntry(entry);
  EXPECT_EQ(g::GetRenderState(device_, g::rs::kCullMode), 2u);
  // An empty entry is left alone and changes nothing.
  const uint32_t empty = NewBlock(8);
  // The code word is left at 0, which marks the entry as empty; the value word must then survive
  // both calls.
  PlantU32(empty + 4, 0x1234);
  SaveRenderStateEntry(empty);
  RestoreRenderStateEntry(empty);
  EXPECT_EQ(ReadU32(empty + 4), 0x1234u);
  EXPECT_EQ(g::GetRenderState(device_, 0), g::RenderStateDefault(0));
}

// The call returns the counter after the increment, and 0xFFFFFFFF is followed by 0.
TEST_F(RenderStatesTest, FrameCounterCountsAndWraps) {
  PlantU32(kFrameCounter, 41);
  EXPECT_EQ(AdvanceRenderFrameCounter(), 42u);
  EXPECT_EQ(AdvanceRenderFrameCounter(), 43u);
  PlantU32(kFrameCounter, 0xFFFFFFFF);
  EXPECT_EQ(AdvanceRenderFrameCounter(), 0u);
}

class SharedRecordsTest : public MeshDrawingTest {
 protected:
  void SetUp() override {
    MeshDrawingTest::SetUp();
    // A count of 0 empties the table without touching its records, since the search goes no
    // further than the count.
    PlantU32(kCount, 0);
  }
  // Seeds are spaced 16 apart, so the nine words of two different seeds do not overlap. Word 1 is
  // set separately because it is compared first.
  uint32_t Record(uint32_t seed, uint32_t word_1) {
    const uint32_t record = NewBlock(36);
    for (uint32_t w = 0; w < 9; ++w) PlantU32(record + 4 * w, seed * 16 + w);
    PlantU32(record + 4, word_1);
    return record;
  }
};

TEST_F(SharedRecordsTest, EqualRecordsShareOneEntry) {
  // The two calls pass different blocks with equal words, so the match is by content and not by
  // address.
  EXPECT_EQ(InternStateRecord(Record(1, 5)), kTable);
  EXPECT_EQ(InternStateRecord(Record(1, 5)), kTable);
  EXPECT_EQ(ReadU32(kCount), 1u);
  EXPECT_EQ(InternStateRecord(Record(1, 6)), kTable + 36);  // differs only in word 1
  EXPECT_EQ(ReadU32(kCount), 2u);
  EXPECT_EQ(ReadU32(kTable + 36 + 4), 6u);
  // Word 8 of seed 1 is 16 + 8 = 24, which shows that the copy reaches the last word of the
  // record.
  EXPECT_EQ(ReadU32(kTable + 36 + 32), 24u);
  // The technique entry point shares this table: it finds the record that was added through the
  // other one.
  EXPECT_EQ(InternDrawTechnique(Record(1, 6)), kTable + 36);
}

TEST_F(SharedRecordsTest, FullTableFindsButDoesNotAdd) {
  // Word 1 is 0 throughout, so these records can be told apart only by their other words.
  for (uint32_t i = 0; i < 256; ++i) ASSERT_EQ(InternStateRecord(Record(i, 0)), kTable + 36 * i);
  // A new record in a full table gets 0, so callers must expect a null answer. Records already
  // present are still found.
  EXPECT_EQ(InternStateRecord(Record(300, 0)), 0u);
  EXPECT_EQ(ReadU32(kCount), 256u);
  EXPECT_EQ(InternStateRecord(Record(17, 0)), kTable + 36 * 17);
  // A count past the table is a full table: no entry past the last is read or written.
  PlantU32(kCount, 0x7FFFFFFF);
  EXPECT_EQ(InternStateRecord(Record(301, 0)), 0u);
  // The last real entry is still reached, so the search is cut at 256 and not given up.
  EXPECT_EQ(InternStateRecord(Record(255, 0)), kTable + 36 * 255);
}

// The two answers are independent, as they search for different markers; a name may satisfy both
// tests or neither.
struct NameCase {
  const char* name;
  const char* texture;  // nullptr: a slot without a texture
  uint32_t lacks;
  uint32_t has;
};

class TextureNames : public MeshDrawingTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(TextureNames, Markers) {
  const NameCase& c = GetParam();
  const char* plain[2] = {"_fx", "glow"};
  const char* listed[6] = {"water", "lava", "ice", "Sky", "mirror", "chrome"};
  // The marker strings are planted at the addresses where the functions read them.
  for (uint32_t i = 0; i < 2; ++i) PlantString(kPlainMarkers[i], plain[i]);
  for (uint32_t i = 0; i < 6; ++i) PlantString(kListedMarkers[i], listed[i]);
  const uint32_t slot = NewBlock(72);
  if (c.texture != nullptr) {
    const uint32_t texture = NewBlock(336);
    // The name starts at byte 74 of the texture, and word 0 of the slot points to the texture.
    // Without a texture that word stays 0.
    PlantString(texture + 74, c.texture);
    PlantU32(slot, texture);
  }
  EXPECT_EQ(TextureNameLacksMarkers(slot), c.lacks);
  EXPECT_EQ(TextureNameHasMarker(slot), c.has);
  // The stage versions must agree with the two plain tests for the same slot.
  EXPECT_EQ(IsPlainStageTexture(slot), c.lacks);
  EXPECT_EQ(HasListedStageTexture(slot), c.has);
}

// Markers match anywhere in the name: "rock_fx" ends in one and "deep_water2" has one in the
// middle. Case counts, so "sky_box" does not match "Sky".
INSTANTIATE_TEST_SUITE_P(
    Cases, TextureNames,
    ::testing::Values(NameCase{"NoTexture", nullptr, 1, 0}, NameCase{"Plain", "rock01", 1, 0},
                      NameCase{"FirstMarker", "rock_fx", 0, 0},
                      NameCase{"SecondMarkerWhole", "glow", 0, 0},
                      NameCase{"Listed", "deep_water2", 1, 1},
                      NameCase{"LastListed", "chrome", 1, 1},
                      NameCase{"CaseSensitive", "sky_box", 1, 0},
                      NameCase{"Both", "lava_glow", 0, 1}),
    [](const auto& test) { return std::string(test.param.name); });

// A null slot gives the same answers as a slot without a texture.
TEST_F(RenderStatesTest, NullSlotHasNoMarkers) {
  EXPECT_EQ(TextureNameLacksMarkers(0), 1u);
  EXPECT_EQ(TextureNameHasMarker(0), 0u);
}

}  // namespace
}  // namespace tavo::resource::mesh::test
