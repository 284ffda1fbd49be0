// The small scalar and vector routines of the behaviour code: absolute value, cosine, sine, square
// root, squared length, normalisation, scaling, addition and copies of 3- and 4-float vectors, the
// element address of a word array, and the empty constructor, destructor and placeholder routines.
// They work on guest memory and the float registers only; none allocates or fails.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/entry_set.h>

#include "engine/transform/transform_records.h"

namespace tavo::effects::behaviours {

// f1 := |f1| (the sign bit cleared: -0.0 gives +0.0, a NaN keeps its payload). Two copies.
inline constexpr vdk::guest::Entry<0x82196CC8, float(float value)> kEffectAbs;
inline constexpr vdk::guest::EntrySet<kEffectAbs, 0x82196C40> kEffectAbsCopies;
// f1 := (f32) cos(f1) and (f32) sin(f1) in double precision through the C runtime. Two copies
// of each.
inline constexpr vdk::guest::Entry<0x82196C48, float(float angle)> kEffectCos;
inline constexpr vdk::guest::EntrySet<kEffectCos, 0x82196CA0> kEffectCosCopies;
inline constexpr vdk::guest::Entry<0x82196C70, float(float angle)> kEffectSin;
inline constexpr vdk::guest::EntrySet<kEffectSin, 0x82196CD0> kEffectSinCopies;
// f1 := (f32) sqrt(f1). Two copies.
inline constexpr vdk::guest::Entry<0x82196C98, float(float value)> kEffectSqrt;
inline constexpr vdk::guest::EntrySet<kEffectSqrt, 0x82196CF8> kEffectSqrtCopies;

// The squared length of the three floats at vector: y*y, then + x*x, then + z*z (each step fused).
inline constexpr vdk::guest::Entry<0x82196D10, float(uint32_t vector)> kSquaredLength3;
// Scales the three floats at vector by (f32)(1.0 / (f32)sqrt(squared_length)).
inline constexpr vdk::guest::Entry<0x82196D30, void(uint32_t vector, float squared_length)>
    kScaleToUnitLength3;
// Normalises the three floats at vector in place: the squared length as kSquaredLength3, its
// square root, the reciprocal 1.0 / length, each component times it (a zero vector gives NaNs).
inline constexpr vdk::guest::Entry<0x82196D68, void(uint32_t vector)> kNormalizeVector3;
// The three floats at vector, each times factor.
inline constexpr vdk::guest::Entry<0x82196DD8, void(uint32_t vector, float factor)> kScaleVector3;
// The three floats at vector plus the three at addend.
inline constexpr vdk::guest::Entry<0x82196E00, void(uint32_t vector, uint32_t addend)>
    kAddVector3;
// Copies four words from source to destination (bit patterns kept).
inline constexpr vdk::guest::Entry<0x82196DB0, void(uint32_t destination, uint32_t source)>
    kCopyVector4;
// destination[0..2] := source[0..2] (as words), destination[3] := 1.0.
inline constexpr vdk::guest::Entry<0x82196E38, void(uint32_t destination, uint32_t source)>
    kMakePoint4;
// base + 4 * index: the address of element index of a word array (wraps at 32 bits).
inline constexpr vdk::guest::Entry<0x82196E60, uint32_t(uint32_t base, uint32_t index)>
    kWordElementAddress;

// The 16-byte vector's empty constructor and destructor (the array construction and destruction
// routines take their addresses); neither writes anything, so r3 keeps the element.
inline constexpr vdk::guest::Entry<0x82196D08, void(uint32_t vector)> kDestroyVector4;
inline constexpr vdk::guest::Entry<0x82196D00, void(uint32_t vector)> kConstructVector4;
inline constexpr vdk::guest::EntrySet<kDestroyVector4, kConstructVector4> kEmptyVector4Members;

// Routines that do nothing: EffectNoOp and the base behaviour's empty member (also
// EffectBehaviourIdle).
inline constexpr vdk::guest::Entry<0x82196E70, void()> kEffectNoOp;
inline constexpr vdk::guest::Entry<0x82196EE0, void()> kEffectBehaviourIdle;
inline constexpr vdk::guest::EntrySet<kEffectNoOp, kEffectBehaviourIdle> kEffectNoOps;

// ---- Reading a caller's vector (islands) --------------------------------------------------------
// A start or request may pass a vector address that names nothing (0, or a script's argument
// naming unmapped memory): such a vector is never read.

// Three floats read from guest memory.
struct GuestVector {
  float x;
  float y;
  float z;
};
// A record's vector as floats, and floats stored into a record's vector.
inline GuestVector LoadVector(const engine::transform::Vector3& v) { return {v.x, v.y, v.z}; }
inline void StoreVector(engine::transform::Vector3& out, const GuestVector& v) {
  out.x = v.x;
  out.y = v.y;
  out.z = v.z;
}
// Whether the three floats at address lie in committed guest memory (address 0 holds none); when
// they do, out gets them, otherwise out keeps its value.
bool ReadVector3(uint32_t address, GuestVector& out);
// The three floats at address, or three zeros when address names no guest memory.
GuestVector ReadVectorOrZero(uint32_t address);

// ---- A raw word copy and a random float (islands) ------------------------------------------------

// Copies the word at source to destination as it is (bit patterns kept: a marker compared by
// value later, or a NaN, travels unchanged).
void CopyGuestWord(uint32_t destination, uint32_t source);
// One rand() of the C runtime as a float.
float RandAsFloat();

// ---- The effect sine table (island) --------------------------------------------------------------
// The table's pointer word may name anything: an entry is read only when the word names 512
// readable floats.

// Number of floats in the effect sine table (one turn).
inline constexpr uint32_t kEffectSineEntries = 512;
// Entry index & 511 of the table the effect sine-table pointer names, or 0.0 when it names no
// 512 floats of guest memory.
float EffectSineEntry(uint32_t index);

}  // namespace tavo::effects::behaviours
