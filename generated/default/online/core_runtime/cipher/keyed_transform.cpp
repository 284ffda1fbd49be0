// The keyed stream cipher's key schedule and keystream.
#include "online/core_runtime/cipher/keyed_transform.h"

#include <bit>
#include <cstring>

#include <vdk/guest/guest.h>
#include <vdk/ppc/memory.h>

#include "online/core_runtime/cipher/cipher_records.h"
#include "online/core_runtime/locks/framework_lock.h"

namespace tavo::online::core_runtime {
namespace {

using vdk::guest::At;

uint8_t* Bytes(vdk::be_u8* field) {
  return reinterpret_cast<uint8_t*>(field);
}

}  // namespace

void KeyedTransformKeySetup(uint32_t cipher) {
  vdk::guest::Enter<"KeyedTransformKeySetup">();
  KeyedCipherRecord& record = At<KeyedCipherRecord>(cipher);
  uint8_t* s = Bytes(record.saved_permutation);
  for (uint32_t k = 0; k < 256; ++k)
    s[k] = static_cast<uint8_t>(k);
  record.i = 0;
  record.j = 0;
  const uint32_t key = record.key.first;
  const uint32_t length = ByteArrayLength(record.key);
  if (length == 0) return;
  uint8_t* base = vdk::guest::Base();
  uint8_t j = 0;
  uint32_t position = 0;
  for (uint32_t k = 0; k < 256; ++k) {
    j = static_cast<uint8_t>(j + s[k] + vdk::mem::Load8(base, key + position));
    position = position + 1 == length ? 0 : position + 1;
    const uint8_t swap = s[k];
    s[k] = s[j];
    s[j] = swap;
  }
}

// Aligned so that the keystream loop's place in the instruction fetch blocks, on which its speed
// depends, does not move with the code around it.
[[gnu::aligned(64)]] void KeyedTransformBytes(uint32_t cipher, uint32_t data, uint32_t count) {
  vdk::guest::Enter<"KeyedTransformBytes">();
  KeyedCipherRecord& record = At<KeyedCipherRecord>(cipher);
  const uint32_t lock = record.lock;
  FrameworkScopedLock held(lock);
  if (ByteArrayLength(record.key) == 0) return;
  // The generator runs on a host copy of the permutation held in words (no partial-byte stores
  // on the hot path), which goes back into the record after.
  alignas(8) uint32_t w[256];
  const uint8_t* saved = Bytes(record.saved_permutation);
  for (uint32_t n = 0; n < 256; ++n)
    w[n] = saved[n];
  uint32_t i = 0;
  uint32_t j = 0;
  const auto next = [&]() -> uint64_t {
    i = (i + 1) & 0xFF;
    const uint32_t wi = w[i];
    j = (j + wi) & 0xFF;
    const uint32_t wj = w[j];
    w[i] = wj;
    w[j] = wi;
    return w[(wi + wj) & 0xFF];
  };
  uint8_t* base = vdk::guest::Base();
  uint32_t k = 0;
  if (count <= vdk::mem::kPhysicalViewStart && data <= vdk::mem::kPhysicalViewStart - count) {
    // One host range: eight keystream bytes XORed in at a time, in memory order.
    uint8_t* host = base + data;
    for (; count - k >= 8; k += 8) {
      uint64_t stream = next();
      stream |= next() << 8;
      stream |= next() << 16;
      stream |= next() << 24;
      stream |= next() << 32;
      stream |= next() << 40;
      stream |= next() << 48;
      stream |= next() << 56;
      uint64_t bytes;
      std::memcpy(&bytes, host + k, sizeof(bytes));
      bytes ^= std::endian::native == std::endian::little ? stream : __builtin_bswap64(stream);
      std::memcpy(host + k, &bytes, sizeof(bytes));
    }
    for (; k < count; ++k)
      host[k] ^= static_cast<uint8_t>(next());
  } else {
    for (; k < count; ++k) {
      const uint32_t at = data + k;
      vdk::mem::Store8(base, at, vdk::mem::Load8(base, at) ^ static_cast<uint8_t>(next()));
    }
  }
  // Back into the record eight entries to a store, in memory order.
  uint8_t* working = Bytes(record.working_permutation);
  constexpr bool kLittle = std::endian::native == std::endian::little;
  for (uint32_t n = 0; n < 256; n += 8) {
    uint64_t packed = 0;
    for (uint32_t b = 0; b < 8; ++b)
      packed |= uint64_t{w[n + b]} << (kLittle ? 8 * b : 56 - 8 * b);
    std::memcpy(working + n, &packed, sizeof(packed));
  }
  // The host copy of the key-derived permutation is wiped before its stack space goes, two
  // entries to a store.
  volatile uint64_t* wipe = reinterpret_cast<volatile uint64_t*>(w);
  for (uint32_t n = 0; n < 128; ++n)
    wipe[n] = 0;
  record.i = static_cast<uint8_t>(i);
  record.j = static_cast<uint8_t>(j);
}

}  // namespace tavo::online::core_runtime
