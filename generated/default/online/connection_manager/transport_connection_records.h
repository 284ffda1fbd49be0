// The transport's connection record and the part of a stream that holds its connections, as they
// lie in guest memory (big-endian fields, 32-bit guest pointers).
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/connections/stream_tables/connections_window_records.h"
#include "online/shared_objects/network/shared_objects_address_records.h"
#include "online/shared_objects/meters/shared_objects_meter_records.h"
#include "online/strings/strings_container_records.h"
#include "online/strings/memory/strings_memory_records.h"

namespace tavo::online::connection_manager {

// The connect exchange's buffers and completion: the connect response buffer, the counted
// connect payload, the completion object and its argument (the disconnect reuses the last two).
struct PendingConnectRequest {
  vdk::be_u32 response;
  vdk::be_u32 payload;
  vdk::be_u32 completion;
  vdk::be_u32 completion_argument;
};
VDK_RECORD_SIZE(PendingConnectRequest, 16);

// The connection table of a stream: its connections in insertion order (a vector of connection
// addresses, one per (peer socket address, peer stream byte)) and the most it may hold.
struct ConnectionTable {
  strings::Vector connections;
  vdk::be_u32 bound;
};
VDK_RECORD_SIZE(ConnectionTable, 16);

// The fields of a transport stream its connections use: its class and stream type, the manager,
// its stream byte and socket key, the listener asked about incoming connections, its resend list,
// its connection table and the handler of its Unconnected packets. Then its upkeep and teardown
// members: the closing byte, the notification list (elements: a connection address, or 0), the
// owned-object holder (its class, the object it owns), the two keyed maps with the second's key
// list (the buffer block), and whether it holds a reference to its instance's service host (the
// stream is a ServiceHostUser).
struct TransportStream {
  connections::StreamHead head;
  vdk::be_u32 manager;
  vdk::be_u8 stream_byte;
  vdk::be_u8 closing;      // 1 from the start of its teardown
  vdk::be_u16 socket_key;  // 0: the manager's default socket key
  vdk::be_u32 listener;
  connections::PacketTimerIndex resend_list;
  ConnectionTable table;
  vdk::be_u32 unconnected_handler;  // slot 1 takes (stream, payload or 0, address); 0: none
  vdk::be_u64 last_scan;  // framework time of the last resend scan (ms); 0: never
  strings::LinkedList notifications;
  strings::CipherHolderRecord member;  // serialisation::OwnedObjectHolderRecord
  connections::RegistrationPair keyed_maps;
  vdk::be_u8 host_held;  // 1: the construction took a reference to the slot-1 service host
  vdk::Pad<3> pad1;
};
VDK_RECORD_SIZE(TransportStream, 112);
VDK_RECORD_OFFSET(TransportStream, unconnected_handler, 52);
VDK_RECORD_OFFSET(TransportStream, last_scan, 56);
VDK_RECORD_OFFSET(TransportStream, manager, 8);
VDK_RECORD_OFFSET(TransportStream, stream_byte, 12);
VDK_RECORD_OFFSET(TransportStream, closing, 13);
VDK_RECORD_OFFSET(TransportStream, socket_key, 14);
VDK_RECORD_OFFSET(TransportStream, listener, 16);
VDK_RECORD_OFFSET(TransportStream, resend_list, 20);
VDK_RECORD_OFFSET(TransportStream, table, 36);
VDK_RECORD_OFFSET(TransportStream, notifications, 64);
VDK_RECORD_OFFSET(TransportStream, member, 72);
VDK_RECORD_OFFSET(TransportStream, keyed_maps, 80);
VDK_RECORD_OFFSET(TransportStream, host_held, 108);

// Connection states.
enum TransportConnectionState : uint32_t {
  kConnectionIdle = 0,
  kConnectionConnecting = 1,
  kConnectionConnected = 2,
  kConnectionDisconnecting = 3,
  kConnectionFaulted = 4,
  kConnectionDisconnectStarted = 5,
  kConnectionDisconnectStartedB = 6,
};

// One peer of a stream (allocated with category 3). The first words are the addressed-endpoint
// base's: class, owning stream, peer address, listener, a word and two registrations.
struct TransportConnection {
  vdk::be_u32 table;
  vdk::be_u32 stream;
  shared_objects::EndpointAddressRecord peer;
  vdk::be_u32 listener;
  vdk::be_u32 base_word;
  vdk::be_u32 registration1;
  vdk::be_u32 registration2;
  vdk::be_u32 users;
  vdk::be_u16 socket_key;
  vdk::Pad<2> pad0;
  vdk::be_u32 receive_window;  // a serialisation::ReceiveReorderBuffer
  vdk::be_u32 send_window;     // a connections::SequenceWindow
  vdk::be_u32 ping_packet;
  vdk::be_u32 syn_packet;
  vdk::be_u8 syn_acknowledged;
  vdk::Pad<3> pad1;
  vdk::be_u32 inactivity_timeout_ms;
  vdk::be_u32 keep_alive_interval_ms;
  vdk::be_u32 state;
  vdk::be_u8 flag_a;
  vdk::be_u8 peer_flag;
  vdk::Pad<2> pad2;
  vdk::be_u32 termination_reason;
  vdk::be_u32 smoothed_rtt_x8;
  vdk::be_u32 rtt_variance_x4;
  vdk::be_u32 last_rtt_sample;
  vdk::be_u64 last_send_time;
  vdk::be_u64 last_receive_time;
  vdk::be_u16 next_unreliable_send;
  vdk::be_u16 next_unreliable_expected;
  vdk::be_u32 word_b;
  vdk::be_u8 flag_b;  // 1 at construction
  vdk::Pad<3> pad3;
  vdk::be_u32 remote_signature;
  vdk::be_u8 remote_session;  // 0 until the peer's is known
  vdk::be_u8 local_session;   // 1 to 255
  vdk::Pad<2> pad4;
  PendingConnectRequest connect;
  vdk::be_u8 flag_c;
  vdk::Pad<3> pad5;
  shared_objects::ConnectionMeterSet meters;
};
VDK_RECORD_OFFSET(TransportConnection, stream, 4);
VDK_RECORD_OFFSET(TransportConnection, peer, 8);
VDK_RECORD_OFFSET(TransportConnection, listener, 84);
VDK_RECORD_OFFSET(TransportConnection, registration1, 92);
VDK_RECORD_OFFSET(TransportConnection, users, 100);
VDK_RECORD_OFFSET(TransportConnection, socket_key, 104);
VDK_RECORD_OFFSET(TransportConnection, receive_window, 108);
VDK_RECORD_OFFSET(TransportConnection, send_window, 112);
VDK_RECORD_OFFSET(TransportConnection, syn_packet, 120);
VDK_RECORD_OFFSET(TransportConnection, inactivity_timeout_ms, 128);
VDK_RECORD_OFFSET(TransportConnection, keep_alive_interval_ms, 132);
VDK_RECORD_OFFSET(TransportConnection, state, 136);
VDK_RECORD_OFFSET(TransportConnection, smoothed_rtt_x8, 148);
VDK_RECORD_OFFSET(TransportConnection, last_send_time, 160);
VDK_RECORD_OFFSET(TransportConnection, last_receive_time, 168);
VDK_RECORD_OFFSET(TransportConnection, flag_b, 184);
VDK_RECORD_OFFSET(TransportConnection, remote_signature, 188);
VDK_RECORD_OFFSET(TransportConnection, local_session, 193);
VDK_RECORD_OFFSET(TransportConnection, connect, 196);
VDK_RECORD_OFFSET(TransportConnection, meters, 216);
VDK_RECORD_SIZE(TransportConnection, 216 + 13 * 112);

}  // namespace tavo::online::connection_manager
