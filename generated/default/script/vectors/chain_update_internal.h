// What the chain update's files share: the image constants only they read, the segment trace
// with a difference vector, a hit test and lengths as the update computes them.
#pragma once

#include <cmath>
#include <cstdint>

#include <vdk/guest/guest.h>

#include "image_constants.h"
#include "script/queries/segment_trace_records.h"
#include "script/vectors/chain_geometry.h"
#include "script/vectors/chain_records.h"
#include "script/vectors/follow_records.h"

namespace tavo::script::vectors {

// Image data only the chain update reads (the push limit is a follow parameter's word too).
inline constexpr auto kChainBendPushLimit = kParamValue64;
inline constexpr vdk::GuestPtr<vdk::be_f32> kChainBendSmoothing{0x820151B8};
inline constexpr vdk::GuestPtr<vdk::be_f32> kChainBendPullLimit{0x820151BC};
inline constexpr vdk::GuestPtr<vdk::be_f64> kChainSegmentDensity{0x820151C8};

// The trace mode the wrapping uses: level geometry and objects both.
inline constexpr uint32_t kTraceGeometryAndObjects = 2;

// The effect a chain spawns where it meets something.
inline constexpr int32_t kChainHitEffect = 45;
inline constexpr int32_t kFollowedChainEffect = 51;
inline constexpr int32_t kScaledSegmentEffect = 21;

// sqrt((x² + y²) + z²), each step rounded to single precision.
inline float Length(const Float3& v) {
  const float xy = v.x * v.x + v.y * v.y;
  return std::sqrt(xy + v.z * v.z);
}

inline Float3 Sum(const Float3& a, const Float3& b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Float3 Scaled(const Float3& v, float k) {
  return {v.x * k, v.y * k, v.z * k};
}
// Every component zero of either sign.
inline bool IsZero(const Float3& v) {
  return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

inline Float3 HitPoint() {
  return Load(queries::kTraceState->hit_point);
}
inline Float3 HitNormal() {
  return Load(queries::kTraceState->hit_normal);
}

// Traces from the start along the difference (the trace takes the end point: start + difference),
// leaving the hit in the trace state; answers whether something was hit.
bool TraceChainAlong(uint32_t chain, const Float3& start, const Float3& difference, uint32_t mode);

// The step a chain moves its head or draws back by in this update: speed × elapsed ×
// kImageFloat5DA0, or kOne when the clock did not move.
float ChainStep(ChainRef chain);

// Spawns the hit effect at the hit point of the trace with the scale.
void SpawnChainHitEffect(ChainRef chain, float scale);

// The update's steps, as plain calls.
uint8_t ExtendChainHead(uint32_t chain);
void CheckStraightChainBlocked(uint32_t chain);
uint32_t RetractChain(uint32_t chain);
float MeasureChainLength(uint32_t chain, uint8_t first, uint8_t last);
void DrawChain(uint32_t chain, uint32_t mode);
void ReplayLinkedChain(uint32_t chain);
void SlideChainBends(uint32_t chain);
void SlideChainBendsEntry(uint32_t chain);
void UnwrapChainPoints(uint32_t chain);

}  // namespace tavo::script::vectors
