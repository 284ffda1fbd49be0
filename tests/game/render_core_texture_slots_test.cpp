// The renderer settings' texture slots, the quality mode chosen by name and the snapshot buffer
// sized over the allocation list.
#include <string>

#include "render/resources/texture_lookup_api.h"
#include "render_core_texture_fixture.h"

namespace tavo::render::core::test {
namespace {

// This word holds the address of the slot array, not the array itself, so planting another value
// here swaps the array or takes it away.
constexpr uint32_t kSlotArrayWord = 0x82B7D030 + 76;  // the renderer settings' +76
constexpr uint32_t kSlotBytes = 156;
constexpr uint32_t kTextureWords = 0x82CDD910;  // load count, quality mode, ...
constexpr uint32_t kQualityMode = kTextureWords + 4;
constexpr uint32_t kSnapshotBuffer = kTextureWords + 20;
constexpr uint32_t kSnapshotSize = kTextureWords + 24;

class TextureSlotTest : public TextureTest {
 protected:
  void SetUp() override {
    TextureTest::SetUp();
    // Four slots, 624 bytes in all, are filled with 0xEE, a pattern unlike what the tests store,
    // so a stray write into any slot shows up in SlotUntouched.
    slots_ = Block(Bytes(4 * kSlotBytes, 0xEE));
    PlantU32(kSlotArrayWord, slots_);
  }
  uint32_t Slot(uint32_t n) const { return slots_ + n * kSlotBytes; }
  bool SlotUntouched(uint32_t n) const {
    for (uint32_t i = 0; i < kSlotBytes; ++i) {
      if (ReadU8(Slot(n) + i) != 0xEE) return false;
    }
    return true;
  }
  uint32_t slots_ = 0;
};

// Each call gets a slot of its own and slot 0 is never addressed. Reset writes the floats at +8 to
// +20 and the word at +24, Set writes the byte at +4 as well, and the name starts at +28.
TEST_F(TextureSlotTest, ResetSetAndNameWriteOnlyTheirSlot) {
  ResetTextureSlot(2, 0x1234);
  EXPECT_EQ(ReadFloat(Slot(2) + 8), 1.0f);
  EXPECT_EQ(ReadFloat(Slot(2) + 12), 1.0f);
  EXPECT_EQ(ReadFloat(Slot(2) + 16), 0.0f);
  EXPECT_EQ(ReadFloat(Slot(2) + 20), 0.0f);
  EXPECT_EQ(ReadU32(Slot(2) + 24), 0x1234u);
  EXPECT_EQ(ReadU8(Slot(2) + 4), 0xEE);  // the mode stays
  SetTextureSlot(1, 0x1FF, 7, 0.5f, 1.5f, 2.5f, 3.5f);
  EXPECT_EQ(ReadU8(Slot(1) + 4), 0xFF);  // the low byte
  EXPECT_EQ(ReadFloat(Slot(1) + 8), 0.5f);
  EXPECT_EQ(ReadFloat(Slot(1) + 12), 1.5f);
  EXPECT_EQ(ReadFloat(Slot(1) + 16), 2.5f);
  EXPECT_EQ(ReadFloat(Slot(1) + 20), 3.5f);
  EXPECT_EQ(ReadU32(Slot(1) + 24), 7u);
  // The name is stored relative to the data path, in lower case and with backslashes:
  // "game:\data\Tex/Wall.DDS" loses "game:\data\" and its slash turns into a backslash.
  SetTextureSlotName(3, Str("game:\\data\\Tex/Wall.DDS"));
  EXPECT_EQ(ReadString(Slot(3) + 28), "tex\\wall.dds");
  EXPECT_EQ(ReadU8(Slot(3) + 24), 0xEE);
  EXPECT_TRUE(SlotUntouched(0));
}

TEST_F(TextureSlotTest, ANegativeIndexOrNoSlotArrayChangesNothing) {
  const uint32_t before = ReadU32(slots_ - 4);
  ResetTextureSlot(-1, 1);
  SetTextureSlot(-1, 1, 1, 1.0f, 1.0f, 1.0f, 1.0f);
  SetTextureSlotName(-1, Str("a.dds"));
  EXPECT_EQ(ReadU32(slots_ - 4), before);
  // With no array the calls must return before forming an address. The block behind slots_ still
  // exists, so it can be checked for writes.
  PlantU32(kSlotArrayWord, 0);
  ResetTextureSlot(0, 1);
  SetTextureSlotName(0, Str("a.dds"));
  for (uint32_t n = 0; n < 4; ++n)
    EXPECT_TRUE(SlotUntouched(n)) << n;
}

TEST_F(TextureSlotTest, AnIndexWhoseSlotPassesTheAddressSpaceEndChangesNothing) {
  // 2^30 slots of 156 bytes are 39 times 4 GB: the slot would wrap onto slot 0 itself; the
  // others wrap onto slot 1 or land past the end of the address space.
  const int32_t indices[] = {1 << 30, (1 << 30) + 1, 0x7FFFFFFF};
  // The index has to be refused before its offset is cut to 32 bits. For 2^30 + 1 the full offset
  // is 39 * 2^32 + 156, whose low word is 156, so a test for negative indices alone would let it
  // through to slot 1.
  for (const int32_t index : indices) {
    ResetTextureSlot(index, 1);
    SetTextureSlot(index, 1, 1, 1.0f, 1.0f, 1.0f, 1.0f);
    for (uint32_t n = 0; n < 4; ++n)
      EXPECT_TRUE(SlotUntouched(n)) << index << " " << n;
  }
}

// The comparison covers the whole string and respects case, so "mode0x", "MODE1" and "mode" match
// nothing. Text without a match gets 6, the same mode as "default".
TEST_F(TextureSlotTest, TheQualityModeOfTheFirstKeywordTheTextEquals) {
  const std::pair<std::string, uint32_t> cases[] = {
      {"mode0", 0}, {"mode1", 1}, {"mode2", 2},  {"mode3", 3},  {"default", 6},
      {"mode4", 4}, {"mode5", 5}, {"mode0x", 6}, {"MODE1", 6}, {"mode", 6},
      {"", 6},
  };
  for (const auto& [text, mode] : cases) {
    // 99 is no valid result, so a call that left the word alone could not pass on the value of the
    // previous case.
    PlantU32(kQualityMode, 99);
    SetTextureQualityByName(Str(text));
    EXPECT_EQ(ReadU32(kQualityMode), mode) << text;
    EXPECT_EQ(GetTextureQualityMode(), mode) << text;
  }
  SetTextureQualityByName(0);
  EXPECT_EQ(ReadU32(kQualityMode), 6u);
}

// Both counts take 4 bytes per pixel. The first counts the top level only: (128 + 16) * 4 = 576.
// The second adds the mip levels, and the three levels of b hold 16 + 4 + 1 pixels: 512 + 84 =
// 596.
TEST_F(TextureSlotTest, TheSnapshotIsSizedOverTheLiveEntries) {
  const uint32_t a = NewTextureRecord(8, 16);  // height, width
  const uint32_t b = NewTextureRecord(4, 4);
  const uint32_t freed = NewTextureRecord(64, 64);
  PlantU32(b + kLevelsAt, 3);
  PlantU32(freed + kLevelsAt, 1);
  resources::TrackRenderAllocation(a);
  resources::TrackRenderAllocation(freed);
  resources::TrackRenderAllocation(b);
  // The freed entry lies between two live ones, so the walk must step over the marker and go on to
  // b. Its record word stays in place; counting it would add 64 * 64 * 4 = 16384 bytes.
  PlantU32(kListChannels + 4, kFreeMarker);  // the second entry freed
  EXPECT_EQ(resources::CountSnapshotSize(), (16u * 8 + 4 * 4) * 4);
  EXPECT_EQ(resources::CountSnapshotSizeB(), 16u * 8 * 4 + (16 + 4 + 1) * 4);
  AllocateTextureSnapshot();
  EXPECT_EQ(ReadU32(kSnapshotSize), 576u);
  EXPECT_NE(ReadU32(kSnapshotBuffer), 0u);
  FreeTextureSnapshot();
  EXPECT_EQ(ReadU32(kSnapshotBuffer), 0u);
  AllocateTextureSnapshotB();
  EXPECT_EQ(ReadU32(kSnapshotSize), 596u);
  FreeTextureSnapshot();
  // Freeing sets the buffer word to 0, and that is what makes a repeated call harmless.
  FreeTextureSnapshot();  // nothing left to free
  EXPECT_EQ(ReadU32(kSnapshotBuffer), 0u);
}

TEST_F(TextureSlotTest, EveryLevelOfTheMipCountIsCountedDownToOnePixel) {
  // A row of 2^15 pixels: levels 0..15 halve it down to 1 x 1; sixteen levels hold them all.
  const uint32_t row = NewTextureRecord(1, 0x8000);  // height, width
  // The height is already 1, so it must stay at 1 while the width halves; a height shifted to 0
  // would drop all lower levels. The widths 32768 + 16384 + ... + 1 add up to 65535 pixels.
  PlantU32(row + kLevelsAt, 16);
  resources::TrackRenderAllocation(row);
  EXPECT_EQ(resources::CountSnapshotSizeB(), (0x10000u - 1) * 4);
  EXPECT_EQ(resources::CountSnapshotSize(), 0x8000u * 4);
}

TEST_F(TextureSlotTest, AnEmptyListTakesNoSnapshotAndHugeSizesSaturate) {
  PlantU32(kSnapshotBuffer, 0);
  AllocateTextureSnapshot();
  EXPECT_EQ(ReadU32(kSnapshotSize), 0u);
  EXPECT_EQ(ReadU32(kSnapshotBuffer), 0u);
  // 65535 * 65535 pixels still fit in 32 bits, but four bytes for each do not, so the total stops
  // at 0xFFFFFFFF instead of wrapping to a small size.
  const uint32_t huge = NewTextureRecord(0xFFFF, 0xFFFF);
  PlantU32(huge + kLevelsAt, 0xFFFFFFFF);
  resources::TrackRenderAllocation(huge);
  EXPECT_EQ(resources::CountSnapshotSize(), 0xFFFFFFFFu);
  EXPECT_EQ(resources::CountSnapshotSizeB(), 0xFFFFFFFFu);
}

}  // namespace
}  // namespace tavo::render::core::test
