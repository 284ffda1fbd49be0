// The effect dispatcher's request as its recipes see it, and the recipes of its table.
#pragma once

#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/guest/pointer.h>

#include "effects/particles/particles_records.h"
#include "effects/particles/particles_tuning.h"

namespace tavo::effects::particles {

// One effect request below id 10000. position and direction are the caller's vectors (some
// recipes write into them); p and d are the dispatcher's copies of them on its guest stack,
// which the recipes hand to the spawn.
struct EffectRequest {
  uint32_t id;
  uint32_t position;
  uint32_t direction;
  uint32_t material;
  float scale;
  uint32_t p;
  uint32_t d;
};

// A table entry: runs the request's handling and returns false when the recipe stopped early
// (the dispatcher then skips its after-dispatch step).
using DispatchHandler = bool (*)(const EffectRequest& request);

// The handler of ids 1 to 67 (nullptr for any other id).
DispatchHandler DispatchHandlerFor(uint32_t id);

// The three floats at a guest address.
inline Vector3& VectorAt(uint32_t address) {
  return vdk::guest::At<Vector3>(address);
}

// The single-particle recipes and the parameter stash.
bool RunEffect1(const EffectRequest& request);
bool RunEffect2(const EffectRequest& request);
bool RunEffect7(const EffectRequest& request);
bool RunEffect19(const EffectRequest& request);
bool RunEffect20(const EffectRequest& request);
bool RunEffect32(const EffectRequest& request);
bool RunEffect33(const EffectRequest& request);
bool RunEffect39(const EffectRequest& request);
bool RunEffect46(const EffectRequest& request);
bool RunEffect47(const EffectRequest& request);
bool RunEffect48(const EffectRequest& request);
bool RunEffect49(const EffectRequest& request);
bool RunEffect50(const EffectRequest& request);
bool RunEffect51(const EffectRequest& request);
// The bursts, rings and jittered particles.
bool RunEffect9(const EffectRequest& request);
bool RunEffect11(const EffectRequest& request);
bool RunEffect12(const EffectRequest& request);
bool RunEffect23(const EffectRequest& request);
bool RunEffect29(const EffectRequest& request);
bool RunEffect30(const EffectRequest& request);
bool RunEffect42(const EffectRequest& request);
bool RunEffect45(const EffectRequest& request);
bool RunEffect55(const EffectRequest& request);
// The rate-limited streams.
bool RunEffect10(const EffectRequest& request);
bool RunEffect26(const EffectRequest& request);
bool RunEffect27(const EffectRequest& request);
bool RunEffect31(const EffectRequest& request);

}  // namespace tavo::effects::particles
