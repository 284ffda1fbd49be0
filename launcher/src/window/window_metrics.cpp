/*
 * Fits the main window to its laid-out content and keeps the scroll offset within range, working
 * on the window state in g_app_state. Size and DPI messages lead to FitWindowToContent, wheel and
 * scroll bar messages to ScrollContentTo, and both call LayoutWindow to place the controls for the
 * new values. The inResize flag marks the code's own resizing, so that the WM_SIZE it causes is
 * not taken for the user's. Fonts depend on the DPI, so a DPI change rebuilds and applies them
 * before the content is measured again.
 */
#include "window/window_metrics.h"

#include <algorithm>

#include "app_state.h"
#include "window/layout.h"

namespace tavo::launcher {
namespace {

constexpr int kClientWidth = 840;
constexpr int kMinimumDragHeight = 360;
constexpr int kWheelStep = 40;
constexpr int kLineStep = 30;
constexpr int kFocusMargin = 4;
constexpr UINT kNonClientMetricsSize = 504;

// Looks the export up at run time, so the program still loads on a Windows that lacks it; callers
// must handle null.
template <typename Function>
Function User32Function(const char* name) {
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  if (user32 == nullptr) return nullptr;
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(user32, name)));
}

void DeleteFont(HFONT& font) {
  if (font != nullptr) DeleteObject(font);
  font = nullptr;
}

int ClientHeight(HWND window) {
  RECT client = {};
  GetClientRect(window, &client);
  return client.bottom;
}

bool HasVerticalScrollBar(HWND window) {
  return (GetWindowLongPtrW(window, GWL_STYLE) & WS_VSCROLL) != 0;
}

RECT WindowToClient(HWND window, HWND control) {
  RECT rect = {};
  GetWindowRect(control, &rect);
  // With a count of 2 the rectangle is converted as two points, from screen to client coordinates.
  MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

// The rectangle of the window for a client rectangle, at the window's DPI where the system can.
RECT OuterRect(const RECT& client, DWORD style, int dpi) {
  using AdjustForDpi = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
  static const auto adjust_for_dpi = User32Function<AdjustForDpi>("AdjustWindowRectExForDpi");
  RECT rect = client;
  if (adjust_for_dpi == nullptr || !adjust_for_dpi(&rect, style, FALSE, 0, static_cast<UINT>(dpi)))
    AdjustWindowRectEx(&rect, style, FALSE, 0);
  return rect;
}

// Takes an absolute offset, not a distance. With content 900 and client height 600 the limit is
// 300, so 350 becomes 300.
void ScrollBy(int position) {
  const WindowState& w = g_app_state.window;
  const int limit = std::max(0, w.contentHeight - ClientHeight(w.mainWindow));
  ScrollContentTo(std::max(0, std::min(position, limit)));
}

LRESULT OnSizing(WPARAM edge, RECT& dragged) {
  const WindowState& w = g_app_state.window;
  RECT current = {};
  GetWindowRect(w.mainWindow, &current);
  // Left and right are pinned to the current window, so a drag can change only the height.
  dragged.left = current.left;
  dragged.right = current.right;
  const int minimum = Scale(w, kMinimumDragHeight);
  if (dragged.bottom - dragged.top < minimum) {
    // The dragged edge gives way and the opposite one stays put. At 144 DPI the minimum is 360 *
    // 144 / 96 = 540.
    if (edge == WMSZ_TOP || edge == WMSZ_TOPLEFT || edge == WMSZ_TOPRIGHT) {
      dragged.top = dragged.bottom - minimum;
    } else {
      dragged.bottom = dragged.top + minimum;
    }
  }
  return TRUE;
}

void OnExitSizeMove() {
  SettingsAppState& state = g_app_state;
  WindowState& w = state.window;
  RECT rect = {};
  GetWindowRect(w.mainWindow, &rect);
  // windowRect is the last rectangle recorded here or by FitWindowToContent; when nothing differs,
  // the anchor and userPlaced stay as they are.
  if (EqualRect(&rect, &w.windowRect)) return;
  w.windowRect = rect;
  w.anchor = RectCentre(rect);
  w.userPlaced = true;
  if (state.uiTestRunning) {
    state.uiTestEvents.push_back(L"moved: anchor " + std::to_wstring(w.anchor.x) + L"," +
                                 std::to_wstring(w.anchor.y));
  }
}

}  // namespace

POINT RectCentre(const RECT& rect) {
  return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

RECT CurrentWorkArea() {
  const WindowState& w = g_app_state.window;
  if (!IsRectEmpty(&w.workAreaOverride)) return w.workAreaOverride;
  MONITORINFO info = {};
  info.cbSize = sizeof(info);
  GetMonitorInfoW(MonitorFromWindow(w.mainWindow, MONITOR_DEFAULTTONEAREST), &info);
  return info.rcWork;
}

// Controls keep the deleted handles until ApplyFonts sends them the new ones, so once controls
// exist it must follow.
void CreateFonts() {
  WindowState& w = g_app_state.window;
  DeleteFont(w.fontNormal);
  DeleteFont(w.fontSemibold);
  DeleteFont(w.fontTitle);

  using ParametersForDpi = BOOL(WINAPI*)(UINT, UINT, PVOID, UINT, UINT);
  static const auto parameters_for_dpi =
      User32Function<ParametersForDpi>("SystemParametersInfoForDpi");
  NONCLIENTMETRICSW metrics = {};
  metrics.cbSize = kNonClientMetricsSize;
  if (parameters_for_dpi == nullptr ||
      !parameters_for_dpi(SPI_GETNONCLIENTMETRICS, kNonClientMetricsSize, &metrics, 0,
                          static_cast<UINT>(w.dpi))) {
    metrics = {};
    metrics.cbSize = kNonClientMetricsSize;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, kNonClientMetricsSize, &metrics, 0);
    HDC screen = GetDC(nullptr);
    const int screen_dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    // These metrics are for the screen's DPI, so the height is converted: -12 at 96 becomes -18
    // for a window at 144.
    metrics.lfMessageFont.lfHeight =
        MulDiv(metrics.lfMessageFont.lfHeight, w.dpi, screen_dpi > 0 ? screen_dpi : 96);
  }
  LOGFONTW font = metrics.lfMessageFont;
  w.fontNormal = CreateFontIndirectW(&font);
  font.lfWeight = FW_SEMIBOLD;
  w.fontSemibold = CreateFontIndirectW(&font);
  font.lfHeight = font.lfHeight * 3 / 2;
  w.fontTitle = CreateFontIndirectW(&font);
}

// The enumeration also reaches nested children, such as those inside the page window. The title
// and headings get the normal font first, so their own fonts must be sent afterwards.
void ApplyFonts() {
  const WindowState& w = g_app_state.window;
  EnumChildWindows(
      w.mainWindow,
      [](HWND child, LPARAM font) -> BOOL {
        SendMessageW(child, WM_SETFONT, static_cast<WPARAM>(font), TRUE);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(w.fontNormal));
  SendMessageW(w.titleLabel, WM_SETFONT, reinterpret_cast<WPARAM>(w.fontTitle), TRUE);
  for (const auto& [name, heading] : w.namedHeaders)
    SendMessageW(heading, WM_SETFONT, reinterpret_cast<WPARAM>(w.fontSemibold), TRUE);
}

void FitWindowToContent(bool recentre) {
  WindowState& w = g_app_state.window;
  if (!IsWindow(w.mainWindow)) return;
  // SetWindowPos sends WM_SIZE before it returns; without the flag that message would record a
  // user height and enter this function again.
  w.inResize = true;
  w.contentHeight = LayoutWindow();

  DWORD style = static_cast<DWORD>(GetWindowLongPtrW(w.mainWindow, GWL_STYLE)) & ~WS_VSCROLL;
  const RECT outer = OuterRect({0, 0, Scale(w, kClientWidth), w.contentHeight}, style, w.dpi);
  const RECT work = CurrentWorkArea();
  const int work_height = work.bottom - work.top;
  w.naturalHeight = outer.bottom - outer.top;
  // With a work height of 1040 and a natural height of 900, a userHeight of 600 gives a limit of
  // 600 and a scroll bar; a userHeight of 0 gives 1040 and none.
  const int limit = w.userHeight > 0 && w.userHeight < work_height ? w.userHeight : work_height;

  int width = outer.right - outer.left;
  int height = w.naturalHeight;
  if (w.naturalHeight > limit) {
    // The outer rectangle leaves no room for a scroll bar, so its width is added rather than taken
    // from the client area.
    width += GetSystemMetrics(SM_CXVSCROLL);
    style |= WS_VSCROLL;
    height = limit;
  }
  SetWindowLongPtrW(w.mainWindow, GWL_STYLE, static_cast<LONG_PTR>(style));

  int x = 0;
  int y = 0;
  if (recentre) {
    x = w.anchor.x - width / 2;
    y = w.anchor.y - height / 2;
  } else {
    RECT current = {};
    GetWindowRect(w.mainWindow, &current);
    x = current.left;
    y = current.top;
  }
  // The left and top limits are applied last, so they win when the window is larger than the work
  // area: width 1100 in 0 to 1000 gives x = 0.
  x = std::max<int>(work.left, std::min<int>(work.right - width, x));
  y = std::max<int>(work.top, std::min<int>(work.bottom - height, y));
  // SWP_FRAMECHANGED makes the system recompute the frame, which the style change above needs to
  // take effect.
  SetWindowPos(w.mainWindow, nullptr, x, y, width, height,
               SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED | SWP_NOCOPYBITS);
  GetWindowRect(w.mainWindow, &w.windowRect);

  if ((style & WS_VSCROLL) != 0) {
    const int client_height = ClientHeight(w.mainWindow);
    w.scrollY = std::max(0, std::min(w.scrollY, w.contentHeight - client_height));
    SCROLLINFO info = {};
    info.cbSize = sizeof(info);
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    // The highest thumb position is nMax - nPage + 1, so content 900 and client height 600 give
    // 300, the same limit ScrollContentTo uses.
    info.nMax = w.contentHeight - 1;
    info.nPage = static_cast<UINT>(std::max(0, client_height));
    info.nPos = w.scrollY;
    SetScrollInfo(w.mainWindow, SB_VERT, &info, TRUE);
  } else {
    w.scrollY = 0;
  }
  // The first layout supplied the content height; this one places the controls for the final
  // client size and scroll offset.
  LayoutWindow();
  w.inResize = false;
}

void ScrollContentTo(int y) {
  WindowState& w = g_app_state.window;
  const int limit = std::max(0, w.contentHeight - ClientHeight(w.mainWindow));
  const int position = std::max(0, std::min(limit, y));
  if (position == w.scrollY || !HasVerticalScrollBar(w.mainWindow)) return;
  w.scrollY = position;
  SetScrollPos(w.mainWindow, SB_VERT, position, TRUE);
  LayoutWindow();
  InvalidateRect(w.mainWindow, nullptr, TRUE);
}

void KeepFocusInView() {
  WindowState& w = g_app_state.window;
  HWND focus = GetFocus();
  // Acts only when the focus changes, so the user can scroll the focused control out of view
  // without being pulled back.
  if (focus == w.lastFocusSeen) return;
  w.lastFocusSeen = focus;
  if (focus == nullptr || !IsChild(w.mainWindow, focus) || !HasVerticalScrollBar(w.mainWindow))
    return;
  HWND control = focus;
  // Climbs to the direct child of the page window, because the page lists are searched for that
  // one. Focus outside the page window ends in null.
  while (control != nullptr && GetParent(control) != w.pageWindow)
    control = GetParent(control);
  if (control == nullptr) return;
  const std::vector<HWND>& list = PageControls(w, w.page);
  if (std::find(list.begin(), list.end(), control) == list.end()) return;
  const RECT rect = WindowToClient(w.mainWindow, control);
  const int margin = Scale(w, kFocusMargin);
  if (rect.top < w.bandTop + margin) {
    // With bandTop 100, margin 4, scrollY 200 and rect.top 80 the target is 176, which moves the
    // control down 24 to 104.
    ScrollContentTo(w.scrollY + rect.top - w.bandTop - margin);
  } else if (rect.bottom > w.bandBottom - margin) {
    ScrollContentTo(rect.bottom + w.scrollY - w.bandBottom + margin);
  }
}

bool HandleMetricsMessage(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) {
  WindowState& w = g_app_state.window;
  result = 0;
  switch (message) {
    case WM_SIZE:
      if (wparam == SIZE_RESTORED && !w.inResize && IsWindow(w.mainWindow)) {
        RECT rect = {};
        GetWindowRect(w.mainWindow, &rect);
        const int height = rect.bottom - rect.top;
        // A height at or above the natural one clears the choice, so the window follows its
        // content again: with natural height 700, 500 is kept but 800 becomes 0.
        w.userHeight = height < w.naturalHeight ? height : 0;
        FitWindowToContent(false);
      }
      return true;
    case WM_SIZING:
      result = OnSizing(wparam, *reinterpret_cast<RECT*>(lparam));
      return true;
    case WM_EXITSIZEMOVE:
      OnExitSizeMove();
      return true;
    case WM_DPICHANGED: {
      if (w.dpiOverride != 0) return true;
      w.dpi = HIWORD(wparam);
      CreateFonts();
      ApplyFonts();
      const RECT suggested = *reinterpret_cast<const RECT*>(lparam);
      w.inResize = true;
      // Moving to the suggested place first lets CurrentWorkArea find the new monitor when the
      // window is fitted below.
      SetWindowPos(w.mainWindow, nullptr, suggested.left, suggested.top,
                   suggested.right - suggested.left, suggested.bottom - suggested.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      w.inResize = false;
      w.anchor = RectCentre(suggested);
      FitWindowToContent(true);
      RedrawWindow(w.mainWindow, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
      return true;
    }
    case WM_MOUSEWHEEL: {
      // The wheel delta is signed, hence the cast. At 96 DPI one notch up (120) lowers the offset
      // by 40; multiplying before dividing lets partial notches count.
      const int delta = static_cast<short>(HIWORD(wparam));
      ScrollBy(w.scrollY + delta * Scale(w, kWheelStep) / -120);
      return true;
    }
    case WM_VSCROLL: {
      const int client_height = ClientHeight(w.mainWindow);
      int position = w.scrollY;
      switch (LOWORD(wparam)) {
        case SB_LINEUP:
          position -= Scale(w, kLineStep);
          break;
        case SB_LINEDOWN:
          position += Scale(w, kLineStep);
          break;
        case SB_PAGEUP:
          position -= client_height;
          break;
        case SB_PAGEDOWN:
          position += client_height;
          break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK:
          position = HIWORD(wparam);
          break;
        default:
          break;
      }
      ScrollBy(position);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace tavo::launcher
