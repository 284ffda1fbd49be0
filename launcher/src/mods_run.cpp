// Running the mods script (Win32 processes); its protocol and the reading of its rows are in
// mods.cpp.
#include "mods.h"

#include "app_state.h"
#include "localized_text.h"
#include "script_runner.h"

namespace tavo::launcher {

bool RunModsScript(const std::vector<std::wstring>& command, std::vector<ModRow>* rows,
                   std::wstring& message) {
  message.clear();
  if (!ModCommandIsSafe(command)) {
    message = ModCodeMessage({});  // the generic failure
    return false;
  }
  const std::vector<std::wstring> arguments =
      ModsScriptArguments(g_app_state.toolsFolder, g_app_state.homeFolder, command);
  std::string output;
  uint32_t exit_code = 1;
  if (!RunCapturedProcess(arguments, output, exit_code, kModsScriptTimeoutMs, true)) {
    message = LocalizeText(L"The mod component could not be started.");
    return false;
  }
  return ReadModsOutput(output, exit_code, rows, message);
}

}  // namespace tavo::launcher
