// The debug menu's drawing: the glyph table, text drawn cell by cell, the title, the nine-piece
// frame, a line's colour and value, and the overlay's layout in columns.
//   RenderView: height u32 at +8, width u32 at +12.
//   The font's constants: 8 x 8 texel cells in a 128 x 128 texture, an 8-texel frame border,
//   full colour 1, centre factor 0.5, span factor 2, texture edge 0, cursor tint 0.25.
//   The set-up's doubles: CreateMaterial 0x821CBC70, SetMaterialFrameNumber 0x821CA598,
//   EngineAlloc 0x82189610, GetDataPathBuffer 0x82226B10, GetAltChannelMode 0x82103860.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "render/geometry/geometry_api.h"
#include "render/resources/texture_lookup_api.h"
#include "render_scene_driver_debug_menu_fixture.h"

namespace tavo::render::scene_driver::debug_menu::test {
namespace {

constexpr uint32_t kView = 0x82A50000;
constexpr uint32_t kMaterial = 0x82A51000;
constexpr uint32_t kText = 0x82A52000;
constexpr uint32_t kDebugFontGlyphTableAddress = 0x82CAE100;
// The menu is shown while the screen overlay byte is set (the frame's overlay pass then runs it
// over view 4).
constexpr uint32_t kScreenOverlayByte = 0x82B3CB74;
constexpr float kDu = 8.0f / 128.0f;
constexpr float kDv = 8.0f / 128.0f;

class DebugMenuDrawingTest : public DebugMenuTest {
 protected:
  void SetUp() override {
    DebugMenuTest::SetUp();
    RecordDrawing();
    BuildDebugFontGlyphTable();
    WriteDebugMenuPages();  // the value format
    PlantU32(kMenu + 28, kMaterial);
    SetView(640, 480);
    PlantU32(kMenu + 36, kView);
    PlantFloat(kMenu + 40, 8.0f);
    PlantFloat(kMenu + 44, 8.0f);
  }
  void SetView(uint32_t width, uint32_t height) {
    PlantU32(kView + 8, height);
    PlantU32(kView + 12, width);
  }
  uint32_t Glyph(uint8_t c) const { return ReadU32(0x82CAE100 + 4 * c); }
  uint32_t Text(std::string_view text) {
    PlantString(kText, text);
    return kText;
  }
};

TEST_F(DebugMenuDrawingTest, GlyphCells) {
  struct Case {
    char c;
    uint32_t cell;
  };
  for (const Case& c : std::vector<Case>{{'A', 0x00}, {'K', 0xA0}, {'L', 0x01}, {'V', 0xA1},
                                         {'W', 0x02}, {'Z', 0x32}, {'0', 0x42}, {'6', 0xA2},
                                         {'^', 0xB2}, {'7', 0x03}, {'9', 0x23}, {'.', 0x33},
                                         {'!', 0x43}, {'"', 0x53}, {':', 0x63}, {'a', 0x73},
                                         {'d', 0xA3}, {'>', 0xB3}, {'e', 0x04}, {'o', 0xA4},
                                         {'=', 0xB4}, {'p', 0x05}, {'z', 0xA5}, {'-', 0xB5},
                                         {' ', 0xFF}, {'?', 0xFF}}) {
    EXPECT_EQ(Glyph(static_cast<uint8_t>(c.c)), c.cell) << c.c;
  }
  for (uint32_t c = 128; c < 256; ++c) EXPECT_EQ(Glyph(static_cast<uint8_t>(c)), 0xFFu) << c;
}

TEST_F(DebugMenuDrawingTest, TextIsDrawnCellByCellWithLineFeeds) {
  DrawDebugText(10.0f, 20.0f, Text("AB\nC z"));
  ASSERT_EQ(rects_.size(), 4u);
  // A: column 0, row 0.
  EXPECT_EQ(rects_[0].left, 10.0f);
  EXPECT_EQ(rects_[0].right, 18.0f);
  EXPECT_EQ(rects_[0].top, 20.0f);
  EXPECT_EQ(rects_[0].bottom, 28.0f);
  EXPECT_EQ(rects_[0].u_left, 0.0f);
  EXPECT_EQ(rects_[0].u_right, kDu);
  EXPECT_EQ(rects_[0].v_top, 1.0f);
  EXPECT_EQ(rects_[0].v_bottom, 1.0f - kDv);
  EXPECT_EQ(rects_[1].left, 18.0f);  // B
  EXPECT_EQ(rects_[1].u_left, kDu);
  EXPECT_EQ(rects_[2].left, 10.0f);  // C, one line lower
  EXPECT_EQ(rects_[2].top, 28.0f);
  // The blank leaves a gap; z is column 10, row 5.
  EXPECT_EQ(rects_[3].left, 26.0f);
  EXPECT_EQ(rects_[3].u_left, 10.0f * kDu);
  EXPECT_EQ(rects_[3].v_top, 1.0f - 5.0f * kDv);
}

TEST_F(DebugMenuDrawingTest, TheTitleIsCentredAboveTheFirstLine) {
  DrawDebugMenuTitle(Text("ABC"), kView, 100.0f);
  ASSERT_EQ(rects_.size(), 3u);
  EXPECT_EQ(rects_[0].left, 308.0f);  // (640 - 3 x 8) x 0.5
  EXPECT_EQ(rects_[0].top, 84.0f);    // two lines above
  rects_.clear();
  DrawDebugMenuTitle(Text(std::string(100, 'A')), kView, 100.0f);
  EXPECT_EQ(rects_[0].left, -80.0f);  // wider than the view
}

TEST_F(DebugMenuDrawingTest, TheFrameIsNinePieces) {
  SetView(1280, 960);  // scale 2 both ways: a 16-pixel border
  DrawDebugMenuFrame(100.0f, 50.0f, 3, 10, kView);
  ASSERT_EQ(rects_.size(), 9u);
  const float bu = 8.0f / 128.0f, bv = 8.0f / 128.0f;
  const float r = 100.0f + 80.0f, b = 50.0f + 24.0f;
  const std::vector<Rect> want = {
      {84, 100, 34, 50, bu, 0, 0.5f - bv, 0.5f},
      {100, r, 34, 50, 2 * bu, bu, 0.5f - bv, 0.5f},
      {r, r + 16, 34, 50, 1, 1 - bu, 0.5f - bv, 0.5f},
      {84, 100, 50, b, bu, 0, 0.5f - 2 * bv, 0.5f - bv},
      {r, r + 16, 50, b, 1, 1 - bu, 0.5f - 2 * bv, 0.5f - bv},
      {100, r, b, b + 16, 2 * bu, bu, 0, bv},
      {r, r + 16, b, b + 16, 1, 1 - bu, 0, bv},
      {84, 100, b, b + 16, bu, 0, 0, bv},
      {100, r, 50, b, 2 * bu, bu, bv, 2 * bv}};
  for (size_t i = 0; i < 9; ++i) {
    EXPECT_EQ(rects_[i].left, want[i].left) << i;
    EXPECT_EQ(rects_[i].right, want[i].right) << i;
    EXPECT_EQ(rects_[i].top, want[i].top) << i;
    EXPECT_EQ(rects_[i].bottom, want[i].bottom) << i;
    EXPECT_EQ(rects_[i].u_right, want[i].u_right) << i;
    EXPECT_EQ(rects_[i].u_left, want[i].u_left) << i;
    EXPECT_EQ(rects_[i].v_bottom, want[i].v_bottom) << i;
    EXPECT_EQ(rects_[i].v_top, want[i].v_top) << i;
  }
}

TEST_F(DebugMenuDrawingTest, ALinesColourFollowsItsKindAndItsValueEndsAtTheColumn) {
  const uint32_t table = Table({{" Label ", 0}, {">Here ", 5}, {" Other ", 6}});
  OpenRootMenu(Title("T"), table, 0);
  PlantU8(table + 36, '>');
  PlantU32(kTables + 0x7000, 123);
  SetValueItem(2, kTables + 0x7000, 0, 0, 1000);
  for (int32_t i = 0; i < 3; ++i) DrawDebugMenuEntry(0.0f, 0.0f, i, 10);
  ASSERT_EQ(colours_.size(), 3u);
  EXPECT_EQ(colours_[0], (std::vector<float>{1, 1, 0.5f, 1}));
  EXPECT_EQ(colours_[1], (std::vector<float>{1, 0.25f, 0.25f, 1}));
  EXPECT_EQ(colours_[2], (std::vector<float>{1, 1, 1, 1}));
  // "Label" 5, ">Here" 5 glyphs, "Other" 5 and the value "123" from column 7.
  ASSERT_EQ(rects_.size(), 18u);
  EXPECT_EQ(rects_[15].left, 56.0f);
  EXPECT_EQ(rects_[17].right, 80.0f);
}

TEST_F(DebugMenuDrawingTest, AValueWiderThanTheColumnStartsLeftOfIt) {
  OpenRootMenu(Title("T"), Table({{" A ", 5}}), 0);
  PlantU32(kTables + 0x7000, static_cast<uint32_t>(-12345));
  SetValueItem(0, kTables + 0x7000, 0, -100000, 1000);
  DrawDebugMenuEntry(100.0f, 0.0f, 0, 3);
  ASSERT_EQ(rects_.size(), 7u);          // A, then "-12345"
  EXPECT_EQ(rects_[1].left, 100.0f - 24.0f);  // three cells left of x
}

// The set-up: the font material made and marked, the glyph table, the font texture found or
// made by name, flagged and set on the material with blend mode 3, the root menu open, hidden.
TEST_F(DebugMenuDrawingTest, InitDebugMenuMakesTheFontAndOpensTheRootMenuHidden) {
  constexpr uint32_t kNewMaterial = 0x82A60000;
  constexpr uint32_t kTextureBlock = 0x82A61000;
  std::vector<uint32_t> frames;
  RegisterDouble<void(uint32_t)>(0x821CBC70, [&](uint32_t out) { PlantU32(out, kNewMaterial); });
  RegisterDouble<void(uint32_t, uint32_t)>(0x821CA598, [&](uint32_t material, uint32_t frame) {
    EXPECT_EQ(material, kNewMaterial);
    frames.push_back(frame);
  });
  RegisterDouble<uint32_t(uint32_t, uint32_t)>(0x82189610,
                                               [&](uint32_t, uint32_t) { return kTextureBlock; });
  RegisterDouble<uint32_t()>(0x82226B10, [] { return kText + 0x100; });  // the data path: empty
  RegisterDouble<uint32_t()>(0x82103860, [] { return 0u; });              // the channel mode
  PlantU32(kMenu + 28, 0);
  PlantU8(kScreenOverlayByte, 1);
  PlantU32(kDebugFontGlyphTableAddress + 4 * 'A', 0x12345678);
  InitDebugMenu(Text("debugfont"));
  EXPECT_EQ(ReadU32(kMenu + 28), kNewMaterial);
  EXPECT_EQ(frames, std::vector<uint32_t>{static_cast<uint32_t>(-9)});
  EXPECT_EQ(Glyph('A'), 0u);
  EXPECT_EQ(ReadU32(kMenu + 32), kTextureBlock);
  EXPECT_NE(resources::GetTextureFlags(resources::TexturePtr(kTextureBlock)) & 8, 0u);
  EXPECT_EQ(geometry::GetMaterialStageTexture(kNewMaterial, 0), kTextureBlock);
  EXPECT_EQ(ReadU8(kNewMaterial + 108), 3);  // stage 0's blend mode
  EXPECT_EQ(ReadString(Level(0)), "DEBUG MENU");
  EXPECT_EQ(ReadU8(kScreenOverlayByte), 0) << "hidden";
  SetDebugMenuVisible(1);
  EXPECT_EQ(ReadU8(kScreenOverlayByte), 1);
}

// The overlay: a 1280 x 720 view gives advances of 16 and 8 pixels.
class DebugMenuOverlayTest : public DebugMenuDrawingTest {
 protected:
  void Run(uint32_t width, uint32_t height) {
    SetView(width, height);
    rects_.clear();
    colours_.clear();
    RunDebugMenuOverlay(kView);
  }
};

TEST_F(DebugMenuOverlayTest, WithoutAFontNothingHappens) {
  OpenRootMenu(Title("T"), Table(Lines(3)), 0);
  PlantU32(kMenu + 28, 0);
  PlantU32(kMenu + 36, 0);
  Run(1280, 720);
  EXPECT_EQ(ReadU32(kMenu + 36), kView);
  EXPECT_EQ(Cursor(), -1);
  EXPECT_TRUE(rects_.empty());
  EXPECT_EQ(disables_, 0);
}

// The frame's overlay pass reaches the menu's frame at its entry with view 4's record: the same
// input step, layout and drawing.
TEST_F(DebugMenuOverlayTest, TheOverlayPassEntryRunsTheMenuOverTheView) {
  const vdk::guest::Entry<0x82283A30, void(uint32_t)> overlay_entry;
  OpenRootMenu(Title("TITLE OF MENU"), Table(Lines(3)), 0);
  SetView(1280, 720);
  PlantU32(kMenu + 36, 0);
  overlay_entry(kView);
  EXPECT_EQ(ReadU32(kMenu + 36), kView);
  EXPECT_EQ(Cursor(), 0);  // the input step ran
  EXPECT_EQ(disables_, 1);
  ASSERT_GT(rects_.size(), 20u);
  EXPECT_EQ(rects_[0].left, (1280.0f - 13 * 16.0f) / 2);
  EXPECT_EQ(rects_[20].top, 348.0f);
}

TEST_F(DebugMenuOverlayTest, ATitledSinglePageMenu) {
  OpenRootMenu(Title("TITLE OF MENU"), Table(Lines(3)), 0);  // lines of 8, a title of 13
  Run(1280, 720);
  EXPECT_EQ(ReadFloat(kMenu + 40), 16.0f);
  EXPECT_EQ(ReadFloat(kMenu + 44), 8.0f);
  EXPECT_EQ(Cursor(), 0);  // the input step ran
  EXPECT_EQ(disables_, 1);
  EXPECT_EQ(alphas_, std::vector<double>{255.0});
  EXPECT_EQ(colours_[0], (std::vector<float>{1, 1, 1, 1}));
  // x0 = (1280 - 13 x 16) / 2 = 536; y0 = (720 - 3 x 8) / 2 = 348. The title's 11 glyphs, then
  // the frame from two lines above, five lines tall and 13 columns wide.
  EXPECT_EQ(rects_[0].left, (1280.0f - 13 * 16.0f) / 2);
  EXPECT_EQ(rects_[0].top, 348.0f - 16.0f);
  const Rect& corner = rects_[11];
  EXPECT_EQ(corner.right, 536.0f);
  EXPECT_EQ(corner.bottom, 348.0f - 16.0f);
  const Rect& centre = rects_[19];
  EXPECT_EQ(centre.left, 536.0f);
  EXPECT_EQ(centre.right, 536.0f + 13 * 16.0f);
  EXPECT_EQ(centre.top, 332.0f);
  EXPECT_EQ(centre.bottom, 332.0f + 5 * 8.0f);
  // The first line's first glyph (the '>' lead), the second line one line lower.
  EXPECT_EQ(rects_[20].left, 536.0f);
  EXPECT_EQ(rects_[20].top, 348.0f);
}

TEST_F(DebugMenuOverlayTest, TwentyFiveEntriesMakeTwoColumns) {
  std::vector<Line> lines;
  for (int i = 0; i < 25; ++i) lines.push_back({" AB", 1});
  OpenRootMenu(Title(""), Table(lines), 0);
  Run(1280, 720);
  EXPECT_EQ(ReadU8(kMenu + 1), 2);
  // No title: the frame at (x0, y0), 20 rows; then the lines: ">AB" (the cursor's), then " AB".
  ASSERT_EQ(rects_.size(), 9u + 3u + 24u * 2u);
  const float x0 = (1280.0f - 6 * 16.0f) / 2;
  const float y0 = (720.0f - 20 * 8.0f) / 2;
  EXPECT_EQ(rects_[8].left, x0);
  EXPECT_EQ(rects_[8].top, y0);
  EXPECT_EQ(rects_[8].bottom, y0 + 160.0f);
  EXPECT_EQ(rects_[9].left, x0);  // entry 0's '>'
  const size_t entry20 = 9 + 3 + 19 * 2;
  EXPECT_EQ(rects_[entry20].left, x0 + 48.0f + 16.0f);  // the second column, after the blank
  EXPECT_EQ(rects_[entry20].top, y0);
  EXPECT_EQ(rects_[entry20 + 8].top, y0 + 4 * 8.0f);  // entry 24, the last
}

// More than 20 entries make columns, count / 20 + 1 of them (40 entries: the last one empty).
TEST_F(DebugMenuOverlayTest, ColumnsOfTwentyRows) {
  struct Case {
    int entries;
    uint8_t columns;
    size_t rects;  // the frame, the cursor line's 3 glyphs, 2 for each other line
  };
  for (const Case& c : std::vector<Case>{{19, 1, 9 + 3 + 18 * 2},
                                         {20, 1, 9 + 3 + 19 * 2},
                                         {21, 2, 9 + 3 + 20 * 2},
                                         {40, 3, 9 + 3 + 39 * 2},
                                         {41, 3, 9 + 3 + 40 * 2}}) {
    OpenRootMenu(Title(""), Table(std::vector<Line>(static_cast<size_t>(c.entries), {" AB", 1})),
                 0);
    Run(1280, 720);
    EXPECT_EQ(ReadU8(kMenu + 1), c.columns) << c.entries;
    EXPECT_EQ(rects_.size(), c.rects) << c.entries;
    const float rows = static_cast<float>(c.entries < 20 ? c.entries : 20);
    EXPECT_EQ(rects_[8].bottom - rects_[8].top, rows * 8.0f) << c.entries;  // the centre piece
  }
}

TEST_F(DebugMenuOverlayTest, AMenuTooWideShowsTheWholeColumnsThatFit) {
  std::vector<Line> lines;
  for (int i = 0; i < 45; ++i) lines.push_back({std::string(30, 'A'), 1});
  OpenRootMenu(Title(""), Table(lines), 0);
  Run(1280, 720);  // three columns of 30 x 16 pixels do not fit in 1280
  EXPECT_EQ(ReadU8(kMenu + 1), 2);  // (1278 / 16 = 79 columns) / 30
  EXPECT_EQ(rects_[0].left, 1.0f - 16.0f);  // the frame from x 1
  EXPECT_EQ(rects_[8].right, 1.0f + 79 * 16.0f);
  EXPECT_EQ(rects_.size(), 9u + 30u + 39u * 29u);  // 40 lines: ">" and 29 glyphs, then 29 each
}

}  // namespace
}  // namespace tavo::render::scene_driver::debug_menu::test
