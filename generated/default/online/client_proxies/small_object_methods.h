// The method entries of the protocol layer's small process-wide objects: the posted jobs and
// their task, the message monitor and the service station (the run of subsystem 52 that the
// small-members group takes, online_methods.h), numbered here once. Entries 48 to 63 are left to
// test doubles.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/online_methods.h"

namespace tavo::online::client_proxies {

inline constexpr vdk::own::Block kSmallObjectMethods = MethodRun(52, MethodGroup::kSmallMembers);
inline constexpr uint32_t kFirstSmallObjectTestEntry = 48;

template <uint32_t kIndex, typename Signature>
using SmallObjectEntry = vdk::guest::Entry<kSmallObjectMethods.Address(kIndex), Signature>;
using SmallObjectDeleteSignature = uint32_t(uint32_t object, uint32_t flags);

// --- Posted jobs ------------------------------------------------------------------------------

// Slot 0 of the job operation's class and of the posted job's (the other slots are the
// asynchronous operation base's).
inline constexpr SmallObjectEntry<0, SmallObjectDeleteSignature> kDeleteJobOperationEntry;
inline constexpr SmallObjectEntry<1, SmallObjectDeleteSignature> kDeletePostedJobEntry;
// The task's base class (slot 0) and the task's class: 0 delete, 1 its kind, 2 its name text,
// 3 nothing.
inline constexpr SmallObjectEntry<2, SmallObjectDeleteSignature> kDeleteJobTaskBaseEntry;
inline constexpr SmallObjectEntry<3, SmallObjectDeleteSignature> kDeleteJobTaskEntry;
inline constexpr SmallObjectEntry<4, uint32_t(uint32_t task)> kJobTaskKindEntry;
inline constexpr SmallObjectEntry<5, uint32_t(uint32_t task)> kJobTaskNameEntry;
inline constexpr SmallObjectEntry<6, void(uint32_t task)> kJobTaskNothingEntry;

inline constexpr uint32_t kJobTaskDeleteSlot = 0;
inline constexpr uint32_t kJobTaskKindSlot = 1;
inline constexpr uint32_t kJobTaskNameSlot = 2;
inline constexpr uint32_t kJobTaskNothingSlot = 3;

// --- The message monitor ----------------------------------------------------------------------

// The monitor base's class: 0 delete, 1 to 4 operations a derived monitor gives (the base's
// notice (slot 2), receive (slot 3) and accepts (slot 4) do nothing or refuse).
inline constexpr SmallObjectEntry<8, SmallObjectDeleteSignature> kDeleteMessageMonitorEntry;
inline constexpr SmallObjectEntry<9, void(uint32_t monitor, uint32_t object)>
    kMessageMonitorIgnoreEntry;
inline constexpr SmallObjectEntry<10, uint32_t(uint32_t monitor)> kMessageMonitorRefuseEntry;

inline constexpr uint32_t kMonitorDeleteSlot = 0;
inline constexpr uint32_t kMonitorNoticeSlot = 2;   // the third operation: NotifyMessageMonitor
inline constexpr uint32_t kMonitorReceiveSlot = 3;  // the fourth: takes an offered object
inline constexpr uint32_t kMonitorAcceptsSlot = 4;  // the fifth: () -> bool
inline constexpr uint32_t kMonitorSlotCount = 5;

// --- The service station ----------------------------------------------------------------------

inline constexpr SmallObjectEntry<12, SmallObjectDeleteSignature> kDeleteServiceStationEntry;
inline constexpr SmallObjectEntry<13, SmallObjectDeleteSignature>
    kDeleteCountedServiceStationEntry;
// The station's base class (its table restored last by the station's destructor).
inline constexpr SmallObjectEntry<14, SmallObjectDeleteSignature> kDeleteServiceStationBaseEntry;

}  // namespace tavo::online::client_proxies
