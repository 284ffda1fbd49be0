// The method entries of the remote-call service's client side: the request records, the client
// job operations, the polled call task and the service client's ticket request: the run of
// subsystem 53 that the tasks group takes (online_methods.h), numbered here once. Each entry is
// bound where its function is written. Entries 48 to 63 are left to test doubles.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/online_methods.h"

namespace tavo::online::call_handlers {

inline constexpr vdk::own::Block kClientTaskMethods = MethodRun(53, MethodGroup::kTasks);

template <uint32_t Index, typename Signature>
using ClientTaskEntry = vdk::guest::Entry<kClientTaskMethods.Address(Index), Signature>;

// The request records' deleting destructors (slot 0 of each class).
inline constexpr ClientTaskEntry<0, uint32_t(uint32_t record, uint32_t flags)>
    kDeleteRequestRecordEntry;
inline constexpr ClientTaskEntry<1, uint32_t(uint32_t record, uint32_t flags)>
    kDeleteAddressRequestRecordEntry;
inline constexpr ClientTaskEntry<2, uint32_t(uint32_t record, uint32_t flags)>
    kDeleteAddressRequestRecordExEntry;
inline constexpr ClientTaskEntry<3, uint32_t(uint32_t record, uint32_t flags)>
    kDeleteHolderRequestRecordEntry;

// The job operations' deleting destructors (slot 0 of each class).
inline constexpr ClientTaskEntry<4, uint32_t(uint32_t op, uint32_t flags)>
    kDeleteQuadCallOperationEntry;
inline constexpr ClientTaskEntry<5, uint32_t(uint32_t op, uint32_t flags)>
    kDeleteResultHolderOperationEntry;
inline constexpr ClientTaskEntry<6, uint32_t(uint32_t op, uint32_t flags)>
    kDeleteNamedPayloadOperationEntry;
inline constexpr ClientTaskEntry<7, uint32_t(uint32_t op, uint32_t flags)>
    kDeletePayloadOperationEntry;
inline constexpr ClientTaskEntry<8, uint32_t(uint32_t op, uint32_t flags)>
    kDeleteBufferCallOperationEntry;
inline constexpr ClientTaskEntry<9, uint32_t(uint32_t op, uint32_t flags)>
    kDeleteHandleOperationEntry;
// The quad-call operation's TakeFirstResult (its slot 10).
inline constexpr ClientTaskEntry<10, void(uint32_t op, uint32_t source)> kTakeFirstResultEntry;
// The endpoint operation's readiness update.
inline constexpr ClientTaskEntry<11, void(uint32_t op)> kUpdateEndpointReadinessEntry;
// The completion object's target query (its callback context a result-holder operation).
inline constexpr ClientTaskEntry<12, uint32_t(uint32_t object)> kReadyOperationTargetEntry;
// The result-holder operation's finishing step.
inline constexpr ClientTaskEntry<13, void(uint32_t op)> kFinishResultHolderOperationEntry;

// The polled call task: the step routines its step records name, the step slot that runs the
// armed record, the polled request's step and the base class's deleting destructor.
inline constexpr ClientTaskEntry<14, void(uint32_t task)> kCallFirstStepEntry;
inline constexpr ClientTaskEntry<15, void(uint32_t task)> kCallSecondStepEntry;
inline constexpr ClientTaskEntry<16, void(uint32_t task)> kNameTaskByAddressEntry;
inline constexpr ClientTaskEntry<17, uint32_t(uint32_t task)> kRunPolledTaskStepEntry;
inline constexpr ClientTaskEntry<18, void(uint32_t task)> kStepPolledRequestEntry;
inline constexpr ClientTaskEntry<19, uint32_t(uint32_t task, uint32_t flags)>
    kDeletePolledCallTaskEntry;

// The service client's class and its ticket request operation's (deleting destructor, step).
inline constexpr ClientTaskEntry<20, uint32_t(uint32_t client, uint32_t flags)>
    kDeleteServiceClientEntry;
inline constexpr ClientTaskEntry<21, uint32_t(uint32_t op, uint32_t flags)>
    kDeleteTicketRequestOperationEntry;
inline constexpr ClientTaskEntry<22, uint32_t(uint32_t op)> kStepTicketRequestOperationEntry;
// The ticket request's completion callback, which ends the login call it was started for.
inline constexpr ClientTaskEntry<23, void(uint32_t op, uint32_t context)>
    kOnTicketRequestFinishedEntry;
// The ticket request's eleventh operation (a notice it does nothing with).
inline constexpr ClientTaskEntry<24, void(uint32_t op, uint32_t first, uint32_t second)>
    kTicketRequestNoticeEntry;
// Entries 25 to 47 are free for the client side's topics.

// The slots of the classes above beyond the operation base's ten.
inline constexpr uint32_t kTakeFirstResultSlot = 10;
// A polled call task's two own operations, after the timed operation's ten slots.
inline constexpr uint32_t kPolledFirstStepSlot = 10;
inline constexpr uint32_t kPolledSecondStepSlot = 11;
// A polled request task's request operation (its fifteenth): (task, request words address).
inline constexpr uint32_t kPolledRequestSlot = 14;
// The eleventh operation of the ticket request, of its auxiliary object and of the attached
// object (its detach); the twenty-eighth of a transport.
inline constexpr uint32_t kNotifySlot = 10;
inline constexpr uint32_t kTransportCloseSlot = 27;

}  // namespace tavo::online::call_handlers
