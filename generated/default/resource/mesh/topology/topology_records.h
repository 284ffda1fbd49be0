// A mesh's edge topology: one resource block holding a 16-byte header, one face per triangle and
// one edge per distinct undirected vertex pair, each face pointing at its three shared edges.
// The faces and edges are also the records of the topology's stored form (four chunks).
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/bits.h>
#include <vdk/guest/pointer.h>

namespace tavo::resource::mesh {

// One edge, shared by the faces on both of its sides; (a, b) in the order of the triangle that
// created it.
struct TopologyEdge {
  vdk::be_u16 a;
  vdk::be_u16 b;
  vdk::be_s32 counter;  // silhouette counter: 0 at creation, rebuilt by MarkLitFaces
};
VDK_RECORD_SIZE(TopologyEdge, 8);
using EdgeRecord = TopologyEdge;  // also called EdgeRecord

// One triangle: its edges from corner 0 to 1 (A), 1 to 2 (B) and 2 to 0 (C). An edge stored
// reversed holds its pair in the opposite order to this face's winding.
struct TopologyFace {
  vdk::be_u8 flags;  // kFaceLit, kFaceReversed*; bits 0 to 3 are left as found
  vdk::Pad<3> unused_1;
  vdk::be_u32 edge_a;  // TopologyEdge
  vdk::be_u32 edge_b;
  vdk::be_u32 edge_c;
};
VDK_RECORD_SIZE(TopologyFace, 16);
VDK_RECORD_OFFSET(TopologyFace, edge_a, 4);
using FaceRecord = TopologyFace;  // also called FaceRecord

inline constexpr vdk::Lsb0Bit<uint8_t, 7> kFaceLit;
inline constexpr vdk::Lsb0Bit<uint8_t, 6> kFaceReversedA;
inline constexpr vdk::Lsb0Bit<uint8_t, 5> kFaceReversedB;
inline constexpr vdk::Lsb0Bit<uint8_t, 4> kFaceReversedC;
// The reversed bits together: the only face bits a build or a pack writes besides the lit mark.
inline constexpr uint8_t kFaceReversedBits = 0x70;
inline constexpr uint8_t kFaceKeptBits = 0x0F;

// The block's header; faces at header + 16, edges right after the faces, no gaps.
struct MeshTopology {
  vdk::be_u32 faces;  // TopologyFace[face_count]
  vdk::be_u32 edges;  // TopologyEdge[edge_count]
  vdk::be_u32 face_count;
  vdk::be_u32 edge_count;
};
VDK_RECORD_SIZE(MeshTopology, 16);

// The build scratch shared by every build: N faces then room for 3 N edges (40 N bytes) from the
// runtime's operator new; it only grows.
struct TopologyScratch {
  vdk::be_u32 buffer;
  vdk::be_u32 capacity;  // bytes
};
VDK_RECORD_SIZE(TopologyScratch, 8);
inline constexpr vdk::GuestPtr<TopologyScratch> kTopologyScratch{0x82B3C264};

}  // namespace tavo::resource::mesh
