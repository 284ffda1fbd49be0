// The effects reset (the pools emptied by their counts, the screen tables hidden, the effect
// globals reset, then every neighbour's own effect reset) and the routines reached only through
// tables: the kind-15 restart and the overlay slots of the main view.
#include <cstddef>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "effects/behaviours/behaviours_api.h"
#include "effects/classes/classes_api.h"
#include "effects/particles/decals/decals_api.h"
#include "effects/particles/particles_tuning.h"
#include "effects/particles/random_draws.h"
#include "effects/particles/reset/reset_api.h"
#include "effects/particles/screen/screen_api.h"
#include "effects/particles/trails/trails_api.h"
#include "frontend/ui/overlay_slots/overlay_slots.h"
#include "render/passes/passes_api.h"
#include "resource/level/level_records.h"

namespace tavo::effects::particles {

namespace {

// The restarted effect's class and the tag that marks the one instance of it.
constexpr uint32_t kRestartKind = 15;
constexpr uint32_t kRestartTag = 1;
// The engine state block's array of render views; the first is the main view.
constexpr uint32_t kEngineRenderViews = engine::game::EngineStateFieldAddress(
    offsetof(engine::game::EngineStateBlock, secondary_views));
// Four 16-byte scratch vectors handed to the new instance.
constexpr uint32_t kScratchVectors = 4;
constexpr uint32_t kScratchVectorSize = 16;

struct EffectInstanceKey {
  vdk::Pad<8> unused_0;
  vdk::be_u32 key;
};
VDK_RECORD_OFFSET(EffectInstanceKey, key, 8);

}  // namespace

void ResetEffectGlobals() {
  *kParticleCount = 0;
  *kEffectsPassByteA = 0;
  *kSplashMaterial = 0;
  *kCappedParticleCount = 0;
  *kSharedEmitterWordA = 0;
  *kEffectsResetFlag = 1;
  *kEffectsPassTimer = 0.0f;
  *kEffect7ScheduleTime = 0.0f;
  *kEffectsResetWord = 0;
  *kEffectStyleFlag = 0;
  *kSharedEmitterWordB = 0;
  *kEffectsPassByteB = 0;
}

void ResetEffects() {
  vdk::guest::Enter(kResetEffects);
  ResetEffectGlobals();
  ClearDecals();
  ResetScreenGauges();
  kClearEffectSlotRecords();
  ReleaseScreenSurfaces();
  behaviours::kClearEffectBehaviourTable();
  classes::kInitEffectSystem();
  kClearEffectTrails();
  kResetEffectStripPoints();
  // The state words of the two screen passes that follow the sprites (the renderer's gauges).
  render::passes::kHideGaugeA();
  render::passes::kHideGaugeB();
}
VDK_GUEST_FUNCTION(kResetEffects, ResetEffects);

void RestartKind15Effect(uint32_t position, uint32_t direction, uint32_t word) {
  vdk::guest::Enter(kRestartKind15Effect);
  auto& dir = vdk::guest::At<Vector3>(direction);
  dir.x = tuning::kRestartDirX;
  dir.y = 1.0f;
  dir.z = tuning::kE18;
  // One draw that only advances the generator (its product with 0.0 leaves the base).
  SpawnOverrideParams& params = *kEmitterParams;
  params.a.x = Draw(0.0f, tuning::kE25);
  params.a.y = 1.0f;
  params.a.z = 1.0f;
  classes::kEndTaggedEffectInstances(kRestartKind, kRestartTag);
  vdk::guest::StackFrame scratch(kScratchVectors * kScratchVectorSize);
  const uint32_t s = scratch.locals();
  const uint32_t count = static_cast<uint32_t>(vdk::ppc::ConvertToInt32TowardZero(dir.x));
  const uint32_t instance = classes::kCreateEffectInstance(
      kRestartKind, position, direction, s, s + kScratchVectorSize, s + 2 * kScratchVectorSize,
      s + 3 * kScratchVectorSize, word, 0, tuning::kRestartScale, params.a.x, params.a.y,
      params.a.z, 0, count);
  if (instance != 0) vdk::guest::At<EffectInstanceKey>(instance).key = kRestartTag;
}
VDK_GUEST_FUNCTION(kRestartKind15Effect, RestartKind15Effect);

void DrawMainOverlaySlots() {
  vdk::guest::Enter<"DrawMainOverlaySlots">();
  frontend::ui::UpdateAndDrawOverlaySlots(kEngineRenderViews, *kEffectsFrameStep);
}

}  // namespace tavo::effects::particles
