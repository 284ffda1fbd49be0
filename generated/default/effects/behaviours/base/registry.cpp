// The behaviour registry's passes over the behaviour table: the update (once per engine frame),
// the draw (every pass, the render alpha restored after each behaviour), the reap of finished
// behaviours and the destruction of all. Every slot's handle is resolved again when the slot is
// visited, since a Release, an update or a draw may allocate or free and so move the heap; a
// handle that does not resolve is passed over (nothing is called through it), and so is a slot
// of an object whose method table names no code (a table word is heap data like any other): the
// reap and the destruction then free its block and clear its slot without calling it.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/guest/method.h>
#include <vdkruntime/indirect.h>
#include <vdkruntime/logging.h>

#include "effects/behaviours/base/base_api.h"
#include "effects/behaviours/behaviours_api.h"
#include "effects/behaviours/behaviours_records.h"
#include "effects/classes/heap/heap_api.h"
#include "engine/game/engine_state_records.h"
#include "engine/game/game_api.h"
#include "render/passes/passes_api.h"

namespace tavo::effects::behaviours {
namespace {

uint32_t ResolveSlot(uint32_t slot) {
  const uint32_t handle = kEffectBehaviourTable[slot];
  return handle == 0 ? 0 : classes::kResolveEffectHandle(handle);
}

vdk::LogCategoryId RegistryLog() {
  static const vdk::LogCategoryId id = vdk::RegisterLogCategory("behaviours");
  return id;
}

}  // namespace

bool BehaviourSlotDispatches(uint32_t object, uint32_t offset) {
  if (!vdk::guest::Holds<vdk::be_u32>(object)) return false;
  const uint32_t table = vdk::GuestPtr<vdk::be_u32>{object}[0];
  uint32_t code = 0;
  if (vdk::guest::HoldsBytes(table, uint64_t{offset} + 4)) {
    code = vdk::GuestPtr<vdk::be_u32>{table + offset}[0];
    if (code != 0 && (vdk::ppc::TableFunction(vdk::guest::Base(), code) != nullptr ||
                      vdk::runtime::FindExtraFunction(code) != nullptr)) {
      return true;
    }
  }
  VDK_LOG_ERROR(RegistryLog(), "behaviour {:08X}: table {:08X} slot {} names no code ({:08X})",
                object, table, offset / 4, code);
  return false;
}

namespace {

// Release (when it can be called), the block freed (its handle read again from the slot), the
// slot cleared and the count lowered (without a floor).
void ReleaseSlot(uint32_t slot, uint32_t object) {
  if (BehaviourSlotDispatches(object, kSlotRelease)) kBehaviourRelease(object);
  classes::kFreeEffectObject(kEffectBehaviourTable[slot]);
  kEffectBehaviourTable[slot] = 0;
  *kEffectBehaviourCount = *kEffectBehaviourCount - 1;
}

}  // namespace

void UpdateEffectBehaviours() {
  vdk::guest::Enter(kUpdateEffectBehaviours);
  const uint32_t frame = *kEngineFrameCounter;
  if (frame == *kEffectBehaviourFrameStamp) return;
  *kEffectBehaviourFrameStamp = frame;
  for (uint32_t slot = 0; slot < kEffectBehaviourTableSize; ++slot) {
    const uint32_t object = ResolveSlot(slot);
    if (object != 0 && BehaviourSlotDispatches(object, kSlotUpdate)) kBehaviourUpdate(object);
  }
}
VDK_GUEST_FUNCTION(kUpdateEffectBehaviours, UpdateEffectBehaviours);

void DrawEffectBehaviours(uint32_t view) {
  vdk::guest::Enter(kDrawEffectBehaviours);
  const float alpha = render::passes::kGetRenderAlpha();
  for (uint32_t slot = 0; slot < kEffectBehaviourTableSize; ++slot) {
    const uint32_t object = ResolveSlot(slot);
    if (object == 0 || !BehaviourSlotDispatches(object, kSlotDraw)) continue;
    kBehaviourDraw(object, view);
    render::passes::kSetRenderAlpha(alpha);
  }
  *kEffectReapBlocked = *particles::kSceneDriverActive != 0 ? 1u : 0u;
  render::passes::kFlushImmediateBatch();
}
VDK_GUEST_FUNCTION(kDrawEffectBehaviours, DrawEffectBehaviours);

void ReapFinishedEffectBehaviours() {
  vdk::guest::Enter(kReapFinishedEffectBehaviours);
  if (*kEffectReapBlocked != 0) return;
  if (engine::game::kIsGamePaused() != 0) return;
  if (engine::game::kIsEngineHeld() != 0) return;
  for (uint32_t slot = 0; slot < kEffectBehaviourTableSize; ++slot) {
    const uint32_t object = ResolveSlot(slot);
    if (object == 0) continue;
    if (vdk::GuestPtr<EffectBehaviour>{object}->finished != 0) ReleaseSlot(slot, object);
  }
}
VDK_GUEST_FUNCTION(kReapFinishedEffectBehaviours, ReapFinishedEffectBehaviours);

void DestroyAllEffectBehaviours() {
  vdk::guest::Enter(kDestroyAllEffectBehaviours);
  for (uint32_t slot = 0; slot < kEffectBehaviourTableSize; ++slot) {
    const uint32_t object = ResolveSlot(slot);
    if (object != 0) ReleaseSlot(slot, object);
  }
}
VDK_GUEST_FUNCTION(kDestroyAllEffectBehaviours, DestroyAllEffectBehaviours);

}  // namespace tavo::effects::behaviours
