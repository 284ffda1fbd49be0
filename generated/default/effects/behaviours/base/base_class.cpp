// The base behaviour's members: its set-up, the plain trigger, its draw, and the two members that
// return a value.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>

#include "effects/behaviours/base/base_api.h"
#include "effects/behaviours/behaviours_records.h"
#include "image_constants.h"
#include "render/passes/passes_api.h"

namespace tavo::effects::behaviours {
namespace {

vdk::GuestPtr<EffectBehaviour> Behaviour(uint32_t object) {
  return vdk::GuestPtr<EffectBehaviour>{object};
}

}  // namespace

void InitEffectBehaviour(uint32_t object, uint32_t position, uint32_t material) {
  vdk::guest::Enter(kInitEffectBehaviour);
  const auto self = Behaviour(object);
  self->finished = 0;
  // The position's three words are moved as they are; a position pointer naming no guest memory
  // (a spawn's argument) leaves the object's position as it was.
  if (vdk::guest::Holds<Vector3>(position)) {
    const auto from = vdk::GuestPtr<vdk::be_u32>{position};
    const auto to = self.Field(&EffectBehaviour::position).As<vdk::be_u32>();
    for (uint32_t i = 0; i < 3; ++i) to[i] = uint32_t{from[i]};
  }
  self.Field(&EffectBehaviour::scale).As<vdk::be_u32>()[0] =
      uint32_t{image::kOne.As<vdk::be_u32>()[0]};
  self->material = material;
  self.Field(&EffectBehaviour::start_time).As<vdk::be_u32>()[0] =
      uint32_t{particles::kEffectTime.As<vdk::be_u32>()[0]};
}
VDK_GUEST_FUNCTION(kInitEffectBehaviour, InitEffectBehaviour);

uint32_t PassArgumentThrough(uint32_t /*object*/, uint32_t value) {
  vdk::guest::Enter(kPassArgumentThrough);
  return value;
}
VDK_GUEST_FUNCTION(kPassArgumentThrough, PassArgumentThrough);

uint32_t EffectBehaviourReturnOne(uint32_t /*object*/) {
  vdk::guest::Enter(kEffectBehaviourReturnOne);
  return 1;
}
VDK_GUEST_FUNCTION(kEffectBehaviourReturnOne, EffectBehaviourReturnOne);

void DrawEffectBehaviourBillboard(uint32_t object, uint32_t view) {
  vdk::guest::Enter(kDrawEffectBehaviourBillboard);
  const auto self = Behaviour(object);
  const float size = *image::kOne;
  render::passes::kDrawTimedMaterialBillboard(self.Field(&EffectBehaviour::position).address(),
                                              self->material, size, size, view, 1);
}
VDK_GUEST_FUNCTION(kDrawEffectBehaviourBillboard, DrawEffectBehaviourBillboard);

uint32_t TriggerEffectBehaviour(uint32_t object) {
  vdk::guest::Enter(kPlainTriggers);
  Behaviour(object)->finished = 1;
  return object;
}
VDK_GUEST_FUNCTION(kPlainTriggers, TriggerEffectBehaviour);

}  // namespace tavo::effects::behaviours
