/*
 * Creates the main window, runs its messages and hands them to the code that owns each page, with
 * g_app_state as the state they share. CreateMainWindow builds everything while the window is
 * still hidden, and RunMainMessageLoop then shows it. A queued message is offered first to the
 * capture code, then to the dialog keyboard handling, and is dispatched only if neither takes it.
 * Page windows pass their controls' notifications up, so MainWndProc handles them in one place.
 * Losing activation ends captures and stores the focus, which WM_SETFOCUS puts back.
 */
#include "window/main_window.h"

#include <algorithm>

#include <commctrl.h>

#include "app_state.h"
#include "command_line.h"
#include "localized_text.h"
#include "window/commands.h"
#include "window/input_bindings.h"
#include "window/key_capture.h"
#include "window/option_rows.h"
#include "window/pad_capture.h"
#include "window/pad_devices.h"
#include "window/page_builder.h"
#include "window/window_metrics.h"

namespace tavo::launcher {
namespace {

// WM_TIMER tells the two timers apart by these ids, so they must differ. 16 ms polls a capture
// about 60 times a second; 1000 ms looks for controllers once a second.
constexpr UINT_PTR kPadPollTimer = 1;
constexpr UINT kPadPollMs = 16;
constexpr UINT_PTR kPadDetectTimer = 2;
constexpr UINT kPadDetectMs = 1000;
constexpr COLORREF kErrorColour = RGB(168, 0, 0);
constexpr int kAppIconResource = 2;

bool Contains(const std::vector<HWND>& list, HWND window) {
  return std::find(list.begin(), list.end(), window) != list.end();
}

bool HighContrastOn() {
  HIGHCONTRASTW contrast = {};
  contrast.cbSize = sizeof(contrast);
  return SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof(contrast), &contrast, 0) &&
         (contrast.dwFlags & HCF_HIGHCONTRASTON) != 0;
}

// Answers the WM_CTLCOLOR messages: sets the text colour on the device context and returns the
// background brush. Later tests override earlier ones, so a disabled control is grey even when it
// holds an error. With high contrast on, the fixed red is left out and only system colours are
// used.
LRESULT ControlColour(HDC dc, HWND control) {
  const WindowState& w = g_app_state.window;
  SetBkMode(dc, TRANSPARENT);
  COLORREF colour = GetSysColor(COLOR_WINDOWTEXT);
  if (Contains(w.hintLabels, control)) colour = GetSysColor(COLOR_GRAYTEXT);
  if (!HighContrastOn() && ((control == w.installStatusLabel && w.installStatusIsError) ||
                            (control == w.statusLine && w.statusIsError))) {
    colour = kErrorColour;
  }
  if (!IsWindowEnabled(control)) colour = GetSysColor(COLOR_GRAYTEXT);
  SetTextColor(dc, colour);
  // Opaque text paints over what was there before; with a transparent background, old letters
  // could show through when the box scrolls or its text changes.
  if (control == w.modDetailBox) {
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
  }
  return reinterpret_cast<LRESULT>(w.backgroundBrush);
}

// GetDpiForWindow where user32 has it (Windows 10 1607 and later), else 96.
int SystemDpiFor(HWND window) {
  using GetDpiFunction = UINT(WINAPI*)(HWND);
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  // The lookup happens at run time because a direct import would keep the program from starting on
  // a Windows without this function. The step through void (*)() avoids the compiler warning about
  // casting between unlike function types.
  const auto get_dpi = user32 == nullptr
                           ? nullptr
                           : reinterpret_cast<GetDpiFunction>(reinterpret_cast<void (*)()>(
                                 GetProcAddress(user32, "GetDpiForWindow")));
  const UINT dpi = get_dpi != nullptr ? get_dpi(window) : 0;
  return dpi != 0 ? static_cast<int>(dpi) : 96;
}

// Copies the icon and brush out of the window state, so CreateMainWindow must have set both before
// this call.
void RegisterWindowClasses(HINSTANCE instance) {
  WindowState& w = g_app_state.window;
  WNDCLASSEXW main_class = {};
  main_class.cbSize = sizeof(main_class);
  main_class.lpfnWndProc = MainWndProc;
  main_class.hInstance = instance;
  main_class.hIcon = w.appIcon;
  main_class.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(kAppIconResource),
                                                     IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                                     GetSystemMetrics(SM_CXSMICON), LR_SHARED));
  main_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  main_class.hbrBackground = w.backgroundBrush;
  main_class.lpszClassName = kMainWindowClass;
  RegisterClassExW(&main_class);  // fails harmlessly when the class exists from an earlier call

  WNDCLASSEXW page_class = {};
  page_class.cbSize = sizeof(page_class);
  page_class.lpfnWndProc = PageWndProc;
  page_class.hInstance = instance;
  page_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  page_class.hbrBackground = w.backgroundBrush;
  page_class.lpszClassName = kPageWindowClass;
  RegisterClassExW(&page_class);
}

// Focus loss: remember the focus and cancel any capture.
void OnDeactivate() {
  SettingsAppState& state = g_app_state;
  HWND focus = GetFocus();
  // Only a child of the main window is stored; focus on the main window itself or in another
  // window leaves the earlier value in place.
  if (focus != nullptr && IsChild(state.window.mainWindow, focus)) state.window.savedFocus = focus;
  if (state.keyCaptureRow >= 0) {
    // -1 means that no key capture is running; it is set before the refresh so that the rows are
    // redrawn from the ended state.
    state.keyCaptureRow = -1;
    RefreshKeyRows();
    SetStatusText(LocalizeText(L"Key not changed."), false);
  }
  EndPadCapture(LocalizeText(L"Controller not changed: the window lost focus."), false);
  UpdateCaptureTimers();
}

// A right click or the context menu key on a key button clears its binding. Each input has two
// buttons, so ids kFirstKeyId + 4 and kFirstKeyId + 5 both give row 2, and the parity of the id
// tells the two apart.
void OnContextMenu(HWND target) {
  SettingsAppState& state = g_app_state;
  const int id = GetDlgCtrlID(target);
  if (state.keyCaptureRow >= 0) {
    state.keyCaptureRow = -1;
    RefreshKeyRows();
  }
  ClearKeyBinding((id - kFirstKeyId) / 2, id % 2);
}

// With 10 key inputs the accepted ids run from kFirstKeyId to kFirstKeyId + 19. OnContextMenu
// computes a row from the id without a check of its own and relies on this one.
bool IsKeyButtonId(int id) {
  return id >= kFirstKeyId &&
         id < kFirstKeyId + 2 * static_cast<int>(g_app_state.model.keyInputs.size());
}

}  // namespace

bool CreateMainWindow(HINSTANCE instance) {
  WindowState& w = g_app_state.window;
  INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  // A system brush belongs to Windows and must not be deleted, so nothing here frees it.
  w.backgroundBrush = GetSysColorBrush(COLOR_WINDOW);
  w.appIcon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(kAppIconResource),
                                            IMAGE_ICON, GetSystemMetrics(SM_CXICON),
                                            GetSystemMetrics(SM_CXICON), LR_SHARED));
  RegisterWindowClasses(instance);

  w.mainWindow = CreateWindowExW(
      WS_EX_CONTROLPARENT, kMainWindowClass, LocalizeText(L"Brisko HD Settings").c_str(),
      WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX, CW_USEDEFAULT,
      CW_USEDEFAULT, 800, 600, nullptr, nullptr, instance, nullptr);
  if (w.mainWindow == nullptr) return false;

  // The DPI is read from the window, so the window has to exist first, and its 800 by 600 size is
  // only a start. Fonts come after the DPI, the controls must exist before fonts and model values
  // are put into them, and the window is fitted once they are filled.
  w.dpi = w.dpiOverride != 0 ? w.dpiOverride : SystemDpiFor(w.mainWindow);
  CreateFonts();
  BuildPages();
  ApplyFonts();
  RefreshFromModel();
  w.anchor = RectCentre(CurrentWorkArea());
  FitWindowToContent(true);
  SetWindowTextW(w.statusLine, LocalizeText(L"").c_str());
  return true;
}

int RunMainMessageLoop() {
  const WindowState& w = g_app_state.window;
  ShowWindow(w.mainWindow, SW_SHOWNORMAL);
  SetFocus(w.profileButtons[std::clamp(g_app_state.editProfileIndex, 0, 2)]);
  MSG message;
  // GetMessageW returns 0 for WM_QUIT and -1 for an error; both end the loop.
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    // Capture comes before IsDialogMessageW, which would otherwise use keys such as Tab, Enter or
    // the arrows for navigation before they could be captured.
    if (HandleCaptureMessage(message)) continue;
    if (!IsDialogMessageW(g_app_state.window.mainWindow, &message)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    KeepFocusInView();
  }
  return 0;
}

void PumpPendingMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) continue;
    if (HandleCaptureMessage(message)) continue;
    HWND main_window = g_app_state.window.mainWindow;
    // The handle is tested for each message because an earlier one in the same pump may have
    // destroyed the window.
    if (IsWindow(main_window) && IsDialogMessageW(main_window, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  if (IsWindow(g_app_state.window.mainWindow)) KeepFocusInView();
}

// Safe to call after any change of page, tab, capture or activation: SetTimer with an id in use
// replaces that timer, and KillTimer on a stopped one has no effect. Neither timer runs during a
// UI test.
void UpdateCaptureTimers() {
  const SettingsAppState& state = g_app_state;
  HWND main_window = state.window.mainWindow;
  if (main_window == nullptr) return;
  if (state.padCaptureRow >= 0 && !state.uiTestRunning) {
    SetTimer(main_window, kPadPollTimer, kPadPollMs, nullptr);
  } else {
    KillTimer(main_window, kPadPollTimer);
  }
  if (!state.uiTestRunning && state.window.page == kControlsPage &&
      state.window.controlsTab == kControllerTab && GetForegroundWindow() == main_window) {
    SetTimer(main_window, kPadDetectTimer, kPadDetectMs, nullptr);
  } else {
    KillTimer(main_window, kPadDetectTimer);
  }
}

void SetStatusText(const std::wstring& text, bool is_error) {
  SettingsAppState& state = g_app_state;
  // ControlColour reads this flag when the line is painted, so it is set before the text. The
  // invalidation at the end also repaints the line when the text is the same and only the flag
  // changed.
  state.window.statusIsError = is_error;
  SetWindowTextW(state.window.statusLine, LocalizeText(text).c_str());
  if (state.uiTestRunning) state.uiTestEvents.push_back(L"status: " + text);
  FitWindowToContent(false);
  InvalidateRect(state.window.statusLine, nullptr, TRUE);
}

int ShowMessage(const std::wstring& text, UINT type, int test_answer) {
  SettingsAppState& state = g_app_state;
  if (state.uiTestRunning) {
    state.uiTestEvents.push_back(L"dialog: " + text);
    return test_answer;
  }
  return MessageBoxW(state.window.mainWindow, text.c_str(),
                     LocalizeText(L"Brisko HD Settings").c_str(), type);
}

LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  SettingsAppState& state = g_app_state;
  WindowState& w = state.window;
  LRESULT result = 0;
  switch (message) {
    case WM_DESTROY:
      // The test runner destroys the window without ending its thread's message handling, so no
      // quit message is posted.
      if (!state.uiTestRunning) PostQuitMessage(0);
      return 0;
    case WM_CLOSE:
      if (ConfirmClose()) DestroyWindow(w.mainWindow);
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wparam) == WA_INACTIVE) {
        OnDeactivate();
      } else {
        if (w.page == kControlsPage && w.controlsTab == kControllerTab) DetectControllers();
        UpdateCaptureTimers();
      }
      return 0;
    case WM_SETFOCUS:
      // The stored control may be gone, since a language change rebuilds the pages; the edited
      // profile's button then takes the focus.
      if (w.savedFocus != nullptr && IsWindow(w.savedFocus)) {
        SetFocus(w.savedFocus);
      } else {
        SetFocus(w.profileButtons[std::clamp(state.editProfileIndex, 0, 2)]);
      }
      return 0;
    case WM_CONTEXTMENU:
      if (IsKeyButtonId(GetDlgCtrlID(reinterpret_cast<HWND>(wparam)))) {
        OnContextMenu(reinterpret_cast<HWND>(wparam));
        return 0;
      }
      break;
    case WM_INPUT:
      // Acted on only during a controller capture; every WM_INPUT goes on to DefWindowProcW.
      if (state.padCaptureRow >= 0) HandleRawInput(reinterpret_cast<HRAWINPUT>(lparam));
      break;
    case WM_COMMAND:
      HandleCommand(LOWORD(wparam), HIWORD(wparam));
      return 0;
    case WM_TIMER:
      if (wparam == kPadDetectTimer) {
        if (GetForegroundWindow() == w.mainWindow) {
          DetectControllers();
        } else {
          // Reached when the timer fires while another window is in front; the call then stops
          // this timer, and the next activation starts it again.
          UpdateCaptureTimers();
        }
      } else if (wparam == kPadPollTimer) {
        PadCapturePoll();
      }
      return 0;
    case WM_HSCROLL:
      // For a trackbar lparam is its handle; a standard scroll bar of the window sends null, which
      // OnSliderMoved turns down.
      if (OnSliderMoved(reinterpret_cast<HWND>(lparam))) return 0;
      break;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      return ControlColour(reinterpret_cast<HDC>(wparam), reinterpret_cast<HWND>(lparam));
    case WM_USER:
      return kSettingsWindowSignature;
    default:
      if (HandleMetricsMessage(message, wparam, lparam, result)) return result;
      break;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

// Controls notify their direct parent, which is the page. The main window's answer is returned
// unchanged, because for the colour messages it is the brush the control paints with.
LRESULT CALLBACK PageWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_NOTIFY:
    case WM_CONTEXTMENU:
    case WM_COMMAND:
    case WM_HSCROLL:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSTATIC:
    case WM_MOUSEWHEEL: {
      HWND main_window = g_app_state.window.mainWindow;
      return main_window == nullptr ? 0 : SendMessageW(main_window, message, wparam, lparam);
    }
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

}  // namespace tavo::launcher
