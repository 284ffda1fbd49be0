// Addresses of our own for the online framework's class methods.
//
// The framework's functions have no entry in the console image, but its objects are polymorphic:
// each starts with the guest address of its class's method table (foundation/framework/class.h),
// whose slots hold guest code addresses that vdk::guest::Method calls go through. Those addresses
// come from the runtime's block of own entries for the framework (vdkruntime/own_entries.h): 768
// entries per framework subsystem (42 to 54), and inside a subsystem one run per topic group, so
// that topics written side by side never take the same address. A topic file declares its methods
// as entries of its run: `vdk::guest::Entry<kFoundationTextMethods.Address(3), void(uint32_t)>`.
#pragma once

#include <cstdint>

#include <vdkruntime/own_entries.h>

namespace tavo::online {

inline constexpr uint32_t kFirstFrameworkSubsystem = 42;
inline constexpr uint32_t kLastFrameworkSubsystem = 54;
inline constexpr uint32_t kMethodsPerSubsystem = 768;
static_assert((kLastFrameworkSubsystem - kFirstFrameworkSubsystem + 1) * kMethodsPerSubsystem <=
              vdk::own::kOnlineFrameworkMethods.count);

// The methods of framework subsystem `subsystem` (42 to 54).
constexpr vdk::own::Block MethodBlockOf(uint32_t subsystem) {
  return {vdk::own::kOnlineFrameworkMethods.Address((subsystem - kFirstFrameworkSubsystem) *
                                                    kMethodsPerSubsystem),
          kMethodsPerSubsystem};
}

// Topic groups: each takes the same run of 64 entries in every subsystem's block.
enum class MethodGroup : uint32_t {
  kAllocationAndLocks = 0,
  kObjectsAndResults = 1,
  kText = 2,
  kTimeAndNumbers = 3,
  kSockets = 4,
  kPacketsAndMeters = 5,
  kCipherAndStateMachines = 6,
  kCollectionsAndValues = 7,
  kDiagnostics = 8,
  kAsyncAndInstances = 9,
  kHttp = 10,
  kSmallMembers = 11,
};
inline constexpr uint32_t kMethodsPerGroup = 64;
static_assert(12 * kMethodsPerGroup <= kMethodsPerSubsystem);

// The run of subsystem `subsystem` that topic group `group` takes.
constexpr vdk::own::Block MethodRun(uint32_t subsystem, MethodGroup group) {
  return {MethodBlockOf(subsystem).Address(static_cast<uint32_t>(group) * kMethodsPerGroup),
          kMethodsPerGroup};
}

}  // namespace tavo::online
