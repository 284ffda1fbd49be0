// The collision records: bounding volumes, the collision mesh with its part and element records,
// the collision tree and its nodes, and the collision code's guest globals (the split 64-bit tick
// count is in ticks_records.h).
//
// A mesh's extent. Meshes and trees come from the game's data and from mods, so nothing read from
// them is trusted beyond the mesh's own counts. The extent of a mesh is its counts, each read as a
// signed 16-bit number with a negative count taken as 0 (it runs no loop):
//   vertexCount   -> vertices      (12 bytes each)
//   partCount     -> partKinds (2), parts (4)
//   sectionCount  -> sectionBoxes  (24 bytes each)
//   a TrianglePart's triangleCount -> triangles (6), faceNormals (12), triangleEdges (6)
//   a TrianglePart's edgeCount     -> edgeNormals (12), edgeCosines (4)
//   a SpherePart's / BoxPart's elementCount -> elements (12 / 8)
//   a tree's itemCount -> the item numbers its leaf lists may name; firstItem has partCount entries
// An array is the count's elements from its pointer, and nothing past them is read or written; an
// array whose pointer is 0 holds nothing whatever its count (VertexCountOf and the others below).
// Every index that comes out of the data (a triangle's corners, a sphere's centre, a box's corner
// vertices, a side's edge number, a part's section, a leaf list's part and element numbers) is
// used only when it is inside the count of the array it indexes (CountOf and Holds below).
// Preparation (PrepareCollisionMesh, BuildCollisionTree) checks the whole mesh once and logs each
// kind of fault it finds on "collision"; every walk checks again where it reads, and passes over
// what lies outside (a triangle with a corner past vertexCount adds nothing to a box, sets no edge
// cosine, and is never a hit; its sides are numbered, which reads no position). A well-formed mesh
// gives exactly the same results with or without the checks. A used part slot whose record pointer
// is 0 is taken as a free slot. A pointer is trusted to reach committed guest memory for its count
// (a wild pointer faults as a guest access violation, not on the host).
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "engine/transform/transform_records.h"

namespace tavo::render::collision {

using engine::transform::Vector3;

// ---- Bounding volumes

// An axis-aligned box: the minimum corner, then the maximum corner.
struct BoundingBox {
  Vector3 min;
  Vector3 max;
};
VDK_RECORD_SIZE(BoundingBox, 24);
VDK_RECORD_OFFSET(BoundingBox, max, 12);

// A sphere: the centre, then the radius.
struct BoundingSphere {
  Vector3 center;
  vdk::be_f32 radius;
};
VDK_RECORD_SIZE(BoundingSphere, 16);
VDK_RECORD_OFFSET(BoundingSphere, radius, 12);

// ---- The collision mesh

// What a part slot holds (the u16 in partKinds at the part's index). Other values are ignored.
enum PartKind : uint16_t {
  kPartFree = 0,
  kPartTriangles = 1,
  kPartSpheres = 7,
  kPartBoxes = 8,
};

// A triangle's three vertex indices, corners A, B and C (also the layout of a triangle's three
// edge numbers in triangleEdges: side 0 (A, B), side 1 (B, C), side 2 (C, A)).
struct TriangleCorners {
  vdk::be_u16 v[3];
};
VDK_RECORD_SIZE(TriangleCorners, 6);

struct TrianglePart {
  vdk::be_u32 surface;  // surface element; its material is the word at +4 of the element
  vdk::be_ptr<TriangleCorners> triangles;
  vdk::be_ptr<Vector3> faceNormals;  // one per triangle, supplied with the mesh
  vdk::be_u16 triangleCount;
  vdk::be_s16 section;
  vdk::Pad<4> unused_16;
  vdk::be_ptr<TriangleCorners> triangleEdges;  // edge numbers of each triangle's sides
  vdk::be_ptr<Vector3> edgeNormals;            // one per edge
  vdk::be_ptr<vdk::be_f32> edgeCosines;        // one per edge
  vdk::be_u16 edgeCount;
  vdk::Pad<2> unused_34;
};
VDK_RECORD_SIZE(TrianglePart, 36);
VDK_RECORD_OFFSET(TrianglePart, triangles, 4);
VDK_RECORD_OFFSET(TrianglePart, faceNormals, 8);
VDK_RECORD_OFFSET(TrianglePart, triangleCount, 12);
VDK_RECORD_OFFSET(TrianglePart, section, 14);
VDK_RECORD_OFFSET(TrianglePart, triangleEdges, 20);
VDK_RECORD_OFFSET(TrianglePart, edgeNormals, 24);
VDK_RECORD_OFFSET(TrianglePart, edgeCosines, 28);
VDK_RECORD_OFFSET(TrianglePart, edgeCount, 32);

struct SphereElement {
  vdk::be_f32 radius;
  vdk::be_u32 surface;
  vdk::be_u16 center;  // vertex index of the centre
  vdk::Pad<2> unused_10;
};
VDK_RECORD_SIZE(SphereElement, 12);
VDK_RECORD_OFFSET(SphereElement, surface, 4);
VDK_RECORD_OFFSET(SphereElement, center, 8);

// An axis-aligned box given by the vertices of its two corners.
struct BoxElement {
  vdk::be_u16 minVertex;
  vdk::be_u16 maxVertex;
  vdk::be_u32 surface;
};
VDK_RECORD_SIZE(BoxElement, 8);
VDK_RECORD_OFFSET(BoxElement, maxVertex, 2);
VDK_RECORD_OFFSET(BoxElement, surface, 4);

// The sphere part (kind 7) and the box part (kind 8) share one layout; elements points to
// SphereElement or BoxElement records.
struct ElementPart {
  vdk::be_u32 elements;
  vdk::be_u16 elementCount;
  vdk::be_s16 section;  // -1 for a part created at run time
};
VDK_RECORD_SIZE(ElementPart, 8);
VDK_RECORD_OFFSET(ElementPart, elementCount, 4);
VDK_RECORD_OFFSET(ElementPart, section, 6);
using SpherePart = ElementPart;
using BoxPart = ElementPart;

struct CollisionTree;

struct CollisionMesh {
  vdk::be_u16 vertexCount;
  vdk::be_u16 partCount;
  vdk::be_u16 sectionCount;
  vdk::Pad<2> unused_6;
  vdk::be_ptr<Vector3> vertices;
  vdk::be_ptr<vdk::be_u16> partKinds;
  vdk::be_ptr<vdk::be_u32> parts;  // part record addresses
  vdk::be_ptr<CollisionTree> tree;
  vdk::be_ptr<BoundingBox> sectionBoxes;
  vdk::be_f32 boundRadius;
  Vector3 boundCenter;
};
VDK_RECORD_SIZE(CollisionMesh, 44);
VDK_RECORD_OFFSET(CollisionMesh, partCount, 2);
VDK_RECORD_OFFSET(CollisionMesh, sectionCount, 4);
VDK_RECORD_OFFSET(CollisionMesh, vertices, 8);
VDK_RECORD_OFFSET(CollisionMesh, partKinds, 12);
VDK_RECORD_OFFSET(CollisionMesh, parts, 16);
VDK_RECORD_OFFSET(CollisionMesh, tree, 20);
VDK_RECORD_OFFSET(CollisionMesh, sectionBoxes, 24);
VDK_RECORD_OFFSET(CollisionMesh, boundRadius, 28);
VDK_RECORD_OFFSET(CollisionMesh, boundCenter, 32);

// ---- The collision tree

// An octree node. An inner node has eight children (octant k takes the upper half on x for bit
// value 4 of k, on y for 2, on z for 1) and no items; a leaf has no children and an item list, or
// none when it overlaps nothing.
struct CollisionTreeNode {
  BoundingBox box;
  vdk::be_u32 children;  // eight node addresses, octant 0 first; 0 for a leaf
  vdk::be_u32 items;     // a leaf's item list; 0 otherwise
};
VDK_RECORD_SIZE(CollisionTreeNode, 32);
VDK_RECORD_OFFSET(CollisionTreeNode, children, 24);
VDK_RECORD_OFFSET(CollisionTreeNode, items, 28);

// Items are the triangles, sphere elements and box elements of the mesh, numbered part by part:
// item = firstItem[part] + element index. A leaf's item list is a big-endian u16 count, then per
// item its part index and element index, each one byte below 128 and two bytes (high bit set on
// the first) from 128 on.
struct CollisionTree {
  vdk::be_ptr<CollisionTreeNode> root;
  vdk::be_u16 itemCount;
  vdk::Pad<2> unused_6;
  vdk::be_ptr<vdk::be_u16> firstItem;  // partCount entries; set for kinds 1, 7 and 8 only
  BoundingBox box;
};
VDK_RECORD_SIZE(CollisionTree, 36);
VDK_RECORD_OFFSET(CollisionTree, itemCount, 4);
VDK_RECORD_OFFSET(CollisionTree, firstItem, 8);
VDK_RECORD_OFFSET(CollisionTree, box, 12);

// ---- Guest globals

// The stamp a mesh query raises, and the per-item visit stamps (one u32 per item number).
inline constexpr vdk::GuestPtr<vdk::be_u32> kCollisionQueryStamp{0x82C89B54};
inline constexpr vdk::GuestPtr<vdk::be_u32> kItemQueryStamps{0x82C89B50};
// The material flag bits the mesh queries select.
inline constexpr vdk::GuestPtr<vdk::be_u32> kCollisionMaterialMask{0x82B3CC10};

// The tree build's parameters and state.
inline constexpr vdk::GuestPtr<vdk::be_u16> kTreeMaxNodeItems{0x82C89B72};
inline constexpr vdk::GuestPtr<vdk::be_u16> kTreeMinItems{0x82C89B70};
inline constexpr vdk::GuestPtr<vdk::be_u16> kTreeMaxDepth{0x82C89B6E};
inline constexpr vdk::GuestPtr<vdk::be_u16> kTreeDepth{0x82C89B6C};  // also used by the walks
inline constexpr vdk::GuestPtr<vdk::be_u32> kTreeScratchItems{0x82C89B4C};
inline constexpr vdk::GuestPtr<vdk::be_u32> kLargestTreeItemCount{0x82C89B58};

// ---- The mesh's extent

// A 16-bit count of the records, as a loop bound: signed, a negative count runs no loop.
constexpr int32_t CountOf(uint16_t count) {
  return static_cast<int16_t>(count) < 0 ? 0 : static_cast<int16_t>(count);
}
// Whether an index read from the data (signed 16-bit) names one of count records.
constexpr bool Holds(uint16_t count, int32_t index) {
  return index >= 0 && index < CountOf(count);
}
// Whether index names one of count records, count a loop bound from the accessors below.
constexpr bool Within(int32_t count, int32_t index) { return index >= 0 && index < count; }

// The records of a mesh's and a part's arrays as loop bounds: the count as CountOf reads it, and
// none when a pointer the records need is 0 (a part with a count but no arrays is empty, a triangle
// part without face normals among them; a mesh without a kind or a record array has no parts).
inline int32_t VertexCountOf(const CollisionMesh& mesh) {
  return mesh.vertices.get().address() == 0 ? 0 : CountOf(mesh.vertexCount);
}
inline int32_t PartCountOf(const CollisionMesh& mesh) {
  if (mesh.partKinds.get().address() == 0 || mesh.parts.get().address() == 0) return 0;
  return CountOf(mesh.partCount);
}
// The part accessors take the run-time mesh's part records too, which name these fields alike.
template <typename Part>
int32_t TriangleCountOf(const Part& part) {
  if (part.triangles.get().address() == 0 || part.faceNormals.get().address() == 0) return 0;
  return CountOf(static_cast<uint16_t>(part.triangleCount.get()));
}
template <typename Part>
int32_t ElementCountOf(const Part& part) {
  return part.elements == 0u ? 0 : CountOf(static_cast<uint16_t>(part.elementCount.get()));
}

}  // namespace tavo::render::collision
