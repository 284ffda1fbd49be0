// The effects drawing pass of a view other than the first: the fade list, effect instances,
// behaviours, view layer and strip points, then the particles in groups of one draw key (in the
// order of each key's first record, one batch flush per group) and the trail triangles.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "effects/behaviours/behaviours_api.h"
#include "effects/classes/classes_api.h"
#include "effects/particles/draw/draw_api.h"
#include "effects/particles/particles_api.h"
#include "effects/particles/particles_records.h"
#include "effects/particles/views/views_api.h"
#include "engine/game/game_api.h"
#include "render/geometry/materials/material_animation_records.h"
#include "render/passes/passes_api.h"
#include "render/resources/device_objects_api.h"

namespace tavo::effects::particles {

namespace passes = render::passes;

void DrawParticlesGroupedByKey(uint32_t view, uint32_t draw_record) {
  uint32_t start = 0;
  // Each group draws at least its first record, so there are never more groups than records.
  for (uint32_t group = 0; group < kParticleCapacity; ++group) {
    const uint32_t key = kParticlePool[start].draw_key;
    passes::kFlushImmediateBatch();
    *kCurrentParticleTexture = key;
    if (BoundedParticleCount() <= start) return;
    bool found_next = false;
    for (uint32_t j = start; j < BoundedParticleCount(); ++j) {
      ParticleRecord& record = kParticlePool[j];
      if (record.draw_key == key) {
        vdk::guest::Call<ParticleRecordDrawSignature>(draw_record, j, view);
        kParticlePool[j].drawn_flag = 1;
      } else if (!found_next && record.drawn_flag == 0) {
        found_next = true;
        start = j;
      }
    }
    if (!found_next) return;
  }
}

void DrawEffectsPass(uint32_t view) {
  vdk::guest::Enter(kDrawEffectsPass);
  passes::kSetEffectViewInverse(view);
  if (*kEffectsActiveWord == 0 && engine::game::kIsGamePaused() == 0 && engine::game::kIsEngineHeld() == 0) {
    render::resources::kEmptyEffectDrawHook();
  }
  *kCurrentParticleTexture = 0;
  kDrawFadeEffectList(view);
  *kCurrentParticleTexture = 0;
  classes::kDrawEffectClassInstances(view);
  behaviours::kDrawEffectBehaviours(view);
  passes::kBeginDebugLinePass(view);  // the view's effect layer
  kDrawEffectStrips(view);
  if (*kParticleCount == 0) {
    kDrawEffectTrails(view);
    return;
  }

  const float alpha = passes::kGetRenderAlpha();
  *render::geometry::kSequencedAnimation = 1;
  *kParticlePassActive = 1;
  *kParticleDrawAuxWord = 0;
  const uint32_t in_use = BoundedParticleCount();
  for (uint32_t i = 0; i < in_use; ++i)
    kParticlePool[i].drawn_flag = 0;
  DrawParticlesGroupedByKey(view, kDrawParticleRecordInView.kAddress);

  passes::kFlushImmediateBatch();
  *render::geometry::kSequencedAnimation = 0;
  *kParticleDrawAuxWord = 0;
  kDrawEffectTrails(view);
  *kParticlePassActive = 0;
  *kParticleDrawAuxWord = 0;
  passes::kSetRenderAlpha(alpha);
  *kSpawnContextWord = 0;
}
VDK_GUEST_FUNCTION(kDrawEffectsPass, DrawEffectsPass);

}  // namespace tavo::effects::particles
