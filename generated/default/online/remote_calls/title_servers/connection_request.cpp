// The connection request operation: its class, the phases and the request step.
#include "online/remote_calls/title_servers/connection_request.h"

#include <cstddef>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/guest/method.h>
#include <vdk/guest/registry.h>

#include "online/connections/calls/call_context.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/async/async_methods.h"
#include "online/core_runtime/async/operation.h"
#include "online/foundation/buffers/accessors.h"
#include "online/foundation/buffers/buffers_records.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/foundation/results/framework_result.h"
#include "online/serialisation/streams/bit_stream.h"
#include "online/shared_objects/jobs/completion_callbacks.h"
#include "online/strings/timing/framework_clock.h"
#include "online/strings/text/framework_string.h"
#include "online/remote_calls/title_servers/title_server_records.h"

namespace tavo::online::remote_calls {
namespace {

using foundation::CallState;
using vdk::guest::At;
using vdk::guest::StackLocal;

// Kept as the final result when the request context ends Succeeded; the context's own result code
// is not looked at in that case.
constexpr uint32_t kTransferSucceededCode = 0x00010001;
// Stored at construction, and again for an end that is not a success but carries no failure code,
// so the final result reads as a failure until a transfer has succeeded.
constexpr uint32_t kTransferDefaultFailure = 0x80010001;

constexpr auto kConnectionRequestSlots = core_runtime::AsyncOperationSlots(
    kRunConnectionRequestPhaseEntry.kAddress, kDeleteConnectionRequestOperationEntry.kAddress);
constinit const foundation::FrameworkClass kConnectionRequestClass{"ConnectionRequestOperation",
                                                                   kConnectionRequestSlots};

ConnectionRequestOperationRecord& Op(uint32_t op) {
  return At<ConnectionRequestOperationRecord>(op);
}
// The guest address of a member, for callees that take guest addresses where a host reference from
// Op would not do.
uint32_t Field(uint32_t op, size_t offset) {
  return op + static_cast<uint32_t>(offset);
}
uint32_t RequestCall(uint32_t op) {
  return Field(op, offsetof(ConnectionRequestOperationRecord, request_call));
}
void StoreFinal(uint32_t op, uint32_t code) {
  foundation::StoreResult(Field(op, offsetof(ConnectionRequestOperationRecord, final_result)),
                          code);
}

// A stream block of the operation's own given back (its buffer released first).
void FreeStream(uint32_t stream) {
  // Callers pass their stream words unchecked; 0 stands for a stream that was not made.
  if (stream == 0) return;
  foundation::ResetHeldReference(stream);
  core_runtime::FrameworkDelete(stream);
}
// A new bit stream block, or 0 when none can be had.
uint32_t NewStream() {
  const uint32_t stream = core_runtime::FrameworkNew(sizeof(foundation::BitStreamRecord),
                                                     core_runtime::kNoSourceFile, 0);
  return stream != 0 ? serialisation::BitStreamInit(stream) : 0;
}
// A stream that could not be had gives buffer 0, which is passed to the transfer as it is.
uint32_t StreamBuffer(uint32_t stream) {
  return stream != 0 ? static_cast<uint32_t>(At<foundation::BitStreamRecord>(stream).buffer) : 0;
}

// The characters at `chars` when a terminator lies within `most` of them in guest memory.
bool WholeLine(uint32_t chars, uint32_t most) {
  // The bound is inclusive so that the terminator may follow a full line: with most 1024, 1,024
  // characters and a terminator at index 1024 pass, while 1,025 characters fail. Memory is checked
  // byte by byte because a short line may end right before memory that cannot be read.
  for (uint32_t i = 0; i <= most; ++i) {
    if (!vdk::guest::HoldsBytes(chars + i, 1)) return false;
    // A terminator at index 0 gives false, so an empty line is left out of the copy like a broken
    // one.
    if (At<uint8_t>(chars + i) == 0) return i != 0;
  }
  return false;
}

// The operation's header list copied into `list` (a RequestHeaderListRecord of the caller's):
// a block of line pointers and a copy of each line that is whole; at most kMostRequestHeaderLines
// words of the operation's array are looked at, and only those lying in guest memory.
void CopyHeaderList(uint32_t op, uint32_t list) {
  auto& copy = At<RequestHeaderListRecord>(list);
  // The list is made empty first, so that each early return below leaves something
  // DestroyHeaderList can take.
  copy.lines = 0;
  copy.count = 0;
  const RequestHeaderListRecord& source = Op(op).headers;
  uint32_t count = source.count;
  // The count comes from the caller's data; cutting it to 32 here also keeps kept within the block
  // allocated below.
  if (count > kMostRequestHeaderLines) count = kMostRequestHeaderLines;
  const uint32_t lines = source.lines;
  if (count == 0 || lines == 0) return;
  // The block has room for the full 32 pointers whatever the count, so it is 128 bytes even for
  // one line.
  const uint32_t block =
      core_runtime::FrameworkNew(4 * kMostRequestHeaderLines, core_runtime::kNoSourceFile, 0);
  if (block == 0) return;
  uint32_t kept = 0;
  // A pointer word outside guest memory ends the copying, while a bad line is merely skipped and
  // the ones after it are still taken.
  for (uint32_t i = 0; i < count && vdk::guest::HoldsBytes(lines + 4 * i, 4); ++i) {
    const uint32_t line = At<vdk::be_u32>(lines + 4 * i);
    if (line == 0 || !WholeLine(line, kMostRequestHeaderChars)) continue;
    const uint32_t chars = strings::DuplicateCStringOrNull(line);
    // The index moves on only when a copy was made, so the block has no gaps: the words {A, 0, B}
    // become {A, B} with a count of 2.
    if (chars != 0) At<vdk::be_u32>(block + 4 * kept++) = chars;
  }
  copy.lines = block;
  copy.count = kept;
}
// Frees the lines before the block that points to them. An empty list passes through unharmed, and
// the words cleared at the end make a second call do nothing.
void DestroyHeaderList(uint32_t list) {
  auto& copy = At<RequestHeaderListRecord>(list);
  const uint32_t block = copy.lines;
  if (block != 0) {
    for (uint32_t i = 0; i < copy.count; ++i)
      strings::FreeStringBuffer(At<vdk::be_u32>(block + 4 * i));
    core_runtime::FrameworkDelete(block);
  }
  copy.lines = 0;
  copy.count = 0;
}

}  // namespace

uint32_t ConnectionRequestOperationTable() {
  return kConnectionRequestClass.Table();
}

uint32_t ConstructConnectionRequestOperation(uint32_t op, uint32_t owner_record, uint32_t target,
                                             uint32_t address, uint64_t deadline,
                                             uint32_t header_lines, uint32_t header_count,
                                             uint32_t body, uint32_t body_length) {
  vdk::guest::Enter<"ConstructConnectionRequestOperation">();
  core_runtime::AsyncOperationInit(op, 0);
  ConnectionRequestOperationRecord& o = Op(op);
  o.base.table = ConnectionRequestOperationTable();
  o.phase = 0;
  o.request_stream = 0;
  o.reply_stream = 0;
  connections::ConstructCallContext(RequestCall(op));
  o.owner_record = owner_record;
  o.address = address;
  o.target = target;
  // An operation that ends before any request has been tried still reports a failure.
  StoreFinal(op, kTransferDefaultFailure);
  o.deadline = deadline;
  o.transfer = 0;
  o.headers.lines = header_lines;
  o.headers.count = header_count;
  o.body = body;
  o.body_length = body_length;
  return op;
}

uint32_t DeleteConnectionRequestOperation(uint32_t op, uint32_t flags) {
  vdk::guest::Enter(kDeleteConnectionRequestOperationEntry);
  ConnectionRequestOperationRecord& o = Op(op);
  o.base.table = ConnectionRequestOperationTable();
  // The context goes first, while the transfer and the streams still exist, so releasing the
  // transfer cannot bring ConnectionTransferDone back into an operation that is half taken down.
  connections::DestroyCallContext(RequestCall(op));
  if (const uint32_t transfer = o.transfer; transfer != 0) {
    // The word is cleared before the release is called, so code reached from the release finds no
    // transfer here to release a second time.
    o.transfer = 0;
    vdk::guest::CallMethod<void(uint32_t)>(foundation::kReleaseSlot, transfer);
  }
  FreeStream(o.reply_stream);
  o.reply_stream = 0;
  FreeStream(o.request_stream);
  o.request_stream = 0;
  // The base part is destroyed after the members of this class, and the storage goes back last,
  // since the steps above still read the record.
  foundation::RefCountedDestroy(op);
  if ((flags & 1) != 0) core_runtime::FrameworkDelete(op);
  return op;
}
VDK_GUEST_FUNCTION(kDeleteConnectionRequestOperationEntry, DeleteConnectionRequestOperation);

uint32_t RunConnectionRequestPhase(uint32_t op) {
  vdk::guest::Enter(kRunConnectionRequestPhaseEntry);
  ConnectionRequestOperationRecord& o = Op(op);
  switch (static_cast<uint32_t>(o.phase)) {
    case 0:
    case 1:
    case 2:
      o.phase = kConnectionRequestPhaseRequest;
      ConnectionRequestStep(op);
      break;
    case kConnectionRequestPhaseRequest:
      ConnectionRequestStep(op);
      break;
    default:
      // The report, and any phase word past it: nothing more to do.
      o.phase = kConnectionRequestPhaseDone;
      core_runtime::AsyncOperationFinish(op);
      break;
  }
  // A phase that left the operation running (a transfer that did not start) is run again on
  // the scheduler's next pass.
  if (o.base.state == static_cast<uint32_t>(core_runtime::AsyncState::kRunning))
    core_runtime::AsyncOperationYield(op);
  // The result is 0 on every path; how the phase went is told by the operation's state and phase
  // words.
  return 0;
}
VDK_GUEST_FUNCTION(kRunConnectionRequestPhaseEntry, RunConnectionRequestPhase);

void PrepareConnectionRequest(uint32_t op) {
  vdk::guest::Enter<"PrepareConnectionRequest">();
  ConnectionRequestOperationRecord& o = Op(op);
  // The stream of an earlier request is given back first, because its word is overwritten below.
  FreeStream(o.request_stream);
  const uint32_t stream = NewStream();
  o.request_stream = stream;
  const uint32_t body = o.body;
  const uint32_t length = o.body_length;
  // The length limit keeps the bit count within 32 bits: 0x1FFFFFFF bytes are 0xFFFFFFF8 bits,
  // while 0x20000000 bytes would wrap to 0. A body that fails a check leaves the new stream empty
  // and the request still goes on.
  if (stream != 0 && body != 0 && length != 0 && vdk::guest::HoldsBytes(body, length) &&
      length <= 0x1FFFFFFFu)
    serialisation::BitStreamWriteBits(stream, body, length * 8);
}

void ConnectionRequestStep(uint32_t op) {
  vdk::guest::Enter<"ConnectionRequestStep">();
  ConnectionRequestOperationRecord& o = Op(op);
  // This path finishes the operation at once, without a pass through the report phase, and leaves
  // the streams and the callbacks untouched.
  if (o.target == 0) {
    StoreFinal(op, kConnectionRequestNoTarget);
    o.phase = kConnectionRequestPhaseDone;
    core_runtime::AsyncOperationFinish(op);
    return;
  }
  // The connection manager is the first word of the owner record. With no owner, or one outside
  // guest memory, the start is called with manager 0.
  const uint32_t owner = o.owner_record;
  const uint32_t manager =
      owner != 0 && vdk::guest::HoldsBytes(owner, 4) ? static_cast<uint32_t>(At<vdk::be_u32>(owner))
                                                     : 0;
  PrepareConnectionRequest(op);
  FreeStream(o.reply_stream);
  o.reply_stream = NewStream();
  StackLocal<RequestHeaderListRecord> list;
  CopyHeaderList(op, list.address());
  // The callback is given the address of a word holding the operation, and ConnectionTransferDone
  // reads the operation through it. It is added before the transfer starts, so an end that comes
  // during the start is caught too.
  StackLocal<vdk::be_u32> argument;
  *argument = op;
  shared_objects::AddCompletionCallback(RequestCall(op), kConnectionTransferDoneEntry.kAddress,
                                        argument.address(), false);
  const uint32_t time_left = strings::TimeUntilDeadline(o.deadline);
  // The address of the transfer word, not its value: the start routine puts the new transfer
  // there.
  const uint32_t slot = Field(op, offsetof(ConnectionRequestOperationRecord, transfer));
  // A transfer held from an earlier request is let go: the slot is the new transfer's.
  if (const uint32_t earlier = o.transfer; earlier != 0) {
    // Clearing the word also matters for the start below: if that writes no transfer, the old one
    // is not taken for the new.
    o.transfer = 0;
    vdk::guest::CallMethod<void(uint32_t)>(foundation::kReleaseSlot, earlier);
  }
  const bool started =
      vdk::guest::Call<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                                uint32_t, uint32_t)>(
          kStartManagedTransferEntry.kAddress, manager, RequestCall(op),
          StreamBuffer(o.request_stream), StreamBuffer(o.reply_stream), list.address(),
          Field(op, offsetof(ConnectionRequestOperationRecord, address)), time_left, slot) != 0;
  if (started) {
    // This reference belongs to the operation; the next request or the destructor releases it. A
    // start that leaves the word 0 still counts as started, and the operation waits on the context
    // alone.
    if (const uint32_t transfer = o.transfer; transfer != 0 && vdk::guest::HoldsBytes(transfer, 8))
      vdk::guest::CallMethod<void(uint32_t)>(foundation::kAddRefSlot, transfer);
    // The phase is set before the wait, so whatever wakes the operation leads to the report and
    // not to a second request.
    o.phase = kConnectionRequestPhaseReport;
    core_runtime::AsyncOperationWaitCompletion(op);
    // A request that ended while the transfer was being started has already kept its end: the
    // report comes next rather than a wait for an end that has passed.
    const uint32_t state = At<foundation::CallContextRecord>(RequestCall(op)).state;
    // For example, a context that fails inside the start has run ConnectionTransferDone, but the
    // wait set just above has replaced the ready state it left. The context is then neither idle
    // nor in progress, so the operation is made ready again. A state other than waiting is left
    // alone.
    if (o.base.state == static_cast<uint32_t>(core_runtime::AsyncState::kWaitDone) &&
        state != static_cast<uint32_t>(CallState::kIdle) &&
        state != static_cast<uint32_t>(CallState::kInProgress))
      core_runtime::AsyncOperationMarkReady(op);
  } else {
    StoreFinal(op, kConnectionRequestNotStarted);
    o.phase = kConnectionRequestPhaseReport;
    // Left running, the operation is yielded by RunConnectionRequestPhase, and its next run finds
    // phase 4 and finishes.
    core_runtime::AsyncOperationSetRunning(op);
  }
  // The start routine has the copied lines for the length of its call; they are freed here whether
  // it started or not.
  DestroyHeaderList(list.address());
}

void ConnectionTransferDone(uint32_t context, uint32_t argument) {
  vdk::guest::Enter(kConnectionTransferDoneEntry);
  if (argument == 0 || !vdk::guest::HoldsBytes(argument, 4)) return;
  const uint32_t op = At<vdk::be_u32>(argument);
  // RequestCall only adds an offset, so an argument naming another operation is turned away before
  // that operation's record is read.
  if (op == 0 || RequestCall(op) != context) return;
  // A finished operation keeps the result it reported.
  if (Op(op).base.state == static_cast<uint32_t>(core_runtime::AsyncState::kFinished)) return;
  const auto& call = At<foundation::CallContextRecord>(context);
  if (call.state == static_cast<uint32_t>(CallState::kSucceeded)) {
    StoreFinal(op, kTransferSucceededCode);
  } else {
    // A code without the top bit would read as a success: 0x8001000D is kept, while 0 or
    // 0x00010001 from a context that did not succeed becomes 0x80010001.
    const uint32_t code = call.result.code;
    StoreFinal(op, (code & 0x80000000u) != 0 ? code : kTransferDefaultFailure);
  }
  // The result is stored before this, so the report phase finds it in place when the operation
  // runs again.
  core_runtime::AsyncOperationMarkReady(op);
}
VDK_GUEST_FUNCTION(kConnectionTransferDoneEntry, ConnectionTransferDone);

}  // namespace tavo::online::remote_calls
