// The compression codec's payload transforms (records: shared_objects_codec_records.h): zlib
// streams behind a one-byte framing, kind 0 for bytes stored as they are and 1..255 for one
// complete zlib stream (RFC 1950) whose kind is the decoder's first guess of the plain size,
// kind x framed length. The framed form travels inside messages.
//
// The codec's class (its construction and destruction) is the serialisation layer's
// (serialisation/codecs/payload_codecs.h); the transforms here are its slots 1 and 2.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/online_methods.h"

namespace tavo::online::shared_objects {

inline constexpr vdk::own::Block kCodecMethods =
    MethodRun(47, MethodGroup::kCipherAndStateMachines);

// Writes the framed form of the source's bytes into the destination, replacing its contents.
// Payloads that do not get shorter, and every payload while the compression-off setting is set,
// are stored. Always 0; a destination that is the source is left as it is (logged).
uint32_t CompressBuffer(uint32_t codec, uint32_t source, uint32_t destination);
inline constexpr vdk::guest::Entry<kCodecMethods.Address(0), uint32_t(uint32_t, uint32_t, uint32_t)>
    kCompressBufferEntry;

// Decodes a framed payload into the destination: 0 with the destination holding the plain bytes;
// 1, the destination's size unchanged (its capacity may have grown, its bytes be overwritten), for
// an empty source, a destination that is the source, a corrupt or truncated stream, a stream that
// does not fit into four times the hinted size, a result larger than the largest message
// (net_max_message_size) or any zlib failure.
uint32_t DecompressBuffer(uint32_t codec, uint32_t source, uint32_t destination);
inline constexpr vdk::guest::Entry<kCodecMethods.Address(1), uint32_t(uint32_t, uint32_t, uint32_t)>
    kDecompressBufferEntry;

// The process-wide compression-off setting (0 at start and after a framework reset).
uint32_t CompressionOffSetting();
void SetCompressionOffSetting(uint32_t value);

// A new zlib state block (category 3) with its inflate and deflate streams set up (zlib format,
// 32 KB window, default level, memory level 8, default strategy; zlib's memory from the framework
// allocator). 0 when the block cannot be had; a stream zlib refuses stays 0 in the block and the
// transforms that need it fail (decode 1) or store (encode).
uint32_t CompressionStreamsCreate();
// Ends both streams (their memory back to the framework allocator) and frees the block; 0 is
// ignored.
void CompressionStreamsDestroy(uint32_t streams);

}  // namespace tavo::online::shared_objects
