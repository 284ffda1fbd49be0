// A transport stream's receive side and its class.
#include "online/connection_manager/streams/stream_demultiplexing.h"

#include <array>
#include <cstddef>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/guest/method.h>

#include "online/connection_manager/traffic/manager_update.h"
#include "online/connection_manager/transport_connection_methods.h"
#include "online/connection_manager/transport_connection_records.h"
#include "online/connection_manager/connection/transport_connections.h"
#include "online/collections/container_lists.h"
#include "online/connections/network_host/connections_host_records.h"
#include "online/connections/packets/connections_transport_records.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/core_runtime/packets/net_packet.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/remote_calls/singleton_access.h"
#include "online/serialisation/crypto/cipher_holders.h"
#include "online/serialisation/instances/singleton_tables.h"
#include "online/connections/core/framework_core.h"

namespace tavo::online::connection_manager {
namespace {

using connections::TransportPacketRecord;
using vdk::guest::At;

// Builds transport streams and routes the packets that arrive for them. HandleStreamPacket checks
// a packet's signature, then acts on its type: a probe is answered without a connection, a Connect
// request may create one, an Unconnected packet goes to the stream's handler, and other packets go
// to an existing connection if its state allows. AnswerProbe gives a sender the AddressSignature
// of its address, and later packets must carry that value back as destination id, so both sides of
// the check must compute it alike. The lock pair is the framework's master lock, shared by all
// streams.
constexpr std::array<uint32_t, kStreamSlotCount> kStreamSlots = [] {
  std::array<uint32_t, kStreamSlotCount> slots{};
  // Each method's address goes to the index equal to its slot number, so the order of the stream's
  // methods is the order of its class table.
  for (uint32_t slot = 0; slot < kStreamSlotCount; ++slot) slots[slot] = kStreamMethods.Address(slot);
  return slots;
}();
constinit const foundation::FrameworkClass kStreamClass{"TransportStream", kStreamSlots};

inline constexpr vdk::guest::Method<kConnectionIsDeadSlot, uint32_t(uint32_t)> kIsDead;
inline constexpr vdk::guest::Method<kConnectionIsClosingSlot, uint32_t(uint32_t)> kIsClosing;
inline constexpr vdk::guest::Method<kConnectionIsFaultedSlot, uint32_t(uint32_t)> kIsFaulted;
inline constexpr vdk::guest::Method<kHandleConnectionPacketSlot, void(uint32_t, uint32_t)>
    kHandleConnectionPacket;

TransportStream& Stream(uint32_t stream) {
  return At<TransportStream>(stream);
}
TransportPacketRecord& Packet(uint32_t packet) {
  return At<TransportPacketRecord>(packet);
}
uint32_t SourceBlockOf(uint32_t packet) {
  return packet + connections::kPacketPeerAddressOffset;
}

// The stateless answer to a probe: a Syn+Ack with the probe's sequence id whose handshake
// signature tells the prober how its address is seen here. Without a packet block no answer goes
// (the prober's own resend asks again).
void AnswerProbe(uint32_t stream, uint32_t socket_key, uint32_t peer_stream, uint32_t probe) {
  const uint32_t answer = core_runtime::FrameworkAllocate(
      sizeof(TransportPacketRecord), core_runtime::AllocationCategory::kObject);
  if (answer == 0) return;
  // The Ack flag keeps two streams from answering each other forever: a Syn with it goes to a
  // connection on arrival, and only one without it is answered.
  core_runtime::NetPacketInit(answer, 0, connections::kPacketSyn, connections::kPacketAck, 0);
  TransportPacketRecord& record = Packet(answer);
  // The probe's sequence id is echoed so that the prober can match the answer to its probe.
  record.plain.sequence = static_cast<uint16_t>(Packet(probe).plain.sequence);
  // This is the value the prober must send as destination id from now on. It is built from the
  // address seen here, which may differ from the one the prober knows for itself.
  record.plain.source_id = AddressSignature(SourceBlockOf(probe));
  std::copy_n(&At<uint8_t>(SourceBlockOf(probe)), sizeof(foundation::SocketAddressBlock),
              &At<uint8_t>(SourceBlockOf(answer)));
  const TransportStream& owner = Stream(stream);
  // The probe's source stream becomes the destination, so the answer returns to the port that
  // asked.
  kSendTransportPacketEntry(owner.manager, socket_key, owner.head.type, owner.stream_byte,
                            peer_stream, answer, 0);
  // The allocation's reference is dropped whatever the send returned, as a lost answer is made up
  // for by the next probe.
  foundation::RefCountedReleaseCall(answer);
}

uint32_t FindUnderStreamLock(uint32_t stream, uint32_t packet, uint8_t peer_stream) {
  // The lock covers the lookup only, and the connection comes back without a counted reference. It
  // stays usable afterwards because the receive pass still holds the same recursive lock further
  // out.
  kLockStreamCall(stream);
  const uint32_t connection = FindStreamConnection(stream, SourceBlockOf(packet), peer_stream);
  kUnlockStreamCall(stream);
  return connection;
}

// A dead connection takes nothing; a closing or faulted one only a Disconnect.
void DispatchToConnection(uint32_t connection, uint32_t packet, uint8_t type) {
  // The null test must come first, as the state questions call through the connection's class. It
  // also lets callers pass a failed lookup or a refused accept straight in.
  if (connection == 0 || kIsDead(connection) != 0) return;
  // Disconnect is let through so that a connection already shutting down can still learn that its
  // peer has gone.
  if ((kIsClosing(connection) != 0 || kIsFaulted(connection) != 0) &&
      type != connections::kPacketDisconnect) {
    return;
  }
  kHandleConnectionPacket(connection, packet);
}

}  // namespace

uint32_t TransportStreamTable() {
  return kStreamClass.Table();
}

uint32_t ConstructTransportStream(uint32_t stream, uint32_t manager, uint32_t type,
                                  uint8_t stream_byte, uint32_t bound) {
  vdk::guest::Enter<"ConstructTransportStream">();
  {
    // Clearing everything first gives the fields not set below, such as the handler, the socket
    // key and the keyed maps, their empty state. It must stay ahead of the other steps, or it
    // would wipe them.
    uint8_t* bytes = &At<uint8_t>(stream);
    std::fill(bytes, bytes + sizeof(TransportStream), uint8_t{0});
  }
  TransportStream& record = Stream(stream);
  record.head.table = TransportStreamTable();
  record.head.type = type;
  record.manager = manager;
  record.stream_byte = stream_byte;
  // The table is set up on the cleared record; a bound of 0 selects the default bound.
  InitConnectionTable(stream, bound);
  collections::ContainerListInit(stream +
                                 static_cast<uint32_t>(offsetof(TransportStream, notifications)));
  record.member.table = serialisation::OwnedObjectHolderTable();
  // A stream is a user of its instance's service host: made inside a running framework, it holds
  // a reference to the host for its life (a stream made with no host holds none).
  if (const uint32_t host = serialisation::GetSlot1Object(); host != 0) {
    foundation::RefCountedAddRefCall(host);
    // The byte is set only where a reference was taken, so 0 means there is none to give back.
    record.host_held = 1;
  }
  return stream;
}

uint32_t AddressSignature(uint32_t block) {
  const auto& address = At<foundation::SocketAddressBlock>(block).address;
  return static_cast<uint32_t>(address.address) | (static_cast<uint32_t>(address.port) << 16);
}

uint32_t HandleStreamPacket(uint32_t stream, uint32_t socket_key, uint32_t peer_stream,
                            uint32_t packet) {
  vdk::guest::Enter(kHandleStreamPacketEntry);
  // No packet counts as handled, and there is no reference to release.
  if (packet == 0) return 1;
  const TransportPacketRecord& record = Packet(packet);
  // One byte carries both the packet type and its flags, so the two are masked apart before the
  // type is compared.
  const uint8_t type_flags = record.plain.type_flags;
  const uint8_t type = type_flags & connections::kPacketTypeBits;
  const bool ack = (type_flags & connections::kPacketAck) != 0;
  const uint8_t peer = static_cast<uint8_t>(peer_stream);
  // A match shows that the sender has received the signature for the address it sends from. A
  // packet whose source address changed on the way no longer matches.
  const bool signed_right =
      static_cast<uint32_t>(record.plain.destination_id) == AddressSignature(SourceBlockOf(packet));
  // These two types are let in without a signature: a prober has not learned it yet, and an
  // Unconnected packet needs no handshake at all.
  const bool unsigned_type = type == connections::kPacketSyn || type == connections::kPacketUnconnected;
  // A packet that fails the test is dropped without an answer, but still reaches the release
  // below.
  if ((signed_right || unsigned_type) && record.plain.word2 == 0) {
    switch (type) {
      case connections::kPacketSyn:
        if (!ack) {
          AnswerProbe(stream, socket_key, peer_stream, packet);
        } else {
          // An answer to a probe concerns a connection that already exists here; if none matches,
          // it is dropped.
          DispatchToConnection(FindUnderStreamLock(stream, packet, peer), packet, type);
        }
        break;
      case connections::kPacketConnect:
        if (ack) {
          DispatchToConnection(FindUnderStreamLock(stream, packet, peer), packet, type);
        } else {
          // A request may create the connection, which then receives this same packet as its
          // first. The signature check has passed by now, so a bare probe never takes up a place
          // in the table.
          DispatchToConnection(AcceptStreamConnection(stream, SourceBlockOf(packet),
                                                      record.plain.payload,
                                                      static_cast<uint16_t>(socket_key), peer),
                               packet, type);
        }
        break;
      case connections::kPacketUnconnected:
        // The payload goes to the stream's handler whether or not the sender has a connection, and
        // it is borrowed: the packet is released after the call.
        kHandleUnconnectedPacketEntry(stream, SourceBlockOf(packet), record.plain.payload);
        break;
      default:
        // The lookup takes no lock of its own and relies on the master lock held by the receive
        // pass.
        DispatchToConnection(FindStreamConnection(stream, SourceBlockOf(packet), peer), packet,
                             type);
        break;
    }
  }
  // Every branch ends here, so none may return early or the packet would leak. Code that keeps the
  // packet beyond its call needs its own reference.
  foundation::RefCountedReleaseCall(packet);
  return 1;
}
VDK_GUEST_FUNCTION(kHandleStreamPacketEntry, HandleStreamPacket);

// The stream argument is unused because all streams share the one master lock. Without a framework
// core there is no lock to take and the call does nothing.
void LockStream(uint32_t) {
  vdk::guest::Enter(kLockStreamEntry);
  if (const uint32_t core = remote_calls::GetFrameworkCore(); core != 0) {
    core_runtime::FrameworkLock(connections::MasterLock(core));
  }
}
VDK_GUEST_FUNCTION(kLockStreamEntry, LockStream);

void UnlockStream(uint32_t) {
  vdk::guest::Enter(kUnlockStreamEntry);
  // The core is looked up again and tested as in LockStream, so the pair balances only if the core
  // neither appears nor goes away in between.
  if (const uint32_t core = remote_calls::GetFrameworkCore(); core != 0) {
    core_runtime::FrameworkUnlock(connections::MasterLock(core));
  }
}
VDK_GUEST_FUNCTION(kUnlockStreamEntry, UnlockStream);

uint32_t MaxPayloadSize(uint32_t stream) {
  vdk::guest::Enter(kMaxPayloadSizeEntry);
  const uint32_t manager = Stream(stream).manager;
  // A stream without a manager falls back to the network host's default datagram size.
  const uint32_t datagram = manager != 0 ? static_cast<uint32_t>(
                                               At<connections::NetworkHost>(manager).setting_word)
                                         : connections::kHostSettingWord;
  // The update pass fits packets into the datagram less its header allowance: a packet of this
  // payload and its own header fits it.
  const uint32_t allowance =
      AlternativeHeaderSetting() ? kAlternativeHeaderAllowance : kHeaderAllowance;
  // With the usual allowance this is 31 + 29 = 60, so a datagram size of 1000 leaves 940; with the
  // alternative header it is 29 + 29 = 58, leaving 942.
  const uint32_t overhead = allowance + core_runtime::kPacketHeader;
  // The comparison guards the unsigned subtraction: a datagram size of 40 gives 0, where 40 - 60
  // would wrap to a huge size.
  return datagram > overhead ? datagram - overhead : 0;
}
VDK_GUEST_FUNCTION(kMaxPayloadSizeEntry, MaxPayloadSize);

}  // namespace tavo::online::connection_manager
