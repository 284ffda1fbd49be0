// Growing a chain's head towards its target point, and breaking a straight chain that something
// stands across; the segment trace and the step both use.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "effects/particles/particles_api.h"
#include "image_constants.h"
#include "script/vectors/chain_internal.h"
#include "script/vectors/chain_update_internal.h"
#include "script/vectors/vectors_api.h"

namespace tavo::script::vectors {

// True means the way is blocked, judged by a non-zero hit point after the trace. That point stays
// in the shared trace state, where SpawnChainHitEffect reads it, so no other trace may run between
// the two.
bool TraceChainAlong(uint32_t chain, const Float3& start, const Float3& difference, uint32_t mode) {
  vdk::guest::StackLocal<engine::transform::Vector3> from;
  vdk::guest::StackLocal<engine::transform::Vector3> to;
  Store(*from, start);
  Store(*to, Sum(start, difference));
  kTraceChainSegment(chain, from.address(), to.address(), mode);
  return !IsZero(HitPoint());
}

// The unsigned subtraction holds across a clock wrap: from 0xFFFFFFF0 to 0x10 is 32. When no time
// has passed the step is one, not nothing.
float ChainStep(ChainRef chain) {
  const uint32_t elapsed = chain->current_clock - chain->previous_clock;
  const float t = static_cast<float>(static_cast<double>(elapsed));
  if (!(t > *image::kZero)) return *image::kOne;
  const float moved = chain->speed * t;
  return moved * *image::kImageFloat5DA0;
}

void SpawnChainHitEffect(ChainRef chain, float scale) {
  const uint32_t hit = queries::kTraceState.Field(&queries::TraceState::hit_point).address();
  effects::particles::kSpawnEffect(kChainHitEffect, hit, hit, EffectParam(chain), scale);
}

// Moves point 2 towards point 1. Answers 0 while still short of it, 1 on arrival and 2 when
// blocked, in which case the head is not moved.
uint8_t ExtendChainHead(uint32_t address) {
  vdk::guest::Enter(kExtendChainHead);
  const ChainRef chain(address);
  const float step = ChainStep(chain);
  const Float3 target = Load(chain->points[1].position);
  const Float3 d = Difference(target, Load(chain->points[2].position));
  if (TraceChainAlong(address, Load(chain->points[0].position), d, queries::kTraceGeometryOnly)) {
    SpawnChainHitEffect(chain, *image::kImageFloat5DA4);
    return 2;
  }
  // A way so short that its length rounds to nothing counts as arrived, as one of no length
  // does (its inverse would be infinite).
  const float length = Length(d);
  if (IsZero(d) || !(length > 0.0f)) return 1;
  const float k = *image::kOne / length;
  Float3 head = Load(chain->points[2].position);
  head.x = head.x + (k * d.x) * step;
  head.y = head.y + (k * d.y) * step;
  head.z = head.z + (k * d.z) * step;
  Store(chain->points[2].position, head);
  const float rest = Length(Difference(target, head));
  // Judged on what is left after the move, without setting the head onto the target. With 10 to go
  // and a step of 4, 6 is left and the answer is 0; the next call leaves 2 and answers 1.
  return step > rest ? 1 : 0;
}
VDK_GUEST_FUNCTION(kExtendChainHead, ExtendChainHead);

// Tests only the line from point 0 to point 1; a clear line changes nothing.
void CheckStraightChainBlocked(uint32_t address) {
  vdk::guest::Enter(kCheckStraightChainBlocked);
  const ChainRef chain(address);
  const Float3 start = Load(chain->points[0].position);
  const Float3 d = Difference(Load(chain->points[1].position), start);
  if (!TraceChainAlong(address, start, d, queries::kTraceGeometryOnly)) return;
  SpawnChainHitEffect(chain, *image::kImageFloat9390);
  SetChainState(address, 3, 0);
}
VDK_GUEST_FUNCTION(kCheckStraightChainBlocked, CheckStraightChainBlocked);

}  // namespace tavo::script::vectors
