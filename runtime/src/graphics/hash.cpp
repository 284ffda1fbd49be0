#include <cstring>
#include <vector>

#include <immintrin.h>

#include <vdk/guest/thread.h>
#include <vdk/ppc/memory.h>
#include <vdkruntime/graphics/draw_hashes.h>

#include "device_host.h"

namespace vdk::graphics {

namespace {

constexpr uint64_t kFnvOffset = 0xCBF29CE484222325ull;
constexpr uint64_t kFnvPrime = 0x100000001B3ull;

// The last 16 bytes of a range whose size is no multiple of 16 (overlapping the blocks before
// it), or for fewer than 16 bytes all of them in two 64-bit halves (read in pieces that overlap,
// with no copy through memory, which would stall the load that follows).
inline __m128i LastBlock(const uint8_t* bytes, uint32_t size) {
  if (size >= 16) return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + size - 16));
  const auto load = [bytes](uint32_t at, uint32_t n) {
    uint64_t value = 0;
    std::memcpy(&value, bytes + at, n);
    return value;
  };
  uint64_t low = 0;
  uint64_t high = 0;
  if (size >= 8) {
    low = load(0, 8);
    high = load(size - 8, 8);
  } else if (size >= 4) {
    low = load(0, 4) | load(size - 4, 4) << 32;
  } else {
    low = bytes[0] | uint64_t{bytes[size / 2]} << 8 | uint64_t{bytes[size - 1]} << 16;
  }
  return _mm_set_epi64x(static_cast<int64_t>(high), static_cast<int64_t>(low));
}

// Eight lanes of 16 bytes a step (as many AES rounds as the unit overlaps), each block taken into
// its lane as the key of one AES round, so a lane depends on the order of its blocks; the blocks
// after the last full step go to lanes 0 to 6 and the last partial block to lane 7.
// The lanes are folded pairwise, then with the size, and two more rounds spread every input over
// the result, whose halves are combined. It tells changed bytes apart; it is no cryptographic
// hash.
[[gnu::target("aes")]] uint64_t HashHostBytes(const uint8_t* bytes, uint32_t size) {
  const auto block = [bytes](uint32_t at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
  };
  __m128i l0 = _mm_set_epi64x(0x9E3779B97F4A7C15, 0x85EBCA6BC2B2AE35);
  __m128i l1 = _mm_set_epi64x(0x27D4EB2F165667C5, 0x94D049BB133111EB);
  __m128i l2 = _mm_set_epi64x(0xBF58476D1CE4E5B9, 0x2545F4914F6CDD1D);
  __m128i l3 = _mm_set_epi64x(0x165667B19E3779F9, 0xD6E8FEB86659FD93);
  __m128i l4 = _mm_set_epi64x(0x61C8864680B583EB, 0x7A646E4D3C6EF372);
  __m128i l5 = _mm_set_epi64x(0x3243F6A8885A308D, 0x13198A2E03707344);
  __m128i l6 = _mm_set_epi64x(0xA4093822299F31D0, 0x082EFA98EC4E6C89);
  __m128i l7 = _mm_set_epi64x(0x452821E638D01377, 0xBE5466CF34E90C6C);
  uint32_t i = 0;
  for (; i + 128 <= size; i += 128) {
    l0 = _mm_aesenc_si128(l0, block(i));
    l1 = _mm_aesenc_si128(l1, block(i + 16));
    l2 = _mm_aesenc_si128(l2, block(i + 32));
    l3 = _mm_aesenc_si128(l3, block(i + 48));
    l4 = _mm_aesenc_si128(l4, block(i + 64));
    l5 = _mm_aesenc_si128(l5, block(i + 80));
    l6 = _mm_aesenc_si128(l6, block(i + 96));
    l7 = _mm_aesenc_si128(l7, block(i + 112));
  }
  const uint32_t blocks = (size - i) / 16;  // 0 ... 7
  if (blocks > 0) l0 = _mm_aesenc_si128(l0, block(i));
  if (blocks > 1) l1 = _mm_aesenc_si128(l1, block(i + 16));
  if (blocks > 2) l2 = _mm_aesenc_si128(l2, block(i + 32));
  if (blocks > 3) l3 = _mm_aesenc_si128(l3, block(i + 48));
  if (blocks > 4) l4 = _mm_aesenc_si128(l4, block(i + 64));
  if (blocks > 5) l5 = _mm_aesenc_si128(l5, block(i + 80));
  if (blocks > 6) l6 = _mm_aesenc_si128(l6, block(i + 96));
  if (size % 16 != 0) l7 = _mm_aesenc_si128(l7, LastBlock(bytes, size));
  const __m128i low = _mm_aesenc_si128(_mm_aesenc_si128(l0, l1), _mm_aesenc_si128(l2, l3));
  const __m128i high = _mm_aesenc_si128(_mm_aesenc_si128(l4, l5), _mm_aesenc_si128(l6, l7));
  const __m128i key =
      _mm_set_epi64x(static_cast<int64_t>(kFnvPrime), static_cast<int64_t>(kFnvOffset));
  __m128i hash = _mm_aesenc_si128(low, high);
  hash = _mm_aesenc_si128(hash, _mm_set_epi64x(0, size));
  hash = _mm_aesenc_si128(hash, key);
  hash = _mm_aesenc_si128(hash, key);
  return static_cast<uint64_t>(_mm_cvtsi128_si64(hash)) ^
         static_cast<uint64_t>(_mm_extract_epi64(hash, 1));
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

uint64_t HashDrawBytes(const uint8_t* bytes, uint32_t size) {
  return size == 0 ? 0 : HashHostBytes(bytes, size);
}

uint64_t CombineStreamHashes(const uint64_t* stream_hashes, size_t streams) {
  return HashWords(reinterpret_cast<const uint32_t*>(stream_hashes), streams * 2);
}

}  // namespace vdk::graphics
