// Records of the transport's tables as they lie in guest memory (big-endian, 32-bit guest
// pointers): the sequence window of a connection's outstanding packets, the built-in stream of
// type 8, the packet channel's tables and the packet timer index. The stream port table is the collections layer's byte id table
// (collections/collections_id_table_records.h: a vector of ByteIdEntry {port key, stream}).
#pragma once

#include <cstddef>
#include <cstdint>

#include <vdk/guest/be.h>

#include "online/strings/strings_container_records.h"
#include "online/strings/memory/strings_memory_records.h"

namespace tavo::online::connections {

// A connection's window of outstanding packets (also the reliable send window): a sequence map
// (strings/containers/sequence_map.h) from 16-bit sequence numbers to packets, one reference held on each.
struct SequenceWindow {
  strings::OrderedTree entries;
  vdk::be_u16 window_size;  // how far the send cursor may run ahead of the oldest entry
  vdk::be_u16 next_number;  // stamped on the next packet added (also the next id to assign)
  vdk::be_u16 send_cursor;  // the next packet to hand out for sending (the next id to release)
  vdk::be_u16 oldest;       // the oldest outstanding number (the oldest unacknowledged id)
  vdk::be_u32 type2_count;  // entries whose packet type is 2 (Data): the queued data count
};
VDK_RECORD_SIZE(SequenceWindow, 20);
VDK_RECORD_OFFSET(SequenceWindow, window_size, 8);
VDK_RECORD_OFFSET(SequenceWindow, next_number, 10);
VDK_RECORD_OFFSET(SequenceWindow, send_cursor, 12);
VDK_RECORD_OFFSET(SequenceWindow, oldest, 14);
VDK_RECORD_OFFSET(SequenceWindow, type2_count, 16);

// The head every stream (and packet channel) starts with: its class, then its 32-bit type (the
// channel's packet kind), the high nibble of its port keys.
struct StreamHead {
  vdk::be_u32 table;
  vdk::be_u32 type;
};
VDK_RECORD_SIZE(StreamHead, 8);

// The built-in stream of type 8 that the manager's shared socket member carries.
struct TypeEightStream {
  StreamHead head;
  strings::OrderedTree keyed;  // its keyed table (container storage, category 7)
  vdk::be_u32 timeout_ms;      // three times stream type 8's inactivity time-out
  vdk::Pad<4> pad0;
  vdk::be_u64 created;      // framework time at construction
  vdk::be_u64 second_time;  // 0 at construction
};
VDK_RECORD_SIZE(TypeEightStream, 40);
VDK_RECORD_OFFSET(TypeEightStream, keyed, 8);
VDK_RECORD_OFFSET(TypeEightStream, timeout_ms, 16);
VDK_RECORD_OFFSET(TypeEightStream, created, 24);
VDK_RECORD_OFFSET(TypeEightStream, second_time, 32);

inline constexpr uint32_t kTypeEightStreamType = 8;

// The packet timer index (also a stream's resend list): every packet in it, and the packets by
// the fire time of their timer block (a multimap of collections::DeadlineQueueElement {u64 time,
// packet}; equal times keep insertion order). One reference held on each packet in it.
struct PacketTimerIndex {
  strings::OrderedTree members;  // a set of packet addresses, unsigned order
  strings::OrderedTree by_fire_time;
};
VDK_RECORD_SIZE(PacketTimerIndex, 16);

// An element of a registration multimap: a 32-bit key (unsigned order) and value.
struct RegistrationElement {
  vdk::be_u32 key;
  vdk::be_u32 value;
};
VDK_RECORD_SIZE(RegistrationElement, 8);

// A packet channel, the handler object of one packet kind (a stream of the port table): the
// fields its tables use.
struct PacketChannel {
  StreamHead head;                    // its class and packet kind
  vdk::be_u32 network_host;          // the host whose port table holds the channel
  vdk::be_u8 handler_number;         // the low nibble of its port key; 0 while unregistered
  vdk::Pad<3> pad0;
  PacketTimerIndex timers;
  strings::LinkedList listeners;     // objects told when the channel detaches
  strings::LinkedList attached;      // objects drained at shutdown (the list's count)
  strings::CipherHolderRecord hasher;  // owns a time-seeded keyed hasher
  strings::OrderedTree registrations_a;
  strings::OrderedTree registrations_b;
  strings::Vector b_keys;            // one key per entry of registrations B, in insertion order
};
VDK_RECORD_SIZE(PacketChannel, 84);
VDK_RECORD_OFFSET(PacketChannel, network_host, 8);
VDK_RECORD_OFFSET(PacketChannel, handler_number, 12);
VDK_RECORD_OFFSET(PacketChannel, timers, 16);
VDK_RECORD_OFFSET(PacketChannel, listeners, 32);
VDK_RECORD_OFFSET(PacketChannel, attached, 40);
VDK_RECORD_OFFSET(PacketChannel, hasher, 48);
VDK_RECORD_OFFSET(PacketChannel, registrations_a, 56);
VDK_RECORD_OFFSET(PacketChannel, registrations_b, 64);
VDK_RECORD_OFFSET(PacketChannel, b_keys, 72);

// The two registration multimaps and the key list of the second, as a packet channel and a
// service host client each embed them: the primary (A) registry, the ordered (B) registry and its
// keys in the order of registration.
struct RegistrationPair {
  strings::OrderedTree primary;
  strings::OrderedTree ordered;
  strings::Vector order;
};
VDK_RECORD_SIZE(RegistrationPair, 28);
static_assert(offsetof(PacketChannel, registrations_b) - offsetof(PacketChannel, registrations_a) ==
              offsetof(RegistrationPair, ordered));
static_assert(offsetof(PacketChannel, b_keys) - offsetof(PacketChannel, registrations_a) ==
              offsetof(RegistrationPair, order));

}  // namespace tavo::online::connections
