// The world's effect trail triangles (a list of up to 200 that age by effect passes and may fade)
// and the strip points (up to 150 camera-facing sprites that a position picks up one at a time).
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "effects/particles/trails/trails_records.h"

namespace tavo::effects::particles {

// ---- Trail triangles

// r3, r4, r5 = the three corners; r6 = material; f1..f6 = (u, v) of each corner; f7 = duration
// in effect passes; the flags word (bit 0x2: fade out) travels in the caller's frame at +108.
inline constexpr vdk::guest::Entry<0x8218ADC0,
                                   void(uint32_t first, uint32_t second, uint32_t third,
                                        uint32_t material, float u0, float v0, float u1, float v1,
                                        float u2, float v2, float duration, uint32_t flags)>
    kAddEffectTrailTriangle;
// Draws every triangle with its alpha, ages the list by one pass and drops the expired ones.
inline constexpr vdk::guest::Entry<0x8218AF48, void(uint32_t view)> kDrawEffectTrails;
// Empties the list (the count only). Also ClearSharedEffectCounter.
inline constexpr vdk::guest::Entry<0x8218ADB0, void()> kClearEffectTrails;
inline constexpr auto kClearSharedEffectCounter = kClearEffectTrails;

void AddEffectTrailTriangle(uint32_t first, uint32_t second, uint32_t third, uint32_t material,
                            float u0, float v0, float u1, float v1, float u2, float v2,
                            float duration, uint32_t flags);
void DrawEffectTrails(uint32_t view);
void ClearEffectTrails();

// ---- Strip points

// Empties the list and puts the pick-up radius back to its start value. Also
// ResetSharedEffectGlobals.
inline constexpr vdk::guest::Entry<0x8218B128, void()> kResetEffectStripPoints;
inline constexpr auto kResetSharedEffectGlobals = kResetEffectStripPoints;
// r3 = position; r4 = material of all points; f1 = pick-up radius of all points.
inline constexpr vdk::guest::Entry<0x8218B160, void(uint32_t position, uint32_t material,
                                                    float radius)>
    kAddEffectStripPoint;
// r3 = position: takes the nearest active point within the radius; answers the active count.
inline constexpr vdk::guest::Entry<0x8218B208, uint32_t(uint32_t position)>
    kTakeNearestEffectStripPoint;
inline constexpr vdk::guest::Entry<0x8218B1F8, uint32_t()> kCountEffectStripPoints;
// r3 = the view of the pass: draws the active points.
inline constexpr vdk::guest::Entry<0x8218B450, void(uint32_t view)> kDrawEffectStrips;

void ResetEffectStripPoints();
void AddEffectStripPoint(uint32_t position, uint32_t material, float radius);
uint32_t TakeNearestEffectStripPoint(uint32_t position);
uint32_t CountEffectStripPoints();
void DrawEffectStrips(uint32_t view);

}  // namespace tavo::effects::particles
