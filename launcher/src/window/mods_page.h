// The Mods page: the list of installed mods, the selected mod's details, and the mod commands run
// through the mods script, reported on the status line.
#pragma once

#include <string>
#include <vector>

namespace tavo::launcher {

// Reruns "list", rebuilds the rows and the list, selects the row with `select_id` and shows it.
void RefreshModList(const std::wstring& select_id);
// Fills the details box and sets the buttons for the selected row.
void ShowModDetails();
// Runs one mods command and reports it; `success_text` is localized already.
void RunModAction(const std::vector<std::wstring>& arguments, const std::wstring& select_id,
                  const std::wstring& success_text);
// Installs a mod from a .zip file or a folder; nothing for an empty path.
void ImportMod(const std::wstring& path);

}  // namespace tavo::launcher
