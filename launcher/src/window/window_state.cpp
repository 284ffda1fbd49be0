/*
 * Maps page numbers to names and control lists, chooses how a row is shown and scales lengths,
 * using nothing but the arguments.
 */
#include "window/window_state.h"

namespace tavo::launcher {

const wchar_t* PageName(int page) {
  switch (page) {
    case kControlsPage:
      return L"controls";
    case kAdvancedPage:
      return L"advanced";
    case kModsPage:
      return L"mods";
    case kCorrectionsPage:
      return L"corrections";
    default:
      return L"settings";
  }
}

// Returns the list itself, so changes made through the reference change the page.
std::vector<HWND>& PageControls(WindowState& window, int page) {
  switch (page) {
    case kControlsPage:
      return window.controlsPageControls;
    case kAdvancedPage:
      return window.advancedPageControls;
    case kModsPage:
      return window.modsPageControls;
    case kCorrectionsPage:
      return window.correctionsPageControls;
    default:
      return window.settingsPageControls;
  }
}

bool IsCheckboxRow(const SettingEntry& row) {
  // The size test also guards the indexing of both choices below.
  if (row.isSlider || row.choices.size() != 2) return false;
  return row.kind == L"preset" || row.group == L"corrections" ||
         (row.choices[0].first == L"off" && row.choices[1].first == L"on");
}

// The reference points into the row and must not outlive it.
const std::wstring& EffectiveGroup(const SettingEntry& row) {
  return row.groupOverride.empty() ? row.group : row.groupOverride;
}

int Scale(const WindowState& window, int length) {
  // MulDiv rounds to the nearest integer: 30 at 120 DPI is 37.5 and gives 38.
  return MulDiv(length, window.dpi, 96);
}

}  // namespace tavo::launcher
