#include <algorithm>
#include <mutex>
#include <optional>
#include <system_error>

#include <vdkruntime/files/path_mapper.h>

#include "host_files.h"

namespace vdk::files {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kObjectManagerPrefix = "\\??\\";
// Symbolic links followed at most this deep before a path counts as escaping.
constexpr int kMaxLinkDepth = 40;

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

// Characters the console's file system refuses in a name.
bool IsRefusedNameChar(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u < 0x20 || c == ':' || c == '*' || c == '?' || c == '<' || c == '>' || c == '"' ||
         c == '|';
}

// The components after the drive: "\a\b" -> {a, b}; "." components are dropped; a single
// trailing separator is fine. Empty when the path names the drive's root.
std::optional<std::vector<std::string_view>> SplitComponents(std::string_view rest) {
  std::vector<std::string_view> components;
  if (rest.empty()) return components;
  if (!IsSeparator(rest.front())) return std::nullopt;
  rest.remove_prefix(1);
  if (rest.empty()) return components;
  if (IsSeparator(rest.back())) rest.remove_suffix(1);
  size_t start = 0;
  while (true) {
    size_t end = start;
    while (end < rest.size() && !IsSeparator(rest[end]))
      ++end;
    const std::string_view component = rest.substr(start, end - start);
    if (component.empty() || component == "..") return std::nullopt;
    if (std::any_of(component.begin(), component.end(), IsRefusedNameChar)) return std::nullopt;
    if (component != ".") components.push_back(component);
    if (end == rest.size()) break;
    start = end + 1;
  }
  return components;
}

// The path without a trailing empty element ("/a/b/" -> "/a/b").
fs::path WithoutTrailingSeparator(fs::path p) {
  if (!p.has_filename() && p.has_relative_path()) p = p.parent_path();
  return p;
}

bool IsWithin(const fs::path& path, const fs::path& root) {
  auto r = root.begin();
  auto p = path.begin();
  for (; r != root.end(); ++r, ++p) {
    if (p == path.end() || *p != *r) return false;
  }
  return true;
}

// Where a symbolic link leads: the canonical path of its target when that exists, else the path
// that creating through the link would make. Every link met on the way counts towards the limit.
struct LinkTarget {
  fs::path path;
  bool exists;
};

// Follows the link at `link` (whose folder is canonical) one component of its target at a time,
// as the system resolves it: links met on the way are followed first, ".." steps up from where
// they led. Nothing when a step fails or the links go on past the limit.
std::optional<LinkTarget> FollowLink(const fs::path& link, int& links_followed) {
  std::error_code ec;
  fs::path at = link.parent_path();
  std::vector<fs::path> pending;  // components still to walk, the next one last
  auto push_target = [&](const fs::path& from) {
    if (++links_followed > kMaxLinkDepth) return false;
    const fs::path target = fs::read_symlink(from, ec);
    if (ec) return false;
    if (target.is_absolute()) at = target.root_path();
    const size_t first_new = pending.size();
    for (const fs::path& part : target.relative_path())
      pending.push_back(part);
    std::reverse(pending.begin() + static_cast<ptrdiff_t>(first_new), pending.end());
    return true;
  };
  if (!push_target(link)) return std::nullopt;
  bool exists = true;
  while (!pending.empty()) {
    const fs::path part = std::move(pending.back());
    pending.pop_back();
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      at = at.parent_path();
      continue;
    }
    fs::path next = at / part;
    if (exists) {
      const fs::file_status status = fs::symlink_status(next, ec);
      if (status.type() == fs::file_type::not_found) {
        exists = false;
      } else if (ec) {
        return std::nullopt;
      } else if (fs::is_symlink(status)) {
        if (!push_target(next)) return std::nullopt;
        continue;
      }
    }
    at = std::move(next);
  }
  return LinkTarget{WithoutTrailingSeparator(at), exists};
}

// The entry of dir named like component ignoring ASCII case: the exact spelling when it exists,
// else the smallest matching name, else none.
std::optional<std::string> FindEntryIgnoringCase(const fs::path& dir, std::string_view component) {
  std::error_code ec;
  if (fs::exists(fs::symlink_status(dir / component, ec))) return std::string(component);
  std::optional<std::string> best;
  size_t seen = 0;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (++seen > kMaxFolderEntries) break;
    std::string name = it->path().filename().string();
    if (EqualsIgnoreCase(name, component) && (!best || name < *best)) best = std::move(name);
  }
  return best;
}

bool IsValidDriveName(std::string_view name) {
  return !name.empty() && std::none_of(name.begin(), name.end(), [](char c) {
    return IsSeparator(c) || IsRefusedNameChar(c);
  });
}

}  // namespace

std::string AsciiLower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && AsciiLower(a) == AsciiLower(b);
}

PathMapper::PathMapper(const DataRoots& roots) : roots_(roots) {
  if (!roots.game_data.empty()) {
    drives_.push_back({"game", roots.game_data, true, false});
    drives_.push_back({"d", roots.game_data, true, false});
  }
  if (!roots.update_data.empty()) {
    drives_.push_back({"update", roots.update_data, true, false});
  }
}

const PathMapper::Drive* PathMapper::FindDrive(std::string_view name) const {
  for (const Drive& drive : drives_) {
    if (drive.name == name) return &drive;
  }
  return nullptr;
}

MapResult PathMapper::Map(std::string_view guest_path, Intent intent) const {
  MapResult result;
  std::string_view path = guest_path;
  if (path.substr(0, kObjectManagerPrefix.size()) == kObjectManagerPrefix) {
    path.remove_prefix(kObjectManagerPrefix.size());
  }
  if (path.empty() || path.find('\0') != std::string_view::npos) {
    result.status = kStatusObjectNameInvalid;
    return result;
  }
  const size_t colon = path.find(':');
  if (colon == std::string_view::npos || !IsValidDriveName(path.substr(0, colon))) {
    result.status = kStatusObjectPathNotFound;  // no drive: a host path or a relative name
    return result;
  }
  const std::optional<std::vector<std::string_view>> components =
      SplitComponents(path.substr(colon + 1));
  if (!components) {
    result.status = kStatusObjectNameInvalid;
    return result;
  }

  const std::string drive_name = AsciiLower(path.substr(0, colon));
  {
    std::shared_lock lock(mutex_);
    const Drive* drive = FindDrive(drive_name);
    if (drive == nullptr) {
      result.status = kStatusObjectPathNotFound;
      return result;
    }
    result.path.drive = drive->name;
    result.path.root = drive->root;
    result.path.read_only = drive->read_only;
  }
  if (intent == Intent::kWrite && result.path.read_only) {
    result.status = kStatusAccessDenied;
    return result;
  }

  std::error_code ec;
  const fs::path canonical_root =
      WithoutTrailingSeparator(fs::weakly_canonical(result.path.root, ec));
  if (ec) {
    result.status = kStatusAccessDenied;
    return result;
  }
  // Component by component: each entry that exists is taken under its found spelling, each link
  // is followed, and every step must stay inside the root, a dangling link's target included.
  // From the first component that does not exist on, the given spelling names what may be
  // created (a dangling link inside the root stays itself: creating through it makes its target).
  fs::path host = canonical_root;
  bool resolving = true;
  int links_followed = 0;
  for (std::string_view component : *components) {
    std::optional<std::string> name;
    if (resolving) name = FindEntryIgnoringCase(host, component);
    if (!name) {
      resolving = false;
      host /= component;
      continue;
    }
    fs::path entry = host / *name;
    if (!fs::is_symlink(fs::symlink_status(entry, ec))) {
      host = std::move(entry);
      continue;
    }
    const std::optional<LinkTarget> target = FollowLink(entry, links_followed);
    if (!target || !IsWithin(target->path, canonical_root)) {
      result.status = kStatusAccessDenied;
      return result;
    }
    if (target->exists) {
      host = target->path;
    } else {
      resolving = false;
      host = std::move(entry);
    }
  }
  result.path.guest = std::string(path);
  result.path.is_root = host == canonical_root;
  result.path.host = std::move(host);
  result.path.root = canonical_root;
  return result;
}

uint32_t PathMapper::MountUtilityDrive() {
  if (roots_.cache.empty()) return kStatusObjectPathNotFound;
  const fs::path root = roots_.cache / kUtilityDriveFolder;
  std::error_code ec;
  fs::create_directories(root, ec);
  if (ec || !fs::is_directory(root, ec)) return kStatusUnsuccessful;
  std::unique_lock lock(mutex_);
  if (!utility_mounted_) {
    drives_.push_back({"z", root, false, false});
    drives_.push_back({"cache", root, false, false});
    utility_mounted_ = true;
  }
  return kStatusSuccess;
}

bool PathMapper::utility_drive_mounted() const {
  std::shared_lock lock(mutex_);
  return utility_mounted_;
}

uint32_t PathMapper::MountContent(std::string_view name, const fs::path& host_root,
                                  bool read_only) {
  if (!IsValidDriveName(name) || host_root.empty()) return kStatusObjectNameInvalid;
  const std::string lower = AsciiLower(name);
  for (std::string_view builtin : {"game", "d", "update", "z", "cache"}) {
    if (lower == builtin) return kStatusObjectNameCollision;
  }
  std::error_code ec;
  fs::create_directories(host_root, ec);
  if (ec || !fs::is_directory(host_root, ec)) return kStatusUnsuccessful;
  std::unique_lock lock(mutex_);
  if (FindDrive(lower) != nullptr) return kStatusObjectNameCollision;
  drives_.push_back({lower, host_root, read_only, true});
  return kStatusSuccess;
}

bool PathMapper::UnmountContent(std::string_view name) {
  const std::string lower = AsciiLower(name);
  std::unique_lock lock(mutex_);
  const auto it = std::find_if(drives_.begin(), drives_.end(), [&](const Drive& drive) {
    return drive.content && drive.name == lower;
  });
  if (it == drives_.end()) return false;
  drives_.erase(it);
  return true;
}

bool PathMapper::RemountContent(std::string_view name, const fs::path& host_root,
                                bool read_only) {
  const std::string lower = AsciiLower(name);
  std::unique_lock lock(mutex_);
  const auto it = std::find_if(drives_.begin(), drives_.end(), [&](const Drive& drive) {
    return drive.content && drive.name == lower;
  });
  if (it == drives_.end()) return false;
  it->root = host_root;
  it->read_only = read_only;
  return true;
}

}  // namespace vdk::files
