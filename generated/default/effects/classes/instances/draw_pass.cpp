// The drawing pass of the effect instances for one view: all instances of a kind together,
// between the kind's BeginDraw and EndDraw, and within a kind one batch per material.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/memory_string.h>

#include "effects/classes/classes_api.h"
#include "effects/classes/instances/instances_api.h"
#include "effects/classes/instances/instances_internal.h"
#include "effects/classes/kinds/kind_forms.h"
#include "image_constants.h"
#include "render/passes/passes_api.h"

namespace tavo::effects::classes {

namespace {

using instances::KindEntryAt;
using instances::LiveCount;

// Batches of one pass at most: every batch draws a record not drawn before, or ends its kind
// unless draw routines created records; a bound keeps routines that clear the drawn words of
// drawn records from holding the pass for ever.
constexpr uint32_t kMaxBatches = 4 * kEffectInstanceCapacity;

// The kind's drawn flag; a kind outside the table (a record overwritten with a wild kind)
// counts as drawn, so its records are never drawn.
bool KindDrawn(uint32_t kind) {
  return kind >= kEffectKindCount || kEffectKindDrawnFlags[kind] != 0;
}

void CallBatchRoutine(uint32_t routine, uint32_t view) {
  if (routine != 0) vdk::guest::Call<EffectKindBatchSignature>(routine, view);
}

// One batch of kind from first: the records of kind not yet drawn that share the material of
// the first of them. Returns whether a further batch of the kind is due.
bool DrawBatch(uint32_t kind, uint32_t first, uint32_t view) {
  bool started = false;
  uint32_t key = 0;
  uint32_t skip_marker = LiveCount();
  for (uint32_t i = first; i < LiveCount(); ++i) {
    const vdk::GuestPtr<EffectInstance> record = kEffectInstanceTable + i;
    if (record->kind != kind || record->drawn != 0) continue;
    bool draw = true;
    if (!started) {
      CallBatchRoutine(KindEntryAt(kind).begin_draw, view);
      key = record->material;
      started = true;
    } else if (record->material != key) {
      draw = false;
      skip_marker = i;
    }
    *kParticleSpawnFactor = float(record->particle_factor);
    if (!draw) continue;
    if (const uint32_t routine = record->draw; routine != 0) {
      vdk::guest::Call<EffectKindRoutineSignature>(routine, record.address());
    }
    record->drawn = 1;
  }
  if (started) CallBatchRoutine(KindEntryAt(kind).end_draw, view);
  return skip_marker != LiveCount();
}

}  // namespace

void DrawEffectInstances(uint32_t view) {
  vdk::guest::Enter(kDrawEffectInstances);
  *kCurrentEffectView = view;
  const float saved_alpha = render::passes::kGetRenderAlpha();
  vdk::crt::Memset(kEffectKindDrawnFlags.address(), 0, kEffectKindCount);
  for (uint32_t i = 0; i < LiveCount(); ++i) (kEffectInstanceTable + i)->drawn = 0;

  uint32_t batches = 0;
  for (;;) {
    uint32_t first = 0;
    while (first < LiveCount() && KindDrawn((kEffectInstanceTable + first)->kind)) ++first;
    if (first >= LiveCount()) break;
    const uint32_t kind = (kEffectInstanceTable + first)->kind;
    kEffectKindDrawnFlags[kind] = 1;
    while (batches < kMaxBatches) {
      ++batches;
      if (!DrawBatch(kind, first, view)) break;
    }
  }

  render::passes::kFlushImmediateBatch();
  *kParticleSpawnFactor = float(*image::kOne);
  render::passes::kSetRenderAlpha(saved_alpha);
}
VDK_GUEST_FUNCTION(kDrawEffectInstances, DrawEffectInstances);

}  // namespace tavo::effects::classes
