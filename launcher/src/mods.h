// The mods script protocol: the command line of `tavo_mods.py`, its printed rows, the in-memory mod
// row, and the texts shown for each mod state and status code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tavo::launcher {

// One installed mod as the mods script reports it.
struct ModRow {
  std::wstring id;
  // "active", "disabled", "disabled_invalid", or another word (told as not applied).
  std::wstring state;
  std::wstring name;
  std::wstring version;
  // Why the mod is not applied; may be empty.
  std::wstring code;
  std::wstring reservedText;
  std::wstring description;
  bool enabled = false;
  int32_t reservedNumber = 0;
  // Not 0 when some of the mod's data is overridden by a mod above it in the order.
  int32_t partlyCovered = 0;

  friend bool operator==(const ModRow&, const ModRow&) = default;
};

inline constexpr wchar_t kModsRowsHeader[] = L"TAVO_MODS_ROWS\t1";

// The mods script's command line after the interpreter: "-B", the script path, the command and its
// arguments, "--home" and the home folder, "--rows".
std::vector<std::wstring> ModsScriptArguments(const std::wstring& tools_folder,
                                              const std::wstring& home_folder,
                                              const std::vector<std::wstring>& command);

// False when an argument of the command could be taken as an option of the script: mod ids come
// from third-party packages, and one beginning with "-" is never passed on.
bool ModCommandIsSafe(const std::vector<std::wstring>& command);

// Runs the mods script with `command` (the command word and its arguments), pumping window
// messages while it waits. True when the script's last RESULT line said "ok" and it exited with 0.
// `rows`, when given, receives the MOD rows of accepted output (it is untouched when the script
// cannot be started or its output is refused); `message` receives the explanation of a failure.
bool RunModsScript(const std::vector<std::wstring>& command, std::vector<ModRow>* rows,
                   std::wstring& message);

// The reading rules applied to one run's printed output and exit code.
bool ReadModsOutput(const std::string& output, uint32_t exit_code, std::vector<ModRow>* rows,
                    std::wstring& message);

// The localized message for a status code (compared exactly); a generic one for any other code.
std::wstring ModCodeMessage(const std::wstring& code);

// The localized state text of a row.
std::wstring DescribeModState(const ModRow& row);

}  // namespace tavo::launcher
