// The addresses of the per-instance state's methods: the protocol data types' run of the
// asynchronous-operations-and-instances group, one entry per method.
#pragma once

#include <array>
#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/foundation/objects/objects_methods.h"
#include "online/online_methods.h"

namespace tavo::online::protocol_types {

inline constexpr vdk::own::Block kInstanceMethods =
    MethodRun(51, MethodGroup::kAsyncAndInstances);

inline constexpr uint32_t kDataObjectDeleteSlot = 0;
inline constexpr uint32_t kWordVariableDeleteSlot = 1;
inline constexpr uint32_t kWordVariableAllocateSlot = 2;
inline constexpr uint32_t kWordVariableReleaseSlot = 3;
inline constexpr uint32_t kWordVariableResetSlot = 4;
inline constexpr uint32_t kRecordVariableDeleteSlot = 5;
inline constexpr uint32_t kRecordVariableAllocateSlot = 6;
inline constexpr uint32_t kRecordVariableReleaseSlot = 7;
inline constexpr uint32_t kRecordVariableResetSlot = 8;
inline constexpr uint32_t kSinkDeleteSlot = 9;
inline constexpr uint32_t kSinkAcceptSlot = 10;

using DeleteSignature = uint32_t(uint32_t, uint32_t);
using AllocateSignature = void(uint32_t);
using ResetSignature = void(uint32_t, uint32_t);

inline constexpr vdk::guest::Entry<kInstanceMethods.Address(kDataObjectDeleteSlot),
                                   DeleteSignature>
    kDataObjectDeleteEntry;
inline constexpr vdk::guest::Entry<kInstanceMethods.Address(kWordVariableDeleteSlot),
                                   DeleteSignature>
    kWordDeleteEntry;
inline constexpr vdk::guest::Entry<kInstanceMethods.Address(kWordVariableAllocateSlot),
                                   AllocateSignature>
    kWordAllocateEntry;
inline constexpr vdk::guest::Entry<kInstanceMethods.Address(kWordVariableReleaseSlot),
                                   AllocateSignature>
    kWordReleaseEntry;
inline constexpr vdk::guest::Entry<kInstanceMethods.Address(kWordVariableResetSlot),
                                   ResetSignature>
    kWordResetEntry;
inline constexpr vdk::guest::Entry<kInstanceMethods.Address(kRecordVariableDeleteSlot),
                                   DeleteSignature>
    kRecordDeleteEntry;
inline constexpr vdk::guest::Entry<kInstanceMethods.Address(kRecordVariableAllocateSlot),
                                   AllocateSignature>
    kRecordAllocateEntry;
inline constexpr vdk::guest::Entry<kInstanceMethods.Address(kRecordVariableReleaseSlot),
                                   AllocateSignature>
    kRecordReleaseEntry;
inline constexpr vdk::guest::Entry<kInstanceMethods.Address(kRecordVariableResetSlot),
                                   ResetSignature>
    kRecordResetEntry;

// The slots of a data object's class (0: DeleteDataObjectBase) and of the two variable kinds'
// classes (0 the deleting destructor, 1 to 3 the array's build, release and reset, 4 and 5 the
// registry chain's): a class of its own for one variable or value lists the same slots.
inline constexpr std::array<uint32_t, 1> kDataObjectSlots{kDataObjectDeleteEntry.kAddress};
// A variable class's six slots from its four own methods.
constexpr std::array<uint32_t, 6> PerInstanceVariableSlots(uint32_t destroy, uint32_t allocate,
                                                           uint32_t release, uint32_t reset) {
  return {destroy,
          allocate,
          release,
          reset,
          foundation::kRegistryEntryGetNextEntry.kAddress,
          foundation::kRegistryEntrySetNextEntry.kAddress};
}
inline constexpr std::array<uint32_t, 6> kPerInstanceWordSlots =
    PerInstanceVariableSlots(kWordDeleteEntry.kAddress, kWordAllocateEntry.kAddress,
                             kWordReleaseEntry.kAddress, kWordResetEntry.kAddress);
inline constexpr std::array<uint32_t, 6> kPerInstanceRecordSlots =
    PerInstanceVariableSlots(kRecordDeleteEntry.kAddress, kRecordAllocateEntry.kAddress,
                             kRecordReleaseEntry.kAddress, kRecordResetEntry.kAddress);

}  // namespace tavo::online::protocol_types
