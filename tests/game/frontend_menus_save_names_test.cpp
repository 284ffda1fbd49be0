// Save contents and names on a temporary user data folder: the accepted saves counted, the
// lowest free numbered name, the free-space errors with their missing and required units, the
// short name made from a text, and the texts shown when a named save exists.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/system/content.h>

#include "engine/game/engine_state_records.h"
#include "engine/game/game_api.h"
#include "engine/game/game_records.h"
#include "engine/game/pause/pause_api.h"
#include "frontend/menus/storage_api.h"
#include "frontend/services/save_content_api.h"
#include "script/input/controls_api.h"
#include "game/frontend_menus_storage_fixture.h"

namespace {

namespace menus = tavo::frontend::menus;
namespace services = tavo::frontend::services;
namespace sys = vdk::system;

// The storage block's words and image constants (storage_records.h).
constexpr uint32_t kStorage = 0x82B69000;
constexpr uint32_t kDeviceId = kStorage + 16;
constexpr uint32_t kMissing = kStorage + 20;
constexpr uint32_t kErrorBits = kStorage + 24;
constexpr uint32_t kSeen = kStorage + 31;
// Two words: the units missing, then at +4 the units required.
constexpr uint32_t kErrorValue = kStorage + 0x150;
constexpr uint32_t kBaseName = kStorage + 0x1C0;
constexpr uint32_t kFormatA = kStorage + 0x1C4;
constexpr uint32_t kFormatB = kStorage + 0x1D4;
constexpr uint32_t kNameFormat = kStorage + 0x1E4;
constexpr uint32_t kSuffixFormat = kStorage + 0x1F4;
constexpr uint32_t kPathFormat = kStorage + 0x204;
// One row of 20 bytes per text, with a word for each language inside it. The word holds the
// address of the text.
constexpr uint32_t kTextTables = kStorage + 0x220;
// Scratch guest memory.
constexpr uint32_t kOut = 0x82A00000;
constexpr uint32_t kSource = 0x82A00100;
constexpr uint32_t kTexts = 0x82A00200;
constexpr uint32_t kScratch = 0x82A00400;

class SaveNamesTest : public tavo::test::StorageContentTest {
 protected:
  void SetUp() override {
    StorageContentTest::SetUp();
    services::BuildSaveContentPath(kScratch, kSource);  // the content names of the image
    // Well above the 15 units a new save needs, so no space error is reported until a test lowers
    // the amount.
    SetFreeUnits(100);
    PlantU32(kDeviceId, sys::kSaveDeviceId);
    PlantString(kBaseName, "SAV");
    // The first format serves the numbers 1 to 99 and the second 100 to 999. Its shorter prefix
    // keeps S100 at four characters, where SAV100 would have six, a length the save count does not
    // accept.
    PlantString(kFormatA, "SAV%d");
    PlantString(kFormatB, "S%d");
    PlantString(kNameFormat, "%s");
    PlantString(kSuffixFormat, "%d");
    PlantString(kPathFormat, "N%s");
    PlantU8(tavo::engine::game::kTextLanguage.address(), 2);
    PlantString(kTexts, "exists");
    PlantString(kTexts + 16, "named");
    // Language 2 selects the word at 4 * 2 = 8 in each row.
    PlantU32(kTextTables + 8, kTexts);
    PlantU32(kTextTables + 20 + 8, kTexts + 16);
    // The game counts as paused already, so reporting an error has no pause to make.
    RegisterDouble(tavo::engine::game::kIsGamePaused, []() -> uint8_t { return 1; });
    RegisterDouble(tavo::script::input::kPollInput, [](uint32_t) {});
  }
  std::string NewName() {
    // The planted text shows up in the result if the call writes no name, so a name left by an
    // earlier call cannot pass for a new one.
    PlantString(kOut, "untouched");
    menus::MakeNewSaveName(kOut);
    return ReadString(kOut, 16);
  }
};

TEST_F(SaveNamesTest, TheNewNameIsTheLowestFreeNumber) {
  EXPECT_EQ(NewName(), "SAV");  // no saves: the base name
  EXPECT_EQ(menus::HasAnySaveContent(), 0u);
  PlantSave("SAV");
  PlantSave("SAV1");
  PlantSave("SAV3");
  PlantSave("SAV2xx");  // six characters: not one of the game's saves
  PlantSave(" SAV2");   // starts with a space: neither
  // The number comes from the first gap, not from the count: three accepted saves would otherwise
  // give SAV3, which is taken.
  EXPECT_EQ(NewName(), "SAV2");
  EXPECT_EQ(menus::CountSaveContents(), 3u);
  EXPECT_EQ(menus::HasAnySaveContent(), 1u);
  EXPECT_EQ(ReadU8(kSeen), 1u);
  // The saves are still in the folder; the zero device alone brings both answers to 0.
  PlantU32(kDeviceId, 0);
  EXPECT_EQ(menus::CountSaveContents(), 0u);
  EXPECT_EQ(menus::HasAnySaveContent(), 0u);  // no device: nothing asked
}

TEST_F(SaveNamesTest, TooLittleSpaceForANewSaveIsReportedWithTheUnits) {
  PlantSave("SAV");
  struct Case {
    uint64_t free;
    uint32_t bits;
    uint32_t missing;
    uint32_t required;
  };
  // From 3 to 14 free units the shortage is measured against 15, so 3 free gives 12 missing. Below
  // 3 it is measured against 3 instead, so 2 free gives 1 missing.
  for (const Case c : {Case{15, 0, 0, 0}, Case{14, 0x2000, 1, 15}, Case{3, 0x2000, 12, 15},
                       Case{2, 0x2000, 1, 3}, Case{0, 0x2000, 3, 3}}) {
    SCOPED_TRACE(c.free);
    PlantU32(kErrorBits, 0);
    // One 64-bit zero clears both words, so the case without an error reads 0 and 0, not the units
    // of an earlier report.
    PlantU64(kErrorValue, 0);
    SetFreeUnits(c.free);
    EXPECT_EQ(NewName(), "SAV1");  // the name is made all the same
    EXPECT_EQ(ReadU32(kErrorBits), c.bits);
    EXPECT_EQ(ReadU32(kErrorValue), c.missing);
    EXPECT_EQ(ReadU32(kErrorValue + 4), c.required);
  }
}

TEST_F(SaveNamesTest, NamesFromATextAreCutToSevenCharacters) {
  struct Case {
    std::string source;
    uint16_t number;
    std::string name;
  };
  // The number keeps all its digits and the text gives way: 12345 takes five of the seven
  // characters, which leaves two for ABC.
  for (const Case& c : {Case{"ABCDEFGHI", 0, "ABCDEF0"}, Case{"ABCDE", 0, "ABCDE0"},
                        Case{"AB", 12345, "AB12345"}, Case{"ABC", 12345, "AB12345"},
                        Case{std::string(300, 'x'), 7, "xxxxxx7"}}) {
    SCOPED_TRACE(c.source);
    PlantString(kSource, c.source);
    menus::FormatNameWithNumber(kSource, kOut, c.number);
    // The read limit is far above seven, so a name that was not cut would show.
    EXPECT_EQ(ReadString(kOut, 64), c.name);
  }
  // A name for a save: the made name from its second character, when there is room.
  PlantString(kSource, "ABCDEFGH");
  SetFreeUnits(12);
  PlantString(kOut, "untouched");
  menus::PrepareSaveName(kSource, kOut);
  EXPECT_EQ(ReadString(kOut, 16), "BCDEF0");
  EXPECT_EQ(ReadU32(kErrorBits), 0u);
  // One unit under the 12 required. Unlike the numbered new name, which is written even when space
  // is short, this output is left alone.
  SetFreeUnits(11);
  PlantString(kOut, "untouched");
  menus::PrepareSaveName(kSource, kOut);
  EXPECT_EQ(ReadString(kOut, 16), "untouched");
  EXPECT_EQ(ReadU32(kErrorBits), 0x4000u);
  EXPECT_EQ(ReadU32(kErrorValue), 1u);
  EXPECT_EQ(ReadU32(kErrorValue + 4), 12u);
}

TEST_F(SaveNamesTest, FormattedNumbersAndTheirLimits) {
  struct Case {
    uint16_t n;
    std::string name;
  };
  // Number 0 gives the base name with no digits, and 1000 is past the last format, so the output
  // keeps its planted text.
  for (const Case& c : {Case{0, "SAV"}, Case{1, "SAV1"}, Case{99, "SAV99"}, Case{100, "S100"},
                        Case{999, "S999"}, Case{1000, "keep"}}) {
    PlantString(kOut, "keep");
    menus::FormatSaveName(kOut, c.n);
    EXPECT_EQ(ReadString(kOut, 16), c.name) << c.n;
  }
}

TEST_F(SaveNamesTest, TheExistingSaveTexts) {
  PlantSave("SAV");
  PlantSave("NSAV");
  PlantString(kSource, "SAV");
  // The result is the guest address of the text for the current language, or 0 when the save does
  // not exist.
  EXPECT_EQ(menus::GetExistingSaveText(kSource), kTexts);
  EXPECT_EQ(menus::GetNamedSaveText(kSource), kTexts + 16);
  PlantString(kSource, "NONE");
  EXPECT_EQ(menus::GetExistingSaveText(kSource), 0u);
  EXPECT_EQ(ReadU8(kMissing), 1u);
  // Cleared so that the next call is judged alone: only the first lookup marks an absent save as
  // missing.
  PlantU8(kMissing, 0);
  EXPECT_EQ(menus::GetNamedSaveText(kSource), 0u);
  EXPECT_EQ(ReadU8(kMissing), 0u);
}

}  // namespace
