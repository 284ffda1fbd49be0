// The game-data file applied to the engine's globals: every step's destination, the counts at
// their bounds, the persistent objects' saved values, and files refused whole: another version,
// counts past their tables, a short file and one made for another place.
#include "engine/memory/memory_api.h"
#include "resource/level/level_load_api.h"
#include "resource_level_loader_fixture.h"
#include "sound/api/sound_api.h"
#include "support/log_capture.h"

namespace tavo::resource::level::test {
namespace {

constexpr uint32_t kData = 0x41200000;
constexpr uint32_t kObject = kGameDataObject;
constexpr uint32_t kVersion = 0x8283E2F4;
constexpr uint32_t kSavedValues = 0x40D10000;
// A persistent object, its record and the record holding its six saved words.
constexpr uint32_t kRecord = 0x40C00200, kHolder = 0x40C00300;

class GameDataTest : public LevelTest {
 protected:
  void SetUp() override {
    LevelTest::SetUp();
    PlantU32(kVersion, 3);
    PlantU32(kObject + 4, kRecord);
    PlantU32(kRecord + 12, kHolder);
    for (uint32_t k = 0; k < 6; ++k) PlantU32(kHolder + 8 + 4 * k, 0x600 + k);
    RegisterDouble(engine::memory::kEngineAlloc, [this](uint32_t size, uint32_t second) {
      allocs_.push_back({size, second});
      return kSavedValues;
    });
    RegisterDouble(sound::api::kLoadSoundBankList, [this](uint32_t name) { lists_.push_back(name); });
    DoubleGroundQuadSetUp();
  }
  bool Apply(const GameData& g) {
    PlantBlock(0, kData, g.bytes);
    return ApplyGameData(kData, kData + static_cast<uint32_t>(g.bytes.size()));
  }
  std::vector<std::pair<uint32_t, uint32_t>> allocs_;
  std::vector<uint32_t> lists_;
};

TEST_F(GameDataTest, EachStepReachesItsDestination) {
  const GameData g = BuildGameData({});
  ASSERT_TRUE(Apply(g));
  EXPECT_EQ(ReadU32(0x82C9BFB0), kData + 16);
  EXPECT_EQ(ReadU32(0x82C44A80), 0x68686868u);
  EXPECT_EQ(ReadU8(0x82BCE1A0 + 7), 0x20);
  EXPECT_EQ(ReadU8(kState + 0x1B32), 2);
  EXPECT_EQ(ReadU8(kState + 0x1B31), 1);
  EXPECT_EQ(ReadString(kState + 0x1861), "shortA");
  EXPECT_EQ(ReadString(kState + 0x19C9), "shortB");
  EXPECT_EQ(ReadString(kState + 0x6CD + 30), "harbour");
  EXPECT_EQ(ReadString(kState + 0x1F), "next");
  EXPECT_EQ(ReadString(kState + 0x3D), "second");
  EXPECT_EQ(ReadU8(kState + 0x1B39), 0x39);
  EXPECT_EQ(ReadU32(kState + 0x614), 0x614614u);
  EXPECT_EQ(ReadU32(0x82C3D420 + 8), 0x7002u);
  EXPECT_EQ(ReadU32(0x82C3C400 + 8), 2u);
  EXPECT_EQ(ReadU32(0x82C8E27C), 0x27C27Cu);
  EXPECT_EQ(ReadU8(0x82C05F60 + 11), 0x06);
  EXPECT_EQ(ReadU32(0x82BFF7C0), 1u);
  EXPECT_EQ(ReadU32(0x82BFF7C4), kObject);
  EXPECT_EQ(allocs_, (std::vector<std::pair<uint32_t, uint32_t>>{{24, 1}}));
  EXPECT_EQ(ReadU32(0x82C9BFB4), kSavedValues);
  EXPECT_EQ(ReadU32(kSavedValues + 20), 0x605u);
  EXPECT_EQ(lists_, std::vector<uint32_t>{0x820165B0});
  EXPECT_EQ(ReadU8(0x82B3C296), 2);
  EXPECT_EQ(ReadU8(0x82B3C294), 1);
  EXPECT_EQ(ReadU8(0x82B3C295), 2);
  EXPECT_EQ(ReadU8(0x82C50880 + 7), 0x29);
  EXPECT_EQ(ReadU8(0x82C44B80 + 15), 0x2A);
  EXPECT_EQ(ReadU32(0x82C44AA0 + 4), 0xB001u);
  EXPECT_EQ(ReadU32(0x82887104), 1u);  // sound entries: used in place
  EXPECT_EQ(ReadU32(0x82887100), kData + g.sound_entries);
  EXPECT_EQ(ReadU32(0x82BF76C0 + 4 * 206), 0x41414141u);
  // The word runs: P + 12 to 0x82875FE8, P + 88 on to the 592-byte records, R + 48 to 0x828760CC.
  EXPECT_EQ(ReadU32(0x82875FE8), 0xA0003u);
  EXPECT_EQ(ReadU32(0x82876038), 0xA0000u + 21);
  EXPECT_EQ(ReadU32(0x82BF8F40 + 592 * 34), 0xA0000u + 56);
  EXPECT_EQ(ReadU32(0x828760CC), 0xB000Cu);
  EXPECT_EQ(ReadU32(0x828760C8), 0xB0000u + 42);
}

// The game-wide bank list is committed right after it is loaded: the load's in-memory data is
// released and detached from the global database (a later level's commit would otherwise take
// the game-wide ids into its own bank and drop them with it).
TEST_F(GameDataTest, TheGameWideBankListIsCommittedAfterItsLoad) {
  constexpr uint32_t kAttachedStream = 0x82C84600 + 92;
  constexpr uint32_t kDataBuffer = 0x82C88210;
  constexpr uint32_t kDataStream = 0x82C88214;
  std::vector<uint32_t> attached_at_load;
  RegisterDouble(sound::api::kLoadSoundBankList, [&](uint32_t name) {
    lists_.push_back(name);
    attached_at_load.push_back(ReadU32(kAttachedStream));
    PlantU32(kAttachedStream, 0x5EED0000);  // the load attaches its data
  });
  PlantU32(kAttachedStream, 0);
  PlantU32(kDataBuffer, 0);
  PlantU32(kDataStream, 0);
  ASSERT_TRUE(Apply(BuildGameData({})));
  EXPECT_EQ(lists_, std::vector<uint32_t>{0x820165B0});
  EXPECT_EQ(attached_at_load, std::vector<uint32_t>{0});
  EXPECT_EQ(ReadU32(kAttachedStream), 0u) << "the commit detaches the loaded data";
}

TEST_F(GameDataTest, CountsAtTheirBoundsFitAndOneMoreIsRefused) {
  struct Case {
    GameDataOptions options;
    bool applied;
  };
  GameDataOptions full;
  full.long_names = 150;
  full.short_names = 30;
  full.allocations = 1024;
  full.objects = 20;
  full.words = 56;
  GameDataOptions names = full, shorts = full, allocations = full, objects = full, words = full;
  names.long_names = 151;
  shorts.short_names = 31;
  allocations.allocations = 1025;
  objects.objects = 21;
  words.words = 57;
  GameDataOptions none;
  none.long_names = none.short_names = none.allocations = none.objects = none.words = 0;
  none.sound_entries = 0;
  const Case cases[] = {{full, true},     {none, true},    {names, false}, {shorts, false},
                        {allocations, false}, {objects, false}, {words, false}};
  for (const Case& c : cases) {
    PlantU32(0x82C44A80, 0xEEEE);
    PlantU32(kState + 0x614, 0xEEEE);
    EXPECT_EQ(Apply(BuildGameData(c.options)), c.applied);
    EXPECT_EQ(ReadU32(0x82C44A80), c.applied ? 0x68686868u : 0xEEEEu);
    EXPECT_EQ(ReadU32(kState + 0x614), c.applied ? 0x614614u : 0xEEEEu);
  }
  // With no persistent objects the saved-value table is 0.
  EXPECT_EQ(ReadU32(0x82C9BFB4), 0u);
}

// Every applied load sets up the ground quads for the engine's view group (the half-word at +0xE8
// of the engine state block, which the file does not write): the shared material is made on the
// first load only, in channel pair 0, with the channels current before put back; a later load
// reuses the material and the ten meshes.
TEST_F(GameDataTest, EachLoadSetsUpTheGroundQuadsForTheViewGroupMakingTheMaterialOnce) {
  const GameData g = BuildGameData({});
  PlantU16(kState + 0xE8, 3);
  ASSERT_TRUE(Apply(g));
  EXPECT_EQ(quad_view_groups_, std::vector<int16_t>{3});
  EXPECT_EQ(quad_material_channels_, std::vector<uint8_t>{0}) << "one material, in channel 0";
  EXPECT_EQ(quad_meshes_made_, 10u);
  EXPECT_EQ(first_channel_, 4) << "the channels are put back";
  EXPECT_EQ(second_channel_, 5);
  PlantU16(kState + 0xE8, 5);
  ASSERT_TRUE(Apply(g));
  EXPECT_EQ(quad_view_groups_, (std::vector<int16_t>{3, 5}));
  EXPECT_EQ(quad_material_channels_.size(), 1u) << "the second load makes no material";
  EXPECT_EQ(quad_meshes_made_, 10u) << "nor meshes";
}

TEST_F(GameDataTest, ARefusedFileSetsUpNoGroundQuads) {
  GameDataOptions other_version;
  other_version.version = 4;
  GameDataOptions other_place;
  other_place.built_for = 0x41300000;
  tavo::test::LogCapture log;
  for (const GameDataOptions& o : {other_version, other_place}) {
    EXPECT_FALSE(Apply(BuildGameData(o)));
  }
  EXPECT_TRUE(quad_view_groups_.empty());
  EXPECT_TRUE(quad_material_channels_.empty());
}

TEST_F(GameDataTest, AnotherVersionCopiesNothing) {
  GameDataOptions o;
  o.version = 4;
  tavo::test::LogCapture log;
  PlantU32(0x82C9BFB0, 0xEEEE);
  EXPECT_FALSE(Apply(BuildGameData(o)));
  EXPECT_EQ(ReadU32(0x82C9BFB0), 0xEEEEu);
  EXPECT_TRUE(log.Contains("version 4 where 3 is expected"));
  EXPECT_TRUE(log.Contains("tw/td trap hit (type 22)"));
}

TEST_F(GameDataTest, AFileMadeForAnotherPlaceIsRefused) {
  GameDataOptions o;
  o.built_for = 0x41300000;
  tavo::test::LogCapture log;
  PlantU32(kState + 0x614, 0xEEEE);
  EXPECT_FALSE(Apply(BuildGameData(o)));
  EXPECT_EQ(ReadU32(kState + 0x614), 0xEEEEu);
  EXPECT_TRUE(log.Contains("game data in block 0 at base 41200000 refused"));
  EXPECT_TRUE(log.Contains("its data implies base 41300000"));
}

TEST_F(GameDataTest, AShortFileIsRefused) {
  const GameData g = BuildGameData({});
  for (const size_t keep : {size_t{40}, size_t{200}, g.slot - 8}) {
    Bytes cut;
    for (size_t i = 0; i < keep; ++i) cut.U8(g.bytes.data()[i]);
    PlantU32(kState + 0x614, 0xEEEE);
    GameData short_file;
    short_file.bytes = cut;
    EXPECT_FALSE(Apply(short_file)) << keep;
    EXPECT_EQ(ReadU32(kState + 0x614), 0xEEEEu);
  }
}

// Every word of the two runs (P the cursor after the 207 elements, R = P + 228) at its global:
// {offset of the run's first word, words, first destination}.
TEST_F(GameDataTest, TheWordRunsReachTheirGlobals) {
  struct Run {
    uint32_t offset, words, destination;
  };
  const Run first[] = {{0, 1, 0x82875FD8},  {4, 1, 0x82875FDC},  {8, 1, 0x82875FE0},
                       {12, 1, 0x82875FE8}, {16, 1, 0x82875FEC}, {20, 1, 0x82875FF8},
                       {24, 5, 0x82875FFC}, {44, 1, 0x82876010}, {48, 4, 0x82876014},
                       {64, 1, 0x82876024}, {68, 3, 0x82876028}, {80, 1, 0x82876034},
                       {84, 1, 0x82876038}};
  const Run second[] = {{0, 1, 0x8287603C},  {4, 1, 0x82876040},  {8, 1, 0x82876044},
                        {12, 7, 0x82876048}, {40, 1, 0x82876064}, {44, 1, 0x82876068},
                        {48, 1, 0x828760CC}, {52, 3, 0x828760D0}, {64, 1, 0x828760DC},
                        {68, 1, 0x828760E0}, {72, 1, 0x828760E4}, {76, 1, 0x828760E8},
                        {80, 23, 0x82876070}};
  ASSERT_TRUE(Apply(BuildGameData({})));
  for (const Run& r : first)
    for (uint32_t k = 0; k < r.words; ++k)
      EXPECT_EQ(ReadU32(r.destination + 4 * k), 0xA0000u + r.offset / 4 + k) << r.offset;
  for (const Run& r : second)
    for (uint32_t k = 0; k < r.words; ++k)
      EXPECT_EQ(ReadU32(r.destination + 4 * k), 0xB0000u + r.offset / 4 + k) << r.offset;
  for (uint32_t k = 0; k < 35; ++k) EXPECT_EQ(ReadU32(0x82BF8F40 + 592 * k), 0xA0000u + 22 + k);
}

// The object-data slot the stream ends with takes a word for each element in use (word +8 not
// 0): with the word in the file it lands in the element's array; without it the file is refused
// whole.
TEST_F(GameDataTest, TheObjectDataSlotsWordsMustLieInTheFile) {
  constexpr uint32_t kSlot0Array0 = 0x82BD04E0;
  for (const bool word_present : {true, false}) {
    SCOPED_TRACE(word_present);
    GameData g = BuildGameData({});
    g.bytes.Patch(g.slot + 8, 1);
    if (word_present) g.bytes.U32(0x51075107);
    PlantU32(kState + 0x614, 0xEEEE);
    PlantU32(kSlot0Array0, 0);
    EXPECT_EQ(Apply(g), word_present);
    EXPECT_EQ(ReadU32(kState + 0x614), word_present ? 0x614614u : 0xEEEEu);
    EXPECT_EQ(ReadU32(kSlot0Array0), word_present ? 0x51075107u : 0u);
  }
}

}  // namespace
}  // namespace tavo::resource::level::test
