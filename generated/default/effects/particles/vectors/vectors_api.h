// Vector routines of the effects and the module's small forwarders and empty hooks.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/entry_set.h>

#include "effects/particles/particles_records.h"

namespace tavo::effects::particles {

// dst (4 floats) = a x b, then 1.0 in the fourth; dst may be a or b.
inline constexpr vdk::guest::Entry<0x82189FC0, void(uint32_t dst, uint32_t a, uint32_t b)>
    kEffectCrossProduct;
inline constexpr auto kCrossProduct3 = kEffectCrossProduct;

// a = a unit vector across v (the longest of three candidates), b = v x a. b must not overlap v.
inline constexpr vdk::guest::Entry<0x8218AC50, void(uint32_t v, uint32_t a, uint32_t b)>
    kPerpendicularVector;

// side = a vector across d's horizontal part, third = d x side. Also PerpendicularPair.
inline constexpr vdk::guest::Entry<0x8218AD28, void(uint32_t d, uint32_t side, uint32_t third)>
    kBuildDirectionBasis;
inline constexpr auto kPerpendicularPair = kBuildDirectionBasis;

// 1 when x, y and z compare equal in turn (a NaN is unequal), else 0.
inline constexpr vdk::guest::Entry<0x8218AB90, int32_t(uint32_t a, uint32_t b)> kVec3Equal;
inline constexpr auto kVectorsEqual = kVec3Equal;

// Moves p forward along the heading d, up, and sideways by fixed distances.
inline constexpr vdk::guest::Entry<0x8218ABD0, void(uint32_t p, uint32_t d)>
    kOffsetAlongDirection;
inline constexpr auto kOffsetAlongHeading = kOffsetAlongDirection;

// Copies the focus object's translation to out when the object has a transform.
inline constexpr vdk::guest::Entry<0x8218A0A8, void(uint32_t out)> kReadFocusPosition;
inline constexpr auto kGetFocusObjectPosition = kReadFocusPosition;

// Forwarders into the text layer (no direct caller).
inline constexpr vdk::guest::Entry<0x8218AA10, void()> kForwardRefreshTextEntries;
inline constexpr vdk::guest::Entry<0x8218AA18, void(uint32_t value)> kForwardResetTextEntries;

// Empty routines reached only through tables.
inline constexpr vdk::guest::Entry<0x8218B108, void()> kEmptyEffectHookA;
inline constexpr vdk::guest::Entry<0x8218B500, void()> kEmptyEffectHookB;
inline constexpr vdk::guest::EntrySet<kEmptyEffectHookA, kEmptyEffectHookB> kEffectNoOps;

// The two axes PerpendicularVector writes, for host callers that hold the vector as values: a
// across v of unit length, b = v x a.
struct PerpendicularAxes {
  float a[3];
  float b[3];
};
PerpendicularAxes ComputePerpendicularAxes(float x, float y, float z);

// fma(a.z, b.z, fma(a.y, b.y, a.x * b.x)).
float DotProduct3(uint32_t a, uint32_t b);
// Copies four 32-bit words of src to dst, word 0 first.
void CopyVector4(uint32_t dst, uint32_t src);
// a += b * s, component by component, each a fused multiply-add.
void AddScaledVector(uint32_t a, uint32_t b, float s);

}  // namespace tavo::effects::particles
