// Records of the renderer's resources that other subsystems read: the padded point of the
// view-space vertex arrays and the mesh record.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "engine/transform/transform_records.h"

namespace tavo::render::resources {

// A point stored in four words: x, y, z and a fourth word that the point routines neither read
// nor write. Arrays of them are 16 bytes apart.
struct PaddedPoint {
  vdk::be_f32 x;
  vdk::be_f32 y;
  vdk::be_f32 z;
  vdk::be_u32 fourth;
};
VDK_RECORD_SIZE(PaddedPoint, 16);
VDK_RECORD_OFFSET(PaddedPoint, fourth, 12);

// The shared source data of one mesh. Only the fields read outside the renderer are named; the
// word that says whether the mesh receives shadows lies in the run of words after the two counts
// that the mesh code itself does not use.
struct MeshRecord {
  vdk::be_ptr<engine::transform::Vector3> positions;  // vertexCount packed points
  vdk::be_ptr<engine::transform::Vector3> normals;    // indexed like positions; may be 0
  vdk::Pad<28> unused_8;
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
VDK_RECORD_OFFSET(MeshRecord, vertex_count, 36);
VDK_RECORD_OFFSET(MeshRecord, entry_count, 38);
VDK_RECORD_OFFSET(MeshRecord, shadow_receiver, 44);
VDK_RECORD_OFFSET(MeshRecord, tone_limit, 72);
VDK_RECORD_OFFSET(MeshRecord, mesh_flags, 88);

// The bit of TextureRecord::flags that the level's material test reads.
inline constexpr uint32_t kTextureFlagMaterialTest = 0x100000;

// A texture the renderer knows by name. Only the fields read outside the renderer are named.
struct TextureRecord {
  vdk::Pad<16> unused_0;
  vdk::be_u32 gpu_texture;  // the graphics library's texture object
  vdk::be_u32 flags;
};
VDK_RECORD_OFFSET(TextureRecord, gpu_texture, 16);
VDK_RECORD_OFFSET(TextureRecord, flags, 20);

}  // namespace tavo::render::resources
