// The particle shapes that move while they are drawn: the whirls (a helix of ribbon quads from the
// top ring down, anchored or drifting) and the ripple strip (a flat parallelogram that slides
// along its direction, fading in and then out).
#include <cmath>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/crt/math.h>

#include "effects/particles/draw/draw_internal.h"
#include "effects/particles/draw/draw_records.h"
#include "effects/particles/particles_records.h"
#include "effects/particles/particles_tuning.h"
#include "effects/particles/random_draws.h"
#include "render/passes/passes_api.h"

namespace tavo::effects::particles {

namespace {

namespace passes = render::passes;
using engine::transform::Vector3;
using vdk::guest::StackLocal;

// Type 20 takes the anchored branches of DrawWhirl; type 22, which DrawByKind sends there too,
// takes the drifting ones.
constexpr uint32_t kAnchoredWhirl = 20;

// The four corners of one quad in guest locals, in the order the renderer takes them.
struct QuadCorners {
  StackLocal<Vector3> c1;
  StackLocal<Vector3> c2;
  StackLocal<Vector3> c3;
  StackLocal<Vector3> c4;
  // The corners must run round the outline, one long edge and then the opposite edge backwards, as
  // both callers pass them.
  void Draw(uint32_t view, uint32_t material, const ShapeVector& a, const ShapeVector& b,
            const ShapeVector& c, const ShapeVector& d) {
    Store(*c1, a);
    Store(*c2, b);
    Store(*c3, c);
    Store(*c4, d);
    kDrawQuadCorners(view, c1.address(), c2.address(), c3.address(), c4.address(), material);
  }
};

}  // namespace

// Draws the helix from the stored state and only then advances that state by one frame delta, so
// the change shows at the next draw, and a second call in the same frame advances it again.
void DrawWhirl(vdk::GuestPtr<ParticleRecord> particle, uint32_t type, uint32_t view) {
  ParticleRecord& p = *particle;
  const float theta = p.vector.x;
  float radius = p.width;
  const float ribbon = p.height;
  float alpha = p.alpha;
  const float rings_field = p.axis2.y;
  int32_t rings = vdk::ppc::ConvertToInt32TowardZero(rings_field);
  // Divides by the untruncated ring field, while the loop counts the truncated one: alpha 0.8 and
  // a field of 4.0 give quads at 0.8, 0.6, 0.4 and 0.2. With a field of 0 the quotient is
  // meaningless, but rings is then 0 as well and the loop does not run.
  const float alpha_step = alpha / rings_field;
  const bool anchored = type == kAnchoredWhirl;

  float cx;
  float cy;
  float z0;
  float spacing;
  float rise;
  float angle_step;
  if (anchored) {
    const ShapeVector anchor = Load(kParticleDrawWords->whirl_anchor);
    cx = anchor.x;
    cy = anchor.y;
    // An anchored whirl uses the particle's z as an offset from the anchor's height; the
    // particle's x and y play no part.
    z0 = anchor.z + p.position.z;
    spacing = p.vector.z * tuning::Value(tuning::kE6);
    rise = tuning::Value(tuning::kWhirlRiseA);
    angle_step = tuning::Value(tuning::kWhirlAngleStepA);
  } else {
    cx = p.position.x;
    cy = p.position.y;
    z0 = p.position.z;
    spacing = p.vector.z * tuning::Value(tuning::kWhirlDrop);
    rise = tuning::Value(tuning::kWhirlRiseB);
    angle_step = tuning::Value(tuning::kWhirlAngleStepB);
  }

  // This is the rim point at theta itself. The loop starts one angle step further on and keeps
  // each previous point, so neighbouring quads share an edge and the ribbon stays joined.
  ShapeVector top = {cx + vdk::crt::Sinf(theta) * radius, cy + vdk::crt::Cosf(theta) * radius,
                     z0 + (theta * rise) * spacing};
  float ring_angle = theta - angle_step;
  const float lowest = p.axis2.x;
  const uint32_t material = p.material;
  QuadCorners quad;
  // The ring count is data and the angle step may not shrink the angle: both bounded.
  for (int32_t drawn = 0; !(ring_angle < lowest) && rings != 0 && drawn < kMaxWhirlRings; ++drawn) {
    const ShapeVector old_top = top;
    top.z = top.z - spacing;
    top.x = cx + vdk::crt::Sinf(ring_angle) * radius;
    top.y = cy + vdk::crt::Cosf(ring_angle) * radius;
    // Applied after the new rim point is set, so both ends of the first quad use the stored width
    // and the radius change starts with the second quad.
    if (!anchored) radius = radius + tuning::Value(tuning::kE9);
    passes::kSetRenderAlpha(alpha);
    quad.Draw(view, material, top, old_top, {old_top.x, old_top.y, old_top.z - ribbon},
              {top.x, top.y, top.z - ribbon});
    alpha = alpha - alpha_step;
    ring_angle = ring_angle - angle_step;
    // A negative count does not meet the zero test here; the angle limit or kMaxWhirlRings ends
    // the loop instead. The unsigned subtraction keeps the lowest int32 value from overflowing.
    rings = static_cast<int32_t>(static_cast<uint32_t>(rings) - 1);
  }

  const float dt = *kEffectFrameDelta;
  if (anchored) {
    passes::kSetRenderAlpha(Draw(p.alpha, 0.0f));
    // The angle moves by the speed held before this frame's change: anchored, theta 1.0 with speed
    // 2.0 and a delta of 0.5 gives 2.0.
    const float speed = p.vector.y;
    p.vector.x = theta + speed * dt;
    p.vector.y = speed + dt * tuning::Value(tuning::kE24);
    p.width = p.width + p.width_rate * dt;
    return;
  }
  const float speed = p.vector.y;
  p.vector.y = speed + dt * tuning::Value(tuning::kS4);
  p.width = p.width + (dt * p.width_rate) * tuning::Value(tuning::kE24);
  p.vector.x = theta + (speed * dt) * tuning::Value(tuning::kE2);
  const ShapeVector wind = Load(kParticleDrawWords->wind);
  const float drift = p.size_scale;
  // The drift lasts, because DrawParticleRecordInView puts the stored position back only for types
  // 7, 8 and 11.
  p.position.x = p.position.x + (wind.x * drift) * dt;
  p.position.y = p.position.y + (wind.y * drift) * dt;
  p.position.z = p.position.z + (wind.z * drift) * dt;
}

void DrawRippleStrip(vdk::GuestPtr<ParticleRecord> particle, uint32_t view) {
  ParticleRecord& p = *particle;
  const ShapeVector origin = Load(p.position);
  const ShapeVector u = Load(p.vector);
  const float length = p.width;
  const float wide = p.height;
  // The horizontal direction turned by a quarter and scaled, so the strip is level across its
  // width: u (1, 0, 0), length 10 and wide 2 from the origin give corners (0, 0), (10, 0), (10, 2)
  // and (0, 2). Nothing normalises u, so its length scales both sides.
  const ShapeVector w = {-u.y * wide, u.x * wide, wide * 0.0f};
  const ShapeVector far = {origin.x + u.x * length, origin.y + u.y * length,
                           origin.z + u.z * length};
  passes::kSetRenderAlpha(p.alpha);
  QuadCorners quad;
  quad.Draw(view, p.material, origin, far, {far.x + w.x, far.y + w.y, far.z + w.z},
            {origin.x + w.x, origin.y + w.y, origin.z + w.z});

  const float dt = *kEffectFrameDelta;
  const float speed = p.axis2.x;
  p.position.x = p.position.x + u.x * speed * dt;
  p.position.y = p.position.y + u.y * speed * dt;
  // The second component of axis2 is the phase: exactly 1.0 while fading in, any other value while
  // fading out.
  if (p.axis2.y != 1.0f) {
    const float alpha = p.alpha - dt * tuning::Value(tuning::kE29);
    if (alpha > 0.0f) {
      p.alpha = alpha;
    } else {
      p.alpha = 0.0f;
      // The function returns nothing, so it must set the flag itself; DrawParticleRecordInView
      // then draws this particle no more.
      p.kind = p.kind | kExpiredFlag;
    }
    return;
  }
  const float alpha = p.alpha + dt * tuning::Value(tuning::kRippleFadeIn);
  const float target = p.axis2.z;
  if (alpha < target) {
    p.alpha = alpha;
  } else {
    // Reaching the target clamps the alpha and switches the phase: 0.45 plus 0.1 against a target
    // of 0.5 stores 0.5, and the next draw begins the fade out.
    p.axis2.y = 0.0f;
    p.alpha = target;
  }
}

}  // namespace tavo::effects::particles
