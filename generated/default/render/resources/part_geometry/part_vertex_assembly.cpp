// One GPU vertex of a static part, made from a triangle corner: lead slot, position, normal,
// colour A, colour B and the texture-coordinate slots, packed in that order as big-endian words.
#include <cstring>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/ppc/fpu.h>

#include "render/geometry/geometry_records.h"
#include "render/resources/part_geometry_api.h"

namespace tavo::render::resources {

namespace {

constexpr uint32_t kLeadSlotBytes = 8;
constexpr uint32_t kPointBytes = 12;
constexpr uint32_t kTexSlotBytes = 8;
constexpr uint32_t kMaxStageSources = 4;
// Bit of the material's first word: the part's vertex colours are made opaque.
constexpr uint32_t kMaterialOpaqueVertexColour = 0x4000000;

bool HasNormal(vdk::GuestPtr<MeshRecord> mesh, uint32_t flags) {
  return (flags & kInputNormal) != 0 || (mesh->mesh_flags & kMeshFlagAllNormals) != 0;
}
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
  if (!material) return 0;
  const uint32_t stages = material->stage_count;
  return stages < geometry::kMaterialStageCount ? stages : geometry::kMaterialStageCount;
}

float ChannelValue(vdk::GuestPtr<MeshRecord> mesh, int16_t p, uint32_t i) {
  const vdk::GuestPtr<ShadeChannels> shade(mesh->shade);
  if (!shade) return kShadeUnit;
  const uint32_t channel = shade->channel[i];
  if (channel == 0) return kShadeUnit;
  return vdk::guest::At<vdk::be_f32>(channel + 4u * static_cast<uint32_t>(p));
}

// The host location of a guest address through a guest memory base read once per part: with
// kDirect, at base + address, which is where vdk::mem::Host puts every address below the
// physical view (the caller has checked once that all of its addresses lie there).
template <bool kDirect>
uint8_t* HostAt(uint8_t* base, uint32_t address) {
  return kDirect ? base + address : vdk::mem::Host(base, address);
}

// The record or field of type T at a guest address (the rule of vdk::guest::At).
template <typename T, bool kDirect = false>
T& At(uint8_t* base, uint32_t address) {
  return *reinterpret_cast<T*>(HostAt<kDirect>(base, address));
}

// Big-endian words copied as they lie, one word at a time in ascending order.
template <bool kDirect>
void CopyWords(uint8_t* base, uint32_t to, uint32_t from, uint32_t bytes) {
  for (uint32_t k = 0; k < bytes; k += 4) {
    uint32_t raw;
    std::memcpy(&raw, HostAt<kDirect>(base, from + k), sizeof raw);
    std::memcpy(HostAt<kDirect>(base, to + k), &raw, sizeof raw);
  }
}

// Whether the guest span [first, first + bytes), taken without wrapping, lies wholly below the
// physical view.
bool BelowPhysicalView(int64_t first, uint64_t bytes) {
  return first >= 0 && static_cast<uint64_t>(first) + bytes <= vdk::mem::kPhysicalViewStart;
}

// What every corner of one part reads from the mesh, part, state and material records, read once
// (each only where a corner would read it).
struct PartLayout {
  const CornerAssembly* a;
  uint32_t flags;
  uint32_t row_entries;
  uint32_t corner_positions;
  uint32_t positions;
  bool has_normal;
  uint32_t normals;
  bool has_colour_a;
  bool vertex_colour;  // colour A from the colour array
  bool opaque;         // the material makes the vertex colours opaque
  uint32_t shade_alpha_selection;
  uint32_t colour_mix_b;
  uint32_t slots;
  bool stage_slots;  // slot j reads layer stage_layer[j] (else layer j)
  int32_t stage_layer[geometry::kMaterialStageCount];
  bool reads_tex_coords;  // some slot has a layer
  uint32_t last_layer;     // the highest layer a slot has
  uint32_t layer_corners;  // corners per layer of corner_tex_coords
  uint32_t corner_tex_coords;
  uint32_t tex_coords;
};

// The layer of texture slot j, or -1 when the slot stays unwritten.
int32_t SlotLayer(vdk::GuestPtr<MeshPart> part, uint32_t flags, uint32_t j) {
  if ((flags & kInputStageTexCoords) == 0) return static_cast<int32_t>(j);
  const vdk::GuestPtr<geometry::Material> material(part->material);
  const uint32_t s = material->stages[j].stage_option;
  const int16_t d = part->layer_count;
  return (s < kMaxStageSources && static_cast<int32_t>(s) < d) ? static_cast<int32_t>(s) : -1;
}

int32_t LayerOfSlot(const PartLayout& l, uint32_t j) {
  return l.stage_slots ? l.stage_layer[j] : static_cast<int32_t>(j);
}

// The layout of the fields the corners read: with_vertex false for the range check, which reads
// only the indices.
PartLayout LayoutOf(const CornerAssembly& a, bool with_vertex) {
  PartLayout l{};
  l.a = &a;
  l.flags = a.state->input_flags;
  l.corner_positions = a.part->corner_positions;
  l.slots = TexSlotCount(a.part, l.flags);
  l.stage_slots = (l.flags & kInputStageTexCoords) != 0;
  for (uint32_t j = 0; j < l.slots; ++j) {
    const int32_t layer = SlotLayer(a.part, l.flags, j);
    if (l.stage_slots) l.stage_layer[j] = layer;
    if (layer < 0) continue;
    l.reads_tex_coords = true;
    if (static_cast<uint32_t>(layer) > l.last_layer) l.last_layer = static_cast<uint32_t>(layer);
  }
  if (l.reads_tex_coords) {
    l.layer_corners = 3u * static_cast<uint32_t>(static_cast<int32_t>(a.part->triangle_count));
    l.corner_tex_coords = a.part->corner_tex_coords;
    l.tex_coords = a.part->tex_coords;
  }
  if (!with_vertex) return l;
  const int16_t d = a.part->layer_count;  // none or fewer: rows of one entry
  l.row_entries = static_cast<uint32_t>(d > 0 ? d : 0) + 1;
  l.positions = vdk::GuestPtr<engine::transform::Vector3>(a.mesh->positions).address();
  l.has_normal = HasNormal(a.mesh, l.flags);
  if (l.has_normal) l.normals = vdk::GuestPtr<engine::transform::Vector3>(a.mesh->normals).address();
  l.has_colour_a = HasColourA(l.flags);
  if (l.has_colour_a) {
    l.vertex_colour = (l.flags & kInputVertexColour) != 0 && a.colours != 0;
    if (l.vertex_colour) {
      const uint32_t material = a.part->material;
      l.opaque = material != 0 &&
                 (vdk::guest::At<vdk::be_u32>(material) & kMaterialOpaqueVertexColour) != 0;
    }
    if ((l.flags & kInputShadeAlpha) != 0) l.shade_alpha_selection = a.state->shade_mix_a & 0xFF;
  }
  if ((l.flags & kInputColourB) != 0) l.colour_mix_b = a.state->colour_mix_b;
  return l;
}

// The tex_coords index (unsigned 16-bit) of corner c in the layer.
template <bool kDirect = false>
uint16_t TexIndexAt(const PartLayout& l, uint8_t* base, uint32_t layer, uint32_t c) {
  return At<vdk::be_u16, kDirect>(base, l.corner_tex_coords + 2u * (layer * l.layer_corners + c));
}

template <bool kDirect>
[[gnu::always_inline]] inline void AssembleOne(const PartLayout& l, uint8_t* base, uint32_t c,
                                               uint32_t vertices, uint32_t indices, uint32_t map) {
  const CornerAssembly& a = *l.a;
  const uint32_t row = map + 2u * c * l.row_entries;
  const uint16_t p_bits = At<vdk::be_u16, kDirect>(base, l.corner_positions + 2u * c);
  const int16_t p = static_cast<int16_t>(p_bits);
  At<vdk::be_u16, kDirect>(base, row) = p_bits;
  if (indices != 0) At<vdk::be_u16, kDirect>(base, indices + 2u * c) = static_cast<uint16_t>(c);

  const uint32_t start = vertices + c * a.stride;
  const uint32_t end = start + a.stride;
  uint32_t w = start;
  if ((l.flags & kInputLeadSlot) != 0) w += kLeadSlotBytes;
  const uint32_t point = 12u * static_cast<uint32_t>(p);
  if (w + kPointBytes <= end) CopyWords<kDirect>(base, w, l.positions + point, kPointBytes);
  w += kPointBytes;
  if (l.has_normal) {
    if (w + kPointBytes <= end) CopyWords<kDirect>(base, w, l.normals + point, kPointBytes);
    w += kPointBytes;
  }
  if (l.has_colour_a) {
    uint32_t colour = 0xFFFFFFFF;
    if (l.vertex_colour) {
      colour = At<vdk::be_u32, kDirect>(base, a.colours + 4u * static_cast<uint32_t>(p));
      if (l.opaque) colour |= 0xFF000000;
    }
    if ((l.flags & kInputShadeAlpha) != 0) {
      const uint32_t alpha = ShadeByte(a.mesh, p, l.shade_alpha_selection);
      colour = (colour & 0x00FFFFFF) | alpha << 24;
    }
    if (w + 4 <= end) At<vdk::be_u32, kDirect>(base, w) = colour;
    w += 4;
  }
  if ((l.flags & kInputColourB) != 0) {
    const uint32_t mix = l.colour_mix_b;
    const uint32_t red = ShadeByte(a.mesh, p, mix & 0xFF);
    const uint32_t green = ShadeByte(a.mesh, p, mix >> 8 & 0xFF);
    const uint32_t blue = ShadeByte(a.mesh, p, mix >> 16 & 0xFF);
    const uint32_t alpha = ShadeByte(a.mesh, p, mix >> 24);
    if (w + 4 <= end) At<vdk::be_u32, kDirect>(base, w) = alpha << 24 | red << 16 | green << 8 | blue;
    w += 4;
  }
  for (uint32_t j = 0; j < l.slots; ++j, w += kTexSlotBytes) {
    const int32_t layer = LayerOfSlot(l, j);
    if (layer < 0) continue;
    const uint16_t t = TexIndexAt<kDirect>(l, base, static_cast<uint32_t>(layer), c);
    At<vdk::be_u16, kDirect>(base, row + 2u * (static_cast<uint32_t>(layer) + 1)) = t;
    if (w + kTexSlotBytes <= end)
      CopyWords<kDirect>(base, w, l.tex_coords + 8u * static_cast<uint32_t>(t), kTexSlotBytes);
  }
}

// Whether the corner indices of corners 0 to count - 1 (positions and each slot's layer) lie
// below the physical view.
bool IndicesBelowPhysicalView(const PartLayout& l, uint32_t count) {
  const uint64_t n = count;
  return BelowPhysicalView(l.corner_positions, 2 * n) &&
         (!l.reads_tex_coords ||
          BelowPhysicalView(l.corner_tex_coords, 2 * (uint64_t{l.last_layer} * l.layer_corners + n)));
}

// Whether every address the corners 0 to count - 1 can reach lies below the physical view: their
// corner indices, the vertices, index entries and map rows they write, and every source element
// a 16-bit index can name (from -32768 for the signed position indices).
bool AllBelowPhysicalView(const PartLayout& l, uint32_t count, uint32_t vertices,
                          uint32_t indices, uint32_t map) {
  constexpr int64_t kSigned = 32768, kUnsigned = 65536;
  const uint64_t n = count;
  if (!IndicesBelowPhysicalView(l, count) || !BelowPhysicalView(map, 2 * n * l.row_entries) ||
      (indices != 0 && !BelowPhysicalView(indices, 2 * n)) ||
      !BelowPhysicalView(vertices, n * l.a->stride) ||
      !BelowPhysicalView(int64_t{l.positions} - kPointBytes * kSigned, kPointBytes * kUnsigned))
    return false;
  if (l.has_normal &&
      !BelowPhysicalView(int64_t{l.normals} - kPointBytes * kSigned, kPointBytes * kUnsigned))
    return false;
  if (l.has_colour_a && l.vertex_colour &&
      !BelowPhysicalView(int64_t{l.a->colours} - 4 * kSigned, 4 * kUnsigned))
    return false;
  return !l.reads_tex_coords || BelowPhysicalView(l.tex_coords, kTexSlotBytes * kUnsigned);
}

// 1 when every corner's source vertex lies below vertex_count and every texture index a slot
// reads below tex_count, else 0.
template <bool kDirect>
uint32_t CornerIndicesInRange(const PartLayout& l, uint8_t* base, uint32_t corners,
                              int32_t vertex_count, uint32_t tex_count) {
  for (uint32_t c = 0; c < corners; ++c) {
    const int16_t p = static_cast<int16_t>(
        static_cast<uint16_t>(At<vdk::be_u16, kDirect>(base, l.corner_positions + 2u * c)));
    if (p < 0 || p >= vertex_count) return 0;
    for (uint32_t j = 0; j < l.slots; ++j) {
      const int32_t layer = LayerOfSlot(l, j);
      if (layer < 0) continue;
      if (TexIndexAt<kDirect>(l, base, static_cast<uint32_t>(layer), c) >= tex_count) return 0;
    }
  }
  return 1;
}

// Whether the arrays the corners read lie in committed memory (mesh data comes from level files):
// the corner indices for every corner, and the source arrays for every index the range check lets
// through (vertex_count points, normals and shade channel floats; tex_count coordinate pairs).
bool SourcesHeld(const PartLayout& l, const CornerAssembly& a, uint32_t corners,
                 int32_t vertex_count, uint32_t tex_count) {
  using vdk::guest::HoldsBytes;
  const uint64_t vertices = vertex_count > 0 ? static_cast<uint64_t>(vertex_count) : 0;
  if (!HoldsBytes(l.corner_positions, 2ull * corners)) return false;
  if (l.reads_tex_coords &&
      (!HoldsBytes(l.corner_tex_coords, 2ull * (uint64_t{l.last_layer} * l.layer_corners + corners)) ||
       !HoldsBytes(l.tex_coords, uint64_t{kTexSlotBytes} * tex_count)))
    return false;
  if (vertices == 0) return true;
  if (!HoldsBytes(a.mesh->positions.get().address(), kPointBytes * vertices)) return false;
  if (HasNormal(a.mesh, l.flags) &&
      !HoldsBytes(a.mesh->normals.get().address(), kPointBytes * vertices))
    return false;
  if ((l.flags & (kInputShadeAlpha | kInputColourB)) != 0 && a.mesh->shade != 0) {
    if (!vdk::guest::Holds<ShadeChannels>(a.mesh->shade)) return false;
    const vdk::GuestPtr<ShadeChannels> shade(a.mesh->shade);
    for (uint32_t i = 0; i < 4; ++i) {
      const uint32_t channel = shade->channel[i];
      if (channel != 0 && !HoldsBytes(channel, 4 * vertices)) return false;
    }
  }
  return true;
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

uint32_t PartCornersInRange(const CornerAssembly& a) {
  const int32_t t = a.part->triangle_count;
  if (t <= 0) return 1;
  const uint32_t corners = 3u * static_cast<uint32_t>(t);
  const uint32_t flags = a.state->input_flags;
  if (a.mesh->positions.get().address() == 0 || a.part->corner_positions == 0) return 0;
  if (HasNormal(a.mesh, flags) && a.mesh->normals.get().address() == 0) return 0;
  const int32_t vertex_count = a.mesh->vertex_count;
  const PartLayout l = LayoutOf(a, false);
  const uint32_t tex_count = a.part->tex_coord_count;
  if (l.reads_tex_coords && (l.corner_tex_coords == 0 || l.tex_coords == 0)) return 0;
  if (!SourcesHeld(l, a, corners, vertex_count, tex_count)) return 0;
  uint8_t* const base = vdk::guest::Base();
  return IndicesBelowPhysicalView(l, corners)
             ? CornerIndicesInRange<true>(l, base, corners, vertex_count, tex_count)
             : CornerIndicesInRange<false>(l, base, corners, vertex_count, tex_count);
}

void AssembleCorner(const CornerAssembly& a, uint32_t c, uint32_t vertices, uint32_t indices,
                    uint32_t map) {
  AssembleOne<false>(LayoutOf(a, true), vdk::guest::Base(), c, vertices, indices, map);
}

void AssembleCorners(const CornerAssembly& a, uint32_t count, uint32_t vertices, uint32_t indices,
                     uint32_t map) {
  if (count == 0) return;
  const PartLayout l = LayoutOf(a, true);
  uint8_t* const base = vdk::guest::Base();
  if (AllBelowPhysicalView(l, count, vertices, indices, map)) {
    for (uint32_t c = 0; c < count; ++c) AssembleOne<true>(l, base, c, vertices, indices, map);
  } else {
    for (uint32_t c = 0; c < count; ++c) AssembleOne<false>(l, base, c, vertices, indices, map);
  }
}

}  // namespace tavo::render::resources
