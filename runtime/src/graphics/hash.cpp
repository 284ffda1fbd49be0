#include <cstring>
#include <vector>

#include <vdk/guest/thread.h>
#include <vdk/ppc/memory.h>

#include "device_host.h"

namespace vdk::graphics {

namespace {

constexpr uint64_t kFnvOffset = 0xCBF29CE484222325ull;
constexpr uint64_t kFnvPrime = 0x100000001B3ull;

// True when [address, address + size) is one host range (it crosses neither 0xE0000000 nor the
// top of the address space).
bool IsOneHostRange(uint32_t address, uint32_t size) {
  const uint64_t end = uint64_t{address} + size;
  if (end > 0x1'0000'0000ull) return false;
  return address >= mem::kPhysicalViewStart || end <= mem::kPhysicalViewStart;
}

// Eight bytes a step, then the rest one by one.
uint64_t HashHostBytes(const uint8_t* bytes, uint32_t size) {
  uint64_t hash = kFnvOffset;
  uint32_t i = 0;
  for (; i + 8 <= size; i += 8) {
    uint64_t word;
    std::memcpy(&word, bytes + i, 8);
    hash = (hash ^ word) * kFnvPrime;
  }
  for (; i < size; ++i)
    hash = (hash ^ bytes[i]) * kFnvPrime;
  return hash;
}

}  // namespace

void CopyFromGuest(uint8_t* out, uint32_t address, uint32_t size) {
  uint8_t* base = guest::Base();
  if (IsOneHostRange(address, size)) {
    std::memcpy(out, mem::Host(base, address), size);
    return;
  }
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
