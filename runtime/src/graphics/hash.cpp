#include <cstring>
#include <vector>

#include <vdk/guest/thread.h>
#include <vdk/ppc/memory.h>

#include "device_host.h"

namespace vdk::graphics {

namespace {

constexpr uint64_t kFnvOffset = 0xCBF29CE484222325ull;
constexpr uint64_t kFnvPrime = 0x100000001B3ull;

// Four CRC-32C lanes of eight bytes a step (the lanes run independently), folded with the rest
// (eight, then one byte at a time) and the size into 64 bits.
uint64_t HashHostBytes(const uint8_t* bytes, uint32_t size) {
  const auto word = [bytes](uint32_t at) {
    uint64_t value;
    std::memcpy(&value, bytes + at, 8);
    return value;
  };
  // Four separate lanes kept in registers.
  uint64_t a = 0x9E3779B9, b = 0x7F4A7C15, c = 0x85EBCA6B, d = 0xC2B2AE35;
  uint32_t i = 0;
  for (; i + 32 <= size; i += 32) {
    a = __builtin_ia32_crc32di(a, word(i));
    b = __builtin_ia32_crc32di(b, word(i + 8));
    c = __builtin_ia32_crc32di(c, word(i + 16));
    d = __builtin_ia32_crc32di(d, word(i + 24));
  }
  for (; i + 8 <= size; i += 8)
    a = __builtin_ia32_crc32di(a, word(i));
  for (; i < size; ++i)
    b = __builtin_ia32_crc32qi(static_cast<uint32_t>(b), bytes[i]);
  uint64_t hash = kFnvOffset ^ size;
  for (const uint64_t lane : {a, b, c, d})
    hash = (hash ^ lane) * kFnvPrime;
  return hash;
}

}  // namespace

void CopyFromGuestAcrossEdges(uint8_t* out, uint32_t address, uint32_t size) {
  uint8_t* base = guest::Base();
  for (uint32_t i = 0; i < size; ++i)
    out[i] = mem::Load8(base, address + i);
}

uint64_t HashGuestBytes(uint32_t address, uint32_t size) {
  if (size == 0) return 0;
  if (IsOneHostRange(address, size)) return HashHostBytes(mem::Host(guest::Base(), address), size);
  std::vector<uint8_t> copy(size);
  CopyFromGuest(copy.data(), address, size);
  return HashHostBytes(copy.data(), size);
}

uint64_t HashWords(const uint32_t* words, size_t count) {
  uint64_t hash = kHashSeed;
  for (size_t i = 0; i < count; ++i)
    hash = MixWord(hash, words[i]);
  return hash;
}

}  // namespace vdk::graphics
