// The mesh emitters' particles: the start at the first draw (anchor, emission, pre-warm), the
// emission of one particle from eight draws of the shared random generator, the update step and
// the billboard drawing.
#include <cstring>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/crt/random.h>

#include "engine/game/engine_state_records.h"
#include "engine/game/game_records.h"
#include "engine/objects/lists/engine_lists_records.h"
#include "engine/objects/objects_kinds_records.h"
#include "render/geometry/geometry_records.h"
#include "render/parameters/mesh_emitters_api.h"
#include "render/passes/passes_api.h"

namespace tavo::render::parameters {

using vdk::GuestPtr;

namespace {

// With a warm-up step of 0.02 this makes two seconds, as long as the longest life (alpha near 1
// fading at 0.5 a second). The first drawn frame thus shows particles of mixed ages instead of one
// burst at the anchor.
inline constexpr uint32_t kPrewarmUpdates = 100;
// The animation time the billboards are drawn at.
inline constexpr uint32_t kBillboardTime = 1;

GuestPtr<MeshEmitter> Emitter(uint32_t address) { return GuestPtr<MeshEmitter>(address); }

// The emitter's particles; none when it has no particle array, so that nothing is written or
// drawn through a null array.
uint32_t ParticleCount(const MeshEmitter& emitter) {
  return emitter.particles.get().address() == 0 ? 0 : kMeshParticleCount;
}

uint32_t ParticleAddress(const MeshEmitter& emitter, uint32_t index) {
  // Particles lie 48 bytes apart, so index 3 is 144 bytes into the array. Callers take the index
  // from a loop bounded by ParticleCount, which keeps a null array out of this sum.
  return emitter.particles.get().address() + index * static_cast<uint32_t>(sizeof(MeshParticle));
}

// R × spread, narrowed, times the random scale, plus the addend (fused).
float DrawPlus(float spread, float addend) {
  const float product = static_cast<float>(vdk::crt::Rand()) * spread;
  // The result lies between addend and addend + spread: a random fraction of 0.5 with spread 0.5
  // and addend 0.5 gives 0.75.
  return vdk::ppc::Fmadd(product, *kEmitterRandomScale, addend);
}
// The same minus the offset.
float DrawMinus(float spread, float offset) {
  const float product = static_cast<float>(vdk::crt::Rand()) * spread;
  // A spread of twice the offset centres the result on zero: with 8 and 4, a fraction of 0.25
  // gives -2 and 0.75 gives 2.
  return vdk::ppc::Fmsub(product, *kEmitterRandomScale, offset);
}

// A float moved as its word (its bits kept).
void CopyWord(vdk::be_f32& to, const vdk::be_f32& from) { std::memcpy(&to, &from, sizeof to); }

}  // namespace

void SubtractVector3InPlace(uint32_t a, uint32_t b) {
  vdk::guest::Enter<"SubtractVector3InPlace">();
  const GuestPtr<vdk::be_f32> x(a);
  const GuestPtr<vdk::be_f32> y(b);
  // Three components are changed; a fourth one behind them, such as a w, is left alone.
  for (int i = 0; i < 3; ++i) x[i] = static_cast<float>(x[i]) - static_cast<float>(y[i]);
}

void SpawnMeshParticle(uint32_t emitter, uint32_t particle) {
  vdk::guest::Enter<"SpawnMeshParticle">();
  const MeshEmitterConstants& k = *kMeshEmitterConstants;
  const MeshEmitter& e = *Emitter(emitter);
  MeshParticle& p = *GuestPtr<MeshParticle>(particle);
  // The draws come from a shared generator, so their order decides which field gets which number,
  // and adding or moving one shifts the values of those after it.
  p.velocity[0] = DrawMinus(k.velocity_spread_xy, k.velocity_offset_xy);
  p.velocity[1] = DrawMinus(k.velocity_spread_xy, k.velocity_offset_xy);
  CopyWord(p.unread_28, *kEmitterFloor);
  p.velocity[2] = DrawPlus(k.velocity_spread_z, k.velocity_base_z);
  // The anchor must be set before a particle is spawned. All four words are copied, then x and y
  // are jittered, so z and w start exactly at the anchor's.
  for (int i = 0; i < 4; ++i) CopyWord(p.position[i], e.anchor[i]);
  p.position[0] = static_cast<float>(p.position[0]) + DrawMinus(k.jitter_spread, k.jitter_offset);
  p.position[1] = static_cast<float>(p.position[1]) + DrawMinus(k.jitter_spread, k.jitter_offset);
  p.alpha = DrawPlus(k.alpha_spread, k.alpha_base);
  // alpha_base serves as both spread and addend, so 0.5 gives a rate from 0.5 to 1. A particle
  // with alpha 0.6 and rate 0.8 lasts 0.75 seconds.
  p.fade_rate = DrawPlus(k.alpha_base, k.alpha_base);
  p.size = DrawPlus(k.size_spread, k.size_base);
}

void UpdateMeshEmitter(uint32_t emitter, float step) {
  vdk::guest::Enter<"UpdateMeshEmitter">();
  if (*engine::game::kScriptPauseFlag != 0) return;  // the effects are frozen
  const MeshEmitterConstants& k = *kMeshEmitterConstants;
  const float nominal = *engine::game::kFrameTickLength;
  // A part that was not drawn for a while would otherwise fling its particles away in one large
  // step. With the factor at 4, a step of five frames becomes one frame, while exactly four frames
  // or zero pass unchanged. The factor is also the velocity offset, so changing that moves this
  // limit.
  if (step > static_cast<float>(k.velocity_offset_xy) * nominal ||
      step < static_cast<float>(*kEmitterFloor)) {
    step = nominal;
  }
  MeshEmitter& e = *Emitter(emitter);
  e.last_update = static_cast<float>(static_cast<uint32_t>(*engine::objects::kEngineClock));
  // With 0.25 and 8 the pull is twice the step: at 0.02 seconds, a particle one unit off the
  // anchor gains 0.04 of velocity towards it.
  const float pull = static_cast<float>(k.size_base) * (static_cast<float>(k.pull_factor) * step);
  const float rise = static_cast<float>(k.alpha_base) * step;
  const float shrink = step * static_cast<float>(k.shrink_rate);
  const float floor = *kEmitterFloor;
  const float anchor_x = e.anchor[0];
  const float anchor_y = e.anchor[1];
  const uint32_t count = ParticleCount(e);
  for (uint32_t i = 0; i < count; ++i) {
    MeshParticle& p = e.particles->particle[i];
    // The position moves by the old velocity, and the pull below then works from the new x and y.
    // The z axis has no pull, so its velocity keeps growing by rise.
    const float x = static_cast<float>(p.position[0]) + static_cast<float>(p.velocity[0]) * step;
    const float y = static_cast<float>(p.position[1]) + static_cast<float>(p.velocity[1]) * step;
    p.position[0] = x;
    p.position[1] = y;
    p.position[2] = static_cast<float>(p.position[2]) + static_cast<float>(p.velocity[2]) * step;
    p.velocity[2] = static_cast<float>(p.velocity[2]) + rise;
    p.velocity[0] = static_cast<float>(p.velocity[0]) + (anchor_x - x) * pull;
    p.velocity[1] = static_cast<float>(p.velocity[1]) + (anchor_y - y) * pull;
    // Fnmsub yields p.alpha - fade_rate * step, fused: alpha 0.8 at rate 0.75 over 0.02 seconds
    // becomes 0.785.
    const float alpha = vdk::ppc::Fnmsub(p.fade_rate, step, p.alpha);
    const float size = static_cast<float>(p.size) - shrink;
    p.alpha = alpha;
    p.size = size;
    // Written as a negated test so that a NaN in alpha or size also causes a respawn. The particle
    // is replaced in its own slot, which keeps the count constant, and first moves in the next
    // update.
    if (!(alpha > floor && size > floor)) {
      SpawnMeshParticle(emitter, ParticleAddress(e, i));
    }
  }
}

void StartMeshEmitter(uint32_t emitter, uint32_t position, uint32_t material) {
  vdk::guest::Enter<"StartMeshEmitter">();
  MeshEmitter& e = *Emitter(emitter);
  const GuestPtr<vdk::be_f32> at(position);
  // position supplies three floats, so w comes from the constant below. The anchor has to be
  // complete before the spawn loop, which copies it into each particle.
  for (int i = 0; i < 3; ++i) CopyWord(e.anchor[i], at[i]);
  CopyWord(e.anchor[3], *kEmitterAnchorW);
  geometry::MaterialStage& stage = vdk::guest::At<geometry::Material>(material).stages[0];
  // These writes go into the material itself, not a copy, so they stay in effect for whatever else
  // uses its first stage.
  CopyWord(stage.u_motion, *kEmitterFloor);
  CopyWord(stage.v_motion, *kEmitterFloor);
  CopyWord(stage.u_offset, *kEmitterFloor);
  CopyWord(stage.v_offset, *kEmitterFloor);
  const uint32_t count = ParticleCount(e);
  for (uint32_t i = 0; i < count; ++i) {
    SpawnMeshParticle(emitter, ParticleAddress(e, i));
  }
  for (uint32_t n = 0; n < kPrewarmUpdates; ++n) {
    UpdateMeshEmitter(emitter, kMeshEmitterConstants->prewarm_step);
  }
  e.pending_start = 0;
}

void DrawMeshEmitter(uint32_t emitter, uint32_t /*word*/, uint32_t material) {
  vdk::guest::Enter<"DrawMeshEmitter">();
  const MeshEmitter& e = *Emitter(emitter);
  const float aspect = kMeshEmitterConstants->quad_aspect;
  const uint32_t count = ParticleCount(e);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t particle = ParticleAddress(e, i);
    const MeshParticle& p = *GuestPtr<MeshParticle>(particle);
    // Alpha is passed as render state and not with the billboard, so it has to be set before each
    // particle's draw.
    passes::kSetRenderAlpha(static_cast<double>(static_cast<float>(p.alpha)));
    const float size = p.size;
    // position is the first field of MeshParticle, so the particle's address is also that of its
    // four position floats; keep it first. An aspect of 1 makes a particle of size 0.3 a 0.3 by
    // 0.3 quad.
    passes::kDrawTimedMaterialBillboard(particle, material, size, size * aspect, 0,
                                        kBillboardTime);
  }
}

}  // namespace tavo::render::parameters
