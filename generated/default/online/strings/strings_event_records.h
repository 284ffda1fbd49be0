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

// A sink's slot 1 receives (sink, event record, time as u64).
inline constexpr uint32_t kSinkReceiveEventSlot = 1;
// A sink's queue member: the embedded object at kSinkQueueMemberOffset, whose slot 3 gives the
// record due at a time (by value: the result's address, the member, the time) and slot 4 takes it
// back (member, record address); the record's first word is a counted reference.
inline constexpr uint32_t kSinkQueueMemberOffset = 8;
inline constexpr uint32_t kSinkQueueTakeSlot = 3;
inline constexpr uint32_t kSinkQueueGiveBackSlot = 4;
inline constexpr uint32_t kSinkQueueRecordSize = 16;

// The fields of a connection owner the adapters read.
struct ConnectionOwnerView {
  vdk::be_u8 closed;
  vdk::Pad<3> pad;
  vdk::be_u8 peer_address[kPeerAddressBlockSize];
  vdk::be_u32 sink_a;  // also the owner's receive queue
  vdk::be_u32 sink_b;
};
VDK_RECORD_SIZE(ConnectionOwnerView, 44);
VDK_RECORD_OFFSET(ConnectionOwnerView, peer_address, 4);
VDK_RECORD_OFFSET(ConnectionOwnerView, sink_a, 36);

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
