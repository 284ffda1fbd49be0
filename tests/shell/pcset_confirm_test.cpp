// The display-mode confirmation in headless ImGui frames: the new mode applies at once, counts
// down 15 seconds on the ImGui clock and then returns to the previous mode unless kept; closing
// waits for the outcome. The test advances the clock frame by frame.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "pcset/preference_save.h"
#include "pcset_panel_support.h"
#include "support/log_capture.h"

namespace tavo::test::pcset {
namespace {

using tavo_pcset::Panel;

class PcsetConfirmTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The callback counts closings, so a test can tell that the panel closed exactly once.
    panel_ = MakePanel({}, {}, [this] { ++closed_; });
    // Frame gets the owning pointer itself, because a frame that closes the panel leaves it empty.
    // Tests check panel_ before using it after such a frame.
    frames_.Frame(panel_);
  }

  // Changes the display mode (and, if asked, the mouse buttons) and applies.
  void ApplyFullscreen(bool also_mouse_buttons = false) {
    panel_->SetEdit("display", "fullscreen");
    if (also_mouse_buttons) panel_->SetEdit("mouse_buttons", "on");
    panel_->Apply();
  }

  // Members are destroyed in reverse order, so the panel goes before the flags, log and frames
  // declared ahead of it.
  LiveFlags flags_;
  LogCapture log_;
  HeadlessFrames frames_;
  std::unique_ptr<Panel> panel_;
  int closed_ = 0;
};

TEST_F(PcsetConfirmTest, TheNewModeAppliesAtOnceAndTheSaveWaits) {
  ApplyFullscreen(/*also_mouse_buttons=*/true);
  EXPECT_TRUE(panel_->confirm_pending());
  EXPECT_TRUE(panel_->HasPendingConfirmation());
  EXPECT_EQ(LiveFlags::Get("fullscreen"), "true");
  EXPECT_EQ(LiveFlags::Get("mnk_mouse_buttons"), "true");
  // An empty status stands for no save so far; after the outcome it holds the save's text.
  EXPECT_EQ(panel_->status_text(), "") << "no save before the outcome";
  EXPECT_TRUE(log_.Contains("TAVO pcset display=fullscreen confirm=pending"));
}

TEST_F(PcsetConfirmTest, TheCountdownShowsFifteenFirstAndOneLast) {
  ApplyFullscreen();
  // A window that fits its contents is measured in its first frame and drawn from the second.
  frames_.Frame(panel_, 0.01f);
  frames_.Frame(panel_, 0.01f);
  EXPECT_TRUE(frames_.Shows("Keep this display mode?"));
  EXPECT_TRUE(
      frames_.Shows("The previous display mode returns in 15 seconds unless you keep this one."))
      << frames_.Text();
  // The seconds are rounded up. The two short frames leave 14.98 s, shown as 15; these fourteen
  // bring the elapsed time to 14.02 s, and the remaining 0.98 s shows as 1.
  for (int elapsed = 1; elapsed < 15; ++elapsed)
    frames_.Frame(panel_, 1.0f);
  EXPECT_TRUE(frames_.Shows("returns in 1 seconds unless")) << frames_.Text();
  EXPECT_TRUE(panel_->confirm_pending());
}

TEST_F(PcsetConfirmTest, WithoutAnswerThePreviousModeReturnsAtTheDeadline) {
  ApplyFullscreen(/*also_mouse_buttons=*/true);
  for (int second = 1; second < 15; ++second) {
    frames_.Frame(panel_, 1.0f);
    ASSERT_TRUE(panel_->confirm_pending()) << "after " << second << " s";
  }
  // The fifteenth second reaches the deadline exactly, and that is enough to revert in the same
  // frame.
  frames_.Frame(panel_, 1.0f);

  EXPECT_FALSE(panel_->confirm_pending());
  EXPECT_EQ(LiveFlags::Get("fullscreen"), "false");
  EXPECT_EQ(panel_->edit_values().at("display"), "windowed");
  EXPECT_EQ(panel_->edit_values().at("mouse_buttons"), "on") << "only the display change reverts";
  EXPECT_EQ(LiveFlags::Get("mnk_mouse_buttons"), "true");
  EXPECT_TRUE(log_.Contains("TAVO pcset display=windowed confirm=reverted reason=timeout"));
  EXPECT_EQ(panel_->status_text(), tavo_pcset::kSessionOnlySaveText) << "the save follows";
}

TEST_F(PcsetConfirmTest, KeepKeepsTheNewModeAndSaves) {
  ApplyFullscreen();
  frames_.Frame(panel_, 1.0f);
  frames_.Frame(panel_, 1.0f);  // the confirmation is measured, then drawn
  ASSERT_TRUE(frames_.Click(panel_, "Keep")) << frames_.Text();
  // The pointer is checked before use, since a frame can close the panel; answering must not.
  ASSERT_TRUE(panel_);
  EXPECT_FALSE(panel_->confirm_pending());
  EXPECT_EQ(LiveFlags::Get("fullscreen"), "true");
  EXPECT_TRUE(log_.Contains("TAVO pcset display=fullscreen confirm=kept"));
  EXPECT_EQ(panel_->status_text(), tavo_pcset::kSessionOnlySaveText);
  // The text of the previous frame may still hold the dialog, so one more is drawn before checking
  // that it is gone.
  frames_.Frame(panel_);
  EXPECT_FALSE(frames_.Shows("Keep this display mode?"));
}

TEST_F(PcsetConfirmTest, RevertOrEscInTheConfirmationRestoresThePreviousMode) {
  // Both rounds use the same panel. The second can ask for confirmation only because the first
  // went back to windowed, which makes fullscreen a change again.
  for (const bool by_escape : {false, true}) {
    SCOPED_TRACE(by_escape ? "Esc" : "Revert");
    ApplyFullscreen();
    frames_.Frame(panel_, 1.0f);
    frames_.Frame(panel_, 1.0f);
    if (by_escape) {
      // The key takes effect in the frame that follows, so the result is checked only after
      // drawing it.
      frames_.PressKey(ImGuiKey_Escape);
      frames_.Frame(panel_, 1.0f);
    } else {
      ASSERT_TRUE(frames_.Click(panel_, "Revert")) << frames_.Text();
    }
    ASSERT_TRUE(panel_) << "the confirmation's answer does not close the panel";
    EXPECT_FALSE(panel_->confirm_pending());
    // Esc is used up by the confirmation and must not also count as a request to close the panel.
    EXPECT_FALSE(panel_->close_requested());
    EXPECT_EQ(LiveFlags::Get("fullscreen"), "false");
    EXPECT_EQ(panel_->edit_values().at("display"), "windowed");
  }
  EXPECT_TRUE(log_.Contains("TAVO pcset display=windowed confirm=reverted reason=person"));
}

TEST_F(PcsetConfirmTest, ACloseRequestWaitsForTheOutcomeAndThenClosesOnTheNextFrame) {
  ApplyFullscreen();
  // Only records the request: the panel has to survive the next two frames, as the mode is still
  // undecided.
  panel_->RequestClose();  // F4 during the countdown
  frames_.Frame(panel_, 1.0f);
  frames_.Frame(panel_, 1.0f);
  ASSERT_TRUE(panel_);
  ASSERT_TRUE(frames_.Click(panel_, "Keep")) << frames_.Text();
  ASSERT_TRUE(panel_) << "the frame that keeps the mode still draws";
  EXPECT_EQ(LiveFlags::Get("fullscreen"), "true");
  // The close request made before the answer is carried out here, without a second request, and
  // empties panel_.
  frames_.Frame(panel_, 1.0f);
  EXPECT_FALSE(panel_);
  EXPECT_EQ(closed_, 1);
  EXPECT_TRUE(log_.Contains("TAVO pcset close"));
}

TEST_F(PcsetConfirmTest, ClosingNeverKeepsAnUnconfirmedMode) {
  ApplyFullscreen();
  // Called directly, not through a frame, so the panel object still exists afterwards. The pending
  // mode is reverted with its own reason, close, and the callback still runs once.
  panel_->OnClose();  // what the shell's tear-down never does, but the drawer would
  EXPECT_EQ(LiveFlags::Get("fullscreen"), "false");
  EXPECT_TRUE(log_.Contains("TAVO pcset display=windowed confirm=reverted reason=close"));
  EXPECT_EQ(closed_, 1);
}

TEST_F(PcsetConfirmTest, ApplyingTheCurrentModeOrOnlyAMouseOptionSavesAtOnce) {
  // The display edit is left as it was, so there is nothing to confirm and the save need not wait.
  panel_->SetEdit("mouse_camera", "on");
  panel_->Apply();
  EXPECT_FALSE(panel_->confirm_pending());
  EXPECT_EQ(LiveFlags::Get("mnk_mouse"), "true");
  EXPECT_EQ(LiveFlags::Get("fullscreen"), "false");
  EXPECT_EQ(panel_->status_text(), tavo_pcset::kSessionOnlySaveText);
  EXPECT_FALSE(log_.Contains("confirm=pending"));
}

TEST_F(PcsetConfirmTest, NothingAppliesWhileAConfirmationIsPending) {
  ApplyFullscreen();
  panel_->SetEdit("mouse_camera", "on");
  // The second Apply is ignored as a whole: even an option that needs no confirmation stays an
  // edit and does not reach the live flag.
  panel_->Apply();
  EXPECT_EQ(LiveFlags::Get("mnk_mouse"), "false");
}

}  // namespace
}  // namespace tavo::test::pcset
