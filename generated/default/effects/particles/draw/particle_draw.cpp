// One particle drawn for a view: a display offset for the orbiting types, the render alpha and
// depth byte, then the drawing its type and draw mode choose; a renderer routine that answers
// non-zero ends the particle.
#include <cmath>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/math.h>

#include "effects/particles/draw/draw_api.h"
#include "effects/particles/draw/draw_internal.h"
#include "effects/particles/draw/draw_records.h"
#include "effects/particles/particles_records.h"
#include "effects/particles/particles_tuning.h"
#include "render/passes/passes_api.h"

namespace tavo::effects::particles {

namespace {

namespace passes = render::passes;

// The offset orbiting particles (types 7, 8 and 11) are shown at; zero for the others.
ShapeVector DisplayOffset(const ParticleRecord& p, uint32_t type, float now) {
  if (type == 7 || type == 11) {
    const float angle = (now - p.birth_time) * p.aux.z;
    const float s = p.aux.x * vdk::crt::Sinf(angle);
    const float c = p.aux.x * vdk::crt::Cosf(angle);
    return {s, c, s + c};
  }
  if (type == 8) {
    const float angle = (now - p.birth_time) * p.aux.z + p.vector.z;
    const float s = vdk::crt::Sinf(angle);
    const float c = vdk::crt::Cosf(angle);
    return {p.aux.x * s + p.aux.y * c, p.aux.x * c, p.aux.y * s};
  }
  return {0.0f, 0.0f, 0.0f};
}

void Expire(ParticleRecord& p) {
  p.kind = p.kind | kExpiredFlag;
}

// Mode 3: a quad turned to the horizontal velocity; a particle that no longer moves sideways ends.
void DrawVelocityQuad(vdk::GuestPtr<ParticleRecord> particle, uint32_t view) {
  const float vx = particle->vector.x;
  const float vy = particle->vector.y;
  const float h = std::sqrt(vx * vx + vy * vy);
  if (tuning::Value(tuning::kE21) > h) {
    Expire(*particle);
    return;
  }
  const float k = 1.0f / h;
  vdk::guest::StackLocal<engine::transform::Vector3> a;
  vdk::guest::StackLocal<engine::transform::Vector3> b;
  Store(*a, {-vy * k, vx * k, 0.0f});
  Store(*b, {-vx * k, -vy * k, 0.0f});
  if (DrawParticleAxisQuad(particle, view, vdk::guest::AddressOf(&particle->position), a.address(),
                           b.address(), particle->width, particle->height)) {
    Expire(*particle);
  }
}

// The drawing of a live particle with a material, first match of type and mode.
void DrawByKind(vdk::GuestPtr<ParticleRecord> particle, uint32_t type, uint32_t mode,
                uint32_t view) {
  ParticleRecord& p = *particle;
  const uint32_t centre = vdk::guest::AddressOf(&p.position);
  const uint32_t material = p.material;
  const uint32_t frame = p.stamp;
  const float frame_float = static_cast<float>(frame);
  bool stop = false;
  if (type == kOverlayType) {
    passes::kDrawScreenOverlay(centre, vdk::guest::AddressOf(&p.vector), material, view, p.alpha);
    if (kParticleDrawWords->keep_overlay == 0) Expire(p);
    return;
  }
  if (mode == 3) {
    DrawVelocityQuad(particle, view);
    return;
  }
  if (mode == 7) {
    kDrawBeamSegment(centre, vdk::guest::AddressOf(&p.vector), material, p.width, frame_float, 0.0f,
                     1, 0.0f);
    return;
  }
  if (mode == 8) {
    stop = kDrawFacingSprite(material, centre, p.width, p.height, frame_float) != 0;
  } else if (type == 32) {
    DrawGlowChain(particle, view);
    return;
  } else if (type == 25) {
    DrawBolt(particle, view);
    return;
  } else if (mode == 4 || mode == 5 || mode == 6) {
    DrawMotionStreak(particle, mode, view);
    return;
  } else if (type == 20 || type == 22) {
    DrawWhirl(particle, type, view);
    return;
  } else if (type == 23) {
    DrawRippleStrip(particle, view);
    return;
  } else if (mode == 2) {
    stop = DrawParticleAxisQuad(particle, view, centre, vdk::guest::AddressOf(&p.aux),
                                vdk::guest::AddressOf(&p.axis2), p.width, p.height);
  } else if (mode == 1) {
    stop = kDrawModeOneSprite(centre, material, p.width, p.height, view, frame) != 0;
  } else {
    const bool lift = (p.kind & kLiftFlag) != 0;
    const float z = p.position.z;
    if (lift) p.position.z = z + p.height;
    stop = kDrawDefaultSprite(centre, material, p.width, p.height, view, frame) != 0;
    if (lift) p.position.z = z;
  }
  if (stop) Expire(p);
}

}  // namespace

bool DrawParticleAxisQuad(vdk::GuestPtr<ParticleRecord> particle, uint32_t view, uint32_t centre,
                          uint32_t a, uint32_t b, float width, float height) {
  const uint32_t frame = particle->stamp;
  return kDrawAxisQuad(centre, particle->material, width, height, view, static_cast<int64_t>(frame),
                       a, b) != 0;
}

void DrawParticleRecordInView(uint32_t index, uint32_t view) {
  vdk::guest::Enter(kDrawParticleRecordInView);
  // An index past the pool names no particle.
  if (index >= kParticleCapacity) return;
  const vdk::GuestPtr<ParticleRecord> particle = kParticlePool + index;
  ParticleRecord& p = *particle;
  const uint32_t kind = p.kind;
  const uint32_t type = ParticleType(kind);
  const uint32_t mode = DrawMode(kind);

  // The offset is taken off again by putting the stored position back, so that a particle keeps
  // its exact position however often it is drawn.
  const ShapeVector stored = Load(p.position);
  const ShapeVector offset = DisplayOffset(p, type, *kEffectTime);
  p.position.x = p.position.x + offset.x;
  p.position.y = p.position.y + offset.y;
  p.position.z = p.position.z + offset.z;

  if (type == 33) p.alpha = p.vector.x * tuning::Value(tuning::kE11);
  kParticleDrawWords->depth_test = (kind & kNoDepthFlag) != 0 ? 0 : 1;
  *kParticleAnimSpeed = type == 12 ? 1.0f : static_cast<float>(p.size_scale);
  const float alpha = p.alpha;
  passes::kSetRenderAlpha(alpha > tuning::Value(tuning::kE11) ? tuning::Value(tuning::kE11)
                                                              : alpha);

  if (p.material != 0 && (p.kind & kExpiredFlag) == 0) DrawByKind(particle, type, mode, view);

  if (type == 7 || type == 8 || type == 11) Store(p.position, stored);
}
VDK_GUEST_FUNCTION(kDrawParticleRecordInView, DrawParticleRecordInView);

}  // namespace tavo::effects::particles
