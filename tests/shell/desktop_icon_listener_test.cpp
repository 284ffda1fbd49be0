// The icon listener on a window: what it applies and logs for each installation layout, and how
// closing, re-opening and detaching take the relaunch properties back.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <support/log_capture.h>
#include <support/ui_test_support.h>

#include "desktop/icon_listener.h"
#include "desktop/window_property_store.h"
#include "desktop_ico_builder.h"
#include "platform/files_temp_tree.h"

namespace {

namespace fs = std::filesystem;
using tavo::desktop::GetPropertyStoreForWindow;
using tavo::desktop::IconListener;
using tavo::desktop::IconPathForGameDataRoot;
using tavo::desktop::PropertyId;
using tavo::desktop::PropertyValue;
using vdk::ui::Window;

// A trailing slash must not count as a level of its own: std::filesystem's parent_path only drops
// the slash from "/games/Home/app/game/", which would put the icon inside the game folder. A root
// without a parent gives a relative name.
TEST(IconPathTest, IconLiesInTheParentOfTheGameDataRoot) {
  EXPECT_EQ(IconPathForGameDataRoot("/games/Home/app/game"), "/games/Home/app/play_icon.ico");
  EXPECT_EQ(IconPathForGameDataRoot("/games/Home/app/game/"), "/games/Home/app/play_icon.ico");
  EXPECT_EQ(IconPathForGameDataRoot("/game"), "/play_icon.ico");
  EXPECT_EQ(IconPathForGameDataRoot("game"), "play_icon.ico");
}

enum class Icon { kGood, kMissing, kCorrupt };
enum class Launcher { kFile, kMissing, kFolder };

// Holds a temporary installation, a window and a listener. A test calls Install first and Attach
// second, because attaching already reads the installed files and logs the outcome.
class IconListenerTest : public tavo::test::SdlContextTest {
 protected:
  void SetUp() override {
    // The window is made on the inherited context_, so the base set-up has to run before it.
    SdlContextTest::SetUp();
    fs::create_directories(home_ / "app" / "game");
    window_ = Window::Create(context_, "game", 64, 64);
    ASSERT_NE(window_, nullptr);
  }
  void TearDown() override {
    // The listener was given this window by reference, so it lets go before the window is
    // destroyed. This also runs in tests that have detached already.
    listener_.Detach();
    window_.reset();
  }

  // The kMissing values write nothing. An empty file is enough for the launcher, as it is only
  // looked for and not run, while kFolder puts a directory under the launcher's name.
  void Install(Icon icon, Launcher launcher) {
    const fs::path app = home_ / "app";
    if (icon == Icon::kGood)
      tavo::test::WriteBinaryFile(app / "play_icon.ico", tavo::test::SampleIco());
    // These six bytes are an icon header that promises nine images, with no directory after it.
    if (icon == Icon::kCorrupt)
      tavo::test::WriteBinaryFile(app / "play_icon.ico", {0, 0, 1, 0, 9, 0});
    if (launcher == Launcher::kFile) tavo::test::WriteBinaryFile(app / "tavo_launcher.exe", {});
    if (launcher == Launcher::kFolder) fs::create_directory(app / "tavo_launcher.exe");
  }
  void Attach() { listener_.Attach(*window_, IconPathForGameDataRoot(home_ / "app" / "game")); }

  // Gives an empty optional for a property that is not set; a read that fails is a test failure
  // and not the same as an empty value.
  PropertyValue Property(PropertyId id) const {
    PropertyValue value;
    EXPECT_TRUE(GetPropertyStoreForWindow(window_->sdl_window())->GetValue(id, value));
    return value;
  }

  // The icon messages logged so far, without the "[core] [info] " prefix.
  std::vector<std::string> IconLines() const {
    std::vector<std::string> lines;
    for (const std::string& line : capture_.Lines()) {
      // Cuts whatever the logger put before the message and skips lines without the marker.
      const size_t at = line.find("TAVO ");
      if (at != std::string::npos) lines.push_back(line.substr(at));
    }
    return lines;
  }

  // The order of these members matters: home_ is built from temp_ and level_ from core_.
  // Destruction runs backwards, so the listener goes before the log capture, the window and the
  // folder.
  tavo::test::TempTree temp_;
  const fs::path home_ = temp_ / "Home";
  std::unique_ptr<Window> window_;
  const vdk::LogCategoryId core_ = vdk::RegisterLogCategory("core");
  tavo::test::ScopedLogLevel level_{core_, spdlog::level::info};
  tavo::test::LogCapture capture_;
  IconListener listener_;
};

// The last two fields are the texts expected after the equals signs in the log.
struct LayoutCase {
  const char* name;
  Icon icon;
  Launcher launcher;
  const char* window_icon;
  const char* taskbar_icon;
};

class IconListenerLayoutTest : public IconListenerTest,
                               public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(IconListenerLayoutTest, LogsWhatTheDesktopGets) {
  const LayoutCase& c = GetParam();
  Install(c.icon, c.launcher);
  Attach();
  // The whole list is compared, so the window line must come first and no further icon message may
  // appear.
  EXPECT_EQ(IconLines(),
            (std::vector<std::string>{std::string("TAVO window_icon=") + c.window_icon,
                                      std::string("TAVO taskbar_icon=") + c.taskbar_icon}));
  const bool icon_set = c.icon == Icon::kGood;
  // The window icon needs only a good icon file, but the taskbar properties need the launcher as
  // well. With a folder in the launcher's place, the icon is set and the properties stay empty.
  const bool properties_set = icon_set && c.launcher == Launcher::kFile;
  EXPECT_EQ(listener_.icon_state().icon() != nullptr, icon_set);
  EXPECT_EQ(listener_.icon_state().applied(), properties_set);
  EXPECT_EQ(Property(PropertyId::kAppUserModelId).has_value(), properties_set);
  EXPECT_EQ(Property(PropertyId::kRelaunchCommand).has_value(), properties_set);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, IconListenerLayoutTest,
    ::testing::Values(LayoutCase{"complete", Icon::kGood, Launcher::kFile, "local_package",
                                 "local_package"},
                      LayoutCase{"no_icon", Icon::kMissing, Launcher::kFile, "resource_fallback",
                                 "system_fallback"},
                      LayoutCase{"corrupt_icon", Icon::kCorrupt, Launcher::kFile,
                                 "resource_fallback", "system_fallback"},
                      LayoutCase{"no_launcher", Icon::kGood, Launcher::kMissing, "local_package",
                                 "system_fallback"},
                      LayoutCase{"launcher_is_a_folder", Icon::kGood, Launcher::kFolder,
                                 "local_package", "system_fallback"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(IconListenerTest, RelaunchPropertiesNameTheLauncherAndHome) {
  Install(Icon::kGood, Launcher::kFile);
  Attach();
  // The listener only gets the icon path, so home is found from it: the folder above app, two
  // levels up from the icon file.
  EXPECT_EQ(Property(PropertyId::kRelaunchCommand),
            "\"" + (home_ / "app" / "tavo_launcher.exe").string() + "\" --play --home \"" +
                home_.string() + "\"");
  EXPECT_EQ(Property(PropertyId::kRelaunchIconResource),
            (home_ / "app" / "play_icon.ico").string() + ",0");
  EXPECT_EQ(Property(PropertyId::kRelaunchDisplayNameResource), "Brisko Native");
  EXPECT_EQ(Property(PropertyId::kAppUserModelId), "BriskoNative.Game");
}

TEST_F(IconListenerTest, OpeningAppliesAgainAndClosingTakesTheIconBack) {
  Install(Icon::kGood, Launcher::kFile);
  Attach();
  ASSERT_TRUE(window_->Open());
  // Each application logs a window line and a taskbar line, so two applications make four.
  EXPECT_EQ(IconLines().size(), 4u);  // once when attached, once when the window opened
  EXPECT_TRUE(listener_.icon_state().applied());

  window_->RequestClose();
  EXPECT_FALSE(listener_.icon_state().applied());
  EXPECT_EQ(listener_.icon_state().icon(), nullptr);
  // The store held no values before attaching, so taking them back leaves the properties empty.
  EXPECT_EQ(Property(PropertyId::kAppUserModelId), std::nullopt);
  EXPECT_EQ(Property(PropertyId::kRelaunchCommand), std::nullopt);
}

TEST_F(IconListenerTest, DetachTakesEverythingBackAndStopsListening) {
  Install(Icon::kGood, Launcher::kFile);
  Attach();
  listener_.Detach();
  EXPECT_EQ(listener_.window(), nullptr);
  EXPECT_EQ(listener_.icon_state().window_id(), 0u);
  EXPECT_EQ(Property(PropertyId::kRelaunchCommand), std::nullopt);

  ASSERT_TRUE(window_->Open());  // no longer heard
  // Still the two lines from attaching; had the listener heard the window open, there would be
  // four.
  EXPECT_EQ(IconLines().size(), 2u);
  // Detaching again with nothing attached must do no harm, and TearDown does it once more.
  listener_.Detach();
}

TEST_F(IconListenerTest, AValueSomeoneElseSetSurvivesTheCleanUp) {
  Install(Icon::kGood, Launcher::kFile);
  auto store = GetPropertyStoreForWindow(window_->sdl_window());
  // Set before attaching, this is the old value that has to come back. The icon resource below is
  // changed after attaching, so it no longer matches what the listener wrote and must stay.
  store->SetValue(PropertyId::kRelaunchDisplayNameResource, "Before");
  Attach();
  store->SetValue(PropertyId::kRelaunchIconResource, "Theirs");
  listener_.icon_state().Clear();
  EXPECT_EQ(Property(PropertyId::kRelaunchDisplayNameResource), "Before");
  EXPECT_EQ(Property(PropertyId::kRelaunchIconResource), "Theirs");
  EXPECT_EQ(Property(PropertyId::kAppUserModelId), std::nullopt);
}

}  // namespace
