// Status and error codes of the file layer: the console kernel's NTSTATUS values that file
// operations return and the Win32 error codes that the file routines leave in the last error.
// The codes every kernel service shares live in kernel/status.h and are named here too.
#pragma once

#include <cstdint>

#include <vdkruntime/kernel/status.h>

namespace vdk::files {

using kernel::kErrorInvalidHandle;
using kernel::kErrorInvalidParameter;
using kernel::kErrorIoPending;
using kernel::kErrorSuccess;
using kernel::kStatusInsufficientResources;
using kernel::kStatusInvalidHandle;
using kernel::kStatusInvalidParameter;
using kernel::kStatusNotImplemented;
using kernel::kStatusPending;
using kernel::kStatusSuccess;
using kernel::kStatusUnsuccessful;

// NTSTATUS values of file operations.
inline constexpr uint32_t kStatusBufferOverflow = 0x80000005;
inline constexpr uint32_t kStatusNoMoreFiles = 0x80000006;
inline constexpr uint32_t kStatusInvalidInfoClass = 0xC0000003;
inline constexpr uint32_t kStatusInfoLengthMismatch = 0xC0000004;
inline constexpr uint32_t kStatusAccessViolation = 0xC0000005;  // a buffer the host cannot reach
inline constexpr uint32_t kStatusNoSuchFile = 0xC000000F;
inline constexpr uint32_t kStatusEndOfFile = 0xC0000011;
inline constexpr uint32_t kStatusAccessDenied = 0xC0000022;
inline constexpr uint32_t kStatusBufferTooSmall = 0xC0000023;
inline constexpr uint32_t kStatusObjectNameInvalid = 0xC0000033;
inline constexpr uint32_t kStatusObjectNameNotFound = 0xC0000034;
inline constexpr uint32_t kStatusObjectNameCollision = 0xC0000035;
inline constexpr uint32_t kStatusObjectPathNotFound = 0xC000003A;
inline constexpr uint32_t kStatusObjectPathSyntaxBad = 0xC000003B;
inline constexpr uint32_t kStatusSharingViolation = 0xC0000043;
inline constexpr uint32_t kStatusDeletePending = 0xC0000056;
inline constexpr uint32_t kStatusDiskFull = 0xC000007F;
inline constexpr uint32_t kStatusFileIsADirectory = 0xC00000BA;
inline constexpr uint32_t kStatusNotSameDevice = 0xC00000D4;
inline constexpr uint32_t kStatusDirectoryNotEmpty = 0xC0000101;
inline constexpr uint32_t kStatusNotADirectory = 0xC0000103;
inline constexpr uint32_t kStatusCannotDelete = 0xC0000121;

// True for the warning and error classes (the console's NT_SUCCESS is the opposite).
constexpr bool IsFailure(uint32_t status) {
  return status >= 0x80000000u;
}

// Win32 error codes of file operations.
inline constexpr uint32_t kErrorFileNotFound = 2;
inline constexpr uint32_t kErrorPathNotFound = 3;
inline constexpr uint32_t kErrorAccessDenied = 5;
inline constexpr uint32_t kErrorNotSameDevice = 17;
inline constexpr uint32_t kErrorNoMoreFiles = 18;
inline constexpr uint32_t kErrorGenFailure = 31;
inline constexpr uint32_t kErrorSharingViolation = 32;
inline constexpr uint32_t kErrorHandleEof = 38;
inline constexpr uint32_t kErrorNotSupported = 50;
inline constexpr uint32_t kErrorFileExists = 80;
inline constexpr uint32_t kErrorDiskFull = 112;
inline constexpr uint32_t kErrorInsufficientBuffer = 122;
inline constexpr uint32_t kErrorInvalidName = 123;
inline constexpr uint32_t kErrorNegativeSeek = 131;
inline constexpr uint32_t kErrorDirNotEmpty = 145;
inline constexpr uint32_t kErrorBadPathname = 161;
inline constexpr uint32_t kErrorAlreadyExists = 183;
inline constexpr uint32_t kErrorMoreData = 234;
inline constexpr uint32_t kErrorDirectory = 267;
inline constexpr uint32_t kErrorIoIncomplete = 996;
inline constexpr uint32_t kErrorNoAccess = 998;

// The Win32 error the console reports for a file status (its RtlNtStatusToDosError for the
// statuses the file layer produces; anything else becomes kErrorGenFailure).
uint32_t ErrorFromStatus(uint32_t status);

}  // namespace vdk::files
