// MD5 (RFC 1321): the context's state is read once per update, the blocks are compressed on host
// words, and the state goes back to the context's big-endian words afterwards.
#include "online/core_runtime/cipher/md5.h"

#include <cstring>
#include <utility>

#include <vdk/guest/guest.h>
#include <vdk/ppc/memory.h>

#include "online/core_runtime/cipher/cipher_records.h"

namespace tavo::online::core_runtime {
namespace {

using vdk::guest::At;

constexpr uint32_t RotateLeft(uint32_t x, int n) {
  return (x << n) | (x >> (32 - n));
}

constexpr uint32_t LittleEndianWord(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

// The per-step constants (the integer part of 2^32 |sin(i + 1)|) and shifts of RFC 1321.
constexpr uint32_t kSine[64] = {
    0xD76AA478, 0xE8C7B756, 0x242070DB, 0xC1BDCEEE, 0xF57C0FAF, 0x4787C62A, 0xA8304613, 0xFD469501,
    0x698098D8, 0x8B44F7AF, 0xFFFF5BB1, 0x895CD7BE, 0x6B901122, 0xFD987193, 0xA679438E, 0x49B40821,
    0xF61E2562, 0xC040B340, 0x265E5A51, 0xE9B6C7AA, 0xD62F105D, 0x02441453, 0xD8A1E681, 0xE7D3FBC8,
    0x21E1CDE6, 0xC33707D6, 0xF4D50D87, 0x455A14ED, 0xA9E3E905, 0xFCEFA3F8, 0x676F02D9, 0x8D2A4C8A,
    0xFFFA3942, 0x8771F681, 0x6D9D6122, 0xFDE5380C, 0xA4BEEA44, 0x4BDECFA9, 0xF6BB4B60, 0xBEBFBC70,
    0x289B7EC6, 0xEAA127FA, 0xD4EF3085, 0x04881D05, 0xD9D4D039, 0xE6DB99E5, 0x1FA27CF8, 0xC4AC5665,
    0xF4292244, 0x432AFF97, 0xAB9423A7, 0xFC93A039, 0x655B59C3, 0x8F0CCC92, 0xFFEFF47D, 0x85845DD1,
    0x6FA87E4F, 0xFE2CE6E0, 0xA3014314, 0x4E0811A1, 0xF7537E82, 0xBD3AF235, 0x2AD7D2BB, 0xEB86D391};
constexpr int kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// Step I of the 64: the round's function, message word and shift; the four chaining values take
// turns in the roles a, b, c and d, so the step writes the value in role a.
template <int I>
inline void Step(uint32_t (&v)[4], const uint32_t (&x)[16]) {
  constexpr int kRound = I / 16;
  uint32_t& a = v[(64 - I) % 4];
  const uint32_t b = v[(65 - I) % 4];
  const uint32_t c = v[(66 - I) % 4];
  const uint32_t d = v[(67 - I) % 4];
  uint32_t f;
  int index;
  if constexpr (kRound == 0) {
    f = (b & c) | (~b & d);
    index = I;
  } else if constexpr (kRound == 1) {
    f = (b & d) | (c & ~d);
    index = (5 * I + 1) % 16;
  } else if constexpr (kRound == 2) {
    f = b ^ c ^ d;
    index = (3 * I + 5) % 16;
  } else {
    f = c ^ (b | ~d);
    index = (7 * I) % 16;
  }
  a = b + RotateLeft(a + f + x[index] + kSine[I], kShift[kRound][I % 4]);
}

template <int... I>
inline void Steps(uint32_t (&v)[4], const uint32_t (&x)[16], std::integer_sequence<int, I...>) {
  (Step<I>(v, x), ...);
}

void Compress(uint32_t state[4], const uint8_t* block) {
  uint32_t x[16];
  for (int k = 0; k < 16; ++k)
    x[k] = LittleEndianWord(block + 4 * k);
  uint32_t v[4] = {state[0], state[1], state[2], state[3]};
  Steps(v, x, std::make_integer_sequence<int, 64>{});
  for (int k = 0; k < 4; ++k)
    state[k] += v[k];
}

// Copies `count` guest bytes from `address` (wrapping at 32 bits) to host memory.
void ReadGuestBytes(uint32_t address, uint8_t* out, uint32_t count) {
  uint8_t* base = vdk::guest::Base();
  if (address <= vdk::mem::kPhysicalViewStart - count && count <= vdk::mem::kPhysicalViewStart) {
    std::memcpy(out, base + address, count);
    return;
  }
  for (uint32_t k = 0; k < count; ++k)
    out[k] = vdk::mem::Load8(base, address + k);
}

// Where the bytes an update hashes come from: guest memory or a host array (the padding).
struct ByteSource {
  uint32_t guest = 0;
  const uint8_t* host = nullptr;

  // The host address of `count` bytes at `offset` when they lie in one host range, else null.
  const uint8_t* Direct(uint32_t offset, uint32_t count) const {
    if (host != nullptr) return host + offset;
    const uint32_t address = guest + offset;
    if (count > vdk::mem::kPhysicalViewStart || address > vdk::mem::kPhysicalViewStart - count) {
      return nullptr;
    }
    return vdk::guest::Base() + address;
  }

  void Copy(uint32_t offset, uint8_t* out, uint32_t count) const {
    if (host != nullptr) {
      std::memcpy(out, host + offset, count);
    } else {
      ReadGuestBytes(guest + offset, out, count);
    }
  }
};

// RFC 1321's update on the context: the bit count (carry into the high word, plus the length's
// top three bits), the buffered block completed and compressed, whole blocks compressed straight
// from the source, the rest kept in the buffer.
void Update(Md5Context& context, const ByteSource& source, uint32_t length) {
  const uint32_t index = (context.bit_count[0] >> 3) & 0x3F;
  const uint32_t low = context.bit_count[0] + (length << 3);
  uint32_t high = context.bit_count[1];
  if (low < (length << 3)) high += 1;
  high += length >> 29;
  context.bit_count[0] = low;
  context.bit_count[1] = high;

  uint8_t* buffer = reinterpret_cast<uint8_t*>(&context.buffer[0]);
  const uint32_t room = kMd5BlockSize - index;
  if (length < room) {
    source.Copy(0, buffer + index, length);
    return;
  }
  uint32_t state[4];
  for (int k = 0; k < 4; ++k)
    state[k] = context.state[k];
  source.Copy(0, buffer + index, room);
  Compress(state, buffer);
  uint32_t done = room;
  // Whole blocks are compressed in place when they lie in one host range (no copy), else from a
  // copy of each block.
  const uint32_t whole = (length - done) & ~(kMd5BlockSize - 1);
  if (const uint8_t* direct = source.Direct(done, whole); direct != nullptr) {
    for (uint32_t k = 0; k < whole; k += kMd5BlockSize)
      Compress(state, direct + k);
    done += whole;
  } else {
    uint8_t block[kMd5BlockSize];
    while (length - done >= kMd5BlockSize) {
      source.Copy(done, block, kMd5BlockSize);
      Compress(state, block);
      done += kMd5BlockSize;
    }
  }
  for (int k = 0; k < 4; ++k)
    context.state[k] = state[k];
  source.Copy(done, buffer, length - done);
}

constexpr uint8_t kPadding[kMd5BlockSize] = {0x80};

}  // namespace

void Md5Init(uint32_t context) {
  vdk::guest::Enter<"Md5Init">();
  Md5Context& record = At<Md5Context>(context);
  for (int k = 0; k < 4; ++k)
    record.state[k] = kMd5InitialState[k];
  record.bit_count[0] = 0;
  record.bit_count[1] = 0;
  record.finalised = 0;
}

void Md5Update(uint32_t context, uint32_t data, uint32_t length) {
  vdk::guest::Enter<"Md5Update">();
  Md5Context& record = At<Md5Context>(context);
  if (record.finalised != 0) return;
  Update(record, ByteSource{.guest = data}, length);
}

void Md5Final(uint32_t context) {
  vdk::guest::Enter<"Md5Final">();
  Md5Context& record = At<Md5Context>(context);
  if (record.finalised != 0) return;
  uint8_t count[8];
  for (int word = 0; word < 2; ++word) {
    const uint32_t value = record.bit_count[word];
    for (int k = 0; k < 4; ++k)
      count[4 * word + k] = static_cast<uint8_t>(value >> (8 * k));
  }
  const uint32_t index = (record.bit_count[0] >> 3) & 0x3F;
  const uint32_t pad = index < 56 ? 56 - index : 120 - index;
  Update(record, ByteSource{.host = kPadding}, pad);
  Update(record, ByteSource{.host = count}, sizeof(count));
  for (int word = 0; word < 4; ++word) {
    const uint32_t value = record.state[word];
    for (int k = 0; k < 4; ++k)
      record.digest[4 * word + k] = static_cast<uint8_t>(value >> (8 * k));
  }
  record.finalised = 1;
}

void Md5Transform(uint32_t context, uint32_t block) {
  vdk::guest::Enter<"Md5Transform">();
  Md5Context& record = At<Md5Context>(context);
  uint8_t bytes[kMd5BlockSize];
  ReadGuestBytes(block, bytes, kMd5BlockSize);
  uint32_t state[4];
  for (int k = 0; k < 4; ++k)
    state[k] = record.state[k];
  Compress(state, bytes);
  for (int k = 0; k < 4; ++k)
    record.state[k] = state[k];
}

}  // namespace tavo::online::core_runtime
