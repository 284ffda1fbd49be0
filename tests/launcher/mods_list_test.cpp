// The Mods page's list in the Settings window: one line per mod with its position, its on/off tag,
// name, version and state word, for every combination of switched on or off and the script's
// state.
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "window/mods_page.h"
#include "window_test_support.h"

namespace tavo::launcher {
namespace {

class ModsListTest : public test::SettingsWindowTest {
 protected:
  static std::vector<std::wstring> ListLines() {
    HWND list = g_app_state.window.modsList;
    std::vector<std::wstring> lines;
    const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      std::wstring line(static_cast<size_t>(SendMessageW(list, LB_GETTEXTLEN, i, 0)), L'\0');
      SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(line.data()));
      lines.push_back(line);
    }
    return lines;
  }
};

// "active" whatever the switch says; otherwise "not applied" for a mod that is on and "off" for
// one that is off, whatever else the script reports.
TEST_F(ModsListTest, EachLineEndsWithTheStateWordOfItsMod) {
  UseScenario(L"mods_list_states.scenario");
  RefreshModList(L"");
  EXPECT_THAT(
      ListLines(),
      ::testing::ElementsAre(
          L"1.  [on]   Alpha  1.0  -  active", L"2.  [off]  Beta  1.1  -  active",
          L"3.  [on]   Gamma  1.2  -  not applied", L"4.  [on]   Delta  1.3  -  not applied",
          L"5.  [on]   Eta  1.4  -  not applied", L"6.  [off]  Epsilon  1.5  -  off",
          L"7.  [off]  Zeta  1.6  -  off", L"8.  [off]  Theta  1.7  -  off"));
}

}  // namespace
}  // namespace tavo::launcher
