// The one translation from guest paths to host paths.
//
// A guest path names a drive and a path on it: "game:\data\levels.txt", "d:\data\x.bin",
// "z:\data\x.bin". Drive names and path components match case-insensitively (ASCII), as on the
// console; separators are '\' and '/'. Each drive serves one host folder (its root):
//
//   game:, d:         the game data root, read-only
//   update:           the update data root, read-only (only when that root is configured)
//   z:, cache:        the utility drive, <cache root>/utility, once MountUtilityDrive ran
//   <content name>:   a content root mounted by name (save contents under the user data root)
//
// A mapped path never leaves its root: "..", components with characters the console's file
// system refuses, paths without a known drive (absolute host paths included) and anything that
// resolves through symbolic links outside the root are refused, and every write intent on a
// read-only drive is refused with access denied.
#pragma once

#include <cstdint>
#include <filesystem>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

#include <vdkruntime/files/file_status.h>

namespace vdk::files {

// Host folders of the run's data; an empty path means "not configured".
struct DataRoots {
  std::filesystem::path game_data;
  std::filesystem::path user_data;
  std::filesystem::path update_data;
  std::filesystem::path cache;
  std::filesystem::path metadata;
};

// What the caller will do with a path. kWrite covers creating, writing, truncating, deleting,
// renaming and changing attributes.
enum class Intent : uint8_t { kRead, kWrite };

struct MappedPath {
  std::string guest;           // the guest path as given (without an object-manager prefix)
  std::filesystem::path host;  // the host path; it need not exist (a file about to be created)
  std::filesystem::path root;  // the drive's host root
  std::string drive;           // the drive's name in lower case, without the colon
  bool read_only = false;      // the drive refuses writes
  bool is_root = false;        // the path names the drive's root itself
};

struct MapResult {
  uint32_t status = kStatusSuccess;  // kStatusSuccess or the console's status for the refusal
  MappedPath path;

  bool ok() const { return status == kStatusSuccess; }
};

// Folder of the utility drive under the cache root.
inline constexpr std::string_view kUtilityDriveFolder = "utility";

class PathMapper {
 public:
  PathMapper() = default;
  explicit PathMapper(const DataRoots& roots);

  PathMapper(const PathMapper&) = delete;
  PathMapper& operator=(const PathMapper&) = delete;

  // Maps a guest path (an optional "\??\" object-manager prefix is accepted). Refusals:
  //   kStatusObjectNameInvalid    empty path or component list, "..", empty components, NUL and
  //                               control characters, ':' '*' '?' '<' '>' '"' '|' in a component,
  //                               a drive not followed by a separator ("d:foo")
  //   kStatusObjectPathNotFound   no drive prefix (absolute or relative host paths) or a drive
  //                               the mapper does not serve (unknown, unconfigured, not mounted)
  //   kStatusAccessDenied         kWrite on a read-only drive, or a path that resolves (through
  //                               symbolic links) outside its root
  // Thread-safe.
  MapResult Map(std::string_view guest_path, Intent intent) const;

  // Serves z: and cache: from <cache root>/utility, creating the folder. Fails (and serves
  // nothing) without a cache root or when the folder cannot be created. Mounting again is fine.
  uint32_t MountUtilityDrive();
  bool utility_drive_mounted() const;

  // Serves "<name>:" from a host folder (created when missing). A name may be mounted once; the
  // built-in drive names are refused (kStatusObjectNameCollision).
  uint32_t MountContent(std::string_view name, const std::filesystem::path& host_root,
                        bool read_only);
  // False when nothing of that name was mounted.
  bool UnmountContent(std::string_view name);
  // Moves a mounted content to another host folder in one step (no lookup in between finds the
  // drive missing); false when nothing of that name was mounted.
  bool RemountContent(std::string_view name, const std::filesystem::path& host_root,
                      bool read_only);

  const DataRoots& roots() const { return roots_; }

 private:
  struct Drive {
    std::string name;  // lower case
    std::filesystem::path root;
    bool read_only;
    bool content;  // mounted by MountContent
  };

  const Drive* FindDrive(std::string_view name) const;

  DataRoots roots_;
  mutable std::shared_mutex mutex_;  // guards drives_
  std::vector<Drive> drives_;
  bool utility_mounted_ = false;
};

// Lower-case ASCII copy (other bytes unchanged).
std::string AsciiLower(std::string_view text);
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

}  // namespace vdk::files
