// Edge cases of the UI pages beyond their owners' tests: which progress word the ring page's
// marker compares, and the UI routines fed wild words (counts, indices and lengths from guest
// memory that the front end would never set).
#include <array>
#include <cstdint>
#include <span>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/ui/pages/score_code_api.h"
#include "frontend/ui/frame/ui_frame_api.h"
#include "frontend_ui_frame_fixture.h"

namespace {

namespace ui = tavo::frontend::ui;
using tavo::test::UiCall;
using tavo::test::UiDrawCall;

class FrontendUiEdgeCasesTest : public tavo::test::UiFrameTest {
 protected:
  // The progress table: ten entries of (count, score).
  static constexpr uint32_t kProgressTable = 0x82BF7A00;
  static uint32_t ProgressCount(uint32_t entry) { return kProgressTable + 8 * entry; }
  static uint32_t ProgressScore(uint32_t entry) { return kProgressTable + 8 * entry + 4; }

  // The first texture coordinate of the one marker sprite drawn.
  float MarkerTexture() {
    ui_.Clear();
    ui::DrawPageMarker();
    const std::vector<UiDrawCall> sprites = ui_.SpritesOf(kIcons);
    EXPECT_EQ(sprites.size(), 1u);
    return sprites.empty() ? -1.0f : sprites[0].f[4];
  }
};

// The marker of world page r compares the score of progress entry r + 1 (its second word) with
// the slot's threshold (5 here): above it the first texture rectangle (u 0.1), else the second
// (u 0.5). The entry's count does not matter.
TEST_F(FrontendUiEdgeCasesTest, TheRingMarkerComparesTheWorldsScoreWithItsThreshold) {
  SetPage(4, 2, "world");
  PlantU32(kCurrentSlot, 4);
  PlantFloat(kMarkerCentre, 50.0f);
  PlantFloat(kMarkerSize, 2.0f);
  PlantFloat(kMarkerScale, 1.5f);
  struct Case {
    uint32_t count, score;
    float u;
  };
  const Case cases[] = {{0, 6, 0.1f}, {9, 0, 0.5f}, {9, 5, 0.5f}, {0, 0xFFFFFFFF, 0.1f}};
  for (const Case& c : cases) {
    PlantU32(ProgressCount(5), c.count);
    PlantU32(ProgressScore(5), c.score);
    EXPECT_EQ(MarkerTexture(), c.u) << "count " << c.count << " score " << c.score;
  }
}

// Wild state words and page records (as a hostile save or another thread could leave them) on
// every page id in every menu mode: the frame draws without touching memory outside guest
// memory and without running away.
TEST_F(FrontendUiEdgeCasesTest, EveryPageSurvivesWildStateWordsInEveryMode) {
  constexpr uint32_t kSlot = 3;
  const uint32_t page = Page(kSlot);
  for (uint32_t id = 0; id <= 28; ++id) {
    for (uint32_t mode = 0; mode <= 9; ++mode) {
      // A record with no terminator anywhere and every count at its largest.
      for (uint32_t i = 8; i < 580; i += 4) PlantU32(page + i, 0x41424344);
      PlantU32(page + 0, 0);  // no title picture
      PlantU32(page + 4, id);
      PlantU32(page + 580, 0xFFFFFFFF);  // visible rows
      PlantU32(page + 584, 0x7FFFFFFF);  // items
      PlantU32(page + 588, 0xFFFFFFF0);  // first visible
      PlantU32(kCurrentSlot, kSlot);
      PlantU32(kNextSlot, 0xFFFFFFFF);
      PlantU32(kSelected, 0x80000000);
      PlantU32(kMode, mode);
      PlantU32(kDirection, 1);
      PlantU32(kState + 52, page + 8);  // the confirm and message texts: the record's bytes
      PlantU32(kState + 56, page + 58);
      PlantU32(kKeyColumn, 0x7FFFFFFF);
      PlantU32(kKeyRow, 0x80000000);
      PlantU32(kKeyColumns, 0x7FFFFFFF);
      PlantU32(kKeyRows, 0x7FFFFFFF);
      PlantU8(kNameCapacity, 0xFF);
      for (uint32_t i = 0; i < 12; i += 4) PlantU32(kNameBuffer + i, 0x5A5A5A5A);
      PlantU32(kNameCursor, 0xFFFFFFFF);
      PlantFloat(kTitleOffset, std::numeric_limits<float>::quiet_NaN());
      PlantFloat(kSlideX, std::numeric_limits<float>::infinity());
      PlantFloat(kShakeAmplitude, std::numeric_limits<float>::infinity());
      PlantU32(kMarkerFrames, 0x80000000);
      ui_.Clear();
      ui::RunUiFrame(kView);
      EXPECT_EQ(ReadU32(kCurrentTextView), kView) << id << " " << mode;
    }
  }
}

// The unlock grid and the keyboard on selection words where one count is 0 or negative and the
// other at its largest: nothing is drawn for the grid, and the frame returns at once.
TEST_F(FrontendUiEdgeCasesTest, AGridWithNoColumnsAndEndlessRowsDrawsNoCells) {
  for (const uint32_t columns : {0u, 0xFFFFFFFFu, 0x80000000u}) {
    PlantU32(kKeyColumns, columns);
    PlantU32(kKeyRows, 0x7FFFFFFF);
    PlantU32(kKeyColumn, 0);
    PlantU32(kKeyRow, 0);
    ui_.Clear();
    ui::DrawUnlockGridPage();
    EXPECT_TRUE(ui_.Of(UiCall::kSprite).empty()) << columns;
  }
}

// A random fill whose words would run past guest memory (a wild count, or a buffer at the end
// of a committed range) writes nothing and answers 0; one that fits writes its words.
TEST_F(FrontendUiEdgeCasesTest, ARandomFillPastGuestMemoryWritesNothing) {
  const uint32_t end = kData + kDataSize;
  for (const auto& [out, n] : {std::pair{end - 8, 4u}, std::pair{kData, 0xFFFFFFFFu},
                               std::pair{kData, 0x40000000u}, std::pair{0u, 4u}}) {
    if (out != 0) {
      PlantU32(out, 0x5A5A5A5A);
      PlantU32(out + 4, 0x5A5A5A5A);
    }
    EXPECT_EQ(ui::FillRandomWords(out, n, 0), 0u) << out << " " << n;
    if (out != 0) {
      EXPECT_EQ(ReadU32(out), 0x5A5A5A5Au);
      EXPECT_EQ(ReadU32(out + 4), 0x5A5A5A5Au);
    }
  }
  PlantU32(end - 8, 0x5A5A5A5A);
  const uint32_t last = ui::FillRandomWords(end - 8, 2, 0);
  EXPECT_EQ(ReadU32(end - 4), last);
}

// A page that reaches its target before the title box is back stays on the target (in both
// directions) until the slide ends; the title takes ten frames of 10 here.
TEST_F(FrontendUiEdgeCasesTest, ASlideInThatArrivesEarlyHoldsItsTarget) {
  SetPage(4, 4, "list");
  PlantU32(kCurrentSlot, 4);
  for (const auto& [direction, start] : {std::pair{0u, 55.0f}, std::pair{1u, 25.0f}}) {
    PlantU32(kDirection, direction);
    PlantU32(kMode, 3);
    PlantFloat(kSlideTarget, 40.0f);
    PlantFloat(kSlideX, start);
    PlantFloat(kTitleOffset, -100.0f);
    PlantFloat(kSlideExtra, 0.0f);
    std::vector<float> xs;
    for (int frame = 0; frame < 10; ++frame) {
      ui::StepPageSlideIn();
      xs.push_back(ReadFloat(kSlideX));
    }
    const float first = direction == 0 ? 45.0f : 35.0f;
    std::vector<float> expected(10, 40.0f);
    expected[0] = first;
    EXPECT_EQ(xs, expected) << direction;
    EXPECT_EQ(ReadU32(kMode), 0u) << direction;
  }
}

// The one-line pages (ids 17, 18, 19, 21, 22) show their first item alone; the list ids (4 and
// the ids without a routine) show every visible row.
TEST_F(FrontendUiEdgeCasesTest, TheOneLinePageIdsShowTheirFirstItemAlone) {
  constexpr uint32_t kSlot = 3;
  PlantString(kToolkit + 608, "%s");  // the selected-row format
  for (const uint32_t id : {17u, 18u, 19u, 21u, 22u, 4u, 7u, 26u}) {
    SetPage(kSlot, id, "Heading");
    PlantU32(Page(kSlot) + 580, 2);  // visible rows
    PlantString(Page(kSlot) + 58, "first");
    PlantString(Page(kSlot) + 108, "second");
    PlantU32(kCurrentSlot, kSlot);
    PlantU32(kSelected, 1);
    ui_.Clear();
    ui::DrawCurrentPage();
    std::vector<std::string> texts;
    for (const UiDrawCall& c : ui_.TextCalls()) texts.push_back(c.text);
    const std::vector<std::string> expected =
        id >= 17 && id <= 22 ? std::vector<std::string>{"first"}
                             : std::vector<std::string>{"first", "second"};
    EXPECT_EQ(texts, expected) << id;
  }
}

// Around an ordinary page: the backdrop under it, the page, the title, the notice line, the
// backdrop over it, the score status with its legend, then the decorations.
TEST_F(FrontendUiEdgeCasesTest, TheNoticeLineAndTheStatusTakeTheirPlacesInTheFrame) {
  constexpr uint32_t kSlot = 3;
  SetPage(kSlot, 4, "Heading");
  PlantU32(Page(kSlot) + 580, 1);
  PlantString(Page(kSlot) + 58, "row");
  PlantString(kToolkit + 608, "%s");  // the selected-row format
  PlantU32(kCurrentSlot, kSlot);
  PlantU32(kNextSlot, kSlot);
  PlantU32(kMode, 0);
  PlantU32(kNoticeLine, 1);
  ui_.Clear();
  ui::RunUiFrame(kView);
  // The index of the first call after `from` that matches.
  const auto find = [&](auto match, int from) {
    for (size_t i = static_cast<size_t>(from + 1); i < ui_.calls.size(); ++i) {
      if (match(ui_.calls[i])) return static_cast<int>(i);
    }
    return -1;
  };
  const auto backdrop = [&](const UiDrawCall& c) {
    return c.kind == UiCall::kSprite && c.material == kBackdrop;
  };
  const auto text_in = [](uint32_t colour) {
    return [colour](const UiDrawCall& c) { return c.kind == UiCall::kText && c.colour == colour; };
  };
  const int under = find(backdrop, -1);
  const int row = find([](const UiDrawCall& c) { return c.kind == UiCall::kText && c.text == "row"; },
                       under);
  const int title = find(text_in(0xFFF8E0AC), row);
  const int notice = find(text_in(0xFF000000), title);
  const int over = find(backdrop, notice);
  const int status = find(text_in(0xFF7A7777), over);
  const int legend = find(text_in(0xFFED9E4F), status);
  const int decoration =
      find([](const UiDrawCall& c) { return c.kind == UiCall::kRotatedSprite; }, legend);
  EXPECT_EQ(under, 0);
  EXPECT_GT(row, under);
  EXPECT_GT(title, row);
  EXPECT_GT(notice, title);
  EXPECT_GT(over, notice);
  EXPECT_GT(status, over);
  EXPECT_GT(legend, status);
  EXPECT_GT(decoration, legend);
  // Without the notice flag there is no notice line.
  PlantU32(kNoticeLine, 0);
  ui_.Clear();
  ui::RunUiFrame(kView);
  EXPECT_EQ(find(text_in(0xFF000000), -1), -1);
}

// The bit packer keeps to its symbol buffer: bits that do not fit are left out, the symbols
// already there are kept after the new ones, and nothing past the buffer changes.
TEST_F(FrontendUiEdgeCasesTest, TheBitPackerNeverWritesPastItsSymbols) {
  const std::array<uint8_t, 4> source{0xFF, 0xFF, 0xFF, 0xFF};
  struct Case {
    uint32_t count;  // symbols already in the buffer
    uint32_t made;   // the count answered
  };
  for (const Case& c : {Case{0, 3}, Case{2, 3}, Case{3, 3}, Case{9, 3}}) {
    std::array<uint8_t, 8> buffer;
    buffer.fill(0xEE);
    buffer[0] = 1;
    buffer[1] = 2;
    buffer[2] = 3;
    const uint32_t made =
        ui::PackBitsToSymbols(std::span<uint8_t>(buffer).first(3), c.count, source, 30);
    EXPECT_EQ(made, c.made) << c.count;
    for (size_t i = 3; i < buffer.size(); ++i) EXPECT_EQ(buffer[i], 0xEE) << c.count << " " << i;
    if (c.count == 2) {  // one new symbol of 5 bits, then the two kept
      EXPECT_EQ(buffer[0], 31);
      EXPECT_EQ(buffer[1], 1);
      EXPECT_EQ(buffer[2], 2);
    }
  }
}

}  // namespace
