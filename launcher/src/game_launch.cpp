/*
 * Runs the launch script in a hidden PowerShell process and reduces what happens to one
 * LaunchResult and a text for the user. LaunchGame takes the launch mutex, looks for a running
 * game, starts the script with its output going to a log, then polls until the script ends, a game
 * process appears as its child, or time runs out. Only when the script ends is the log read back,
 * and LaunchFailureMessage picks the most useful part of it after a failure. The paths come from
 * g_app_state, which must be filled before the call.
 */
#include "game_launch.h"

#include <algorithm>

#include <tlhelp32.h>

#include "app_state.h"
#include "localized_text.h"
#include "scoped_handle.h"
#include "script_runner.h"
#include "text_ops.h"

namespace tavo::launcher {
namespace {

constexpr wchar_t kPreflightPrefix[] = L"PREFLIGHT: ";
// The length of kPreflightPrefix without its terminator: 9 letters, a colon and a space. The two
// constants must change together.
constexpr size_t kPreflightPrefixLength = 11;
constexpr size_t kFailureTailChars = 800;
constexpr wchar_t kSettingsRefused[] = L"Settings refused";

// Holds the launch mutex from creation to the end of the launch, however LaunchGame is left.
class LaunchMutexHold {
 public:
  // Takes ownership of the handle, which may be null. Copying is disabled because a second holder
  // would release and close the same handle again.
  explicit LaunchMutexHold(HANDLE handle) : handle_(handle) {}
  ~LaunchMutexHold() { ReleaseLaunchMutex(handle_); }
  LaunchMutexHold(const LaunchMutexHold&) = delete;
  LaunchMutexHold& operator=(const LaunchMutexHold&) = delete;

 private:
  HANDLE handle_;
};

bool StartsWith(const std::wstring& text, const wchar_t* prefix) {
  return text.rfind(prefix, 0) == 0;
}

std::wstring SystemDirectory() {
  wchar_t buffer[260];
  const UINT length = GetSystemDirectoryW(buffer, 260);
  // GetSystemDirectoryW returns 0 on failure and the required size when the buffer is too small;
  // both give an empty string.
  return length > 0 && length < 260 ? std::wstring(buffer, length) : std::wstring();
}

// The file's bytes up to `limit`; when the file is longer, its last `limit` bytes. Empty when it
// cannot be opened.
std::string ReadFileTail(const std::wstring& path, size_t limit) {
  // Sharing writes and deletes lets the open succeed while another process still holds the log
  // open for writing.
  ScopedHandle file(CreateFileW(path.c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return {};
  LARGE_INTEGER size{};
  if (GetFileSizeEx(file.get(), &size) && static_cast<uint64_t>(size.QuadPart) > limit) {
    LARGE_INTEGER start{};
    // With a limit of 4194304 bytes, a file of 5000000 bytes is read from offset 805696.
    start.QuadPart = size.QuadPart - static_cast<LONGLONG>(limit);
    SetFilePointerEx(file.get(), start, nullptr, FILE_BEGIN);
  }
  std::string bytes;
  char chunk[4096];
  DWORD read = 0;
  // The limit is checked here as well, so a file that grows during the read still yields no more
  // than `limit` bytes.
  while (bytes.size() < limit &&
         ReadFile(file.get(), chunk,
                  static_cast<DWORD>(std::min<size_t>(sizeof(chunk), limit - bytes.size())), &read,
                  nullptr) &&
         read != 0) {
    bytes.append(chunk, read);
  }
  return bytes;
}

bool AnyChildOf(const std::vector<GameProcess>& games, DWORD parent) {
  return std::any_of(games.begin(), games.end(),
                     [parent](const GameProcess& game) { return game.parentProcessId == parent; });
}

// The error block that ends just above lines[at]: from the nearest non-blank line above, upwards
// while lines are not blank and are not PREFLIGHT lines; the trimmed lines joined by spaces. Empty
// when there is no non-blank line above.
std::wstring ErrorBlockAbove(const std::vector<std::wstring>& lines, size_t at) {
  // Example: for the lines "", "Settings refused: x", "try again", "At C:\t\play.ps1:5" and at =
  // 3, last settles on 2 and first on 1, giving "Settings refused: x try again".
  size_t last = at;
  while (last > 0 && IsBlank(lines[last - 1]))
    --last;
  if (last == 0) return {};
  --last;
  size_t first = last;
  while (first > 0 && !IsBlank(lines[first - 1]) &&
         !StartsWith(TrimWhitespace(lines[first - 1]), kPreflightPrefix)) {
    --first;
  }
  std::wstring block;
  for (size_t i = first; i <= last; ++i) {
    if (i != first) block.push_back(L' ');
    block += TrimWhitespace(lines[i]);
  }
  return block;
}

}  // namespace

const wchar_t* LaunchResultName(LaunchResult result) {
  switch (result) {
    case LaunchResult::kStarted:
      return L"STARTED";
    case LaunchResult::kEnded:
      return L"ENDED";
    case LaunchResult::kFailed:
      return L"FAILED";
    case LaunchResult::kAlreadyRunning:
      return L"ALREADY_RUNNING";
    case LaunchResult::kBusy:
      return L"BUSY";
    case LaunchResult::kSlow:
      return L"SLOW";
  }
  // Reached only by a value outside the enumerators, which is reported as a failure.
  return L"FAILED";
}

std::vector<GameProcess> FindGameProcesses() {
  std::vector<GameProcess> games;
  ScopedHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot.valid()) return games;
  PROCESSENTRY32W entry{};
  // Process32FirstW fails unless dwSize is set beforehand.
  entry.dwSize = sizeof(entry);
  for (BOOL more = Process32FirstW(snapshot.get(), &entry); more;
       more = Process32NextW(snapshot.get(), &entry)) {
    if (CompareStringOrdinal(entry.szExeFile, -1, kGameExecutableName, -1, TRUE) == CSTR_EQUAL) {
      games.push_back({entry.th32ProcessID, entry.th32ParentProcessID});
    }
  }
  return games;
}

void ReleaseLaunchMutex(HANDLE handle) {
  if (handle == nullptr) return;
  // A mutex can be released only by the thread that owns it, so this must run on the thread that
  // called LaunchGame.
  ReleaseMutex(handle);
  CloseHandle(handle);
}

void PumpMessages() {
  DispatchPendingMessages();
}

std::vector<std::wstring> LaunchScriptArguments(const std::wstring& script_path,
                                                const std::wstring& home_folder, bool dry_run) {
  // PowerShell passes everything after -File and the script path to the script, so -UserHome and
  // -DryRun must stay behind them. -NonInteractive makes a prompt fail, since no one could answer
  // it in a hidden window.
  std::vector<std::wstring> arguments = {L"-NoProfile", L"-NonInteractive", L"-ExecutionPolicy",
                                         L"Bypass",     L"-File",           script_path,
                                         L"-UserHome",  home_folder};
  if (dry_run) arguments.push_back(L"-DryRun");
  return arguments;
}

std::wstring LaunchFailureMessage(const std::string& log) {
  const std::wstring text = DecodeText(log, CP_OEMCP);
  const std::vector<std::wstring> lines = SplitText(text, L'\n');
  std::wstring preflight;
  std::wstring error;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::wstring trimmed = TrimWhitespace(lines[i]);
    if (trimmed.size() >= kPreflightPrefixLength && StartsWith(trimmed, kPreflightPrefix)) {
      // Every PREFLIGHT line is kept, with a line break in front. "PREFLIGHT: A" and "PREFLIGHT:
      // B" build "\nA\nB", and the substr(1) below drops the leading break.
      preflight += L"\n" + trimmed.substr(kPreflightPrefixLength);
    }
    // PowerShell prints the error text first and its "At <script>:<line>" position after it, so
    // the block is searched for upwards. Once a block is found, later errors are ignored.
    if (error.empty() && StartsWith(trimmed, L"At ") &&
        trimmed.find(L"play.ps1:") != std::wstring::npos) {
      error = ErrorBlockAbove(lines, i);
    }
  }
  if (!preflight.empty()) return preflight.substr(1);
  if (!error.empty()) {
    const size_t refused = error.find(kSettingsRefused);
    if (refused == std::wstring::npos) return error;
    // Whatever PowerShell printed before "Settings refused" is cut off, and advice is added.
    return error.substr(refused) + L"\n\nOpen Brisko HD Settings and choose your settings again.";
  }
  const std::wstring trimmed = TrimWhitespace(text);
  if (trimmed.empty()) return L"The launcher stopped without a message.";
  if (trimmed.size() > kFailureTailChars) {
    // A trimmed log of 1000 characters loses its first 200 and comes back as 803, with the dots.
    return L"..." + trimmed.substr(trimmed.size() - kFailureTailChars);
  }
  return trimmed;
}

LaunchResult LaunchGame(bool dry_run, std::wstring& message, const MessagePump& pump) {
  return LaunchGame(dry_run, message, pump, LaunchLimits{});
}

LaunchResult LaunchGame(bool dry_run, std::wstring& message, const MessagePump& pump,
                        const LaunchLimits& limits) {
  HANDLE mutex = CreateMutexW(nullptr, TRUE, kLaunchMutexName);
  // GetLastError must be read directly after CreateMutexW, before another call can change it. The
  // test is that the mutex exists, not that it can be acquired: a thread can acquire its own mutex
  // again, so waiting would let through a second launch started from the pump.
  if (mutex != nullptr && GetLastError() == ERROR_ALREADY_EXISTS) {
    // Only the handle is closed; this call does not own the mutex, so it must not release it.
    CloseHandle(mutex);
    return LaunchResult::kBusy;
  }
  // Without a mutex at all the launch still goes on.
  LaunchMutexHold hold(mutex);

  // Checked while the mutex is held, so two launches cannot both find no game and go on. A dry run
  // skips the check.
  if (!dry_run && !FindGameProcesses().empty()) return LaunchResult::kAlreadyRunning;

  const SettingsAppState& state = g_app_state;
  const std::wstring powershell = SystemDirectory() + L"\\WindowsPowerShell\\v1.0\\powershell.exe";
  const std::wstring cache_folder = state.homeFolder + L"\\cache";
  // The result is ignored because the folder usually exists already; if it is really missing,
  // creating the log below fails and is reported.
  CreateDirectoryW(cache_folder.c_str(), nullptr);
  const std::wstring log_path = cache_folder + L"\\launcher_play.log";

  // The child can use the log and NUL handles as its standard streams only if they are
  // inheritable. CREATE_ALWAYS below empties the previous log, so the text read later belongs to
  // this run.
  SECURITY_ATTRIBUTES inheritable{sizeof(inheritable), nullptr, TRUE};
  ScopedHandle log(CreateFileW(log_path.c_str(), GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inheritable,
                               CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!log.valid()) {
    message = LocalizeText(L"The launch log could not be written. Check folder access.");
    return LaunchResult::kFailed;
  }
  // Reading from NUL gives end of file at once, so the script cannot hang waiting for input.
  ScopedHandle input(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 &inheritable, OPEN_EXISTING, 0, nullptr));

  const std::vector<std::wstring> arguments =
      LaunchScriptArguments(state.toolsFolder + L"\\play.ps1", state.homeFolder, dry_run);
  // Kept non-const because CreateProcessW may write to the command line buffer.
  std::wstring command_line = QuoteArgument(powershell) + L" " + JoinCommandLine(arguments);

  // Lets the game take the foreground; Windows could otherwise keep its window behind the current
  // one.
  if (!dry_run) AllowSetForegroundWindow(ASFW_ANY);

  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input.valid() ? input.get() : nullptr;
  startup.hStdOutput = log.get();
  startup.hStdError = log.get();
  PROCESS_INFORMATION process{};
  const BOOL created =
      CreateProcessW(powershell.c_str(), command_line.data(), nullptr, nullptr, TRUE,
                     CREATE_NO_WINDOW, nullptr, state.homeFolder.c_str(), &startup, &process);
  // The child has its own inherited copies by now, so these are closed whether or not it started.
  log.Close();
  input.Close();
  if (!created) {
    message = LocalizeText(
        L"Windows PowerShell could not be started. Run setup to repair this installation.");
    return LaunchResult::kFailed;
  }
  // Closing these handles does not end the process: after kStarted or kSlow the script keeps
  // running. While the process handle is open, Windows does not reuse the process id, so the
  // parent comparison below stays meaningful.
  ScopedHandle process_handle(process.hProcess);
  ScopedHandle thread_handle(process.hThread);

  const uint64_t start = GetTickCount64();
  while (true) {
    if (pump) pump();
    // The end of the script is tested before the search for a child, so once it has ended the exit
    // code decides, even if a game is running. The wait also paces the loop: at the default 200
    // ms, the 120000 ms limit allows at most about 600 polls.
    if (WaitForSingleObject(process.hProcess, limits.pollMs) == WAIT_OBJECT_0) break;
    if (AnyChildOf(FindGameProcesses(), process.dwProcessId)) return LaunchResult::kStarted;
    if (GetTickCount64() > start + limits.slowAfterMs) {
      message = LocalizeText(L"The game is taking longer to start. Check cache/launcher_play.log.");
      return LaunchResult::kSlow;
    }
  }

  DWORD exit_code = 1;
  // An exit code that cannot be read counts as a failure.
  if (!GetExitCodeProcess(process.hProcess, &exit_code)) exit_code = 1;
  const std::string log_bytes = ReadFileTail(log_path, kMaxLaunchLogBytes);
  if (exit_code == 0) {
    message = DecodeText(log_bytes, CP_OEMCP);
    return LaunchResult::kEnded;
  }
  message = LaunchFailureMessage(log_bytes);
  return LaunchResult::kFailed;
}

}  // namespace tavo::launcher
