// The addresses of the per-instance state's methods: the protocol data types' run of the
// asynchronous-operations-and-instances group, one entry per method.
#pragma once

#include <cstdint>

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

}  // namespace tavo::online::protocol_types
