// The result record every fallible framework call fills, as it lies in guest memory (big-endian),
// its codes and the lines its makers write (the makers: framework_result.h).
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

namespace tavo::online::foundation {

// The outcome of a fallible framework call: bit 31 of the code set = failure; the location is
// the guest address of the framework's result-source identifier, the line the maker's.
struct FrameworkResult {
  vdk::be_u32 code;
  vdk::be_u32 location;
  vdk::be_u32 line;
};
VDK_RECORD_SIZE(FrameworkResult, 12);
VDK_RECORD_OFFSET(FrameworkResult, line, 8);

inline constexpr uint32_t kResultSuccess = 0x00010001;          // made from a true flag
inline constexpr uint32_t kResultFailure = 0x80010001;          // generic failure, the default
inline constexpr uint32_t kResultUnknownMethod = 0x80010002;    // a method the class lacks
inline constexpr uint32_t kResultNullDestination = 0x8001000A;  // no place to write to
inline constexpr uint32_t kResultAlreadySet = 0x8001000E;       // a field that is set only once
inline constexpr uint32_t kResultNoRoom = 0x8001000F;           // destination too small, bad stream
inline constexpr uint32_t kResultUnsupported = 0x80050001;      // an operation a class lacks
inline constexpr uint32_t kResultTransitionFailed = 0x80050007;  // a state change that failed

// The lines the makers write.
inline constexpr uint32_t kResultLineDefault = 20;
inline constexpr uint32_t kResultLineCode = 27;
inline constexpr uint32_t kResultLineFlag = 41;
inline constexpr uint32_t kResultLineAssignFlag = 73;
inline constexpr uint32_t kResultLineAssignCode = 81;
inline constexpr uint32_t kResultLineAssignCodeAlt = 89;

}  // namespace tavo::online::foundation
