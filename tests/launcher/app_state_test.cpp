// The process-wide state as the process entry finds it.
#include "app_state.h"

#include <gtest/gtest.h>

namespace tavo::launcher {
namespace {

TEST(AppStateTest, StartsWithNoCaptureAndTheVanillaBase) {
  const SettingsAppState fresh;
  EXPECT_EQ(fresh.keyCaptureRow, -1);
  EXPECT_EQ(fresh.keyCaptureSlot, 0);
  EXPECT_EQ(fresh.padCaptureRow, -1);
  EXPECT_EQ(fresh.editCustomBase, L"vanilla");
  EXPECT_EQ(fresh.editProfileIndex, 0);
  EXPECT_EQ(fresh.window.dpi, 96);
  EXPECT_EQ(fresh.window.dpiOverride, 0);
  EXPECT_EQ(fresh.window.mainWindow, nullptr);
  EXPECT_EQ(fresh.window.page, kSettingsPage);
  EXPECT_EQ(fresh.model.language, L"en");
  EXPECT_TRUE(fresh.homeFolder.empty() && fresh.pythonPath.empty() && fresh.toolsFolder.empty() &&
              fresh.releasesFolder.empty());
  EXPECT_FALSE(fresh.unsavedChanges || fresh.uiTestRunning || fresh.window.statusIsError ||
               fresh.window.installStatusIsError || fresh.modListLoaded || fresh.modsBusy);
}

// The globals exist before any test code runs: English and no translations until a model is read.
TEST(AppStateTest, GlobalsAreReadyBeforeTheEntry) {
  EXPECT_EQ(g_ui_language, L"en");
  EXPECT_TRUE(g_ui_text_map.empty());
  EXPECT_EQ(g_app_state.keyCaptureRow, -1);
  EXPECT_EQ(g_app_state.model.language, L"en");
}

}  // namespace
}  // namespace tavo::launcher
