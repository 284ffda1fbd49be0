// Making a chain visible: one effect per segment every update, and one effect at a point a
// fraction of the chain's length back from its far end.
#include <cmath>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "effects/particles/particles_api.h"
#include "image_constants.h"
#include "script/vectors/chain_update_internal.h"
#include "script/vectors/vectors_api.h"

namespace tavo::script::vectors {

namespace {

int32_t EffectTableWord(uint32_t k) {
  return static_cast<int32_t>(uint32_t{kChainEffectParams[k]});
}

}  // namespace

// A segment with an end past the record's points draws nothing.
void DrawChainSegment(uint32_t address, uint16_t first, uint16_t second) {
  vdk::guest::Enter(kDrawChainSegment);
  if (first >= kChainPointCapacity || second >= kChainPointCapacity) return;
  const ChainRef chain(address);
  const ChainPoint& a = chain->points[first];
  const ChainPoint& b = chain->points[second];
  const int32_t id = *kSegmentEffectId;
  float scale = *kSegmentEffectScale;
  if (id == kScaledSegmentEffect) {
    const double length = Length(Difference(Load(b.position), Load(a.position)));
    scale = static_cast<float>(
        std::floor(vdk::ppc::MultiplyAdd(length, *kChainSegmentDensity, *image::kImageDouble5DB0)));
  }
  const uint32_t from = vdk::guest::AddressOf(&a.position);
  const uint32_t to = vdk::guest::AddressOf(&b.position);
  if (chain->linked == 0 && chain->follower != 0) {
    effects::particles::kSpawnEffect(kFollowedChainEffect, from, to, EffectTableWord(1), scale);
    return;
  }
  effects::particles::kSpawnEffect(id, from, to, EffectTableWord(chain->linked != 0 ? 0 : 1),
                                   scale);
}
VDK_GUEST_FUNCTION(kDrawChainSegment, DrawChainSegment);

void DrawChain(uint32_t address, uint32_t mode) {
  vdk::guest::Enter(kDrawChain);
  const uint32_t count = BoundedCount(ChainRef(address));
  if (mode == 0) {
    DrawChainSegment(address, 0, 2);
  } else if (mode <= 3) {
    for (uint32_t i = 0; i + 1 < count; ++i) {
      DrawChainSegment(address, static_cast<uint16_t>(i), static_cast<uint16_t>(i + 1));
    }
  }
}
VDK_GUEST_FUNCTION(kDrawChain, DrawChain);

// The walk back stops at point 0: a wanted length beyond the chain's puts the effect there. A
// wanted length of nothing, or a last segment of no length, spawns nothing.
void SpawnChainProgressEffect(uint32_t address) {
  vdk::guest::Enter(kSpawnChainProgressEffect);
  const ChainRef chain(address);
  const uint32_t count = BoundedCount(chain);
  if (count < 2) return;
  const float zero = *image::kZero;
  const float one = *image::kOne;
  const float total = MeasureChainLength(address, 0, static_cast<uint8_t>(count - 1));
  const float wanted = *image::kImageFloatF514 * (chain->progress * total);
  uint32_t j = count - 1;
  float walked = zero;
  float length = zero;
  Float3 d{zero, zero, zero};
  bool moved = false;
  while (wanted > walked && j > 0) {
    d = Difference(Load(chain->points[j - 1].position), Load(chain->points[j].position));
    length = Length(d);
    walked = walked + length;
    --j;
    moved = true;
  }
  if (!moved || !(length > zero)) return;
  float k = (wanted - (walked - length)) * (one / length);
  if (k > one) k = one;
  Float3 at = Sum(Load(chain->points[j + 1].position), Scaled(d, k));
  at.z = at.z + one;
  vdk::guest::StackLocal<engine::transform::Vector3> position;
  Store(*position, at);
  effects::particles::kSpawnEffect(*kSegmentEffectId, position.address(), position.address(),
                                   EffectTableWord(2), one);
}
VDK_GUEST_FUNCTION(kSpawnChainProgressEffect, SpawnChainProgressEffect);

}  // namespace tavo::script::vectors
