// The shell's panel toggle on a real window and ImGui drawer (SDL's dummy drivers): opening blocks
// the guest's input and, in a non-intrusive run, sets TAVO_HOSTUI_TEST_BLOCKED; the second toggle
// asks the panel to close, and its next frame closes it and undoes all that.
#include <memory>
#include <span>

#include <gtest/gtest.h>

#include <vdkruntime/platform/env.h>
#include <vdkruntime/ui/imgui_drawer.h>
#include <vdkruntime/ui/window.h>

#include "app/pc_settings_toggle.h"
#include "pcset_panel_support.h"
#include "runtime/scoped_env.h"
#include "support/log_capture.h"
#include "support/null_immediate_drawer.h"
#include "support/ui_test_support.h"

namespace tavo::test::pcset {
namespace {


class PcsetToggleTest : public SdlContextTest {
 protected:
  void SetUp() override {
    SdlContextTest::SetUp();
    window_ = vdk::ui::Window::Create(context_, "pcset", 1280, 720);
    ASSERT_TRUE(window_);
    ASSERT_TRUE(window_->Open());
    // The drawer is built on the window and is given the address of immediate_drawer_, so both
    // have to outlive it.
    drawer_ = std::make_unique<vdk::ui::ImGuiDrawer>(window_.get(), 64);
    drawer_->SetImmediateDrawer(&immediate_drawer_);
  }
  // The order runs from user to used: the toggle destroys its panel, which is a dialog of the
  // drawer, then the drawer goes, and the window it was built on goes last.
  void TearDown() override {
    toggle_.TearDown();
    drawer_.reset();
    window_.reset();
  }

  void Toggle(const char* source = "key") {
    toggle_.Toggle(source, drawer_.get(), window_.get(), nullptr);
  }
  void DrawFrame() {
    vdk::ui::UIDrawContext context;
    drawer_->Draw(context);
  }
  // This asks whether the variable is set, whatever its value. The non-intrusive test checks the
  // value "1" separately.
  static bool Blocked() { return vdk::platform::env::is_set("TAVO_HOSTUI_TEST_BLOCKED"); }

  // Both variables start out unset, so values inherited from the environment of the test run
  // cannot decide a result.
  ScopedEnv no_session_{"TAVO_PCSET_SESSION", std::nullopt};
  ScopedEnv no_blocked_{"TAVO_HOSTUI_TEST_BLOCKED", std::nullopt};
  LiveFlags flags_;
  LogCapture log_;
  NullImmediateDrawer immediate_drawer_;
  std::unique_ptr<vdk::ui::Window> window_;
  std::unique_ptr<vdk::ui::ImGuiDrawer> drawer_;
  bool host_ui_open_ = false;
  // The callback records the last state it was told. host_ui_open_ is declared before the toggle,
  // so it exists for as long as the callback can run.
  PcSettingsToggle toggle_{[this](bool open) { host_ui_open_ = open; }};
};

TEST_F(PcsetToggleTest, TheFirstToggleOpensTheSecondClosesAtTheNextFrame) {
  ScopedEnv intrusive("TAVO_NONINTRUSIVE", std::nullopt);
  Toggle("key");
  ASSERT_NE(toggle_.panel(), nullptr);
  EXPECT_TRUE(host_ui_open_);
  EXPECT_FALSE(Blocked()) << "only non-intrusive runs say so";
  EXPECT_TRUE(log_.Contains("TAVO pcset source=key"));
  // A frame without a close request leaves the panel open, so the close further down comes from
  // the second toggle and not from drawing.
  DrawFrame();
  ASSERT_NE(toggle_.panel(), nullptr);

  Toggle("key");
  EXPECT_TRUE(toggle_.panel()->close_requested());
  EXPECT_TRUE(host_ui_open_) << "closing happens in the frame";
  DrawFrame();
  EXPECT_EQ(toggle_.panel(), nullptr);
  EXPECT_FALSE(host_ui_open_);
  EXPECT_FALSE(drawer_->HasDialogs());
  EXPECT_TRUE(log_.Contains("TAVO pcset close"));
}

TEST_F(PcsetToggleTest, ANonIntrusiveRunSaysSoWhileThePanelIsOpen) {
  ScopedEnv non_intrusive("TAVO_NONINTRUSIVE", "");
  ScopedEnv home("TAVO_PCSET_HOME", "/home/player");
  Toggle("test");
  ASSERT_NE(toggle_.panel(), nullptr);
  EXPECT_EQ(vdk::platform::env::get("TAVO_HOSTUI_TEST_BLOCKED"), "1");
  // TAVO_PCSET_HOME is set above, so equality with the default paths shows that a non-intrusive
  // run ignores it.
  EXPECT_EQ(toggle_.panel()->installation_paths(), tavo_pcset::PcSettingsPaths());
  EXPECT_TRUE(log_.Contains("TAVO pcset source=test"));

  Toggle("test");
  DrawFrame();
  EXPECT_EQ(toggle_.panel(), nullptr);
  EXPECT_FALSE(Blocked());
}

TEST_F(PcsetToggleTest, TheSessionAndPathsAreReadAtEachOpening) {
  ScopedEnv intrusive("TAVO_NONINTRUSIVE", std::nullopt);
  ScopedEnv app("TAVO_PCSET_SETTINGS_APP", "/opt/tavo/first.exe");
  ScopedEnv session("TAVO_PCSET_SESSION", "fix_hud=on");
  Toggle();
  EXPECT_EQ(toggle_.panel()->installation_paths().settingsApp, "/opt/tavo/first.exe");
  EXPECT_EQ(toggle_.panel()->session_values().at("fix_hud"), "on");
  // A toggle with a panel open is a close request, and the frame after it removes the panel.
  // Without both steps the toggle further down would not open a new panel and the second values
  // would not be read.
  Toggle();
  DrawFrame();

  vdk::platform::env::set("TAVO_PCSET_SETTINGS_APP", "/opt/tavo/second.exe");
  vdk::platform::env::set("TAVO_PCSET_SESSION", "fix_hud=off");
  Toggle();
  EXPECT_EQ(toggle_.panel()->installation_paths().settingsApp, "/opt/tavo/second.exe");
  EXPECT_EQ(toggle_.panel()->session_values().at("fix_hud"), "off");
}

TEST_F(PcsetToggleTest, WithoutADrawerOrAWindowNothingOpens) {
  toggle_.Toggle("key", nullptr, window_.get(), nullptr);
  toggle_.Toggle("key", drawer_.get(), nullptr, nullptr);
  EXPECT_EQ(toggle_.panel(), nullptr);
  EXPECT_FALSE(host_ui_open_);
  EXPECT_FALSE(log_.Contains("TAVO pcset source="));
}

// Applying the display mode leaves a confirmation pending. The close request made meanwhile is
// remembered: the next frame keeps the panel, and once KeepDisplay settles the question the frame
// after that closes it without another toggle.
TEST_F(PcsetToggleTest, ACloseRequestWaitsForAPendingDisplayConfirmation) {
  Toggle();
  DrawFrame();
  toggle_.panel()->SetEdit("display", "fullscreen");
  toggle_.panel()->Apply();
  Toggle();
  DrawFrame();
  ASSERT_NE(toggle_.panel(), nullptr);
  EXPECT_TRUE(drawer_->HasPendingConfirmation());
  toggle_.panel()->KeepDisplay();
  DrawFrame();
  EXPECT_EQ(toggle_.panel(), nullptr);
  EXPECT_EQ(LiveFlags::Get("fullscreen"), "true");
}

TEST_F(PcsetToggleTest, TearingDownDestroysThePanelWithoutCallingBackOrReverting) {
  ScopedEnv non_intrusive("TAVO_NONINTRUSIVE", "1");
  Toggle();
  DrawFrame();
  toggle_.panel()->SetEdit("display", "fullscreen");
  toggle_.panel()->Apply();
  // This is the direct way out, without a close request or a frame. The display confirmation is
  // still open at this point, and the flag keeps the applied value.
  toggle_.TearDown();
  EXPECT_EQ(toggle_.panel(), nullptr);
  EXPECT_FALSE(drawer_->HasDialogs());
  EXPECT_TRUE(host_ui_open_) << "nothing is undone";
  EXPECT_TRUE(Blocked());
  EXPECT_EQ(LiveFlags::Get("fullscreen"), "true") << "nothing is reverted";
  EXPECT_FALSE(log_.Contains("TAVO pcset close"));
}

}  // namespace
}  // namespace tavo::test::pcset
