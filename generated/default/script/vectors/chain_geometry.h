// Small helpers the chain routines share: a chain's point count bounded by its array, point
// access by index, and the single-precision vector steps they compute with.
#pragma once

#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "script/vectors/chain_records.h"

namespace tavo::script::vectors {

// The count as the chain routines walk it: never past the 100 points the record holds.
inline uint32_t BoundedCount(ChainRef chain) {
  const uint32_t count = chain->count;
  return count < kChainPointCapacity ? count : kChainPointCapacity;
}

inline vdk::GuestPtr<ChainPoint> PointOf(ChainRef chain, uint32_t index) {
  return chain.Field(&ChainRecord::points).As<ChainPoint>() + index;
}

// The parameter word of the chain's effect slot (0 for a slot past the table).
inline int32_t EffectParam(ChainRef chain) {
  const uint32_t slot = chain->effect_slot;
  return slot < kChainEffectParamCount ? static_cast<int32_t>(uint32_t{kChainEffectParams[slot]}) : 0;
}

// Copies three words unchanged (floats only moved keep their bits).
inline void CopyVectorWords(uint32_t destination, uint32_t source) {
  for (uint32_t k = 0; k < 3; ++k) {
    vdk::guest::At<vdk::be_u32>(destination + 4 * k) =
        uint32_t{vdk::guest::At<vdk::be_u32>(source + 4 * k)};
  }
}

// Sets three words to one word.
inline void FillVectorWords(uint32_t destination, uint32_t word) {
  for (uint32_t k = 0; k < 3; ++k) vdk::guest::At<vdk::be_u32>(destination + 4 * k) = word;
}

struct Float3 {
  float x, y, z;
};
inline Float3 Load(const engine::transform::Vector3& v) {
  return {v.x, v.y, v.z};
}
inline void Store(engine::transform::Vector3& to, const Float3& v) {
  to.x = v.x;
  to.y = v.y;
  to.z = v.z;
}
inline Float3 Difference(const Float3& a, const Float3& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
// x·x', then y·y' and z·z' added with a fused multiply-add each.
inline float Dot(const Float3& a, const Float3& b) {
  const float xy = static_cast<float>(vdk::ppc::MultiplyAddSingle(a.y, b.y, a.x * b.x));
  return static_cast<float>(vdk::ppc::MultiplyAddSingle(a.z, b.z, xy));
}

}  // namespace tavo::script::vectors
