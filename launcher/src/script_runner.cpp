/*
 * Runs child programs without a console window, captures what they print, and handles the small
 * result files that carry a message and a stale flag. RunCapturedProcess supplies the app's Python
 * path, and both RunCapturedProgram overloads end in Capture, which holds the calling thread in a
 * polling loop until the pipe breaks or time runs out. With pump_messages set, that loop also
 * dispatches window messages, so handlers can run before the call returns. A result file is made
 * by CreateResultFile, then read and deleted by ReadResultFile.
 */
#include "script_runner.h"

#include <algorithm>
#include <functional>

#include <windows.h>

#include "app_state.h"
#include "text_ops.h"

namespace tavo::launcher {
namespace {

constexpr DWORD kReadChunkBytes = 8192;
// The longest sleep between two looks at the pipe, the deadline and the message queue.
constexpr DWORD kIdlePollMs = 20;

// Closes a handle when the scope ends.
class HandleCloser {
 public:
  explicit HandleCloser(HANDLE handle) : handle_(handle) {}
  ~HandleCloser() {
    if (handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  HandleCloser(const HandleCloser&) = delete;
  HandleCloser& operator=(const HandleCloser&) = delete;

 private:
  HANDLE handle_;
};

}  // namespace

std::vector<std::wstring> SettingsScriptArguments(const std::wstring& tools_folder,
                                                  const std::wstring& home_folder,
                                                  const std::wstring& releases_folder,
                                                  const std::wstring& command) {
  std::vector<std::wstring> arguments = {L"-B", tools_folder + L"\\tavo_installer.py", command,
                                         L"--home", home_folder};
  if (!releases_folder.empty()) {
    arguments.push_back(L"--releases");
    arguments.push_back(releases_folder);
  }
  return arguments;
}

std::vector<std::wstring> RunSettingsScript(const std::wstring& command) {
  // Only the argument list is built here, from the app state; no process is started.
  const SettingsAppState& state = g_app_state;
  return SettingsScriptArguments(state.toolsFolder, state.homeFolder, state.releasesFolder,
                                 command);
}

bool RunCapturedProcess(const std::vector<std::wstring>& arguments, std::string& output,
                        uint32_t& exit_code, uint32_t timeout_ms, bool pump_messages) {
  return RunCapturedProgram(g_app_state.pythonPath, arguments, output, exit_code, timeout_ms,
                            pump_messages);
}

namespace {

// A captured run (see RunCapturedProgram) whose deadline is `timeout_ms` after the child's start,
// or, when `expired` is set, the moment it returns true.
bool Capture(const std::wstring& application, const std::vector<std::wstring>& arguments,
             std::string& output, uint32_t& exit_code, uint32_t timeout_ms,
             const std::function<bool()>& expired, bool pump_messages, size_t output_limit) {
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  if (!CreatePipe(&read_end, &write_end, &inheritable, 0)) return false;
  HandleCloser close_read(read_end);
  // The pipe was created with both ends inheritable, but the child needs just the write end; a
  // copy of the read end in the child would keep the pipe open after this side closes it.
  SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);

  // With NUL as its input, a child that reads stdin gets end of file at once instead of waiting.
  HANDLE nul = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nul == INVALID_HANDLE_VALUE ? nullptr : nul;
  startup.hStdOutput = write_end;
  startup.hStdError = write_end;

  // The program is repeated as the first word because the child takes that as its own name, and
  // the real arguments follow it. CreateProcessW may write into this buffer, so it has to be a
  // mutable string.
  std::wstring command_line = QuoteArgument(application) + L" " + JoinCommandLine(arguments);
  PROCESS_INFORMATION process{};
  const BOOL created = CreateProcessW(application.c_str(), command_line.data(), nullptr, nullptr,
                                      TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process);
  // Only the child (and what it starts) may hold the write end now, so the pipe breaks once they
  // are all gone.
  CloseHandle(write_end);
  if (nul != INVALID_HANDLE_VALUE) CloseHandle(nul);
  if (!created) return false;
  HandleCloser close_process(process.hProcess);
  HandleCloser close_thread(process.hThread);

  const ULONGLONG deadline = GetTickCount64() + timeout_ms;
  // When `expired` is set it decides alone; the overload that passes it gives a timeout of 0,
  // which is then ignored.
  const auto out_of_time = [&] { return expired ? expired() : GetTickCount64() > deadline; };
  bool timed_out = false;
  size_t captured = 0;
  char chunk[kReadChunkBytes];
  while (true) {
    DWORD waiting = 0;
    // Peeking never blocks, whereas ReadFile on an empty pipe would, and the deadline would go
    // unchecked. Failure here is the normal end: the writers are gone and the pipe has been
    // drained.
    if (!PeekNamedPipe(read_end, nullptr, 0, nullptr, &waiting, nullptr)) break;
    // Checked on every pass, not only when the pipe is idle: a script that never stops printing
    // must still be stopped at its deadline.
    if (out_of_time()) {
      timed_out = true;
      // This ends the child alone, not processes it started. Those may still hold the write end,
      // so the loop is left without waiting for the pipe to break.
      TerminateProcess(process.hProcess, 1);
      break;
    }
    if (waiting > 0) {
      DWORD read = 0;
      if (!ReadFile(read_end, chunk, std::min(waiting, kReadChunkBytes), &read, nullptr) ||
          read == 0) {
        break;
      }
      // With a limit of 10 and 8 bytes captured, a read of 5 keeps 2 and later reads keep 0.
      // Reading goes on past the limit so that the child does not block on a full pipe. `captured`
      // never exceeds the limit, so the subtraction cannot wrap.
      const size_t kept = std::min<size_t>(read, output_limit - captured);
      output.append(chunk, kept);
      captured += kept;
      continue;
    }
    if (pump_messages) DispatchPendingMessages();
    WaitForSingleObject(process.hProcess, kIdlePollMs);
  }

  // The pipe can break shortly before the process has ended, and until then the exit code would
  // read as still active.
  WaitForSingleObject(process.hProcess, kFinalWaitMs);
  DWORD code = 1;
  if (GetExitCodeProcess(process.hProcess, &code)) exit_code = code;
  // A child stopped at the deadline, one that could not be stopped (still active, 259), and one
  // that slipped out with 0 at the last moment all count as failed runs.
  if (timed_out && exit_code == 0) exit_code = 1;
  // True means that the child was started, not that it succeeded; callers must check exit_code as
  // well.
  return true;
}

}  // namespace

bool RunCapturedProgram(const std::wstring& application, const std::vector<std::wstring>& arguments,
                        std::string& output, uint32_t& exit_code, uint32_t timeout_ms,
                        bool pump_messages, size_t output_limit) {
  return Capture(application, arguments, output, exit_code, timeout_ms, nullptr, pump_messages,
                 output_limit);
}

bool RunCapturedProgram(const std::wstring& application, const std::vector<std::wstring>& arguments,
                        std::string& output, uint32_t& exit_code,
                        const std::function<bool()>& expired, bool pump_messages,
                        size_t output_limit) {
  return Capture(application, arguments, output, exit_code, 0, expired, pump_messages,
                 output_limit);
}

void DispatchPendingMessages() {
  MSG message;
  // The null window takes in the messages of every window of the calling thread.
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      // Taking WM_QUIT off the queue would hide it from the outer message loop, so it is posted
      // again. The return matters, since another pass would fetch the same message forever.
      PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

bool OutputReportsStale(const std::string& output) {
  // 13 is the length of "REFUSED STALE"; shorter output cannot contain it.
  return output.size() >= 13 && output.find("REFUSED STALE") != std::string::npos;
}

std::wstring CreateResultFile() {
  wchar_t folder[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH, folder);
  // A length above MAX_PATH is the size that would have been needed, and the folder was not
  // written.
  if (length == 0 || length > MAX_PATH) return {};
  wchar_t path[MAX_PATH + 1];
  // With 0 as the number, Windows picks an unused name and creates the empty file, so the name is
  // already taken when the path is returned.
  if (GetTempFileNameW(folder, L"tav", 0, path) == 0) return {};
  return path;
}

ResultFileContent ReadResultFile(const std::wstring& path) {
  if (path.empty()) return {};
  const std::string bytes = ReadWholeFile(path);
  // Deleted whatever the read gave, so a path can be read only once.
  DeleteFileW(path.c_str());
  return ParseResultFile(bytes);
}

ResultFileContent ParseResultFile(const std::string& bytes) {
  std::wstring text = DecodeText(bytes, kUtf8CodePage);
  // A leading byte order mark would keep "MESSAGE=" on the first line from matching.
  if (!text.empty() && text.front() == L'\uFEFF') text.erase(0, 1);
  ResultFileContent content;
  constexpr std::wstring_view kMessage = L"MESSAGE=";
  for (const std::wstring& line : SplitText(text, L'\n')) {
    // The prefix must open the line, and the last such line wins; the stale mark may have white
    // space around it.
    if (line.size() >= kMessage.size() && line.starts_with(kMessage)) {
      content.message = TrimWhitespace(line.substr(kMessage.size()));
    }
    if (TrimWhitespace(line) == L"CODE=STALE") content.stale = true;
  }
  return content;
}

}  // namespace tavo::launcher
