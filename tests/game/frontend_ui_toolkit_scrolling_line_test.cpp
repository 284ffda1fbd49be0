// The scrolling text line: codes dropped with the first visible character, the restart to the
// right after the end has passed, the whole rest drawn through a wide window, the cut at the
// window's edge (a short cut loses its last character), and lines longer than the buffers cut
// to them.
//
// Planted: window 50 screen units (10 characters of 5 units), offset-to-screen 1/8, scroll step 4,
// position scale (the drop threshold) 8, line format "%s". Texts are measured without their
// font and colour codes.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/ui/toolkit/ui_toolkit_api.h"
#include "frontend_ui_toolkit_fixture.h"

namespace {

namespace ui = tavo::frontend::ui;
using tavo::test::UiCall;

constexpr uint32_t kColour = 0xFFF5E9CF;
constexpr uint32_t kWindow = 0x82B6B0F0;  // the scroll window's width

// The text without its \f...: and \c...:...:...: codes.
std::string Visible(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == 'f' || text[i + 1] == 'c')) {
      int colons = text[i + 1] == 'f' ? 1 : 3;
      i += 2;
      while (i < text.size() && colons > 0) {
        if (text[i] == ':') --colons;
        ++i;
      }
      continue;
    }
    out += text[i++];
  }
  return out;
}

class FrontendUiScrollingLineTest : public tavo::test::UiToolkitTest {
 protected:
  void SetUp() override {
    UiToolkitTest::SetUp();
    measure_ = [](const std::string& text) {
      return std::pair<float, float>{10.0f * static_cast<float>(Visible(text).size()), 20.0f};
    };
  }
  void State(uint32_t start, float offset) {
    PlantU32(kScrollStart, start);
    PlantFloat(kScrollOffset, offset);
  }
  // One frame; the text drawn (the line draws no shadow).
  std::string Frame(uint32_t text, float restart = 100.0f) {
    ui_.Clear();
    ui::DrawScrollingTextLine(text, kColour, 300.0f, 120.0f, restart);
    const std::vector<tavo::test::UiDrawCall> texts = ui_.Of(UiCall::kText);
    EXPECT_EQ(texts.size(), 1u);
    if (texts.empty()) return "<none>";
    last_x_ = texts[0].f[0];
    EXPECT_EQ(texts[0].f[1], 120.0f);
    EXPECT_EQ(texts[0].colour, kColour);
    EXPECT_EQ(texts[0].view, kView);
    return texts[0].text;
  }
  float last_x_ = 0;
};

TEST_F(FrontendUiScrollingLineTest, CodesLeaveWithTheFirstVisibleCharacter) {
  const std::string codes = "\\f1:\\c10:20:30:";
  const uint32_t text = FreeText(0, codes + "ABCDEF");
  State(0, 8.0f);  // this frame's step takes the offset past the drop threshold
  EXPECT_EQ(Frame(text), codes + "ABCDEF");
  EXPECT_EQ(last_x_, 300.0f - 8.0f);
  EXPECT_EQ(ReadU32(kScrollStart), codes.size() + 1);
  // 8 + 4 - (5 units of "A") x 8
  EXPECT_EQ(ReadFloat(kScrollOffset), 12.0f - 40.0f);
  EXPECT_EQ(Frame(text), "BCDEF");
}

TEST_F(FrontendUiScrollingLineTest, AfterTheLastCharacterTheLineRestartsToTheRight) {
  const uint32_t text = FreeText(0, "AB");
  State(1, 8.0f);
  EXPECT_EQ(Frame(text), "B");
  EXPECT_EQ(ReadU32(kScrollStart), 2u);
  EXPECT_EQ(ReadFloat(kScrollOffset), -28.0f);
  // Nothing is left to draw until the next drop (offsets -28 to 8, ten frames), which restarts.
  for (int frame = 0; frame < 10; ++frame) {
    EXPECT_EQ(ReadU32(kScrollStart), 2u) << frame;
    EXPECT_EQ(Frame(text), "") << frame;
  }
  EXPECT_EQ(ReadU32(kScrollStart), 0u);
  EXPECT_EQ(ReadFloat(kScrollOffset), -100.0f);
  EXPECT_EQ(Frame(text), "AB");
  EXPECT_EQ(last_x_, 300.0f + 100.0f);
  EXPECT_EQ(ReadFloat(kScrollOffset), -96.0f);
}

TEST_F(FrontendUiScrollingLineTest, AWindowWiderThanTheRestDrawsTheWholeRest) {
  PlantFloat(kWindow, 1000.0f);
  const std::string whole(60, 'Q');
  State(0, 0.0f);
  EXPECT_EQ(Frame(FreeText(0, whole)), whole);
  EXPECT_EQ(ReadFloat(kScrollOffset), 4.0f);
  EXPECT_EQ(ReadU32(kScrollStart), 0u);
}

TEST_F(FrontendUiScrollingLineTest, AShortCutLosesTheCharacterThatCrossedTheEdge) {
  struct Case {
    float window;
    std::string drawn;
  };
  const std::vector<Case> cases = {
      {15.0f, "AB"},        // the third character reaches the edge: 3 taken, 2 drawn
      {25.0f, "ABCD"},      // the fifth: the longest cut that loses its last character
      {30.0f, "ABCDEF"},    // the sixth: the shortest cut that keeps it
      {40.0f, "ABCDEFGH"},  // the eighth reaches it: all 8 drawn
  };
  const uint32_t text = FreeText(0, "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  for (const Case& c : cases) {
    PlantFloat(kWindow, c.window);
    State(0, 0.0f);
    EXPECT_EQ(Frame(text), c.drawn) << c.window;
  }
}

TEST_F(FrontendUiScrollingLineTest, ALongVisiblePartIsCutToTheBuffers) {
  // A window that 300 characters do not fill: the scratch keeps 111 characters and the drawn
  // line 103 (its 104-byte buffer).
  PlantFloat(kWindow, 100000.0f);
  State(0, 0.0f);
  EXPECT_EQ(Frame(FreeText(0, std::string(300, 'W'))), std::string(103, 'W'));
  EXPECT_EQ(ReadU32(kScrollStart), 0u);
}

}  // namespace
