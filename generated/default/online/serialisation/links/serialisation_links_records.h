// Records of the link layer as they lie in guest memory (big-endian, 32-bit guest pointers): the
// link conditions a network host keeps, the time-ordered delivery queue and its entries, the
// condition queues and the queue pair a datagram socket embeds, the address mapping table, the
// packet relay with its relay table, the datagram sender, and the network host fields the link
// layer reads.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/core_runtime/packets/packets_records.h"
#include "online/core_runtime/statistics/statistics_records.h"
#include "online/foundation/sockets/sockets_records.h"
#include "online/shared_objects/meters/shared_objects_meter_records.h"
#include "online/strings/strings_container_records.h"

namespace tavo::online::serialisation {

// --- Link conditions ------------------------------------------------------------------------

// One block of simulated link conditions (the network host owns two; the queues only read them).
struct LinkConditionsRecord {
  vdk::be_u32 table;
  vdk::be_u8 flag;
  vdk::Pad<3> pad0;
  vdk::be_u32 word;
  vdk::be_u32 bandwidth;  // bits per second; kUnlimitedBandwidth for no limit; 0 is refused
  vdk::be_s32 latency;    // milliseconds added to every packet (may be negative)
  vdk::be_u32 jitter;     // 0 none, else a random 0 .. jitter - 1 ms more
  vdk::be_f32 loss_probability;
};
VDK_RECORD_SIZE(LinkConditionsRecord, 28);
VDK_RECORD_OFFSET(LinkConditionsRecord, bandwidth, 12);
VDK_RECORD_OFFSET(LinkConditionsRecord, loss_probability, 24);
inline constexpr uint32_t kUnlimitedBandwidth = 0xFFFFFFFF;

// --- Delivery queue -------------------------------------------------------------------------

// An object with a reference of its own (a packet buffer) and the first 32 bytes of the socket
// address it is for: the packet queues' entry (core_runtime::PacketEntry).
using AddressedObject = core_runtime::PacketEntry;

// An addressed object and the framework time it is due.
struct TimedEntryRecord {
  AddressedObject object;
  vdk::Pad<4> pad0;
  vdk::be_u64 due;
};
VDK_RECORD_SIZE(TimedEntryRecord, 48);
VDK_RECORD_OFFSET(TimedEntryRecord, due, 40);

// The delivery queue: a linked list (nodes {next, prev, TimedEntryRecord}, category 7) in
// ascending due order, equal due times in insertion order.
using DeliveryQueueRecord = strings::LinkedList;

// --- Condition queues -----------------------------------------------------------------------

// The base of the condition queues: the class, then the delivery queue.
struct DelayedPacketQueueRecord {
  vdk::be_u32 table;
  DeliveryQueueRecord entries;
};
VDK_RECORD_SIZE(DelayedPacketQueueRecord, 12);

struct BandwidthQueueRecord {
  vdk::be_u32 table;
  DeliveryQueueRecord entries;
  vdk::be_u32 conditions;  // LinkConditionsRecord, not owned
  vdk::be_u64 free_at;     // when the simulated link has sent what it holds
};
VDK_RECORD_SIZE(BandwidthQueueRecord, 24);
VDK_RECORD_OFFSET(BandwidthQueueRecord, free_at, 16);

struct LatencyLossQueueRecord {
  vdk::be_u32 table;
  DeliveryQueueRecord entries;
  vdk::be_u32 conditions;  // LinkConditionsRecord, not owned
};
VDK_RECORD_SIZE(LatencyLossQueueRecord, 16);

// A bandwidth queue followed by a latency and loss queue on the same conditions: the packet delay
// line of the datagram socket (core_runtime::PacketDelayLineRecord is this record as the delay
// line's consumer reads it: the stage, then the ready queue).
struct LinkQueuePairRecord {
  BandwidthQueueRecord bandwidth;
  LatencyLossQueueRecord latency_loss;
};
VDK_RECORD_SIZE(LinkQueuePairRecord, 40);
VDK_RECORD_OFFSET(LinkQueuePairRecord, latency_loss, 24);
static_assert(sizeof(LinkQueuePairRecord) == sizeof(core_runtime::PacketDelayLineRecord));
static_assert(offsetof(LinkQueuePairRecord, latency_loss) ==
              offsetof(core_runtime::PacketDelayLineRecord, ready_table));

// --- Address mapping table ------------------------------------------------------------------

// Port map element: a virtual port and the real address registered for it.
struct PortMapElement {
  vdk::be_u16 port;
  vdk::Pad<2> pad0;
  foundation::SocketAddressBlock address;
};
VDK_RECORD_SIZE(PortMapElement, 36);

// Address map element: a real address (ordered by IPv4 address, then port, unsigned) and its port.
struct AddressMapElement {
  foundation::SocketAddressBlock address;
  vdk::be_u16 port;
  vdk::Pad<2> pad0;
};
VDK_RECORD_SIZE(AddressMapElement, 36);

struct AddressMappingTableRecord {
  strings::OrderedTree port_map;
  strings::OrderedTree address_map;
  vdk::be_u32 owner;  // a record whose third word is the packet size
  vdk::be_u8 relay;   // set: a second header counts against the payload
  vdk::Pad<3> pad0;
};
VDK_RECORD_SIZE(AddressMappingTableRecord, 24);

// --- Relay ----------------------------------------------------------------------------------

// Relay table element: a peer and the relay address through which it is reached (ordered by the
// peer's IPv4 address, then port, unsigned).
struct RelayPairElement {
  foundation::SocketAddressBlock peer;
  foundation::SocketAddressBlock relay;
};
VDK_RECORD_SIZE(RelayPairElement, 64);

struct PacketRelayRecord {
  vdk::be_u32 table;
  vdk::be_u32 channel;       // passed to the network host with every forwarded packet
  strings::OrderedTree relays;  // RelayPairElement
  vdk::be_u32 host;          // the network host
  vdk::be_u32 filter;        // guest function (source, destination, packet) -> bool, or 0
};
VDK_RECORD_SIZE(PacketRelayRecord, 24);

// The addressed datagram header on the wire: the address's 32-bit value, then its 16-bit port,
// both least significant byte first.
inline constexpr uint32_t kAddressHeaderSize = 6;
// Payloads of this size or less carry no data behind a header and are refused.
inline constexpr uint32_t kRelayMinimumPayload = 12;
inline constexpr uint8_t kRelayedPacketType = 2;
// IPv4 and UDP headers, counted with every datagram sent.
inline constexpr uint32_t kDatagramHeaderBytes = 28;

// --- Network host ---------------------------------------------------------------------------

// The fields of the network host (the connection layer's object) the link layer reads: its
// traffic meters (a connection meter set: bits sent is meter 0, datagrams sent meter 2) and its
// two link condition blocks.
struct NetworkHostLinkFields {
  vdk::be_u32 table;
  vdk::be_u32 setting_word;
  vdk::be_u8 flag;
  vdk::Pad<3> pad0;
  vdk::Pad<4> pad1;
  shared_objects::ConnectionMeterSet traffic;
  LinkConditionsRecord conditions_a;
  LinkConditionsRecord conditions_b;
};
inline constexpr uint32_t kHostBitsSentMeter = offsetof(NetworkHostLinkFields, traffic);
inline constexpr uint32_t kHostDatagramsSentMeter =
    offsetof(NetworkHostLinkFields, traffic) + 2 * sizeof(core_runtime::RateMeterRecord);

// Network host slots: 7 send (argument, channel, 1, 1, packet, flag), 8 deliver (argument, buffer,
// sender address) -> bool, 9 the address mapping table.
inline constexpr uint32_t kHostSendSlot = 7;
inline constexpr uint32_t kHostDeliverSlot = 8;
inline constexpr uint32_t kHostMappingTableSlot = 9;

// --- Datagram sender ------------------------------------------------------------------------

// Sender address table element: a peer key and its socket address (ordered by the key, unsigned).
struct PeerKeyElement {
  vdk::be_u32 key;
  foundation::SocketAddressBlock address;
};
VDK_RECORD_SIZE(PeerKeyElement, 36);

struct DatagramSenderRecord {
  strings::OrderedTree addresses;  // PeerKeyElement
  vdk::be_u32 channel;
  vdk::be_u32 owner;  // the network host
};
VDK_RECORD_SIZE(DatagramSenderRecord, 16);

}  // namespace tavo::online::serialisation
