// Records of the renderer's resources that other subsystems read: the mesh record, its parts and
// their geometry, and the texture record. The padded point is the point routines'
// (points/point_records.h).
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/bits.h>
#include <vdk/guest/pointer.h>

#include "engine/transform/transform_records.h"
#include "placed_globals.h"
#include "resource/mesh/draw_techniques/render_state_records.h"

namespace tavo::render::resources {

// Four optional shading channels of a mesh, each one float per source vertex (0: none).
struct ShadeChannels {
  vdk::be_u32 channel[4];
};
VDK_RECORD_SIZE(ShadeChannels, 16);

// The shared source data of one mesh and its kind-keyed entries (kinds at entry_kinds, references
// at entries, entry_count of each). The word that says whether the mesh receives shadows lies in
// the run of words after the two counts that the mesh code itself does not use.
struct MeshRecord {
  vdk::be_ptr<engine::transform::Vector3> positions;  // vertexCount packed points
  vdk::be_ptr<engine::transform::Vector3> normals;    // indexed like positions; may be 0
  vdk::be_u32 shade;                                  // ShadeChannels, or 0
  vdk::be_u8 technique_option;  // non-zero: the draw-technique rules take the blended-stage forms
  vdk::Pad<3> unused_13;
  vdk::be_u32 entry_kinds;  // entry_count 16-bit kinds (kMeshEntryKind...)
  vdk::be_u32 entries;      // entry_count references, parallel to entry_kinds
  vdk::Pad<12> unused_24;
  vdk::be_s16 vertex_count;
  vdk::be_s16 entry_count;
  vdk::Pad<4> unused_40;
  vdk::be_u32 shadow_receiver;  // 0: the processor-side lighting tests no shadows on it
  vdk::Pad<24> unused_48;
  vdk::be_u32 tone_limit;  // non-zero: the relighting limits the brightness of its colours
  vdk::Pad<12> unused_76;
  vdk::be_u32 mesh_flags;
};
VDK_RECORD_SIZE(MeshRecord, 92);
VDK_RECORD_OFFSET(MeshRecord, normals, 4);
VDK_RECORD_OFFSET(MeshRecord, shade, 8);
VDK_RECORD_OFFSET(MeshRecord, entry_kinds, 16);
VDK_RECORD_OFFSET(MeshRecord, entries, 20);
VDK_RECORD_OFFSET(MeshRecord, vertex_count, 36);
VDK_RECORD_OFFSET(MeshRecord, entry_count, 38);
VDK_RECORD_OFFSET(MeshRecord, shadow_receiver, 44);
VDK_RECORD_OFFSET(MeshRecord, tone_limit, 72);
VDK_RECORD_OFFSET(MeshRecord, mesh_flags, 88);

// Bit of MeshRecord::mesh_flags: every GPU vertex of every part carries a normal.
inline constexpr uint32_t kMeshFlagAllNormals = 0x40;

// Kinds of a mesh's entries.
inline constexpr uint16_t kMeshEntryKindFree = 0;
inline constexpr uint16_t kMeshEntryKindPart = 1;  // the entry is a MeshPart
inline constexpr uint16_t kMeshEntryKindKind13 = 13;

// One material's triangles of a mesh (the entry of kind 1). Corner c of the part is triangle c / 3;
// corner_tex_coords is layer-major (layer k's corners start at k x 3 x triangle_count).
struct MeshPart {
  vdk::be_u32 material;         // the part's Material
  vdk::be_s16 triangle_count;   // 3 x triangle_count corners
  vdk::be_u16 tex_coord_count;  // entries of tex_coords
  vdk::be_s16 layer_count;      // texture-coordinate layers per corner
  vdk::Pad<2> unused_10;
  vdk::be_u32 corner_positions;   // 16-bit source vertex indices, one per corner
  vdk::be_u32 corner_tex_coords;  // 16-bit tex_coords indices, layer_count per corner
  vdk::be_u32 triangle_words;     // 12 bytes per triangle, not read by the renderer
  vdk::be_u32 tex_coords;         // (u, v) float pairs
  vdk::Pad<8> unused_28;
  vdk::be_u32 source_vertices;      // source_vertex_count 16-bit mesh vertex indices
  vdk::be_u16 source_vertex_count;  // 0: the builders set the mesh's vertex count
  vdk::Pad<2> unused_42;
  vdk::be_u32 geometry_cell;  // PartGeometry (or a render mesh holder), 0 when none
  vdk::Pad<2> unused_48;
  vdk::be_u16 stored_vertex_count;  // GPU vertices; 0: one per corner, with an index buffer
  // How the part's indices are drawn: with strip_flag 0 one triangle list of 3 x triangle_count
  // indices; otherwise a strip of strip_index_count indices, then a list of 3 x
  // list_triangle_count indices after them. Every builder leaves these zero: no strips.
  vdk::be_u16 strip_flag;
  vdk::be_u16 strip_index_count;
  vdk::be_u16 list_triangle_count;
  vdk::Pad<14> unused_58;
  vdk::be_u32 render_state;  // PartRenderState; 0 or all ones when none was chosen
  // The one material pass the part is drawn with, or kEveryMaterialPass; the part creator of
  // the spatial meshes stores kEveryMaterialPass here (its header's last word).
  vdk::be_s32 fixed_pass;
};
VDK_RECORD_SIZE(MeshPart, 80);
VDK_RECORD_OFFSET(MeshPart, triangle_count, 4);
VDK_RECORD_OFFSET(MeshPart, layer_count, 8);
VDK_RECORD_OFFSET(MeshPart, corner_positions, 12);
VDK_RECORD_OFFSET(MeshPart, tex_coords, 24);
VDK_RECORD_OFFSET(MeshPart, source_vertices, 36);
VDK_RECORD_OFFSET(MeshPart, source_vertex_count, 40);
VDK_RECORD_OFFSET(MeshPart, geometry_cell, 44);
VDK_RECORD_OFFSET(MeshPart, stored_vertex_count, 50);
VDK_RECORD_OFFSET(MeshPart, render_state, 72);
VDK_RECORD_OFFSET(MeshPart, strip_flag, 52);
VDK_RECORD_OFFSET(MeshPart, list_triangle_count, 56);
VDK_RECORD_OFFSET(MeshPart, fixed_pass, 76);

// MeshPart::fixed_pass: every pass of the material's pass sequence.
inline constexpr int32_t kEveryMaterialPass = -1;

// The GPU geometry of one part; its source index map follows in the same block: per GPU vertex
// layer_count + 1 16-bit entries (the source position index, then each layer's tex_coords index).
struct PartGeometry {
  vdk::be_u8 tag;  // kPartGeometryTag
  vdk::Pad<3> unused_1;
  vdk::be_u32 word_4;              // 0 when built; copied by a clone
  vdk::be_s32 lit_layer_count;     // -1, or the layer count of a build with a colour table
  vdk::be_u32 vertex_buffer;
  vdk::be_u32 gpu_vertex_count;
  vdk::be_u32 format;        // VertexFormat
  vdk::be_u32 index_buffer;  // 16-bit indices; 0 when none
  vdk::be_u32 first_vertex;
  vdk::be_u32 word_32;  // 0 for streamed geometry; copied by a clone
};
VDK_RECORD_SIZE(PartGeometry, 36);
VDK_RECORD_OFFSET(PartGeometry, lit_layer_count, 8);
VDK_RECORD_OFFSET(PartGeometry, vertex_buffer, 12);
VDK_RECORD_OFFSET(PartGeometry, format, 20);
VDK_RECORD_OFFSET(PartGeometry, word_32, 32);
inline constexpr uint8_t kPartGeometryTag = 1;

// The words of a vertex format (made by the mesh code) that the part geometry reads.
struct VertexFormat {
  vdk::be_u32 declaration;
  vdk::be_u32 stride;  // bytes per GPU vertex
  vdk::be_u32 layer_count;
  vdk::be_u32 has_normal;
  vdk::be_u32 has_colour;
};
VDK_RECORD_SIZE(VertexFormat, 20);

// A part's render state and its input flags are the mesh code's (resource/mesh/).
using resource::mesh::PartRenderState;
using resource::mesh::kInputLeadSlot;
using resource::mesh::kInputNormal;
using resource::mesh::kInputVertexColour;
using resource::mesh::kInputColourB;
using resource::mesh::kInputShadeAlpha;
using resource::mesh::kInputStageTexCoords;
using resource::mesh::kInputColourA;

// Bits of TextureRecord::flags. The caller's flags are stored as they come; the file-type test
// and the readers add the others.
inline constexpr uint32_t kTextureFlagAlpha = 0x8;             // the pixels carry alpha
inline constexpr uint32_t kTextureFlagPaletted = 0x80;         // a paletted source the settings allow
inline constexpr uint32_t kTextureFlagOneBitAlpha = 0x100;     // 1555 pixels
inline constexpr uint32_t kTextureFlagNamedRender = 0x408;     // a named render texture
inline constexpr uint32_t kTextureFlagDds = 0x1000;            // a DDS file
inline constexpr uint32_t kTextureFlagAltFile = 0x4000;        // a file of the third extension
inline constexpr uint32_t kTextureFlagImageFile = 0x8000;      // an image file of the image code
inline constexpr uint32_t kTextureFlagSquareRamp = 0x20000;    // square texture from a one-row ramp
inline constexpr uint32_t kTextureFlagMaterialTest = 0x100000;  // read by the level's material test

// Kinds (TextureRecord::kind).
inline constexpr uint8_t kTextureKindLoaded = 20;
inline constexpr uint8_t kTextureKindNamedRender = 30;

// The name field's room: at most 261 characters and the terminator.
inline constexpr uint32_t kTextureNameBytes = 262;

// Bits of TextureRecord::usage: the two usage bits and the size doublings a load applies.
inline constexpr vdk::Lsb0Bit<uint8_t, 0> kTextureUsageA;
inline constexpr vdk::Lsb0Bit<uint8_t, 1> kTextureUsageB;
inline constexpr vdk::Lsb0Bit<uint8_t, 2> kTextureDoubleWidth;
inline constexpr vdk::Lsb0Bit<uint8_t, 3> kTextureDoubleHeight;

// A texture the renderer knows, by name: 336 bytes from the engine allocator, zero-filled. Sizes
// are stored height first; the second pair is the source image's full size.
struct TextureRecord {
  vdk::be_u32 format;  // 8, 565, 888, 1555, 4444, 8888 (888 for DXT1 files, 8888 for DXT5)
  vdk::be_u8 loaded;   // 1 while the record holds a GPU texture object
  vdk::be_u8 kind;     // kTextureKind...
  vdk::be_u8 aux_byte;
  vdk::Pad<1> unused_7;
  vdk::be_u32 pixel_data;  // the pixels in memory, when loaded that way
  vdk::be_u32 word_a;
  vdk::be_u32 texture;  // the GPU texture object, 0 when none
  vdk::be_u32 flags;    // kTextureFlag...
  vdk::be_u16 height;
  vdk::be_u16 width;
  vdk::be_u16 full_height;
  vdk::be_u16 full_width;
  vdk::Pad<20> unused_32;
  vdk::be_u32 level_count;  // mip levels, 0: none requested
  vdk::be_u32 word_b;
  vdk::Pad<4> unused_60;
  vdk::be_u32 word_c;
  vdk::be_u32 word_d;
  vdk::be_u8 switch_byte;
  vdk::be_u8 usage;  // kTextureUsage..., kTextureDouble...
  vdk::be_u8 name[kTextureNameBytes];  // the texture descriptor, zero-terminated
};
VDK_RECORD_SIZE(TextureRecord, 336);
VDK_RECORD_OFFSET(TextureRecord, loaded, 4);
VDK_RECORD_OFFSET(TextureRecord, kind, 5);
VDK_RECORD_OFFSET(TextureRecord, pixel_data, 8);
VDK_RECORD_OFFSET(TextureRecord, texture, 16);
VDK_RECORD_OFFSET(TextureRecord, flags, 20);
VDK_RECORD_OFFSET(TextureRecord, height, 24);
VDK_RECORD_OFFSET(TextureRecord, full_width, 30);
VDK_RECORD_OFFSET(TextureRecord, level_count, 52);
VDK_RECORD_OFFSET(TextureRecord, word_c, 64);
VDK_RECORD_OFFSET(TextureRecord, switch_byte, 72);
VDK_RECORD_OFFSET(TextureRecord, usage, 73);
VDK_RECORD_OFFSET(TextureRecord, name, 74);

// The memory channel under which new render allocations are recorded: one word holding the low
// byte its setter was given.
inline constexpr vdk::GuestPtr<vdk::be_u32> kCurrentRenderChannel{0x82C420F4};

// The level texture loading's word, placed by this port (placed_globals.h): 1 after a load pass
// found a texture pack and handed it to the material code, 0 after one that found none.
struct LevelTextureWords {
  vdk::be_u32 texture_pack_loaded;
};
VDK_RECORD_SIZE(LevelTextureWords, 4);
inline constexpr vdk::GuestPtr<LevelTextureWords> kLevelTextureWords{
    placed::kLevelTextureWords.first};
static_assert(sizeof(LevelTextureWords) <= placed::kLevelTextureWords.size);

}  // namespace tavo::render::resources
