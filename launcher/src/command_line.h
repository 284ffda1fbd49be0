// The process entry of the Settings app: installation paths, the command line, the taskbar
// identity, the app's named mutex and the choice of mode (play, window, no-UI, UI test). Status
// lines for scripts go to standard output; messages for people go to message boxes, which headless
// runs (--no-ui or --ui-test anywhere on the command line) never show.
#pragma once

#include <string>
#include <vector>

#include <windows.h>

namespace tavo::launcher {

inline constexpr wchar_t kAppMutexName[] = L"BriskoNativeRecompLauncher";
inline constexpr wchar_t kMainWindowClass[] = L"TavoNativeSettings";
inline constexpr wchar_t kGameAppUserModelId[] = L"BriskoNative.Game";
inline constexpr wchar_t kSettingsAppUserModelId[] = L"BriskoNative.Settings";

// Exit codes of the process.
inline constexpr int kExitOk = 0;
inline constexpr int kExitUsage = 1;          // unknown argument
inline constexpr int kExitNoWindow = 1;       // the main window cannot be created
inline constexpr int kExitLaunchProblem = 2;  // play mode: FAILED, ALREADY_RUNNING, BUSY, SLOW
inline constexpr int kExitModelFailed = 2;    // the settings model cannot be read

// What the command line asks for. The paths start as the defaults of the caller; an option
// replaces its default.
struct LauncherOptions {
  std::wstring homeFolder;
  std::wstring pythonPath;
  std::wstring toolsFolder;
  std::wstring releasesFolder;
  bool play = false;
  bool dryRun = false;
  // Any argument is exactly "--no-ui" or "--ui-test", even as the value of another option.
  bool headless = false;
  bool noUi = false;
  std::wstring uiTestScript;
  std::wstring uiTestOutput;
};

// The text before the last "\" or "/"; the whole path when it has neither.
std::wstring ParentDirectory(const std::wstring& path);

// GetFullPathNameW of the path, or the path unchanged when that fails or does not fit.
std::wstring FullPath(const std::wstring& path);

// The default installation paths for the executable at `executable_path`: home is the parent of
// its folder, Python is <folder>\python\python.exe, tools is <folder>\tools, no releases folder.
LauncherOptions DefaultLauncherOptions(const std::wstring& executable_path);

// Reads the arguments (arguments[0] is the program) into `options`. Returns false at the first
// argument that is not an option, which `unknown_argument` then receives; later arguments are not
// read.
bool ParseLauncherArguments(const std::vector<std::wstring>& arguments, LauncherOptions& options,
                            std::wstring& unknown_argument);

std::string ToUtf8(const std::wstring& text);

// Writes the text and a line feed to standard output as UTF-8 in one write; nothing when the
// process has no standard output.
void WriteStatusLine(const std::wstring& text);

// The process entry (called by wWinMain). The command line is re-read with GetCommandLineW; the
// show command is not used. Returns the process exit code.
int LauncherWinMain(HINSTANCE instance, HINSTANCE previous_instance, PWSTR command_line,
                    int show_command);

}  // namespace tavo::launcher
