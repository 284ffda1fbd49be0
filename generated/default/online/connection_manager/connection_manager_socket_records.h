// Records of the connection manager and its sockets: the PortSocket (one UDP socket per local
// port the transport uses), the SharedSocket member (the sender for remote destinations, with the
// built-in type-8 stream) and the ConnectionManager itself, which embeds the network host as its
// base part. Every member the transport's operations name has its place here, once.
#pragma once

#include <cstddef>
#include <cstdint>

#include <vdk/guest/be.h>

#include "online/collections/collections_id_table_records.h"
#include "online/collections/collections_objects_records.h"
#include "online/connections/network_host/connections_host_records.h"
#include "online/connections/service_objects/connections_service_object_records.h"
#include "online/connections/packets/connections_transport_records.h"
#include "online/connections/stream_tables/connections_window_records.h"
#include "online/core_runtime/packets/packets_records.h"
#include "online/core_runtime/sockets/sockets_records.h"
#include "online/core_runtime/statistics/statistics_records.h"
#include "online/strings/strings_container_records.h"

namespace tavo::online::connection_manager {

// --- PortSocket -----------------------------------------------------------------------------

// The receive record of a PortSocket: state 2 once a datagram has arrived (its PooledBuffer in
// `buffer`, size the received length), 0 when cleared (no buffer).
struct SocketReceiveRecord {
  vdk::be_u8 state;
  vdk::Pad<3> pad0;
  vdk::be_u32 buffer;
};
VDK_RECORD_SIZE(SocketReceiveRecord, 8);
inline constexpr uint8_t kReceiveArrived = 2;
inline constexpr uint8_t kReceiveCleared = 0;

// One UDP socket of a local port (category 3): the datagram socket (its operation set is the
// manager's socket wait set, its kind word the manager; its address block is the source address
// of the last datagram; its receive delay line is the receive queue of queued-receive mode, whose
// stage is the inner stage the update pass removes head entries through), then the handler its
// datagrams go to, the manager, the receive size (the manager's maximum datagram size), its user
// count (users of its port), the port actually bound, the receive-pending byte and the receive
// record.
struct PortSocket {
  core_runtime::ConnectionSocketRecord socket;
  vdk::be_u32 handler;
  vdk::be_u32 manager;
  vdk::be_u32 receive_size;
  vdk::be_u32 users;
  vdk::be_u16 bound_port;
  vdk::be_u8 receive_pending;
  vdk::Pad<1> pad0;
  SocketReceiveRecord receive;
  vdk::Pad<4> pad1;
};
VDK_RECORD_SIZE(PortSocket, 320);
VDK_RECORD_OFFSET(PortSocket, handler, 288);
VDK_RECORD_OFFSET(PortSocket, manager, 292);
VDK_RECORD_OFFSET(PortSocket, receive_size, 296);
VDK_RECORD_OFFSET(PortSocket, users, 300);
VDK_RECORD_OFFSET(PortSocket, bound_port, 304);
VDK_RECORD_OFFSET(PortSocket, receive_pending, 306);
VDK_RECORD_OFFSET(PortSocket, receive, 308);
// The source address block and the receive queue, as the datagram socket holds them.
inline constexpr uint32_t kPortSocketSourceAddressOffset =
    offsetof(core_runtime::ConnectionSocketRecord, address);
inline constexpr uint32_t kPortSocketReceiveQueueOffset =
    offsetof(core_runtime::ConnectionSocketRecord, receive_line);

// An entry of the manager's socket table (a vector kept ascending by port): the local port and
// its PortSocket, the short-id entry of the id tables (collections::ShortIdEntry).
using SocketTableEntry = collections::ShortIdEntry;

// --- SharedSocket ---------------------------------------------------------------------------

// The SharedSocket's limits and statistics: the maximum datagram size of a remote datagram first,
// then the packets-sent and bits-sent meters SendDatagram counts in.
struct SharedSocketLimits {
  vdk::be_u32 max_datagram_size;
  vdk::Pad<4> pad0;
  core_runtime::RateMeterRecord packets_sent;
  core_runtime::RateMeterRecord bits_sent;
};
VDK_RECORD_SIZE(SharedSocketLimits, 232);
VDK_RECORD_OFFSET(SharedSocketLimits, packets_sent, 8);
VDK_RECORD_OFFSET(SharedSocketLimits, bits_sent, 120);

// The manager's SharedSocket member: its two containers (the first a map, erased at teardown),
// the built-in type-8 stream, the owning manager (bound at the manager's construction), the
// wants-registration byte, the registered byte (the type-8 stream is in the manager's stream port
// table under (8 << 4) | 1), the open byte, its local-address source (the PortSocket whose bound
// address is the shared socket's own; 0: none, its local address cannot be read) and its limits.
struct SharedSocket {
  strings::OrderedTree map;
  strings::LinkedList second;
  connections::TypeEightStream stream;
  vdk::be_u32 manager;
  vdk::be_u8 wants_registration;
  vdk::be_u8 registered;
  vdk::be_u8 open;
  vdk::Pad<1> pad0;
  vdk::be_u32 local_socket;
  vdk::Pad<4> pad1;
  SharedSocketLimits limits;
};
VDK_RECORD_SIZE(SharedSocket, 304);
VDK_RECORD_OFFSET(SharedSocket, second, 8);
VDK_RECORD_OFFSET(SharedSocket, stream, 16);
VDK_RECORD_OFFSET(SharedSocket, manager, 56);
VDK_RECORD_OFFSET(SharedSocket, wants_registration, 60);
VDK_RECORD_OFFSET(SharedSocket, registered, 61);
VDK_RECORD_OFFSET(SharedSocket, open, 62);
VDK_RECORD_OFFSET(SharedSocket, local_socket, 64);
VDK_RECORD_OFFSET(SharedSocket, limits, 72);
// The port of the type-8 stream's registration.
inline constexpr uint8_t kSharedSocketStreamPort = 1;

// --- ConnectionManager ----------------------------------------------------------------------

// The base part's container member: a container member with its own class table.
using ManagerContainerMember = connections::CountedContainerMember;

// The connection manager (category 3), one per service host. The network host is its base part:
// its setting word (+4) is the maximum datagram size, its traffic meters the thirteen meters
// (+16), its registry the stream port table (+1528). Then, in order: the base part's two plain
// interface members, its transport member, its connection-layer member (the socket wait set, the
// operation set every PortSocket registers in), its container member and AddressTranslator; the
// wake event and the manager (network) thread; the core registration; the update pass's default
// maximum payload, flush-at-once, forced-receive, queued-receive and stop bytes; the two named
// values, the address-mapping member's word (what slot 9 answers) and two named meters (the
// second the flush meter); the socket table and socket index;
// the shutting-down flag; the string-record array (its count word first); the drop list (the
// shape of an outgoing group); the pending and work lists of outgoing groups; the third named
// value; the SharedSocket; the instance number; the two flags (the second: the SharedSocket is
// registered with its owner); the published port (the default socket key). The raw datagram
// listeners are the base part's attached items (+1552). The drop list is also the received-packet
// queue (received packets waiting for their dispatch, linked through their link words) and the
// first meter the dispatched-packets meter.
struct ConnectionManager {
  connections::NetworkHost base;
  vdk::be_u32 interface_a;
  vdk::be_u32 interface_b;
  vdk::be_u32 transport_member;
  core_runtime::SocketOperationSetRecord wait_set;
  ManagerContainerMember container;
  vdk::be_u32 address_translator;
  vdk::be_u32 wake_event;
  vdk::be_u32 thread;
  vdk::be_u32 core_registration;
  vdk::be_u32 default_max_payload;
  vdk::be_u8 flush_at_once;
  vdk::be_u8 forced_receive;
  vdk::be_u8 queued_receive;
  vdk::be_u8 stop;
  collections::NamedObjectRecord first_value;
  collections::NamedObjectRecord second_value;
  vdk::be_u32 address_mapping;  // the address-mapping member (host_address_mapping_records.h)
  core_runtime::RateMeterRecord first_meter;
  core_runtime::RateMeterRecord flush_meter;
  strings::Vector socket_table;  // SocketTableEntry, ascending by port
  strings::OrderedTree socket_index;
  vdk::be_u8 shutting_down;
  vdk::Pad<3> pad1;
  vdk::be_u32 string_record_count;
  vdk::be_u32 string_records;  // an array of string-holding records, 0 when none
  connections::OutgoingPacketGroup drop_list;
  strings::LinkedList pending;  // OutgoingPacketGroup elements
  strings::LinkedList work;
  collections::NamedObjectRecord third_value;
  SharedSocket shared_socket;
  vdk::be_u32 instance;
  vdk::be_u8 flag_a;
  vdk::be_u8 socket_registered;
  vdk::be_u16 published_port;  // also the default socket key of new connections
};
VDK_RECORD_OFFSET(ConnectionManager, interface_a, 1560);
VDK_RECORD_OFFSET(ConnectionManager, transport_member, 1568);
VDK_RECORD_OFFSET(ConnectionManager, wait_set, 1572);
VDK_RECORD_OFFSET(ConnectionManager, container, 1632);
VDK_RECORD_OFFSET(ConnectionManager, address_translator, 1644);
VDK_RECORD_OFFSET(ConnectionManager, wake_event, 1648);
VDK_RECORD_OFFSET(ConnectionManager, thread, 1652);
VDK_RECORD_OFFSET(ConnectionManager, core_registration, 1656);
VDK_RECORD_OFFSET(ConnectionManager, default_max_payload, 1660);
VDK_RECORD_OFFSET(ConnectionManager, flush_at_once, 1664);
VDK_RECORD_OFFSET(ConnectionManager, forced_receive, 1665);
VDK_RECORD_OFFSET(ConnectionManager, queued_receive, 1666);
VDK_RECORD_OFFSET(ConnectionManager, stop, 1667);
VDK_RECORD_OFFSET(ConnectionManager, first_value, 1668);
VDK_RECORD_OFFSET(ConnectionManager, second_value, 1692);
VDK_RECORD_OFFSET(ConnectionManager, address_mapping, 1716);
VDK_RECORD_OFFSET(ConnectionManager, first_meter, 1720);
VDK_RECORD_OFFSET(ConnectionManager, flush_meter, 1832);
VDK_RECORD_OFFSET(ConnectionManager, socket_table, 1944);
VDK_RECORD_OFFSET(ConnectionManager, socket_index, 1956);
VDK_RECORD_OFFSET(ConnectionManager, shutting_down, 1964);
VDK_RECORD_OFFSET(ConnectionManager, string_record_count, 1968);
VDK_RECORD_OFFSET(ConnectionManager, string_records, 1972);
VDK_RECORD_OFFSET(ConnectionManager, drop_list, 1976);
VDK_RECORD_OFFSET(ConnectionManager, pending, 1992);
VDK_RECORD_OFFSET(ConnectionManager, work, 2000);
VDK_RECORD_OFFSET(ConnectionManager, third_value, 2008);
VDK_RECORD_OFFSET(ConnectionManager, shared_socket, 2032);
VDK_RECORD_OFFSET(ConnectionManager, instance, 2336);
VDK_RECORD_OFFSET(ConnectionManager, flag_a, 2340);
VDK_RECORD_OFFSET(ConnectionManager, socket_registered, 2341);
VDK_RECORD_OFFSET(ConnectionManager, published_port, 2342);
VDK_RECORD_SIZE(ConnectionManager, 2344);
// The maximum datagram size is the base part's setting word; the stream port table its registry.
inline constexpr uint32_t kManagerMaxDatagramSizeOffset =
    offsetof(connections::NetworkHost, setting_word);
inline constexpr uint32_t kManagerStreamPortTableOffset =
    offsetof(connections::NetworkHost, registry);

// Construction values: the socket table's reserved room, the third named value, the update pass's
// default maximum payload (the maximum datagram size less the 31-byte header allowance).
inline constexpr uint32_t kSocketTableReserve = 2;
inline constexpr uint32_t kThirdNamedValue = 1000;
inline constexpr uint32_t kDefaultMaxPayload = connections::kHostSettingWord - 31;

}  // namespace tavo::online::connection_manager
