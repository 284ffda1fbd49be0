#include "launcher_test_support.h"

#include <atomic>

#include <shellapi.h>
#include <tlhelp32.h>

#include "text_ops.h"

namespace tavo::launcher::test {
namespace {

std::wstring FolderOf(const std::wstring& path) {
  const size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

void RemoveTree(const std::wstring& path) {
  WIN32_FIND_DATAW entry;
  HANDLE find = FindFirstFileW((path + L"\\*").c_str(), &entry);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = entry.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring child = path + L"\\" + name;
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(child);
      } else {
        SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(child.c_str());
      }
    } while (FindNextFileW(find, &entry));
    FindClose(find);
  }
  RemoveDirectoryW(path.c_str());
}

}  // namespace

std::wstring ProgramFolder() {
  wchar_t buffer[1040];
  const DWORD length = GetModuleFileNameW(nullptr, buffer, 1040);
  return FolderOf(std::wstring(buffer, length));
}

std::wstring DoublesFolder() {
  return ProgramFolder() + L"\\doubles";
}

std::wstring DoublePath(const std::wstring& file_name) {
  return DoublesFolder() + L"\\" + file_name;
}

std::wstring LauncherPath() {
  return ProgramFolder() + L"\\tavo_launcher.exe";
}

std::wstring ScenarioPath(const std::wstring& file_name) {
  std::wstring path = std::wstring(TAVO_TEST_SCENARIO_DIR) + L"/" + file_name;
  for (wchar_t& c : path) {
    if (c == L'/') c = L'\\';
  }
  return path;
}

std::string ToUtf8(const std::wstring& text) {
  return EncodeUtf8(text);
}

std::wstring FromUtf8(const std::string& bytes) {
  return DecodeText(bytes, CP_UTF8);
}

TempFolder::TempFolder() {
  static std::atomic<unsigned> counter{0};
  wchar_t temp[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
  std::wstring base(temp, length);
  if (!base.empty() && base.back() == L'\\') base.pop_back();
  for (unsigned attempt = 0;; ++attempt) {
    path_ = base + L"\\tavo_test_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
            std::to_wstring(counter++) + L"_" + std::to_wstring(attempt);
    if (CreateDirectoryW(path_.c_str(), nullptr) || attempt > 100) break;
  }
}

TempFolder::~TempFolder() {
  RemoveTree(path_);
}

std::wstring TempFolder::Child(const std::wstring& name) const {
  return path_ + L"\\" + name;
}

std::wstring TempFolder::WriteFile(const std::wstring& name, const std::string& bytes) const {
  const std::wstring path = Child(name);
  WriteWholeFile(path, bytes);
  return path;
}

void WriteWholeFile(const std::wstring& path, const std::string& bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                            nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  if (!bytes.empty())
    ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
}

std::string ReadFileBytes(const std::wstring& path) {
  return ReadWholeFile(path);
}

bool FileExists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

ScopedEnvironment::ScopedEnvironment(std::wstring name, const std::wstring& value)
    : name_(std::move(name)) {
  wchar_t buffer[32768];
  const DWORD length = GetEnvironmentVariableW(name_.c_str(), buffer, 32768);
  had_previous_ = length > 0 && length < 32768;
  if (had_previous_) previous_.assign(buffer, length);
  SetEnvironmentVariableW(name_.c_str(), value.c_str());
}

ScopedEnvironment::~ScopedEnvironment() {
  SetEnvironmentVariableW(name_.c_str(), had_previous_ ? previous_.c_str() : nullptr);
}

DoubleSession::DoubleSession(const TempFolder& folder, const std::wstring& scenario_path)
    : log_path_(folder.Child(L"double_calls.log")),
      scenario_(L"TAVO_DOUBLE_SCENARIO", scenario_path),
      log_(L"TAVO_DOUBLE_LOG", log_path_),
      programs_(L"TAVO_DOUBLE_PROGRAMS", DoublesFolder()) {}

std::vector<DoubleSession::Call> DoubleSession::Calls(const std::wstring& program) const {
  std::vector<Call> calls;
  for (const std::wstring& line : SplitText(FromUtf8(ReadWholeFile(log_path_)), L'\n')) {
    const std::vector<std::wstring> fields = SplitText(line, L'\t');
    if (fields.size() < 3) continue;
    Call call{fields[0], fields[1], fields[2], {}};
    for (size_t i = 3; i < fields.size(); ++i)
      call.command_line += L"\t" + fields[i];
    int count = 0;
    wchar_t** argv = CommandLineToArgvW(call.command_line.c_str(), &count);
    for (int i = 0; argv != nullptr && i < count; ++i)
      call.arguments.emplace_back(argv[i]);
    if (argv != nullptr) LocalFree(argv);
    if (program.empty() || _wcsicmp(call.program.c_str(), program.c_str()) == 0) {
      calls.push_back(std::move(call));
    }
  }
  return calls;
}

namespace {

// Starts `program` with stdout and stderr into a new pipe; returns the read end (or null).
HANDLE StartWithPipe(const std::wstring& program, const std::vector<std::wstring>& arguments,
                     PROCESS_INFORMATION& process) {
  SECURITY_ATTRIBUTES inheritable{sizeof(inheritable), nullptr, TRUE};
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  if (!CreatePipe(&read_end, &write_end, &inheritable, 0)) return nullptr;
  SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
  HANDLE input = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                             OPEN_EXISTING, 0, nullptr);
  std::wstring command_line = QuoteArgument(program);
  if (!arguments.empty()) command_line += L" " + JoinCommandLine(arguments);
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = write_end;
  startup.hStdError = write_end;
  const BOOL created = CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, TRUE,
                                      CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process);
  CloseHandle(write_end);
  if (input != INVALID_HANDLE_VALUE) CloseHandle(input);
  if (!created) {
    CloseHandle(read_end);
    return nullptr;
  }
  return read_end;
}

// Reads whatever is waiting in the pipe; false when the pipe is broken.
bool DrainPipe(HANDLE pipe, std::string& output) {
  DWORD waiting = 0;
  if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &waiting, nullptr)) return false;
  while (waiting > 0) {
    char chunk[8192];
    DWORD read = 0;
    if (!ReadFile(pipe, chunk, std::min<DWORD>(waiting, sizeof(chunk)), &read, nullptr) ||
        read == 0) {
      return false;
    }
    output.append(chunk, read);
    if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &waiting, nullptr)) return false;
  }
  return true;
}

}  // namespace

ProgramRun RunProgram(const std::wstring& program, const std::vector<std::wstring>& arguments,
                      uint32_t timeout_ms) {
  ProgramRun run;
  PROCESS_INFORMATION process{};
  HANDLE pipe = StartWithPipe(program, arguments, process);
  if (pipe == nullptr) return run;
  run.started = true;
  const uint64_t deadline = GetTickCount64() + timeout_ms;
  while (DrainPipe(pipe, run.output)) {
    if (GetTickCount64() > deadline) {
      TerminateProcess(process.hProcess, 1);
      run.timed_out = true;
      break;
    }
    WaitForSingleObject(process.hProcess, 10);
  }
  if (WaitForSingleObject(process.hProcess, 10000) != WAIT_OBJECT_0) {
    TerminateProcess(process.hProcess, 1);
    WaitForSingleObject(process.hProcess, 5000);
    run.timed_out = true;
  }
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  run.exit_code = code;
  CloseHandle(pipe);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return run;
}

std::vector<std::string> OutputLines(const std::string& output) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < output.size()) {
    size_t end = output.find('\n', start);
    if (end == std::string::npos) end = output.size();
    std::string line = output.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

BackgroundProcess::BackgroundProcess(const std::wstring& program,
                                     const std::vector<std::wstring>& arguments) {
  PROCESS_INFORMATION process{};
  output_ = StartWithPipe(program, arguments, process);
  if (output_ == nullptr) return;
  CloseHandle(process.hThread);
  process_ = process.hProcess;
  id_ = process.dwProcessId;
}

BackgroundProcess::~BackgroundProcess() {
  if (process_ != nullptr) {
    if (WaitForSingleObject(process_, 0) != WAIT_OBJECT_0) {
      TerminateProcess(process_, 1);
      WaitForSingleObject(process_, 5000);
    }
    CloseHandle(process_);
  }
  if (output_ != nullptr) CloseHandle(output_);
}

bool BackgroundProcess::WaitForLine(const std::string& line, uint32_t timeout_ms) {
  const uint64_t deadline = GetTickCount64() + timeout_ms;
  while (GetTickCount64() <= deadline) {
    const bool open = output_ != nullptr && DrainPipe(output_, pending_);
    for (const std::string& seen : OutputLines(pending_)) {
      if (seen == line) return true;
    }
    if (!open) return false;
    Sleep(10);
  }
  return false;
}

bool BackgroundProcess::Wait(uint32_t timeout_ms) {
  return process_ != nullptr && WaitForSingleObject(process_, timeout_ms) == WAIT_OBJECT_0;
}

std::vector<DWORD> ProcessIdsNamed(const std::wstring& file_name) {
  std::vector<DWORD> ids;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return ids;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof(entry);
  for (BOOL more = Process32FirstW(snapshot, &entry); more;
       more = Process32NextW(snapshot, &entry)) {
    if (_wcsicmp(entry.szExeFile, file_name.c_str()) == 0) ids.push_back(entry.th32ProcessID);
  }
  CloseHandle(snapshot);
  return ids;
}

bool WaitForNoProcessNamed(const std::wstring& file_name, uint32_t timeout_ms) {
  const uint64_t deadline = GetTickCount64() + timeout_ms;
  while (GetTickCount64() <= deadline) {
    if (ProcessIdsNamed(file_name).empty()) return true;
    Sleep(50);
  }
  for (DWORD id : ProcessIdsNamed(file_name)) {
    HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id);
    if (process == nullptr) continue;
    TerminateProcess(process, 1);
    WaitForSingleObject(process, 5000);
    CloseHandle(process);
  }
  return false;
}

}  // namespace tavo::launcher::test
