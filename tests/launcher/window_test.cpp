// The Settings window in this process: the DPI change of a monitor, the guard against nested mods
// commands, and the checks on what the window opens and writes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ui_test/test_files.h"
#include "window/commands.h"
#include "window/mods_page.h"
#include "window_test_support.h"

namespace tavo::launcher {
namespace {

class WindowTest : public test::SettingsWindowTest {
 protected:
  static int ClientWidth() {
    RECT client = {};
    GetClientRect(g_app_state.window.mainWindow, &client);
    return client.right;
  }

  static int FontHeight(HFONT font) {
    LOGFONTW log = {};
    GetObjectW(font, sizeof(log), &log);
    return log.lfHeight < 0 ? -log.lfHeight : log.lfHeight;
  }
};

TEST_F(WindowTest, DpiChangeRefitsTheWindowAroundTheSuggestedRectangle) {
  WindowState& w = g_app_state.window;
  ASSERT_EQ(w.dpiOverride, 0);
  ASSERT_EQ(w.dpi, 96);
  const int normal_height = FontHeight(w.fontNormal);
  RECT suggested = {100, 50, 1400, 750};
  SendMessageW(w.mainWindow, WM_DPICHANGED, MAKEWPARAM(144, 144),
               reinterpret_cast<LPARAM>(&suggested));
  EXPECT_EQ(w.dpi, 144);
  EXPECT_NEAR(ClientWidth(), 1260, 4);
  EXPECT_GT(FontHeight(w.fontNormal), normal_height);
  EXPECT_EQ(w.anchor.x, 750);
  EXPECT_EQ(w.anchor.y, 400);
}

TEST_F(WindowTest, DpiChangeIsIgnoredWhileTheDpiIsForced) {
  WindowState& w = g_app_state.window;
  w.dpiOverride = 120;
  RECT before = {};
  GetWindowRect(w.mainWindow, &before);
  HFONT font = w.fontNormal;
  RECT suggested = {0, 0, 1300, 900};
  SendMessageW(w.mainWindow, WM_DPICHANGED, MAKEWPARAM(144, 144),
               reinterpret_cast<LPARAM>(&suggested));
  RECT after = {};
  GetWindowRect(w.mainWindow, &after);
  EXPECT_EQ(w.dpi, 96);
  EXPECT_EQ(w.fontNormal, font);
  EXPECT_TRUE(EqualRect(&before, &after));
}

// A mods command pumps window messages while the script runs; a click that arrives meanwhile must
// not start a second command on rows that are being rebuilt.
TEST_F(WindowTest, NoModsCommandStartsWhileOneRuns) {
  UseScenario(L"ui\\window.scenario");
  RefreshModList(L"font-pack");
  ASSERT_EQ(RecordedRuns().size(), 1u);  // the list
  g_app_state.modsBusy = true;
  for (int id : {kModToggleId, kModUpId, kModDownId, kModRemoveId, kModsListId})
    SendMessageW(g_app_state.window.mainWindow, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
  EXPECT_EQ(RecordedRuns().size(), 1u);

  g_app_state.modsBusy = false;
  SendMessageW(g_app_state.window.mainWindow, WM_COMMAND, MAKEWPARAM(kModToggleId, BN_CLICKED), 0);
  const auto runs = RecordedRuns();
  ASSERT_EQ(runs.size(), 3u);  // the action, then the list again
  EXPECT_EQ(runs[1].at(2), L"disable");
  EXPECT_FALSE(g_app_state.modsBusy);
}

TEST(OpenFolderTest, OnlyAnExistingAbsoluteFolderIsOpened) {
  const test::TempFolder folder;
  const std::wstring file = folder.WriteFile(L"play.exe", "MZ");
  const struct {
    std::wstring path;
    bool opened;
  } cases[] = {
      {folder.path(), true},
      {file, false},                           // a program
      {L"https://example.com/brisko", false},  // an address
      {L"tools", false},                       // relative to wherever the app runs
      {folder.Child(L"missing"), false},
      {L"\\\\?\\" + folder.path(), false},  // device namespace
      {L"", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsFolderToOpen(c.path), c.opened) << test::ToUtf8(c.path);
}

TEST(OutputFileNameTest, NamesStayInsideTheOutputFolder) {
  const struct {
    const wchar_t* name;
    bool accepted;
  } cases[] = {
      {L"settings96", true},  {L"shots\\keys", true},
      {L"shots/keys", true},  {L"", false},
      {L"..\\up", false},     {L"shots\\..\\..\\up", false},
      {L"a/../../up", false}, {L"C:\\x", false},
      {L"C:x", false},        {L"\\\\server\\share\\x", false},
      {L"/tmp/x", false},     {L"dump:stream", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsOutputFileName(c.name), c.accepted) << test::ToUtf8(c.name);
}

}  // namespace
}  // namespace tavo::launcher
