// The dump's layout lines: geometry of the main window, the pressed page and tab buttons, the
// banner and status texts, and the self-checks of the layout: overlapping controls, controls
// outside the content, footer and restore buttons out of view, and texts that do not fit.
#include <algorithm>
#include <vector>

#include "app_state.h"
#include "ui_test/state_dump.h"
#include "window/window_metrics.h"

namespace tavo::launcher {
namespace {

void Line(std::wstring& text, const std::wstring& key, const std::wstring& value) {
  text += key + L"=" + value + L"\n";
}

// The dump holds one entry per line, so a text with line feeds must be flattened or its second
// line would look like a new entry.
std::wstring LineFeedsAsBlanks(std::wstring text) {
  std::replace(text.begin(), text.end(), L'\n', L' ');
  return text;
}

// A button that was not created reads as "0", the same as one that is not pressed.
std::wstring Checked(HWND button) {
  return button != nullptr && SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED ? L"1" : L"0";
}

// The buffer starts zeroed, so a failed call gives an empty name, which matches no class.
std::wstring ClassOf(HWND window) {
  wchar_t name[32] = {};
  GetClassNameW(window, name, 32);
  return name;
}

// Ignores case because Windows class names do: a control may report "Button" where the code asks
// for "BUTTON".
bool SameClass(const std::wstring& a, const wchar_t* b) {
  return _wcsicmp(a.c_str(), b) == 0;
}

// Maps the rectangle from screen to client coordinates of the window, treating its two corners as
// two points.
RECT ClientRectOf(HWND window, HWND control) {
  RECT rect = {};
  GetWindowRect(control, &rect);
  MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

// Asks the window itself for its scroll bar style, so the answer follows the current state.
bool Scrolling(const WindowState& w) {
  return (GetWindowLongPtrW(w.mainWindow, GWL_STYLE) & WS_VSCROLL) != 0;
}

// Called for every descendant of the main window and returns TRUE in each case, so that the
// enumeration goes on. Only direct children of the main window and of the page window count; the
// inner parts of a control would overlap the control itself. The page window is left out because
// it would overlap everything on it.
BOOL CALLBACK CollectControlRect(HWND window, LPARAM parameter) {
  auto& list = *reinterpret_cast<std::vector<RECT>*>(parameter);
  const WindowState& w = g_app_state.window;
  if (window == w.pageWindow) return TRUE;
  HWND parent = GetParent(window);
  if (parent != w.mainWindow && parent != w.pageWindow) return TRUE;
  RECT rect = ClientRectOf(w.mainWindow, window);
  if (SameClass(ClassOf(window), L"ComboBox")) {
    COMBOBOXINFO info = {};
    info.cbSize = 64;
    GetComboBoxInfo(window, &info);
    // A combo box may report a height that includes its list, so the bottom is taken from the item
    // area: top 100 and item bottom 21 give 124.
    rect.bottom = rect.top + info.rcItem.bottom + 3;
  }
  // While the page scrolls, its controls count only where the band shows them; otherwise one
  // scrolled away would seem to overlap the fixed controls. With a band of 100 to 500, a control
  // at 480 to 520 counts as 480 to 500, and one at 510 to 530 is dropped.
  if (parent == w.pageWindow && Scrolling(w)) {
    rect.top = std::max<LONG>(rect.top, w.bandTop);
    rect.bottom = std::min<LONG>(rect.bottom, w.bandBottom);
    if (rect.bottom <= rect.top) return TRUE;
  }
  if (!IsWindowVisible(window)) return TRUE;
  list.push_back(rect);
  return TRUE;
}

// Gives "1" only when the control is visible and its full height is in view; a control on the page
// must also lie inside the band. A missing control gives "0". Horizontal position is not tested.
std::wstring InView(HWND control, int client_height) {
  const WindowState& w = g_app_state.window;
  if (control == nullptr) return L"0";
  const RECT rect = ClientRectOf(w.mainWindow, control);
  const bool in_band =
      !(GetParent(control) == w.pageWindow && (rect.top < w.bandTop || rect.bottom > w.bandBottom));
  return in_band && rect.top >= 0 && rect.bottom <= client_height && IsWindowVisible(control)
             ? L"1"
             : L"0";
}

// Measures the caption on one line and keeps 8 units at 96 dpi free for the button's edges. At 144
// dpi that is 12 pixels, so a button 150 pixels wide holds a text of up to 138.
bool ButtonClipped(HWND control, const RECT& client, HFONT font) {
  const WindowState& w = g_app_state.window;
  const std::wstring text = DumpWindowText(control, 1024);
  HDC dc = GetDC(control);
  HGDIOBJ previous = SelectObject(dc, font);
  RECT measured = {0, 0, 0, 0};
  DrawTextW(dc, text.c_str(), -1, &measured, DT_CALCRECT | DT_SINGLELINE);
  // The old font must be back in the device context before it is released, because the font
  // belongs to the control.
  SelectObject(dc, previous);
  ReleaseDC(control, dc);
  return measured.right > client.right - MulDiv(8, w.dpi, 96);
}

// Wraps the text at the control's width and compares the resulting height, allowing one pixel
// more: in a control 32 pixels high, 33 passes and 34 is clipped. Ampersands are measured as
// ordinary characters.
bool StaticClipped(HWND control, const RECT& client, HFONT font) {
  const WindowState& w = g_app_state.window;
  const std::wstring text = DumpWindowText(control, 2048);
  HDC dc = GetDC(w.mainWindow);
  HGDIOBJ previous = SelectObject(dc, font);
  RECT measured = {0, 0, client.right, 0};
  DrawTextW(dc, text.c_str(), -1, &measured,
            DT_EDITCONTROL | DT_NOPREFIX | DT_CALCRECT | DT_WORDBREAK);
  SelectObject(dc, previous);
  ReleaseDC(w.mainWindow, dc);
  return measured.bottom > client.bottom + 1;
}

// Checks the controls of the current page and the five page buttons. The result is the count
// followed by the texts, as in "2 Save|Close", or just "0".
std::wstring ClippedTexts() {
  WindowState& w = g_app_state.window;
  std::vector<HWND> candidates = PageControls(w, w.page);
  candidates.insert(candidates.end(),
                    {w.settingsPageButton, w.correctionsPageButton, w.controlsPageButton,
                     w.advancedPageButton, w.modsPageButton});
  int count = 0;
  std::wstring list;
  for (HWND control : candidates) {
    if (!IsWindowVisible(control)) continue;
    const std::wstring class_name = ClassOf(control);
    const std::wstring text = DumpWindowText(control, 1024);
    const bool button = SameClass(class_name, L"BUTTON");
    if (text.empty() || (!button && !SameClass(class_name, L"STATIC"))) continue;
    const LONG style = GetWindowLongW(control, GWL_STYLE);
    // The low four bits hold the button type. Check boxes and radio buttons are skipped unless
    // they look like push buttons, since the margin in ButtonClipped does not allow for their
    // mark.
    const LONG kind = style & 0xF;
    if (button && (kind == BS_AUTOCHECKBOX || kind == BS_AUTORADIOBUTTON) &&
        (style & BS_PUSHLIKE) == 0) {
      continue;
    }
    RECT client = {};
    GetClientRect(control, &client);
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    if (button ? ButtonClipped(control, client, font) : StaticClipped(control, client, font)) {
      ++count;
      if (!list.empty()) list += L'|';
      list += text;
    }
  }
  return std::to_wstring(count) + (list.empty() ? L"" : L" " + list);
}

}  // namespace

// Writes its lines in a fixed order from the live windows and the stored layout numbers, so the
// layout has to be up to date when it is called.
void AppendLayoutChecks(std::wstring& text) {
  const SettingsAppState& state = g_app_state;
  const WindowState& w = state.window;
  Line(text, L"layout_text", L"");
  Line(text, L"controls_note", DumpWindowText(w.keyHelp, 4096));
  Line(text, L"advanced_visible", IsWindowVisible(w.openFolderButton) ? L"1" : L"0");
  // Five digits in the order settings, controls, advanced, mods, corrections: "01000" means the
  // controls page button is pressed.
  Line(text, L"page_buttons",
       Checked(w.settingsPageButton) + Checked(w.controlsPageButton) +
           Checked(w.advancedPageButton) + Checked(w.modsPageButton) +
           Checked(w.correctionsPageButton));
  Line(text, L"tab_buttons", Checked(w.keyboardTabButton) + Checked(w.controllerTabButton));
  Line(text, L"banner", LineFeedsAsBlanks(DumpWindowText(w.installStatusLabel, 4096)));
  Line(text, L"status", LineFeedsAsBlanks(DumpWindowText(w.statusLine, 4096)));

  RECT client = {};
  GetClientRect(w.mainWindow, &client);
  Line(text, L"client",
       std::to_wstring(client.right) + L"x" + std::to_wstring(client.bottom) + L" dpi=" +
           std::to_wstring(w.dpi));

  RECT window_rect = {};
  GetWindowRect(w.mainWindow, &window_rect);
  RECT work = w.workAreaOverride;
  // A work area set in the window state takes precedence; the monitor nearest to the window is
  // asked only when that one is empty.
  if (IsRectEmpty(&work)) {
    MONITORINFO info = {};
    info.cbSize = sizeof(info);
    GetMonitorInfoW(MonitorFromWindow(w.mainWindow, MONITOR_DEFAULTTONEAREST), &info);
    work = info.rcWork;
  }
  const POINT centre = RectCentre(window_rect);
  Line(text, L"window",
       RectText(window_rect) + L" work=" + RectText(work) + L" centre=" +
           std::to_wstring(centre.x) + L"," + std::to_wstring(centre.y) + L" anchor=" +
           std::to_wstring(w.anchor.x) + L"," + std::to_wstring(w.anchor.y) + L" user_placed=" +
           (w.userPlaced ? L"1" : L"0") + L" scroll=" + (Scrolling(w) ? L"1" : L"0"));

  // Both checks below use this one list. The enumeration finishes before the call returns, so
  // passing the address of a local is fine.
  std::vector<RECT> rects;
  EnumChildWindows(w.mainWindow, CollectControlRect, reinterpret_cast<LPARAM>(&rects));
  size_t outside = 0;
  for (const RECT& r : rects) {
    // The limits move with the scroll position. With 900 of content, scrolled by 200 in a client
    // height of 600, the bottom limit is 700 and the top limit -200, so controls that are merely
    // scrolled away are not counted.
    if (r.right > client.right ||
        r.bottom > std::max(w.contentHeight - w.scrollY, static_cast<int>(client.bottom)) ||
        r.left < 0 || r.top < -w.scrollY) {
      ++outside;
    }
  }
  size_t overlaps = 0;
  for (size_t i = 0; i < rects.size(); ++i) {
    // Starting after i visits each pair once. An overlap must reach two pixels both ways, so
    // neighbours that share an edge or a single pixel row do not count.
    for (size_t j = i + 1; j < rects.size(); ++j) {
      RECT overlap = {};
      if (IntersectRect(&overlap, &rects[i], &rects[j]) && overlap.bottom - overlap.top >= 2 &&
          overlap.right - overlap.left >= 2) {
        ++overlaps;
      }
    }
  }
  Line(text, L"controls",
       std::to_wstring(rects.size()) + L" overlaps=" + std::to_wstring(overlaps) + L" outside=" +
           std::to_wstring(outside));

  // The tab decides which restore button matters. On other pages the field is "-", which keeps
  // "not applicable" apart from the "0" of a button out of view.
  HWND restore = w.controlsTab == kControllerTab ? w.restorePadButton : w.restoreKeysButton;
  const std::wstring restore_field =
      w.page == kControlsPage && restore != nullptr ? InView(restore, client.bottom) : L"-";
  text += L"in_view=save:" + InView(w.saveButton, client.bottom) + L" play:" +
          InView(w.playButton, client.bottom) + L" close:" + InView(w.closeButton, client.bottom) +
          L" restore:" + restore_field + L" band=" + std::to_wstring(w.bandTop) + L"," +
          std::to_wstring(w.bandBottom) + L" content=" + std::to_wstring(w.contentHeight) +
          L" scroll_y=" + std::to_wstring(w.scrollY) + L"\n";
  Line(text, L"text_clipped", ClippedTexts());
}

}  // namespace tavo::launcher
