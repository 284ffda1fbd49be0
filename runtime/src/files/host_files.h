// Host file-system helpers of the file layer: errno to status, stat to file information,
// directory listings.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include <sys/stat.h>

#include <vdkruntime/files/file_system.h>

namespace vdk::files {

uint32_t StatusFromErrno(int error);

// 100-ns intervals since 1601 of a host time.
int64_t FileTimeFromTimespec(const struct timespec& time);

// Entries on a read-only drive carry the read-only attribute.
FileInfo InfoFromStat(const struct stat& st, bool read_only);
uint32_t QueryHostInfo(const std::filesystem::path& path, bool read_only, FileInfo& out);

// What one folder walk looks at, whatever a data folder holds: a listing lists at most this
// many entries and a name lookup that ignores case searches no further.
inline constexpr size_t kMaxFolderEntries = 65536;

// The entries of a host folder sorted by name (".", ".." and entries that cannot be read left
// out), the first kMaxFolderEntries it gives; empty when the folder cannot be read.
std::vector<DirectoryEntry> ListDirectory(const std::filesystem::path& folder, bool read_only);

}  // namespace vdk::files
