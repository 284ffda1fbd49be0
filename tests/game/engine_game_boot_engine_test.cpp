// The engine boot against recording doubles: its order of steps, the state block's boot fields,
// the start-up movies by region and launch string, the loading animation's delay, the limit
// defaults, the game language, and the level folder list over planted (and hostile) lists.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/cvar/library_flags.h>
#include <vdkruntime/kernel/exports_config.h>

#include "engine/game/game_api.h"
#include "frontend/ui/ui_api.h"
#include "engine_game_boot_fixture.h"

namespace {

namespace game = tavo::engine::game;

// Runs the engine boot with its steps replaced by recording doubles, then checks the call order,
// the arguments and the guest words left behind. SetUp installs the doubles and plants the
// strings, constants, region and console language the boot reads, so that a test changes only the
// input it is about before calling a boot entry. Tests that run several cases clear the recorded
// calls between them. The folder list tests extend the same fixture: they replace the file listing
// and file check doubles with scripted answers and plant linked lists for the real code to walk.
constexpr uint32_t kRegisterResourceHandlers = 0x822A4AF8;
constexpr uint32_t kResetVolumeSettings = 0x8210D918;
constexpr uint32_t kGetMainViewGroup = 0x828067F8;
constexpr uint32_t kClockInit = 0x8210D280;
constexpr uint32_t kVerifyStaticTable = 0x820FFB40;
constexpr uint32_t kInitRenderer = 0x821BCD90;
constexpr uint32_t kFrameTimeBounds = 0x8210D2D8;
constexpr uint32_t kCreateAllViewSlots = 0x82110E88;
constexpr uint32_t kResetObjectLists = 0x821307D8;
constexpr uint32_t kAllocateWorkBuffer = 0x82114888;
constexpr uint32_t kInitLimitTable = 0x821294F0;
constexpr uint32_t kSetUpDataFolders = 0x820FFCE0;
constexpr uint32_t kObjectNumericTables = 0x82129870;
constexpr uint32_t kStartSoundSystem = 0x820FFC98;
constexpr uint32_t kStartMovieLayer = 0x82226E38;
constexpr uint32_t kRegisterObjectHandlers = 0x82130368;
constexpr uint32_t kRegisterSceneObjectHandlers = 0x8211EF80;
constexpr uint32_t kGetDataPrefix = 0x82226C90;
constexpr uint32_t kListFiles = 0x822A74D8;
constexpr uint32_t kFileExists = 0x822A7688;
constexpr uint32_t kRemoveListItem = 0x822A75A0;
constexpr uint32_t kClearObjectWords = 0x8212F588;
constexpr uint32_t kLoadMovieDataFile = 0x8222B5C8;
constexpr uint32_t kLoadObjectDataFile = 0x8212EB50;
constexpr uint32_t kLoadWorldTable = 0x822A6CE8;
constexpr uint32_t kResetControllerSlots = 0x822969A8;
constexpr uint32_t kSyncBackground = 0x821C9978;
constexpr uint32_t kStartBackground = 0x821CA3B0;
constexpr uint32_t kSendBackground = 0x821C98F8;
constexpr uint32_t kLoadingScreenMaterial = 0x821CD708;
constexpr uint32_t kGetLaunchString = 0x828067B8;
constexpr uint32_t kPlayMovieNow = 0x82227358;
constexpr uint32_t kGetPair0 = 0x82189068;
constexpr uint32_t kSetUpRenderChannel = 0x821C0BA0;
constexpr uint32_t kStartAnimationLayer = 0x82118420;
constexpr uint32_t kObjectTables30 = 0x8212C500;
constexpr uint32_t kSetTransformIdentity = 0x8221BF90;
constexpr uint32_t kResetTransformStackBase = 0x822F6788;
constexpr uint32_t kResetLevelDataLoader = 0x822A49B0;
constexpr uint32_t kLoadExtraRendererData = 0x821CCD00;
constexpr uint32_t kInitFrontEnd = 0x82106940;
constexpr uint32_t kSetUpSpatialRender = 0x8229D0A0;
constexpr uint32_t kObjectScaleValues = 0x8212A4E8;
constexpr uint32_t kSetUpAnimationTables = 0x82118170;
constexpr uint32_t kCreateMaterial = 0x821CBC70;
constexpr uint32_t kSetMaterialFrameNumber = 0x821CA598;
constexpr uint32_t kFinishRendererBoot = 0x821BCFF0;

constexpr uint32_t kLaunchString = 0x82CD0000;
constexpr uint32_t kPrefix = 0x82CD0800;
constexpr uint32_t kLevelOption = 0x82005394;
constexpr uint32_t kRegionMovie = 0x82005364;
constexpr uint32_t kStartupMovie = 0x82005380;
// Zero gives the loading animation a delay of 15000, any other value 4000.
constexpr uint32_t kWordC = 0x82837F20;
// When nonzero, the boot also runs kResetLevelDataLoader and kLoadExtraRendererData; at zero it
// skips both.
constexpr uint32_t kWordD = 0x829A3E80;
constexpr uint32_t kMaterial = 0x82CD0F00;

class EngineBootEngineTest : public EngineBootFixture {
 protected:
  static constexpr uint32_t kLanguage = kBlock + 0x1B38;

  void SetUp() override {
    EngineBootFixture::SetUp();
    // The order of this list has no meaning; RunsTheBootInOrder holds the expected sequence.
    RecordAll({kRegisterResourceHandlers, kResetVolumeSettings, kClockInit, kVerifyStaticTable,
               kInitRenderer, kFrameTimeBounds, kCreateAllViewSlots, kResetObjectLists,
               kAllocateWorkBuffer, kInitLimitTable, kSetUpDataFolders, kObjectNumericTables,
               kStartSoundSystem, kStartMovieLayer, kRegisterObjectHandlers,
               kRegisterSceneObjectHandlers, kFileExists, kRemoveListItem, kClearObjectWords,
               kLoadMovieDataFile, kLoadObjectDataFile, kLoadWorldTable, kResetControllerSlots,
               kSyncBackground, kStartBackground, kSendBackground, kLoadingScreenMaterial,
               kPlayMovieNow, kSetUpRenderChannel, kStartAnimationLayer, kObjectTables30,
               kSetTransformIdentity, kResetTransformStackBase, kLoadExtraRendererData,
               kInitFrontEnd, kSetUpSpatialRender, kObjectScaleValues, kSetUpAnimationTables,
               kSetMaterialFrameNumber, kFinishRendererBoot, kListFiles});
    // ResetEngineState must store this answer as a 16-bit value at +0xE8 of the block.
    RecordCalls(kGetMainViewGroup, 0x21);
    RecordCalls(kGetDataPrefix, kPrefix);
    RecordCalls(kGetLaunchString, kLaunchString);
    RecordCalls(kGetPair0, 4);
    // This answer has to come back as the first argument of kLoadExtraRendererData.
    RecordCalls(kResetLevelDataLoader, 0x82CD0C00);
    // The result goes out through the address in r3 rather than the return register, so the double
    // has to write it there for kSetMaterialFrameNumber to receive kMaterial.
    RegisterRawDouble(kCreateMaterial, [this](vdk::PPCContext& c, uint8_t*) {
      Record(kCreateMaterial, c);
      PlantU32(c.r3.u32, kMaterial);
    });
    PlantString(kPrefix, "d:\\");
    PlantString(kLevelOption, "-level=");
    PlantString(kLaunchString, "tavo.exe -fast");
    // These three reach kObjectScaleValues as its float arguments in this order; they differ so
    // that a swapped pair shows.
    PlantFloat(0x82005388, 1.0f);
    PlantFloat(0x8200538C, 2.0f);
    PlantFloat(0x82005390, 0.0f);
    // Both words start at zero, so a test has to ask for the optional steps or the short delay.
    PlantU32(kWordC, 0);
    PlantU32(kWordD, 0);
    // The default case: region 0x2FF leaves out the region movie, and console language 3 becomes
    // game language 4.
    vdk::kernel::SetGameRegion(0x2FF);
    vdk::kernel::SetUserLanguageSetting(3);
  }
  void TearDown() override {
    // The region and language are held by the kernel library, not in guest memory, so they have to
    // be given back here or they would reach later tests.
    vdk::kernel::UseConsoleSettings();
    EngineBootFixture::TearDown();
  }
  // Lists the first argument of each play call, in call order, so that one comparison covers both
  // which movies ran and their order.
  std::vector<uint32_t> Movies() const {
    std::vector<uint32_t> out;
    for (const Call& call : CallsOf(kPlayMovieNow)) out.push_back(call.R(3));
    return out;
  }
};

TEST_F(EngineBootEngineTest, RunsTheBootInOrder) {
  // Switches on the two optional loader steps so that the full sequence is covered.
  PlantU32(kWordD, 1);
  game::kBootEngine();
  // Repeated entries matter here. kListFiles runs twice because the first listing gives no folders
  // and the second data root is tried, while kPlayMovieNow runs once because this region has no
  // movie of its own.
  EXPECT_EQ(
      CallOrder(),
      (std::vector<uint32_t>{
          kRegisterResourceHandlers, kResetVolumeSettings, kGetMainViewGroup, kClockInit,
          kVerifyStaticTable, kInitRenderer, kFrameTimeBounds, kCreateAllViewSlots,
          kResetObjectLists, kAllocateWorkBuffer, kInitLimitTable, kSetUpDataFolders,
          kObjectNumericTables, kStartSoundSystem, kStartMovieLayer, kRegisterObjectHandlers,
          kRegisterSceneObjectHandlers, kGetDataPrefix, kListFiles, kListFiles,
          kClearObjectWords, kLoadMovieDataFile, kLoadObjectDataFile, kLoadWorldTable,
          kResetControllerSlots, kSyncBackground, kStartBackground, kSendBackground,
          kSyncBackground, kLoadingScreenMaterial, kGetLaunchString, kPlayMovieNow,
          kStartBackground, kSendBackground, kSendBackground, kGetPair0, kSetUpRenderChannel,
          kSetUpRenderChannel, kStartAnimationLayer, kObjectTables30, kSetTransformIdentity,
          kSetTransformIdentity, kResetTransformStackBase, kResetLevelDataLoader,
          kLoadExtraRendererData, kInitFrontEnd, kSetUpSpatialRender, kObjectScaleValues,
          kSetUpAnimationTables, kCreateMaterial, kSetMaterialFrameNumber,
          kFinishRendererBoot}));
  const Call pads = CallsOf(kResetControllerSlots)[0];
  EXPECT_EQ(pads.R(3), 0xFFFFFFFFu);
  EXPECT_EQ(pads.R(4), 0xFFFFFFFFu);
  EXPECT_EQ(pads.R(5), 0u);
  // German console language: game language 4, sent with command 7 and then command 3.
  EXPECT_EQ(ReadU8(kLanguage), 4u);
  // The first send is the language on its own. The next two come from restarting the loading
  // animation after the movie: its delay, 15000 because word C is zero, and then the language
  // again.
  const auto sends = CallsOf(kSendBackground);
  EXPECT_EQ(sends[0].R(3), 7u);
  EXPECT_EQ(sends[0].R(4), 4u);
  EXPECT_EQ(sends[1].R(3), 2u);
  EXPECT_EQ(sends[1].R(4), 15000u);
  EXPECT_EQ(sends[2].R(3), 3u);
  EXPECT_EQ(sends[2].R(4), 4u);
  EXPECT_EQ(CallsOf(kSetUpRenderChannel)[0].R(3), 5u);
  EXPECT_EQ(CallsOf(kSetUpRenderChannel)[1].R(3), 4u);
  EXPECT_EQ(CallsOf(kSetTransformIdentity)[0].R(3), kBlock + 0x61C);
  EXPECT_EQ(CallsOf(kSetTransformIdentity)[1].R(3), kBlock + 0x670);
  EXPECT_EQ(CallsOf(kResetLevelDataLoader)[0].R(3), 0u);
  EXPECT_EQ(CallsOf(kResetLevelDataLoader)[0].R(4), 0u);
  // The loader's answer must be passed on unchanged.
  EXPECT_EQ(CallsOf(kLoadExtraRendererData)[0].R(3), 0x82CD0C00u);
  const Call scale = CallsOf(kObjectScaleValues)[0];
  EXPECT_EQ(scale.F(1), 1.0f);
  EXPECT_EQ(scale.F(2), 2.0f);
  EXPECT_EQ(scale.F(3), 0.0f);
  EXPECT_EQ(CallsOf(kCreateMaterial)[0].R(3), 0x82B3C288u);
  EXPECT_EQ(CallsOf(kSetMaterialFrameNumber)[0].R(3), kMaterial);
  EXPECT_EQ(CallsOf(kSetMaterialFrameNumber)[0].R(4), 0x4DDC47F6u);
}

TEST_F(EngineBootEngineTest, SetsTheBootFields) {
  // Each field starts at a value other than the expected one, so a step that fails to write it is
  // noticed.
  PlantU8(0x82C05F40, 0);
  PlantU8(0x82C06095, 1);
  PlantU32(0x82BFE500, 0xAAAAAAAA);
  PlantU8(kBlock + 0x1B3B, 1);
  PlantU32(kBlock + 0x6C4, 0x12345678);
  game::kBootEngine();
  EXPECT_EQ(ReadU8(0x82C05F40), 255u);
  EXPECT_EQ(ReadU8(0x82C06095), 0u);
  EXPECT_EQ(ReadU32(0x82BFE500), 0u);
  EXPECT_EQ(ReadU8(kBlock + 0x1B3B), 0u);
  // The word is set even though this boot found no level folders.
  EXPECT_EQ(ReadU32(kBlock + 0x6C4), 0x00FF00FFu);
  EXPECT_TRUE(CallsOf(kResetLevelDataLoader).empty());
  EXPECT_TRUE(CallsOf(kLoadExtraRendererData).empty());
}

TEST_F(EngineBootEngineTest, ResetEngineStateSetsEveryBootFieldAgain) {
  // The second pass shows that the reset writes its fields on each call, not just on the first.
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    // Fills twelve words, 0x5DC to 0x608. The reset must clear nine of them and leave the three
    // from 0x5E8 to 0x5F0 alone.
    for (uint32_t offset = 0x5DC; offset < 0x60C; offset += 4)
      PlantU32(kBlock + offset, 0x5A5A5A5A);
    // Ends at 0xE9 so that both bytes of the 16-bit value at 0xE8 are overwritten too.
    for (uint32_t offset = 0xD4; offset < 0xEA; ++offset) PlantU8(kBlock + offset, 0x77);
    PlantU8(kBlock + 0x5B, 9);
    PlantU8(kBlock + 0x5C, 0);
    PlantBytes(kBlock + 0x1B34, std::vector<uint8_t>{5, 6, 7, 8});
    EXPECT_EQ(game::kResetEngineState(), 1u);
    EXPECT_EQ(ReadU16(kBlock + 0xE8), 0x21u);
    EXPECT_EQ(ReadU8(kBlock + 0x5C), 255u);
    EXPECT_EQ(ReadU8(kBlock + 0x5B), 0u);
    for (const uint32_t offset : {0x5DC, 0x5E0, 0x5E4, 0x5F4, 0x5F8, 0x5FC, 0x600, 0x604, 0x608})
      EXPECT_EQ(ReadU32(kBlock + offset), 0u) << std::hex << offset;
    // The level object list between them is not a boot field.
    for (const uint32_t offset : {0x5E8, 0x5EC, 0x5F0})
      EXPECT_EQ(ReadU32(kBlock + offset), 0x5A5A5A5Au) << std::hex << offset;
    // Only the first three bytes are cleared. The 8 at +0x1B37 has to survive, so a 32-bit store
    // of zero here would fail.
    EXPECT_EQ(ReadBytes(kBlock + 0x1B34, 4), (std::vector<uint8_t>{0, 0, 0, 8}));
    EXPECT_EQ(ReadU8(kBlock + 0xD4), 1u);
    EXPECT_EQ(ReadU8(kBlock + 0xD5), 1u);
    EXPECT_EQ(ReadU8(kBlock + 0xD6), 0u);
    for (uint32_t offset = 0xD8; offset < 0xE8; offset += 4)
      EXPECT_EQ(ReadU32(kBlock + offset), 0u);
  }
}

TEST_F(EngineBootEngineTest, StartUpMoviesByRegionAndLaunchString) {
  // Of these regions only 0xFF adds the region movie, and it plays before the start-up movie. A
  // launch string containing "-level=" drops both, even with no name after it. The match is
  // case-sensitive, so "-LEVEL=town" changes nothing.
  const struct {
    uint32_t region;
    const char* launch;
    std::vector<uint32_t> movies;
  } cases[] = {
      {0xFF, "tavo.exe", {kRegionMovie, kStartupMovie}},
      {0x2FF, "tavo.exe", {kStartupMovie}},
      {0x101, "", {kStartupMovie}},
      {0xFF, "tavo.exe -level=town", {}},
      {0x2FF, "-level=", {}},
      {0xFF, "-LEVEL=town", {kRegionMovie, kStartupMovie}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.launch);
    ClearCalls();
    vdk::kernel::SetGameRegion(c.region);
    PlantString(kLaunchString, c.launch);
    game::kBootEngine();
    EXPECT_EQ(Movies(), c.movies);
    for (const Call& call : CallsOf(kPlayMovieNow)) {
      EXPECT_EQ(call.R(4), 0u);
      EXPECT_EQ(call.R(5), 0u);
      EXPECT_EQ(call.R(6), 0u);
      EXPECT_EQ(call.R(7), 0x4000u);
    }
  }
}

TEST_F(EngineBootEngineTest, LoadingAnimationDelayFromLaunchOptionWordC) {
  // 0x80000000 is negative when read as signed, so a test for "greater than zero" in place of "not
  // zero" would pick the wrong delay.
  for (const uint32_t word : {0u, 1u, 0x80000000u}) {
    SCOPED_TRACE(word);
    ClearCalls();
    PlantU32(kWordC, word);
    // Language 2 differs from what SetUp's console language gives, so the second send must have
    // read this byte.
    PlantU8(kLanguage, 2);
    game::kStartLoadingAnimation();
    EXPECT_EQ(CallOrder(), (std::vector<uint32_t>{kStartBackground, kSendBackground,
                                                  kSendBackground}));
    const auto sends = CallsOf(kSendBackground);
    EXPECT_EQ(sends[0].R(3), 2u);
    EXPECT_EQ(sends[0].R(4), word != 0 ? 4000u : 15000u);
    EXPECT_EQ(sends[1].R(3), 3u);
    EXPECT_EQ(sends[1].R(4), 2u);
  }
}

TEST_F(EngineBootEngineTest, LimitDefaultsKeepNonzeroEntries) {
  // Rows are 20 bytes apart with the limit at +8, so row 3's limit is at kRow + 68.
  constexpr uint32_t kRow = 0x82BD0680;
  const uint32_t expected[13] = {1500,  65534, 60000, 5000,  40000, 30000, 30000,
                                 52000, 230000, 70000, 10000, 30000, 3000};
  for (uint32_t i = 0; i < 13; ++i) {
    // The row's first word is a guard: filling in the limit must not touch it.
    PlantU32(kRow + i * 20, 0xC0DE);
    PlantU32(kRow + i * 20 + 8, 0);
  }
  // Row 3 keeps 77 in place of its default of 5000. Row 12 keeps all ones, so a signed "not above
  // zero" test would wrongly replace it.
  PlantU32(kRow + 3 * 20 + 8, 77);
  PlantU32(kRow + 12 * 20 + 8, 0xFFFFFFFF);
  // A zero just past the last row is what a loop running one row too far would fill in.
  PlantU32(kRow + 13 * 20 + 8, 0);
  game::kSetDefaultLimitTable();
  for (uint32_t i = 0; i < 13; ++i) {
    const uint32_t want = i == 3 ? 77 : i == 12 ? 0xFFFFFFFF : expected[i];
    EXPECT_EQ(ReadU32(kRow + i * 20 + 8), want) << i;
    EXPECT_EQ(ReadU32(kRow + i * 20), 0xC0DEu) << i;
  }
  EXPECT_EQ(ReadU32(kRow + 13 * 20 + 8), 0u);
}

TEST_F(EngineBootEngineTest, GameLanguageFromTheConsoleLanguage) {
  // Console languages 3 to 6 have their own game language; the other rows, including 12, fall back
  // to 1.
  const struct {
    uint32_t console;
    uint8_t game;
  } cases[] = {{3, 4}, {4, 0}, {5, 2}, {6, 3}, {1, 1}, {2, 1}, {7, 1}, {12, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.console);
    vdk::kernel::SetUserLanguageSetting(c.console);
    // 0xEE is not a valid answer in the table, so a call that writes nothing cannot pass on the
    // previous row's result.
    PlantU8(kLanguage, 0xEE);
    tavo::frontend::ui::LanguageFromConsole();
    EXPECT_EQ(ReadU8(kLanguage), c.game);
  }
  // The language setting english gives English, whatever the host's locale made the default.
  auto& language = vdk::cvar::Library().language;
  // The setting is shared by the whole process, so its value is saved and put back at the end.
  // EXPECT_EQ does not leave the test on a failure, so the restoring line is still reached.
  const vdk::cvar::Language saved = language.Get();
  language.Set(vdk::cvar::Language::kEnglish);
  // Goes back from the language forced by the loop above to the one in the setting.
  vdk::kernel::UseConsoleSettings();
  tavo::frontend::ui::LanguageFromConsole();
  EXPECT_EQ(ReadU8(kLanguage), 1u);
  language.Set(saved);
}

// The level folder list over planted file lists: a list head, tail and count, and 16-byte nodes
// (next, previous, owner, name).
class EngineBootFolderListTest : public EngineBootEngineTest {
 protected:
  static constexpr uint32_t kListA = 0x82CD1000;
  static constexpr uint32_t kListB = 0x82CD1010;
  // The node area has room for 48 nodes of 16 bytes before the names begin.
  static constexpr uint32_t kNodes = 0x82CD1100;
  static constexpr uint32_t kNames = 0x82CD1400;

  void SetUp() override {
    EngineBootEngineTest::SetUp();
    // With the prefix "d:\" this becomes "d:\F\*", the first listing pattern.
    PlantString(0x82005448, "%sF\\*");
    // Each text fits before the next one's address.
    PlantString(0x8200543C, "%s%s\\%s.%s");
    // The extension for both path formats. The first format takes prefix, folder, folder and
    // extension, so folder "a" gives "d:\a\a.lvl".
    PlantString(0x82005438, "lvl");
    PlantString(0x82005430, "%s%s\\*");
    // The second root's format puts the root before the prefix: folder "x" gives "alt\d:\x\x.lvl".
    PlantString(0x82005420, "%s%s%s\\%s.%s");
    PlantString(0x82875AE0, "alt\\");
    // Replaces the plain recording double, so it has to come after the base SetUp. The n-th
    // listing gets the n-th scripted answer.
    RegisterRawDouble(kListFiles, [this](vdk::PPCContext& c, uint8_t*) {
      Record(kListFiles, c);
      patterns_.push_back(ReadString(c.r3.u32));
      // at() throws when there are more listings than answers, so an unexpected extra call fails
      // the test instead of reading past the vector.
      c.r3.u64 = list_answers_.at(patterns_.size() - 1);
    });
    RegisterRawDouble(kFileExists, [this](vdk::PPCContext& c, uint8_t*) {
      Record(kFileExists, c);
      const std::string path = ReadString(c.r3.u32);
      checked_.push_back(path);
      // A file exists unless its exact path is in missing_, so a wrongly built path counts as
      // present and shows up in checked_ and Removed().
      c.r3.u64 = missing_.count(path) ? 0 : 1;
    });
  }
  // A list at list of the names, linked in order; count as given.
  void PlantList(uint32_t list, uint32_t first_node, const std::vector<std::string>& names,
                 uint32_t count) {
    for (size_t i = 0; i < names.size(); ++i) {
      const uint32_t node = first_node + 16 * static_cast<uint32_t>(i);
      // Each node has a 32-byte name slot matching its place in the node area. A list starting at
      // kNodes + 0x80 is eight nodes in, so its names start 256 bytes in, clear of the first
      // list's. A name over 31 characters runs into the next slot and is only usable in a list of
      // one.
      const uint32_t name =
          kNames + 32 * (first_node - kNodes) / 16 + 32 * static_cast<uint32_t>(i);
      // The last node's next link is null, which ends a walk whose count is too large.
      PlantU32(node, i + 1 < names.size() ? node + 16 : 0);
      PlantU32(node + 4, i > 0 ? node - 16 : 0);
      PlantU32(node + 8, list);
      PlantU32(node + 12, name);
      PlantString(name, names[i]);
    }
    PlantU32(list, names.empty() ? 0 : first_node);
    PlantU32(list + 4,
             names.empty() ? 0 : first_node + 16 * (static_cast<uint32_t>(names.size()) - 1));
    // Stored as given, not taken from names, so a test can plant a count that disagrees with the
    // links.
    PlantU32(list + 8, count);
  }
  std::vector<uint32_t> Removed() const {
    std::vector<uint32_t> out;
    for (const Call& call : CallsOf(kRemoveListItem)) out.push_back(call.R(3));
    return out;
  }
  std::vector<uint32_t> list_answers_;
  std::vector<std::string> patterns_, checked_;
  std::set<std::string> missing_;
};

TEST_F(EngineBootFolderListTest, KeepsFoldersWithALevelFile) {
  PlantList(kListA, kNodes, {"a", "b", "c"}, 3);
  list_answers_ = {kListA};
  // Only "b" lacks its level file, so the second node, kNodes + 16, is the one to be removed.
  missing_ = {"d:\\b\\b.lvl"};
  game::kBuildLevelFolderList();
  EXPECT_EQ(patterns_, (std::vector<std::string>{"d:\\F\\*"}));
  EXPECT_EQ(CallsOf(kListFiles)[0].R(4), 0x10u);
  EXPECT_EQ(checked_, (std::vector<std::string>{"d:\\a\\a.lvl", "d:\\b\\b.lvl", "d:\\c\\c.lvl"}));
  EXPECT_EQ(Removed(), (std::vector<uint32_t>{kNodes + 16}));
  EXPECT_EQ(ReadU32(kBlock + 0x618), kListA);
  EXPECT_EQ(ReadU32(kBlock + 0x6C4), 0x00FF00FFu);
}

TEST_F(EngineBootFolderListTest, AnEmptyFirstListTriesTheSecondDataRoot) {
  PlantList(kListA, kNodes, {}, 0);
  PlantList(kListB, kNodes + 0x80, {"x", "y"}, 2);
  list_answers_ = {kListA, kListB};
  // The missing file belongs to the first node, so this also covers removal at the head while the
  // walk goes on to "y".
  missing_ = {"alt\\d:\\x\\x.lvl"};
  game::kBuildLevelFolderList();
  EXPECT_EQ(patterns_, (std::vector<std::string>{"d:\\F\\*", "d:\\alt\\\\*"}));
  EXPECT_EQ(CallsOf(kListFiles)[1].R(4), 0x10u);
  EXPECT_EQ(checked_, (std::vector<std::string>{"alt\\d:\\x\\x.lvl", "alt\\d:\\y\\y.lvl"}));
  EXPECT_EQ(Removed(), (std::vector<uint32_t>{kNodes + 0x80}));
  EXPECT_EQ(ReadU32(kBlock + 0x618), kListB);
  EXPECT_EQ(ReadU32(kBlock + 0x6C4), 0x00FF00FFu);
}

TEST_F(EngineBootFolderListTest, NoFolderKeepsAnEmptyList) {
  PlantList(kListA, kNodes, {}, 0);
  PlantList(kListB, kNodes + 0x80, {}, 0);
  list_answers_ = {kListA, kListB};
  game::kBuildLevelFolderList();
  EXPECT_TRUE(checked_.empty());
  // With both lists empty, the second one is still stored as the result.
  EXPECT_EQ(ReadU32(kBlock + 0x618), kListB);
  EXPECT_EQ(ReadU32(kBlock + 0x6C4), 0x00FF00FFu);
}

TEST_F(EngineBootFolderListTest, HostileListsAreWalkedByTheCountUntilANullOrSelfLink) {
  const struct {
    uint32_t count;
    bool self_loop;
    size_t visited;
  } cases[] = {{1000, true, 1}, {2, false, 2}, {5, false, 4}, {0xFFFFFFFF, false, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    ClearCalls();
    // The listing double picks its answer by the size of patterns_, so without this the second
    // case would ask for a second answer and throw.
    patterns_.clear();
    checked_.clear();
    PlantList(kListA, kNodes, {"a", "b", "c", "d"}, c.count);
    // Has to follow PlantList, which writes the proper next link into the same word.
    if (c.self_loop) PlantU32(kNodes, kNodes);
    list_answers_ = {kListA};
    game::kBuildLevelFolderList();
    EXPECT_EQ(checked_.size(), c.visited);
  }
}

TEST_F(EngineBootFolderListTest, LongFolderNamesAreCutToThePathBuffer) {
  // Uncut, the path would be 3 + 300 + 1 + 300 + 4 = 608 characters long.
  PlantList(kListA, kNodes, {std::string(300, 'n')}, 1);
  list_answers_ = {kListA};
  game::kBuildLevelFolderList();
  ASSERT_EQ(checked_.size(), 1u);
  // At most 255 characters, which leaves room for the terminator in 256 bytes.
  EXPECT_LT(checked_[0].size(), 256u);
  EXPECT_EQ(ReadU32(kBlock + 0x6C4), 0x00FF00FFu);
}

}  // namespace
