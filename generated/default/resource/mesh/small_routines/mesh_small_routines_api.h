// Small routines of the mesh classes and the geometry preparation: one-line setters and getters
// of the classes' tables, empty overrides, vector steps, float comparisons against the image's
// zero and tolerance constants, and small record stores. Pointers are guest addresses; floats
// are big-endian singles.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

namespace tavo::resource::mesh {

// The tolerance of PointsNearlyEqual, a constant of the image.
inline constexpr vdk::GuestPtr<vdk::be_f32> kPointTolerance{0x8200A314};

// ---- One-line operations of the classes

// The four floats at self + 720 to out, as words.
void GetVectorAt720(uint32_t out, uint32_t self);
// out = a + b, component by component (out may be a or b).
void AddVector3(uint32_t out, uint32_t a, uint32_t b);
// The float at self + 0, + 4, + 8 (SetVec4X and SetVec4Y are the first two).
void SetFloatAt0(uint32_t self, float value);
void SetFloatAt4(uint32_t self, float value);
void SetFloatAt8(uint32_t self, float value);
inline void SetVec4X(uint32_t record, float value) { SetFloatAt0(record, value); }
inline void SetVec4Y(uint32_t record, float value) { SetFloatAt4(record, value); }
// The image's zero into the four floats at self.
void ClearVector4(uint32_t self);
// The group of a keyed value's key: the key shifted right by 16, its sign kept.
int32_t KeyGroup(uint32_t key);
// words[index] |= mask; the new word.
uint64_t OrMaskIntoWord(uint32_t words, uint32_t index, uint64_t mask);
uint32_t ReturnOne(uint32_t self);
// The shared render-state block's matrix: self + 1056.
uint32_t GetBlockMatrix(uint32_t self);
// The classes' empty overrides.
void DoNothing(uint32_t self);
// Resets the shared render-state block (its address at 0x82B39314): ResetRenderStateBlock.
void ResetSharedRenderState();

// ---- Float comparisons and small records

// -x when the image's zero is greater than x, else x (-0.0 and NaN as they are).
float AbsoluteValue(float x);
// Each coordinate's difference, rounded to single, strictly within the tolerance.
bool PointsNearlyEqual(uint32_t a, uint32_t b);
// x within [*a, *b] or [*b, *a]; false for a zero-length interval at x and for NaNs.
bool ValueWithinInterval(float x, uint32_t a, uint32_t b);
inline bool EdgeCrossesLevel(uint32_t a, uint32_t b, float level) {
  return ValueWithinInterval(level, a, b);
}
// 52-byte point records (+0 the point, +32 the state byte): each live record (1) nearly equal
// to an earlier live one becomes a duplicate (2).
inline constexpr uint32_t kPointRecordBytes = 52;
void MarkDuplicatePoints(uint32_t records, uint32_t count);
// False when *p equals the image's zero (NaN: true).
bool IsNonZeroFloat(uint32_t p);
// a.x b.x + a.y b.y + a.z b.z, each step rounded to single (a and b may be unaligned).
float Dot3(uint32_t a, uint32_t b);
void StoreFourWords(uint32_t p, uint32_t w0, uint32_t w1, uint32_t w2, uint32_t w3);
void ClearWordAt4(uint32_t p);

}  // namespace tavo::resource::mesh
