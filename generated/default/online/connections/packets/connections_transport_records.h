// The transport packet's wire vocabulary. The packet record itself is core_runtime's 240-byte
// extended packet (core_runtime/packets/packets_records.h: ExtendedNetPacketRecord, also
// `TransportPacket` and `Packet`); this header names its fields as the transport reads them and
// holds the outgoing packet group.
#pragma once

#include <cstddef>
#include <cstdint>

#include <vdk/guest/be.h>

#include "online/core_runtime/packets/packets_records.h"

namespace tavo::online::connections {

using TransportPacketRecord = core_runtime::ExtendedNetPacketRecord;

// Packet types, the low 3 bits of the type-and-flags byte (header byte 2).
enum TransportPacketType : uint8_t {
  kPacketSyn = 0,
  kPacketConnect = 1,
  kPacketData = 2,
  kPacketDisconnect = 3,
  kPacketPing = 4,
  kPacketUnconnected = 5,
  // A raw datagram: its payload alone, no header, length or check byte.
  kPacketRaw = core_runtime::kPacketTypeNoHeader,
};
inline constexpr uint8_t kPacketTypeBits = core_runtime::kPacketTypeMask;

// Flags of the type-and-flags byte, one meaning per bit.
inline constexpr uint8_t kPacketAck = 0x08;       // acknowledges the packet of its type and sequence
inline constexpr uint8_t kPacketReliable = 0x10;  // on the in-order channel (its receive window)
// Answered by an Ack; its resend timer is in use (core_runtime's kPacketExtended).
inline constexpr uint8_t kPacketNeedAck = core_runtime::kPacketExtended;
inline constexpr uint8_t kPacketHasLength = 0x40; // the 16-bit payload length is on the wire
inline constexpr uint8_t kPacketOption = 0x80;    // the sender's option bit, carried unchanged

// The highest stream type (the high nibble of the source byte) a decode accepts.
inline constexpr uint8_t kHighestDecodedStreamType = 8;

// Wire sizes: the fixed header (source, destination, type and flags, session id, signature,
// sequence id), the handshake signature of types 0 and 1, the fragment byte of type 2, the
// length, the check byte.
inline constexpr uint32_t kPacketFixedHeader = 10;
inline constexpr uint32_t kPacketHandshakeBytes = 4;
inline constexpr uint32_t kPacketFragmentBytes = 1;
inline constexpr uint32_t kPacketLengthBytes = 2;
inline constexpr uint32_t kPacketCheckBytes = 1;
inline constexpr uint32_t kLargestLengthPayload = 0xFFFF;

// Field offsets of the packet record as the codec reads and writes them.
inline constexpr uint32_t kPacketHeaderBytesOffset = 16;  // source, destination, type, session
inline constexpr uint32_t kPacketSignatureOffset = 20;
inline constexpr uint32_t kPacketSequenceOffset = 24;
inline constexpr uint32_t kPacketHandshakeOffset = 28;
inline constexpr uint32_t kPacketFragmentOffset = 32;
inline constexpr uint32_t kPacketPeerAddressOffset = 40;
static_assert(offsetof(core_runtime::NetPacketRecord, flag_byte_a) == kPacketHeaderBytesOffset);
static_assert(offsetof(core_runtime::NetPacketRecord, destination_id) == kPacketSignatureOffset);
static_assert(offsetof(core_runtime::NetPacketRecord, sequence) == kPacketSequenceOffset);
static_assert(offsetof(core_runtime::NetPacketRecord, source_id) == kPacketHandshakeOffset);
static_assert(offsetof(core_runtime::NetPacketRecord, tag_byte) == kPacketFragmentOffset);
static_assert(offsetof(core_runtime::NetPacketRecord, address) == kPacketPeerAddressOffset);

// The names the transport gives the record's fields: flag_byte_a the source byte (stream type <<
// 4 | port), flag_byte_b the destination byte, epoch the session id, destination_id the
// signature, source_id the handshake signature, tag_byte the fragment id, time0 the time stamp,
// sent_time the second time stamp (a queued packet's due time), word2 the drop marker, half0 the
// socket key (the connection id of a received packet), timeout_ms / time1 / time2 the resend
// timer {interval, next resend, give-up deadline}, connection the owner, half1 the resend count,
// flag_byte_c the urgent byte (send now).

// An outgoing packet group: packets for one destination linked through their link words (the
// record's word0 next, word1 previous), sent as one datagram.
struct OutgoingPacketGroup {
  vdk::be_u32 first;
  vdk::be_u32 last;
  vdk::be_u32 terminator;  // 0
  vdk::be_u32 count;
};
VDK_RECORD_SIZE(OutgoingPacketGroup, 16);

}  // namespace tavo::online::connections
