// The header's installation texts: version, folder and the status banner, and whether Play is
// usable.
#pragma once

namespace tavo::launcher {

void UpdateInstallStatus();

}  // namespace tavo::launcher
