// The framework's 64-bit values in guest memory (big-endian u64, passed by guest address): zero,
// copy, load, store, unsigned comparisons, wrapping arithmetic, scaling by a floating-point
// factor, and byte-by-byte most-significant-first access at unaligned addresses.
#pragma once

#include <cstdint>

namespace tavo::online::foundation {

void ZeroInt64(uint32_t address);
void CopyInt64(uint32_t destination, uint32_t source);
uint64_t LoadInt64(uint32_t address);
void StoreInt64(uint32_t address, uint64_t value);

// 1 or 0; unsigned on the whole 64 bits.
uint32_t Int64Equals(uint32_t a, uint32_t b);
uint32_t Int64Differs(uint32_t a, uint32_t b);
uint32_t Int64Less(uint32_t a, uint32_t b);
uint32_t Int64Greater(uint32_t a, uint32_t b);
uint32_t Int64LessOrEqual(uint32_t a, uint32_t b);
uint32_t Int64GreaterOrEqual(uint32_t a, uint32_t b);

// The source comes first: bytes at `bytes` into the variable at `variable`, or the reverse.
void LoadBigEndian16(uint32_t bytes, uint32_t variable);
void LoadBigEndian32(uint32_t bytes, uint32_t variable);
void LoadBigEndian64(uint32_t bytes, uint32_t variable);
void StoreBigEndian16(uint32_t variable, uint32_t bytes);
void StoreBigEndian32(uint32_t variable, uint32_t bytes);
void StoreBigEndian64(uint32_t variable, uint32_t bytes);

// Arithmetic modulo 2^64; 32-bit amounts are sign-extended. Each returns the new value.
uint64_t SubtractInt64(uint32_t a, uint32_t b);
uint64_t Int64SubtractInPlace32(uint32_t a, int32_t amount);
uint64_t Int64AddInPlace32(uint32_t a, int32_t amount);
uint64_t Int64SubtractInPlace(uint32_t a, uint64_t amount);
uint64_t Int64AddInPlace(uint32_t a, uint64_t amount);
uint64_t Int64SubtractInto32(uint32_t out, uint32_t a, int32_t amount);
uint64_t Int64AddInto32(uint32_t out, uint32_t a, int32_t amount);
uint64_t Int64SubtractInto(uint32_t out, uint32_t a, uint64_t amount);
uint64_t Int64AddInto(uint32_t out, uint32_t a, uint64_t amount);

// out = a scaled by `factor`: 0 for 0, a for 1, the multiply step above 1, else the divide step
// by the single-precision 1 / factor.
void Int64Scale(uint32_t out, uint32_t a, double factor);
// Multiplies the high and low words separately in single precision (a taken as unsigned).
void Int64ScaleUp(uint32_t out, uint32_t a, double factor);
// Signed division by the integer part of the divisor, corrected by the low words' remainder.
void Int64ScaleDown(uint32_t out, uint32_t a, double divisor);

// The steps on values.
uint64_t Int64ScaleValue(uint64_t a, double factor);
uint64_t Int64ScaleUpValue(uint64_t a, double factor);
uint64_t Int64ScaleDownValue(uint64_t a, double divisor);

// The console's float-to-integer conversions: truncate toward zero, saturate, NaN gives the
// most negative value.
int64_t ConvertToInt64(double value);
int32_t ConvertToInt32(double value);

}  // namespace tavo::online::foundation
