// The immediate material state: the material an immediate draw uses, the render flags in effect
// for it, its packed vertex colour and the two colour vectors of the shaders, whether the draw
// is translucent, and the material colours applied to a mesh's vertex colours.
#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "engine/memory/memory_api.h"
#include "image_constants.h"
#include "render/core/core_records.h"
#include "render/geometry/geometry_api.h"
#include "render/geometry/geometry_records.h"
#include "render/passes/colour_bytes.h"
#include "render/passes/passes_api.h"
#include "render/passes/passes_records.h"
#include "render/resources/resources_records.h"

namespace tavo::render::passes {

namespace {

using core::RenderContext;
using geometry::Material;
using resources::TextureRecord;

// Render flags (+8): keep the context's current material.
constexpr uint32_t kKeepCurrentMaterial = 0x100;
// Effective flags (+0xC): full colour and alpha; the alpha goes to the colour vectors.
constexpr uint32_t kFullColour = geometry::kMaterialRenderIgnoreAlpha;
constexpr uint32_t kAlphaToVectors = 0x04000000;
// Texture flags: its colour replaces the render alpha's tint; its alpha is the vectors'; it has
// no alpha of its own.
constexpr uint32_t kTextureKeepsMaterialColour = 0x200;
constexpr uint32_t kTextureAlphaVectors = 0x20;
// A stage-0 texture word of 1 counts as none.
constexpr uint32_t kNoTextureMarker = 1;
constexpr uint32_t kMemoryChannel = 1;

RenderContext& Context() {
  return *vdk::GuestPtr<RenderContext>(*core::kRenderContextPointer);
}

// The common first steps: the material (the context's when the flags keep it, else the default,
// made current), the merged flags and the material's animation. 0 when there is no material.
uint32_t SelectImmediateMaterial(RenderContext& r) {
  uint32_t material = r.draw_material;
  if ((r.render_mask & kKeepCurrentMaterial) == 0 || material == 0) {
    material = *kDefaultImmediateMaterial;
    r.draw_material = material;
  }
  // Without any material there are no flags to merge nor colours to take.
  if (material == 0) return 0;
  r.render_flags = vdk::GuestPtr<Material>(material)->render_flags & r.render_mask;
  geometry::kUpdateMaterialAnimation(material);
  return material;
}

// The stage-0 texture record, 0 for none (a word of 1 marks none as well: there is no record to
// read at such an address).
uint32_t StageTexture(const Material& m) {
  const uint32_t texture = m.stages[0].texture.get().address();
  return texture == kNoTextureMarker ? 0 : texture;
}

bool IsTranslucentBlend(uint8_t mode) {
  return mode == 0 || mode == 1 || mode == 3 || mode == 5;
}

void MoveWord(vdk::be_f32& to, const vdk::be_f32& from) {
  vdk::guest::At<vdk::be_u32>(vdk::guest::AddressOf(&to)) =
      vdk::guest::At<vdk::be_u32>(vdk::guest::AddressOf(&from)).get();
}

// The four floats of a colour vector, by index.
vdk::GuestPtr<vdk::be_f32> Components(const engine::transform::Vector4& v) {
  return vdk::GuestPtr<vdk::be_f32>(vdk::guest::AddressOf(&v));
}

}  // namespace

void PrepareImmediateMaterial() {
  vdk::guest::Enter(kPrepareImmediateMaterial);
  RenderContext& r = Context();
  const uint32_t material = SelectImmediateMaterial(r);
  if (material == 0) return;
  geometry::kApplyMaterialImmediateStates();
  const Material& m = *vdk::GuestPtr<Material>(material);
  const uint32_t flags = r.render_flags;
  uint32_t colour;
  float h;
  if ((flags & kFullColour) != 0) {
    colour = 0xFFFFFFFFu;
    h = *image::kOne;
  } else {
    const float alpha = r.render_alpha;
    if (alpha > float{*image::kOpaqueRenderAlpha}) {
      colour = 0xFFFFFFFFu;
      h = *image::kHalf;
    } else {
      colour = ColourByte(alpha) << 24 | PackColourRgb(m.colour_a[0], m.colour_a[1], m.colour_a[2]);
      h = alpha * float{*image::kHalf};
    }
  }
  const uint32_t texture = StageTexture(m);
  const auto texture_flags = [&] { return uint32_t{vdk::guest::At<TextureRecord>(texture).flags}; };
  if (texture != 0 && (texture_flags() & kTextureKeepsMaterialColour) != 0) {
    colour = (colour & 0xFF000000u) | PackColourRgb(m.colour_a[0], m.colour_a[1], m.colour_a[2]);
  }
  r.packed_colour = colour;
  const vdk::GuestPtr<vdk::be_f32> a = Components(r.colour_vector_a);
  const vdk::GuestPtr<vdk::be_f32> b = Components(r.colour_vector_b);
  const vdk::GuestPtr<vdk::be_f32> light = Components(r.light_colour);
  for (uint32_t i = 0; i < 4; ++i) {
    MoveWord(b[i], m.colour_b[i]);
    a[i] = vdk::ppc::Fmadd(light[i], m.colour_b[i], m.colour_a[i]);
  }
  if ((flags & kFullColour) != 0) {
    MoveWord(a[3], *image::kOne);
    MoveWord(b[3], *image::kZero);
  } else if ((flags & kAlphaToVectors) != 0) {
    a[3] = h;
    MoveWord(b[3], *image::kZero);
  }
  if (texture != 0 && (texture_flags() & kTextureAlphaVectors) != 0 &&
      (flags & kAlphaToVectors) != 0) {
    for (uint32_t i = 0; i < 4; ++i) {
      a[i] = h;
      MoveWord(b[i], *image::kZero);
    }
  }
  const float offset = *kColourVectorOffset;
  for (uint32_t i = 0; i < 3; ++i) {
    a[i] = float{a[i]} + offset;
    b[i] = float{b[i]} + offset;
  }
}
VDK_GUEST_FUNCTION(kPrepareImmediateMaterial, PrepareImmediateMaterial);

void ClassifyImmediateMaterial() {
  vdk::guest::Enter(kClassifyImmediateMaterial);
  RenderContext& r = Context();
  const uint32_t material = SelectImmediateMaterial(r);
  if (material == 0) return;
  const Material& m = *vdk::GuestPtr<Material>(material);
  const uint32_t texture = StageTexture(m);
  bool translucent = texture != 0 && vdk::guest::At<TextureRecord>(texture).loaded != 0 &&
                     IsTranslucentBlend(m.stages[0].blend_mode);
  if (!translucent && (r.render_flags & kFullColour) == 0) {
    translucent = float{r.render_alpha} < float{*image::kOpaqueRenderAlpha};
  }
  if (!translucent && r.scene != 0) {
    const uint32_t record = r.scene;
    const uint32_t cell = vdk::guest::At<vdk::be_u32>(record + 8);
    translucent = cell != 0 && vdk::guest::At<vdk::be_u32>(cell) != 0 &&
                  vdk::guest::At<vdk::be_u8>(record + 0xC) != 0;
  }
  if (translucent) r.draw_flags = r.draw_flags | core::kDrawDeferred;
}
VDK_GUEST_FUNCTION(kClassifyImmediateMaterial, ClassifyImmediateMaterial);

void ClassifyImmediateMaterialStage() {
  vdk::guest::Enter(kClassifyImmediateMaterialStage);
  RenderContext& r = Context();
  const uint32_t material = SelectImmediateMaterial(r);
  if (material == 0) return;
  const Material& m = *vdk::GuestPtr<Material>(material);
  const uint32_t texture = StageTexture(m);
  const bool textured = texture != 0 && vdk::guest::At<TextureRecord>(texture).loaded != 0;
  bool translucent = textured && IsTranslucentBlend(m.stages[0].blend_mode);
  if (!translucent) {
    if ((r.render_flags & kFullColour) != 0) return;
    translucent = float{r.render_alpha} < float{*image::kOpaqueRenderAlpha};
  }
  if (!translucent) return;
  r.draw_flags = r.draw_flags | core::kDrawDeferred;
  if (textured &&
      (vdk::guest::At<TextureRecord>(texture).flags & resources::kTextureFlagAlpha) == 0) {
    r.translucent_texture_flag = 1;
  }
}
VDK_GUEST_FUNCTION(kClassifyImmediateMaterialStage, ClassifyImmediateMaterialStage);

void SetDefaultImmediateMaterial(uint32_t /*unused_r3*/, uint32_t material) {
  vdk::guest::Enter(kSetDefaultImmediateMaterial);
  *kDefaultImmediateMaterial = material;
}
VDK_GUEST_FUNCTION(kSetDefaultImmediateMaterial, SetDefaultImmediateMaterial);

void ApplyMaterialColorsToVertices(uint32_t mesh, uint32_t colours) {
  vdk::guest::Enter(kApplyMaterialColorsToVertices);
  const resources::MeshRecord& record = vdk::guest::At<resources::MeshRecord>(mesh);
  const uint32_t vertex_count = static_cast<uint16_t>(int16_t{record.vertex_count});
  vdk::guest::StackLocal<vdk::be_u32> marks_cell;
  const uint32_t marks = engine::memory::kEngineAlloc(2 * vertex_count, kMemoryChannel);
  if (marks == 0) return;
  *marks_cell = marks;
  const vdk::GuestPtr<vdk::be_u16> mark(marks);
  for (uint32_t v = 0; v < vertex_count; ++v) mark[v] = 0;
  const int32_t part_count = record.entry_count;
  const vdk::GuestPtr<vdk::be_u16> kinds(record.entry_kinds);
  const vdk::GuestPtr<vdk::be_u32> parts(record.entries);
  for (int32_t p = 0; p < part_count; ++p) {
    if (kinds[p] != resources::kMeshEntryKindPart) continue;
    const resources::MeshPart& part = vdk::guest::At<resources::MeshPart>(parts[p]);
    const uint32_t material = part.material;
    if (geometry::kIsMaterialFlag4Set(material) == 0) continue;
    const Material& m = *vdk::GuestPtr<Material>(material);
    const int32_t count = static_cast<int16_t>(uint16_t{part.source_vertex_count});
    const vdk::GuestPtr<vdk::be_u16> indices(part.source_vertices);
    for (int32_t k = 0; k < count; ++k) {
      const uint32_t v = indices[k];
      // An index past the mesh's vertices has no mark nor colour of its own: left alone.
      if (v >= vertex_count || mark[v] != 0) continue;
      const vdk::GuestPtr<vdk::be_f32> colour(colours + 16 * v);
      for (uint32_t i = 0; i < 4; ++i) {
        colour[i] = float{colour[i]} * float{m.colour_b[i]} + float{m.colour_a[i]};
      }
      mark[v] = 1;
    }
  }
  engine::memory::kEngineFree(marks_cell.ptr(), kMemoryChannel);
}
VDK_GUEST_FUNCTION(kApplyMaterialColorsToVertices, ApplyMaterialColorsToVertices);

}  // namespace tavo::render::passes
