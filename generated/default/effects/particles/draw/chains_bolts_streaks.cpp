// The particle shapes built on the line between two points: the glow chain (ten quads scrolling
// from the start towards the end), the bolt (five jittered beam segments) and the motion streak
// (a quad stretched over the last step's movement).
#include <cmath>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/random.h>

#include "effects/particles/draw/draw_internal.h"
#include "effects/particles/draw/draw_records.h"
#include "effects/particles/particles_records.h"
#include "effects/particles/particles_tuning.h"
#include "effects/particles/random_draws.h"
#include "effects/particles/vectors/vectors_api.h"
#include "render/passes/passes_api.h"

namespace tavo::effects::particles {

namespace {

namespace passes = render::passes;
using engine::transform::Vector3;
using vdk::guest::StackLocal;

ShapeVector Minus(const ShapeVector& a, const ShapeVector& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
ShapeVector Scaled(const ShapeVector& v, float k) {
  return {v.x * k, v.y * k, v.z * k};
}
float Length(const ShapeVector& v) {
  return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// The unit direction from start to end and the two axes across it, in guest locals.
struct CrossAxes {
  StackLocal<Vector3> u;
  StackLocal<Vector3> a;
  StackLocal<Vector3> b;
};
void BuildCrossAxes(CrossAxes& axes, const ShapeVector& d) {
  Store(*axes.u, Scaled(d, 1.0f / Length(d)));
  kPerpendicularVector(axes.u.address(), axes.a.address(), axes.b.address());
}

}  // namespace

void DrawGlowChain(vdk::GuestPtr<ParticleRecord> particle, uint32_t view) {
  ParticleRecord& p = *particle;
  const ShapeVector start = Load(p.position);
  const ShapeVector d = Minus(Load(p.vector), start);
  CrossAxes axes;
  BuildCrossAxes(axes, d);
  const ShapeVector step = Scaled(d, tuning::Value(tuning::kE6));
  const float phase = tuning::Value(tuning::kE19) * *kEffectTime;
  const float f = phase - std::trunc(phase);
  ShapeVector q = {start.x + f * step.x, start.y + f * step.y, start.z + f * step.z};
  vdk::crt::Rand();  // drawn and not used
  StackLocal<Vector3> centre;
  for (int k = 0; k < 10; ++k) {
    q.z = q.z + step.z;
    q.x = q.x + step.x;
    q.y = q.y + step.y;
    const float w = p.width;
    float size;
    float alpha;
    if (k < 5) {
      size = w * (1.0f + static_cast<float>(k) * tuning::Value(tuning::kE9));
      alpha = static_cast<float>(k) * tuning::Value(tuning::kChainAlphaStep);
    } else {
      const float t = static_cast<float>(k - 5);
      size = w * tuning::Value(tuning::kE2) - t * w * tuning::Value(tuning::kE9);
      alpha = tuning::Value(tuning::kChainFadeBase) - t * tuning::Value(tuning::kChainAlphaStep);
    }
    passes::kSetRenderAlpha(alpha);
    Store(*centre, q);
    DrawParticleAxisQuad(particle, view, centre.address(), axes.a.address(), axes.b.address(), size,
                         size);
  }
}

// The beams face the effect view the pass set, so the view is not passed on.
void DrawBolt(vdk::GuestPtr<ParticleRecord> particle, uint32_t /*view*/) {
  ParticleRecord& p = *particle;
  const ShapeVector start = Load(p.position);
  const ShapeVector d = Minus(Load(p.vector), start);
  CrossAxes axes;
  BuildCrossAxes(axes, d);
  const ShapeVector step = Scaled(d, tuning::Value(tuning::kE9));
  const float amp = Length(step) * tuning::Value(tuning::kE9);
  const float joint = Draw(tuning::Value(tuning::kJointWidthSpread), tuning::Value(tuning::kE28));
  const ShapeVector a_axis = Load(*axes.a);
  const ShapeVector b_axis = Load(*axes.b);
  const uint32_t material = p.material;
  const uint32_t frame = p.stamp;
  StackLocal<Vector3> from;
  StackLocal<Vector3> to;
  Store(*from, start);
  // The joints sit on the straight line from the start, one step apart, displaced across it; the
  // last one is not displaced, so the bolt ends five steps from the start.
  ShapeVector base = start;
  for (int k = 0; k < 5; ++k) {
    base = {base.x + step.x, base.y + step.y, base.z + step.z};
    float a = 0.0f;
    float b = 0.0f;
    float end_width = 0.0f;
    if (k < 4) {
      a = Draw(amp + amp, -amp);
      b = Draw(amp + amp, -amp);
      end_width = joint;
    }
    const ShapeVector point = {base.x + a_axis.x * a + b_axis.x * b,
                               base.y + a_axis.y * a + b_axis.y * b,
                               base.z + a_axis.z * a + b_axis.z * b};
    Store(*to, point);
    kDrawBeamSegment(from.address(), to.address(), material, p.width, static_cast<float>(frame),
                     k == 0 ? 0.0f : joint, 0, end_width);
    Store(*from, point);
  }
}

void DrawMotionStreak(vdk::GuestPtr<ParticleRecord> particle, uint32_t mode, uint32_t view) {
  ParticleRecord& p = *particle;
  const ShapeVector previous = Load(p.aux);
  ShapeVector d = Minus(Load(p.position), previous);
  if (mode == 6) d.z = 0.0f;
  StackLocal<Vector3> centre;
  Store(*centre, {previous.x + tuning::Value(tuning::kE7) * d.x,
                  previous.y + tuning::Value(tuning::kE7) * d.y,
                  previous.z + tuning::Value(tuning::kE7) * d.z});
  const float h2 = d.x * d.x + d.y * d.y;
  if (h2 < tuning::Value(tuning::kE23)) return;
  const float h = std::sqrt(h2);
  const float l = std::sqrt(h2 + d.z * d.z);
  p.width = l * tuning::Value(tuning::kE7);
  const float length = p.width;
  StackLocal<Vector3> along;
  StackLocal<Vector3> side;
  Store(*along, Scaled(d, 1.0f / l));
  // Modes 4 and 5 take the vertical movement, not x, as the side axis's second component.
  const float g = mode == 6 ? d.x : d.z;
  Store(*side, {-d.y * (1.0f / h), g * (1.0f / h), 0.0f});
  const uint32_t m = centre.address();
  if (mode == 6) {
    if (kParticleDrawWords->flat_streak_off != 0) return;
    DrawParticleAxisQuad(particle, view, m, side.address(), along.address(),
                         tuning::Value(tuning::kE25), length);
    return;
  }
  StackLocal<engine::transform::Vector4> cross;
  if (mode == 5) {
    DrawParticleAxisQuad(particle, view, m, side.address(), along.address(),
                         tuning::Value(tuning::kE26), length);
    kEffectCrossProduct(cross.address(), along.address(), side.address());
    DrawParticleAxisQuad(particle, view, m, cross.address(), along.address(),
                         tuning::Value(tuning::kE26), length);
    return;
  }
  kEffectCrossProduct(cross.address(), along.address(), side.address());
  const uint32_t first = kParticleDrawWords->streak_cross == 0 ? cross.address() : side.address();
  DrawParticleAxisQuad(particle, view, m, first, along.address(), tuning::Value(tuning::kE6),
                       length);
}

}  // namespace tavo::effects::particles
