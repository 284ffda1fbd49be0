// Message hand-off: delivery to a connection's handler, payload appends and buffer filters.
#include "online/serialisation/messages/message_handoff.h"

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>

#include "online/core_runtime/packets/packets_records.h"
#include "online/foundation/buffers/accessors.h"
#include "online/foundation/buffers/buffers_records.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/serialisation/messages/call_message.h"
#include "online/serialisation/messages/fragment_reassembly.h"
#include "online/serialisation/messages/serialisation_messages_records.h"
#include "online/shared_objects/buffers/pooled_buffer.h"
#include "online/shared_objects/buffers/shared_objects_buffer_records.h"

namespace tavo::online::serialisation {

using vdk::guest::At;

namespace {

void HandMessage(uint32_t connection, uint32_t buffer) {
  const uint32_t handler = At<ConnectionMessageFields>(connection).message_handler;
  // Without a handler the message is dropped silently; callers go on as if it had been delivered.
  if (handler == 0) return;
  // No reference is added for the handler, so one that keeps the buffer beyond this call must take
  // its own.
  vdk::guest::CallMethod<void(uint32_t, uint32_t, uint32_t)>(kMessageHandlerReceiveSlot, handler,
                                                             connection, buffer);
}

// A packet outside the sequenced stream: its payload is the message.
bool HandedAtOnce(uint32_t connection, uint32_t packet) {
  const core_runtime::NetPacketRecord& record = At<core_runtime::NetPacketRecord>(packet);
  // Sequenced packets are left for the reassembly; false tells the caller that nothing has been
  // delivered yet.
  if ((record.type_flags & kPacketSequencedStream) != 0) return false;
  HandMessage(connection, record.payload);
  return true;
}

// The reassembled message to the handler, then the reassembly starts again.
void HandReassembledMessage(uint32_t connection) {
  HandMessage(connection, At<ConnectionMessageFields>(connection).reassembly);
  ConnectionMessageFields& fields = At<ConnectionMessageFields>(connection);
  // The final fragment does not reset the expected number. After fragments 1, 2 and 0 it still
  // stands at 3, and fragment 1 of the next message would be refused as out of sequence.
  fields.next_fragment = kFirstFragmentNumber;
  fields.fragments_held = 0;
  // Read again after the handler has run, so the release applies to what the field holds now. The
  // field is cleared before the release, so the connection never points at a buffer it has given
  // up.
  const uint32_t buffer = fields.reassembly;
  fields.reassembly = 0;
  if (buffer != 0) foundation::RefCountedReleaseCall(buffer);
}

}  // namespace

void DeliverReceivedMessage(uint32_t connection, uint32_t packet) {
  vdk::guest::Enter<"DeliverReceivedMessage">();
  if (HandedAtOnce(connection, packet)) return;
  // False covers both an unfinished message and a dropped one; neither reaches the handler.
  if (FragmentReassemblyAdd(connection, packet)) HandReassembledMessage(connection);
}

void DeliverReceivedMessageAt(uint32_t connection, uint32_t packet, uint64_t now,
                              uint32_t timeout_ms) {
  vdk::guest::Enter<"DeliverReceivedMessageAt">();
  // A packet outside the sequenced stream skips the time-out check too, so an unfinished message
  // stays as it was.
  if (HandedAtOnce(connection, packet)) return;
  // A stale message is dropped before the new fragment is judged. A late fragment 3 then meets an
  // expected number of 1 and is dropped as well.
  if (FragmentReassemblyAddAt(connection, packet, now, timeout_ms)) {
    HandReassembledMessage(connection);
  }
}

void AppendMessagePayload(uint32_t target, uint32_t source) {
  vdk::guest::Enter<"AppendMessagePayload">();
  const uint32_t from = At<foundation::MessageStreamRecord>(source).buffer;
  const uint32_t to = At<foundation::MessageStreamRecord>(target).buffer;
  if (from == 0 || to == 0) return;
  const uint32_t size = foundation::PooledBufferSize(from);
  // Besides skipping empty messages, this keeps the subtraction below from wrapping: a size of 2
  // would give a count of 0xFFFFFFFE. A size of 14 appends the 10 bytes from offset 4.
  if (size <= kMessageHeaderSize) return;
  // The target's length header is not updated here; FinishMessage does that for a call message.
  AppendBufferBytes(to, from, kMessageHeaderSize, size - kMessageHeaderSize);
}

bool ApplyBufferFilter(uint32_t owner, uint32_t buffer, uint32_t argument) {
  vdk::guest::Enter<"ApplyBufferFilter">();
  const uint32_t invoker = At<BufferFilterRecord>(owner).invoker;
  // With no filter installed the buffer is accepted unchanged.
  if (invoker == 0) return true;
  vdk::guest::StackLocal<shared_objects::PooledBufferRecord> scratch;
  shared_objects::PooledBufferCreate(scratch.address(), kCallMessageCapacity);
  // The filter gets its state, the input buffer, the scratch buffer for its output and the
  // caller's argument. Only the low byte of its answer counts, so 0x100 means refused.
  const bool accepted = (vdk::guest::Call<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
                             invoker, owner + kBufferFilterState, buffer, scratch.address(),
                             argument) &
                         0xFF) != 0;
  // The output replaces the input only on acceptance, and it must be taken over before the scratch
  // buffer is destroyed, which happens on both outcomes.
  if (accepted) shared_objects::PooledBufferAssign(buffer, scratch.address());
  shared_objects::PooledBufferDestroy(scratch.address());
  return accepted;
}

}  // namespace tavo::online::serialisation
