// The particle drawing's composite shapes and the renderer calls they share.
#pragma once

#include <cstdint>

#include <vdk/guest/pointer.h>

#include "effects/particles/particles_records.h"
#include "engine/transform/transform_records.h"
#include "render/passes/passes_api.h"

namespace tavo::effects::particles {

// A vector in host registers while a shape is built.
struct ShapeVector {
  float x;
  float y;
  float z;
};
inline ShapeVector Load(const engine::transform::Vector3& v) {
  return {v.x, v.y, v.z};
}
inline void Store(engine::transform::Vector3& v, const ShapeVector& f) {
  v.x = f.x;
  v.y = f.y;
  v.z = f.z;
}

// The renderer's routines under the names the drawing gives them: the quad spanned by two axes,
// the beam between two points (flag 1: opaque middle, fading ends; 0: one quad), the sprite-sheet
// billboard facing the viewer, the camera-facing billboard of the default sprite, the flat quad of
// draw mode 1, and the quad through four corners.
inline constexpr auto kDrawAxisQuad = render::passes::kDrawMaterialOrientedQuad;
inline constexpr auto kDrawBeamSegment = render::passes::kAddMaterialBeam;
inline constexpr auto kDrawFacingSprite = render::passes::kAddSpriteSheetBillboard;
inline constexpr auto kDrawDefaultSprite = render::passes::kDrawTimedMaterialBillboard;
inline constexpr auto kDrawModeOneSprite = render::passes::kDrawTimedMaterialFlatQuad;
inline constexpr auto kDrawQuadCorners = render::passes::kQueueMaterialQuad;

// Rings of one whirl drawn at most per draw, whatever its ring count and angle limit say.
inline constexpr int32_t kMaxWhirlRings = 512;

// The quad around centre spanned by the axes a and b (guest addresses) scaled by width and height,
// with the particle's material and frame word; true when the renderer asks to stop the particle.
bool DrawParticleAxisQuad(vdk::GuestPtr<ParticleRecord> particle, uint32_t view, uint32_t centre,
                          uint32_t a, uint32_t b, float width, float height);

// The composite shapes; each is reached only for a live particle with a material.
void DrawGlowChain(vdk::GuestPtr<ParticleRecord> particle, uint32_t view);
void DrawBolt(vdk::GuestPtr<ParticleRecord> particle, uint32_t view);
void DrawMotionStreak(vdk::GuestPtr<ParticleRecord> particle, uint32_t mode, uint32_t view);
void DrawWhirl(vdk::GuestPtr<ParticleRecord> particle, uint32_t type, uint32_t view);
void DrawRippleStrip(vdk::GuestPtr<ParticleRecord> particle, uint32_t view);

}  // namespace tavo::effects::particles
