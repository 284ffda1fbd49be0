// The per-frame effect pass of one view: the focus position, the clock, the particle mode latch,
// the countdown, the lists, instances and behaviours, then the particle pool's update, compaction
// and grouped draw.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/crt/random.h>

#include "effects/behaviours/base/base_api.h"
#include "effects/behaviours/behaviours_api.h"
#include "effects/behaviours/behaviours_records.h"
#include "effects/behaviours/frame/frame_api.h"
#include "effects/classes/classes_api.h"
#include "effects/particles/particles_api.h"
#include "effects/particles/particles_records.h"
#include "engine/game/game_api.h"
#include "image_constants.h"
#include "render/geometry/geometry_api.h"
#include "render/geometry/materials/material_animation_records.h"
#include "render/passes/passes_api.h"
#include "render/resources/device_objects_api.h"

namespace tavo::effects::behaviours {
namespace {

namespace fx = particles;
namespace geometry = render::geometry;
namespace passes = render::passes;

// Runs one view's effects in a fixed order, handing state from step to step mostly through global
// words. The focus position and clock come first, since the particle ending tests measure age
// against kEffectTime. Lists, class instances and behaviours are then stepped and drawn, and the
// particle pool comes last. There UpdateParticles marks ending records and stores a texture key in
// each, compaction removes the marked ones and the draw groups by those keys, so these three steps
// cannot change places.
uint32_t Word(vdk::GuestPtr<vdk::be_f32> value) { return value.As<vdk::be_u32>()[0]; }

void CopyVector(vdk::GuestPtr<Vector3> to, vdk::GuestPtr<Vector3> from) {
  const auto source = from.As<vdk::be_u32>();
  const auto target = to.As<vdk::be_u32>();
  for (uint32_t i = 0; i < 3; ++i) target[i] = uint32_t{source[i]};
}

bool PausedOrHeld() {
  return engine::game::kIsGamePaused() != 0 || engine::game::kIsEngineHeld() != 0;
}

// Saves the last pass's position before kReadFocusPosition overwrites it; the other order would
// make previous and current equal. The first pass has no earlier position, so it leaves the
// previous one untouched.
void RefreshFocusPosition() {
  if (*kEffectPassStarted == 0) {
    *kEffectPassStarted = 1;
  } else {
    CopyVector(kFocusPositionPrevious, kFocusPosition);
  }
  fx::kReadFocusPosition(kFocusPosition.address());
  CopyVector(kFocusPositionCurrent, kFocusPosition);
}

// A previous time of 0 means the clock has not started: that pass stores the time and reports a
// delta of 0. Later, going from 10.0 to 10.5 gives 0.5, before the limits below.
void AdvanceClock() {
  const float now = fx::kComputeEffectTime();
  const float previous = *fx::kEffectTimePrevious;
  const float zero = *image::kZero;
  *fx::kEffectTime = now;
  if (previous == zero) {
    *fx::kEffectTimePrevious = now;
    *fx::kEffectFrameDelta = zero;
    return;
  }
  // While paused or held, the time is put back and kEffectTimePrevious stays, so the first running
  // pass measures from before the pause and relies on the ceiling below to cut a long gap.
  if (PausedOrHeld()) {
    *fx::kEffectTime = previous;
    *fx::kEffectFrameDelta = zero;
    return;
  }
  const float stored = *fx::kEffectTime;
  const float delta = stored - previous;
  *fx::kEffectTimePrevious = stored;
  *fx::kEffectFrameDelta = delta;
  // A delta over the ceiling is replaced by a separate constant, a negative one by 0.
  // kEffectTimePrevious has already moved, so the time cut off is not made up later.
  if (delta > *kFrameDeltaCeiling) {
    fx::kEffectFrameDelta.As<vdk::be_u32>()[0] = Word(image::kImageFloatF514);
  } else if (zero > delta) {
    *fx::kEffectFrameDelta = zero;
  }
}

// The latch follows the request unless a linked spawn holds it; each change empties the pool.
void FollowParticleMode() {
  // Reduced to a bool so that any nonzero request matches a latch of 1; comparing raw words would
  // empty the pool on every pass for a request of 2.
  const bool requested = *kParticleModeRequest != 0;
  const uint32_t latch = *kParticleModeLatch;
  if (*fx::kLinkSpawnedFlag != 0) return;
  if (requested == (latch != 0)) return;
  *kParticleModeLatch = requested ? 1u : 0u;
  *fx::kParticleCount = 0;
  *fx::kMarkedParticleCount = 0;
}

void AdvanceCountdown() {
  // A signed byte that counts up: 8 becomes 9, then 9 goes to 0 and the count rests. A negative
  // start such as -2 reaches 0 after two passes.
  const auto value = static_cast<int8_t>(uint8_t{*kEffectCountdown});
  if (value == 0) return;
  const auto next = static_cast<int8_t>(value + 1);
  *kEffectCountdown = static_cast<uint8_t>(next == kCountdownEnd ? 0 : next);
}

void RunListsAndBehaviours(uint32_t view) {
  fx::kUpdateEffectLists();
  *fx::kCurrentParticleTexture = 0;
  fx::kDrawFadeEffectList(view);
  classes::kStepEffectClassInstances();
  *fx::kCurrentParticleTexture = 0;
  classes::kDrawEffectClassInstances(view);
  // Reaping comes before updating, so a behaviour that finishes in this update is still there for
  // the draw below and is reaped in a later pass.
  kReapFinishedEffectBehaviours();
  kUpdateEffectBehaviours();
  *fx::kCurrentParticleTexture = 0;
  kDrawEffectBehaviours(view);
  passes::kBeginDebugLinePass(view);  // the view's effect layer
  fx::kDrawEffectStrips(view);
}

using Record = vdk::GuestPtr<fx::ParticleRecord>;

// The ending tests of one record. Each is written as "survives only when ordered the other way",
// so a NaN in any tested value (the limit, the age, the height, the alpha) ends the record.
bool RecordEnds(Record record, uint32_t flags) {
  bool ended = false;
  const float zero = *image::kZero;
  if ((flags & kParticleAgeLimited) != 0) {
    const float age = *fx::kEffectTime - record->birth_time;
    if (!(age <= record->param)) ended = true;
  } else if ((flags & kParticleCountdown) != 0) {
    // The decrement is stored, so the tests must run once per record and pass. A param of 2 goes
    // to 1, then 0, and ends the record on the third pass at -1. A height flag on the same record
    // compares against the lowered value.
    const float left = record->param - *image::kOne;
    record->param = left;
    if (!(left >= zero)) ended = true;
  }
  if ((flags & kParticleAboveLimit) != 0) {
    if (!(record->position.z <= record->param)) ended = true;
  } else if ((flags & kParticleBelowLimit) != 0) {
    if (!(record->position.z >= record->param)) ended = true;
  }
  if (!(record->alpha > zero)) ended = true;
  return ended;
}

// The material animation of one record: its inputs set, its texture kept for the grouped draw.
void AnimateRecordMaterial(Record record, uint32_t flags) {
  *geometry::kSequenceEnded = 0;
  if ((flags & kParticleRunOn) == 0) *geometry::kSequenceHoldLast = 1;
  const auto speed = fx::ParticleType(flags) == kFixedSpeedParticleKind
                         ? image::kOne
                         : record.Field(&fx::ParticleRecord::size_scale);
  geometry::kAnimationRateFactor.As<vdk::be_u32>()[0] = Word(speed);
  *geometry::kSequencedAnimation = (flags & kParticleUnsequenced) == 0 ? 1 : 0;
  *geometry::kSequenceTime = static_cast<float>(uint32_t{record->stamp});
  // The animation settings are globals, so they are written anew for each record before this call.
  // UpdateParticles reads kSequenceEnded straight afterwards, before the next record clears it.
  record->draw_key = geometry::kUpdateMaterialAndGetTexture(record->material);
  record->drawn_flag = 0;
  *geometry::kSequenceHoldLast = 0;
}

// The chance of an ending record to spawn effect 68 at its position along its direction.
void MaybeSpawnOnEnding(Record record) {
  const float r = static_cast<float>(vdk::crt::Rand());
  const float x = r * *image::kImageFloat9E78;
  // One multiply-subtract: x times the scale, less the constant. A result of exactly 0 does not
  // spawn.
  const float y = static_cast<float>(
      vdk::ppc::MultiplySubtractSingle(x, *image::kRandomScale, *image::kImageFloat93C0));
  if (!(y > *image::kZero)) return;
  fx::kSpawnEffect(kEndingSpawnEffect, record.Field(&fx::ParticleRecord::position).address(),
                   record.Field(&fx::ParticleRecord::vector).address(),
                   static_cast<int32_t>(uint32_t{record->material}), *image::kOne);
}

void UpdateParticles() {
  for (uint32_t i = 0; i < fx::BoundedParticleCount(); ++i) {
    const Record record = fx::kParticlePool + i;
    const uint32_t flags = record->kind;
    const bool ended = RecordEnds(record, flags);
    AnimateRecordMaterial(record, flags);
    if (*geometry::kSequenceEnded == 0 && !ended && (flags & kParticleEnded) == 0) continue;
    if ((flags & kParticleEffectChance) != 0 && (flags & kParticleChanceArmed) != 0) {
      MaybeSpawnOnEnding(record);
    }
    // ORed into the record's current word rather than the copy in flags, so a bit changed since
    // that copy was taken is kept.
    record->kind = record->kind | kParticleEnded;
  }
}

}  // namespace

void RunEffectsFrame(uint32_t view) {
  vdk::guest::Enter(kRunEffectsFrame);
  RefreshFocusPosition();
  *kEffectViewWord = 0;
  passes::kSetEffectViewInverse(view);
  if (*fx::kSceneDriverActive == 0 && engine::game::kIsGamePaused() == 0 &&
      engine::game::kIsEngineHeld() == 0) {
    render::resources::kEmptyEffectDrawHook();
  }
  AdvanceClock();
  FollowParticleMode();
  AdvanceCountdown();
  RunListsAndBehaviours(view);

  // An empty pool, perhaps just emptied by the mode latch, skips the parity flip and the alpha
  // save; the trails are still drawn.
  if (*fx::kParticleCount == 0) {
    fx::kDrawEffectTrails(view);
    return;
  }
  *fx::kParticlePassParity = *fx::kParticlePassParity == 0 ? 1u : 0u;
  const float alpha = passes::kGetRenderAlpha();
  *geometry::kSequencedAnimation = 1;
  UpdateParticles();
  fx::kCompactParticlePool();
  *fx::kParticlePassActive = 1;
  *fx::kParticleDrawAuxWord = 0;
  if (*fx::kParticleCount != 0) {
    fx::DrawParticlesGroupedByKey(view, fx::kDrawParticleRecord.kAddress);
  }

  // Flushed before the words below are reset and the saved alpha is restored, so that queued
  // particles go out under the state they were queued with.
  passes::kFlushImmediateBatch();
  *geometry::kSequencedAnimation = 0;
  *fx::kParticleDrawAuxWord = 0;
  fx::kDrawEffectTrails(view);
  *fx::kParticlePassActive = 0;
  *fx::kParticleDrawAuxWord = 0;
  passes::kSetRenderAlpha(alpha);
  *fx::kSpawnContextWord = 0;
}
VDK_GUEST_FUNCTION(kRunEffectsFrame, RunEffectsFrame);

}  // namespace tavo::effects::behaviours
