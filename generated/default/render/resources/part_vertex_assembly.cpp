// One GPU vertex of a static part, made from a triangle corner: lead slot, position, normal,
// colour A, colour B and the texture-coordinate slots, packed in that order as big-endian words.
#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "render/geometry/geometry_records.h"
#include "render/resources/part_geometry_api.h"

namespace tavo::render::resources {

namespace {

// These sizes fix the vertex layout for both StaticVertexStride and AssembleCorner, so a change to
// an element must reach the two together or the written bytes no longer match the stride.
constexpr uint32_t kLeadSlotBytes = 8;
constexpr uint32_t kPointBytes = 12;
constexpr uint32_t kTexSlotBytes = 8;
constexpr uint32_t kMaxStageSources = 4;
// Bit of the material's first word: the part's vertex colours are made opaque.
constexpr uint32_t kMaterialOpaqueVertexColour = 0x4000000;

// The mesh flag forces a normal even when the state does not ask for one. The stride, the range
// check and the assembly all ask here, which keeps them in agreement.
bool HasNormal(vdk::GuestPtr<MeshRecord> mesh, uint32_t flags) {
  return (flags & kInputNormal) != 0 || (mesh->mesh_flags & kMeshFlagAllNormals) != 0;
}
// Three different inputs share one four-byte colour, so any of them alone reserves it.
bool HasColourA(uint32_t flags) {
  return (flags & (kInputVertexColour | kInputShadeAlpha | kInputColourA)) != 0;
}

// Texture slots: one per layer, or with stage coordinates one per material stage (the material's
// four at most).
uint32_t TexSlotCount(vdk::GuestPtr<MeshPart> part, uint32_t flags) {
  if ((flags & kInputStageTexCoords) == 0) {
    const int16_t d = part->layer_count;
    return d > 0 ? static_cast<uint32_t>(d) : 0;
  }
  const vdk::GuestPtr<geometry::Material> material(part->material);
  // Without a material there are no stage slots, so loops bounded by this count never reach
  // SlotLayer's read of the material.
  if (!material) return 0;
  const uint32_t stages = material->stage_count;
  return stages < geometry::kMaterialStageCount ? stages : geometry::kMaterialStageCount;
}

// A missing channel counts as full intensity. Selected directly it leaves the product alone;
// selected inverted it gives 1 - 1 = 0 and turns the whole shade byte to 0.
float ChannelValue(vdk::GuestPtr<MeshRecord> mesh, int16_t p, uint32_t i) {
  const vdk::GuestPtr<ShadeChannels> shade(mesh->shade);
  if (!shade) return kShadeUnit;
  const uint32_t channel = shade->channel[i];
  if (channel == 0) return kShadeUnit;
  return vdk::guest::At<vdk::be_f32>(channel + 4u * static_cast<uint32_t>(p));
}

// Moves raw 32-bit words, so float bit patterns arrive unchanged. The byte count must be a
// multiple of 4.
void CopyWords(uint32_t to, uint32_t from, uint32_t bytes) {
  for (uint32_t k = 0; k < bytes; k += 4)
    vdk::guest::At<vdk::be_u32>(to + k) = static_cast<uint32_t>(vdk::guest::At<vdk::be_u32>(from + k));
}

// The tex_coords index (unsigned 16-bit) of corner c in the layer.
uint16_t TexIndexAt(const CornerAssembly& a, uint32_t layer, uint32_t c) {
  const uint32_t corners = 3u * static_cast<uint32_t>(static_cast<int32_t>(a.part->triangle_count));
  // Indices are stored layer after layer, one per corner. With 2 triangles (6 corners), layer 1,
  // corner 4 is entry 1 x 6 + 4 = 10, at byte 20.
  return vdk::guest::At<vdk::be_u16>(a.part->corner_tex_coords + 2u * (layer * corners + c));
}

// The layer of texture slot j, or -1 when the slot stays unwritten.
int32_t SlotLayer(const CornerAssembly& a, uint32_t flags, uint32_t j) {
  if ((flags & kInputStageTexCoords) == 0) return static_cast<int32_t>(j);
  const vdk::GuestPtr<geometry::Material> material(a.part->material);
  const uint32_t s = material->stages[j].stage_option;
  const int16_t d = a.part->layer_count;
  // Two stages may name the same layer; a stage option of 4 or more, or one beyond the part's
  // layers, names none.
  return (s < kMaxStageSources && static_cast<int32_t>(s) < d) ? static_cast<int32_t>(s) : -1;
}

}  // namespace

uint8_t ShadeByte(vdk::GuestPtr<MeshRecord> mesh, int16_t p, uint32_t selection) {
  float v = kShadeUnit;
  bool first = true;
  for (uint32_t i = 0; i < 4; ++i) {
    if ((selection >> (2 * i + 1) & 1) == 0) continue;
    const float ch = ChannelValue(mesh, p, i);
    const float factor = (selection >> (2 * i) & 1) != 0 ? ch : kShadeUnit - ch;
    v = first ? factor : factor * v;
    first = false;
  }
  const float scaled = v * kShadeColourScale;
  return static_cast<uint8_t>(vdk::ppc::ConvertToInt32TowardZero(scaled));
}

// For example, position, normal, colour A and two texture slots take 12 + 12 + 4 + 16 = 44 bytes,
// and a lead slot makes it 52.
uint32_t StaticVertexStride(vdk::GuestPtr<MeshRecord> mesh, vdk::GuestPtr<MeshPart> part,
                            vdk::GuestPtr<PartRenderState> state) {
  const uint32_t flags = state->input_flags;
  uint32_t stride = (flags & kInputLeadSlot) != 0 ? kLeadSlotBytes : 0;
  stride += kPointBytes;
  if (HasNormal(mesh, flags)) stride += kPointBytes;
  if (HasColourA(flags)) stride += 4;
  if ((flags & kInputColourB) != 0) stride += 4;
  return stride + kTexSlotBytes * TexSlotCount(part, flags);
}

// AssembleCorner does not check its indices, so this has to pass for the same assembly first. A
// part without triangles passes at once, as no corner is read.
uint32_t PartCornersInRange(const CornerAssembly& a) {
  const int32_t t = a.part->triangle_count;
  if (t <= 0) return 1;
  const uint32_t corners = 3u * static_cast<uint32_t>(t);
  const uint32_t flags = a.state->input_flags;
  if (a.mesh->positions.get().address() == 0 || a.part->corner_positions == 0) return 0;
  if (HasNormal(a.mesh, flags) && a.mesh->normals.get().address() == 0) return 0;
  const int32_t vertex_count = a.mesh->vertex_count;
  const uint32_t slots = TexSlotCount(a.part, flags);
  const uint32_t tex_count = a.part->tex_coord_count;
  bool reads_tex_coords = false;
  // The texture arrays are required only if some slot resolves to a layer; a part whose stages
  // name none may lack them.
  for (uint32_t j = 0; j < slots; ++j) reads_tex_coords |= SlotLayer(a, flags, j) >= 0;
  if (reads_tex_coords && (a.part->corner_tex_coords == 0 || a.part->tex_coords == 0)) return 0;
  for (uint32_t c = 0; c < corners; ++c) {
    const int16_t p = static_cast<int16_t>(
        static_cast<uint16_t>(vdk::guest::At<vdk::be_u16>(a.part->corner_positions + 2u * c)));
    // The index is taken as signed 16-bit, so stored values from 0x8000 up are negative and
    // refused.
    if (p < 0 || p >= vertex_count) return 0;
    for (uint32_t j = 0; j < slots; ++j) {
      const int32_t layer = SlotLayer(a, flags, j);
      if (layer < 0) continue;
      if (TexIndexAt(a, static_cast<uint32_t>(layer), c) >= tex_count) return 0;
    }
  }
  return 1;
}

void AssembleCorner(const CornerAssembly& a, uint32_t c, uint32_t vertices, uint32_t indices,
                    uint32_t map) {
  const uint32_t flags = a.state->input_flags;
  const int16_t d = a.part->layer_count;  // none or fewer: rows of one entry
  // With two layers a row is 3 entries or 6 bytes, so corner 5 starts at byte 30. Entry 0 holds
  // the source vertex, entry layer + 1 that layer's texture index.
  const uint32_t row = map + 2u * c * (static_cast<uint32_t>(d > 0 ? d : 0) + 1);
  const uint16_t p_bits = vdk::guest::At<vdk::be_u16>(a.part->corner_positions + 2u * c);
  const int16_t p = static_cast<int16_t>(p_bits);
  vdk::guest::At<vdk::be_u16>(row) = p_bits;
  if (indices != 0) vdk::guest::At<vdk::be_u16>(indices + 2u * c) = static_cast<uint16_t>(c);

  const uint32_t start = vertices + c * a.stride;
  const uint32_t end = start + a.stride;
  uint32_t w = start;
  // The lead slot is only stepped over; its 8 bytes are not written here.
  if ((flags & kInputLeadSlot) != 0) w += kLeadSlotBytes;
  const uint32_t point = 12u * static_cast<uint32_t>(p);
  // The write position advances even when an element does not fit, so later elements keep their
  // offsets and nothing spills into the next vertex.
  if (w + kPointBytes <= end) CopyWords(w, vdk::GuestPtr<engine::transform::Vector3>(a.mesh->positions).address() + point, kPointBytes);
  w += kPointBytes;
  if (HasNormal(a.mesh, flags)) {
    if (w + kPointBytes <= end) CopyWords(w, vdk::GuestPtr<engine::transform::Vector3>(a.mesh->normals).address() + point, kPointBytes);
    w += kPointBytes;
  }
  if (HasColourA(flags)) {
    // Opaque white remains when colour A is wanted but no colour array is given.
    uint32_t colour = 0xFFFFFFFF;
    if ((flags & kInputVertexColour) != 0 && a.colours != 0) {
      colour = vdk::guest::At<vdk::be_u32>(a.colours + 4u * static_cast<uint32_t>(p));
      const uint32_t material = a.part->material;
      if (material != 0 && (vdk::guest::At<vdk::be_u32>(material) & kMaterialOpaqueVertexColour) != 0)
        colour |= 0xFF000000;
    }
    if ((flags & kInputShadeAlpha) != 0) {
      // Shade alpha comes last and replaces the alpha byte, including one the material has just
      // made opaque.
      const uint32_t alpha = ShadeByte(a.mesh, p, a.state->shade_mix_a & 0xFF);
      colour = (colour & 0x00FFFFFF) | alpha << 24;
    }
    if (w + 4 <= end) vdk::guest::At<vdk::be_u32>(w) = colour;
    w += 4;
  }
  if ((flags & kInputColourB) != 0) {
    // The mix word's lowest byte selects red, then green, blue and alpha upwards, while the packed
    // colour holds alpha, red, green, blue from the top byte down.
    const uint32_t mix = a.state->colour_mix_b;
    const uint32_t red = ShadeByte(a.mesh, p, mix & 0xFF);
    const uint32_t green = ShadeByte(a.mesh, p, mix >> 8 & 0xFF);
    const uint32_t blue = ShadeByte(a.mesh, p, mix >> 16 & 0xFF);
    const uint32_t alpha = ShadeByte(a.mesh, p, mix >> 24);
    if (w + 4 <= end)
      vdk::guest::At<vdk::be_u32>(w) = alpha << 24 | red << 16 | green << 8 | blue;
    w += 4;
  }
  const uint32_t slots = TexSlotCount(a.part, flags);
  for (uint32_t j = 0; j < slots; ++j, w += kTexSlotBytes) {
    const int32_t layer = SlotLayer(a, flags, j);
    // An unresolved slot still takes its 8 bytes, because the loop step advances the write
    // position.
    if (layer < 0) continue;
    const uint16_t t = TexIndexAt(a, static_cast<uint32_t>(layer), c);
    // The map entry is recorded even when the coordinates themselves would pass the stride.
    vdk::guest::At<vdk::be_u16>(row + 2u * (static_cast<uint32_t>(layer) + 1)) = t;
    if (w + kTexSlotBytes <= end)
      CopyWords(w, a.part->tex_coords + 8u * static_cast<uint32_t>(t), kTexSlotBytes);
  }
}

}  // namespace tavo::render::resources
