// Sending data on a transport connection.
#include "online/connection_manager/connection/connection_data_send.h"

#include <cstddef>

#include <vdk/guest/guest.h>
#include <vdk/guest/registry.h>

#include "online/connection_manager/connection/connection_connect.h"
#include "online/connection_manager/connection/connection_operation_calls.h"
#include "online/connection_manager/connection/connection_record_access.h"
#include "online/connection_manager/connection/connection_send.h"
#include "online/connection_manager/transport_connection_methods.h"
#include "online/connection_manager/transport_connection_records.h"
#include "online/connections/network_host/connections_host_records.h"
#include "online/connections/packets/connections_transport_records.h"
#include "online/connections/stream_tables/connections_window_records.h"
#include "online/connections/packets/datagram_assembly.h"
#include "online/connections/core/framework_core.h"
#include "online/core_runtime/statistics/rate_meter.h"
#include "online/foundation/buffers/accessors.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/foundation/results/framework_result.h"
#include "online/serialisation/messages/call_message.h"
#include "online/shared_objects/buffers/pooled_buffer.h"
#include "online/strings/timing/framework_clock.h"

namespace tavo::online::connection_manager {
namespace {

using connections::TransportPacketRecord;
using namespace record_access;
using vdk::guest::At;

// The packet flags a reliable send takes.
constexpr uint8_t kReliableFlags = connections::kPacketReliable | connections::kPacketNeedAck;
// The fragment numbers of a run's leading fragments.
constexpr uint8_t kFirstFragment = 1;
constexpr uint8_t kLastLeadingFragment = 255;

// A Data packet of `connection` over `payload` with the flags, urgent byte and fragment id, sent
// and released: whether the transport took it.
bool SendDataPacket(uint32_t connection, uint32_t payload, uint8_t flags, uint8_t urgent,
                    uint8_t fragment) {
  // Packet and payload are separate objects: this makes the packet only, so a result of 0 returns
  // with nothing to release.
  const uint32_t packet = NewConnectionPacket(connection, connections::kPacketData, flags, payload);
  if (packet == 0) return false;
  TransportPacketRecord& record = At<TransportPacketRecord>(packet);
  // The urgent byte and fragment id are not arguments of the packet's creation, so both must be in
  // the record before the send call.
  record.flag_byte_c = urgent;
  record.plain.tag_byte = fragment;
  const bool sent = SendConnectionPacket(connection, packet);
  // The reference from the creation is dropped whether the send succeeded or not, so callers never
  // see the packet and only have their own payload to release.
  foundation::RefCountedReleaseCall(packet);
  return sent;
}

void CountOversize(uint32_t connection) {
  // One clock reading serves both meters, so the two counts carry the same time. Each refused
  // payload counts as 1, whatever its size. The manager's meter may be absent (0); the
  // connection's is always counted.
  const uint64_t now = strings::CurrentTime();
  if (const uint32_t meter = ManagerMeter(connection, kOversizeSendMeter); meter != 0) {
    core_runtime::RateMeterAdd(meter, now, 1);
  }
  core_runtime::RateMeterAdd(ConnectionMeter(connection, kOversizeSendMeter), now, 1);
}

}  // namespace

void UpdateSendBackpressure(uint32_t connection) {
  vdk::guest::Enter<"UpdateSendBackpressure">();
  TransportConnection& record = Connection(connection);
  uint32_t queued = 0;
  // Without a send window the count stays 0, and the flag is still brought up to date below.
  if (const uint32_t window = record.send_window; window != 0) {
    const connections::SequenceWindow& w = At<connections::SequenceWindow>(window);
    // The cut to 16 bits keeps the count right across the sequence wrap: next_number 3 and oldest
    // 65534 give 5, not a negative number.
    queued = static_cast<uint16_t>(w.next_number - w.oldest);
  }
  // Takes the guest address of flag_c, not its value, so the flag is updated in place; SendData
  // reads it straight afterwards.
  connections::UpdateSendThrottle(StreamOf(connection).head.type, queued,
                                  connection + static_cast<uint32_t>(offsetof(TransportConnection, flag_c)));
}

namespace {

// Checks run from state to manager to size, and only then is the congestion flag consulted. Each
// exit stores its result at `out`, so the caller finds an answer there whichever path was taken.
uint32_t SendData(uint32_t out, uint32_t connection, uint32_t payload, uint32_t options) {
  // IsActive is answered by the state kConnectionDisconnectStarted, so data is still accepted
  // after a disconnect has started, not only while established.
  if (!operation_calls::IsEstablished(connection) && !operation_calls::IsActive(connection)) {
    return foundation::StoreResult(out, kResultWrongConnectionState);
  }
  const TransportStream& stream = StreamOf(connection);
  // The buffer capacity is the manager's maximum datagram size; without a manager nothing can
  // be sent.
  if (stream.manager == 0) return foundation::StoreResult(out, kResultPacketNotAccepted);
  const uint32_t capacity = At<connections::NetworkHost>(stream.manager).setting_word;
  const uint32_t maximum = operation_calls::StreamMaxPayload(Connection(connection).stream);
  const bool reliable = (options & kSendReliable) != 0;
  // Example: options 0x9 (reliable, urgent) give Reliable | NeedAck and urgent 1. Urgent is not a
  // packet flag but travels in its own byte, and option bits not named here are ignored.
  uint8_t flags = reliable ? kReliableFlags : 0;
  if ((options & kSendOptionBit) != 0) flags |= connections::kPacketOption;
  const uint8_t urgent = (options & kSendUrgent) != 0 ? 1 : 0;
  // A payload of 0 is allowed: it counts as size 0, passes both size tests and goes out as a Data
  // packet without payload.
  const uint32_t size = payload != 0 ? foundation::PooledBufferSize(payload) : 0;
  // Only a strictly larger payload is split; one of exactly `maximum` bytes still fits a single
  // packet. This path returns before the congestion flag is refreshed or tested.
  if (reliable && size > maximum) {
    return SendFragmentedData(out, connection, payload, capacity, maximum, flags, urgent);
  }
  // Reliable payloads of this size have already left above, so only unreliable ones are counted
  // and refused here.
  if (size > maximum) {
    CountOversize(connection);
    return foundation::StoreResult(out, kResultPayloadTooLarge);
  }
  // Must come before the test below, which would otherwise decide on the flag left by an earlier
  // send.
  UpdateSendBackpressure(connection);
  if (Connection(connection).flag_c != 0 && !reliable) {
    return foundation::StoreResult(out, foundation::kResultSuccess);
  }
  // Fragment id 0 marks a packet that completes its payload: a whole payload here, or the last
  // piece of a run.
  return foundation::StoreResult(out, SendDataPacket(connection, payload, flags, urgent, 0)
                                          ? foundation::kResultSuccess
                                          : kResultPacketNotAccepted);
}

}  // namespace

void SendConnectionData(uint32_t out, uint32_t connection, uint32_t payload, uint32_t options) {
  // SendData's return value is dropped on purpose: it is `out` again, and the result is already
  // stored there.
  vdk::guest::Enter(kSendConnectionDataEntry);
  SendData(out, connection, payload, options);
}
VDK_GUEST_FUNCTION(kSendConnectionDataEntry, SendConnectionData);

uint32_t SendFragmentedData(uint32_t out, uint32_t connection, uint32_t payload, uint32_t capacity,
                            uint32_t fragment_size, uint8_t packet_flags, uint8_t urgent) {
  vdk::guest::Enter<"SendFragmentedData">();
  // With a fragment size of 0 the offset below would never advance and the loop would not end.
  if (fragment_size == 0) return foundation::StoreResult(out, kResultPayloadTooLarge);
  // Held by scope until any return, so no other sender under this lock can take a sequence id
  // between two fragments.
  const connections::MasterLockScope master;
  const uint32_t size = foundation::PooledBufferSize(payload);
  uint8_t number = kFirstFragment;
  // The offset is 64 bits wide because it steps past the end of the payload: with a size near 4
  // GiB a 32-bit sum could wrap and restart the run.
  for (uint64_t offset = 0; offset < size;) {
    const uint32_t taken =
        static_cast<uint32_t>(size - offset < fragment_size ? size - offset : fragment_size);
    const uint32_t buffer = shared_objects::PooledBufferObjectAlloc();
    if (buffer == 0) return foundation::StoreResult(out, kResultPacketNotAccepted);
    shared_objects::PooledBufferCreate(buffer, capacity);
    const bool copied =
        serialisation::AppendBufferBytes(buffer, payload, static_cast<uint32_t>(offset), taken);
    offset += fragment_size;
    uint8_t fragment = 0;
    // Tested after the advance, so it asks whether more follows. 2500 bytes in fragments of 1000
    // go out as 1000, 1000 and 500 with ids 1, 2 and 0; exactly 2000 bytes give ids 1 and 0, with
    // no empty fragment at the end.
    if (offset < size) {
      fragment = number;
      // Goes from 255 back to 1 and skips 0, which would end the run early.
      number = number == kLastLeadingFragment ? kFirstFragment : static_cast<uint8_t>(number + 1);
    }
    // A failed copy skips the send but still reaches the release below, so the buffer is given
    // back on every path before the result is tested.
    const bool sent = copied && SendDataPacket(connection, buffer, packet_flags, urgent, fragment);
    foundation::RefCountedReleaseCall(buffer);
    if (!sent) return foundation::StoreResult(out, kResultPacketNotAccepted);
  }
  return foundation::StoreResult(out, foundation::kResultSuccess);
}

}  // namespace tavo::online::connection_manager
