// The draw-state set-ups of a submitted mesh part: the part's material recorded with its
// effective flags and its animation advanced, then either the immediate states or, for a draw that
// must wait as translucent, only the deferral bit of the render context's draw flags.
#include <vdk/guest/guest.h>

#include "render/core/core_records.h"
#include "render/geometry/geometry_api.h"
#include "render/geometry/material_states/material_state_internal.h"

namespace tavo::render::geometry {

namespace {

// The draw material's effective flags (its render flags under the context's mask) and its
// animation step; returns the material, 0 when the context holds none.
vdk::GuestPtr<Material> BeginPartDraw(core::RenderContext& context) {
  const vdk::GuestPtr<Material> material = state::DrawMaterial();
  if (material.address() == 0) return material;
  context.render_flags = material->render_flags & context.render_mask;
  kUpdateMaterialAnimation(material.address());
  return material;
}

// Scatter and shaded parts apply their own device states when drawn: here only the deferral and,
// for a draw made now, the material draw parameters.
void SetUpOwnStatesDraw(core::RenderContext& context) {
  const vdk::GuestPtr<Material> material = BeginPartDraw(context);
  if (material.address() == 0) return;
  const vdk::GuestPtr<MaterialStage> stage = state::BeginStageZero();
  const vdk::GuestPtr<resources::TextureRecord> texture(stage->texture.get().address());
  const bool has_texture = texture.address() != 0 && texture->loaded != 0;
  if (state::BlendsAsTranslucent(context, has_texture, stage->blend_mode)) {
    context.draw_flags = context.draw_flags | core::kDrawDeferred;
    return;
  }
  kComputeMaterialDrawParams();
}

}  // namespace

void SetUpPartDrawState() {
  vdk::guest::Enter<"SetUpPartDrawState">();
  core::RenderContext& context = *core::kRenderContextPointer->get();
  if (BeginPartDraw(context).address() == 0) return;
  ApplyMaterialImmediateStates();
}

void SetUpScatterDrawState() {
  vdk::guest::Enter<"SetUpScatterDrawState">();
  SetUpOwnStatesDraw(*core::kRenderContextPointer->get());
}

void SetUpShadedDrawState() {
  vdk::guest::Enter<"SetUpShadedDrawState">();
  SetUpOwnStatesDraw(*core::kRenderContextPointer->get());
}

}  // namespace tavo::render::geometry
