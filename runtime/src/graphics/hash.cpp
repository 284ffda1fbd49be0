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
  uint64_t lanes[4] = {0x9E3779B9, 0x7F4A7C15, 0x85EBCA6B, 0xC2B2AE35};
  uint32_t i = 0;
  for (; i + 32 <= size; i += 32) {
    for (uint32_t lane = 0; lane < 4; ++lane) {
      uint64_t word;
      std::memcpy(&word, bytes + i + 8 * lane, 8);
      lanes[lane] = __builtin_ia32_crc32di(lanes[lane], word);
    }
  }
  for (; i + 8 <= size; i += 8) {
    uint64_t word;
    std::memcpy(&word, bytes + i, 8);
    lanes[0] = __builtin_ia32_crc32di(lanes[0], word);
  }
  for (; i < size; ++i)
    lanes[1] = __builtin_ia32_crc32qi(static_cast<uint32_t>(lanes[1]), bytes[i]);
  uint64_t hash = kFnvOffset ^ size;
  for (const uint64_t lane : lanes)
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
