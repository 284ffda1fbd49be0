// The socket operation set and its wait: events on the platform, the pump with a provider.
#include "online/core_runtime/sockets/operation_set.h"

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>
#include <vdkruntime/logging.h>
#include <vdkruntime/net/exports.h>

#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/core_runtime/packets/packets_records.h"
#include "online/core_runtime/sockets/net_socket.h"
#include "online/core_runtime/sockets/sockets_records.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/sockets/net_socket.h"
#include "online/foundation/sockets/operation.h"
#include "online/foundation/sockets/sockets_records.h"

namespace tavo::online::core_runtime {
namespace {

using foundation::NetSocket;
using foundation::SocketOperation;
using foundation::SocketWaitEntry;
using vdk::guest::At;

// Tracks up to eight operations for one set and blocks until there is progress on them. An
// operation placed in slot i is tied to event i, and the wait relies on that pairing to find what
// finished. A wait first looks for completions already recorded. It then either waits on the
// events and marks the operations whose event is set, or, with a provider, lets SocketIoPump learn
// which sockets are ready and make the transfers. The set's lock guards the slots but is not held
// while blocking, so operations can be added and released meanwhile.
constexpr uint32_t kCaller = 1;
constexpr uint32_t kSetLockTag = 0x40000000;

SocketOperationSetRecord& Set(uint32_t set) {
  return At<SocketOperationSetRecord>(set);
}

uint32_t LockOf(uint32_t set) {
  return set + offsetof(SocketOperationSetRecord, lock);
}

// Event i of the set; 0 for a set without its event block.
uint32_t EventAt(uint32_t set, uint32_t i) {
  // The address is that of the first handle, past the count word, so event 3 is at events + 12.
  const uint32_t events = Set(set).events;
  return events == 0 ? 0 : static_cast<uint32_t>(At<vdk::be_u32>(events + 4 * i));
}

struct PumpLocals {
  SocketWaitEntry entries[kSocketOperationSlots];
};

// The handles one wait is given: the set's events and a wake event.
struct WaitHandles {
  vdk::be_u32 events[kSocketOperationSlots + 1];
};

// A kind not listed here yields 0: its entry still goes to the provider, but asks for nothing.
uint32_t WantedFor(uint8_t kind) {
  switch (kind) {
    case foundation::kOperationWaitToSend:
    case foundation::kOperationSend:
      return foundation::kWantWritable;
    case foundation::kOperationReceive:
      return foundation::kWantReadable;
    default:
      return 0;
  }
}

}  // namespace

uint32_t SocketOperationSetInit(uint32_t set) {
  vdk::guest::Enter<"SocketOperationSetInit">();
  CriticalSectionObjectInit(LockOf(set), kSetLockTag);
  for (uint32_t i = 0; i < kSocketOperationSlots; ++i)
    Set(set).slots[i] = 0;
  // One count word and eight handles of 4 bytes: 36 bytes.
  const uint32_t block =
      FrameworkAllocate(4 + 4 * kSocketOperationSlots, AllocationCategory::kText);
  if (block == 0) {
    // No events: the set's waits fail and its operations have no event.
    VDK_LOG_ERROR(foundation::OnlineLog(),
                  "socket operation set {:#010x}: no memory for its events", set);
    Set(set).events = 0;
    return set;
  }
  At<vdk::be_u32>(block) = kSocketOperationSlots;
  // Points past the count; SocketOperationSetDestroy takes the 4 off again to free the block.
  Set(set).events = block + 4;
  for (uint32_t i = 0; i < kSocketOperationSlots; ++i) {
    const uint32_t event = vdk::net::NetDll_WSACreateEvent(kCaller);
    At<vdk::be_u32>(block + 4 + 4 * i) = event;
    vdk::net::NetDll_WSAResetEvent(kCaller, event);
  }
  return set;
}

void SocketOperationSetDestroy(uint32_t set) {
  vdk::guest::Enter<"SocketOperationSetDestroy">();
  if (Set(set).events != 0) {
    // The handles are read out of the block, so they must be closed before it is freed.
    for (uint32_t i = 0; i < kSocketOperationSlots; ++i) {
      vdk::net::NetDll_WSACloseEvent(kCaller, EventAt(set, i));
    }
    FrameworkRelease(Set(set).events - 4, AllocationCategory::kText);
    Set(set).events = 0;
  }
  CriticalSectionRelease(LockOf(set));
}

uint32_t AllocateSocketOperation(uint32_t set) {
  vdk::guest::Enter<"AllocateSocketOperation">();
  // Held from the search to the store, so two callers cannot take the same slot.
  FrameworkScopedLock lock(LockOf(set));
  uint32_t slot = 0;
  while (slot < kSocketOperationSlots && Set(set).slots[slot] != 0)
    ++slot;
  // A full set makes no ninth operation.
  if (slot == kSocketOperationSlots) return 0;
  const uint32_t operation =
      FrameworkAllocate(sizeof(SocketOperation), AllocationCategory::kObject);
  if (operation == 0) return 0;
  // Clears the socket field among others; SocketIoPump reads a 0 there as an operation not yet
  // started.
  At<SocketOperation>(operation) = SocketOperation{};
  Set(set).slots[slot] = operation;
  // With slots 0 and 1 taken, the new operation goes into slot 2 and gets event 2. In a set
  // without an event block it gets 0.
  At<SocketOperation>(operation).overlapped.event = EventAt(set, slot);
  return operation;
}

void NetSocketAllocateOperation(uint32_t socket, uint32_t out) {
  vdk::guest::Enter<"NetSocketAllocateOperation">();
  const uint32_t set = At<ConnectionSocketRecord>(socket).operation_set;
  // The word is written in every case, so the caller can test it for 0 without setting it
  // beforehand.
  At<vdk::be_u32>(out) = set == 0 ? 0 : AllocateSocketOperation(set);
}

void ReleaseSocketOperation(uint32_t set, uint32_t operation) {
  vdk::guest::Enter<"ReleaseSocketOperation">();
  FrameworkScopedLock lock(LockOf(set));
  for (uint32_t i = 0; i < kSocketOperationSlots; ++i) {
    // Free slots hold 0, so a 0 operation has to be excluded or it would match one. The address is
    // only compared until a slot matches, so one the set does not hold is never read.
    if (operation != 0 && Set(set).slots[i] == operation) {
      Set(set).slots[i] = 0;
      // The record goes, and with it a pending send's hold on its buffer.
      if (At<SocketOperation>(operation).kind == foundation::kOperationSend) {
        // The buffer is reached through the record, so its reference has to be dropped before the
        // record is freed.
        foundation::SocketOperationReleaseSendBuffer(operation);
      }
      FrameworkRelease(operation, AllocationCategory::kObject);
      return;
    }
  }
}

uint32_t WaitForSocketOperations(uint32_t set, uint32_t timeout_ms) {
  vdk::guest::Enter<"WaitForSocketOperations">();
  // Without a wake event the woken result cannot occur, so anything but ready becomes 0.
  return WaitForSocketOperationsOrWake(set, 0, timeout_ms) == kSocketWaitReady ? 1 : 0;
}

uint32_t WaitForSocketOperationsOrWake(uint32_t set, uint32_t wake_event, uint32_t timeout_ms) {
  vdk::guest::Enter<"WaitForSocketOperationsOrWake">();
  {
    // Catches operations that finished when they were started or during an earlier wait. A
    // completed operation left in its slot makes each further wait return at once, so its owner
    // has to release or restart it. The scope ends the lock before the blocking call.
    FrameworkScopedLock lock(LockOf(set));
    for (uint32_t i = 0; i < kSocketOperationSlots; ++i) {
      const uint32_t operation = Set(set).slots[i];
      if (operation != 0 &&
          At<SocketOperation>(operation).status == foundation::kOperationCompleted) {
        return kSocketWaitReady;
      }
    }
  }
  if (foundation::GetNetworkProvider() != 0) {
    // The provider's pump waits on its sockets alone: a wake is seen at the next wait.
    return SocketIoPump(set, timeout_ms) != 0 ? kSocketWaitReady : kSocketWaitNothing;
  }
  // The set's events, then the wake event when there is one (checked last: a socket that is
  // ready as well is reported at the next wait, which answers at once). A set without its events
  // waits on the wake event alone, or fails.
  const bool has_events = Set(set).events != 0;
  uint32_t count = 0;
  vdk::guest::StackLocal<WaitHandles> handles;
  if (has_events) {
    for (; count < kSocketOperationSlots; ++count) handles->events[count] = EventAt(set, count);
  }
  // This is 8 when the set has its events and 0 when it has none.
  const uint32_t wake_index = count;
  if (wake_event != 0) handles->events[count++] = wake_event;
  if (count == 0) return kSocketWaitNothing;
  // The 0 after the handles asks for any one event, not all of them.
  const uint32_t r = vdk::net::NetDll_WSAWaitForMultipleEvents(
      kCaller, count, vdk::GuestPtr<vdk::be_u32>(handles.address()), 0, timeout_ms, 0);
  if (r == vdk::net::kWsaWaitIoCompletion || r == vdk::net::kWsaWaitTimeout ||
      r == vdk::net::kWsaWaitFailed) {
    return kSocketWaitNothing;
  }
  // The set's events are not looked at on this path; one that is signalled stays so for the next
  // wait.
  if (wake_event != 0 && r == vdk::net::kWsaWaitEvent0 + wake_index) {
    vdk::net::NetDll_WSAResetEvent(kCaller, wake_event);
    return kSocketWaitWoken;
  }
  // Reached only with an event block, because without one the wake event is the sole handle and
  // has been dealt with above. The slots are read again under the lock since they may have changed
  // during the wait.
  FrameworkScopedLock lock(LockOf(set));
  for (uint32_t i = 0; i < kSocketOperationSlots; ++i) {
    const uint32_t operation = Set(set).slots[i];
    if (operation == 0) continue;
    const uint32_t event_cell = Set(set).events + 4 * i;
    // A time-out of 0 merely polls. The result above names a single event, so each occupied slot
    // is checked: if events 2 and 5 are both set, both operations are completed in this pass.
    if (vdk::net::NetDll_WSAWaitForMultipleEvents(kCaller, 1,
                                                  vdk::GuestPtr<vdk::be_u32>(event_cell), 0, 0,
                                                  0) == vdk::net::kWsaWaitEvent0) {
      foundation::SocketOperationSetCompleted(operation);
      vdk::net::NetDll_WSAResetEvent(kCaller, EventAt(set, i));
    }
  }
  return kSocketWaitReady;
}

uint32_t SocketIoPump(uint32_t set, uint32_t timeout_ms) {
  vdk::guest::Enter<"SocketIoPump">();
  vdk::guest::StackLocal<PumpLocals> locals;
  uint32_t slots[kSocketOperationSlots] = {};
  uint32_t n = 0;
  {
    FrameworkScopedLock lock(LockOf(set));
    for (uint32_t i = 0; i < kSocketOperationSlots; ++i) {
      const uint32_t operation = Set(set).slots[i];
      if (operation == 0) continue;
      const SocketOperation& op = At<SocketOperation>(operation);
      // Only pending operations are offered to the provider, so the entries are packed and their
      // index can differ from the slot's.
      if (op.status != foundation::kOperationPending) continue;
      SocketWaitEntry& entry = locals->entries[n];
      // An operation no socket has started waits for nothing.
      entry.context =
          op.socket != 0 ? static_cast<uint32_t>(At<NetSocket>(op.socket).hook_context) : 0;
      entry.wanted = WantedFor(op.kind);
      entry.ready = 0;
      // Remembers which slot each entry came from. With pending operations in slots 1 and 4,
      // entries 0 and 1 map back to 1 and 4.
      slots[n++] = i;
    }
  }
  // Nothing pending means an immediate return, without using up the time-out.
  if (n == 0) return 0;
  const uint32_t hook = foundation::GetNetworkProvider();
  // Called without the set's lock, as it may block for the whole time-out. Only the low byte of
  // the answer counts.
  const uint32_t woke = vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
                            foundation::kProviderWait, hook, locals.address(), n, timeout_ms) &
                        0xFF;
  if (woke == 0) return 0;
  FrameworkScopedLock lock(LockOf(set));
  for (uint32_t k = 0; k < n; ++k) {
    // Read again because the operation may have been released or completed while the lock was
    // free; such entries are skipped.
    const uint32_t operation = Set(set).slots[slots[k]];
    if (operation == 0 || At<SocketOperation>(operation).status != foundation::kOperationPending) {
      continue;
    }
    const uint32_t ready = locals->entries[k].ready;
    // Reads the kind afresh for each test, so a change made by a transfer is seen by the tests
    // after it.
    const auto kind = [operation] { return At<SocketOperation>(operation).kind; };
    if (kind() == foundation::kOperationSend && (ready & foundation::kWantWritable) != 0) {
      const SocketOperation& op = At<SocketOperation>(operation);
      // Uses the arguments stored in the operation when it was first started. The return value is
      // not needed, since the outcome is recorded in the operation.
      NetSocketSendTo(op.socket, op.data, op.length, op.address, operation);
    }
    // No data moves for this kind: the socket becoming writable is all it waits for.
    if (kind() == foundation::kOperationWaitToSend && (ready & foundation::kWantWritable) != 0) {
      foundation::SocketOperationSetCompleted(operation);
      At<SocketOperation>(operation).error = 0;
    }
    if (kind() == foundation::kOperationReceive && (ready & foundation::kWantReadable) != 0) {
      const SocketOperation& op = At<SocketOperation>(operation);
      NetSocketReceiveFrom(op.socket, op.data, op.length, op.address, operation);
    }
  }
  // Says that the provider reported activity, not that an operation completed, so a caller has to
  // check the status of its own operation.
  return 1;
}

}  // namespace tavo::online::core_runtime
