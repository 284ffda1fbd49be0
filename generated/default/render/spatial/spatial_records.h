// The run-time mesh records: the dynamic mesh, its per-triangle texture record, the part headers
// of kinds 1 to 9 and 13 with their element records, and the spatial module's guest globals.
//
// A mesh's extent. Dynamic meshes are built by game code and copied from game data, so the walks
// over a mesh trust nothing beyond the mesh's own counts, read as collision's counts are
// (collision::CountOf: signed 16-bit, a negative count runs no loop):
//   vertexCount    -> positions, normals (12 bytes each)
//   partSlotCount  -> kinds (2), parts (4)
//   recordCount    -> texRecords (28)
//   groupCount     -> groupBoxes (24)
//   a part's own count -> its element arrays (the count field of each header below)
// A vertex index read from a part (a triangle's corners, a sprite's, point's, line's, sphere's,
// segment's or pair's vertex) is used by a walk only when collision::Holds(vertexCount, index);
// one outside passes over (it grows no box). Walks over the part table stop at partSlotCount and
// read a header only for a slot whose kind they handle. A well-formed mesh gives the same result
// with or without the checks. The element accessors take the caller's slot and element indices
// as given (their callers are the game's own mesh builders), as the console's code does: a wild
// pointer faults as a guest access violation, never on the host.
#pragma once

#include <cstddef>
#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "engine/transform/transform_records.h"
#include "render/collision/collision_records.h"

namespace tavo::render::spatial {

using collision::BoundingBox;
using collision::BoundingSphere;
using engine::transform::Vector3;

// ---- Part kinds

// What a part slot holds (the u16 in the mesh's kind array at the slot).
enum PartKind : uint16_t {
  kPartFree = 0,
  kPartTriangles = 1,     // indexed triangle list
  kPartTexTriangles = 2,  // triangle list with texture records
  kPartSprites = 3,
  kPartLocal = 4,  // local geometry with its own positions
  kPartPoints = 5,
  kPartLines = 6,
  kPartSpheres = 7,   // vertex spheres
  kPartSegments = 8,  // vertex pairs with a material
  kPartPairs = 9,     // vertex pairs with a float and a word
  kPartDualArray = 13,
};

// Whether a kind is one of the nine the part-table operations handle (1 to 9).
constexpr bool IsHeaderKind(uint16_t kind) {
  return static_cast<uint16_t>(kind - 1) <= 8;
}

// ---- Small element records

// Three 16-bit vertex or texture-coordinate indices.
using IndexTriple = collision::TriangleCorners;

// Two 16-bit vertex indices.
struct IndexPair {
  vdk::be_u16 first;
  vdk::be_u16 second;
};
VDK_RECORD_SIZE(IndexPair, 4);
VDK_RECORD_OFFSET(IndexPair, second, 2);

// A texture coordinate pair (u, v).
struct TexPair {
  vdk::be_f32 u;
  vdk::be_f32 v;
};
VDK_RECORD_SIZE(TexPair, 8);
VDK_RECORD_OFFSET(TexPair, v, 4);

// The texture coordinates of a triangle's three corners and its material word.
struct TriangleTexRecord {
  TexPair corners[3];
  vdk::be_u32 material;
};
VDK_RECORD_SIZE(TriangleTexRecord, 28);
VDK_RECORD_OFFSET(TriangleTexRecord, material, 24);

// ---- The dynamic mesh

struct DynamicMesh {
  vdk::be_ptr<Vector3> positions;  // vertexCount vectors
  vdk::be_ptr<Vector3> normals;    // vertexCount vectors; may be 0 before normals are built
  vdk::be_u32 passTable;           // the renderer's per-pass word table (0 for none)
  vdk::be_u8 passOverrideOff;      // non-zero: the renderer ignores the per-pass table
  vdk::be_u8 byte13;
  vdk::Pad<2> unused_14;
  vdk::be_ptr<vdk::be_u16> kinds;             // partSlotCount kind codes
  vdk::be_ptr<vdk::be_u32> parts;             // partSlotCount part header addresses
  vdk::be_ptr<TriangleTexRecord> texRecords;  // recordCount records, or 0
  vdk::be_ptr<BoundingBox> groupBoxes;        // groupCount boxes, or 0 until allocated
  vdk::be_u32 alignMode;                      // 0: drawn as placed; else turned to the camera
  vdk::be_s16 vertexCount;
  vdk::be_s16 partSlotCount;
  vdk::be_u16 recordCount;
  vdk::be_u16 groupCount;
  vdk::be_f32 sphereRadius;
  Vector3 sphereCenter;
  vdk::be_u32 word60;
  vdk::be_u16 edgeCount;
  vdk::Pad<6> unused_66;
  vdk::be_u32 word72;  // set to 1 at initialisation
  vdk::be_u32 word76;  // set to 1 at initialisation
  vdk::be_u32 word80;  // cleared at allocation and in every clone
  vdk::Pad<4> unused_84;
  vdk::be_u32 word88;  // cleared at initialisation
};
VDK_RECORD_SIZE(DynamicMesh, 92);
VDK_RECORD_OFFSET(DynamicMesh, normals, 4);
VDK_RECORD_OFFSET(DynamicMesh, passTable, 8);
VDK_RECORD_OFFSET(DynamicMesh, passOverrideOff, 12);
VDK_RECORD_OFFSET(DynamicMesh, byte13, 13);
VDK_RECORD_OFFSET(DynamicMesh, kinds, 16);
VDK_RECORD_OFFSET(DynamicMesh, parts, 20);
VDK_RECORD_OFFSET(DynamicMesh, texRecords, 24);
VDK_RECORD_OFFSET(DynamicMesh, groupBoxes, 28);
VDK_RECORD_OFFSET(DynamicMesh, alignMode, 32);
VDK_RECORD_OFFSET(DynamicMesh, vertexCount, 36);
VDK_RECORD_OFFSET(DynamicMesh, partSlotCount, 38);
VDK_RECORD_OFFSET(DynamicMesh, recordCount, 40);
VDK_RECORD_OFFSET(DynamicMesh, groupCount, 42);
VDK_RECORD_OFFSET(DynamicMesh, sphereRadius, 44);
VDK_RECORD_OFFSET(DynamicMesh, sphereCenter, 48);
VDK_RECORD_OFFSET(DynamicMesh, word60, 60);
VDK_RECORD_OFFSET(DynamicMesh, edgeCount, 64);
VDK_RECORD_OFFSET(DynamicMesh, word72, 72);
VDK_RECORD_OFFSET(DynamicMesh, word76, 76);
VDK_RECORD_OFFSET(DynamicMesh, word80, 80);
VDK_RECORD_OFFSET(DynamicMesh, word88, 88);

using MeshPtr = vdk::GuestPtr<DynamicMesh>;

// ---- Part headers

// Kind 1: an indexed triangle list.
struct TriangleListPart {
  vdk::be_u32 material;
  vdk::be_u16 triangleCount;
  vdk::be_u16 texCoordCount;
  vdk::be_u16 texSetCount;  // texIndices holds triangleCount x texSetCount triples
  vdk::Pad<2> unused_10;
  vdk::be_ptr<IndexTriple> triangles;     // triangleCount vertex triples
  vdk::be_ptr<IndexTriple> texIndices;    // texture coordinate triples, or 0
  vdk::be_ptr<Vector3> faceNormals;       // triangleCount vectors
  vdk::be_ptr<TexPair> texCoords;         // texCoordCount pairs, or 0
  vdk::be_ptr<vdk::be_u16> usedVertices;  // the vertices the triangles use
  vdk::be_u16 usedVertexCount;
  vdk::Pad<2> unused_34;
  vdk::be_u32 word36;  // cleared when collision lends its triangles to the part
  vdk::be_u16 word40;  // likewise
  vdk::be_u16 groupId;  // 0xFFFF: no group
  vdk::be_u32 renderCache;  // the renderer's per-part cache word, 0 at first
  vdk::be_u8 flag;          // 1 at creation
  vdk::Pad<1> unused_49;
  vdk::be_u16 field50;
  vdk::Pad<24> unused_52;
  vdk::be_u32 lastWord;  // -1 at creation
};
VDK_RECORD_SIZE(TriangleListPart, 80);
VDK_RECORD_OFFSET(TriangleListPart, triangleCount, 4);
VDK_RECORD_OFFSET(TriangleListPart, texCoordCount, 6);
VDK_RECORD_OFFSET(TriangleListPart, texSetCount, 8);
VDK_RECORD_OFFSET(TriangleListPart, triangles, 12);
VDK_RECORD_OFFSET(TriangleListPart, texIndices, 16);
VDK_RECORD_OFFSET(TriangleListPart, faceNormals, 20);
VDK_RECORD_OFFSET(TriangleListPart, texCoords, 24);
VDK_RECORD_OFFSET(TriangleListPart, usedVertices, 28);
VDK_RECORD_OFFSET(TriangleListPart, usedVertexCount, 32);
VDK_RECORD_OFFSET(TriangleListPart, groupId, 42);
VDK_RECORD_OFFSET(TriangleListPart, renderCache, 44);
VDK_RECORD_OFFSET(TriangleListPart, flag, 48);
VDK_RECORD_OFFSET(TriangleListPart, field50, 50);
VDK_RECORD_OFFSET(TriangleListPart, lastWord, 76);

// Kind 2: triangles that each refer to a texture record.
struct TexTriangle {
  IndexTriple v;
  vdk::Pad<2> unused_6;
  vdk::be_ptr<TriangleTexRecord> record;
};
VDK_RECORD_SIZE(TexTriangle, 12);
VDK_RECORD_OFFSET(TexTriangle, record, 8);

struct TexTrianglePart {
  vdk::be_u16 triangleCount;
  vdk::Pad<2> unused_2;
  vdk::be_ptr<TexTriangle> triangles;
  vdk::be_ptr<Vector3> faceNormals;  // one per triangle
  vdk::be_u16 groupId;
  vdk::Pad<2> unused_14;
};
VDK_RECORD_SIZE(TexTrianglePart, 16);
VDK_RECORD_OFFSET(TexTrianglePart, triangles, 4);
VDK_RECORD_OFFSET(TexTrianglePart, faceNormals, 8);
VDK_RECORD_OFFSET(TexTrianglePart, groupId, 12);

// Kind 3: sprites, each at one vertex.
struct SpriteElement {
  vdk::be_u32 descriptor;  // address of the sprite's descriptor record
  vdk::be_f32 scale[2];    // x, then y
  Vector3 vector;
  vdk::be_u32 pairs[4];  // two pairs, stored as given
  vdk::be_u16 vertex;
  vdk::Pad<2> unused_42;
};
VDK_RECORD_SIZE(SpriteElement, 44);
VDK_RECORD_OFFSET(SpriteElement, scale, 4);
VDK_RECORD_OFFSET(SpriteElement, vector, 12);
VDK_RECORD_OFFSET(SpriteElement, pairs, 24);
VDK_RECORD_OFFSET(SpriteElement, vertex, 40);

struct SpritePart {
  vdk::be_ptr<SpriteElement> elements;
  vdk::be_u16 elementCount;
  vdk::be_u16 groupId;
  vdk::be_u8 flag;  // cleared at creation
  vdk::Pad<3> unused_9;
  vdk::be_u32 meshWord;  // the renderer's
};
VDK_RECORD_SIZE(SpritePart, 16);
VDK_RECORD_OFFSET(SpritePart, elementCount, 4);
VDK_RECORD_OFFSET(SpritePart, groupId, 6);
VDK_RECORD_OFFSET(SpritePart, flag, 8);
VDK_RECORD_OFFSET(SpritePart, meshWord, 12);

// Kind 4: geometry with positions of its own.
struct LocalPart {
  vdk::be_u32 word;
  vdk::be_u16 vertexCount;
  vdk::be_u16 vertexCountCopy;
  vdk::be_ptr<vdk::be_u16> indices;
  vdk::be_ptr<Vector3> positions;  // vertexCount vectors
  vdk::be_ptr<TexPair> texCoords;
  vdk::be_u16 groupId;
  vdk::Pad<6> unused_22;
};
VDK_RECORD_SIZE(LocalPart, 28);
VDK_RECORD_OFFSET(LocalPart, vertexCount, 4);
VDK_RECORD_OFFSET(LocalPart, vertexCountCopy, 6);
VDK_RECORD_OFFSET(LocalPart, indices, 8);
VDK_RECORD_OFFSET(LocalPart, positions, 12);
VDK_RECORD_OFFSET(LocalPart, texCoords, 16);
VDK_RECORD_OFFSET(LocalPart, groupId, 20);

// Kind 5: points, one vertex each.
struct PointPart {
  vdk::be_f32 value;
  vdk::be_ptr<vdk::be_u16> indices;  // pointCount vertex indices
  vdk::be_u32 word;
  vdk::be_u16 pointCount;
  vdk::be_u16 groupId;
};
VDK_RECORD_SIZE(PointPart, 16);
VDK_RECORD_OFFSET(PointPart, indices, 4);
VDK_RECORD_OFFSET(PointPart, word, 8);
VDK_RECORD_OFFSET(PointPart, pointCount, 12);
VDK_RECORD_OFFSET(PointPart, groupId, 14);

// Kind 6: lines between two vertices.
struct LinePart {
  vdk::be_f32 value;
  vdk::be_ptr<IndexPair> lines;    // lineCount pairs
  vdk::be_ptr<vdk::be_u32> words;  // one word per line
  vdk::be_u32 third;               // a third array, not filled by the mesh code
  vdk::be_u16 lineCount;
  vdk::be_u16 groupId;
};
VDK_RECORD_SIZE(LinePart, 20);
VDK_RECORD_OFFSET(LinePart, lines, 4);
VDK_RECORD_OFFSET(LinePart, words, 8);
VDK_RECORD_OFFSET(LinePart, third, 12);
VDK_RECORD_OFFSET(LinePart, lineCount, 16);
VDK_RECORD_OFFSET(LinePart, groupId, 18);

// Kinds 7 and 8 are collision's sphere and box part records (an element array, a count, the
// group id where collision keeps the section): a vertex-sphere element is a
// collision::SphereElement (radius, material word as `surface`, the centre vertex), a segment
// element a collision::BoxElement (its two vertices, then the material word).
using SpherePart = collision::SpherePart;
using SphereElement = collision::SphereElement;
using SegmentPart = collision::BoxPart;
using SegmentElement = collision::BoxElement;

// Kind 9: vertex pairs with a float and a word each.
struct PairElement {
  IndexPair v;
  vdk::be_f32 value;
  vdk::be_u32 word;
};
VDK_RECORD_SIZE(PairElement, 12);
VDK_RECORD_OFFSET(PairElement, value, 4);
VDK_RECORD_OFFSET(PairElement, word, 8);

struct PairPart {
  vdk::be_u32 elements;  // elementCount PairElement records
  vdk::be_u16 elementCount;
  vdk::be_u16 groupId;
  vdk::Pad<4> unused_8;
};
VDK_RECORD_SIZE(PairPart, 12);
VDK_RECORD_OFFSET(PairPart, elementCount, 4);
VDK_RECORD_OFFSET(PairPart, groupId, 6);

// Kind 13: two opaque arrays (8-byte and 56-byte entries) and their counts; no group id.
struct DualArrayPart {
  vdk::be_u32 first;
  vdk::be_u32 second;
  vdk::be_u16 firstCount;
  vdk::be_u8 secondCount;  // the low byte of the requested count
  vdk::Pad<1> unused_11;
};
VDK_RECORD_SIZE(DualArrayPart, 12);
VDK_RECORD_OFFSET(DualArrayPart, second, 4);
VDK_RECORD_OFFSET(DualArrayPart, firstCount, 8);
VDK_RECORD_OFFSET(DualArrayPart, secondCount, 10);

inline constexpr uint32_t kDualFirstEntrySize = 8;
inline constexpr uint32_t kDualSecondEntrySize = 56;

// A record of five opaque arrays that no adder uses.
struct MultiArrayRecord {
  vdk::be_u32 word;
  vdk::be_u16 count;
  vdk::be_u16 secondCount;       // 1 when 0 was requested
  vdk::be_u32 eights;            // count entries of 8 bytes
  vdk::be_ptr<Vector3> vectors;  // count vectors
  vdk::be_u32 moreEights;        // count entries of 8 bytes
  vdk::be_u32 secondEights;      // secondCount entries of 8 bytes
  vdk::be_u32 blocks;            // count entries of 48 bytes
};
VDK_RECORD_SIZE(MultiArrayRecord, 28);
VDK_RECORD_OFFSET(MultiArrayRecord, count, 4);
VDK_RECORD_OFFSET(MultiArrayRecord, secondCount, 6);
VDK_RECORD_OFFSET(MultiArrayRecord, eights, 8);
VDK_RECORD_OFFSET(MultiArrayRecord, vectors, 12);
VDK_RECORD_OFFSET(MultiArrayRecord, moreEights, 16);
VDK_RECORD_OFFSET(MultiArrayRecord, secondEights, 20);
VDK_RECORD_OFFSET(MultiArrayRecord, blocks, 24);

inline constexpr uint32_t kMultiBlockSize = 48;

// The header size of each kind 0 to 9 (0: no header).
inline constexpr uint32_t kPartHeaderSize[10] = {
    0,
    sizeof(TriangleListPart),
    sizeof(TexTrianglePart),
    sizeof(SpritePart),
    sizeof(LocalPart),
    sizeof(PointPart),
    sizeof(LinePart),
    sizeof(SpherePart),
    sizeof(SegmentPart),
    sizeof(PairPart),
};

// Where each kind 1 to 9 keeps its 16-bit group id (index 0 unused).
inline constexpr uint32_t kGroupIdOffset[10] = {
    0,
    offsetof(TriangleListPart, groupId),
    offsetof(TexTrianglePart, groupId),
    offsetof(SpritePart, groupId),
    offsetof(LocalPart, groupId),
    offsetof(PointPart, groupId),
    offsetof(LinePart, groupId),
    offsetof(SpherePart, section),
    offsetof(SegmentPart, section),
    offsetof(PairPart, groupId),
};

// The group id of a part in no group.
inline constexpr uint16_t kNoGroup = 0xFFFF;

// ---- Guest globals and constants

// The spatial module's error-report number (0xFF until assigned).
inline constexpr vdk::GuestPtr<vdk::be_u8> kSpatialModuleId{0x8283DD94};

// The engine error a triangle part of no triangles reports (not fatal: below threshold 4 only).
inline constexpr uint16_t kErrorNoTriangles = 9;
inline constexpr uint16_t kErrorNoTrianglesFatalBelow = 4;

}  // namespace tavo::render::spatial
