// Fragment reassembly, bounded per connection.
#include "online/serialisation/messages/fragment_reassembly.h"

#include <vdk/guest/guest.h>
#include <vdkruntime/cvar/library_flags.h>
#include <vdkruntime/logging.h>

#include "online/core_runtime/packets/packets_records.h"
#include "online/foundation/buffers/accessors.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/serialisation/messages/call_message.h"
#include "online/serialisation/messages/serialisation_messages_records.h"

namespace tavo::online::serialisation {

using vdk::guest::At;

namespace {

// Releases the message being assembled and forgets it; the next fragment number is kept.
void DropAssembly(ConnectionMessageFields& fields) {
  const uint32_t buffer = fields.reassembly;
  fields.reassembly = 0;
  fields.fragments_held = 0;
  if (buffer != 0) foundation::RefCountedReleaseCall(buffer);
}

}  // namespace

bool FragmentReassemblyAdd(uint32_t connection, uint32_t packet) {
  vdk::guest::Enter<"FragmentReassemblyAdd">();
  ConnectionMessageFields& fields = At<ConnectionMessageFields>(connection);
  const core_runtime::NetPacketRecord& fragment = At<core_runtime::NetPacketRecord>(packet);
  const uint32_t payload = fragment.payload;
  const uint8_t number = fragment.tag_byte;
  bool adopted = false;
  if (fields.reassembly == 0) {
    // A packet without a payload has nothing to start a message with.
    if (payload == 0) return false;
    fields.reassembly = foundation::RefCountedAddRefCall(payload);
    fields.fragments_held = 0;
    adopted = true;
  }
  if (number != kFinalFragment && number != fields.next_fragment) {
    DropAssembly(fields);
    return false;
  }
  if (!adopted && payload != 0 &&
      !AppendBufferBytes(fields.reassembly, payload, 0, foundation::PooledBufferSize(payload))) {
    DropAssembly(fields);
    fields.next_fragment = kFirstFragmentNumber;
    return false;
  }
  // The count is compared before it grows, so that a damaged count cannot wrap past the bound.
  const uint32_t fragments = fields.fragments_held;
  fields.fragments_held = fragments + 1;
  const uint32_t limit = vdk::cvar::Library().net_max_message_size.Get();
  const uint32_t held = foundation::PooledBufferSize(fields.reassembly);
  if (held > limit || fragments >= kMaxPendingFragments) {
    VDK_LOG_WARN(
        foundation::OnlineLog(),
        "connection {:#010x}: reassembled message dropped ({} bytes, {} fragments; at most "
        "{} bytes, {} fragments)",
        connection, held, static_cast<uint32_t>(fields.fragments_held), limit,
        kMaxPendingFragments);
    DropAssembly(fields);
    fields.next_fragment = kFirstFragmentNumber;
    return false;
  }
  if (number == kFinalFragment) return true;
  fields.next_fragment = fields.next_fragment == kLastFragmentNumber
                             ? kFirstFragmentNumber
                             : static_cast<uint8_t>(fields.next_fragment + 1);
  return false;
}

bool DropStaleReassembly(uint32_t connection, uint64_t now, uint32_t timeout_ms) {
  vdk::guest::Enter<"DropStaleReassembly">();
  ConnectionMessageFields& fields = At<ConnectionMessageFields>(connection);
  if (fields.reassembly == 0) return false;
  const uint64_t last = fields.last_fragment_time;
  // A time ahead of now (a damaged field or a stamp from a clock that went back) counts as fresh
  // from now: kept as now, so the message is dropped one time-out later instead of held for ever.
  if (now < last) {
    fields.last_fragment_time = now;
    return false;
  }
  if (now - last <= uint64_t{timeout_ms}) return false;
  VDK_LOG_WARN(foundation::OnlineLog(),
               "connection {:#010x}: unfinished message dropped ({} fragments, none for {} ms; "
               "time-out {} ms)",
               connection, static_cast<uint32_t>(fields.fragments_held), now - last, timeout_ms);
  DropAssembly(fields);
  fields.next_fragment = kFirstFragmentNumber;
  return true;
}

bool FragmentReassemblyAddAt(uint32_t connection, uint32_t packet, uint64_t now,
                             uint32_t timeout_ms) {
  vdk::guest::Enter<"FragmentReassemblyAddAt">();
  DropStaleReassembly(connection, now, timeout_ms);
  const bool complete = FragmentReassemblyAdd(connection, packet);
  ConnectionMessageFields& fields = At<ConnectionMessageFields>(connection);
  if (!complete && fields.reassembly != 0) fields.last_fragment_time = now;
  return complete;
}

}  // namespace tavo::online::serialisation
