// Socket operation records: accessors, start classification, polls and waits.
#include "online/foundation/sockets/operation.h"

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdkruntime/net/exports.h>

#include "online/foundation/objects/ref_counted.h"
#include "online/foundation/sockets/sockets_records.h"

namespace tavo::online::foundation {
namespace {

using vdk::guest::At;

// Manages guest-memory records of overlapped socket transfers and waits for their results. A
// start's code goes through SocketOperationApplyStart, which completes the record or marks it
// pending; a pending one is then checked with SocketOperationIsDone or SocketOperationPoll,
// neither of which changes its status. Completion goes through SocketOperationSetCompleted, which
// also gives up a send's buffer reference. SelectWait works apart from these records, on an array
// of wait entries whose contexts hold platform handles.
constexpr uint32_t kCaller = 1;

SocketOperation& Op(uint32_t operation) {
  return At<SocketOperation>(operation);
}

// Output space for the overlapped query, kept in guest memory because the platform writes through
// guest addresses. Neither value is passed on to the caller.
struct PollLocals {
  vdk::be_u32 transferred;
  vdk::be_u32 flags;
};

// One guest block for all the select arguments; their addresses are formed from its base with
// offsetof.
struct SelectLocals {
  vdk::net::FdSet read;
  vdk::net::FdSet write;
  vdk::net::TimeVal timeout;
};

// Adds the handle to the set unless it is there already or the set is full.
void AddToSet(vdk::net::FdSet& set, uint32_t handle) {
  // The count is trusted as it stands, so a set must start with count 0 before its first handle is
  // added.
  const uint32_t count = set.count;
  for (uint32_t i = 0; i < count; ++i) {
    if (set.sockets[i] == handle) return;
  }
  // A handle beyond the capacity is dropped without a report. With 64 distinct handles stored, a
  // 65th leaves the set as it was.
  if (count >= vdk::net::kFdSetSize) return;
  set.sockets[count] = handle;
  set.count = count + 1;
}

// The platform handle of a context: the word after its class table.
uint32_t ContextHandle(uint32_t context) {
  return At<vdk::be_u32>(context + 4);
}

}  // namespace

void SocketOperationInit(uint32_t operation, uint32_t initial_length) {
  vdk::guest::Enter<"SocketOperationInit">();
  // Overwrites the whole record without releasing anything, so a send's buffer reference must be
  // dropped before the record is initialised again.
  Op(operation) = SocketOperation{};
  Op(operation).buffer.length = initial_length;
}

uint32_t SocketOperationGetLength(uint32_t operation) {
  return Op(operation).length;
}
void SocketOperationSetLength(uint32_t operation, uint32_t length) {
  Op(operation).length = length;
}
uint32_t SocketOperationGetBuffer(uint32_t operation) {
  return Op(operation).data;
}
void SocketOperationSetBufferAddress(uint32_t operation, uint32_t buffer) {
  Op(operation).data = buffer;
}
uint32_t SocketOperationGetIoFlags(uint32_t operation) {
  return Op(operation).flags;
}
void SocketOperationSetIoFlags(uint32_t operation, uint32_t flags) {
  Op(operation).flags = flags;
}
uint32_t SocketOperationGetResult(uint32_t operation) {
  // The error is stored signed, so a failed start's -1 comes back as 0xFFFFFFFF.
  return static_cast<uint32_t>(static_cast<int32_t>(Op(operation).error));
}
void SocketOperationSetResult(uint32_t operation, uint32_t result) {
  Op(operation).error = static_cast<int32_t>(result);
}
uint32_t SocketOperationGetUserWord(uint32_t operation) {
  return Op(operation).address;
}
void SocketOperationSetUserWord(uint32_t operation, uint32_t word) {
  Op(operation).address = word;
}
uint32_t SocketOperationGetEvent(uint32_t operation) {
  return Op(operation).overlapped.event;
}
void SocketOperationSetEvent(uint32_t operation, uint32_t event) {
  Op(operation).overlapped.event = event;
}
uint32_t SocketOperationGetOwnerSocket(uint32_t operation) {
  return Op(operation).socket;
}
void SocketOperationSetOwnerSocket(uint32_t operation, uint32_t socket) {
  Op(operation).socket = socket;
}
uint32_t SocketOperationIoFlagsAddress(uint32_t operation) {
  // Returns the guest address of the field, not its value, so that the platform can read or write
  // it in place. It is valid only while the record stays where it is.
  return operation + offsetof(SocketOperation, flags);
}
uint32_t SocketOperationOverlappedAddress(uint32_t operation) {
  return operation + offsetof(SocketOperation, overlapped);
}
uint32_t SocketOperationSavedBufferAddress(uint32_t operation) {
  return operation + offsetof(SocketOperation, buffer);
}

void SocketOperationSetBuffer(uint32_t operation, uint32_t length, uint32_t buffer) {
  SocketOperation& op = Op(operation);
  op.length = length;
  op.data = buffer;
  // A zero length changes the current length and data but keeps the saved descriptor. After (100,
  // A) and then (0, B), the descriptor still holds 100 and A.
  if (length != 0) {
    op.buffer.length = length;
    op.buffer.data = buffer;
  }
}

void SocketOperationSetIdle(uint32_t operation) {
  Op(operation).status = kOperationIdle;
}
void SocketOperationSetPending(uint32_t operation) {
  Op(operation).status = kOperationPending;
}
void SocketOperationSetCompleted(uint32_t operation) {
  // The kind must be read before it is cleared below, because it decides whether the flags word is
  // a buffer reference. For other kinds that word is not a reference and must not be released.
  const bool send = Op(operation).kind == kOperationSend;
  Op(operation).status = kOperationCompleted;
  Op(operation).kind = kOperationNone;
  // The send no longer reads its buffer.
  if (send) SocketOperationReleaseSendBuffer(operation);
}
void SocketOperationReleaseSendBuffer(uint32_t operation) {
  const uint32_t buffer = Op(operation).flags;
  if (buffer == 0) return;
  // Cleared before the release, so a repeated call finds 0 and does not drop a second reference.
  Op(operation).flags = 0;
  RefCountedReleaseCall(buffer);
}
bool SocketOperationIsPending(uint32_t operation) {
  return Op(operation).status == kOperationPending;
}
bool SocketOperationIsCompleted(uint32_t operation) {
  return Op(operation).status == kOperationCompleted;
}
void SocketOperationSetKind(uint32_t operation, uint8_t kind) {
  Op(operation).kind = kind;
}
bool SocketOperationKindIs(uint32_t operation, uint8_t kind) {
  return Op(operation).kind == kind;
}

uint32_t SocketOperationApplyStart(uint32_t code, uint32_t operation) {
  vdk::guest::Enter<"SocketOperationApplyStart">();
  SocketOperation& op = Op(operation);
  switch (code) {
    case 0:
      // The error is set before completing, so a record marked completed already carries its
      // result. If the kind is send, completing also releases the buffer at once.
      op.error = 0;
      SocketOperationSetCompleted(operation);
      return 1;
    case 1:
      op.error = -1;
      SocketOperationSetCompleted(operation);
      return 0;
    case 2:
    case 3:
      // The kind is kept here, so a send that completes later is still recognised and its buffer
      // released then.
      op.status = kOperationPending;
      return 1;
    default:
      return 0;
  }
}

uint32_t SocketOperationPoll(uint32_t operation, uint32_t pending, uint32_t error) {
  vdk::guest::Enter<"SocketOperationPoll">();
  // Both outputs are cleared first, so success leaves 0 in each. The pending output is a single
  // byte, the error a four-byte word.
  At<vdk::be_u8>(pending) = 0;
  At<vdk::be_u32>(error) = 0;
  vdk::guest::StackLocal<PollLocals> locals;
  // The handle comes from the owner socket, so the record's socket word must point to a live
  // NetSocket before polling.
  const uint32_t handle = At<NetSocket>(Op(operation).socket).handle;
  const uint32_t done = vdk::net::NetDll_WSAGetOverlappedResult(
      kCaller, handle,
      vdk::GuestPtr<vdk::net::WsaOverlapped>(SocketOperationOverlappedAddress(operation)),
      vdk::GuestPtr<vdk::be_u32>(locals.address() + offsetof(PollLocals, transferred)), 0,
      vdk::GuestPtr<vdk::be_u32>(locals.address() + offsetof(PollLocals, flags)));
  if (done != 0) return 1;
  // Must directly follow the failed query, since another socket call on this thread could replace
  // the error.
  const uint32_t code = vdk::net::NetDll_WSAGetLastError(kCaller);
  At<vdk::be_u32>(error) = code;
  if (code == vdk::net::kWsaIoIncomplete) At<vdk::be_u8>(pending) = 1;
  return 0;
}

uint32_t SocketOperationIsDone(uint32_t operation) {
  vdk::guest::Enter<"SocketOperationIsDone">();
  // An idle record counts as done too, and its event is not looked at.
  if (Op(operation).status != kOperationPending) return 1;
  // Uses the event field inside the overlapped block as an array of one handle. The zero time-out
  // makes this a test that does not block.
  return vdk::net::NetDll_WSAWaitForMultipleEvents(
             kCaller, 1,
             vdk::GuestPtr<vdk::be_u32>(operation + offsetof(SocketOperation, overlapped) +
                                        offsetof(vdk::net::WsaOverlapped, event)),
             0, 0, 0) == vdk::net::kWsaWaitEvent0
             ? 1
             : 0;
}

int32_t WaitAnyEvent(uint32_t events, uint32_t count, uint32_t timeout_ms) {
  vdk::guest::Enter<"WaitAnyEvent">();
  const uint32_t r = vdk::net::NetDll_WSAWaitForMultipleEvents(
      kCaller, count, vdk::GuestPtr<vdk::be_u32>(events), 0, timeout_ms, 0);
  if (r == vdk::net::kWsaWaitIoCompletion || r == vdk::net::kWsaWaitTimeout ||
      r == vdk::net::kWsaWaitFailed) {
    return -1;
  }
  // Winsock numbers signalled events from 0, so the result is itself the index into events; if
  // several are signalled, it is the lowest.
  return static_cast<int32_t>(r);
}

uint32_t SelectWait(uint32_t /*provider*/, uint32_t entries, uint32_t count, uint32_t timeout_ms) {
  vdk::guest::Enter<"SelectWait">();
  vdk::guest::StackLocal<SelectLocals> locals;
  for (uint32_t i = 0; i < count; ++i) {
    SocketWaitEntry& entry = At<SocketWaitEntry>(entries + i * sizeof(SocketWaitEntry));
    // Cleared before the wait, so after a time-out or a failure each entry reads 0 and not the
    // outcome of an earlier call.
    entry.ready = 0;
    if (entry.context == 0) continue;  // no socket behind it: never ready
    const uint32_t handle = ContextHandle(entry.context);
    if ((entry.wanted & kWantReadable) != 0) AddToSet(locals->read, handle);
    if ((entry.wanted & kWantWritable) != 0) AddToSet(locals->write, handle);
  }
  // {0 s, time-out x 1000 us}, normalised so that the microseconds stay below a second.
  locals->timeout.seconds = static_cast<int32_t>(timeout_ms / 1000);
  // For 2500 ms this gives 2 s and 500000 us. The remainder is taken before multiplying, so the
  // product is at most 999000 and cannot overflow.
  locals->timeout.microseconds = static_cast<int32_t>(timeout_ms % 1000 * 1000);
  const auto read = vdk::GuestPtr<vdk::net::FdSet>(locals.address() + offsetof(SelectLocals, read));
  const auto write =
      vdk::GuestPtr<vdk::net::FdSet>(locals.address() + offsetof(SelectLocals, write));
  // select rewrites both sets in place to hold only the ready sockets, which is what the
  // membership tests below rely on. Winsock ignores the first argument, here 0.
  const int32_t ready = vdk::net::NetDll_select(
      kCaller, 0, read, write, vdk::GuestPtr<vdk::net::FdSet>(0),
      vdk::GuestPtr<vdk::net::TimeVal>(locals.address() + offsetof(SelectLocals, timeout)));
  if (ready <= 0) return 0;
  for (uint32_t i = 0; i < count; ++i) {
    SocketWaitEntry& entry = At<SocketWaitEntry>(entries + i * sizeof(SocketWaitEntry));
    if (entry.context == 0) continue;
    const uint32_t handle = ContextHandle(entry.context);
    if (vdk::net::NetDll___WSAFDIsSet(kCaller, handle, read) != 0) entry.ready = 1;
    // Tested after the read set, so a socket that is ready both ways ends with 2 rather than 1.
    if (vdk::net::NetDll___WSAFDIsSet(kCaller, handle, write) != 0) entry.ready = 2;
  }
  return 1;
}

}  // namespace tavo::online::foundation
