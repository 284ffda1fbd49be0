// The submission's own records and the fields and values it reads of the mesh records.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

namespace tavo::render::context {

// A facing part (a mesh part of kind 3): its 44-byte facing records, their count and the mesh
// word the submission fills before queueing it.
struct FacingPart {
  vdk::be_u32 records;
  vdk::be_s16 record_count;  // a count of 0 or below handles none
  vdk::Pad<2> unused_6;
  vdk::be_u32 mesh;
};
VDK_RECORD_SIZE(FacingPart, 12);
VDK_RECORD_OFFSET(FacingPart, record_count, 4);
VDK_RECORD_OFFSET(FacingPart, mesh, 8);
inline constexpr uint32_t kFacingRecordBytes = 44;
// A facing record's first word is an object whose sixth word is the part holding its material.
inline constexpr uint32_t kFacingObjectPartOffset = 20;

// Kinds of a mesh's parts, and of the items queued for them.
inline constexpr uint16_t kPartKindMesh = 1;
inline constexpr uint16_t kPartKindFacing = 3;
inline constexpr uint32_t kItemMeshPart = 1;
inline constexpr uint32_t kItemFacingPart = 3;

// An instance whose mesh's draw limit (its vertex count) is above this is not drawn.
inline constexpr int16_t kMaxDrawLimit = 5000;
// Bits of the mesh's list flags word: its parts go to draw list 1 or draw list 2.
inline constexpr uint32_t kListFlagFirst = 0x10;
inline constexpr uint32_t kListFlagSecond = 0x20;
// Draw flags: culling (cleared while facing parts are drawn) and the wave selection.
inline constexpr uint32_t kDrawFlagCulling = 0x400;
inline constexpr uint32_t kDrawFlagWaveSelect = 0x80000000u;
// The pixel shader of the default shader pair (with vertex shader 0).
inline constexpr uint32_t kDefaultPairPixelShader = 55;

}  // namespace tavo::render::context
