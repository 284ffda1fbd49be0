/*
 * Turns the process command line into LauncherOptions and runs the mode they select.
 * LauncherWinMain fills the options with defaults taken from the executable's location, lets
 * ParseLauncherArguments replace them, and copies the paths to g_app_state, where LaunchGame reads
 * them, so that copy has to come before a launch. Play mode goes first and can fall through to
 * RunLauncher, which brings an open window forward, runs a UI test, checks the installation or
 * opens the Settings window. The headless flag decides throughout whether message boxes may
 * appear, while WriteStatusLine reports to scripts in both cases.
 */
#include "command_line.h"

#include <shellapi.h>
#include <shobjidl.h>

#include "app_state.h"
#include "game_launch.h"
#include "localized_text.h"
#include "scoped_handle.h"
#include "settings_model.h"
#include "settings_stream.h"
#include "text_ops.h"
#include "ui_test/ui_test_runner.h"
#include "window/main_window.h"

namespace tavo::launcher {
namespace {

constexpr DWORD kModulePathChars = 520;
constexpr DWORD kFullPathChars = 1040;
constexpr wchar_t kGameCaption[] = L"Brisko HD";
constexpr wchar_t kStatusPrefix[] = L"TAVO_LAUNCHER ";

// Per-monitor DPI awareness (v2) where the system offers it; unaware of monitors otherwise.
void EnablePerMonitorDpiAwareness() {
  using SetContextFunction = BOOL(WINAPI*)(HANDLE);
  // The function is looked up at run time because older Windows versions do not export it; a
  // direct import would keep the program from loading there.
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  if (user32 == nullptr) return;
  const auto set_context = reinterpret_cast<SetContextFunction>(
      reinterpret_cast<void (*)()>(GetProcAddress(user32, "SetProcessDpiAwarenessContext")));
  // Windows defines DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2 as the pseudo handle -4.
  if (set_context != nullptr) set_context(reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-4)));
}

// Gives an empty list when Windows cannot split the command line; ParseLauncherArguments then has
// nothing to read and the default options stand.
std::vector<std::wstring> ProcessArguments() {
  std::vector<std::wstring> arguments;
  int count = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &count);
  if (argv == nullptr) return arguments;
  for (int i = 0; i < count; ++i)
    arguments.emplace_back(argv[i]);
  // CommandLineToArgvW returns the pointers and the strings in one block, so a single LocalFree
  // releases them, once the strings have been copied.
  LocalFree(argv);
  return arguments;
}

std::wstring ExecutablePath() {
  wchar_t buffer[kModulePathChars];
  const DWORD length = GetModuleFileNameW(nullptr, buffer, kModulePathChars);
  // A path that does not fit is reported as a length equal to the buffer size, so 520 means
  // truncated and gives an empty string, as does the 0 of a failed call.
  return std::wstring(buffer, length < kModulePathChars ? length : 0);
}

void StorePaths(const LauncherOptions& options) {
  g_app_state.homeFolder = options.homeFolder;
  g_app_state.pythonPath = options.pythonPath;
  g_app_state.toolsFolder = options.toolsFolder;
  g_app_state.releasesFolder = options.releasesFolder;
}

// Loads the settings model into a model that is then dropped: the load refreshes the UI text map
// and the UI language, so the messages that follow come out in the user's language.
void RefreshInterfaceTexts() {
  SettingsModel temporary;
  std::wstring ignored;
  // The result is ignored: play mode and the usage message go ahead even when the model cannot be
  // read.
  LoadSettingsModel(temporary, ignored);
}

// Play mode: launches the game and reports it. Returns true when the user chose to open Settings
// after a failed launch; otherwise `exit_code` is the process exit code.
bool RunPlayMode(const LauncherOptions& options, int& exit_code) {
  if (!options.headless) RefreshInterfaceTexts();
  std::wstring message;
  // Play mode has no window to keep responsive, so it passes no pump. The call blocks until the
  // launch result is known.
  const LaunchResult result = LaunchGame(options.dryRun, message, nullptr);
  WriteStatusLine(std::wstring(kStatusPrefix) + L"PLAY " + LaunchResultName(result));
  if (!message.empty()) WriteStatusLine(TrimWhitespace(message));

  // Relies on the numeric order of LaunchResult: kStarted (0) and kEnded (1) give kExitOk, while
  // kFailed (2) up to kSlow (5) give kExitLaunchProblem. A new result must be numbered on the
  // correct side of kFailed.
  const bool problem = static_cast<int>(result) >= static_cast<int>(LaunchResult::kFailed);
  exit_code = problem ? kExitLaunchProblem : kExitOk;
  if (!problem || options.headless) return false;
  switch (result) {
    case LaunchResult::kAlreadyRunning:
      MessageBoxW(nullptr, LocalizeText(L"Brisko HD is already running.").c_str(), kGameCaption,
                  MB_ICONINFORMATION);
      return false;
    case LaunchResult::kBusy:
      MessageBoxW(nullptr, LocalizeText(L"Brisko HD is already being started.").c_str(),
                  kGameCaption, MB_ICONINFORMATION);
      return false;
    case LaunchResult::kSlow:
      // LaunchGame has already localized this text.
      MessageBoxW(nullptr, message.c_str(), kGameCaption, MB_ICONINFORMATION);
      return false;
    default: {
      const std::wstring text = LocalizeText(
          L"The game could not start. Check cache/launcher_play.log. Open Settings now?");
      // Of the named results only kFailed gets here. If the box cannot be shown, MessageBoxW
      // returns 0, which counts as No.
      return MessageBoxW(nullptr, text.c_str(), kGameCaption, MB_YESNO | MB_ICONERROR) == IDYES;
    }
  }
}

int RunLauncher(HINSTANCE instance, const LauncherOptions& options) {
  // 10. One Settings window: bring an existing one forward instead of opening another.
  if (options.uiTestScript.empty() && !options.noUi) {
    if (HWND existing = FindWindowW(kMainWindowClass, nullptr)) {
      // SW_RESTORE is needed for a minimized window, which SetForegroundWindow alone would leave
      // minimized.
      ShowWindow(existing, SW_RESTORE);
      SetForegroundWindow(existing);
      return kExitOk;
    }
  }

  // 11. The installation's settings model.
  std::wstring error;
  if (!LoadSettingsModel(g_app_state.model, error)) {
    WriteStatusLine(std::wstring(kStatusPrefix) + L"MODEL_FAILED " + error);
    if (!options.headless) {
      const std::wstring text = L"Brisko HD Settings cannot read this installation: " + error +
                                L"\r\n\r\nRun the installer again and choose this folder to "
                                L"repair it.";
      MessageBoxW(nullptr, text.c_str(), LocalizeText(L"Brisko HD Settings").c_str(), MB_ICONERROR);
    }
    return kExitModelFailed;
  }

  // 12. UI test.
  if (!options.uiTestScript.empty()) {
    // This branch comes before the noUi check, so a script path wins even when --no-ui follows it.
    // Without --out the results go to the script's own folder.
    const std::wstring out_folder =
        options.uiTestOutput.empty() ? ParentDirectory(options.uiTestScript) : options.uiTestOutput;
    return RunUiTestScript(instance, options.uiTestScript, out_folder);
  }

  // 13. No-UI check of the installation.
  if (options.noUi) {
    WriteStatusLine(std::wstring(kStatusPrefix) + L"MODEL_OK " + g_app_state.model.profile);
    return kExitOk;
  }

  // 14. The Settings window.
  if (!CreateMainWindow(instance)) return kExitNoWindow;
  return RunMainMessageLoop();
}

}  // namespace

std::wstring ParentDirectory(const std::wstring& path) {
  // For example, "C:\Game\app\a.exe" gives "C:\Game\app", without a trailing separator.
  const size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? path : path.substr(0, slash);
}

std::wstring FullPath(const std::wstring& path) {
  wchar_t buffer[kFullPathChars];
  const DWORD length = GetFullPathNameW(path.c_str(), kFullPathChars, buffer, nullptr);
  // GetFullPathNameW returns 0 on failure and the size it needs when the buffer is too small, so
  // only 1 to 1039 means the buffer holds the path.
  if (length >= 1 && length < kFullPathChars) return std::wstring(buffer, length);
  return path;
}

// For "C:\Game\app\a.exe" the home folder is "C:\Game" and the tools folder "C:\Game\app\tools". A
// later --home changes only the home folder; the Python and tools paths stay beside the
// executable.
LauncherOptions DefaultLauncherOptions(const std::wstring& executable_path) {
  const std::wstring folder = ParentDirectory(executable_path);
  LauncherOptions options;
  options.homeFolder = ParentDirectory(folder);
  options.pythonPath = folder + L"\\python\\python.exe";
  options.toolsFolder = folder + L"\\tools";
  return options;
}

bool ParseLauncherArguments(const std::vector<std::wstring>& arguments, LauncherOptions& options,
                            std::wstring& unknown_argument) {
  // Headless is settled in a pass of its own because the main loop stops at an unknown argument.
  // With "--bad --no-ui" that loop never reaches --no-ui, yet the usage error must not open a
  // message box.
  for (size_t i = 1; i < arguments.size(); ++i) {
    if (arguments[i] == L"--no-ui" || arguments[i] == L"--ui-test") options.headless = true;
  }
  options.noUi = options.headless;

  for (size_t i = 1; i < arguments.size(); ++i) {
    const std::wstring& argument = arguments[i];
    // A value option takes the next argument, made absolute; as the last argument it gets an
    // empty value.
    const auto read_option_value = [&]() -> std::wstring {
      if (i + 1 >= arguments.size()) return {};
      // Advancing i consumes the value, so it is not read as an option itself: "--home --play"
      // sets the home folder to the full path of "--play" and leaves play false.
      ++i;
      return FullPath(arguments[i]);
    };
    if (argument == L"--home") {
      options.homeFolder = read_option_value();
    } else if (argument == L"--tools") {
      options.toolsFolder = read_option_value();
    } else if (argument == L"--python") {
      options.pythonPath = read_option_value();
    } else if (argument == L"--releases") {
      options.releasesFolder = read_option_value();
    } else if (argument == L"--play") {
      options.play = true;
    } else if (argument == L"--dry-run") {
      options.dryRun = true;
    } else if (argument == L"--no-ui") {
      options.noUi = true;
    } else if (argument == L"--ui-test") {
      options.uiTestScript = read_option_value();
      // Undoes the value noUi took from headless, which --ui-test also sets.
      options.noUi = false;
    } else if (argument == L"--out") {
      options.uiTestOutput = read_option_value();
    } else {
      unknown_argument = argument;
      return false;
    }
  }
  return true;
}

void WriteStatusLine(const std::wstring& text) {
  HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  if (output == nullptr || output == INVALID_HANDLE_VALUE) return;
  const std::string bytes = EncodeUtf8(text + L"\n");
  // WriteFile requires somewhere to store the count when no OVERLAPPED is given; the count itself
  // is not used.
  DWORD written = 0;
  WriteFile(output, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

int LauncherWinMain(HINSTANCE instance, HINSTANCE /*previous_instance*/, PWSTR /*command_line*/,
                    int /*show_command*/) {
  // Has to run before the first window, message boxes included, because the DPI awareness of the
  // process cannot be changed after that.
  EnablePerMonitorDpiAwareness();
  const std::vector<std::wstring> arguments = ProcessArguments();
  LauncherOptions options = DefaultLauncherOptions(ExecutablePath());
  std::wstring unknown;
  const bool parsed = ParseLauncherArguments(arguments, options, unknown);
  // Done even when parsing failed, so that the paths read so far are in place before the usage
  // branch loads the interface texts.
  StorePaths(options);
  if (!parsed) {
    WriteStatusLine(std::wstring(kStatusPrefix) + L"USAGE unknown argument " + unknown);
    if (!options.headless) {
      RefreshInterfaceTexts();
      const std::wstring text =
          ExpandPlaceholders(L"Unknown argument: {argument}", {{L"argument", unknown}});
      MessageBoxW(nullptr, text.c_str(), kGameCaption, MB_ICONERROR);
    }
    return kExitUsage;
  }

  // The identity must be set before a window appears, or the taskbar may group that window under
  // the default one.
  SetCurrentProcessExplicitAppUserModelID(options.play ? kGameAppUserModelId
                                                       : kSettingsAppUserModelId);
  // Exists only while a Settings app process runs; nothing waits on it.
  ScopedHandle app_mutex(CreateMutexW(nullptr, FALSE, kAppMutexName));

  // When the user asks for Settings after a failed launch, the play exit code is dropped and
  // RunLauncher supplies the one the process returns.
  if (options.play) {
    int exit_code = kExitOk;
    if (!RunPlayMode(options, exit_code)) return exit_code;
  }
  return RunLauncher(instance, options);
}

}  // namespace tavo::launcher
