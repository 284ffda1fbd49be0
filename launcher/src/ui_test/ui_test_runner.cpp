/*
 * Runs a UI test script against the real main window on a desktop of its own and turns the outcome
 * into an exit code. RunUiTestScript feeds trimmed lines one by one to Run, which looks up the
 * first word in its command table or passes the line to RunInputCommand. Handlers drive the
 * controls with the messages a user's input would cause and share g_app_state with the window. Log
 * lines gather in uiTestEvents, which is written to disk after the window is destroyed.
 */
#include "ui_test/ui_test_runner.h"

#include <algorithm>
#include <functional>
#include <map>
#include <vector>

#include <commctrl.h>

#include "app_state.h"
#include "command_line.h"
#include "settings_stream.h"
#include "text_ops.h"
#include "ui_test/input_commands.h"
#include "ui_test/state_dump.h"
#include "ui_test/test_files.h"
#include "window/main_window.h"
#include "window/mods_page.h"
#include "window/option_rows.h"
#include "window/window_metrics.h"

namespace tavo::launcher {
namespace {

// Ten minutes; Wait clamps longer requests to this.
constexpr int kMaximumWaitMs = 600000;
constexpr DWORD kWaitStepMs = 50;

// Holds the state of one run: the current line, the failure count and the stop flag. It also
// serves as the log that RunInputCommand reports to.
class Run final : public UiTestLog {
 public:
  Run(HINSTANCE instance, std::wstring out_folder)
      : instance_(instance), out_folder_(std::move(out_folder)) {}

  int failures() const { return failures_; }

  // Runs one script line; false when the run must stop ("reload failed").
  bool Execute(const std::wstring& line) {
    // Handlers read their arguments from tokens_. The whole line is kept too, because splitting at
    // spaces would break up a path that contains them.
    tokens_ = SplitText(line, L' ');
    line_ = line;
    Log(L"> " + line);
    const auto handler = Commands().find(tokens_[0]);
    bool pump = true;
    if (handler != Commands().end()) {
      pump = (this->*handler->second)();
    } else if (!RunInputCommand(tokens_, *this, pump)) {
      Fail(L"unknown command");
    }
    // A skipped pump does not end the run by itself: a refused dpi or workarea value returns
    // false, yet the script goes on. The run ends here when stop_ is set, as a failed reload does.
    if (!pump) return !stop_;
    if (stop_) return false;
    PumpPendingMessages();
    return true;
  }

  void Log(const std::wstring& line) override { g_app_state.uiTestEvents.push_back(line); }
  void Fail(const std::wstring& line) override {
    Log(line);
    ++failures_;
  }
  // Adds a failure without a log line, for callers that log the reason themselves or have none to
  // add.
  void CountFailure() { ++failures_; }

 private:
  // A handler returns false when the pump after the command is skipped.
  using Handler = bool (Run::*)();

  static const std::map<std::wstring, Handler>& Commands() {
    static const std::map<std::wstring, Handler> commands = {
        {L"set", &Run::Set},           {L"layout", &Run::Layout},   {L"resize", &Run::Resize},
        {L"wheel", &Run::Wheel},       {L"focus", &Run::Focus},     {L"mod", &Run::Mod},
        {L"dpi", &Run::Dpi},           {L"move", &Run::Move},       {L"endmove", &Run::EndMove},
        {L"workarea", &Run::WorkArea}, {L"reload", &Run::Reload},   {L"shot", &Run::Shot},
        {L"dump", &Run::Dump},         {L"wait", &Run::Wait},       {L"page", &Run::Page},
        {L"click", &Run::Click},       {L"profile", &Run::Profile}, {L"language", &Run::Language},
    };
    return commands;
  }

  std::wstring Token(size_t index) const {
    // A missing argument reads as an empty string, so handlers can ask for any position without
    // checking the count first.
    return index < tokens_.size() ? tokens_[index] : std::wstring();
  }
  int Number(size_t index) const { return ParseLeadingInt32(Token(index)); }
  WindowState& W() const { return g_app_state.window; }

  // BM_CLICK makes the button notify its parent as a mouse click would, and SendMessageW returns
  // only after that has been handled.
  static void Click(HWND button) { SendMessageW(button, BM_CLICK, 0, 0); }

  // Changes a setting through its control, so the window's own handlers do the work. The control
  // is moved first and the notification sent after it, because TBM_SETPOS and CB_SETCURSEL do not
  // notify the parent themselves.
  bool Set() {
    SettingsAppState& state = g_app_state;
    const std::wstring key = Token(1);
    const std::wstring value = Token(2);
    bool found = false;
    for (size_t i = 0; i < state.model.settings.size(); ++i) {
      const SettingEntry& row = state.model.settings[i];
      if (row.key != key) continue;
      found = true;
      // A disabled control is logged but not counted as a failure, so a script can check that a
      // setting is locked.
      if (!IsWindowEnabled(row.controlWindow)) {
        Log(L"control disabled: " + key);
        return true;
      }
      if (row.isSlider) {
        for (size_t c = 0; c < row.choices.size(); ++c) {
          if (row.choices[c].first != value) continue;
          // The slider's position is the index of the choice: with choices a, b and c, the value c
          // sets position 2. SB_ENDSCROLL then tells the main window that the movement is over.
          SendMessageW(row.controlWindow, TBM_SETPOS, TRUE, static_cast<LPARAM>(c));
          SendMessageW(W().mainWindow, WM_HSCROLL, SB_ENDSCROLL,
                       reinterpret_cast<LPARAM>(row.controlWindow));
        }
      } else if (IsCheckboxRow(row)) {
        // A click flips the checkbox, so it is sent only when the stored value differs from the
        // wanted one.
        if (state.editValues[key] != value) Click(row.controlWindow);
      } else {
        for (size_t c = 0; c < row.choices.size(); ++c) {
          if (row.choices[c].first != value) continue;
          SendMessageW(row.controlWindow, CB_SETCURSEL, c, 0);
          // The control ID is the first setting ID plus the row's index, so the row at index 3
          // notifies as kFirstSettingId + 3. The ID and the row order must stay in step.
          SendMessageW(W().mainWindow, WM_COMMAND,
                       MAKEWPARAM(kFirstSettingId + static_cast<int>(i), CBN_SELCHANGE),
                       reinterpret_cast<LPARAM>(row.controlWindow));
        }
      }
    }
    if (!found) Fail(L"no setting " + key);
    return true;
  }

  bool Layout() {
    const SettingsAppState& state = g_app_state;
    bool found = false;
    for (size_t i = 0; i < state.model.keyLayouts.size(); ++i) {
      if (state.model.keyLayouts[i].id != Token(1)) continue;
      found = true;
      SendMessageW(W().layoutCombo, CB_SETCURSEL, i, 0);
      // CB_SETCURSEL sends no CBN_SELCHANGE, so the notification is sent by hand once the new
      // selection is in place.
      SendMessageW(W().mainWindow, WM_COMMAND, MAKEWPARAM(kLayoutComboId, CBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(W().layoutCombo));
    }
    if (!found) Fail(L"no layout " + Token(1));
    return true;
  }

  bool Resize() {
    RECT rect = {};
    GetWindowRect(W().mainWindow, &rect);
    // The number is the height of the whole window, frame included; the width and position stay as
    // they are.
    SetWindowPos(W().mainWindow, nullptr, 0, 0, rect.right - rect.left, Number(1),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return true;
  }

  bool Wheel() {
    // One wheel notch is 120 and a negative delta scrolls down, so "wheel 2" gives -240. The cast
    // to WORD keeps the low 16 bits, from which the receiver gets the signed value back.
    const int delta = -120 * Number(1);
    SendMessageW(W().mainWindow, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(delta)), 0);
    return true;
  }

  bool Focus() {
    const SettingsAppState& state = g_app_state;
    const std::wstring target = Token(1);
    // Targets are "save", "pad:" plus an action ID, or "key:" plus an input ID. A matching row
    // whose button handle is null ends up as a missing control.
    HWND candidate = target == L"save" ? W().saveButton : nullptr;
    for (const PadActionEntry& row : state.model.padActions) {
      if (L"pad:" + row.id == target) candidate = row.button;
    }
    for (const KeyInputEntry& row : state.model.keyInputs) {
      if (L"key:" + row.id == target) candidate = row.keyButton;
    }
    if (candidate == nullptr) {
      Fail(L"no control " + target);
    } else {
      SetFocus(candidate);
    }
    return true;
  }

  bool Mod() {
    SettingsAppState& state = g_app_state;
    const std::wstring sub = Token(1);
    if (sub == L"select") {
      for (size_t i = 0; i < state.modRows.size(); ++i) {
        if (state.modRows[i].id != Token(2)) continue;
        SendMessageW(W().modsList, LB_SETCURSEL, i, 0);
        // LB_SETCURSEL does not raise LBN_SELCHANGE, so the main window is told separately.
        SendMessageW(W().mainWindow, WM_COMMAND, MAKEWPARAM(kModsListId, LBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(W().modsList));
        return true;
      }
      Fail(L"no mod " + Token(2));
      return true;
    }
    if (sub == L"import") {
      // The path is everything after the word "import" in the raw line, 6 being the length of that
      // word. In "mod import C:\My Mods\a.zip" the space inside the path therefore survives.
      const size_t at = line_.find(L"import");
      ImportMod(FullPath(TrimWhitespace(line_.substr(at + 6))));
      return true;
    }
    const std::map<std::wstring, HWND> buttons = {{L"toggle", W().modToggle},
                                                  {L"up", W().modUpButton},
                                                  {L"down", W().modDownButton},
                                                  {L"remove", W().modRemoveButton}};
    const auto button = buttons.find(sub);
    // A button that does not exist at present is reported like an unknown command; one that exists
    // but is disabled is only logged.
    if (button == buttons.end() || button->second == nullptr) {
      Fail(L"no mod command " + sub);
    } else if (!IsWindowEnabled(button->second)) {
      Log(L"button disabled: mod " + sub);
    } else {
      Click(button->second);
    }
    return true;
  }

  // Only a DPI a monitor can have is accepted: 0 would end the override, and extreme values make
  // fonts and the window unusable.
  bool Dpi() {
    const int dpi = Number(1);
    if (dpi < kMinimumTestDpi || dpi > kMaximumTestDpi) {
      Fail(L"dpi needs a value from " + std::to_wstring(kMinimumTestDpi) + L" to " +
           std::to_wstring(kMaximumTestDpi));
      return false;
    }
    // The new DPI is stored before the fonts are made and the window is fitted, so that both steps
    // run with it. The override is the part that Reload carries over to the next window.
    W().dpi = dpi;
    W().dpiOverride = dpi;
    CreateFonts();
    ApplyFonts();
    RECT rect = {};
    GetWindowRect(W().mainWindow, &rect);
    // The anchor is taken from the window's current rectangle, before the fit below can change its
    // size.
    W().anchor = RectCentre(rect);
    FitWindowToContent(true);
    RedrawWindow(W().mainWindow, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    return true;
  }

  bool Move() {
    SetWindowPos(W().mainWindow, nullptr, Number(1), Number(2), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // SetWindowPos does not go through the interactive move loop, so the message that ends a
    // user's drag has to be sent explicitly.
    SendMessageW(W().mainWindow, WM_EXITSIZEMOVE, 0, 0);
    return true;
  }

  bool EndMove() {
    SendMessageW(W().mainWindow, WM_EXITSIZEMOVE, 0, 0);
    return true;
  }

  bool WorkArea() {
    const RECT area = {Number(1), Number(2), Number(3), Number(4)};
    // Refuses an area narrower than 320 or lower than 240: "workarea 0 0 300 600" is 300 wide and
    // fails before any window state changes.
    if (area.right - area.left < 320 || area.bottom - area.top < 240) {
      Fail(L"workarea needs L T R B");
      return false;
    }
    W().workAreaOverride = area;
    W().anchor = RectCentre(area);
    // An earlier move or scroll would otherwise carry into the new work area, so both are reset
    // before the fit.
    W().userPlaced = false;
    W().scrollY = 0;
    FitWindowToContent(true);
    return true;
  }

  // Rebuilds the application state and window as a new start would, within the same process. The
  // order matters: the window goes first, then its fonts, then the old state, and only then are
  // the model and a new window created.
  bool Reload() {
    SettingsAppState& state = g_app_state;
    if (IsWindow(W().mainWindow)) DestroyWindow(W().mainWindow);
    PumpPendingMessages();
    // What is not copied here returns to its default. The folders, the DPI override and the log
    // collected so far are kept, so the log covers the run from before the reload as well.
    SettingsAppState fresh;
    fresh.homeFolder = state.homeFolder;
    fresh.pythonPath = state.pythonPath;
    fresh.toolsFolder = state.toolsFolder;
    fresh.releasesFolder = state.releasesFolder;
    fresh.window.dpiOverride = W().dpiOverride;
    fresh.uiTestEvents = std::move(state.uiTestEvents);
    // The old state holds the font handles, so they are deleted before the assignment below
    // overwrites them, and after the window whose controls used them is gone.
    for (HFONT font : {W().fontNormal, W().fontSemibold, W().fontTitle}) {
      if (font != nullptr) DeleteObject(font);
    }
    state = std::move(fresh);
    // The fresh state does not carry this flag, so it is set again before the new window is
    // created.
    state.uiTestRunning = true;
    std::wstring message;
    // The window is created only if the model loads; message is filled for the first step, so it
    // may be empty when the second one fails.
    if (LoadSettingsModel(state.model, message) && CreateMainWindow(instance_)) {
      ShowWindow(W().mainWindow, SW_SHOWNOACTIVATE);
      return true;
    }
    Fail(L"reload failed: " + message);
    stop_ = true;
    return false;
  }

  // The file for a shot or dump name, or empty when the name would leave the output folder.
  std::wstring OutputFile(const std::wstring& extension) {
    // The name is checked before it is joined to the folder. A bad one counts as a failure, but
    // the callers return true and the script continues.
    if (!IsOutputFileName(Token(1))) {
      Fail(L"bad file name " + Token(1));
      return {};
    }
    return out_folder_ + L"\\" + Token(1) + extension;
  }

  bool Shot() {
    const std::wstring path = OutputFile(L".bmp");
    if (path.empty()) return true;
    PumpPendingMessages();
    // RDW_UPDATENOW paints the window and its children before the call returns, so the picture
    // shows the effect of the commands before it.
    RedrawWindow(W().mainWindow, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    if (!SaveWindowScreenshot(path)) Fail(L"shot failed");
    return true;
  }

  bool Dump() {
    const std::wstring path = OutputFile(L".txt");
    if (path.empty()) return true;
    // Messages still in the queue are handled first, so the dump describes the state after they
    // took effect.
    PumpPendingMessages();
    WriteUtf8File(path, DumpUiState());
    return true;
  }

  bool Wait() {
    const ULONGLONG start = GetTickCount64();
    const int ms = std::clamp(Number(1), 0, kMaximumWaitMs);
    // Keeps handling messages while it waits, so timers and posted work in the window go on. The
    // time is checked between 50 ms sleeps, so "wait 120" takes about 150 ms; a negative number is
    // clamped to 0.
    while (GetTickCount64() < start + static_cast<ULONGLONG>(ms)) {
      PumpPendingMessages();
      Sleep(kWaitStepMs);
    }
    return true;
  }

  bool Page() {
    const std::wstring name = Token(1);
    // The default for "settings" and for names not matched below.
    HWND button = W().settingsPageButton;
    if (name == L"controls" || name == L"keys" || name == L"pad") {
      button = W().controlsPageButton;
    } else if (name == L"advanced") {
      button = W().advancedPageButton;
    } else if (name == L"mods") {
      button = W().modsPageButton;
    } else if (name == L"corrections") {
      button = W().correctionsPageButton;
    }
    Click(button);
    // Both names open the controls page first; the messages from that click are handled before the
    // tab inside the page is clicked.
    if (name == L"keys" || name == L"pad") {
      PumpPendingMessages();
      Click(name == L"keys" ? W().keyboardTabButton : W().controllerTabButton);
    }
    return true;
  }

  bool Click() {
    const std::wstring name = Token(1);
    // Built anew on each call, because Reload replaces the window and a kept table would hold
    // handles of destroyed buttons.
    const std::map<std::wstring, HWND> buttons = {
        {L"save", W().saveButton},
        {L"play", W().playButton},
        {L"folder", W().openFolderButton},
        {L"close", W().closeButton},
        {L"controls", W().controlsPageButton},
        {L"restore", W().restoreKeysButton},
        {L"restorepad", W().restorePadButton},
        {L"advanced", W().advancedPageButton},
        {L"settings", W().settingsPageButton},
        {L"mods", W().modsPageButton},
        {L"modzip", W().installZipButton},
        {L"modfolder", W().installFolderButton},
    };
    const auto button = buttons.find(name);
    if (button == buttons.end() || button->second == nullptr) {
      Fail(L"no button " + name);
    } else if (!IsWindowEnabled(button->second)) {
      Log(L"button disabled: " + name);
    } else {
      Click(button->second);
    }
    return true;
  }

  bool Profile() {
    const std::wstring name = Token(1);
    // The index picks the profile button, in the same order as the names in the dump's profile
    // line.
    const int index = name == L"vanilla" ? 0 : name == L"hdplus" ? 1 : name == L"custom" ? 2 : -1;
    if (index >= 0) Click(W().profileButtons[index]);
    return true;
  }

  bool Language() {
    if (!ApplyOptionNow(Token(1))) CountFailure();
    return true;
  }

  HINSTANCE instance_;
  std::wstring out_folder_;
  std::vector<std::wstring> tokens_;
  std::wstring line_;
  int failures_ = 0;
  // Set by Reload when no window could be brought back; Execute then returns false and the script
  // loop ends.
  bool stop_ = false;
};

// Closes the private desktop at the end of the run.
class DesktopHold {
 public:
  explicit DesktopHold(HDESK desktop) : desktop_(desktop) {}
  ~DesktopHold() {
    if (desktop_ != nullptr) CloseDesktop(desktop_);
  }
  // Two copies would both close the same desktop handle.
  DesktopHold(const DesktopHold&) = delete;
  DesktopHold& operator=(const DesktopHold&) = delete;

 private:
  HDESK desktop_;
};

}  // namespace

int RunUiTestScript(HINSTANCE instance, const std::wstring& script_path,
                    const std::wstring& out_folder) {
  SettingsAppState& state = g_app_state;
  // The process ID gives each running process its own desktop name, so test runs side by side do
  // not share one.
  const std::wstring desktop_name = L"tavo_ui_test_" + std::to_wstring(GetCurrentProcessId());
  HDESK desktop = CreateDesktopW(desktop_name.c_str(), nullptr, nullptr, 0, GENERIC_ALL, nullptr);
  DesktopHold desktop_hold(desktop);
  // SetThreadDesktop fails once the thread owns a window on its current desktop, so this has to
  // come before CreateMainWindow.
  if (desktop == nullptr || !SetThreadDesktop(desktop)) return kUiTestNoDesktop;

  state.uiTestRunning = true;
  if (!CreateMainWindow(instance)) return kUiTestNoWindow;
  ShowWindow(state.window.mainWindow, SW_SHOWNOACTIVATE);
  UpdateWindow(state.window.mainWindow);
  PumpPendingMessages();

  Run run(instance, out_folder);
  const std::string bytes = ReadWholeFile(script_path);
  // A script without content would run no command and so pass; counting it as a failure makes a
  // wrong path or an empty file show up in the result.
  if (IsBlank(DecodeText(bytes, kUtf8CodePage))) {
    run.Log(L"empty or unreadable script");
    run.CountFailure();
  }
  for (const std::wstring& piece : SplitText(DecodeText(bytes, kUtf8CodePage), L'\n')) {
    const std::wstring line = TrimWhitespace(piece);
    // Blank lines and lines starting with # are skipped, so the lines given to Execute have a
    // first word.
    if (line.empty() || line.front() == L'#') continue;
    // A command such as "click close" can destroy the window. The remaining lines then have
    // nothing to act on, so the run stops, which alone does not count as a failure.
    if (!IsWindow(state.window.mainWindow)) {
      run.Log(L"window closed; stop");
      break;
    }
    if (!run.Execute(line)) break;
  }

  // The window is closed and its messages handled before the log is put together, so events logged
  // during closing are included.
  if (IsWindow(state.window.mainWindow)) DestroyWindow(state.window.mainWindow);
  PumpPendingMessages();
  std::wstring log;
  for (const std::wstring& line : state.uiTestEvents)
    log += line + L"\n";
  WriteUtf8File(out_folder + L"\\ui_test.log", log);
  return run.failures() > 0 ? kUiTestFailed : kUiTestPassed;
}

}  // namespace tavo::launcher
