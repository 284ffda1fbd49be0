// Option rows and profiles: the working values behind the rows, the profile rules for Vanilla, HD+
// and Custom, the rows' control states, taking a loaded model into the window, and the immediate
// change of the interface language.
#pragma once

#include <string>

#include <windows.h>

namespace tavo::launcher {

// The profile radio button `profile` (0 Vanilla, 1 HD+, 2 Custom) was chosen.
void SelectProfile(int profile);
// A WM_COMMAND from the control of setting row `row`.
void OptionRowCommand(int row, int code);
// A WM_HSCROLL from a trackbar; false when it is not a slider row's trackbar.
bool OnSliderMoved(HWND trackbar);
// After every change of a working value: unsaved, refreshed, said so.
void MarkSettingsChanged();
// Sets every row's control, the profile buttons, Save and the Corrections profile note.
void RefreshSettingsPage();
// Takes the loaded settings model into the window.
void RefreshFromModel();
// Changes the interface language through the settings script and rebuilds the controls. True when
// nothing had to be done or the change applied.
bool ApplyOptionNow(const std::wstring& language);

}  // namespace tavo::launcher
