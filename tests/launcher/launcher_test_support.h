// Helpers for the Settings app's tests: where the built programs and the test doubles are,
// temporary folders, environment overrides, running a program with its output captured, and reading
// what the doubles recorded (the scenario format is described in doubles/scenario.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <windows.h>

namespace tavo::launcher::test {

// The folder of launcher_tests.exe (tavo_launcher.exe is there too).
std::wstring ProgramFolder();
// The folder of the doubles: python.exe, powershell.exe, tavo.exe, linger.exe, hold_mutex.exe.
std::wstring DoublesFolder();
// A double by file name, for example DoublePath(L"python.exe").
std::wstring DoublePath(const std::wstring& file_name);
// tavo_launcher.exe.
std::wstring LauncherPath();
// A scenario file of tests/launcher/scenarios by file name.
std::wstring ScenarioPath(const std::wstring& file_name);

std::string ToUtf8(const std::wstring& text);
std::wstring FromUtf8(const std::string& bytes);

// A new empty folder in the temporary folder, removed with everything in it at the end of scope.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::wstring& path() const { return path_; }
  // path() + "\" + name.
  std::wstring Child(const std::wstring& name) const;
  // Writes `bytes` to the file `name` in the folder (created or replaced) and returns its path.
  std::wstring WriteFile(const std::wstring& name, const std::string& bytes) const;

 private:
  std::wstring path_;
};

// Writes `bytes` to `path`, creating or replacing the file.
void WriteWholeFile(const std::wstring& path, const std::string& bytes);
// The file's bytes, empty when it cannot be read.
std::string ReadFileBytes(const std::wstring& path);
bool FileExists(const std::wstring& path);

// Sets an environment variable of this process (inherited by the programs it starts) and restores
// the previous value at the end of scope.
class ScopedEnvironment {
 public:
  ScopedEnvironment(std::wstring name, const std::wstring& value);
  ~ScopedEnvironment();
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  std::wstring name_;
  std::wstring previous_;
  bool had_previous_ = false;
};

// The doubles follow the scenario in TAVO_DOUBLE_SCENARIO, record their runs in TAVO_DOUBLE_LOG and
// find the helpers they start in TAVO_DOUBLE_PROGRAMS; this sets all three for its scope, the log
// going to a file of `folder`.
class DoubleSession {
 public:
  DoubleSession(const TempFolder& folder, const std::wstring& scenario_path);

  struct Call {
    std::wstring program;  // file name, for example "python.exe"
    std::wstring current_directory;
    std::wstring command_line;            // exactly as the program received it
    std::vector<std::wstring> arguments;  // split as CommandLineToArgvW splits it
  };
  // Every recorded run, in order; with a program name, only the runs of that program.
  std::vector<Call> Calls(const std::wstring& program = L"") const;

 private:
  std::wstring log_path_;
  ScopedEnvironment scenario_;
  ScopedEnvironment log_;
  ScopedEnvironment programs_;
};

struct ProgramRun {
  bool started = false;
  uint32_t exit_code = 0;
  bool timed_out = false;
  std::string output;  // standard output and standard error together
};

// Runs `program` with the arguments (quoted by the Windows rules), standard output and error into
// one pipe; waits until the pipe breaks and the process ends, or `timeout_ms` passes (then the
// process is terminated and `timed_out` set).
ProgramRun RunProgram(const std::wstring& program, const std::vector<std::wstring>& arguments,
                      uint32_t timeout_ms = 60000);

// The output's lines (split at LF, a trailing CR removed, a final empty piece dropped).
std::vector<std::string> OutputLines(const std::string& output);

// A helper started with directives as arguments (see doubles/scenario.cpp), left running in the
// background and terminated at the end of scope when it is still running.
class BackgroundProcess {
 public:
  BackgroundProcess(const std::wstring& program, const std::vector<std::wstring>& arguments);
  ~BackgroundProcess();
  BackgroundProcess(const BackgroundProcess&) = delete;
  BackgroundProcess& operator=(const BackgroundProcess&) = delete;

  bool started() const { return process_ != nullptr; }
  DWORD id() const { return id_; }
  // Reads standard output until a line equal to `line` arrives; false on end of output or timeout.
  bool WaitForLine(const std::string& line, uint32_t timeout_ms = 30000);
  // Waits for the process to end; false when it is still running after `timeout_ms`.
  bool Wait(uint32_t timeout_ms);

 private:
  HANDLE process_ = nullptr;
  HANDLE output_ = nullptr;
  DWORD id_ = 0;
  std::string pending_;
};

// Ids of the running processes whose file name is `file_name` (case-insensitive).
std::vector<DWORD> ProcessIdsNamed(const std::wstring& file_name);
// Waits until no process of that name runs; the ones still there after `timeout_ms` are
// terminated by id. Returns true when none had to be terminated.
bool WaitForNoProcessNamed(const std::wstring& file_name, uint32_t timeout_ms);

}  // namespace tavo::launcher::test
