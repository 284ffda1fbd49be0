// The framework's 64-bit values: access, comparisons, wrapping arithmetic and scaling.
#include "online/foundation/numbers/int64_values.h"

#include <cmath>
#include <limits>

#include <vdk/guest/guest.h>

namespace tavo::online::foundation {
namespace {

using vdk::guest::At;

// Gives a reference into guest memory, so reading through it converts from big-endian and
// assigning through it writes the guest's bytes. The other value helpers go through it and thus
// work on host-order numbers.
vdk::be_u64& Cell(uint32_t address) {
  return At<vdk::be_u64>(address);
}

uint64_t Get(uint32_t address) {
  return Cell(address);
}

// Returns the value just stored, which lets the arithmetic functions write their result and hand
// it back in one step.
uint64_t Set(uint32_t address, uint64_t value) {
  Cell(address) = value;
  return value;
}

// Sign-extends before going unsigned, so negative amounts work under modulo 2^64 arithmetic: -1
// becomes 0xFFFFFFFFFFFFFFFF, and adding that takes 1 away.
uint64_t Widen(int32_t amount) {
  return static_cast<uint64_t>(static_cast<int64_t>(amount));
}

// The range checks must come before the cast, since casting NaN or an out-of-range double to an
// integer is undefined in C++.
template <typename Int>
Int Saturate(double value) {
  if (std::isnan(value)) return std::numeric_limits<Int>::min();
  // 2^63 and 2^31 are exact doubles: anything at or past them saturates.
  constexpr double kLimit = static_cast<double>(uint64_t{1} << (sizeof(Int) * 8 - 1));
  if (value >= kLimit) return std::numeric_limits<Int>::max();
  // Exactly -2^63 (or -2^31) passes this test and is cast, as the type can hold it.
  if (value < -kLimit) return std::numeric_limits<Int>::min();
  return static_cast<Int>(value);
}

// Bytes most significant first at an unaligned guest address.
template <int N>
uint64_t LoadBytes(uint32_t bytes) {
  // For N = 2 and bytes 0x12, 0x34 the value runs 0, 0x12, 0x1234. Single-byte reads make the
  // result independent of alignment and host byte order.
  uint64_t value = 0;
  for (int i = 0; i < N; ++i)
    value = (value << 8) | At<uint8_t>(bytes + i);
  return value;
}

// The inverse of LoadBytes: the byte at index 0 gets the highest of the N bytes. With N = 4 the
// shifts are 24, 16, 8 and 0; bits of `value` above N bytes are dropped.
template <int N>
void StoreBytes(uint64_t value, uint32_t bytes) {
  for (int i = 0; i < N; ++i)
    At<uint8_t>(bytes + i) = static_cast<uint8_t>(value >> (8 * (N - 1 - i)));
}

}  // namespace

int64_t ConvertToInt64(double value) {
  return Saturate<int64_t>(value);
}

int32_t ConvertToInt32(double value) {
  return Saturate<int32_t>(value);
}

void ZeroInt64(uint32_t address) {
  Set(address, 0);
}
void CopyInt64(uint32_t destination, uint32_t source) {
  Set(destination, Get(source));
}
uint64_t LoadInt64(uint32_t address) {
  return Get(address);
}
void StoreInt64(uint32_t address, uint64_t value) {
  Set(address, value);
}

uint32_t Int64Equals(uint32_t a, uint32_t b) {
  return Get(a) == Get(b) ? 1 : 0;
}
uint32_t Int64Differs(uint32_t a, uint32_t b) {
  return Get(a) != Get(b) ? 1 : 0;
}
// A stored -1 reads as 0xFFFFFFFFFFFFFFFF here and so is never less than another value.
uint32_t Int64Less(uint32_t a, uint32_t b) {
  return Get(a) < Get(b) ? 1 : 0;
}
uint32_t Int64Greater(uint32_t a, uint32_t b) {
  return Get(a) > Get(b) ? 1 : 0;
}
uint32_t Int64LessOrEqual(uint32_t a, uint32_t b) {
  return Get(a) <= Get(b) ? 1 : 0;
}
uint32_t Int64GreaterOrEqual(uint32_t a, uint32_t b) {
  return Get(a) >= Get(b) ? 1 : 0;
}

void LoadBigEndian16(uint32_t bytes, uint32_t variable) {
  At<vdk::be_u16>(variable) = static_cast<uint16_t>(LoadBytes<2>(bytes));
}
void LoadBigEndian32(uint32_t bytes, uint32_t variable) {
  At<vdk::be_u32>(variable) = static_cast<uint32_t>(LoadBytes<4>(bytes));
}
void LoadBigEndian64(uint32_t bytes, uint32_t variable) {
  At<vdk::be_u64>(variable) = LoadBytes<8>(bytes);
}
void StoreBigEndian16(uint32_t variable, uint32_t bytes) {
  StoreBytes<2>(At<vdk::be_u16>(variable), bytes);
}
void StoreBigEndian32(uint32_t variable, uint32_t bytes) {
  StoreBytes<4>(At<vdk::be_u32>(variable), bytes);
}
void StoreBigEndian64(uint32_t variable, uint32_t bytes) {
  StoreBytes<8>(At<vdk::be_u64>(variable), bytes);
}

// Writes nothing back, unlike the functions below that store their result through Set.
uint64_t SubtractInt64(uint32_t a, uint32_t b) {
  return Get(a) - Get(b);
}
uint64_t Int64SubtractInPlace32(uint32_t a, int32_t amount) {
  return Set(a, Get(a) - Widen(amount));
}
uint64_t Int64AddInPlace32(uint32_t a, int32_t amount) {
  return Set(a, Get(a) + Widen(amount));
}
uint64_t Int64SubtractInPlace(uint32_t a, uint64_t amount) {
  return Set(a, Get(a) - amount);
}
uint64_t Int64AddInPlace(uint32_t a, uint64_t amount) {
  return Set(a, Get(a) + amount);
}
// The source is read before the result is written, so `out` and `a` may be the same address. The
// same holds for the other Into forms.
uint64_t Int64SubtractInto32(uint32_t out, uint32_t a, int32_t amount) {
  return Set(out, Get(a) - Widen(amount));
}
uint64_t Int64AddInto32(uint32_t out, uint32_t a, int32_t amount) {
  return Set(out, Get(a) + Widen(amount));
}
uint64_t Int64SubtractInto(uint32_t out, uint32_t a, uint64_t amount) {
  return Set(out, Get(a) - amount);
}
uint64_t Int64AddInto(uint32_t out, uint32_t a, uint64_t amount) {
  return Set(out, Get(a) + amount);
}

// Each word is multiplied and truncated on its own, so a fraction of the high product does not
// reach the low word. With a = 0x0000000200000003 and factor 1.5, the words give 3 and 4 (from
// 4.5): 0x0000000300000004.
uint64_t Int64ScaleUpValue(uint64_t a, double factor) {
  const auto scale_word = [factor](uint32_t word) {
    const float product =
        static_cast<float>(static_cast<double>(static_cast<float>(word)) * factor);
    return static_cast<uint64_t>(ConvertToInt64(product));
  };
  // Addition, not OR: a low product can exceed 32 bits and must carry. A low word of 0x80000000
  // times 2 gives 2^32, which adds 1 to the high word.
  return (scale_word(static_cast<uint32_t>(a >> 32)) << 32) + scale_word(static_cast<uint32_t>(a));
}

// Estimates the quotient with an integer division, scales it back up and corrects by the error.
// For a = 100 and divisor 2.5: k = 2, q = 50, back = 125, r = -25, ratio = -10, so the result is
// 50 - 10 = 40.
uint64_t Int64ScaleDownValue(uint64_t a, double divisor) {
  const int64_t k = ConvertToInt64(divisor);
  const auto signed_a = static_cast<int64_t>(a);
  int64_t q = 0;
  // Skips the two divisions that have no defined result: by zero and the minimum by -1. q then
  // stays 0; a divisor of 0.5 gives k = 0, and for a = 10 the correction alone supplies 10 / 0.5 =
  // 20.
  if (k != 0 && !(signed_a == std::numeric_limits<int64_t>::min() && k == -1)) q = signed_a / k;
  const uint64_t back = Int64ScaleUpValue(static_cast<uint64_t>(q), divisor);
  // The difference is taken modulo 2^32 and read as signed, so an estimate that was too large
  // yields a negative correction.
  const auto r = static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(back));
  const float ratio = static_cast<float>(static_cast<double>(static_cast<float>(r)) / divisor);
  const int32_t c = ConvertToInt32(ratio);
  return static_cast<uint64_t>(q) + Widen(c);
}

uint64_t Int64ScaleValue(uint64_t a, double factor) {
  // Must precede the reciprocal below, which would otherwise divide by zero.
  if (factor == 0) return 0;
  if (factor == 1) return a;
  if (factor > 1) return Int64ScaleUpValue(a, factor);
  // Factors below 1, negative ones included, become a division: 0.4 turns into the divisor 2.5.
  return Int64ScaleDownValue(a, static_cast<float>(1.0 / factor));
}

void Int64Scale(uint32_t out, uint32_t a, double factor) {
  vdk::guest::Enter<"Int64Scale">();
  Set(out, Int64ScaleValue(Get(a), factor));
}
void Int64ScaleUp(uint32_t out, uint32_t a, double factor) {
  vdk::guest::Enter<"Int64ScaleUp">();
  Set(out, Int64ScaleUpValue(Get(a), factor));
}
void Int64ScaleDown(uint32_t out, uint32_t a, double divisor) {
  vdk::guest::Enter<"Int64ScaleDown">();
  Set(out, Int64ScaleDownValue(Get(a), divisor));
}

}  // namespace tavo::online::foundation
