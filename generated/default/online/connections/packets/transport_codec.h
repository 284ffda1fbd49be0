// The transport packet's wire form: one packet written into or read from a message stream.
//
// Wire layout (multi-byte fields little-endian, from the packet's first byte): source byte,
// destination byte, type and flags, session id, the 32-bit signature, the 16-bit sequence id; the
// 32-bit handshake signature for types 0 and 1, or the fragment byte for type 2; the 16-bit
// payload length when flag 0x40 is set; the payload; one check byte. Without the length a packet
// runs to the end of its datagram less the check byte. Type 7 is the bare payload.
//
// The check byte is the message checksum of the packet's own bytes with the check seed of its
// stream type (the high nibble of the source byte), the first byte of that type's per-instance
// settings entry; the entry's secondary transform (+4, a transform stage) and cipher (+8) rewrite
// the payload on the way out and back on the way in.
#pragma once

#include <cstdint>

namespace tavo::online::connections {

// The current instance's settings entry of the packet's stream type (0 when guest memory has none).
uint32_t PacketStreamTypeSettings(uint32_t packet);
// True when the packet's stream type packs packets (its settings' packing byte, +24, non-zero).
bool StreamTypeAllowsPacking(uint32_t packet);

// Writes the packet at the stream's end; sets flag 0x40 on the packet when its stream type packs.
// False when a write into the stream failed, or when flag 0x40 is set and the transformed payload
// is longer than its 16-bit length can say (nothing of the payload is written then). Also
// `EncodeTransportPacket`'s other name, the packet serialiser.
bool EncodeTransportPacket(uint32_t packet, uint32_t stream);

// Reads one packet from the stream's position, the stream's buffer starting at the packet's first
// byte. On success the header fields and the payload (its buffer emptied, then filled, then
// deciphered and reverted) are the packet's. `end_out` (0: not wanted) receives the position just
// after the check byte when the parse reaches its end (a wrong check byte, a payload that cannot
// be stored and a failed reverse transform included). False for an empty or short buffer, a
// length past the buffer, a stream type above 8, a wrong check byte, a payload that cannot be
// stored or a reverse transform that fails. The buffer's size is restored on every path. Also
// `ParsePacket`.
bool DecodeTransportPacket(uint32_t packet, uint32_t stream, uint32_t end_out);
inline constexpr auto ParsePacket = &DecodeTransportPacket;

}  // namespace tavo::online::connections
