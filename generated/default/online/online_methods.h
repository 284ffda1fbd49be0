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
  // The upper subsystems' groups (49 to 54 only): remote calls, tasks and transport.
  kRemoteCalls = 12,
  kTasks = 13,
  kTransport = 14,
};
inline constexpr uint32_t kMethodsPerGroup = 64;
inline constexpr uint32_t kGroupsPerSubsystem = 12;
static_assert(kGroupsPerSubsystem * kMethodsPerGroup == kMethodsPerSubsystem);

// The twelve groups fill a subsystem's 768 entries (tests take their doubles' addresses from the
// end of the last run), so the upper subsystems' three groups take runs in the entries past
// subsystem 54's block: three runs per subsystem from 49.
inline constexpr uint32_t kFirstUpperSubsystem = 49;
inline constexpr uint32_t kUpperGroups = 3;
static_assert((kLastFrameworkSubsystem - kFirstFrameworkSubsystem + 1) * kMethodsPerSubsystem +
                  (kLastFrameworkSubsystem - kFirstUpperSubsystem + 1) * kUpperGroups *
                      kMethodsPerGroup <=
              vdk::own::kOnlineFrameworkMethods.count);

// The run of subsystem `subsystem` that topic group `group` takes.
constexpr vdk::own::Block MethodRun(uint32_t subsystem, MethodGroup group) {
  const auto index = static_cast<uint32_t>(group);
  if (index < kGroupsPerSubsystem) {
    return {MethodBlockOf(subsystem).Address(index * kMethodsPerGroup), kMethodsPerGroup};
  }
  // An upper group asked of a lower subsystem has no run: a compile-time error in a constant.
  if (subsystem < kFirstUpperSubsystem || index >= kGroupsPerSubsystem + kUpperGroups) {
    throw "no method run for this subsystem and group";
  }
  const uint32_t upper_run = (subsystem - kFirstUpperSubsystem) * kUpperGroups +
                             (index - kGroupsPerSubsystem);
  const uint32_t first = (kLastFrameworkSubsystem - kFirstFrameworkSubsystem + 1) *
                             kMethodsPerSubsystem +
                         upper_run * kMethodsPerGroup;
  return {vdk::own::kOnlineFrameworkMethods.Address(first), kMethodsPerGroup};
}

}  // namespace tavo::online
