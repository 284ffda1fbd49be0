// The process's window class, the per-window property stores and the window icon state.
#include <cstdlib>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <support/log_capture.h>
#include <support/ui_test_support.h>

#include <vdkruntime/ui/window.h>

#include "desktop/taskbar_identity.h"
#include "desktop/window_icon.h"
#include "desktop/window_property_store.h"
#include "desktop_ico_builder.h"
#include "platform/files_temp_tree.h"

namespace {

namespace fs = std::filesystem;
using tavo::desktop::GetPropertyStoreForWindow;
using tavo::desktop::PropertyId;
using tavo::desktop::PropertyValue;
using tavo::desktop::WindowIconState;
using vdk::ui::Window;

constexpr const char* kClassVariable = "SDL_VIDEO_X11_WMCLASS";

// The identity request and the window class variables belong to the process, not to a test. They
// are therefore reset on both sides of each test, so that a value left by one cannot decide the
// result of the next.
class TaskbarIdentityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tavo::test::UseDummySdlDrivers();
    tavo::desktop::testing::ResetProcessIdentity();
    unsetenv(kClassVariable);
  }
  void TearDown() override {
    tavo::desktop::testing::ResetProcessIdentity();
    unsetenv(kClassVariable);
    unsetenv("SDL_VIDEO_WAYLAND_WMCLASS");
  }

  // Declared before level_, whose initializer uses it: members are initialized in declaration
  // order.
  const vdk::LogCategoryId core_ = vdk::RegisterLogCategory("core");
  // The lines the tests look for are logged at info, so the category has to let that level
  // through.
  tavo::test::ScopedLogLevel level_{core_, spdlog::level::info};
  tavo::test::LogCapture capture_;
};

TEST_F(TaskbarIdentityTest, ARequestBeforeSdlVideoStartsTakesEffect) {
  // The request counts only while SDL video is down, so a context left over from another test
  // would make the checks below meaningless.
  ASSERT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u) << "an earlier test left SDL video running";
  EXPECT_TRUE(tavo::desktop::RequestProcessIdentity());
  ASSERT_NE(SDL_getenv(kClassVariable), nullptr);
  EXPECT_STREQ(SDL_getenv(kClassVariable), "BriskoNative.Game");
  EXPECT_STREQ(SDL_getenv("SDL_VIDEO_WAYLAND_WMCLASS"), "BriskoNative.Game");

  // Started only after the request. The test below makes no request first and gets the fallback.
  vdk::ui::SDLWindowedAppContext context;
  ASSERT_TRUE(context.Initialize());
  EXPECT_TRUE(tavo::desktop::ApplyTaskbarIdentity());
  EXPECT_TRUE(capture_.Contains("[core] [info] TAVO taskbar_identity=game"));
}

TEST_F(TaskbarIdentityTest, TooLateOnceSdlVideoRuns) {
  vdk::ui::SDLWindowedAppContext context;
  ASSERT_TRUE(context.Initialize());
  // With video already running the call reports failure, and the next check shows that it does not
  // set the class variable belatedly either.
  EXPECT_FALSE(tavo::desktop::ApplyTaskbarIdentity());
  EXPECT_EQ(SDL_getenv(kClassVariable), nullptr);
  EXPECT_TRUE(capture_.Contains("[core] [info] TAVO taskbar_identity=system_fallback"));
}

using PropertyStoreTest = tavo::test::SdlContextTest;

TEST_F(PropertyStoreTest, EachLiveWindowHasOneStore) {
  EXPECT_EQ(GetPropertyStoreForWindow(nullptr), nullptr);
  auto first = Window::Create(context_, "first", 64, 64);
  auto second = Window::Create(context_, "second", 64, 64);
  ASSERT_TRUE(first && second);
  auto store = GetPropertyStoreForWindow(first->sdl_window());
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(GetPropertyStoreForWindow(first->sdl_window()), store);
  EXPECT_NE(GetPropertyStoreForWindow(second->sdl_window()), store);

  ASSERT_TRUE(store->SetValue(PropertyId::kAppUserModelId, "Some.App"));
  PropertyValue value;
  // Looks the store up again instead of using the one in hand, to show that the value stays with
  // the window.
  ASSERT_TRUE(
      GetPropertyStoreForWindow(first->sdl_window())->GetValue(PropertyId::kAppUserModelId, value));
  EXPECT_EQ(value, "Some.App");
  // A property that was never set still reads successfully. The variable holds "Some.App" from the
  // read above, so finding it empty proves that the call overwrote it.
  ASSERT_TRUE(store->GetValue(PropertyId::kRelaunchCommand, value));
  EXPECT_EQ(value, std::nullopt);
  // Setting an empty value is how a property is removed; reading it afterwards succeeds and gives
  // nothing.
  ASSERT_TRUE(store->SetValue(PropertyId::kAppUserModelId, std::nullopt));
  ASSERT_TRUE(store->GetValue(PropertyId::kAppUserModelId, value));
  EXPECT_EQ(value, std::nullopt);
}

TEST(PropertyStoreLifetimeTest, ALaterWindowNeverInheritsAStore) {
  tavo::test::UseDummySdlDrivers();
  // SDL numbers windows afresh after its video subsystem restarts, so the second window may get
  // the first one's id (and even its address).
  for (int round = 0; round < 2; ++round) {
    // Context and window both live for one round. The window is declared later and so is destroyed
    // first, while its context still exists.
    vdk::ui::SDLWindowedAppContext context;
    ASSERT_TRUE(context.Initialize());
    auto window = Window::Create(context, "window", 64, 64);
    ASSERT_NE(window, nullptr);
    auto store = GetPropertyStoreForWindow(window->sdl_window());
    ASSERT_NE(store, nullptr);
    PropertyValue value;
    ASSERT_TRUE(store->GetValue(PropertyId::kAppUserModelId, value));
    EXPECT_EQ(value, std::nullopt) << "round " << round;
    // Written after the check, as bait for the next round: if round 0's store survived its window,
    // round 1 would read "Round.Value" instead of nothing.
    store->SetValue(PropertyId::kAppUserModelId, "Round.Value");
  }
}

using WindowIconStateTest = tavo::test::SdlContextTest;

TEST_F(WindowIconStateTest, LoadNeedsALiveWindowAPathAndAnIconThatReads) {
  const tavo::test::TempTree temp;
  const fs::path folder = temp.top();
  tavo::test::WriteBinaryFile(folder / "good.ico", tavo::test::SampleIco());
  // A file that exists but does not load as an icon, which is a different failure from the missing
  // file below.
  tavo::test::WriteBinaryFile(folder / "bad.ico", {0, 0, 1, 0, 1, 0});
  auto window = Window::Create(context_, "window", 64, 64);
  ASSERT_NE(window, nullptr);

  WindowIconState state;
  // Each of these four calls breaks one condition and keeps the others good: no window, an empty
  // path, no such file, unreadable content. None of them may leave an icon or a window id behind.
  EXPECT_FALSE(state.Load(nullptr, folder / "good.ico"));
  EXPECT_FALSE(state.Load(window->sdl_window(), fs::path()));
  EXPECT_FALSE(state.Load(window->sdl_window(), folder / "missing.ico"));
  EXPECT_FALSE(state.Load(window->sdl_window(), folder / "bad.ico"));
  EXPECT_EQ(state.icon(), nullptr);
  EXPECT_EQ(state.window_id(), 0u);

  // No launcher beside the icon: the icon counts as set without the relaunch properties.
  ASSERT_TRUE(state.Load(window->sdl_window(), folder / "good.ico"));
  ASSERT_NE(state.icon(), nullptr);
  EXPECT_EQ(state.icon()->w, 48);  // the file's largest image
  EXPECT_EQ(state.window_id(), window->sdl_window_id());
  EXPECT_FALSE(state.applied());

  state.Clear();
  EXPECT_EQ(state.icon(), nullptr);
  EXPECT_EQ(state.window_id(), 0u);
  // Clearing a state that is already empty is allowed.
  state.Clear();
}

}  // namespace
