// Four-word records: the word accessors by position (their entries are in ui_api.h), a zeroed
// record, and the geometry record whose third and fourth words receive its bounding spheres.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "resource/mesh/small_routines/mesh_small_routines_api.h"

namespace tavo::frontend::ui {

// Four 32-bit words read and written by position. A geometry record has this shape: its level
// table, 0 or a parser entry whose fourth word is its collision mesh, then the bounding sphere of
// the first level and that of the collision mesh.
struct QuadWordRecord {
  vdk::be_u32 first;
  vdk::be_u32 second;
  vdk::be_u32 third;
  vdk::be_u32 fourth;
};
VDK_RECORD_SIZE(QuadWordRecord, 16);
VDK_RECORD_OFFSET(QuadWordRecord, second, 4);
VDK_RECORD_OFFSET(QuadWordRecord, third, 8);
VDK_RECORD_OFFSET(QuadWordRecord, fourth, 12);

// One displacement of a vertex of an indirect level (16 bytes).
struct VertexOffset {
  vdk::be_u16 vertex;
  vdk::Pad<2> unused_2;
  vdk::be_f32 dx;
  vdk::be_f32 dy;
  vdk::be_f32 dz;
};
VDK_RECORD_SIZE(VertexOffset, 16);
VDK_RECORD_OFFSET(VertexOffset, dx, 4);

// What the entry of an indirect level table points at: the mesh (the word the table yields) and
// the displacements that shape the mesh's bounding sphere.
struct VertexOffsetList {
  vdk::be_u32 mesh;
  vdk::be_u32 count;
  vdk::be_u32 offsets;  // count VertexOffset entries
};
VDK_RECORD_SIZE(VertexOffsetList, 12);
VDK_RECORD_OFFSET(VertexOffsetList, offsets, 8);

// Stores the word as the record's second word.
void WriteSecondWord(uint32_t record, uint32_t word);
// A 16-byte record from the first memory channel with its four words 0.
uint32_t AllocQuadWordRecord();
// The image's tables point at one empty routine here; it is the mesh routines' empty override.
using resource::mesh::DoNothing;

}  // namespace tavo::frontend::ui
