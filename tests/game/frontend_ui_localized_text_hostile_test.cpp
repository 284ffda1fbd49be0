// Hostile text stores and texts: array entries whose address passes 32 bits and would wrap into
// committed memory, entries that straddle the end of committed memory, texts without their
// terminator at the top of committed memory measured through the lookup, and store words that
// change between calls.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/memory/memory_api.h"
#include "frontend/ui/keyed_list_api.h"
#include "frontend/ui/text/text_markup_api.h"
#include "frontend/ui/text/text_store_api.h"
#include "frontend/ui/ui_api.h"
#include "support/guest_test.h"

namespace {

namespace ui = tavo::frontend::ui;

constexpr uint32_t kLanguage = 0x82C07D58;  // the engine state block's game language byte
constexpr uint32_t kStore = 0x82BCE1A0;     // +12 language directory, +16 common array
constexpr uint32_t kDefault = 0x82B58000;   // the default text

// Font 0 of the font table, the current view and the metric constants (as the fonts use them).
constexpr uint32_t kFontTable = 0x82C50880;
constexpr uint32_t kCurrentTextView = 0x82BCE194;
constexpr uint32_t kStyle = 0x82B58800;
constexpr uint32_t kView = 0x82600000;

// A page of its own: nothing is committed after it.
constexpr uint32_t kPage = 0x40000000;
constexpr uint32_t kPageEnd = kPage + 0x1000;
constexpr uint32_t kDirectory = kPage + 0x100;
constexpr uint32_t kTexts = kPage + 0x400;

class FrontendUiLocalizedTextHostileTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    Commit(kPage, 0x1000);
    PlantString(kDefault, "<default>");
    PlantU8(kLanguage, 1);
    PlantU32(kStore + 12, kDirectory);
    PlantU32(kStore + 16, 0);
    // Measuring: glyph 'A' 2 pixels wide, 3 high; one glyph pixel is one view pixel.
    PlantFloat(kStyle + 4, 1.0f);   // horizontal scale
    PlantFloat(kStyle + 8, 1.0f);   // vertical scale
    PlantU8(kStyle + 12, 0);        // font
    PlantFloat(kStyle + 16, 1.0f);  // width scale
    PlantFloat(kStyle + 20, 1.0f);  // height scale
    PlantFloat(0x82B58830, 7.0f);   // missing-glyph advance
    PlantFloat(0x82B58834, 5.0f);   // missing-glyph height
    PlantFloat(0x82B58838, 0.0625f);
    PlantFloat(0x82B5883C, 0.125f);
    PlantU32(kView + 8, 8);
    PlantU32(kView + 12, 16);
    PlantU32(kCurrentTextView, kView);
    const uint32_t glyph = kFontTable + 50 + 14 * 'A';
    PlantU16(glyph + 4, 3);
    PlantU16(glyph + 6, 2);
    PlantU8(glyph + 13, 1);
  }
  std::string Lookup(int32_t id) {
    return ReadString(ui::kGetLocalizedText(static_cast<uint32_t>(id)));
  }
};

// Common array 0xF0000000: the entry of id 20,000 + 0x14000000 lies at 0x1'40000000, which a
// 32-bit sum would wrap onto the committed page.
TEST_F(FrontendUiLocalizedTextHostileTest, ACommonEntryPastFourGigabytesIsNotWrappedIntoMemory) {
  PlantString(kTexts, "wrapped");
  PlantU32(kPage, kTexts);
  PlantU32(kStore + 16, 0xF0000000);
  EXPECT_EQ(Lookup(20000 + 0x14000000), "<default>");
  // The largest id: its entry lies at 0xF0000000 + 4 x 2,147,463,647.
  EXPECT_EQ(Lookup(INT32_MAX), "<default>");
}

// An entry that begins inside the page but ends past it is not read; one that ends with the
// page is.
TEST_F(FrontendUiLocalizedTextHostileTest, AnEntryAcrossTheEndOfMemoryIsNotRead) {
  PlantString(kTexts, "last entry");
  const uint32_t array = kPageEnd - 4 * 5;  // entries 0 to 4 end with the page
  PlantU32(kDirectory + 8 * 1, array);
  PlantU32(array + 4 * 4, kTexts);
  EXPECT_EQ(Lookup(4), "last entry");
  EXPECT_EQ(Lookup(5), "<default>");
  PlantU32(kDirectory + 8 * 1, array + 2);  // entry 4 now straddles the end
  EXPECT_EQ(Lookup(4), "<default>");
  // A directory entry that straddles the end: the language's array is not read.
  PlantU32(kStore + 12, kPageEnd - 8 * 1 - 4);
  EXPECT_EQ(Lookup(0), "<default>");
}

// A text whose last committed byte is not its terminator: the lookup gives it, and measuring it
// stops where memory ends (one 'A').
TEST_F(FrontendUiLocalizedTextHostileTest, ATextAtTheTopOfMemoryMeasuresUpToTheEnd) {
  const uint32_t text = kPageEnd - 1;
  PlantU8(text, 'A');
  PlantU32(kDirectory + 8 * 1, kPage + 0x200);
  PlantU32(kPage + 0x200, text);
  const uint32_t found = ui::kGetLocalizedText(0);
  EXPECT_EQ(found, text);
  EXPECT_EQ(ui::MarkupTextLength(found), 1u);
  const ui::TextSize size = ui::MeasureTextSize(found);
  EXPECT_EQ(size.width, 2.0f);   // 2 x 16 x 1/16
  EXPECT_EQ(size.height, 3.0f);  // 3 x 8 x 1/8
  // A text address at the first byte past memory: the default text.
  PlantU32(kPage + 0x200, kPageEnd);
  EXPECT_EQ(Lookup(0), "<default>");
}

// The directory's language byte is read at every call: a change between calls takes effect, and
// one past the five languages gives the default text whatever the directory holds after it.
TEST_F(FrontendUiLocalizedTextHostileTest, ALanguageByteThatChangesIsReadAtEveryCall) {
  for (uint32_t language = 0; language < 8; ++language) {
    const uint32_t array = kPage + 0x200 + 0x10 * language;
    PlantU32(kDirectory + 8 * language, array);
    PlantString(kTexts + 0x20 * language, "text " + std::to_string(language));
    PlantU32(array, kTexts + 0x20 * language);
  }
  const char* expected[] = {"text 0", "text 1", "text 2", "text 3", "text 4",
                            "<default>", "<default>", "<default>"};
  for (uint32_t language = 0; language < 8; ++language) {
    PlantU8(kLanguage, static_cast<uint8_t>(language));
    EXPECT_EQ(Lookup(0), expected[language]) << language;
  }
}

}  // namespace

namespace {

constexpr uint32_t kHead = 0x82BCE198;  // the keyed list's head; entries: key, value, next

// An allocator that writes a link into each block it frees, as a free list does.
class FrontendUiKeyedListHostileTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    Commit(kPage, 0x1000);
    RegisterDouble(tavo::engine::memory::kEngineFree,
                   [this](vdk::GuestPtr<vdk::be_u32> ref, uint32_t) {
                     const uint32_t block = ref->get();
                     frees_.push_back(block);
                     for (uint32_t k = 0; k < 12; k += 4) PlantU32(block + k, kOther);
                     *ref = 0;
                   });
  }
  static constexpr uint32_t kOther = kPage + 0x800;  // a block of no list
  std::vector<uint32_t> frees_;
};

// Entry A's next is B, which begins 4 bytes before A, so B's next word is A's value word (0: the
// list ends). The frees are the list as it stood; nothing is read from a freed block.
TEST_F(FrontendUiKeyedListHostileTest, EntriesAreReadBeforeAnyIsFreed) {
  const uint32_t a = kPage + 0x100;
  const uint32_t b = a - 4;
  PlantU32(kOther + 8, 0);
  PlantU32(a, 0x00010002);
  PlantU32(a + 4, 0);  // A's value, B's next
  PlantU32(a + 8, b);
  PlantU32(kHead, a);
  ui::ClearKeyedValueList();
  EXPECT_EQ(frees_, (std::vector<uint32_t>{a, b}));
  EXPECT_EQ(ReadU32(kHead), 0u);
}

}  // namespace
