// The texture cache: a name found again under its case, slash and data-path variants and under
// the alias extension, records of memory phase 2 never found, release by render channel through
// the table, the channel setter, named render textures, mip counts and the size check.
#include "render/resources/texture_lookup_api.h"
#include "render_core_texture_fixture.h"

namespace tavo::render::core::test {
namespace {

using resources::TextureRecord;

// These tests drive texture lookup, loading and release against the render allocation list.
// Listed() gives that list as (channel, record) pairs, so a test can check both who owns an entry
// and whether it is there at all.
class TextureCacheTest : public TextureTest {
 protected:
  // GetOrCreateTexture with a cell of the scratch region: (result, record).
  std::pair<uint32_t, uint32_t> Get(const std::string& name, uint32_t flags = 0) {
    // A fresh zeroed cell for each call, so the record returned was written by this call and is
    // not left over from an earlier one.
    const uint32_t cell = Block(Bytes(4, 0));
    const uint32_t made = GetOrCreateTexture(vdk::GuestPtr<vdk::be_u32>(cell), 0, Str(name),
                                             flags, 0);
    // The first value is 1 when a record was made and 0 when a listed one was found, so a hit
    // reads as (0, the earlier record).
    return {made, ReadU32(cell)};
  }
};

TEST_F(TextureCacheTest, ChannelSetterKeepsTheLowByteInOneWord) {
  // All bits set beforehand shows that the setter replaces the whole word: 0x1206 leaves 6, with
  // no upper bytes kept.
  PlantU32(kRenderChannel, 0xFFFFFFFF);
  vdk::guest::Call<void(uint32_t)>(0x821BD078, 0x1206u);
  EXPECT_EQ(ReadU32(kRenderChannel), 6u);
  kSetRenderMemoryChannel(255);
  EXPECT_EQ(ReadU32(kRenderChannel), 255u);
}

TEST_F(TextureCacheTest, FindsANameAgainUnderItsVariants) {
  WriteDds("tex/wall.dds", 256, 128, "DXT1");
  // The stored name drops the "game:\data\" prefix, is lower case and uses backslashes, giving
  // "tex\wall.dds".
  const auto [made, record] = Get("game:\\data\\Tex/Wall.DDS");
  EXPECT_EQ(made, 1u);
  ASSERT_NE(record, 0u);
  EXPECT_EQ(ReadString(record + kNameAt), "tex\\wall.dds");
  EXPECT_EQ(ReadU16(record + kHeightAt), 128);
  EXPECT_EQ(ReadU16(record + kWidthAt), 256);
  EXPECT_EQ(Listed(), (std::vector<std::pair<uint32_t, uint32_t>>{{2, record}}));
  // The third spelling has text in front of the data path, and the fourth uses the alias
  // extension. Each must return the same record without adding an entry to the list.
  for (const char* again : {"tex\\wall.dds", "TEX/WALL.DDS", "x:\\game:\\data/tex\\Wall.dds",
                            "tex\\wall.tga"}) {
    EXPECT_EQ(Get(again), std::make_pair(0u, record)) << again;
  }
  EXPECT_EQ(Listed().size(), 1u);
}

TEST_F(TextureCacheTest, ANameIsFoundWholeNotByItsBeginning) {
  kSetRenderMemoryChannel(2);
  // No DDS file is written here. The named render texture alone puts the name in the list for the
  // lookups below.
  const uint32_t record = CreateNamedRenderTexture(Str("tex\\wall.dds"), 16, 16);
  ASSERT_NE(record, 0u);
  struct Case {
    const char* descriptor;
    uint32_t found;
  };
  // Both shorter and longer names must miss, so comparing only up to the end of either string
  // would fail here. The .tga spelling is the one different name that hits.
  for (const Case c : {Case{"tex\\wall.dds", record}, Case{"tex\\wall.tga", record},
                       Case{"tex\\wall", 0}, Case{"tex\\wall.dd", 0}, Case{"tex\\wall.t", 0},
                       Case{"tex", 0}, Case{"tex\\wall.ddsx", 0}, Case{"tex\\wall.tgax", 0}}) {
    EXPECT_EQ(resources::FindLoadedTexture(Str(c.descriptor)), c.found) << c.descriptor;
  }
}

TEST_F(TextureCacheTest, FileTypesByTheFilePartsExtension) {
  struct Case {
    const char* name;
    uint32_t result, flags;
    const char* after;
  };
  // A recognised type adds its bit to the flags passed in: 0x20 becomes 0x1020 for DDS and 0x4020
  // for BMP. With result 0, both the flags and the name stay as they were.
  const Case cases[] = {
      {"tex.dds\\wall", 0, 0x20, "tex.dds\\wall"},  // a dot only in the folder part
      {"a.tga\\b.dds", 1, 0x1020, "a.tga\\b.dds"},
      {"a.b\\c.tga", 1, 0x1020, "a.b\\c.dds"},       // the alias is read as the DDS file
      {"c.bmp", 1, 0x4020, "c.bmp"},
      {"c.DDS", 0, 0x20, "c.DDS"},                  // compared case-sensitively
      {"c.ddsx", 0, 0x20, "c.ddsx"},
      {"nodot", 0, 0x20, "nodot"},
  };
  for (const Case& c : cases) {
    // The name may be rewritten in place, as "a.b\c.tga" is to "a.b\c.dds", so each case needs its
    // own guest copy.
    const uint32_t name = Str(c.name);
    const uint32_t flags = Block(Bytes{0, 0, 0, 0x20});
    EXPECT_EQ(resources::GetTextureFileType(name, vdk::GuestPtr<vdk::be_u32>(flags)), c.result)
        << c.name;
    EXPECT_EQ(ReadU32(flags), c.flags) << c.name;
    EXPECT_EQ(ReadString(name), c.after) << c.name;
  }
}

TEST_F(TextureCacheTest, TheAliasExtensionLoadsTheDdsFile) {
  WriteDds("a.dds", 64, 64, "DXT5");
  // Only a.dds exists, so a load that looked for the .tga file would find nothing.
  const auto [made, record] = Get("A.tga");
  EXPECT_EQ(made, 1u);
  // The name is the rewritten descriptor; the type bit is the DDS file's.
  EXPECT_EQ(ReadString(record + kNameAt), "a.dds");
  EXPECT_EQ(ReadU32(record + kFlagsAt), 0x1000u | 0x8u);
  EXPECT_EQ(ReadU32(record + kFormatAt), 8888u);
  // Asking by the DDS name hits because the record keeps the rewritten name rather than the one
  // requested.
  EXPECT_EQ(Get("a.dds"), std::make_pair(0u, record));
}

TEST_F(TextureCacheTest, UnknownTypeGivesAnUnlistedRecord) {
  const auto [made, record] = Get("notes.txt");
  // A result of 1 says that a record was made, not that a texture was loaded into it.
  EXPECT_EQ(made, 1u);
  ASSERT_NE(record, 0u);
  EXPECT_EQ(ReadU8(record + kKindAt), 20);
  EXPECT_TRUE(Listed().empty());
  // Not listed: asked again, it is made again.
  EXPECT_EQ(Get("notes.txt").first, 1u);
}

TEST_F(TextureCacheTest, RecordsOfMemoryPhase2AreNotFound) {
  WriteDds("l.dds", 32, 32, "DXT1");
  struct Case {
    uint32_t alt_mode, channel;
    bool found;
  };
  // With mode 0 the records on channel 4 are the hidden ones; with mode 1 it is those on channel
  // 6.
  for (const Case c : {Case{0, 4, false}, Case{0, 6, true}, Case{1, 6, false}, Case{1, 4, true}}) {
    // Every slot is marked free between cases. Otherwise the first request of a later case could
    // find a record listed by an earlier one.
    for (uint32_t i = 0; i < 1024; ++i)
      PlantU32(kListChannels + 4 * i, kFreeMarker);
    alt_mode_ = c.alt_mode;
    PlantU32(kRenderChannel, c.channel);
    const uint32_t first = Get("l.dds").second;
    const auto again = Get("l.dds");
    EXPECT_EQ(again.first == 0 && again.second == first, c.found)
        << "mode " << c.alt_mode << " channel " << c.channel;
  }
}

TEST_F(TextureCacheTest, ReleasingAChannelFreesOnlyItsEntries) {
  WriteDds("a.dds", 32, 32, "DXT1");
  WriteDds("b.dds", 32, 32, "DXT1");
  WriteDds("c.dds", 32, 32, "DXT1");
  WriteDds("d.dds", 32, 32, "DXT1");
  const uint32_t names[] = {Str("a.dds"), Str("b.dds"), Str("c.dds"), Str("d.dds")};
  // Channel 4 is used at slots 1 and 3, so the release has to pass over a kept entry and go on to
  // the last one.
  const uint32_t channels[] = {2, 4, 6, 4};
  uint32_t records[4];
  for (int i = 0; i < 4; ++i) {
    kSetRenderMemoryChannel(static_cast<uint8_t>(channels[i]));
    // The width comes first here (16 wide, 8 high), while NewTextureRecord takes the height first.
    records[i] = CreateNamedRenderTexture(names[i], 16, 8);
  }
  EXPECT_EQ(ReadU16(records[0] + kWidthAt), 16);
  EXPECT_EQ(ReadU16(records[0] + kFullHeightAt), 8);
  EXPECT_EQ(ReadU32(records[0] + kFlagsAt), 0x408u);
  EXPECT_EQ(ReadU8(records[0] + kKindAt), 30);
  vdk::guest::Call<void(uint32_t)>(0x821C0B20, 0x104u);  // the low byte names the channel
  EXPECT_EQ(Listed(), (std::vector<std::pair<uint32_t, uint32_t>>{{2, records[0]},
                                                                  {6, records[2]}}));
  // Released slots have their resource word cleared and the kept entries do not move up: records 0
  // and 2 stay at slots 0 and 2.
  EXPECT_EQ(ReadU32(kListResources + 4), 0u);
  EXPECT_EQ(ReadU32(kListResources + 12), 0u);
  // The freed name is made again; the kept one is found.
  PlantU32(kRenderChannel, 2);
  EXPECT_EQ(Get("b.dds").first, 1u);
  EXPECT_EQ(Get("a.dds"), std::make_pair(0u, records[0]));
}

TEST_F(TextureCacheTest, AFullListKeepsItsLastEntry) {
  for (uint32_t i = 0; i < 1024; ++i)
    resources::TrackRenderAllocation(0x40000000 + i);
  EXPECT_EQ(ReadU32(kListResources + 4 * 1023), 0x40000000u + 1023);
  // The fill index rests on the last slot, 1023, and does not reach 1024.
  EXPECT_EQ(ReadU32(placed::kRenderObjectWords.first), 1023u);
  // With no free slot the new allocation is dropped, and neither of the last two entries is
  // overwritten.
  resources::TrackRenderAllocation(0x50000000);
  EXPECT_EQ(ReadU32(kListResources + 4 * 1023), 0x40000000u + 1023);
  EXPECT_EQ(ReadU32(kListResources + 4 * 1022), 0x40000000u + 1022);
  // A freed entry below the index is taken by the next append.
  PlantU32(kListChannels + 4 * 5, kFreeMarker);
  // The index is still 1023, so the append must search for the free slot instead of writing where
  // the index points.
  resources::TrackRenderAllocation(0x60000000);
  EXPECT_EQ(ReadU32(kListResources + 4 * 5), 0x60000000u);
  EXPECT_EQ(ReadU32(placed::kRenderObjectWords.first), 1023u);
  resources::TrackRenderAllocation(0x70000000);
  EXPECT_EQ(ReadU32(kListResources + 4 * 5), 0x60000000u);
  EXPECT_EQ(ReadU32(kListResources + 4 * 1023), 0x40000000u + 1023);
}

// The render allocation list's fill index (the device-bound objects' first word).
constexpr uint32_t kAllocationFillIndexWord = 0x82B82400;

TEST_F(TextureCacheTest, AFillIndexPastTheListAppendsToItsLastEntry) {
  const uint32_t after = kListResources + 4 * 1024;  // the words after the list
  // The first index past the end, one further on, and two that are negative as signed words, which
  // a signed upper bound check alone would let through.
  for (const uint32_t index : {1024u, 1100u, 0x80000000u, 0xFFFFFFFFu}) {
    for (uint32_t i = 0; i < 1024; ++i) {
      PlantU32(kListChannels + 4 * i, kFreeMarker);
      PlantU32(kListResources + 4 * i, 0);
    }
    // These guard words catch a write through the raw index: 1100 would land 76 words past the
    // end, inside the 256 filled here.
    for (uint32_t a = after; a < after + 0x400; a += 4)
      PlantU32(a, 0x5A5A5A5A);
    PlantU32(kAllocationFillIndexWord, index);
    resources::TrackRenderAllocation(0x40000000);
    EXPECT_EQ(Listed(), (std::vector<std::pair<uint32_t, uint32_t>>{{2, 0x40000000}})) << index;
    EXPECT_EQ(ReadU32(kListResources + 4 * 1023), 0x40000000u) << index;
    // After slot 1023 is taken the index goes back to the start, where slot 0 is free.
    EXPECT_EQ(ReadU32(kAllocationFillIndexWord), 0u) << index;
    for (uint32_t a = after; a < after + 0x400; a += 4)
      ASSERT_EQ(ReadU32(a), 0x5A5A5A5Au) << index << " at " << std::hex << a;
  }
}

TEST_F(TextureCacheTest, OptionBitsDoubleTheSizesUnlessTheSettingsSayNo) {
  WriteDds("d.dds", 128, 64, "DXT1");
  const uint32_t settings_options = placed::kRendererSettings.first + 8;
  struct Case {
    uint8_t usage;
    uint32_t options;
    uint16_t height, width;
  };
  // The file is 128 wide and 64 high. Usage bit 0x4 doubles the width to 256, bit 0x8 doubles the
  // height to 128, and option bit 0x8 turns both off.
  for (const Case c : {Case{0x4, 0, 64, 256}, Case{0x8, 0, 128, 128}, Case{0xC, 0, 128, 256},
                       Case{0xC, 0x8, 64, 128}}) {
    PlantU32(settings_options, c.options);
    const uint32_t cell = Block(Bytes(4, 0));
    // The record is allocated by hand so that its usage byte can be planted before LoadTexture
    // reads it.
    AllocTextureRecord(vdk::GuestPtr<vdk::be_u32>(cell));
    const uint32_t record = ReadU32(cell);
    PlantU8(record + kUsageAt, c.usage);
    EXPECT_EQ(LoadTexture(vdk::GuestPtr<vdk::be_u32>(cell), Str("d.dds"), 0, 0), 1u);
    EXPECT_EQ(ReadU16(record + kHeightAt), c.height);
    EXPECT_EQ(ReadU16(record + kFullHeightAt), c.height);
    EXPECT_EQ(ReadU16(record + kWidthAt), c.width);
    EXPECT_EQ(ReadU16(record + kFullWidthAt), c.width);
  }
}

TEST_F(TextureCacheTest, ADoubledSizeOver65535IsRefused) {
  WriteDds("big.dds", 32768, 16, "DXT1");
  const uint32_t cell = Block(Bytes(4, 0));
  AllocTextureRecord(vdk::GuestPtr<vdk::be_u32>(cell));
  PlantU8(ReadU32(cell) + kUsageAt, 0x4);
  // Doubling 32768 gives 65536, which a 16-bit width would store as 0, so the load fails.
  EXPECT_EQ(LoadTexture(vdk::GuestPtr<vdk::be_u32>(cell), Str("big.dds"), 0, 0), 0u);
  // The file's own width is already in the record when the load is refused, so a failed load does
  // not leave the record untouched.
  EXPECT_EQ(ReadU16(ReadU32(cell) + kWidthAt), 32768);
}

TEST_F(TextureCacheTest, MipLevelCounts) {
  // For sizes above 2 the count is the base-2 logarithm rounded up, less 1: 512 gives 9 - 1 = 8
  // and 513 gives 10 - 1 = 9. Sizes of 2 or less give 0.
  const std::pair<int32_t, uint32_t> cases[] = {{512, 8}, {513, 9}, {4, 1}, {3, 1}, {2, 0},
                                                {-5, 0}, {5, 2},  {8, 2}, {4097, 12}, {8192, 12},
                                                {9000, 13}};
  for (const auto& [size, levels] : cases)
    EXPECT_EQ(MipLevelsDownTo4(size), levels) << size;
  const uint32_t record = NewTextureRecord(256, 512);
  EXPECT_EQ(ReadU8(record + kKindAt), 20);
  PlantU32(record + kLevelsAt, 0);
  ComputeMipCount(vdk::GuestPtr<TextureRecord>(record));
  // The larger side decides: 512 gives 8, and the record's count is one more, 9. The smaller side,
  // 256, would give 8.
  EXPECT_EQ(ReadU32(record + kLevelsAt), 9u);
  const uint32_t thin = NewTextureRecord(1, 512);
  PlantU32(thin + kLevelsAt, 7);
  ComputeMipCount(vdk::GuestPtr<TextureRecord>(thin));
  // A side of 1 leaves the planted count as it was.
  EXPECT_EQ(ReadU32(thin + kLevelsAt), 7u);
  FreeTextureRecord(record);
  FreeTextureRecord(thin);
  EXPECT_EQ(frees_.back().second, 1u);
}

TEST_F(TextureCacheTest, PowerOfTwoSizes) {
  for (uint32_t n = 1; n <= 8192; n *= 2)
    EXPECT_EQ(IsPowerOfTwoSize(n), 1u) << n;
  // 16384 and 0x80000000 are powers of two but lie over the accepted maximum of 8192; 0 is refused
  // too.
  for (const uint32_t n : {0u, 3u, 640u, 16384u, 0x80000000u})
    EXPECT_EQ(IsPowerOfTwoSize(n), 0u) << n;
  struct Case {
    uint32_t height, width;
    size_t reports;
  };
  // A record gives one report at most, even when both sides fail as in 0 x 0.
  for (const Case c : {Case{512, 640, 1}, Case{640, 512, 1}, Case{512, 512, 0}, Case{512, 256, 0},
                       Case{0, 0, 1}}) {
    // Cleared for each case so that SizeReports counts this record's reports alone.
    raised_.clear();
    const uint32_t record = NewTextureRecord(c.height, c.width);
    CheckTextureSizePow2(vdk::GuestPtr<TextureRecord>(record));
    EXPECT_EQ(SizeReports(), c.reports) << c.height << " x " << c.width;
  }
}

TEST_F(TextureCacheTest, MipCountsRecomputedByChannel) {
  PlantU32(kRenderChannel, 2);
  const uint32_t a = NewTextureRecord(64, 64);
  const uint32_t b = NewTextureRecord(64, 64);
  const uint32_t c = NewTextureRecord(64, 64);
  PlantU32(a + kLevelsAt, 1);
  PlantU32(b + kLevelsAt, 1);
  PlantU32(c + kLevelsAt, 0);
  // Loaded records: the reload that follows the recount leaves them as they are.
  for (const uint32_t record : {a, b, c})
    PlantU8(record + kLoadedAt, 1);
  resources::TrackRenderAllocation(a);
  // An entry takes the channel current when it is tracked, so the change must come after a is
  // listed and before b and c are.
  PlantU32(kRenderChannel, 4);
  resources::TrackRenderAllocation(b);
  resources::TrackRenderAllocation(c);
  kReloadChannelTextures(4);
  EXPECT_EQ(ReadU32(a + kLevelsAt), 1u);
  // 64 gives 5 levels, plus 1 is 6. Record a is on channel 2 and keeps its 1, and c keeps its 0
  // although it is on channel 4.
  EXPECT_EQ(ReadU32(b + kLevelsAt), 6u);
  EXPECT_EQ(ReadU32(c + kLevelsAt), 0u);
  // This recount ignores channels, so a now gets 6 as well. A count of 0 still stays 0.
  RecomputeAllMipCounts();
  EXPECT_EQ(ReadU32(a + kLevelsAt), 6u);
  EXPECT_EQ(ReadU32(c + kLevelsAt), 0u);
}

TEST_F(TextureCacheTest, ArchiveWordClearedThroughTheTable) {
  PlantU32(0x829A3E7C, 0x12345678);
  // This call must come first: it zeroes the planted word, so the next call sees 0 and not
  // 0x12345678.
  vdk::guest::Call<void()>(0x821BF3B0);
  EXPECT_EQ(ReadU32(0x829A3E7C), 0u);
  vdk::guest::Call<void()>(0x821BF3C0);  // nothing open: nothing closed
  EXPECT_EQ(ReadU32(0x829A3E7C), 0u);
}

}  // namespace
}  // namespace tavo::render::core::test
