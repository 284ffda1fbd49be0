// The method entries of the packets-and-meters group in the core runtime's block
// (online_methods.h), numbered here once so that no two methods share an address.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/online_methods.h"

namespace tavo::online::core_runtime {

inline constexpr vdk::own::Block kPacketMethods = MethodRun(43, MethodGroup::kPacketsAndMeters);

// Both packet classes: slot 0, then slots 3 to 9 after the reference-counted base's 1 and 2.
inline constexpr vdk::guest::Entry<kPacketMethods.Address(0), uint32_t(uint32_t, uint32_t)>
    kNetPacketDeletingDestructorEntry;
inline constexpr vdk::guest::Entry<kPacketMethods.Address(1), void(uint32_t, uint32_t)>
    kNetPacketGetFlagByteAEntry;
inline constexpr vdk::guest::Entry<kPacketMethods.Address(2), void(uint32_t, uint32_t)>
    kNetPacketGetFlagByteBEntry;
inline constexpr vdk::guest::Entry<kPacketMethods.Address(3), uint32_t(uint32_t, uint32_t)>
    kNetPacketSetFlagByteBEntry;
inline constexpr vdk::guest::Entry<kPacketMethods.Address(4), void(uint32_t, uint32_t)>
    kNetPacketGetSequenceEntry;
inline constexpr vdk::guest::Entry<kPacketMethods.Address(5), void(uint32_t, uint32_t)>
    kNetPacketSetSequenceEntry;
inline constexpr vdk::guest::Entry<kPacketMethods.Address(6), void(uint32_t, uint64_t)>
    kNetPacketSetSentTimeEntry;
inline constexpr vdk::guest::Entry<kPacketMethods.Address(7), uint32_t(uint32_t)>
    kNetPacketHasSentTimeEntry;

// Slots of the packet classes' tables.
inline constexpr uint32_t kNetPacketGetFlagByteASlot = 3;
inline constexpr uint32_t kNetPacketGetFlagByteBSlot = 4;
inline constexpr uint32_t kNetPacketSetFlagByteBSlot = 5;
inline constexpr uint32_t kNetPacketGetSequenceSlot = 6;
inline constexpr uint32_t kNetPacketSetSequenceSlot = 7;
inline constexpr uint32_t kNetPacketSetSentTimeSlot = 8;
inline constexpr uint32_t kNetPacketHasSentTimeSlot = 9;

}  // namespace tavo::online::core_runtime
