/*
 * Finds the executable's folder and the user data folder on a Linux host. Each lookup falls back
 * step by step to the current folder, or to "." if that cannot be read, so the caller is not told
 * of a failure.
 */
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <pwd.h>
#include <unistd.h>

#include <vdkruntime/platform/env.h>
#include <vdkruntime/platform/process.h>

namespace vdk::platform {

namespace {

std::filesystem::path CurrentFolder() {
  std::error_code error;
  std::filesystem::path folder = std::filesystem::current_path(error);
  return error ? std::filesystem::path(".") : folder;
}

std::optional<std::filesystem::path> HomeFolder() {
  if (std::optional<std::string> home = env::get("HOME"); home && !home->empty()) return *home;
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when the system names no limit; 16384 bytes are used then.
  std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
  passwd entry{};
  passwd* result = nullptr;
  // A user without an entry yields 0 with a null result, so both are checked. The strings lie in
  // buffer, hence the path copy.
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result &&
      result->pw_dir != nullptr && result->pw_dir[0] != '\0') {
    return std::filesystem::path(result->pw_dir);
  }
  return std::nullopt;
}

}  // namespace

std::filesystem::path GetExecutableFolder() {
  std::error_code error;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || exe.empty()) return CurrentFolder();
  return exe.parent_path();
}

std::filesystem::path GetUserFolder() {
  if (std::optional<std::string> data_home = env::get("XDG_DATA_HOME")) {
    std::filesystem::path folder(*data_home);
    // An empty or relative value is ignored, and the home folder is tried next.
    if (folder.is_absolute()) return folder;
  }
  if (std::optional<std::filesystem::path> home = HomeFolder()) {
    return *home / ".local" / "share";
  }
  return CurrentFolder();
}

}  // namespace vdk::platform
