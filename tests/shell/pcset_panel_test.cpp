// The panel object: its two modes, the session-only model, what may be edited, the live and
// session values, and the model load through the settings script (the runner tests' double).
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "pcset/panel_text.h"
#include "pcset/preference_save.h"
#include "pcset_panel_support.h"
#include "pcset_runner_doubles.h"
#include "support/log_capture.h"

namespace tavo::test::pcset {
namespace {

using tavo_pcset::Panel;
using tavo_pcset::SettingRow;

// The rows' keys in model order, so comparing them checks the order as well as the selection.
std::vector<std::string> Keys(const tavo_pcset::PanelModel& model) {
  std::vector<std::string> keys;
  for (const SettingRow& row : model.settings)
    keys.push_back(row.key);
  return keys;
}

// The reference points into the panel's own model, so it must not be kept across a reload. An
// unknown key throws, which fails the test at once instead of returning a row that does not exist.
const SettingRow& RowOf(const Panel& panel, const std::string& key) {
  for (const SettingRow& row : panel.settings_model().settings) {
    if (row.key == key) return row;
  }
  throw std::runtime_error("no row " + key);
}

// Polls until the panel has no script job running; false when that takes too long.
bool WaitForJobs(Panel& panel) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  // Waits for both kinds of job, so a reload that follows a save is covered by the same call. No
  // frames are drawn here, so the loop has to call Poll itself. With no job running it returns
  // true at once.
  while (panel.is_loading() || panel.is_saving()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    panel.Poll();
  }
  return true;
}

// Both members exist before the test body runs: the flags are at their defaults when a panel first
// reads them, and the log capture already sees the line written on opening.
class PcsetPanelTest : public ::testing::Test {
 protected:
  LiveFlags flags_;
  LogCapture log_;
};

TEST_F(PcsetPanelTest, WithoutAnInstallationThePanelShowsTheFourLiveOptions) {
  // Set before the panel is made, because the panel takes its first values from the flags. The
  // multiplier "2" is what the slider shows as 75, and "true" is shown as fullscreen.
  LiveFlags::Set("fullscreen", "true");
  LiveFlags::Set("mnk_sensitivity", "2");
  std::unique_ptr<Panel> panel = MakePanel();

  EXPECT_FALSE(panel->persistent());
  EXPECT_FALSE(panel->is_loading());
  const tavo_pcset::PanelModel& model = panel->settings_model();
  EXPECT_TRUE(model.available);
  EXPECT_EQ(model.revision, "none");
  ASSERT_EQ(model.groups.size(), 2u);
  EXPECT_EQ(model.groups[0].id, "display");
  EXPECT_EQ(model.groups[1].label, "Mouse");
  EXPECT_EQ(Keys(model), (std::vector<std::string>{"display", "mouse_camera", "mouse_sensitivity",
                                                   "mouse_buttons"}));
  const SettingRow& sensitivity = RowOf(*panel, "mouse_sensitivity");
  EXPECT_TRUE(sensitivity.isSlider);
  EXPECT_EQ(sensitivity.sliderMin, 1);
  EXPECT_EQ(sensitivity.sliderMax, 100);
  ASSERT_EQ(sensitivity.requirements.size(), 1u);
  EXPECT_EQ(sensitivity.requirements[0].key, "mouse_camera");
  EXPECT_EQ(sensitivity.requirements[0].value, "on");
  EXPECT_EQ(RowOf(*panel, "display").value, "fullscreen");
  EXPECT_EQ(panel->edit_values().at("display"), "fullscreen");
  EXPECT_EQ(panel->edit_values().at("mouse_sensitivity"), "75");
  EXPECT_FALSE(panel->HasChanges());
  EXPECT_TRUE(log_.Contains("TAVO pcset open persistence=none"));
}

// The session values passed in disagree with the flags on purpose. The flags win, so "fullscreen"
// becomes "windowed", and mouse_sensitivity appears as 50 although it was not passed. fix_hud has
// no flag and keeps its value.
TEST_F(PcsetPanelTest, TheFlagsOverwriteTheSessionValuesOfTheLiveOptions) {
  std::unique_ptr<Panel> panel =
      MakePanel({}, {{"display", "fullscreen"}, {"mouse_camera", "on"}, {"fix_hud", "on"}});
  EXPECT_EQ(panel->session_values().at("display"), "windowed");
  EXPECT_EQ(panel->session_values().at("mouse_camera"), "off");
  EXPECT_EQ(panel->session_values().at("mouse_sensitivity"), "50");
  EXPECT_EQ(panel->session_values().at("fix_hud"), "on");
}

TEST_F(PcsetPanelTest, ALaunchWithoutToolsIsSessionOnlyAndKeepsTheSettingsApp) {
  // The third path, the tools folder, is empty. A home folder and an interpreter alone do not make
  // the panel persistent.
  std::unique_ptr<Panel> panel =
      MakePanel({"/home/player", "/usr/bin/python3", "", "/opt/tavo/tavo_launcher.exe"});
  EXPECT_FALSE(panel->persistent());
  EXPECT_FALSE(panel->is_loading()) << "no script runs";
  EXPECT_EQ(panel->installation_paths().settingsApp, "/opt/tavo/tavo_launcher.exe");
}

TEST_F(PcsetPanelTest, OnlyPreferencesAreEditableAndSessionOnlyOnlyTheLiveOnes) {
  std::unique_ptr<Panel> panel = MakePanel();
  // The row is built by hand, so the check depends on its key and kind alone and not on its being
  // in the panel's model. The last case has a live key but the wrong kind, which shows that both
  // conditions must hold.
  SettingRow row;
  const struct {
    const char* key;
    const char* kind;
    bool editable;
  } cases[] = {{"display", "preference", true},
               {"mouse_buttons", "preference", true},
               {"fix_hud", "preference", false},  // a preference, but not one of this session
               {"display", "profile", false}};
  for (const auto& c : cases) {
    row.key = c.key;
    row.kind = c.kind;
    EXPECT_EQ(panel->IsEditable(row), c.editable) << c.key << " " << c.kind;
  }
}

// Changes are found by comparing values, not by noting that an option was touched: mouse_camera
// starts "off", so setting it to "on" and back leaves nothing to apply.
TEST_F(PcsetPanelTest, AChangeCountsUntilItIsTakenBackOrDiscarded) {
  std::unique_ptr<Panel> panel = MakePanel();
  panel->SetEdit("mouse_camera", "on");
  EXPECT_TRUE(panel->HasChanges());
  panel->SetEdit("mouse_camera", "off");
  EXPECT_FALSE(panel->HasChanges());
  panel->SetEdit("mouse_buttons", "on");
  panel->ResetEdits();
  EXPECT_FALSE(panel->HasChanges());
  EXPECT_EQ(panel->edit_values().at("mouse_buttons"), "off");
}

TEST_F(PcsetPanelTest, ApplyingAnOptionRecordsItAsLiveAndAsThisSessions) {
  std::unique_ptr<Panel> panel = MakePanel();
  // Takes effect without a call to Apply. 100 is the top of the scale, written to the flag as the
  // multiplier 4, while the panel's own maps keep the percentage.
  panel->ApplyOption("mouse_sensitivity", "100");
  EXPECT_EQ(LiveFlags::Get("mnk_sensitivity"), "4.000000");
  EXPECT_EQ(panel->live_values().at("mouse_sensitivity"), "100");
  EXPECT_EQ(panel->session_values().at("mouse_sensitivity"), "100");
}

TEST_F(PcsetPanelTest, ClosingLogsAndCallsTheCallbackOnce) {
  // Declared before the panel, so the counter that the callback refers to outlives it.
  int closed = 0;
  std::unique_ptr<Panel> panel = MakePanel({}, {}, [&] { ++closed; });
  panel->OnClose();
  EXPECT_EQ(closed, 1);
  EXPECT_TRUE(log_.Contains("TAVO pcset close"));
  panel.reset();
  EXPECT_EQ(closed, 1) << "destroying the panel calls nothing back";
}

TEST(PcsetPanelTextTest, OnlyTheFirstPlaceholderIsFilled) {
  EXPECT_EQ(tavo_pcset::FillPlaceholder("{n} and {n}", "n", "5"), "5 and {n}");
  EXPECT_EQ(tavo_pcset::FillPlaceholder("Profile: {profile}", "profile", "HD+"), "Profile: HD+");
  // A text without the named marker comes back unchanged, even if it has a marker of another name.
  EXPECT_EQ(tavo_pcset::FillPlaceholder("no marker {x}", "n", "5"), "no marker {x}");
  EXPECT_EQ(tavo_pcset::FillPlaceholder("{n}", "n", ""), "");
}

TEST_F(PcsetPanelTest, AnInstallationsModelIsLoadedWithTheScript) {
  if (!HavePython()) GTEST_SKIP() << "needs " << kPython;
  // The live flag is made to differ from the value stored in the model, so the check on
  // edit_values below can tell which of the two the panel took.
  LiveFlags::Set("fullscreen", "true");
  std::unique_ptr<Panel> panel = MakePanel(DoublePaths());
  // The panel counts as persistent from the start, while its model is still being read. It loses
  // that only if the load fails, as the next test shows.
  EXPECT_TRUE(panel->persistent());
  EXPECT_TRUE(panel->is_loading());
  EXPECT_TRUE(log_.Contains("TAVO pcset open persistence=home"));
  ASSERT_TRUE(WaitForJobs(*panel));

  EXPECT_EQ(panel->settings_model().revision, "rev-3");
  EXPECT_EQ(panel->Translate("Display"), "Anzeige");
  // The loaded model has no translation for this text, so the text itself is returned.
  EXPECT_EQ(panel->Translate("Apply"), "Apply");
  EXPECT_EQ(panel->edit_values().at("display"), "fullscreen") << "the live value, not the stored";
  EXPECT_EQ(panel->status_text(), "");
  EXPECT_FALSE(panel->status_is_error());
}

TEST_F(PcsetPanelTest, AModelThatCannotBeReadLeavesTheSessionOnlyPanel) {
  // The "interpreter" ends with exit code 1 whatever it is given.
  std::unique_ptr<Panel> panel = MakePanel({"/home/player", "/bin/false", "/opt/tools", "x.exe"});
  ASSERT_TRUE(WaitForJobs(*panel));

  // The code in this line is the interpreter's exit code.
  EXPECT_TRUE(log_.Contains("TAVO pcset model=unavailable code=1"));
  EXPECT_FALSE(panel->persistent());
  // All paths are cleared, including the one to the settings app, unlike a launch that merely
  // lacks the tools folder, which keeps it.
  EXPECT_EQ(panel->installation_paths(), tavo_pcset::PcSettingsPaths()) << "the button goes too";
  EXPECT_EQ(Keys(panel->settings_model()).size(), 4u);
  EXPECT_EQ(panel->status_text(),
            "The saved settings could not be read. Only the options of this session are shown.");
  EXPECT_TRUE(panel->status_is_error());
}

TEST_F(PcsetPanelTest, AKeptDisplayChangeIsSavedAndTheModelReloaded) {
  if (!HavePython()) GTEST_SKIP() << "needs " << kPython;
  // Declared before the panel, so the panel is destroyed while this ImGui context still exists.
  HeadlessFrames frames;
  std::unique_ptr<Panel> panel = MakePanel(DoublePaths());
  ASSERT_TRUE(WaitForJobs(*panel));
  panel->SetEdit("display", "fullscreen");
  panel->Apply();
  // A display change is not saved by Apply alone: it first waits for a confirmation, and
  // KeepDisplay gives it and starts the save.
  ASSERT_TRUE(panel->confirm_pending());
  panel->KeepDisplay();
  EXPECT_TRUE(panel->is_saving());
  EXPECT_EQ(panel->status_text(), tavo_pcset::kSavingText);
  // Returns once the save and the reload after it are both done, so the checks below see the
  // reloaded model.
  ASSERT_TRUE(WaitForJobs(*panel));

  EXPECT_TRUE(log_.Contains("TAVO pcset saved"));
  // The message outlasts the reload, whereas the first load of a model leaves the status empty.
  EXPECT_EQ(panel->status_text(), tavo_pcset::kSavedText);
  EXPECT_FALSE(panel->HasChanges()) << "the reload reset the edits";
}

}  // namespace
}  // namespace tavo::test::pcset
