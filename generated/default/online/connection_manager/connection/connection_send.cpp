// A transport connection's packet send, acknowledgement and round-trip estimate.
#include "online/connection_manager/connection/connection_send.h"

#include <cstddef>

#include <vdk/guest/guest.h>
#include <vdk/guest/registry.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/heap/allocation.h>
#include <vdkruntime/logging.h>

#include "online/connection_manager/endpoint_address/address_parameters.h"
#include "online/connection_manager/connection/connection_operation_calls.h"
#include "online/connection_manager/connection/connection_record_access.h"
#include "online/connection_manager/endpoint_address/endpoint_address.h"
#include "online/connection_manager/transport_connection_methods.h"
#include "online/connection_manager/transport_connection_records.h"
#include "online/connections/network_host/connections_host_records.h"
#include "online/connections/packets/connections_transport_records.h"
#include "online/connections/core/framework_core.h"
#include "online/connections/stream_tables/packet_channel_tables.h"
#include "online/connections/stream_tables/sequence_window.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/packets/net_packet.h"
#include "online/core_runtime/statistics/rate_meter.h"
#include "online/foundation/framework/constant.h"
#include "online/foundation/framework/generation_address.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/objects/objects_records.h"
#include "online/serialisation/instances/per_instance_values.h"
#include "online/strings/timing/framework_clock.h"
#include "online/strings/registries/framework_registries.h"
#include "online/strings/instances/strings_instance_records.h"

namespace tavo::online::connection_manager {
namespace {

using connections::TransportPacketRecord;
using namespace record_access;
using vdk::guest::At;


// The state in which a Disconnect is never held back for queued data.
constexpr uint32_t kDisconnectNotHeldState = kConnectionDisconnectStartedB;

// The option's text name sits in constant-initialised storage; its guest address is asked for only
// when BurstSetting creates the value.
constinit const foundation::FrameworkConstantText kBurstName{kBurstSendOptionName};
constinit const foundation::GenerationAddress kBurstSetting;

// Finds the option's registered value, creating it on first use through the lambda. Null means no
// guest memory could be had; the two callers below then read 0 and drop a write.
foundation::RegisteredValue* BurstSetting() {
  const uint32_t entry = kBurstSetting.Get([] {
    const uint32_t made = vdk::crt::Malloc(sizeof(foundation::RegisteredValue));
    if (made == 0) {
      VDK_LOG_CRITICAL(foundation::OnlineLog(), "no guest memory for the burst send option");
      return 0u;
    }
    // Starts at 0, so a flush sends one packet until SetBurstSendOption stores something else.
    strings::NamedValueInit(made, kBurstName.Address(), 0);
    return made;
  });
  return entry == 0 ? nullptr : &At<foundation::RegisteredValue>(entry);
}

// Address 0 stands for "no meter", which is what ManagerMeter returns for a stream without a
// manager, so callers need no check of their own.
void CountMeter(uint32_t meter, uint32_t amount) {
  if (meter != 0) core_runtime::RateMeterAdd(meter, strings::CurrentTime(), amount);
}

// The peer stream byte: the low byte of the peer address's stream parameter.
uint8_t PeerStreamByte(uint32_t connection) {
  return static_cast<uint8_t>(GetAddressStream(PeerOf(connection)));
}

// The last step of both send paths. The route is put together from the stream (manager, type, its
// own stream byte) and the connection (socket key, peer stream byte), so the connection's stream
// must still be there.
void HandToManager(uint32_t connection, uint32_t packet) {
  const TransportStream& stream = StreamOf(connection);
  operation_calls::ManagerSendPacket(stream.manager, Connection(connection).socket_key,
                                     stream.head.type, stream.stream_byte,
                                     PeerStreamByte(connection), packet, 0);
}

}  // namespace

uint32_t BurstSendOption() {
  const foundation::RegisteredValue* setting = BurstSetting();
  return setting == nullptr ? 0 : static_cast<uint32_t>(setting->stored_value);
}

// Takes effect at the next packet, even within a running flush, because FlushSendWindow reads the
// option again after each one.
void SetBurstSendOption(uint32_t value) {
  if (foundation::RegisteredValue* setting = BurstSetting(); setting != nullptr) {
    setting->stored_value = value;
  }
}

// The caller owns the reference it gets back and must release it, as Disconnect does on each of
// its paths once the packet exists.
uint32_t NewConnectionPacket(uint32_t connection, uint8_t type, uint8_t flags, uint32_t payload) {
  vdk::guest::Enter<"NewConnectionPacket">();
  const uint32_t packet = core_runtime::FrameworkAllocate(sizeof(TransportPacketRecord),
                                                          core_runtime::AllocationCategory::kObject);
  if (packet == 0) return 0;
  return core_runtime::NetPacketInit(packet, connection, type, flags, payload);
}

// Runs on every SendConnectionPacket, so a packet that is used again, such as the keep-alive ping,
// picks up the current peer address. Without a socket block the packet's address bytes stay as
// they were.
void CopyPeerAddress(uint32_t connection, uint32_t packet) {
  const uint32_t peer = PeerOf(connection);
  EnsureAddressParsed(peer);
  if (const uint32_t block = GetAddressSocketBlock(peer); block != 0) {
    vdk::crt::Memmove(packet + connections::kPacketPeerAddressOffset, block, kSocketBlockCopied);
  }
}

uint32_t ConnectionSettings(uint32_t connection) {
  return serialisation::GetPacketKindSettings(StreamOf(connection).head.type);
}

// The index is not checked; it must be one of the meter constants of the header, or the address
// falls outside the block.
uint32_t ConnectionMeter(uint32_t connection, uint32_t index) {
  return connection + static_cast<uint32_t>(offsetof(TransportConnection, meters)) +
         index * static_cast<uint32_t>(sizeof(core_runtime::RateMeterRecord));
}

uint32_t ManagerMeter(uint32_t connection, uint32_t index) {
  const uint32_t manager = StreamOf(connection).manager;
  if (manager == 0) return 0;
  return manager + static_cast<uint32_t>(offsetof(connections::NetworkHost, traffic)) +
         index * static_cast<uint32_t>(sizeof(core_runtime::RateMeterRecord));
}

// For example, smoothed_rtt_x8 = 800 gives 100 and rtt_variance_x4 = 43 gives 40 once its two low
// bits are cleared, so the base is 140 ms. With scaling on, the third transmission multiplies it
// by 3 to 420, and a factor of 1.5 makes 630 ms.
uint32_t ReliableResendInterval(uint32_t connection, uint16_t count) {
  vdk::guest::Enter<"ReliableResendInterval">();
  const TransportConnection& record = Connection(connection);
  float factor_a = kFallbackFactor, factor_b = kFallbackFactor;
  uint32_t threshold = kFallbackThreshold;
  bool scale = true;
  if (const uint32_t settings = ConnectionSettings(connection); settings != 0) {
    const strings::InstanceSettingsEntry& entry = At<strings::InstanceSettingsEntry>(settings);
    factor_a = entry.floats14[0];
    factor_b = entry.floats14[1];
    threshold = entry.values16[kBackOffThresholdValue];
    scale = entry.flags19[kScaleBySendCountFlag] != 0;
  }
  // The smoothed round trip plus four variations, in 32-bit unsigned arithmetic.
  const uint32_t base = (static_cast<uint32_t>(record.smoothed_rtt_x8) >> 3) +
                        (static_cast<uint32_t>(record.rtt_variance_x4) & ~uint32_t{3});
  // The multiplication wraps at 32 bits. With scaling off the count no longer lengthens the
  // interval directly and only chooses the factor below.
  const uint32_t product = base * (scale ? uint32_t{count} : 1u);
  // The threshold itself already takes factor B: with 50, transmission 49 uses A and transmission
  // 50 uses B.
  const float factor = uint32_t{count} < threshold ? factor_a : factor_b;
  const float interval = static_cast<float>(product) * factor;
  // The fraction is dropped, and only the low 32 bits of the 64-bit result are kept.
  return static_cast<uint32_t>(vdk::ppc::ConvertToInt64TowardZero(interval));
}

void TransmitReliablePacket(uint32_t connection, uint32_t packet) {
  vdk::guest::Enter<"TransmitReliablePacket">();
  TransportConnection& record = Connection(connection);
  TransportPacketRecord& p = Packet(packet);
  const uint8_t type = TypeOf(packet);
  // A held Disconnect keeps its send count, so waiting does not use up its resends. When its timer
  // fires, OnResendTimer comes back here and tries again, until the window has drained or the
  // give-up deadline passes.
  if (type == connections::kPacketDisconnect && record.state != kDisconnectNotHeldState &&
      record.send_window != 0 && connections::HasWindowType2Entries(record.send_window)) {
    connections::AddPacketTimer(ResendListOf(connection), packet);
    return;
  }
  // The count is 1 on the first transmission. Other code relies on this: SendConnectionPacket
  // takes 0 to mean "not yet in the window", HandleTransportAck samples only at 1, and
  // OnResendTimer compares it with the resend limit.
  const auto count = static_cast<uint16_t>(p.half1 + 1);
  p.half1 = count;
  const uint32_t interval = ReliableResendInterval(connection, count);
  if (count > 1) {
    CountMeter(ManagerMeter(connection, kResentPacketsMeter), 1);
    CountMeter(ConnectionMeter(connection, kResentPacketsMeter), 1);
  }
  // A Disconnect keeps the fixed interval its sender gave it (it is resent every 500 ms).
  if ((p.plain.type_flags & connections::kPacketNeedAck) != 0 &&
      type != connections::kPacketDisconnect) {
    p.timeout_ms = interval;
  }
  connections::AddPacketTimer(ResendListOf(connection), packet);
  HandToManager(connection, packet);
  // Counted per transmission, so the bytes of a resent Data packet are added again.
  if (type == connections::kPacketData) {
    CountMeter(ConnectionMeter(connection, kBytesSentMeter), core_runtime::NetPacketWireSize(packet));
  }
}

uint32_t SendConnectionPacket(uint32_t connection, uint32_t packet) {
  vdk::guest::Enter(kSendConnectionPacketEntry);
  // Its own locking: a user thread's single-packet send and the network thread's sends on the
  // same connection write the same fields (recursive: callers that hold the lock keep it).
  const connections::MasterLockScope master;
  TransportConnection& record = Connection(connection);
  TransportPacketRecord& p = Packet(packet);
  CopyPeerAddress(connection, packet);
  p.plain.destination_id = static_cast<uint32_t>(record.remote_signature);
  p.plain.epoch = static_cast<uint8_t>(record.local_session);
  const uint8_t flags = p.plain.type_flags;
  const uint8_t type = flags & connections::kPacketTypeBits;
  // Unreliable packets bypass the window and the resend list. Acknowledgements among them are left
  // out of the packet meters and take no sequence number.
  if ((flags & connections::kPacketReliable) == 0) {
    if ((flags & connections::kPacketAck) == 0) {
      CountMeter(ManagerMeter(connection, kUnreliableSentMeter), 1);
      CountMeter(ConnectionMeter(connection, kUnreliableSentMeter), 1);
      if (type == connections::kPacketData) {
        // Only Data draws from this 16-bit counter, which wraps from 65535 to 0. Other unreliable
        // packets keep the sequence their maker set, as the ping does in KeepAliveTick.
        p.plain.sequence = static_cast<uint16_t>(record.next_unreliable_send);
        record.next_unreliable_send = static_cast<uint16_t>(record.next_unreliable_send + 1);
      }
    }
    HandToManager(connection, packet);
    if (type == connections::kPacketData) {
      CountMeter(ConnectionMeter(connection, kBytesSentMeter),
                 core_runtime::NetPacketWireSize(packet));
    }
    return 1;
  }
  CountMeter(ManagerMeter(connection, kReliableSentMeter), 1);
  CountMeter(ConnectionMeter(connection, kReliableSentMeter), 1);
  // Only a packet never transmitted enters the window; adding one with a count above 0 would enter
  // it a second time.
  if (p.half1 == 0 && record.send_window != 0 &&
      !connections::AddToWindow(record.send_window, packet)) {
    // The window refuses a packet whose number would break its order: it is not sent and the
    // caller learns it (a send that fails), so the packet is not lost without a word.
    VDK_LOG_WARN(foundation::OnlineLog(), "connection {:#x}: reliable packet refused by the window",
                 connection);
    return 0;
  }
  // The flush sends whatever the window releases next, which need not be this packet. A result of
  // 1 therefore means accepted, not transmitted; a packet left waiting goes out on a later flush,
  // such as the one after an acknowledgement.
  FlushSendWindow(connection);
  return 1;
}
VDK_GUEST_FUNCTION(kSendConnectionPacketEntry, SendConnectionPacket);

void FlushSendWindow(uint32_t connection) {
  vdk::guest::Enter(kFlushSendWindowEntry);
  const uint32_t window = Connection(connection).send_window;
  if (window == 0) return;
  // At most the window's numbers per flush, whatever the burst option says.
  for (uint32_t sent = 0; sent <= 0xFFFF; ++sent) {
    const uint32_t packet = connections::TakeNextToSend(window);
    if (packet == 0) return;
    // KeepAliveTick measures its ping interval from this time. It is set here and not in
    // TransmitReliablePacket, so a resend from the timer does not postpone the next ping.
    Connection(connection).last_send_time = strings::CurrentTime();
    TransmitReliablePacket(connection, packet);
    if (BurstSendOption() == 0) return;
  }
}

VDK_GUEST_FUNCTION(kFlushSendWindowEntry, FlushSendWindow);

void HandleTransportAck(uint32_t connection, uint32_t ack) {
  vdk::guest::Enter(kHandleTransportAckEntry);
  TransportConnection& record = Connection(connection);
  const uint32_t window = record.send_window;
  if (window == 0) return;
  // This is the guest address of the acknowledgement's sequence field, not the number itself; the
  // window calls read the id through it, so the acknowledgement must outlive them.
  const uint32_t number = ack + static_cast<uint32_t>(offsetof(core_runtime::NetPacketRecord, sequence));
  const uint32_t sent = connections::FindInWindow(window, number);
  // A repeated acknowledgement ends here, since the first one took the packet out of the window:
  // no second sample is taken and no flush is made.
  if (sent == 0) return;
  uint32_t limit = kFallbackSampleLimit;
  if (const uint32_t settings = ConnectionSettings(connection); settings != 0) {
    limit = At<strings::InstanceSettingsEntry>(settings).values16[kSampleLimitValue];
  }
  const uint16_t sends = Packet(sent).half1;
  // As only packets sent once are sampled, the limit matters just when it is 0 or 1, and then it
  // turns sampling off.
  if (uint32_t{sends} < limit && sends == 1) {
    const auto rtt = static_cast<int64_t>(Packet(ack).plain.time0.get() -
                                          Packet(sent).plain.time0.get());
    // The signed comparison also lifts a negative difference to the floor. A measured 3 ms gives a
    // sample of 30, and 85 ms gives 100.
    const int64_t floored = rtt > int64_t{kRoundTripFloorMs} ? rtt : int64_t{kRoundTripFloorMs};
    const auto sample = static_cast<uint32_t>(floored + kRoundTripAddedMs);
    const uint32_t smoothed = record.smoothed_rtt_x8;
    const auto error = static_cast<int32_t>(sample - (smoothed >> 3));
    // The field holds eight times the average, so adding the whole error moves the average by an
    // eighth of it. From 800 (100 ms), a sample of 180 has an error of 80 and leaves 880, or 110
    // ms.
    record.smoothed_rtt_x8 = smoothed + static_cast<uint32_t>(error);
    record.last_rtt_sample = sample;
    const uint32_t variance = record.rtt_variance_x4;
    const uint32_t magnitude = error < 0 ? 0u - static_cast<uint32_t>(error)
                                         : static_cast<uint32_t>(error);
    // Kept at four times the variation, so this moves it a quarter of the way towards the error's
    // size: 40 with an error of 80 becomes 40 - 10 + 80 = 110.
    record.rtt_variance_x4 = variance - (variance >> 2) + magnitude;
  }
  // The window's reference keeps the packet alive past its removal from the resend list.
  connections::RemovePacketTimer(ResendListOf(connection), sent);
  connections::RemoveFromWindow(window, number);
  // Retiring a packet may let the window release the next one, so this flush is what keeps queued
  // packets moving without a new send.
  FlushSendWindow(connection);
}
VDK_GUEST_FUNCTION(kHandleTransportAckEntry, HandleTransportAck);

}  // namespace tavo::online::connection_manager
