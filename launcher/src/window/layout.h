// One layout pass places every control for the current page, tab, DPI and scroll offset, shows the
// current page's controls, hides the others, checks the page and tab buttons, and returns the
// height the content needs. Lengths are 96-DPI numbers, each scaled on its own.
#pragma once

#include <set>

#include <windows.h>

namespace tavo::launcher {

// Lays out the whole window; returns content bottom + footer height in pixels. Writes bandTop and
// bandBottom.
int LayoutWindow();

// The height of the control's text wrapped at `width` (one line for an empty text).
int MeasureTextHeight(HWND control, HFONT font, int width);

// The running pass, as the page layouts see it.
struct LayoutPass {
  HDWP pageBatch = nullptr;
  int margin = 0;        // M
  int contentWidth = 0;  // CW
  int rowHeight = 0;     // R
  std::set<HWND> hidden;
};

// Places a page control at content position (x, y) in the page batch; nothing for a null handle.
void PlacePageControl(LayoutPass& pass, HWND control, int x, int y, int width, int height);
// y at which a control of height h is centred in a row starting at y.
int CentredInRow(const LayoutPass& pass, int y, int height);

// The Controls page from `page_start`; returns its content bottom.
int LayoutControlsPage(LayoutPass& pass, int page_start);

}  // namespace tavo::launcher
