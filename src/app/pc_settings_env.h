// What the process environment holds for the PC settings panel: the installation paths
// (TAVO_PCSET_HOME, TAVO_PCSET_PYTHON, TAVO_PCSET_TOOLS, TAVO_PCSET_SETTINGS_APP) and the values
// this game session runs with (TAVO_PCSET_SESSION). Read through the runtime's environment each
// time the panel opens.
#pragma once

#include <string_view>

#include "pcset/installer_runner.h"
#include "pcset/settings_model.h"

namespace tavo {

// "key=value" items separated by ";". Empty items, items without "=" and items starting with
// "=" are skipped; the key ends at the first "=" (the value may hold more, or be empty); a later
// item replaces an earlier one of the same key. Nothing is trimmed.
tavo_pcset::SettingValues ParsePcSettingsSession(std::string_view text);

// ParsePcSettingsSession of TAVO_PCSET_SESSION (empty when unset), as valid UTF-8.
tavo_pcset::SettingValues ReadPcSettingsSession();

// The four paths as the variables give them, each empty when unset; all four empty in a
// non-intrusive run (TAVO_NONINTRUSIVE set to anything), where no variable is read.
tavo_pcset::PcSettingsPaths ReadPcSettingsPaths();

}  // namespace tavo
