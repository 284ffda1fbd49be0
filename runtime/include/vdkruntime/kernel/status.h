// Status and result values of the console system services: NTSTATUS codes of the kernel exports,
// Win32 error codes of the wrapper-level services, and the wait results. A plain list by topic.
#pragma once

#include <cstdint>

namespace vdk::kernel {

// NTSTATUS: success and information.
inline constexpr uint32_t kStatusSuccess = 0x00000000;
inline constexpr uint32_t kStatusWait0 = 0x00000000;  // + index of the signalled object
inline constexpr uint32_t kStatusAbandonedWait0 = 0x00000080;
inline constexpr uint32_t kStatusUserApc = 0x000000C0;
inline constexpr uint32_t kStatusAlerted = 0x00000101;
inline constexpr uint32_t kStatusTimeout = 0x00000102;
inline constexpr uint32_t kStatusPending = 0x00000103;

// NTSTATUS: errors.
inline constexpr uint32_t kStatusUnsuccessful = 0xC0000001;
inline constexpr uint32_t kStatusNotImplemented = 0xC0000002;
inline constexpr uint32_t kStatusInvalidHandle = 0xC0000008;
inline constexpr uint32_t kStatusInvalidParameter = 0xC000000D;
inline constexpr uint32_t kStatusNoMemory = 0xC0000017;
inline constexpr uint32_t kStatusObjectTypeMismatch = 0xC0000024;
inline constexpr uint32_t kStatusSuspendCountExceeded = 0xC000004A;
inline constexpr uint32_t kStatusThreadIsTerminating = 0xC000004B;
inline constexpr uint32_t kStatusInsufficientResources = 0xC000009A;

// True for NTSTATUS values of the error class.
constexpr bool IsErrorStatus(uint32_t status) {
  return (status & 0xC0000000) == 0xC0000000;
}

// Win32 error codes (GetLastError).
inline constexpr uint32_t kErrorSuccess = 0;
inline constexpr uint32_t kErrorInvalidFunction = 1;
inline constexpr uint32_t kErrorInvalidHandle = 6;
inline constexpr uint32_t kErrorNotEnoughMemory = 8;
inline constexpr uint32_t kErrorInvalidParameter = 87;
inline constexpr uint32_t kErrorTimeout = 1460;
inline constexpr uint32_t kErrorIoPending = 997;

// Results of the wrapper-level waits (WaitForSingleObject, WaitForMultipleObjects).
inline constexpr uint32_t kWaitObject0 = 0x00000000;  // + index of the signalled object
inline constexpr uint32_t kWaitAbandoned0 = 0x00000080;
inline constexpr uint32_t kWaitTimeout = 258;
inline constexpr uint32_t kWaitFailed = 0xFFFFFFFF;

// A time-out of this many milliseconds never ends.
inline constexpr uint32_t kInfinite = 0xFFFFFFFF;

// The exit code of a thread that has not ended (GetExitCodeThread).
inline constexpr uint32_t kStillActive = 259;

}  // namespace vdk::kernel
