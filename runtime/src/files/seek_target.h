// Where a C-runtime seek (fseek, _lseek) moves a stream's position.
#pragma once

#include <cstdint>
#include <optional>

#include <vdkruntime/files/file_system.h>
#include <vdkruntime/files/stdio.h>

namespace vdk::files {

// offset from the start (kSeekSet), the current position (kSeekCur) or the end (kSeekEnd);
// nothing for another origin, a size that cannot be read, or a position below 0.
inline std::optional<uint64_t> SeekTarget(const FileObject& file, uint64_t current, int32_t offset,
                                          int32_t origin) {
  int64_t from;
  switch (origin) {
    case kSeekSet:
      from = 0;
      break;
    case kSeekCur:
      from = static_cast<int64_t>(current);
      break;
    case kSeekEnd: {
      FileInfo info;
      if (file.QueryInfo(info) != kStatusSuccess) return std::nullopt;
      from = static_cast<int64_t>(info.size);
      break;
    }
    default:
      return std::nullopt;
  }
  const int64_t to = from + offset;
  if (to < 0) return std::nullopt;
  return static_cast<uint64_t>(to);
}

}  // namespace vdk::files
