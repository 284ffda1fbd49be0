// Records of the event hand-off adapters (guest memory, big-endian). The connection owner, sink
// and record-list views hold only the fields these adapters touch; their offsets are this layer's
// layout until the connection layer defines those classes, which then keep them or move the views.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/strings/strings_container_records.h"

namespace tavo::online::strings {

inline constexpr uint32_t kPeerAddressBlockSize = 32;
inline constexpr uint16_t kAddressFamilyIpv4 = 2;

// An event handed to a sink: a counted reference to the sender, then the peer's address block
// (its first 16 bytes an IPv4 socket address: family, port, address, eight zero bytes).
struct SinkEventRecord {
  vdk::be_u32 sender;
  vdk::be_u8 address[kPeerAddressBlockSize];
};
VDK_RECORD_SIZE(SinkEventRecord, 36);

// An event sink holds its items in two packet queues, each with the same four slots: the sink
// itself (its table at +0: the intake, where events arrive) and its queue member, the embedded
// object at kSinkQueueMemberOffset (items that have come due, in the order they did). Both keep
// SinkEventRecords, and every copy of a record holds one reference on the object in its first
// word: a slot-3 copy is dropped by releasing that reference.
inline constexpr uint32_t kSinkQueueMemberOffset = 8;
// Slot 1: push (queue, record, u64 now), a copy of the record kept. Slot 2: due (queue, u64 now)
// -> bool. Slot 3: the front record for a time, by value (the result's address, the queue, u64
// now). Slot 4: remove the front (queue, the copy slot 3 gave).
inline constexpr uint32_t kSinkReceiveEventSlot = 1;
inline constexpr uint32_t kSinkQueuePushSlot = 1;
inline constexpr uint32_t kSinkQueueDueSlot = 2;
inline constexpr uint32_t kSinkQueueTakeSlot = 3;
inline constexpr uint32_t kSinkQueueGiveBackSlot = 4;
// Most items one receive moves from the intake: the rest stay due there for the next receive, so
// an intake that never stops reporting a due item cannot hold the caller.
inline constexpr uint32_t kMaxSinkItemsPerReceive = 1024;

// What an owner keeps of the datagram last delivered to it: the datagram (one reference held, 0
// when none), whether one is waiting to be read, and its sender's address block.
struct OwnerReceiveState {
  vdk::be_u32 datagram;  // PooledBuffer
  vdk::be_u8 pending;
  vdk::Pad<3> pad;
  vdk::be_u8 sender[kPeerAddressBlockSize];
};
VDK_RECORD_SIZE(OwnerReceiveState, 40);

// The fields of a connection owner the adapters and the datagram delivery read.
struct ConnectionOwnerView {
  vdk::be_u8 closed;
  vdk::Pad<3> pad;
  vdk::be_u8 peer_address[kPeerAddressBlockSize];
  vdk::be_u32 sink_a;  // also the owner's receive queue
  vdk::be_u32 sink_b;
  OwnerReceiveState receive;
};
VDK_RECORD_SIZE(ConnectionOwnerView, 84);
VDK_RECORD_OFFSET(ConnectionOwnerView, peer_address, 4);
VDK_RECORD_OFFSET(ConnectionOwnerView, sink_a, 36);
VDK_RECORD_OFFSET(ConnectionOwnerView, receive, 44);

// An owner of listeners: its first word, the lock holder that guards the set, then the ordered
// set of listener references (a listener's slot 1 is notify(listener, argument)).
struct ListenerOwner {
  vdk::be_u32 word;
  vdk::be_u32 lock;  // CriticalSectionHolder
  OrderedTree listeners;
};
VDK_RECORD_SIZE(ListenerOwner, 16);
inline constexpr uint32_t kListenerNotifySlot = 1;

// A byte source: its bytes from first up to last (one past the end).
struct ByteSource {
  vdk::be_u32 first;
  vdk::be_u32 last;
};
VDK_RECORD_SIZE(ByteSource, 8);

// A holder of a linked list of record references; each record's flag byte is at
// kFlaggedRecordFlagOffset (after its table word).
inline constexpr uint32_t kFlaggedRecordFlagOffset = 4;

}  // namespace tavo::online::strings
