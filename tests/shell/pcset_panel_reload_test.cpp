// A panel of an installation: the rows of its settings model, and what the panel shows after a
// save that the settings script refused as stale or that failed (a reload follows either way).
// The interpreter is a small shell script standing in for Python and the settings script: it
// prints the model, and answers a save with exit code 1 and the result-file code named by the
// home folder it is given.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "pcset/preference_save.h"
#include "pcset_panel_support.h"
#include "support/log_capture.h"

namespace tavo::test::pcset {
namespace {

namespace fs = std::filesystem;
using tavo_pcset::Panel;

constexpr char kInterpreter[] = R"(#!/bin/sh
command="$3"
for home; do :; done
if [ "$command" = launcher-model ]; then
  printf 'TAVO_LAUNCHER_MODEL\t5\n'
  printf 'SETTINGS\tok\tcustom\thdplus\tMy Profile\tx\n'
  printf 'REVISION\tr1\n'
  printf 'GROUP\tgame\tGame\n'
  printf 'SETTING\tfix_hud\tgame\tpreference\tenhancement\tFix HUD\tKeeps the HUD on screen\td\toff\toff\toff\n'
  printf 'VALUE\tfix_hud\toff\tOff\nVALUE\tfix_hud\ton\tOn\n'
  printf 'SETTING\tshadows\tgame\tprofile\tplatform\tShadows\t\td\tlow\thigh\thigh\n'
  printf 'VALUE\tshadows\tlow\tLow\nVALUE\tshadows\thigh\tHigh\n'
  printf 'END\n'
  exit 0
fi
while [ $# -gt 0 ]; do
  if [ "$1" = --result-file ]; then printf 'CODE=%s\n' "$home" > "$2"; fi
  shift
done
exit 1
)";

class PcsetPanelReloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("pcset_panel_reload_" + std::to_string(::getpid()));
    fs::create_directories(folder_);
    interpreter_ = folder_ / "python";
    std::ofstream(interpreter_) << kInterpreter;
    fs::permissions(interpreter_, fs::perms::owner_all);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  // A panel whose saves the script answers with the code; its model already loaded.
  std::unique_ptr<Panel> LoadedPanel(const std::string& code,
                                     tavo_pcset::SettingValues session = {}) {
    std::unique_ptr<Panel> panel =
        MakePanel({code, interpreter_.string(), folder_.string(), ""}, std::move(session));
    EXPECT_TRUE(WaitForJobs(*panel));
    return panel;
  }

  bool WaitForJobs(Panel& panel) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (panel.is_loading() || panel.is_saving()) {
      if (std::chrono::steady_clock::now() > limit) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      panel.Poll();
    }
    return true;
  }

  LiveFlags flags_;
  LogCapture log_;
  HeadlessFrames frames_;
  fs::path folder_;
  fs::path interpreter_;
};

TEST_F(PcsetPanelReloadTest, TheModelsRowsShowWhenAndWhereTheyChange) {
  std::unique_ptr<Panel> panel = LoadedPanel("OK", {{"fix_hud", "on"}, {"shadows", "low"}});
  ASSERT_TRUE(panel->persistent());
  frames_.Frame(panel);
  EXPECT_TRUE(frames_.Shows("Profile: My Profile")) << frames_.Text();
  EXPECT_TRUE(frames_.Shows("Fix HUD Off Applies the next time the game starts.  This session: On"))
      << frames_.Text();
  EXPECT_TRUE(frames_.Shows("Shadows High Set by the profile; change it in the Settings app."))
      << "no session note for a profile setting";
  EXPECT_FALSE(frames_.Shows("Display")) << "the model has no display group";
}

TEST_F(PcsetPanelReloadTest, ARefusedOrFailedSaveIsReportedAndTheModelReloaded) {
  const struct {
    const char* code;
    const char* log_line;
    const char* status;
    bool warning_after_reload;
  } cases[] = {
      {"STALE", "TAVO pcset saved=stale",
       "The settings were changed in the Settings app while this panel was open. They were "
       "reloaded: check them and apply again.",
       true},
      {"DENIED", "TAVO pcset saved=failed code=DENIED exit=1",
       "Settings could not be saved. Check folder access and try again.",
       false},  // the text stays; the successful reload takes its warning colour away
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    std::unique_ptr<Panel> panel = LoadedPanel(c.code);
    panel->SetEdit("fix_hud", "on");
    panel->Apply();
    EXPECT_TRUE(panel->is_saving());
    EXPECT_EQ(panel->status_text(), tavo_pcset::kSavingText);
    ASSERT_TRUE(WaitForJobs(*panel));

    EXPECT_TRUE(log_.Contains(c.log_line));
    EXPECT_EQ(panel->status_text(), c.status);
    EXPECT_EQ(panel->status_is_error(), c.warning_after_reload);
    EXPECT_EQ(panel->edit_values().at("fix_hud"), "off") << "the reload drops the edit";
    EXPECT_TRUE(panel->persistent());
  }
}

}  // namespace
}  // namespace tavo::test::pcset
