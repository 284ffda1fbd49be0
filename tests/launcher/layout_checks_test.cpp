// The state dump's layout self-checks fed bad layouts: controls that overlap or lie outside the
// content, and button texts too wide for their buttons. Every child of the window but the ones a
// case places is hidden, so the checks see only those.
#include <map>
#include <ostream>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "launcher_test_support.h"
#include "ui_test/state_dump.h"
#include "window_test_support.h"

namespace tavo::launcher {
namespace {

class LayoutChecksTest : public test::SettingsWindowTest {
 protected:
  void SetUp() override {
    SettingsWindowTest::SetUp();
    ShowWindow(main_window(), SW_SHOWNOACTIVATE);
    EnumChildWindows(main_window(), HideChild, 0);
  }

  // Shows the control at the rectangle, in the main window's client coordinates.
  static void Place(HWND control, const RECT& rect) {
    SetWindowPos(control, nullptr, rect.left, rect.top, rect.right - rect.left,
                 rect.bottom - rect.top, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  }

  // The layout lines of the dump by key.
  static std::map<std::string, std::string> Checks() {
    std::wstring text;
    AppendLayoutChecks(text);
    std::map<std::string, std::string> lines;
    for (const std::string& line : test::OutputLines(test::ToUtf8(text))) {
      const size_t equals = line.find('=');
      if (equals != std::string::npos) lines[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return lines;
  }

  // The width the button's text takes in its font, as the check measures it.
  static int TextWidth(HWND button) {
    const std::wstring text = DumpWindowText(button, 1024);
    HDC dc = GetDC(button);
    HGDIOBJ previous =
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(button, WM_GETFONT, 0, 0)));
    RECT measured = {0, 0, 0, 0};
    DrawTextW(dc, text.c_str(), -1, &measured, DT_CALCRECT | DT_SINGLELINE);
    SelectObject(dc, previous);
    ReleaseDC(button, dc);
    return measured.right;
  }

 private:
  static BOOL CALLBACK HideChild(HWND child, LPARAM) {
    ShowWindow(child, SW_HIDE);
    return TRUE;
  }
};

// Two buttons: Save at a fixed place, Close moved against it.
struct OverlapCase {
  const char* name;
  RECT close;
  const char* controls;  // the dump's "controls=" value
};

void PrintTo(const OverlapCase& row, std::ostream* out) {
  *out << row.name;
}

class LayoutOverlapTest : public LayoutChecksTest,
                          public ::testing::WithParamInterface<OverlapCase> {};

constexpr RECT kSave = {100, 100, 180, 130};

TEST_P(LayoutOverlapTest, CountsPairsOverlappingByTwoPixelsEachWayAndControlsOutside) {
  Place(g_app_state.window.saveButton, kSave);
  Place(g_app_state.window.closeButton, GetParam().close);
  EXPECT_EQ(Checks()["controls"], GetParam().controls);
}

INSTANTIATE_TEST_SUITE_P(
    Placements, LayoutOverlapTest,
    ::testing::Values(OverlapCase{"Apart", {300, 100, 380, 130}, "2 overlaps=0 outside=0"},
                      OverlapCase{"SharingAnEdge", {180, 100, 260, 130}, "2 overlaps=0 outside=0"},
                      OverlapCase{"OnePixelWide", {179, 100, 259, 130}, "2 overlaps=0 outside=0"},
                      OverlapCase{"OnePixelHigh", {100, 129, 180, 159}, "2 overlaps=0 outside=0"},
                      OverlapCase{"TwoByTwo", {178, 128, 258, 158}, "2 overlaps=1 outside=0"},
                      OverlapCase{"OnTop", kSave, "2 overlaps=1 outside=0"},
                      OverlapCase{"LeftOfTheClient", {-1, 200, 79, 230}, "2 overlaps=0 outside=1"}),
    [](const ::testing::TestParamInfo<OverlapCase>& row) { return std::string(row.param.name); });

struct ClippedCase {
  const char* name;
  int spare;  // the button's width minus its text's width
  const char* clipped;
};

void PrintTo(const ClippedCase& row, std::ostream* out) {
  *out << row.name;
}

class LayoutClippedTextTest : public LayoutChecksTest,
                              public ::testing::WithParamInterface<ClippedCase> {};

// The margin at 96 DPI is 8 pixels.
TEST_P(LayoutClippedTextTest, AButtonTextClippedUnlessItLeavesTheMargin) {
  HWND button = g_app_state.window.settingsPageButton;
  SetWindowTextW(button, L"A page button with a long caption");
  Place(button, {10, 10, 10 + TextWidth(button) + GetParam().spare, 40});
  EXPECT_EQ(Checks()["text_clipped"], GetParam().clipped);
}

INSTANTIATE_TEST_SUITE_P(
    Captions, LayoutClippedTextTest,
    ::testing::Values(ClippedCase{"WideEnough", 8, "0"},
                      ClippedCase{"OnePixelShort", 7, "1 A page button with a long caption"},
                      ClippedCase{"FarTooNarrow", -40, "1 A page button with a long caption"}),
    [](const ::testing::TestParamInfo<ClippedCase>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace tavo::launcher
