// The swept mesh-pair collision test's records: the one query record the test runs on, the globals
// its routines share, and the image constants only these routines read. The collision meshes,
// their parts, the octree and the contact list are the collision subsystem's records
// (render/collision/collision_records.h, queries/contacts_records.h).
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "engine/transform/transform_records.h"
#include "render/collision/collision_records.h"
#include "render/collision/queries/contacts_records.h"

namespace tavo::engine::helpers {

// The running test: mesh A (moving from its previous to its current placement) against mesh B
// (standing still), everything in mesh B's space. Slot 1 is the sphere the tests read, slot 2 the
// other one of the pair (the current sphere and its sweep bound).
struct MeshPairQuery {
  vdk::be_u32 edge_start;  // first vertex of the current triangle edge (mesh B)
  transform::Vector3 edge_vector;
  vdk::be_u32 opposite_vertex;  // the triangle's vertex opposite the edge
  transform::Vector3 slot1_center;
  vdk::be_f32 slot1_radius;
  vdk::be_u32 transform_b;
  transform::Vector3 previous_center;
  transform::Vector3 back;  // previous centre minus current centre
  vdk::be_u32 sphere_surface;
  vdk::be_u32 target_surface;
  vdk::be_u32 contact_word;  // handed on with every contact
  vdk::be_u16 contact_value;
  vdk::Pad<2> unused_78;
  vdk::be_u32 mesh_b;
  vdk::be_u32 triangle_part;  // current triangle part of mesh B
  vdk::be_u32 part_kind_mask;
  vdk::be_u16 part_index;  // current part of mesh B
  vdk::be_s16 triangle_index;
  vdk::be_u32 sphere_entry;  // current sphere element of mesh A
  vdk::be_u32 octree;        // mesh B's tree, or 0
  vdk::be_u8 b_unscaled;
  vdk::be_u8 ninth;  // stored only
  vdk::Pad<2> unused_106;
  vdk::be_u32 mesh_a;
  vdk::be_u32 current_transform;   // mesh A at the end of the motion
  vdk::be_u32 previous_transform;  // mesh A at the start of the motion
  transform::Transform inverse_b;
  transform::Transform current_in_b;
  transform::Transform previous_in_b;
  transform::Transform identity_a;
  transform::Transform identity_b;
  vdk::be_f32 scale_b;
  vdk::be_u32 sphere_set_a;
  vdk::be_u32 sphere_set_b;
  vdk::be_u32 selection_mask;  // bit i: sphere i of the set; all ones: every sphere
  vdk::be_u32 target_entry;    // current sphere element of mesh B
  transform::Vector3 slot2_center;
  vdk::be_u32 center_vertex_a;
  vdk::be_u32 center_vertex_b;
  vdk::be_f32 slot2_radius;
  vdk::be_u8 sweep_bound_active;  // 1: slot 1 holds the sweep bound
  vdk::Pad<1> unused_585;
  vdk::be_u16 leaf_count;
  vdk::be_u32 leaves[100];
  vdk::Pad<760> unused_988;
  vdk::be_u32 box_part;  // current box part of mesh B
  vdk::be_u32 box_entry;
  vdk::be_u32 box_corner1;
  vdk::be_u32 box_corner2;
  transform::Vector3 box_min;
  transform::Vector3 box_max;
  transform::Vector3 box_corners[8];
};
VDK_RECORD_SIZE(MeshPairQuery, 1884);
VDK_RECORD_OFFSET(MeshPairQuery, slot1_center, 20);
VDK_RECORD_OFFSET(MeshPairQuery, transform_b, 36);
VDK_RECORD_OFFSET(MeshPairQuery, previous_center, 40);
VDK_RECORD_OFFSET(MeshPairQuery, sphere_surface, 64);
VDK_RECORD_OFFSET(MeshPairQuery, contact_value, 76);
VDK_RECORD_OFFSET(MeshPairQuery, mesh_b, 80);
VDK_RECORD_OFFSET(MeshPairQuery, part_kind_mask, 88);
VDK_RECORD_OFFSET(MeshPairQuery, triangle_index, 94);
VDK_RECORD_OFFSET(MeshPairQuery, octree, 100);
VDK_RECORD_OFFSET(MeshPairQuery, b_unscaled, 104);
VDK_RECORD_OFFSET(MeshPairQuery, mesh_a, 108);
VDK_RECORD_OFFSET(MeshPairQuery, previous_transform, 116);
VDK_RECORD_OFFSET(MeshPairQuery, inverse_b, 120);
VDK_RECORD_OFFSET(MeshPairQuery, current_in_b, 204);
VDK_RECORD_OFFSET(MeshPairQuery, previous_in_b, 288);
VDK_RECORD_OFFSET(MeshPairQuery, identity_b, 456);
VDK_RECORD_OFFSET(MeshPairQuery, scale_b, 540);
VDK_RECORD_OFFSET(MeshPairQuery, selection_mask, 552);
VDK_RECORD_OFFSET(MeshPairQuery, slot2_center, 560);
VDK_RECORD_OFFSET(MeshPairQuery, center_vertex_a, 572);
VDK_RECORD_OFFSET(MeshPairQuery, slot2_radius, 580);
VDK_RECORD_OFFSET(MeshPairQuery, sweep_bound_active, 584);
VDK_RECORD_OFFSET(MeshPairQuery, leaf_count, 586);
VDK_RECORD_OFFSET(MeshPairQuery, leaves, 588);
VDK_RECORD_OFFSET(MeshPairQuery, box_part, 1748);
VDK_RECORD_OFFSET(MeshPairQuery, box_min, 1764);
VDK_RECORD_OFFSET(MeshPairQuery, box_corners, 1788);

inline constexpr uint32_t kMeshPairLeafCapacity = 100;

// Part kind mask bits: the run gate, the sphere-set gate, and the tests by kind of mesh B's part.
inline constexpr uint32_t kPairMaskAll = 0x01FFFFFF;
inline constexpr uint32_t kPairMaskRun = 0x1FFE000;
inline constexpr uint32_t kPairMaskSphereSets = 0x1E0000;
inline constexpr uint32_t kPairMaskTriangles = 0x20000;
inline constexpr uint32_t kPairMaskEdges = 0x800;
inline constexpr uint32_t kPairMaskSpheres = 0x80000;
inline constexpr uint32_t kPairMaskBoxes = 0x100000;
inline constexpr uint32_t kPairMaskNoParts = 0xFE00000F;

// Contact kinds filed by the test.
inline constexpr uint32_t kContactFace = 1;
inline constexpr uint32_t kContactSphere = 3;
inline constexpr uint32_t kContactBox = 4;
inline constexpr uint32_t kContactEdgeLow = 7;
inline constexpr uint32_t kContactEdgeHigh = 8;

// ---- Globals

inline constexpr vdk::GuestPtr<MeshPairQuery> kGlobalMeshPairQuery{0x82C8A100};
// The edge test's per-edge values: the edge's limit word and the triangle's face normal.
inline constexpr vdk::GuestPtr<vdk::be_u32> kCurrentEdgeLimit{0x82BC8F64};
inline constexpr vdk::GuestPtr<vdk::be_u32> kCurrentFaceNormalPtr{0x82BC8F68};
// The running query, read by the contact list (the collision subsystem's word).
inline constexpr auto kCurrentMeshPairQuery = render::collision::kCurrentQuery;
// The octree road's element stamps (the collision subsystem's words).
inline constexpr auto kElementStampTable = render::collision::kItemQueryStamps;
inline constexpr auto kElementStampCounter = render::collision::kCollisionQueryStamp;

// The two words every contact of an object's collision gets at +88 and +92.
inline constexpr vdk::GuestPtr<vdk::be_u32> kContactPresetA{0x82BA1A5C};
inline constexpr vdk::GuestPtr<vdk::be_u32> kContactPresetB{0x82BA1A60};

// ---- Image constants only the edge test reads

inline constexpr vdk::GuestPtr<vdk::be_f32> kEdgeParamMax{0x8209E298};
inline constexpr vdk::GuestPtr<vdk::be_f64> kEdgeNormalMinUp{0x8209E290};

}  // namespace tavo::engine::helpers
