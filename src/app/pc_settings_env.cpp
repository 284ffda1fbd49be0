/*
 * Reads the PC settings panel's paths and session values from environment variables, with an unset
 * variable read as empty text. The session text is made valid UTF-8 before it is split into keys
 * and values.
 */
#include "app/pc_settings_env.h"

#include <string>

#include <vdkruntime/platform/env.h>

#include "pcset/model_text.h"

namespace tavo {

namespace {

std::string ReadVariable(std::string_view name) {
  return vdk::platform::env::get(name).value_or(std::string());
}

}  // namespace

tavo_pcset::SettingValues ParsePcSettingsSession(std::string_view text) {
  tavo_pcset::SettingValues values;
  // For example, "a=1;=2;b;c=x=y;a=3" gives a the value 3 and c the value x=y.
  for (const std::string& item : tavo_pcset::SplitString(text, ';')) {
    const size_t equals = item.find('=');
    if (equals == std::string::npos || equals == 0) continue;
    values[item.substr(0, equals)] = item.substr(equals + 1);
  }
  return values;
}

tavo_pcset::SettingValues ReadPcSettingsSession() {
  return ParsePcSettingsSession(tavo_pcset::ToValidUtf8(ReadVariable("TAVO_PCSET_SESSION")));
}

tavo_pcset::PcSettingsPaths ReadPcSettingsPaths() {
  tavo_pcset::PcSettingsPaths paths;
  // Returns before the reads below, so the paths keep their default, empty values.
  if (vdk::platform::env::is_set("TAVO_NONINTRUSIVE")) return paths;
  paths.home = ReadVariable("TAVO_PCSET_HOME");
  paths.python = ReadVariable("TAVO_PCSET_PYTHON");
  paths.tools = ReadVariable("TAVO_PCSET_TOOLS");
  paths.settingsApp = ReadVariable("TAVO_PCSET_SETTINGS_APP");
  return paths;
}

}  // namespace tavo
