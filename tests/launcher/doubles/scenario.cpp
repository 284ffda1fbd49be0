// Test doubles for the programs the Settings app runs: python.exe (the installation's scripts),
// powershell.exe (play.ps1), and helpers: tavo.exe (a game process), linger.exe (a grandchild
// that keeps inherited handles open) and hold_mutex.exe. They are small Windows console programs.
//
// Recording: when TAVO_DOUBLE_LOG names a file, every double appends one UTF-8 line to it:
//   <program file name> TAB <current directory> TAB <whole command line> LF
//
// python.exe and powershell.exe follow the scenario file named by TAVO_DOUBLE_SCENARIO (UTF-8
// text, one directive per line; blank lines and lines starting with "#" are ignored). Without a
// scenario they record their command line and exit with 0. tavo.exe, linger.exe and hold_mutex.exe
// take the same directives from their arguments: `tavo.exe print "game running" sleep 3000`.
//
// Directives (TEXT understands the escapes \t \r \n \\ and \xHH; FILE is relative to the scenario
// file's folder unless absolute):
//   on WORD          the directives below run only when some argument equals WORD exactly
//                    (for example "launcher-model", "set-preset", "list"); "on *" ends the section
//   print TEXT       writes TEXT and a line feed to standard output
//   write TEXT       writes TEXT to standard output (no line feed)
//   eprint TEXT      writes TEXT and a line feed to standard error
//   stdout FILE      copies the file's bytes to standard output in one write
//   stderr FILE      copies the file's bytes to standard error in one write
//   bytes N          writes N bytes in one write (lines of 63 letters and a line feed)
//   spam MS          writes lines without pausing for MS milliseconds (0: for ever)
//   result FILE      copies the file to the path that follows "--result-file" on the command line
//   resultline TEXT  appends TEXT and a line feed to that result file
//   sleep MS         sleeps (0: for ever)
//   child PROGRAM ARGS...  starts PROGRAM with the rest of the line as its arguments, inheriting
//                    the standard handles; not waited for. A bare name is looked up in the folder
//                    TAVO_DOUBLE_PROGRAMS names, else beside the double (the powershell.exe double
//                    is installed in the Wine prefix, away from the other doubles)
//   mutex NAME       creates the named mutex, owned, and holds it until the process ends
//   pid              writes "PID ", the process id and a line feed to standard output
//   exit CODE        ends the process with CODE (decimal, up to 4294967295)
//   mark NAME        creates the empty file NAME.mark beside the TAVO_DOUBLE_LOG file: a mark that
//                    later runs of the doubles can test, so a scenario can change its answers
//   ifmark NAME      the directives below, up to the next "on", run only when the mark exists
//   unlessmark NAME  the same, only when the mark does not exist
//   waitmark NAME    waits until the mark exists (a test's sign to go on), for at most a minute
// The process exits with 0 after the last directive.
#include "scenario.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

// clang-format off
#include <windows.h>
#include <shellapi.h>  // needs windows.h first
// clang-format on

namespace tavo::test_doubles {
namespace {

std::string ToUtf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size,
                      nullptr, nullptr);
  return bytes;
}

std::wstring FromUtf8(const std::string& bytes) {
  if (bytes.empty()) return {};
  const int size =
      MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::wstring text(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(), size);
  return text;
}

std::wstring Environment(const wchar_t* name) {
  wchar_t buffer[32768];
  const DWORD length = GetEnvironmentVariableW(name, buffer, 32768);
  if (length == 0 || length >= 32768) return {};
  return std::wstring(buffer, length);
}

std::wstring ModulePath() {
  wchar_t buffer[MAX_PATH * 4];
  const DWORD length = GetModuleFileNameW(nullptr, buffer, MAX_PATH * 4);
  return std::wstring(buffer, length);
}

std::wstring FolderOf(const std::wstring& path) {
  const size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

bool IsAbsolute(const std::wstring& path) {
  return (path.size() >= 2 && path[1] == L':') ||
         (!path.empty() && (path[0] == L'\\' || path[0] == L'/'));
}

std::string ReadFileBytes(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {};
  std::string bytes;
  char chunk[4096];
  DWORD read = 0;
  while (ReadFile(file, chunk, sizeof(chunk), &read, nullptr) && read != 0)
    bytes.append(chunk, read);
  CloseHandle(file);
  return bytes;
}

void WriteAll(HANDLE handle, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 20));
    if (!WriteFile(handle, bytes.data() + done, chunk, &written, nullptr) || written == 0) return;
    done += written;
  }
}

void AppendToFile(const std::wstring& path, const std::string& bytes, bool truncate_first) {
  HANDLE file = CreateFileW(path.c_str(), truncate_first ? GENERIC_WRITE : FILE_APPEND_DATA,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            truncate_first ? CREATE_ALWAYS : OPEN_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  WriteAll(file, bytes);
  CloseHandle(file);
}

// Escapes of TEXT values: \t \r \n \\ and \xHH (any byte).
std::string Unescape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out.push_back(text[i]);
      continue;
    }
    const char next = text[++i];
    if (next == 't') {
      out.push_back('\t');
    } else if (next == 'r') {
      out.push_back('\r');
    } else if (next == 'n') {
      out.push_back('\n');
    } else if (next == 'x' && i + 2 < text.size()) {
      out.push_back(static_cast<char>(std::strtoul(text.substr(i + 1, 2).c_str(), nullptr, 16)));
      i += 2;
    } else {
      out.push_back(next);
    }
  }
  return out;
}

// How long a waitmark directive waits for its mark at most.
constexpr uint64_t kWaitMarkLimitMs = 60000;

uint64_t ParseNumber(const std::string& text) {
  return std::strtoull(text.c_str(), nullptr, 10);
}

struct Directive {
  std::string name;
  std::string value;  // the rest of the line (raw, escapes not yet applied)
};

class Double {
 public:
  Double() {
    int count = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &count);
    for (int i = 0; argv != nullptr && i < count; ++i)
      arguments_.emplace_back(argv[i]);
    if (argv != nullptr) LocalFree(argv);
    for (size_t i = 1; i + 1 < arguments_.size(); ++i) {
      if (arguments_[i] == L"--result-file") result_file_ = arguments_[i + 1];
    }
    Record();
  }

  const std::vector<std::wstring>& Arguments() const { return arguments_; }

  void SetBaseFolder(std::wstring folder) { base_folder_ = std::move(folder); }

  // Runs the directives in order; returns the exit code.
  int Run(const std::vector<Directive>& directives) {
    bool active = true;
    for (const Directive& directive : directives) {
      if (directive.name == "on") {
        active = directive.value == "*" || HasArgument(FromUtf8(directive.value));
        continue;
      }
      if (directive.name == "ifmark" || directive.name == "unlessmark") {
        active = active && MarkExists(directive.value) == (directive.name == "ifmark");
        continue;
      }
      if (!active) continue;
      if (std::optional<int> code = Execute(directive)) return *code;
    }
    return 0;
  }

 private:
  void Record() const {
    const std::wstring log = Environment(L"TAVO_DOUBLE_LOG");
    if (log.empty()) return;
    const std::wstring module = ModulePath();
    wchar_t cwd[MAX_PATH * 4];
    const DWORD cwd_length = GetCurrentDirectoryW(MAX_PATH * 4, cwd);
    std::wstring line = module.substr(module.find_last_of(L"\\/") + 1) + L"\t" +
                        std::wstring(cwd, cwd_length) + L"\t" + GetCommandLineW() + L"\n";
    AppendToFile(log, ToUtf8(line), false);
  }

  std::wstring MarkPath(const std::string& name) const {
    const std::wstring log = Environment(L"TAVO_DOUBLE_LOG");
    const size_t slash = log.find_last_of(L"\\/");
    if (slash == std::wstring::npos) return {};
    return log.substr(0, slash + 1) + FromUtf8(name) + L".mark";
  }

  bool MarkExists(const std::string& name) const {
    const std::wstring path = MarkPath(name);
    return !path.empty() && GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
  }

  bool HasArgument(const std::wstring& word) const {
    for (size_t i = 1; i < arguments_.size(); ++i) {
      if (arguments_[i] == word) return true;
    }
    return false;
  }

  std::wstring Resolve(const std::string& file) const {
    const std::wstring path = FromUtf8(file);
    if (IsAbsolute(path) || base_folder_.empty()) return path;
    return base_folder_ + L"\\" + path;
  }

  std::optional<int> Execute(const Directive& d) {
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    if (d.name == "print") {
      WriteAll(out, Unescape(d.value) + "\n");
    } else if (d.name == "write") {
      WriteAll(out, Unescape(d.value));
    } else if (d.name == "eprint") {
      WriteAll(err, Unescape(d.value) + "\n");
    } else if (d.name == "stdout") {
      WriteAll(out, ReadFileBytes(Resolve(d.value)));
    } else if (d.name == "stderr") {
      WriteAll(err, ReadFileBytes(Resolve(d.value)));
    } else if (d.name == "bytes") {
      std::string bytes(ParseNumber(d.value), '\0');
      for (size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = i % 64 == 63 ? '\n' : static_cast<char>('a' + (i / 64 + i) % 26);
      }
      WriteAll(out, bytes);
    } else if (d.name == "spam") {
      const uint64_t duration = ParseNumber(d.value);
      const uint64_t end = GetTickCount64() + duration;
      const std::string line = "spam spam spam spam spam spam spam spam spam spam spam spam\n";
      while (duration == 0 || GetTickCount64() < end)
        WriteAll(out, line);
    } else if (d.name == "result") {
      if (!result_file_.empty()) AppendToFile(result_file_, ReadFileBytes(Resolve(d.value)), true);
    } else if (d.name == "resultline") {
      if (!result_file_.empty()) AppendToFile(result_file_, Unescape(d.value) + "\n", false);
    } else if (d.name == "sleep") {
      const uint64_t ms = ParseNumber(d.value);
      Sleep(ms == 0 ? INFINITE : static_cast<DWORD>(ms));
    } else if (d.name == "child") {
      StartChild(d.value);
    } else if (d.name == "mutex") {
      // Deliberately never closed: the mutex is held for the life of the process.
      CreateMutexW(nullptr, TRUE, FromUtf8(d.value).c_str());
    } else if (d.name == "mark") {
      const std::wstring path = MarkPath(d.value);
      if (!path.empty()) AppendToFile(path, std::string(), false);
    } else if (d.name == "pid") {
      WriteAll(out, "PID " + std::to_string(GetCurrentProcessId()) + "\n");
    } else if (d.name == "waitmark") {
      const uint64_t give_up = GetTickCount64() + kWaitMarkLimitMs;
      while (!MarkExists(d.value) && GetTickCount64() < give_up)
        Sleep(10);
    } else if (d.name == "exit") {
      return static_cast<int>(static_cast<uint32_t>(ParseNumber(d.value)));
    }
    return std::nullopt;
  }

  void StartChild(const std::string& line) {
    std::wstring rest = FromUtf8(line);
    std::wstring program = rest.substr(0, rest.find(L' '));
    const std::wstring args = program.size() < rest.size() ? rest.substr(program.size()) : L"";
    if (!IsAbsolute(program)) {
      std::wstring folder = Environment(L"TAVO_DOUBLE_PROGRAMS");
      if (folder.empty()) folder = FolderOf(ModulePath());
      program = folder + L"\\" + program;
    }
    std::wstring command_line = L"\"" + program + L"\"" + args;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    if (CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, TRUE,
                       CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process)) {
      CloseHandle(process.hThread);
      CloseHandle(process.hProcess);
    }
  }

  std::vector<std::wstring> arguments_;
  std::wstring result_file_;
  std::wstring base_folder_;
};

std::vector<Directive> ParseScenario(const std::string& text) {
  std::vector<Directive> directives;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    const size_t space = line.find(' ');
    directives.push_back({line.substr(0, space),
                          space == std::string::npos ? std::string() : line.substr(space + 1)});
  }
  return directives;
}

}  // namespace

int RunScenarioDouble() {
  // Inherited handles stay valid; no error boxes may block a test run.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  Double self;
  const std::wstring scenario = Environment(L"TAVO_DOUBLE_SCENARIO");
  if (scenario.empty()) return 0;
  self.SetBaseFolder(FolderOf(scenario));
  return self.Run(ParseScenario(ReadFileBytes(scenario)));
}

int RunArgumentDouble() {
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  Double self;
  const std::vector<std::wstring>& args = self.Arguments();
  std::vector<Directive> directives;
  for (size_t i = 1; i < args.size(); i += 2) {
    Directive directive{ToUtf8(args[i]), {}};
    if (directive.name == "child") {
      for (size_t j = i + 1; j < args.size(); ++j) {
        const std::string arg = ToUtf8(args[j]);
        const bool quote = arg.empty() || arg.find(' ') != std::string::npos;
        directive.value += (j == i + 1 ? "" : " ") + (quote ? "\"" + arg + "\"" : arg);
      }
      directives.push_back(directive);
      break;
    }
    if (i + 1 < args.size()) directive.value = ToUtf8(args[i + 1]);
    directives.push_back(directive);
  }
  return self.Run(directives);
}

}  // namespace tavo::test_doubles
