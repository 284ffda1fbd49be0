// The application framework in-process, on SDL's dummy drivers: the paths of a run, the deferred
// start-up, the overlays and their binds, the input gate and the window notifications.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <vdkglue/vdk_app.h>
#include <vdkruntime/cvar/flag.h>
#include <vdkruntime/cvar/library_flags.h>
#include <vdkruntime/platform/env.h>
#include <vdkruntime/platform/process.h>
#include <vdkruntime/system/dialogs.h>
#include <vdkruntime/system/notifications.h>
#include <vdkruntime/ui/key_binds.h>

#include "image_info.h"
#include "pcset_panel_support.h"
#include "support/log_capture.h"
#include "support/null_immediate_drawer.h"
#include "support/ui_test_support.h"

namespace tavo::test {
namespace {

namespace fs = std::filesystem;


// An achievements overlay that needs no runtime.
class StandInOverlay final : public vdk::ui::ImGuiDialog {
 public:
  using ImGuiDialog::ImGuiDialog;
  void OnDraw(ImGuiIO& /*io*/) override {}
};

// The overrides replace the steps that would need a game or end the process, and record that they
// were reached. The rest of the start-up is the framework's own code. The switches are read while
// OnInitialize or SetupEnvironment runs, so a test sets them before that call.
class TestApp final : public vdk::VdkApp {
 public:
  explicit TestApp(vdk::ui::WindowedAppContext& context)
      : vdk::VdkApp(context, "tavo", tavo::ImageInfo()) {}

  // Without an immediate drawer the app has no ImGui drawer either, and with it no overlays and no
  // key binds. Tests that press overlay keys switch this on.
  bool with_immediate_drawer = false;
  bool defer_paths = false;
  std::optional<fs::path> config_file;  // instead of tavo.toml beside the executable
  std::function<void()> on_post_init_logging;
  // Holds the framework's continuation while the paths are deferred. It stays empty otherwise, and
  // calling it stands for the moment at which the paths are known.
  std::function<void(vdk::PathConfig)> resume;
  std::function<void(vdk::ui::ImGuiDrawer*)> on_create_dialogs;
  std::vector<std::pair<uint32_t, uint32_t>> pixel_sizes;
  std::vector<std::pair<uint32_t, uint32_t>> sizes;
  std::vector<float> dpi_scales;
  bool construct_succeeds = true;
  bool stand_in_achievements = false;  // the achievements overlay opens without a runtime
  bool constructed_runtime = false;
  bool launched = false;
  // Empty until HardExit is called, so an exit with code 0 can be told from no exit at all.
  std::optional<int> hard_exit_code;

  using vdk::VdkApp::OnDpiChanged;
  using vdk::VdkApp::OnResize;
  using vdk::VdkApp::SetupEnvironment;

 protected:
  void OnConfigurePaths(vdk::PathConfig& paths) override {
    if (config_file) paths.config_file = *config_file;
  }
  void OnPostInitLogging() override {
    if (on_post_init_logging) on_post_init_logging();
  }
  std::unique_ptr<vdk::ui::ImmediateDrawer> CreateImmediateDrawer() override {
    if (!with_immediate_drawer) return nullptr;
    return std::make_unique<NullImmediateDrawer>();
  }
  // Returning no paths is what defers the start: OnInitialize still succeeds and opens the window,
  // but the runtime waits until the stored callback is called with the paths.
  std::optional<vdk::PathConfig> OnResolvePaths(const vdk::PathConfig& stored,
                                                std::function<void(vdk::PathConfig)> callback)
      override {
    if (!defer_paths) return VdkApp::OnResolvePaths(stored, std::move(callback));
    resume = std::move(callback);
    return std::nullopt;
  }
  // The call is recorded before the result is given, so a test can tell a construction that failed
  // from one that was not tried.
  bool ConstructRuntime(vdk::PathConfig /*paths*/) override {
    constructed_runtime = true;
    return construct_succeeds;
  }
  void LaunchModule() override { launched = true; }
  std::unique_ptr<vdk::ui::ImGuiDialog> CreateAchievementsOverlay() override {
    if (!stand_in_achievements) return VdkApp::CreateAchievementsOverlay();
    return std::make_unique<StandInOverlay>(imgui_drawer());
  }
  void OnCreateDialogs(vdk::ui::ImGuiDrawer* drawer) override {
    if (on_create_dialogs) on_create_dialogs(drawer);
  }
  void OnWindowPixelResized(uint32_t width, uint32_t height) override {
    pixel_sizes.emplace_back(width, height);
  }
  void OnWindowResized(uint32_t width, uint32_t height) override { sizes.emplace_back(width, height); }
  void OnWindowDpiScaleChanged(float scale) override { dpi_scales.push_back(scale); }
  // Returns to the caller instead of ending the process, so a test can go on after the window has
  // closed and look at the code and the log.
  void HardExit(int exit_code) override { hard_exit_code = exit_code; }
};

class VdkAppTest : public SdlContextTest {
 protected:
  void SetUp() override {
    SdlContextTest::SetUp();
    home_ = fs::temp_directory_path() / ("vdk_app_test_" + std::to_string(::getpid()));
    fs::create_directories(home_);
    // The default user data root is found through this variable, so it has to be set before an app
    // works out its paths. It also keeps the tests out of the real user's folder.
    vdk::platform::env::set("XDG_DATA_HOME", home_.string());
  }
  void TearDown() override {
    // A test may already have destroyed its app, as the one for the game's achievements view does,
    // hence the check. OnDestroy has to come before the object itself goes.
    if (app_) app_->OnDestroy();
    app_.reset();
    std::error_code ignored;
    // This form of remove_all reports through the error code, so a folder that cannot be removed
    // does not throw out of TearDown.
    fs::remove_all(home_, ignored);
  }

  TestApp& MakeApp() {
    app_ = std::make_unique<TestApp>(context_);
    return *app_;
  }

  void PressKey(SDL_Scancode scancode) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    // The event goes straight to the window's handler and carries that window's id. Just the
    // scancode is filled in, so the binds under test have to work from it and not from the key
    // symbol, which stays zero.
    event.key.windowID = app_->window()->sdl_window_id();
    event.key.keysym.scancode = scancode;
    app_->window()->HandleKeyEvent(event);
  }

  fs::path home_;
  std::unique_ptr<TestApp> app_;
};

TEST_F(VdkAppTest, WithoutFlagsTheUserDataRootIsTheUserFolderAndTheCacheIsBelowIt) {
  LogCapture log;
  vdk::cvar::Library().log_level.Set("debug");
  TestApp& app = MakeApp();
  ASSERT_TRUE(app.SetupEnvironment());

  const vdk::PathConfig& paths = app.paths();
  // With no flags given, the roots that have no default stay empty, and the log below leaves out
  // the lines for them. The user data root is the app's name below XDG_DATA_HOME, and the cache is
  // a folder below that.
  EXPECT_TRUE(paths.game_data_root.empty());
  EXPECT_EQ(paths.user_data_root, home_ / "tavo");
  EXPECT_EQ(paths.cache_root, home_ / "tavo" / "cache");
  EXPECT_TRUE(paths.update_data_root.empty());
  EXPECT_TRUE(paths.metadata_root.empty());
  EXPECT_EQ(paths.config_file, vdk::platform::GetExecutableFolder() / "tavo.toml");

  const std::vector<std::string> lines = log.Lines();
  const auto logged = [&](std::string_view text) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.find(text) != std::string::npos; });
  };
  EXPECT_TRUE(logged("tavo starting"));
  EXPECT_TRUE(logged("  Cache root:     " + (home_ / "tavo" / "cache").string()));
  EXPECT_TRUE(logged("  User data:      "));
  EXPECT_FALSE(logged("  Game directory: "));
  EXPECT_FALSE(logged("  Update data:    "));
  EXPECT_FALSE(logged("  Metadata root:  "));
}

// The configuration file is applied before logging starts, so that every flag read from then on
// sees its values; the roots are decided before it and stay as the flags gave them.
TEST_F(VdkAppTest, TheConfigurationFileIsAppliedBeforeLoggingStarts) {
  // The flag has to be registered before the file is read, because the file refers to it by name.
  // Its default differs from the file's text, so the hook further down can tell whether the file
  // came first.
  vdk::cvar::Flag<std::string> probe("vdk_app_config_probe", "default");
  const fs::path config = home_ / "tavo.toml";
  // The file also names a user data root. The check at the end shows that this does not move the
  // root already chosen.
  std::ofstream(config) << "vdk_app_config_probe = \"from the file\"\n"
                        << "[paths]\nuser_data_root = \"" << (home_ / "from_file").string()
                        << "\"\n";
  TestApp& app = MakeApp();
  app.config_file = config;
  std::string seen_after_logging;
  // Reading the flag inside the hook catches its value at the moment logging has started. A read
  // after SetupEnvironment would not show the order.
  app.on_post_init_logging = [&] { seen_after_logging = probe.Get(); };
  ASSERT_TRUE(app.SetupEnvironment());
  EXPECT_EQ(seen_after_logging, "from the file");
  EXPECT_EQ(app.paths().config_file, config);
  EXPECT_EQ(app.paths().user_data_root, home_ / "tavo") << "the roots come before the file";
  // Library flags belong to the process and outlive this app, so the root named in the file is
  // cleared here and does not reach later tests.
  vdk::cvar::Library().user_data_root.Set("");
}

// The panel's Apply of a display mode switches the window now, through the framework's callback
// on the `fullscreen` flag; Revert switches it back.
TEST_F(VdkAppTest, ThePanelsDisplayModeAppliesToTheWindowAtOnce) {
  pcset::LiveFlags flags;
  pcset::HeadlessFrames frames;
  TestApp& app = MakeApp();
  ASSERT_TRUE(app.OnInitialize());
  ASSERT_NE(app.window(), nullptr);
  ASSERT_FALSE(app.window()->IsFullscreen());
  // The panel comes after OnInitialize, since Apply changes the flag and it is the framework's
  // callback on it that moves the window. No frame or queue runs between Apply and the check, so
  // the switch happens within the call.
  std::unique_ptr<tavo_pcset::Panel> panel = pcset::MakePanel();
  frames.Frame(panel);
  panel->SetEdit("display", "fullscreen");
  panel->Apply();
  EXPECT_TRUE(app.window()->IsFullscreen());
  panel->RevertDisplay("person");
  EXPECT_FALSE(app.window()->IsFullscreen());
}

TEST_F(VdkAppTest, AGivenUserDataRootMovesTheDefaultCacheWithIt) {
  vdk::cvar::Library().user_data_root.Set((home_ / "elsewhere").string());
  TestApp& app = MakeApp();
  ASSERT_TRUE(app.SetupEnvironment());
  // No cache root is given, so it follows the root that was: the cache lies below "elsewhere" and
  // not below the default "tavo" folder.
  EXPECT_EQ(app.paths().cache_root, home_ / "elsewhere" / "cache");
}

TEST_F(VdkAppTest, DeferredPathsLeaveTheWindowOpenWithoutARuntimeUntilResumed) {
  TestApp& app = MakeApp();
  app.defer_paths = true;
  ASSERT_TRUE(app.OnInitialize());
  ASSERT_NE(app.window(), nullptr);
  EXPECT_TRUE(app.window()->IsOpen());
  // An open window without a runtime is the state in which the app waits for its paths. The test
  // then resumes with the paths the app already holds.
  EXPECT_FALSE(app.constructed_runtime);
  ASSERT_TRUE(app.resume);

  // A failed construction on resume quits the loop with a failure code.
  app.construct_succeeds = false;
  app.resume(app.paths());
  EXPECT_TRUE(app.constructed_runtime);
  EXPECT_TRUE(context_.HasQuitFromUIThread());
}

TEST_F(VdkAppTest, AResumeAfterTheWindowStartedClosingDoesNothing) {
  TestApp& app = MakeApp();
  app.defer_paths = true;
  ASSERT_TRUE(app.OnInitialize());
  vdk::ui::UIEvent event(app.window());
  // Closing the window leads to HardExit with 0, which TestApp records. The app object therefore
  // lives on in its closing state, and the late resume can be tried on it.
  app.window()->RequestClose();
  EXPECT_EQ(app.hard_exit_code, 0);
  EXPECT_TRUE(app.is_shutting_down());
  app.resume(app.paths());
  // The continuation checks for the closing state first, so a late answer about the paths does not
  // build a runtime for a window that is going away.
  EXPECT_FALSE(app.constructed_runtime);
}

TEST_F(VdkAppTest, WithoutAnImmediateDrawerThereAreNoOverlayBinds) {
  TestApp& app = MakeApp();
  ASSERT_TRUE(app.OnInitialize());
  EXPECT_EQ(app.imgui_drawer(), nullptr);
  // F3 is the key the debug overlay has when a drawer exists, so a missing bind here shows that
  // the framework's binds were not registered.
  EXPECT_FALSE(vdk::ui::ActiveBindForKey("F3").has_value());
}

TEST_F(VdkAppTest, F3OpensAndClosesTheDebugOverlayIndependentlyOfTheOthers) {
  TestApp& app = MakeApp();
  app.with_immediate_drawer = true;
  ASSERT_TRUE(app.OnInitialize());
  ASSERT_NE(app.imgui_drawer(), nullptr);

  PressKey(SDL_SCANCODE_F3);
  EXPECT_NE(app.debug_overlay(), nullptr);
  PressKey(SDL_SCANCODE_GRAVE);
  EXPECT_NE(app.console_overlay(), nullptr);
  // The second F3 closes the debug overlay alone. The console, opened in between, has to stay, so
  // each key keeps the state of its own overlay.
  PressKey(SDL_SCANCODE_F3);
  EXPECT_EQ(app.debug_overlay(), nullptr);
  EXPECT_NE(app.console_overlay(), nullptr);
}

TEST_F(VdkAppTest, TheAchievementsBindOpensNothingBeforeTheRuntimeExists) {
  TestApp& app = MakeApp();
  app.with_immediate_drawer = true;
  app.defer_paths = true;
  ASSERT_TRUE(app.OnInitialize());
  // The bind exists, as there is a drawer, but deferred paths mean that no runtime was made. The
  // key press has to pass without an overlay and without a crash.
  PressKey(SDL_SCANCODE_F7);
  EXPECT_EQ(app.achievements_overlay(), nullptr);
}

// Notifications of the system UI (9) waiting for the listener, taken one by one.
int TakeSystemUiNotices(uint32_t listener) {
  // Each call that returns something other than zero has taken one notice off the listener. The
  // limit of 100 ends the loop even if the queue does not run dry.
  int taken = 0;
  while (taken < 100 && vdk::system::XNotifyGetNext(listener, 9, {}, {}) != 0) ++taken;
  return taken;
}

TEST_F(VdkAppTest, TheGamesAchievementsViewAsksTheUiThreadAndClosesWhenNoOverlayCanBeMade) {
  TestApp& app = MakeApp();
  app.with_immediate_drawer = true;
  app.defer_paths = true;  // no runtime: the overlay cannot be made
  ASSERT_TRUE(app.OnInitialize());
  // The listener is made before the view is asked for, so that it is there to receive the opening
  // notice.
  const uint32_t listener = vdk::system::XamNotifyCreateListener(1);
  ASSERT_NE(listener, 0u);
  // Asked on a game thread: opened at once, the overlay left to the UI thread.
  uint32_t result = 1;
  // The result starts at 1, so the 0 checked below must come from the call. Joining first makes it
  // safe to read here, and shows that the game's call does not wait for the UI thread, whose queue
  // has not run yet.
  std::thread game([&] { result = vdk::system::XamShowAchievementsUI(0); });
  game.join();
  EXPECT_EQ(result, 0u);
  EXPECT_EQ(TakeSystemUiNotices(listener), 1);
  // Here the UI thread tries to make the overlay and cannot. The view then has to report itself
  // closed, or a game that waits for the closing notice would wait for ever.
  context_.ExecutePendingFunctionsFromUIThread();
  EXPECT_EQ(app.achievements_overlay(), nullptr);
  EXPECT_EQ(TakeSystemUiNotices(listener), 1);  // closed again
  // Once the app is gone the view opens and closes at once.
  app_->OnDestroy();
  app_.reset();
  EXPECT_EQ(vdk::system::XamShowAchievementsUI(0), 0u);
  // With no app left to draw anything, one call gives both notices, the opening and the closing
  // one.
  EXPECT_EQ(TakeSystemUiNotices(listener), 2);
}

// The overlay's close controls (a pad's Back, Escape) ask the app to close it: on the UI thread's
// next turn, as the key bind would, and the game's view hears the system UI close.
TEST_F(VdkAppTest, TheAchievementsOverlaysCloseRequestClosesItOnTheNextTurn) {
  TestApp& app = MakeApp();
  app.with_immediate_drawer = true;
  app.defer_paths = true;
  app.stand_in_achievements = true;
  ASSERT_TRUE(app.OnInitialize());
  const uint32_t listener = vdk::system::XamNotifyCreateListener(1);
  ASSERT_NE(listener, 0u);
  std::thread game([&] { vdk::system::XamShowAchievementsUI(0); });
  game.join();
  EXPECT_EQ(TakeSystemUiNotices(listener), 1);
  // The request from the game thread is carried out in this turn of the queue. Before it the game
  // has its opening notice, but no overlay exists yet.
  context_.ExecutePendingFunctionsFromUIThread();
  ASSERT_NE(app.achievements_overlay(), nullptr);
  app.RequestAchievementsOverlayClose();
  EXPECT_NE(app.achievements_overlay(), nullptr);  // never inside the request (its drawing)
  // As long as the overlay exists the game is not told that it closed. The notice comes with the
  // actual closing in the next turn.
  EXPECT_EQ(TakeSystemUiNotices(listener), 0);
  context_.ExecutePendingFunctionsFromUIThread();
  EXPECT_EQ(app.achievements_overlay(), nullptr);
  EXPECT_EQ(TakeSystemUiNotices(listener), 1);
  // A request once it is closed does nothing; the bind still opens it.
  app.RequestAchievementsOverlayClose();
  context_.ExecutePendingFunctionsFromUIThread();
  EXPECT_EQ(app.achievements_overlay(), nullptr);
  // The key bind runs on the UI thread and opens the overlay within the press, without a turn of
  // the queue. Closing by request still needs one.
  PressKey(SDL_SCANCODE_F7);
  EXPECT_NE(app.achievements_overlay(), nullptr);
  app.RequestAchievementsOverlayClose();
  context_.ExecutePendingFunctionsFromUIThread();
  EXPECT_EQ(app.achievements_overlay(), nullptr);
}

TEST_F(VdkAppTest, OfTwoBindsOnOneKeyTheOneRegisteredLastRuns) {
  TestApp& app = MakeApp();
  app.with_immediate_drawer = true;
  int game_bind_runs = 0;
  // The hook runs during OnInitialize, after the framework has registered its own bind for F4.
  // That order is what makes the game's bind the later of the two.
  app.on_create_dialogs = [&](vdk::ui::ImGuiDrawer*) {
    vdk::ui::RegisterBind("bind_pc_settings", "F4", "Open or close the PC Settings panel",
                          [&] { ++game_bind_runs; });
  };
  ASSERT_TRUE(app.OnInitialize());
  PressKey(SDL_SCANCODE_F4);
  EXPECT_EQ(game_bind_runs, 1);
  EXPECT_EQ(app.settings_overlay(), nullptr);

  // Once the game's bind is gone the framework's answers the key again.
  vdk::ui::UnregisterBind("bind_pc_settings");
  PressKey(SDL_SCANCODE_F4);
  // The count stays at 1, so the removed bind did not run a second time, and the settings overlay
  // shows that the framework's bind took the key.
  EXPECT_EQ(game_bind_runs, 1);
  EXPECT_NE(app.settings_overlay(), nullptr);
}

TEST_F(VdkAppTest, TheInputGateFollowsTheBlockFlagAndTheOverlays) {
  TestApp& app = MakeApp();
  app.with_immediate_drawer = true;
  ASSERT_TRUE(app.OnInitialize());
  EXPECT_TRUE(app.OnInputActive());
  // The block flag closes the gate by itself, with no overlay open, and clearing it opens the gate
  // again.
  app.set_guest_input_blocked(true);
  EXPECT_FALSE(app.OnInputActive());
  app.set_guest_input_blocked(false);
  PressKey(SDL_SCANCODE_F3);
  // An open overlay that does not want the mouse leaves the guest its input.
  EXPECT_EQ(app.OnInputActive(), !app.imgui_drawer()->WantCaptureMouse());
}

TEST_F(VdkAppTest, ResizeAndDpiForwardingUseTheDefaultDpiWhenTheWindowReportsNone) {
  TestApp& app = MakeApp();
  ASSERT_TRUE(app.OnInitialize());
  vdk::ui::UIEvent event(app.window());
  // The handlers are called directly, because the dummy driver is not relied on to send a size or
  // DPI event of its own.
  app.OnResize(event);
  app.OnDpiChanged(event);
  ASSERT_FALSE(app.pixel_sizes.empty());
  ASSERT_EQ(app.sizes.size(), app.pixel_sizes.size());
  const uint32_t dpi = app.window()->GetDpi() != 0 ? app.window()->GetDpi() : 96;
  const auto [pixel_width, pixel_height] = app.pixel_sizes.back();
  // Logical sizes are rounded up. At 144 dpi, 1000 pixels give (96000 + 143) / 144 = 667 in whole
  // numbers, where plain division would give 666. At 96 dpi the size is unchanged.
  EXPECT_EQ(app.sizes.back().first, (pixel_width * 96 + dpi - 1) / dpi);
  EXPECT_EQ(app.sizes.back().second, (pixel_height * 96 + dpi - 1) / dpi);
  ASSERT_FALSE(app.dpi_scales.empty());
  // The scale is relative to 96 dpi, so 144 dpi would be reported as 1.5.
  EXPECT_FLOAT_EQ(app.dpi_scales.back(), static_cast<float>(dpi) / 96.0f);
}

TEST_F(VdkAppTest, ClosingTheWindowLogsTheClosingLinesAndExitsWithZero) {
  LogCapture log;
  TestApp& app = MakeApp();
  ASSERT_TRUE(app.OnInitialize());
  app.window()->RequestClose();
  // The recorded 0 shows that the close ran to its last step, and both lines are in the log by the
  // time RequestClose returns.
  EXPECT_EQ(app.hard_exit_code, 0);
  EXPECT_TRUE(log.Contains("Window closing, shutting down..."));
  EXPECT_TRUE(log.Contains("Title terminated; hard-exiting process."));
}

TEST(EntryImageRelativePath, DropsOnlyTheExactDrivePrefixes) {
  struct Case {
    const char* guest;
    const char* relative;
  };
  // The prefix has to match in case and include its backslash: "GAME:" stays in the result, and
  // "game:" alone is returned unchanged. Backslashes become slashes either way, so
  // "game:\media\a.xex" gives "media/a.xex". A prefix with nothing after it gives an empty path.
  for (const Case& c : {Case{"game:\\default.xex", "default.xex"},
                        Case{"d:\\default.xex", "default.xex"},
                        Case{"GAME:\\default.xex", "GAME:/default.xex"},
                        Case{"game:\\media\\a.xex", "media/a.xex"},
                        Case{"game:\\", ""}, Case{"d:\\", ""}, Case{"game:", "game:"},
                        Case{"d:", "d:"}}) {
    EXPECT_EQ(vdk::EntryImageRelativePath(c.guest), c.relative) << c.guest;
  }
}

}  // namespace
}  // namespace tavo::test
