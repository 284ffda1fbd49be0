// Running the settings script for its model stream (Win32 processes); the stream's reading is in
// settings_stream.cpp.
#include "settings_stream.h"

#include "app_state.h"
#include "script_runner.h"

namespace tavo::launcher {

bool LoadSettingsModel(SettingsModel& model, std::wstring& error) {
  std::string output;
  uint32_t exit_code = 1;
  if (!RunCapturedProcess(RunSettingsScript(L"launcher-model"), output, exit_code,
                          kSettingsScriptTimeoutMs, false)) {
    error = L"the settings component could not be started (" + g_app_state.pythonPath + L")";
    return false;
  }
  return ReadSettingsStream(output, exit_code, model, g_ui_text_map, g_ui_language, error);
}

}  // namespace tavo::launcher
