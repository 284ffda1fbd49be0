// DPI, fonts, window size and scrolling: the window keeps a client width of 840 (at 96 DPI),
// sizes itself to its content within the work area or a shorter height the user chose, scrolls
// the page band when the content does not fit, and follows the focus.
#pragma once

#include <windows.h>

namespace tavo::launcher {

// (Re)creates the normal, semibold and title fonts for the window's DPI.
void CreateFonts();
// Gives every control its font.
void ApplyFonts();
// Lays the window out, sizes and places it, sets up the scroll bar; `recentre` centres it on the
// anchor point.
void FitWindowToContent(bool recentre);
// Scrolls the content to offset `y` (clamped); nothing without a scroll bar.
void ScrollContentTo(int y);
// Scrolls a newly focused page control into the visible band.
void KeepFocusInView();
// The work area the window is fitted to: the UI test's override, else that of the nearest monitor.
RECT CurrentWorkArea();
// The centre of a rectangle, each half truncated toward zero.
POINT RectCentre(const RECT& rect);

// The main window's size, move, DPI and scroll messages. True when the message was one of them;
// `result` is then its result.
bool HandleMetricsMessage(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result);

}  // namespace tavo::launcher
