// Records of the call message and of the connection fields, handlers, owners and buffer filters
// that the message hand-off reads, as they lie in guest memory (big-endian, 32-bit guest pointers).
// The call message itself is foundation::CallMessageView (defined once there); the packets whose
// payloads are handed on are core_runtime::NetPacketRecord.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/foundation/objects/call_message_records.h"

namespace tavo::online::serialisation {

// {error, buffer, position, result, tag, four words}: a message stream with a result behind it.
using CallMessageRecord = foundation::CallMessageView;

// The length header in front of every call message's payload: a u32, least significant byte
// first, holding the payload's length (the buffer's size less 4).
inline constexpr uint32_t kMessageHeaderSize = 4;
// The capacity of a call message's first buffer.
inline constexpr uint32_t kCallMessageCapacity = 1024;

// The fields of a connection that the message hand-off uses, side by side as the connection layer
// keeps them: the message handler (slot 1 receives (handler, connection, PooledBuffer); 0 = none),
// the buffer of the message being reassembled (one reference held; 0 = none), the next fragment
// number expected (1 after construction and after every completed message, 1..255 then 1 again)
// and the number of fragments the reassembly buffer holds (bounded: kMaxPendingFragments).
struct ConnectionMessageFields {
  vdk::be_u32 message_handler;
  vdk::be_u32 reassembly;
  vdk::be_u8 next_fragment;
  vdk::Pad<3> pad;
  vdk::be_u32 fragments_held;
  // When the last fragment of the unfinished message arrived (framework milliseconds); kept by
  // the timed reassembly only.
  vdk::be_u64 last_fragment_time;
};
VDK_RECORD_SIZE(ConnectionMessageFields, 24);
VDK_RECORD_OFFSET(ConnectionMessageFields, next_fragment, 8);
VDK_RECORD_OFFSET(ConnectionMessageFields, fragments_held, 12);
VDK_RECORD_OFFSET(ConnectionMessageFields, last_fragment_time, 16);

inline constexpr uint32_t kMessageHandlerReceiveSlot = 1;
inline constexpr uint8_t kFirstFragmentNumber = 1;
inline constexpr uint8_t kLastFragmentNumber = 255;
// Fragment number 0 ends a message (or is a whole message).
inline constexpr uint8_t kFinalFragment = 0;
// Header byte 2 of a packet: it belongs to the connection's sequenced stream, whose messages may
// span several packets (the packet's type-2 byte, NetPacketRecord::tag_byte, is then the fragment
// number).
inline constexpr uint8_t kPacketSequencedStream = 0x10;
// The most fragments one reassembly may hold; more drop the message.
inline constexpr uint32_t kMaxPendingFragments = 2048;

// A handler as the guarded forwarding reads it: its class, the framework instance it works for,
// whether it is enabled, and the tag word given to a message it has handled. Slot
// kHandlerHandleSlot is handle(handler, a, b, c, message) -> bool.
struct MessageHandlerRecord {
  vdk::be_u32 table;
  vdk::be_u32 instance;
  vdk::be_u8 enabled;
  vdk::Pad<3> pad;
  vdk::be_u32 tag;
};
VDK_RECORD_SIZE(MessageHandlerRecord, 16);
VDK_RECORD_OFFSET(MessageHandlerRecord, enabled, 8);
VDK_RECORD_OFFSET(MessageHandlerRecord, tag, 12);
inline constexpr uint32_t kHandlerHandleSlot = 1;

// Slots of a queued or forwarded message's class: attach(result, message, owner) and
// complete(result, message, tag), each answering a FrameworkResult by value that is not used.
inline constexpr uint32_t kMessageAttachSlot = 3;
inline constexpr uint32_t kMessageCompleteSlot = 4;

// An owner of queued messages: its class, then its message list (a linked list of the standard
// containers, {head node, count}, whose elements are message pointers).
struct MessageOwnerRecord {
  vdk::be_u32 table;
  vdk::be_u32 messages_head;
  vdk::be_u32 messages_count;
};
VDK_RECORD_SIZE(MessageOwnerRecord, 12);
VDK_RECORD_OFFSET(MessageOwnerRecord, messages_head, 4);

// A buffer filter: the invoker, a guest function invoker(state, buffer, scratch, argument) ->
// bool (0 = no filter installed), then the filter's bound state, whose address is its first
// argument.
struct BufferFilterRecord {
  vdk::be_u32 invoker;
};
VDK_RECORD_SIZE(BufferFilterRecord, 4);
inline constexpr uint32_t kBufferFilterState = 4;

}  // namespace tavo::online::serialisation
