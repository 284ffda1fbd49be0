// Drawing one mesh part from its GPU geometry: the plain draw in the applied material state,
// once or once per material pass, and the shaded draw with the part's own shader pair.
#include <cstddef>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/recording.h>
#include <vdkruntime/graphics/states.h>

#include "engine/scene/scene_drawing_records.h"
#include "render/context/draw_list_records.h"
#include "render/context/part_draws_api.h"
#include "render/core/core_records.h"
#include "render/core/device/device_records.h"
#include "render/geometry/geometry_api.h"
#include "render/geometry/geometry_records.h"
#include "render/geometry/state_cache/state_cache_records.h"
#include "render/parameters/mesh_emitters_api.h"
#include "render/parameters/parameters_records.h"
#include "render/passes/passes_api.h"
#include "render/passes/ripple/ripple_api.h"
#include "render/resources/resources_records.h"
#include "render/spatial/spatial_records.h"

namespace tavo::render::context {

namespace {

namespace g = vdk::graphics;
using resources::MeshPart;
using resources::PartGeometry;
using resources::PartRenderState;
using resources::VertexFormat;
using vdk::guest::At;

// The spatial meshes' triangle-list part is the part drawn here; its creator stores
// kEveryMaterialPass in its last word, the fixed pass.
static_assert(sizeof(MeshPart) == sizeof(spatial::TriangleListPart));
static_assert(offsetof(MeshPart, fixed_pass) == offsetof(spatial::TriangleListPart, lastWord));
static_assert(offsetof(MeshPart, geometry_cell) ==
              offsetof(spatial::TriangleListPart, renderCache));

// Bits of a material's first-stage flag word: the part has a ripple surface, a mesh emitter.
constexpr uint32_t kStagePassEffect = 0x1000;
constexpr uint32_t kStageParameterEffect = 0x4000;
// The shaded draw's pass-effect pixel shader and its replacement.
constexpr uint32_t kPassEffectPixelShader = 18;
constexpr uint32_t kPassEffectReplacementShader = 41;
// The material's four stages and its final pass are at most five passes; this only bounds the
// loop against a pass sequence that would not end.
constexpr int32_t kMaxMaterialPasses = 16;
// The stream mask of the device's stream-source set: stream 0.
constexpr uint32_t kStreamMask = 1;

core::RenderContext& Context() { return *core::kRenderContextPointer->get(); }

bool IsNone(uint32_t word) { return word == 0 || word == 0xFFFFFFFFu; }

// The part's GPU geometry, or null when its cell holds anything else (a render mesh holder).
PartGeometry* GeometryOf(const MeshPart& part) {
  const uint32_t cell = part.geometry_cell;
  if (!vdk::guest::Holds<PartGeometry>(cell)) return nullptr;
  PartGeometry& geometry = At<PartGeometry>(cell);
  return geometry.tag == resources::kPartGeometryTag ? &geometry : nullptr;
}

uint32_t FirstStageFlags(uint32_t material) {
  return vdk::guest::Holds<geometry::Material>(material)
             ? uint32_t{At<geometry::Material>(material).stages[0].stage_flags}
             : 0;
}

// The matrix of the render context's draw transform, 0 when there is none.
uint32_t DrawTransformMatrix() {
  const vdk::GuestPtr<engine::transform::Transform> t = Context().object_transform;
  return t.address() == 0 ? 0 : engine::transform::MatrixOf(t).address();
}

// The object refresh of the drawn node once its material's colours changed: what it refreshes is
// not known here, so nothing is refreshed.
void RefreshNodeAfterMaterialChange(uint32_t /*node*/) {}

// The part's registered effects, drawn with the draw transform; nothing without one.
void DrawPassEffect(uint32_t part) {
  const uint32_t matrix = DrawTransformMatrix();
  if (matrix != 0) passes::ripple::kStepAndDrawRippleSurfaceForPart(part, matrix);
}
void DrawParameterEffect(uint32_t part, uint32_t material) {
  const uint32_t matrix = DrawTransformMatrix();
  if (matrix != 0) {
    const uint32_t translation =
        matrix + static_cast<uint32_t>(12 * sizeof(vdk::be_f32));
    parameters::UpdateAndDrawMeshEmitter(0, translation, part, material);
  }
}

// The part's indices drawn from its geometry: a strip and then a list after it, or one list of
// every triangle. Each draw binds stream 0 (and the declaration, when asked) and the indices
// first. Nothing without a vertex format or an index buffer.
void DrawPartIndices(const MeshPart& part, const PartGeometry& geometry, bool declaration) {
  if (!vdk::guest::Holds<VertexFormat>(geometry.format) || IsNone(geometry.index_buffer)) return;
  const VertexFormat& format = At<VertexFormat>(geometry.format);
  const uint32_t device = *core::kRenderDevice;
  const auto draw = [&](uint32_t primitive, uint32_t start, uint32_t count) {
    if (count == 0) return;
    g::SetStreamSource(device, 0, geometry.vertex_buffer, 0, format.stride, kStreamMask);
    if (declaration) {
      g::SetVertexDeclaration(device, format.declaration);
      geometry::kRenderStateCache->vertex_declaration = format.declaration;
    }
    g::SetIndices(device, geometry.index_buffer);
    g::DrawIndexedVertices(device, primitive, 0, start, count);
  };
  if (part.strip_flag != 0) {
    const uint32_t strip = part.strip_index_count;
    draw(g::primitive::kTriangleStrip, 0, strip);
    draw(g::primitive::kTriangleList, strip, 3u * uint32_t{part.list_triangle_count});
  } else {
    draw(g::primitive::kTriangleList, 0,
         3u * static_cast<uint16_t>(int16_t{part.triangle_count}));
  }
}

}  // namespace

void DrawMeshPartPlain(uint32_t part_address) {
  vdk::guest::Enter(kDrawMeshPartPlain);
  geometry::InvalidateStateCache();
  if (!vdk::guest::Holds<MeshPart>(part_address)) return;
  const MeshPart& part = At<MeshPart>(part_address);
  PartGeometry* geometry = GeometryOf(part);
  const uint32_t material_address = Context().draw_material;
  if (geometry == nullptr || !vdk::guest::Holds<geometry::Material>(material_address)) return;
  const geometry::Material& material = At<geometry::Material>(material_address);
  if (material.stages[0].blend_mode == geometry::kStageNotApplied) return;
  g::SetPixelShader(*core::kRenderDevice, 0);
  geometry::kRenderStateCache->pixel_shader = 0;
  const int32_t fixed = part.fixed_pass;
  int32_t pass = fixed != resources::kEveryMaterialPass ? fixed : 0;
  if (geometry->word_4 != material.change_counter) {
    geometry->word_4 = material.change_counter;
    const uint32_t node = *engine::scene::kDrawItemNodeTag;
    if (node != 0) RefreshNodeAfterMaterialChange(node);
  }
  const uint32_t flags = FirstStageFlags(part.material);
  if (pass == 0 && (flags & kStagePassEffect) != 0) {
    DrawPassEffect(part_address);
  } else if (pass == 0 && (flags & kStageParameterEffect) != 0) {
    DrawParameterEffect(part_address, part.material);
  }
  for (int32_t drawn = 0; drawn < kMaxMaterialPasses; ++drawn) {
    DrawPartIndices(part, *geometry, false);
    if (fixed != resources::kEveryMaterialPass) return;
    pass += 1;
    if (geometry::ApplyNextMaterialPass(pass, part.geometry_cell) == 0) return;
  }
}

VDK_GUEST_FUNCTION(kDrawMeshPartPlain, DrawMeshPartPlain);

void DrawMeshPartShaded(uint32_t part_address) {
  vdk::guest::Enter(kDrawMeshPartShaded);
  Context().current_mesh_part = part_address;
  if (!vdk::guest::Holds<MeshPart>(part_address)) return;
  const MeshPart& part = At<MeshPart>(part_address);
  const uint32_t pair_address = part.render_state;
  // No shader pair: nothing to draw with.
  if (!vdk::guest::Holds<PartRenderState>(pair_address)) return;
  const PartRenderState& pair = At<PartRenderState>(pair_address);
  const uint32_t routine = pair.draw_routine;
  if (routine != 0 && vdk::guest::Call<uint32_t(uint32_t)>(routine, pair_address) == 1) return;
  const PartGeometry* geometry = GeometryOf(part);
  if (geometry == nullptr || IsNone(geometry->index_buffer)) return;
  const DrawListGlobals& globals = *kDrawListGlobals;
  if (globals.list2_pass_active != 0)
    geometry::ApplyDestAlphaAdditiveStates();
  else
    geometry::ApplyMaterial(pair_address);
  if (globals.list1_pass_active != 0) geometry::kApplyContextStateFlag();
  const uint32_t device = *core::kRenderDevice;
  geometry::RenderStateCache& cache = *geometry::kRenderStateCache;
  const parameters::RenderParameterBlocks& shaders = *parameters::kRenderParameterBlocks;
  uint32_t pixel_shader = pair.selector_b;
  g::SetPixelShader(device, pixel_shader);
  cache.pixel_shader = pixel_shader;
  const uint32_t vertex_shader = pair.selector_a;
  if (vertex_shader == shaders.vertex_shaders.slot[0]) return;
  g::SetVertexShader(device, vertex_shader);
  cache.vertex_shader = vertex_shader;
  const uint32_t flags = FirstStageFlags(part.material);
  const auto bind_declaration = [&] {
    if (!vdk::guest::Holds<VertexFormat>(geometry->format)) return;
    const uint32_t declaration = At<VertexFormat>(geometry->format).declaration;
    g::SetVertexDeclaration(device, declaration);
    cache.vertex_declaration = declaration;
  };
  if ((flags & kStagePassEffect) != 0) {
    if (pixel_shader == shaders.pixel_shaders.slot[kPassEffectPixelShader]) {
      pixel_shader = shaders.pixel_shaders.slot[kPassEffectReplacementShader];
      g::SetPixelShader(device, pixel_shader);
      cache.pixel_shader = pixel_shader;
    }
    bind_declaration();
    DrawPassEffect(part_address);
  } else if ((flags & kStageParameterEffect) != 0) {
    bind_declaration();
    DrawParameterEffect(part_address, part.material);
  } else {
    DrawPartIndices(part, *geometry, true);
  }
  if (globals.list2_pass_active != 0 && cache.depth_enable != 1) {
    g::SetRenderState(device, g::rs::kDepthEnable, 1);
    cache.depth_enable = 1;
  }
}

VDK_GUEST_FUNCTION(kDrawMeshPartShaded, DrawMeshPartShaded);

}  // namespace tavo::render::context
