// The localized text lookup on a planted text store of two languages (French and German) and a
// common array: ids -1 and below, the first and last language ids, the first common id, ids past
// the arrays, null entries, a language past the directory, a lookup before the data are loaded;
// the front end's text table; and the game language from the console language.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include <vdkruntime/kernel/exports_config.h>

#include "frontend/ui/text/text_store_api.h"
#include "frontend/ui/ui_api.h"
#include "support/guest_test.h"

namespace {

namespace ui = tavo::frontend::ui;

constexpr uint32_t kLanguage = 0x82C07D58;     // the engine state block's game language byte
constexpr uint32_t kStore = 0x82BCE1A0;        // the text store: +12 directory, +16 common array
constexpr uint32_t kDefault = 0x82B58000;      // the default text
constexpr uint32_t kFrontEndIds = 0x82B58100;  // the front end's text id table
// Test data: the language arrays and texts in one region, the directory at the end of a page of
// its own so that a language past it lies outside guest memory.
constexpr uint32_t kData = 0x40000000;
constexpr uint32_t kDataSize = 0x100000;
constexpr uint32_t kFrenchArray = kData;             // ids 0 to 19,999
constexpr uint32_t kGermanArray = kData + 0x20000;   // ids 0 to 19,999
constexpr uint32_t kCommonArray = kData + 0xFFFD8;   // 10 entries, ending with the region
constexpr uint32_t kTexts = kData + 0x80000;
constexpr uint32_t kDirectoryPage = 0x41000000;
constexpr uint32_t kDirectory = kDirectoryPage + 0x1000 - 5 * 8;  // five entries, ending the page
constexpr uint32_t kShortDirectory = kDirectoryPage + 0x1000 - 2 * 8;
constexpr uint32_t kUnmapped = 0x50000000;

class FrontendUiTextStoreTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    Commit(kData, kDataSize);
    Commit(kDirectoryPage, 0x1000);
    PlantString(kDefault, "<default>");
  }
  void TearDown() override {
    vdk::kernel::UseConsoleSettings();
    GuestTest::TearDown();
  }
  uint32_t Text(uint32_t n, const std::string& text) {
    const uint32_t address = kTexts + 0x40 * n;
    PlantString(address, text);
    return address;
  }
  // French (0) and German (4) have arrays; English (1) and the others none.
  void PlantStore() {
    PlantU32(kStore + 12, kDirectory);
    PlantU32(kStore + 16, kCommonArray);
    PlantU32(kDirectory + 0 * 8, kFrenchArray);
    PlantU32(kDirectory + 4 * 8, kGermanArray);
    PlantU32(kFrenchArray + 4 * 0, Text(0, "fr 0"));
    PlantU32(kFrenchArray + 4 * 1, Text(1, "fr 1"));
    PlantU32(kFrenchArray + 4 * 19999, Text(2, "fr 19999"));
    PlantU32(kFrenchArray + 4 * 20000, Text(3, "past the French array"));
    PlantU32(kGermanArray + 4 * 0, Text(4, "de 0"));
    PlantU32(kGermanArray + 4 * 19999, Text(5, "de 19999"));
    PlantU32(kGermanArray + 4 * 7, kUnmapped);  // a text outside guest memory
    PlantU32(kCommonArray + 4 * 0, Text(6, "common 20000"));
    PlantU32(kCommonArray + 4 * 9, Text(7, "common 20009"));
    // Entry 1 of each array and common entries 1 to 8 are null.
  }
  std::string Lookup(int32_t id) {
    return ReadString(ui::kGetLocalizedText(static_cast<uint32_t>(id)));
  }
};

TEST_F(FrontendUiTextStoreTest, IdsOfTwoLanguagesAndTheCommonArray) {
  PlantStore();
  struct Case {
    uint8_t language;
    int32_t id;
    const char* text;
  };
  const Case cases[] = {
      {0, -1, "<default>"},
      {4, -1, "<default>"},
      {0, -2, "<default>"},
      {0, INT32_MIN, "<default>"},
      {0, 0, "fr 0"},
      {0, 1, "fr 1"},
      {0, 19999, "fr 19999"},
      {4, 0, "de 0"},
      {4, 19999, "de 19999"},
      {4, 1, "<default>"},  // a null entry
      {4, 7, "<default>"},  // a text outside guest memory
      {0, 20000, "common 20000"},
      {4, 20000, "common 20000"},
      {4, 20009, "common 20009"},
      {0, 20001, "<default>"},       // a null common entry
      {0, 20010, "<default>"},       // past the common array's end
      {0, INT32_MAX, "<default>"},   // the entry's address passes 32 bits
      {1, 0, "<default>"},           // English: no array in the directory
      {1, 20000, "common 20000"},    // the common texts need no language
      {5, 0, "<default>"},           // a language past the five
      {255, 19999, "<default>"},
      {255, 20000, "common 20000"},
  };
  for (const Case& c : cases) {
    PlantU8(kLanguage, c.language);
    EXPECT_EQ(Lookup(c.id), c.text) << int{c.language} << " " << c.id;
  }
  // The default text is the planted string itself.
  EXPECT_EQ(ui::kGetLocalizedText(0xFFFFFFFFu), kDefault);
  PlantU8(kLanguage, 0);
  EXPECT_EQ(ui::kGetLocalizedText(19999), kTexts + 0x40 * 2);
}

TEST_F(FrontendUiTextStoreTest, ALanguagePastTheDirectoryGivesTheDefaultText) {
  PlantStore();
  // A directory of two entries at the end of guest memory: entry 4 is not there.
  PlantU32(kStore + 12, kShortDirectory);
  PlantU32(kShortDirectory, kFrenchArray);
  PlantU32(kShortDirectory + 8, kGermanArray);
  const struct {
    uint8_t language;
    const char* text;
  } cases[] = {{0, "fr 0"}, {1, "de 0"}, {2, "<default>"}, {4, "<default>"}};
  for (const auto& c : cases) {
    PlantU8(kLanguage, c.language);
    EXPECT_EQ(Lookup(0), c.text) << int{c.language};
  }
}

TEST_F(FrontendUiTextStoreTest, BeforeTheDataAreLoadedEveryIdGivesTheDefaultText) {
  // The reset store: no directory, no common array.
  PlantU8(kLanguage, 1);
  for (int32_t id : {-1, 0, 19999, 20000, 20001}) {
    EXPECT_EQ(Lookup(id), "<default>") << id;
  }
  // A directory or common array outside guest memory.
  PlantU32(kStore + 12, kUnmapped);
  PlantU32(kStore + 16, 0xFFFFFFF0u);
  for (int32_t id : {0, 20000, 20003, 20004}) {
    EXPECT_EQ(Lookup(id), "<default>") << id;
  }
}

TEST_F(FrontendUiTextStoreTest, FrontEndTextsByTableEntry) {
  PlantStore();
  PlantU8(kLanguage, 0);
  PlantU32(kFrontEndIds + 4 * 0, 1);
  PlantU32(kFrontEndIds + 4 * 75, 20009);
  PlantU32(kFrontEndIds + 4 * 447, 0xFFFFFFFFu);
  PlantU32(kFrontEndIds + 4 * 448, 0);  // the word after the table
  EXPECT_EQ(ReadString(ui::GetFrontEndText(0)), "fr 1");
  EXPECT_EQ(ReadString(ui::GetFrontEndText(75)), "common 20009");
  EXPECT_EQ(ReadString(ui::GetFrontEndText(447)), "<default>");
  EXPECT_EQ(ui::GetFrontEndText(448), kDefault);
  EXPECT_EQ(ui::GetFrontEndText(0xFFFFFFFFu), kDefault);
}

TEST_F(FrontendUiTextStoreTest, GameLanguageFromTheConsoleLanguage) {
  const struct {
    uint32_t console;
    uint8_t game;
  } cases[] = {{3, 4}, {4, 0}, {5, 2}, {6, 3}, {1, 1}, {2, 1},
               {7, 1}, {9, 1}, {12, 1}, {0x80000003, 1}};
  for (const auto& c : cases) {
    EXPECT_EQ(ui::GameLanguageForConsole(c.console), c.game) << c.console;
    vdk::kernel::SetUserLanguageSetting(c.console);
    vdk::kernel::SetGameRegion(vdk::kernel::kRegionEurope);
    PlantU8(kLanguage, 0xEE);
    ui::LanguageFromConsole();
    EXPECT_EQ(ReadU8(kLanguage), c.game) << c.console;
  }
}

TEST_F(FrontendUiTextStoreTest, GermanAndPortugueseConsolesUseEntriesFourAndOne) {
  PlantStore();
  PlantU32(kDirectory + 1 * 8, kGermanArray + 0x20000);  // an English array
  PlantU32(kGermanArray + 0x20000, Text(8, "en 0"));
  const struct {
    uint32_t console;
    const char* text;
  } cases[] = {{3, "de 0"}, {9, "en 0"}, {1, "en 0"}, {4, "fr 0"}};
  for (const auto& c : cases) {
    vdk::kernel::SetUserLanguageSetting(c.console);
    ui::LanguageFromConsole();
    EXPECT_EQ(Lookup(0), c.text) << c.console;
    EXPECT_EQ(Lookup(-1), "<default>") << c.console;
  }
}

}  // namespace
