// The texture record's accessors and the render allocation list: appends up to a full list (which
// keeps its records), frees by channel, the fill index's wrap, the lookups, the largest work
// buffer and the texture memory sums.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "render/resources/device_objects_api.h"
#include "render/resources/texture_lookup_api.h"
#include "support/guest_test.h"

namespace tavo::render::resources::test {
namespace {

// Checks the render allocation list and the fields of the 336-byte records it points at. The list
// is two parallel arrays of 1024 words, a channel and a record address under the same index, with
// a separate fill index naming the entry the next append tries first. An append stores the current
// render channel and the record, then moves the index on to a free entry; a free by channel clears
// entries but leaves the index alone. Lookups, size queries and memory sums go through the listed
// entries, while the accessor tests work on one record directly.
constexpr uint32_t kChannels = 0x82C3C400;
constexpr uint32_t kResources = 0x82C3D420;
constexpr uint32_t kFillIndex = 0x82B82400;
constexpr uint32_t kRenderChannel = 0x82C420F4;
// The channel word of a free entry, whose record word is 0. Zero could not mark a free channel
// word, because channel 0 is a real one.
constexpr uint32_t kFree = 0xC0DE0005;

// TextureRecord fields.
constexpr uint32_t kFormatAt = 0, kLoadedAt = 4, kKindAt = 5, kAuxAt = 6, kWordAAt = 12,
                   kTextureAt = 16, kFlagsAt = 20, kHeightAt = 24, kWidthAt = 26,
                   kFullHeightAt = 28, kFullWidthAt = 30, kLevelsAt = 52, kWordBAt = 56,
                   kWordCAt = 64, kWordDAt = 68, kSwitchAt = 72, kUsageAt = 73, kNameAt = 74,
                   kRecordBytes = 336;

// Records lie one after another from here; kOut is 0x100000 higher, inside the same committed
// range.
constexpr uint32_t kRecords = 0x40000000;
constexpr uint32_t kOut = 0x40100000;

class TextureRecordsTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    Commit(kRecords, 0x200000);
    InstallRegisteredFunctions();
    ResetRenderAllocationList();
    // The fill index is set along with the list's reset, so the first append of each test lands in
    // entry 0.
    PlantU32(kFillIndex, 0);
    PlantU32(kRenderChannel, 2);
  }

  // A zeroed record at slot n with its format, current and full sizes and level count.
  uint32_t Record(uint32_t n, uint32_t format = 8888, uint16_t width = 0, uint16_t height = 0,
                  uint32_t levels = 1) {
    const uint32_t r = kRecords + n * kRecordBytes;
    for (uint32_t i = 0; i < kRecordBytes; i += 4)
      PlantU32(r + i, 0);
    PlantU32(r + kFormatAt, format);
    PlantU16(r + kWidthAt, width);
    PlantU16(r + kHeightAt, height);
    // Full and current sizes start equal; a test changes one of them afterwards to show which one
    // a function reads.
    PlantU16(r + kFullWidthAt, width);
    PlantU16(r + kFullHeightAt, height);
    PlantU32(r + kLevelsAt, levels);
    return r;
  }
  // TrackRenderAllocation takes its channel from the global word, not from an argument, so the
  // word must be set before the call.
  void Track(uint32_t channel, uint32_t record) {
    PlantU32(kRenderChannel, channel);
    TrackRenderAllocation(record);
  }
  // These read the arrays directly, so the tests can see the raw words of a free entry, which the
  // lookups do not give.
  uint32_t Channel(uint32_t i) const { return ReadU32(kChannels + 4 * i); }
  uint32_t Resource(uint32_t i) const { return ReadU32(kResources + 4 * i); }
  uint32_t FillIndex() const { return ReadU32(kFillIndex); }
};

TEST_F(TextureRecordsTest, AppendsFillTheListInOrderAndAFullListKeepsItsRecords) {
  // The record addresses are bare numbers with no record planted behind them. The loop fills
  // entries 0 to 1022 and leaves only the last one free.
  for (uint32_t i = 0; i < 1023; ++i)
    Track(2, 0x50000000 + i);
  EXPECT_EQ(FillIndex(), 1023u) << "the restarted search finds the last entry";
  const uint32_t level_record = 0x60000000;
  Track(4, level_record);
  for (uint32_t i = 0; i < 1023; ++i)
    ASSERT_EQ(Resource(i), 0x50000000 + i) << i;
  EXPECT_EQ(Channel(1023), 4u);
  EXPECT_EQ(Resource(1023), level_record);
  // The index is 1023 both with one entry left and with none, so it cannot tell a full list; only
  // the entry itself can.
  EXPECT_EQ(FillIndex(), 1023u);

  // The full list refuses further records: the last entry keeps its channel and record.
  Track(2, 0x70000000);
  Track(6, 0x70000001);
  EXPECT_EQ(Channel(1023), 4u);
  EXPECT_EQ(Resource(1023), level_record);
  EXPECT_EQ(Channel(1022), 2u);
  EXPECT_EQ(Resource(1022), 0x50000000u + 1022);
  // 1024, the length of the list, is the answer for a record that is not listed.
  EXPECT_EQ(FindTrackedResourceIndex(0x70000000), 1024u);

  // So the level's record is freed with its channel, and its entry taken by the next append.
  FreeChannelAllocations(4);
  EXPECT_EQ(Channel(1023), kFree);
  EXPECT_EQ(Resource(1023), 0u);
  // The index still stands at 1023, so this append goes straight into the entry just freed.
  Track(2, 0x70000002);
  EXPECT_EQ(Resource(1023), 0x70000002u);
}

TEST_F(TextureRecordsTest, AFullListIsFoundWhereverTheFillIndexWasLeft) {
  for (uint32_t i = 0; i < 1024; ++i)
    Track(2, 0x50000000 + i);
  // An index left on a used entry (a restored snapshot) takes the next free entry after it, then
  // the first one.
  for (const auto& [index, free_entry] :
       std::vector<std::pair<uint32_t, uint32_t>>{{100, 700}, {800, 300}, {1023, 0}, {5000, 12}}) {
    // Only this one entry is free in each round, and the append fills it again for the next. From
    // 100 the search goes up to 700; from 800 nothing above is free, so it starts over and finds
    // 300. An index of 5000 is past the list and also ends at the free entry, 12.
    PlantU32(kChannels + 4 * free_entry, kFree);
    PlantU32(kResources + 4 * free_entry, 0);
    PlantU32(kFillIndex, index);
    Track(6, 0x60000000 + index);
    EXPECT_EQ(Channel(free_entry), 6u) << index;
    EXPECT_EQ(Resource(free_entry), 0x60000000 + index) << index;
    EXPECT_EQ(Resource(index < 1024 ? index : 1023), index < 1024 ? 0x50000000 + index
                                                                    : 0x50000000 + 1023)
        << "the used entry is kept";
  }
  // An entry of a channel without a record loses nothing when it is written.
  PlantU32(kResources + 4 * 900, 0);
  // Entry 900 still has channel 2, so a record word of 0 is enough for the search to take it; 850
  // to 899 are passed over.
  PlantU32(kFillIndex, 850);
  Track(4, 0x61000000);
  EXPECT_EQ(Channel(900), 4u);
  EXPECT_EQ(Resource(900), 0x61000000u);
  EXPECT_EQ(Resource(850), 0x50000000u + 850);
}

TEST_F(TextureRecordsTest, EntriesFreedBelowTheIndexAreReusedOnlyAfterItWraps) {
  for (uint32_t i = 0; i < 10; ++i)
    Track(i == 5 ? 4 : 2, 0x50000000 + i);
  FreeChannelAllocations(0x104);  // the low byte names the channel
  EXPECT_EQ(Channel(5), kFree);
  // The free does not pull the index back to 5, so the next two appends go to 10 and 11.
  EXPECT_EQ(FillIndex(), 10u);
  Track(2, 0x51000000);
  Track(2, 0x51000001);
  EXPECT_EQ(Resource(10), 0x51000000u);
  EXPECT_EQ(Resource(11), 0x51000001u);
  EXPECT_EQ(Channel(5), kFree);
  for (uint32_t i = 12; i < 1022; ++i)
    Track(2, 0x52000000 + i);
  EXPECT_EQ(FillIndex(), 1022u);
  // Writing entry 1022 leaves only the last entry above: the search starts again from the first.
  Track(2, 0x53000000);
  EXPECT_EQ(FillIndex(), 5u);
  // This fills entry 5; 6 to 1022 are all in use, so the index moves on to the last entry.
  Track(2, 0x53000001);
  EXPECT_EQ(Resource(5), 0x53000001u);
  EXPECT_EQ(FillIndex(), 1023u);
  EXPECT_EQ(Channel(1023), kFree) << "the last entry is written only when no lower one is free";
}

TEST_F(TextureRecordsTest, FreesByChannelKeepTheOtherChannelsAndTheIndex) {
  const uint32_t channels[] = {0, 2, 4, 6, 4, 0};
  for (uint32_t i = 0; i < 6; ++i)
    Track(channels[i], 0x50000000 + i);
  // Both kinds of free are compared with this value, as neither may move the index.
  const uint32_t index = FillIndex();
  FreeChannelAllocations(4);
  EXPECT_EQ(FillIndex(), index);
  for (uint32_t i = 0; i < 6; ++i) {
    EXPECT_EQ(Channel(i), channels[i] == 4 ? kFree : channels[i]) << i;
    EXPECT_EQ(Resource(i), channels[i] == 4 ? 0u : 0x50000000 + i) << i;
  }
  // Channel 0 is the one that survives this call; 2 and 6 go now, and the entries of 4 are already
  // free.
  FreeNonPersistentAllocations();
  for (uint32_t i = 0; i < 6; ++i) {
    EXPECT_EQ(Channel(i), channels[i] == 0 ? 0u : kFree) << i;
    EXPECT_EQ(Resource(i), channels[i] == 0 ? 0x50000000 + i : 0u) << i;
  }
  EXPECT_EQ(Channel(6), kFree);
  EXPECT_EQ(FillIndex(), index);
}

TEST_F(TextureRecordsTest, LookupsByResourceAndIndex) {
  const uint32_t a = Record(0), b = Record(1), missing = Record(2);
  PlantU32(a + kTextureAt, 0x1234);
  PlantU32(b + kTextureAt, 0x5678);
  Track(2, a);
  Track(4, b);
  // The same record may be listed twice. The lookup gives the lowest index, 0 here, and 2 once the
  // entry of channel 2 is freed.
  Track(6, a);
  EXPECT_EQ(FindTrackedResourceIndex(a), 0u);
  EXPECT_EQ(FindTrackedResourceIndex(b), 1u);
  EXPECT_EQ(FindTrackedResourceIndex(missing), 1024u);
  FreeChannelAllocations(2);
  EXPECT_EQ(FindTrackedResourceIndex(a), 2u);
  EXPECT_EQ(GetTrackedTextureHandle(1), 0x5678u);
  EXPECT_EQ(GetTrackedTextureHandle(2), 0x1234u);
  // An index past the list, or an entry without a record, has no texture.
  EXPECT_EQ(GetTrackedTextureHandle(0), 0u);
  EXPECT_EQ(GetTrackedTextureHandle(1024), 0u);
  EXPECT_EQ(GetTrackedTextureHandle(0xFFFFFFFF), 0u);
}

TEST_F(TextureRecordsTest, TheLargestWorkBufferIsSixBytesATexelOfTheFullSize) {
  EXPECT_EQ(LargestTextureBufferSize(), 0u);
  const uint32_t a = Record(0, 8888, 256, 128);
  const uint32_t b = Record(1, 565, 64, 64);
  const uint32_t c = Record(2, 565, 512, 512);
  // With the current width the result would be 6 x 1 x 128 = 768 and b would be the largest; the
  // full size gives 6 x 256 x 128 = 196608.
  PlantU16(a + kWidthAt, 1);  // the current size is not counted
  Track(2, a);
  Track(4, b);
  EXPECT_EQ(LargestTextureBufferSize(), 196608u);
  EXPECT_EQ(LargestChannelTextureBufferSize(4), 6u * 64 * 64);
  // Only the low byte names the channel, so 0x204 means channel 4.
  EXPECT_EQ(LargestChannelTextureBufferSize(0x204), 6u * 64 * 64);
  EXPECT_EQ(LargestChannelTextureBufferSize(6), 0u);
  // A freed entry is not counted.
  Track(6, c);
  FreeChannelAllocations(6);
  EXPECT_EQ(LargestTextureBufferSize(), 196608u);
  // A size whose product passes 31 bits asks for a buffer no allocation meets.
  const uint32_t huge = Record(3, 8888, 65535, 65535);
  // 65535 x 65535 x 6 is 25769017350, so the result is held at the largest positive 32-bit value
  // instead of wrapping.
  Track(4, huge);
  EXPECT_EQ(LargestTextureBufferSize(), 0x7FFFFFFFu);
}

TEST_F(TextureRecordsTest, TextureMemoryCountsTheFormatsTexelSizeWhenTheRecordHasLevels) {
  struct Case {
    uint32_t format, levels, expected;
  };
  // For 64 x 64 = 4096 texels the sum counts two bytes a texel for the 16, 24 and 32-bit codes,
  // one for code 8 and none for other codes. The level count only matters as zero or not: three
  // levels give the same 8192 as one.
  const Case cases[] = {{8888, 1, 8192}, {8888, 0, 0},   {888, 3, 8192}, {565, 1, 8192},
                        {1555, 1, 8192}, {4444, 1, 8192}, {8, 1, 4096},   {32, 1, 0},
                        {0, 1, 0}};
  for (const Case& c : cases) {
    const uint32_t r = Record(0, c.format, 64, 64, c.levels);
    EXPECT_EQ(TextureMemorySize(TexturePtr(r), c.format), c.expected) << c.format;
  }
  // The format code passed counts, not the record's; the current size, not the full one.
  const uint32_t r = Record(0, 32, 64, 64);
  // 64 x 16 texels at one byte give 1024; the full height would give 4096, and the record's own
  // format 32 would give 0.
  PlantU16(r + kHeightAt, 16);
  EXPECT_EQ(TextureMemorySize(TexturePtr(r), 8), 1024u);
}

TEST_F(TextureRecordsTest, TheMemorySumsAddTheListedRecordsOfEveryChannelOrOne) {
  Track(0, Record(0, 8888, 64, 64));      // 8192
  Track(4, Record(1, 8, 32, 16));         // 512
  Track(4, Record(2, 565, 16, 16, 0));    // no levels: 0
  Track(6, Record(3, 4444, 128, 64));     // 16384
  Track(4, Record(4, 99, 64, 64));        // unknown format: 0
  EXPECT_EQ(TotalTextureMemory(), 8192u + 512 + 16384);
  EXPECT_EQ(ChannelTextureMemory(4), 512u);
  EXPECT_EQ(ChannelTextureMemory(0x106), 16384u);
  EXPECT_EQ(ChannelTextureMemory(2), 0u);
  FreeChannelAllocations(6);
  EXPECT_EQ(TotalTextureMemory(), 8192u + 512);
}

TEST_F(TextureRecordsTest, RestoringSizesSetsTheCurrentSizeOfListedRecordsOnly) {
  const uint32_t listed = Record(0, 8888, 256, 128);
  const uint32_t unlisted = Record(1, 8888, 64, 32);
  // Both records get a current size of 3 x 2 while their full sizes stay, so only the listed one
  // can come back to 256 x 128.
  for (const uint32_t r : {listed, unlisted}) {
    PlantU16(r + kHeightAt, 2);
    PlantU16(r + kWidthAt, 3);
  }
  Track(4, listed);
  RestoreTextureSizes();
  EXPECT_EQ(ReadU16(listed + kHeightAt), 128);
  EXPECT_EQ(ReadU16(listed + kWidthAt), 256);
  EXPECT_EQ(ReadU16(unlisted + kHeightAt), 2);
  EXPECT_EQ(ReadU16(unlisted + kWidthAt), 3);
}

TEST_F(TextureRecordsTest, TheAccessorsReadAndWriteTheirFields) {
  const TexturePtr r(Record(0, 8888, 0x1234, 0x8765));
  // All four sizes now differ, and 0x8765 and 0xFEDC have their top bit set, so a sign-extended
  // read would show as 0xFFFF8765.
  PlantU16(r.address() + kFullHeightAt, 0xFEDC);
  PlantU16(r.address() + kFullWidthAt, 0x00AB);
  EXPECT_EQ(GetTextureHeight(r), 0x8765u);
  EXPECT_EQ(GetTextureWidth(r), 0x1234u);
  EXPECT_EQ(GetTextureFullHeight(r), 0xFEDCu);
  EXPECT_EQ(GetTextureFullWidth(r), 0x00ABu);
  // The height goes to the first output and the width to the second.
  GetTextureSize(r, vdk::GuestPtr<vdk::be_u32>(kOut), vdk::GuestPtr<vdk::be_u32>(kOut + 4));
  EXPECT_EQ(ReadU32(kOut), 0x8765u);
  EXPECT_EQ(ReadU32(kOut + 4), 0x1234u);

  // Both pairs of flag accessors share the word at +20: what one setter writes, the other getter
  // reads.
  SetTextureFlags(r, 0x11223344);
  EXPECT_EQ(ReadU32(r.address() + kFlagsAt), 0x11223344u);
  EXPECT_EQ(GetTextureFlagsWord(r), 0x11223344u);
  SetTextureFlagsWord(r, 0x408);
  EXPECT_EQ(GetTextureFlags(r), 0x408u);

  SetTextureKind(r, 30);
  EXPECT_EQ(ReadU8(r.address() + kKindAt), 30);
  EXPECT_EQ(GetTextureKind(r), 30u);
  SetTextureAuxByte(r, 0x1A5);  // a byte
  EXPECT_EQ(ReadU8(r.address() + kAuxAt), 0xA5);
  EXPECT_EQ(GetTextureAuxByte(r), 0xA5u);
  SetTextureWordA(r, 0xA0A0A0A0);
  SetTextureWordC(r, 0xC0C0C0C0);
  SetTextureWordD(r, 0xD0D0D0D0);
  EXPECT_EQ(ReadU32(r.address() + kWordAAt), 0xA0A0A0A0u);
  EXPECT_EQ(ReadU32(r.address() + kWordCAt), 0xC0C0C0C0u);
  EXPECT_EQ(ReadU32(r.address() + kWordDAt), 0xD0D0D0D0u);
  EXPECT_EQ(GetTextureWordA(r), 0xA0A0A0A0u);
  EXPECT_EQ(GetTextureWordC(r), 0xC0C0C0C0u);
  EXPECT_EQ(GetTextureWordD(r), 0xD0D0D0D0u);
  EXPECT_EQ(ReadU8(r.address() + kLoadedAt), 0) << "untouched";

  // The switch is stored as 0 or 1, so the 7 comes back as 1.
  SetTextureSwitch(r, 7);
  EXPECT_EQ(ReadU8(r.address() + kSwitchAt), 1);
  GetTextureSwitch(r, vdk::GuestPtr<vdk::be_u32>(kOut));
  EXPECT_EQ(ReadU32(kOut), 1u);
  SetTextureSwitch(r, 0);
  GetTextureSwitch(r, vdk::GuestPtr<vdk::be_u32>(kOut));
  EXPECT_EQ(ReadU32(kOut), 0u);
}

TEST_F(TextureRecordsTest, TheUsageBitsKeepTheOtherSixBits) {
  struct Case {
    uint8_t before;
    uint32_t a, b;
    uint8_t after;
  };
  // The first argument sets bit 0 and the second bit 1: 0xF0 with 0 and 1 becomes 0xF2, and 0xFF
  // with 0 and 5 becomes 0xFE.
  const Case cases[] = {{0xFF, 0, 5, 0xFE}, {0xFF, 0, 0, 0xFC}, {0x00, 9, 0, 0x01},
                        {0x00, 1, 1, 0x03}, {0xF0, 0, 1, 0xF2}};
  const TexturePtr r(Record(0));
  for (const Case& c : cases) {
    PlantU8(r.address() + kUsageAt, c.before);
    SetTextureUsageBits(r, c.a, c.b);
    EXPECT_EQ(ReadU8(r.address() + kUsageAt), c.after) << int{c.before} << " " << c.a << c.b;
    GetTextureUsageBits(r, vdk::GuestPtr<vdk::be_u32>(kOut), vdk::GuestPtr<vdk::be_u32>(kOut + 4));
    EXPECT_EQ(ReadU32(kOut), c.after & 1u);
    EXPECT_EQ(ReadU32(kOut + 4), (c.after >> 1) & 1u);
    EXPECT_EQ(GetTextureFlagByte(r), c.after);
  }
  // Unlike the usage bits, this replaces the whole byte, and the part of the value above the low
  // byte is dropped.
  SetTextureFlagByte(r, 0x15A);
  EXPECT_EQ(ReadU8(r.address() + kUsageAt), 0x5A);
}

TEST_F(TextureRecordsTest, WordsBAndDMustBothBeSet) {
  const TexturePtr r(Record(0));
  for (const auto& [b, d, expected] : std::vector<std::tuple<uint32_t, uint32_t, uint32_t>>{
           {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0x80000000, 2, 1}}) {
    // In the last case the two words share no bit, so the result is a logical and, given as 1, not
    // a bitwise one.
    PlantU32(r.address() + kWordBAt, b);
    PlantU32(r.address() + kWordDAt, d);
    EXPECT_EQ(AreTextureWordsBDSet(r), expected) << b << " " << d;
  }
}

TEST_F(TextureRecordsTest, NamesAreCopiedWithTheirTerminatorAndCutToTheField) {
  const TexturePtr r(Record(0));
  PlantString(kOut, "tex\\wall.dds");
  SetTextureName(r, kOut);
  EXPECT_EQ(ReadString(r.address() + kNameAt), "tex\\wall.dds");
  PlantU32(kOut + 0x400, 0xFFFFFFFF);
  GetTextureName(r, kOut + 0x400);
  EXPECT_EQ(ReadString(kOut + 0x400), "tex\\wall.dds");

  // A name longer than 261 characters keeps the record after the field whole.
  const uint32_t next = r.address() + kRecordBytes;
  PlantU32(next, 0x5A5A5A5A);
  PlantString(kOut, std::string(400, 'n'));
  SetTextureName(r, kOut);
  EXPECT_EQ(ReadString(r.address() + kNameAt), std::string(261, 'n'));
  EXPECT_EQ(ReadU32(next), 0x5A5A5A5Au);
  // A field without a terminator gives its 261 characters, terminated.
  for (uint32_t i = 0; i < 262; ++i)
    PlantU8(r.address() + kNameAt + i, 'x');
  // The output buffer needs room for 262 bytes, the 261 characters and the terminator.
  GetTextureName(r, kOut + 0x400);
  EXPECT_EQ(ReadString(kOut + 0x400), std::string(261, 'x'));
}

}  // namespace
}  // namespace tavo::render::resources::test
