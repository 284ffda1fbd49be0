// The panel's main window in headless ImGui frames: its size and place, the footer, the buttons,
// a combo box, and the keys that close it.
#include <memory>

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include "pcset/preference_save.h"
#include "pcset_panel_support.h"
#include "support/log_capture.h"

namespace tavo::test::pcset {
namespace {

using tavo_pcset::Panel;

constexpr char kKeyHint[] =
    "F4 or Esc closes this panel. Changes that are not applied are discarded.";

class PcsetWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    panel_ = MakePanel({}, {}, [this] { ++closed_; });
    // Clicks and text checks work on what a frame has drawn, so each test starts with one frame
    // already done.
    frames_.Frame(panel_);
  }

  LiveFlags flags_;
  LogCapture log_;
  HeadlessFrames frames_;
  // Frame takes the pointer itself, because the frame that closes the panel also empties it.
  std::unique_ptr<Panel> panel_;
  int closed_ = 0;
};

TEST(PcsetWindowSizeTest, TheWindowIsCentredAndKeptBetweenItsBounds) {
  // The first display is smaller than the lower bound, so the window keeps 320 by 240 and sticks
  // out: to be centred on 300 by 200 it starts at -10, -20. The second reaches the upper bound of
  // 760 by 680. On 800 by 600 the width is at its bound, while the height is 568, which is 32 less
  // than the display.
  const struct {
    ImVec2 display;
    ImVec2 size;
  } cases[] = {{{300, 200}, {320, 240}}, {{1920, 1080}, {760, 680}}, {{800, 600}, {760, 568}}};
  for (const auto& c : cases) {
    LiveFlags flags;
    HeadlessFrames frames(c.display);
    std::unique_ptr<Panel> panel = MakePanel();
    frames.Frame(panel);
    // ImGui builds a window's identity from the part after the three hash signs, so the window is
    // found whatever title is shown in front of them.
    const ImGuiWindow* window = ImGui::FindWindowByName("###tavo_pcset");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Size.x, c.size.x);
    EXPECT_EQ(window->Size.y, c.size.y);
    EXPECT_EQ(window->Pos.x + window->Size.x * 0.5f, c.display.x * 0.5f);
    EXPECT_EQ(window->Pos.y + window->Size.y * 0.5f, c.display.y * 0.5f);
  }
}

TEST_F(PcsetWindowTest, TheRowsShowTheirLabelsValuesAndNotes) {
  EXPECT_TRUE(frames_.Shows("PC Settings"));
  EXPECT_TRUE(frames_.Shows(
      "The game keeps running while this panel is open. Pause first during gameplay."));
  EXPECT_TRUE(frames_.Shows("Display Display mode Window Applies now."));
  EXPECT_TRUE(frames_.Shows("Mouse Camera Off Applies now. Mouse Sensitivity 50 % Applies now."));
  EXPECT_TRUE(frames_.Shows("Controls Keyboard and controller controls"));
  EXPECT_FALSE(frames_.Shows("Open Settings app")) << "no Settings app path";
  EXPECT_TRUE(frames_.Shows(kKeyHint));
}

TEST_F(PcsetWindowTest, ApplyNeedsAChangeAndThenTheStatusReplacesTheKeyHint) {
  // Click reports that the button was found and pressed, not that it acted. The empty status is
  // what shows that Apply did nothing.
  ASSERT_TRUE(frames_.Click(panel_, "Apply"));
  EXPECT_EQ(panel_->status_text(), "") << "Apply is disabled without a change";

  panel_->SetEdit("mouse_buttons", "on");
  // The frame after the edit draws Apply as enabled. The click needs that state, just as the new
  // status needs the further frame below before it can be seen.
  frames_.Frame(panel_);
  ASSERT_TRUE(frames_.Click(panel_, "Apply"));
  EXPECT_EQ(LiveFlags::Get("mnk_mouse_buttons"), "true");
  frames_.Frame(panel_);
  EXPECT_TRUE(frames_.Shows(tavo_pcset::kSessionOnlySaveText));
  EXPECT_FALSE(frames_.Shows(kKeyHint));
}

TEST_F(PcsetWindowTest, DiscardChangesResetsTheControlsAndTheStatus) {
  panel_->SetEdit("mouse_camera", "on");
  frames_.Frame(panel_);
  ASSERT_TRUE(frames_.Click(panel_, "Discard changes"));
  EXPECT_FALSE(panel_->HasChanges());
  // The edit was held in the panel alone, so the live flag has kept its value throughout.
  EXPECT_EQ(LiveFlags::Get("mnk_mouse"), "false");
}

TEST_F(PcsetWindowTest, AComboBoxSetsTheEditAndEscClosesItBeforeThePanel) {
  ASSERT_TRUE(frames_.Click(panel_, "Mouse Camera Off", 11));  // the combo's preview
  frames_.Frame(panel_);                                       // the list is measured, then drawn
  ASSERT_TRUE(frames_.Shows("Off On")) << frames_.Text();
  frames_.PressKey(ImGuiKey_Escape);
  frames_.Frame(panel_);
  EXPECT_FALSE(panel_->close_requested()) << "Esc closed the list, not the panel";
  // One more frame lets the closed list disappear before the combo is clicked again.
  frames_.Frame(panel_);

  ASSERT_TRUE(frames_.Click(panel_, "Mouse Camera Off", 11));
  frames_.Frame(panel_);
  ASSERT_TRUE(frames_.Click(panel_, "On"));
  EXPECT_EQ(panel_->edit_values().at("mouse_camera"), "on");
  EXPECT_EQ(LiveFlags::Get("mnk_mouse"), "false") << "nothing applies before Apply";
  EXPECT_TRUE(panel_->HasChanges());
}

TEST_F(PcsetWindowTest, EscOrTheCloseButtonClosesThePanelAtTheNextFrame) {
  for (const bool by_escape : {true, false}) {
    SCOPED_TRACE(by_escape ? "Esc" : "Close");
    panel_ = MakePanel({}, {}, [this] { ++closed_; });
    frames_.Frame(panel_);
    if (by_escape) {
      frames_.PressKey(ImGuiKey_Escape);
      frames_.Frame(panel_);
    } else {
      ASSERT_TRUE(frames_.Click(panel_, "Close"));
    }
    // The frame that receives the key or the click just records the request. The panel has to
    // survive it, because it is still being drawn, and the following frame destroys it.
    ASSERT_TRUE(panel_);
    EXPECT_TRUE(panel_->close_requested());
    frames_.Frame(panel_);
    EXPECT_FALSE(panel_);
  }
  // Each of the two rounds makes its own panel with the same callback, so one call for each close
  // adds up to 2.
  EXPECT_EQ(closed_, 2);
}

TEST_F(PcsetWindowTest, TheSettingsAppButtonShowsWithItsPath) {
  panel_ = MakePanel({"", "", "", "/opt/tavo/tavo_launcher.exe"});
  frames_.Frame(panel_);
  EXPECT_TRUE(frames_.Shows("Open Settings app"));
}

}  // namespace
}  // namespace tavo::test::pcset
