// Bytes of the ticket handshake's tests: little-endian words, blocks, and sealing or opening a
// payload with a key through the sealed-payload calls, in scratch memory the caller names.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/be.h>
#include <vdk/guest/guest.h>

#include "game/online_buffer_bytes.h"
#include "online/client_proxies/sealing/sealed_payloads.h"
#include "online/core_runtime/numbers/byte_array.h"
#include "online/shared_objects/buffers/pooled_buffer.h"

namespace ticket_bytes {

using Bytes = std::vector<uint8_t>;

// A 16-byte ticket key.
inline const Bytes kTicketKey{0xC3, 0x5E, 0x91, 0x0F, 0x7A, 0xE2, 0x48, 0xB6,
                              0x1D, 0xF9, 0x63, 0x2C, 0xA4, 0x87, 0x3B, 0xD0};

// The 16-byte server key the tests' servers seal and open tickets with.
inline const Bytes kServerKey{0x6B, 0xE1, 0x0C, 0x95, 0x3F, 0xA8, 0x72, 0xDD,
                              0x14, 0x4E, 0xB9, 0x27, 0xC0, 0x5A, 0x83, 0xF6};

inline Bytes Le32(uint32_t value) {
  return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
          static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
}
inline Bytes Cat(std::initializer_list<Bytes> chunks) {
  Bytes out;
  for (const Bytes& chunk : chunks) out.insert(out.end(), chunk.begin(), chunk.end());
  return out;
}
// A block: the u32 count, then the bytes.
inline Bytes Block(const Bytes& content) {
  return Cat({Le32(static_cast<uint32_t>(content.size())), content});
}

// Guest scratch for the calls: two pooled buffers, a byte array and its key bytes.
struct Scratch {
  uint32_t input;
  uint32_t output;
  uint32_t key_array;
  uint32_t key_bytes;
};

// A byte array at scratch.key_array holding `key`; the planted bytes zeroed again.
inline void MakeKeyArray(const Scratch& at, const Bytes& key) {
  for (size_t i = 0; i < key.size(); ++i)
    vdk::guest::At<uint8_t>(at.key_bytes + static_cast<uint32_t>(i)) = key[i];
  tavo::online::core_runtime::ByteArrayFromBytes(at.key_array, at.key_bytes,
                                                 static_cast<uint32_t>(key.size()));
  for (size_t i = 0; i < key.size(); ++i)
    vdk::guest::At<uint8_t>(at.key_bytes + static_cast<uint32_t>(i)) = 0;
}

// `bytes` sealed (seal) or opened with `key`; the call is expected to succeed.
inline Bytes Transform(const Scratch& at, bool seal, const Bytes& bytes, const Bytes& key) {
  namespace cp = tavo::online::client_proxies;
  MakeBufferWith(at.input, bytes);
  MakeBufferWith(at.output, {});
  MakeKeyArray(at, key);
  EXPECT_TRUE(seal ? cp::SealWithKey(at.input, at.output, at.key_array)
                   : cp::OpenWithKey(at.input, at.output, at.key_array));
  Bytes out = BufferContent(at.output);
  tavo::online::core_runtime::ByteArrayDestroy(at.key_array);
  tavo::online::shared_objects::PooledBufferDestroy(at.input);
  tavo::online::shared_objects::PooledBufferDestroy(at.output);
  return out;
}

}  // namespace ticket_bytes
