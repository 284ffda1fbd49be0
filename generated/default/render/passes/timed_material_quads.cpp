// Effect sprites whose frame animation runs from a time the caller gives and plays once: oriented
// quads drawn at once and billboards and flat quads appended to the immediate batch; a
// translucent one while effects are not drawn directly is recorded as a deferred primitive. Each
// answers whether the animation ran past its last frame.
#include <vdk/guest/guest.h>

#include "render/context/context_api.h"
#include "render/core/core_records.h"
#include "render/geometry/geometry_api.h"
#include "render/geometry/geometry_records.h"
#include "render/geometry/materials/material_animation_records.h"
#include "render/passes/effect_primitive_records.h"
#include "render/passes/effect_quads_internal.h"
#include "render/passes/passes_api.h"
#include "resource/mesh/vertex_constants/vertex_constants_api.h"

namespace tavo::render::passes {
namespace {

// Every flag but 0x8 and 0x400.
constexpr uint32_t kTimedFlagsMask = ~uint32_t{0x408};
constexpr uint32_t kTranslucentBit = 0x8000;
constexpr uint32_t kDeferredBillboardKind = 1;
constexpr uint32_t kDeferredOrientedKind = 2;

// The common opening: the animation follows the caller's time and plays once; the material is
// current. Answers the render flags to restore.
uint32_t OpenTimed(uint32_t material, float time) {
  *geometry::kSequencedAnimation = 1;
  *geometry::kSequenceHoldLast = 1;
  *geometry::kSequenceEnded = 0;
  core::RenderContext& context = CurrentContext();
  context.draw_material = material;
  *geometry::kSequenceTime = time;
  return context.render_mask;
}

// The common closing: answers the animation's finished flag.
uint32_t CloseTimed(uint32_t saved_flags) {
  core::RenderContext& context = CurrentContext();
  context.timed_draw_word = 0;
  context.render_mask = saved_flags;
  const uint32_t finished = *geometry::kSequenceEnded;
  ReleaseAnimation();
  return finished;
}

// The material's render flags (0 for a missing material, which has none).
uint32_t MaterialFlags(uint32_t material) {
  return material != 0 ? uint32_t{vdk::GuestPtr<geometry::Material>(material)->render_flags} : 0u;
}

// Translucent while effects are not drawn directly: the quad is recorded, not drawn.
bool Deferred() {
  return (CurrentContext().draw_flags & kTranslucentBit) != 0 && *kEffectImmediateDrawFlag == 0;
}
bool Translucent() {
  return (CurrentContext().draw_flags & kTranslucentBit) != 0;
}

float UnsignedTime(uint32_t time) {
  return static_cast<float>(static_cast<double>(time));
}

}  // namespace

uint32_t DrawMaterialOrientedQuad(uint32_t centre, uint32_t material, float half_a, float half_b,
                                  uint32_t /*unused*/, int64_t start_time, uint32_t a, uint32_t b) {
  vdk::guest::Enter(kDrawMaterialOrientedQuad);
  const uint32_t saved = OpenTimed(material, static_cast<float>(static_cast<double>(start_time)));
  core::RenderContext& context = CurrentContext();
  context.render_mask = saved & kTimedFlagsMask;
  kPrepareImmediateMaterial();
  context.translucent_texture_flag = 1;
  context.timed_draw_word = 1;
  if (Deferred()) {
    kQueueDeferredBillboard(kDeferredOrientedKind, centre, material, half_a, half_b, a, b,
                            context.packed_colour);
  } else {
    if (Translucent()) {
      context::kOpenInstanceLightList();
      geometry::kApplyMaterialRenderStates();
    }
    kDrawOrientedQuad(centre, 0, 0, context.packed_colour, a, b, half_a, half_b);
  }
  return CloseTimed(saved);
}
VDK_GUEST_FUNCTION(kDrawMaterialOrientedQuad, DrawMaterialOrientedQuad);

uint32_t DrawColoredMaterialOrientedQuad(uint32_t centre, uint32_t material, float half_a,
                                         float half_b, uint32_t /*unused*/, int64_t start_time,
                                         uint32_t a, uint32_t b, uint32_t colour) {
  vdk::guest::Enter(kDrawColoredMaterialOrientedQuad);
  const uint32_t saved = OpenTimed(material, static_cast<float>(static_cast<double>(start_time)));
  core::RenderContext& context = CurrentContext();
  context.render_flags = MaterialFlags(material);
  context.render_mask = context.render_flags;
  context.translucent_texture_flag = 1;
  context.timed_draw_word = 1;
  if (Deferred()) {
    kQueueDeferredBillboard(kDeferredOrientedKind, centre, material, half_a, half_b, a, b, colour);
  } else {
    geometry::kApplyImmediateMaterialStates();
    kDrawOrientedQuad(centre, 0, 0, colour, a, b, half_a, half_b);
  }
  return CloseTimed(saved);
}
VDK_GUEST_FUNCTION(kDrawColoredMaterialOrientedQuad, DrawColoredMaterialOrientedQuad);

uint32_t DrawTimedMaterialBillboard(uint32_t centre, uint32_t material, float half_width,
                                    float half_height, uint32_t /*unused*/, uint32_t time) {
  vdk::guest::Enter(kDrawTimedMaterialBillboard);
  const uint32_t saved = OpenTimed(material, UnsignedTime(time));
  CurrentContext().render_mask = kTimedFlagsMask;
  kClassifyImmediateMaterial();
  CurrentContext().translucent_texture_flag = 1;
  AddBillboardQuad(centre, half_width, half_height);
  return CloseTimed(saved);
}
VDK_GUEST_FUNCTION(kDrawTimedMaterialBillboard, DrawTimedMaterialBillboard);

uint32_t DrawTimedColoredMaterialBillboard(uint32_t centre, uint32_t material, float half_width,
                                           float half_height, uint32_t /*unused*/, uint32_t time,
                                           uint32_t colour) {
  vdk::guest::Enter(kDrawTimedColoredMaterialBillboard);
  const uint32_t saved = OpenTimed(material, UnsignedTime(time));
  CurrentContext().render_mask = MaterialFlags(material);
  CurrentContext().translucent_texture_flag = 1;
  AddColoredBillboardQuad(centre, half_width, half_height, colour);
  return CloseTimed(saved);
}
VDK_GUEST_FUNCTION(kDrawTimedColoredMaterialBillboard, DrawTimedColoredMaterialBillboard);

uint32_t DrawTimedMaterialFlatQuad(uint32_t centre, uint32_t material, float half_x, float half_y,
                                   uint32_t /*unused*/, uint32_t time) {
  vdk::guest::Enter(kDrawTimedMaterialFlatQuad);
  const uint32_t saved = OpenTimed(material, UnsignedTime(time));
  core::RenderContext& context = CurrentContext();
  context.render_mask = saved & kTimedFlagsMask;
  context.render_flags = context.render_mask;
  context.translucent_texture_flag = 1;
  context.timed_draw_word = 1;
  kPrepareImmediateMaterial();
  if (Deferred()) {
    kQueueDeferredBillboard(kDeferredBillboardKind, centre, material, half_x, half_y, 0, 0,
                            context.packed_colour);
  } else {
    if (Translucent()) {
      context::kOpenInstanceLightList();
      resource::mesh::kUploadWorldViewProjection();
      geometry::kApplyImmediateMaterialStates();
    }
    AddAxisAlignedQuad(centre, half_x, half_y, context.packed_colour);
  }
  return CloseTimed(saved);
}
VDK_GUEST_FUNCTION(kDrawTimedMaterialFlatQuad, DrawTimedMaterialFlatQuad);

}  // namespace tavo::render::passes
