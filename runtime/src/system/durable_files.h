// The system layer's small host files (the profile, the achievement record, content display
// names): replaced whole so that a crash leaves the old file or the new one, and a file that
// cannot be read kept aside instead of overwritten.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

namespace vdk::system {

// Writes the bytes to `temporary` (a fresh regular file: whatever held the name goes, and a link
// there is not followed), checks every write, syncs the file, renames it over `file` and syncs
// the folder. False when any step fails: the temporary is removed and `file` is as it was (or,
// when only the folder's sync failed, already the new one).
bool ReplaceFileDurably(const std::filesystem::path& file, const std::filesystem::path& temporary,
                        std::span<const uint8_t> bytes);

// Renames `file` to `file` + suffix, or + suffix + ".1" to ".15" when that name is taken (an
// earlier one is never overwritten). False when no name is left or the rename fails.
bool KeepFileAside(const std::filesystem::path& file, std::string_view suffix,
                   std::filesystem::path* kept_as = nullptr);

// True when the folder is a real folder, not a link (made when missing and its parent is one).
bool IsOwnFolder(const std::filesystem::path& folder);

}  // namespace vdk::system
