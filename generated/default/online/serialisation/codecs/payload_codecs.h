// Payload codecs (records: shared_objects/compression/shared_objects_codec_records.h) and the transforms that
// rewrite a whole pooled buffer in place: the codec base, the zlib compression codec (its
// transforms are shared_objects/compression/compressed_codec.h's), the in-place decode and the text stored
// through an owner's transform.
//
// Slots of the codec classes: 0 deleting destructor (flags bit 0: free the object, category 3),
// 1 encode (input buffer, output buffer) -> result, 2 decode (input, output) -> result; the base
// leaves 1 and 2 empty.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/serialisation/crypto/keyed_cipher.h"

namespace tavo::online::serialisation {

// --- Byte arrays ----------------------------------------------------------------------------

// The byte array of keys and digests is the core runtime's (core_runtime/numbers/byte_array.h);
// ByteArrayFromBytes there is also this layer's constructor from raw bytes.

// --- Codecs ---------------------------------------------------------------------------------

// The base part: the base class, two words 0, the lock object (tag 0x20000000), the two named
// statistics (PayloadCodecEncodedBytes, kept for encoders that count, and
// PayloadCodecDecodedBytes, fed by the in-place decode). Returns the codec.
uint32_t PayloadCodecBaseInit(uint32_t codec);
// The base's destructor: the statistics (the second first) and the lock's critical section.
void PayloadCodecDestroy(uint32_t codec);
uint32_t PayloadCodecDeletingDestroy(uint32_t codec, uint32_t flags);
inline constexpr vdk::guest::Entry<kCipherRun.Address(36), uint32_t(uint32_t, uint32_t)>
    kPayloadCodecDeletingDestroyEntry;
uint32_t PayloadCodecTable();

// The compression codec (shared_objects::CompressionCodecRecord): the base, its class, its zlib
// state block with both streams set up. A block the allocator refuses is logged; the codec then
// stores every payload and decodes only stored ones. Returns the codec.
uint32_t CompressionCodecInit(uint32_t codec);
// Ends both streams, frees their block, clears the word, then PayloadCodecDestroy.
void CompressionCodecDestroy(uint32_t codec);
uint32_t CompressionCodecDeletingDestroy(uint32_t codec, uint32_t flags);
inline constexpr vdk::guest::Entry<kCipherRun.Address(37), uint32_t(uint32_t, uint32_t)>
    kCompressionCodecDeletingDestroyEntry;
uint32_t CompressionCodecTable();

// Under the codec's lock: the codec's decode (slot 2) from the buffer into a temporary 1,024-byte
// buffer, whose content is then copied back into the buffer whatever the result (a failed decode
// leaves what the decoder wrote, possibly nothing). A successful decode's size is a sample of the
// codec's decoded-bytes statistic. Returns the decode's result.
uint32_t PayloadCodecDecodeInPlace(uint32_t codec, uint32_t buffer);

// --- Transformed texts ----------------------------------------------------------------------

// The owner's text setter: a method taking the address of a framework string.
inline constexpr uint32_t kTransformedTextSetterSlot = 1;
// The transform's slot that runs it from an input buffer into an output buffer (a keyed
// transform's encrypt-into).
inline constexpr uint32_t kTransformIntoSlot = kKeyedTransformEncryptToSlot;
// owner: {class, transform}. Nothing for a null or empty text. Otherwise the text's bytes
// (without the terminator) and their check byte (foundation::MessageChecksum, seed 0) pass
// through the owner's transform into a second buffer, whose bytes as hexadecimal text (two
// upper-case digits per byte) go to the owner's text setter; the text string is freed after.
void StoreTransformedText(uint32_t owner, uint32_t text);

}  // namespace tavo::online::serialisation
