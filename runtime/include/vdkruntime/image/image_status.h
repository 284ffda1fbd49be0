// Status values of console image loading, in the kernel's NTSTATUS style: 0 is success, values of
// 0x40000000 and above are failures (the start-up treats them so).
#pragma once

#include <cstdint>

#include <vdkruntime/files/file_status.h>
#include <vdkruntime/kernel/status.h>

namespace vdk::image {

using files::kStatusFileIsADirectory;  // the image path names a directory
using files::kStatusNoSuchFile;        // no file at the image path
using kernel::kStatusNoMemory;         // the image region could not be committed
using kernel::kStatusSuccess;
using kernel::kStatusUnsuccessful;  // the file exists but could not be read

// Not a console image: wrong magic, no PE image inside, a mandatory header missing.
inline constexpr uint32_t kStatusInvalidImageFormat = 0xC000007B;
// A well-formed image that uses a feature this loader does not have (compression, encryption,
// patches).
inline constexpr uint32_t kStatusNotSupported = 0xC00000BB;
// An offset or size that leaves the file or the image, a truncated file, an impossible size.
inline constexpr uint32_t kStatusFileCorruptError = 0xC0000102;
// The image does not fit the guest range it must occupy.
inline constexpr uint32_t kStatusConflictingAddresses = 0xC0000018;

// The start-up's test: a status at or above this value is a failure.
constexpr bool IsLoadFailure(uint32_t status) {
  return status >= 0x40000000u;
}

}  // namespace vdk::image
