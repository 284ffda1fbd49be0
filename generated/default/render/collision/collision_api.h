// Collision and spatial queries: the entries other subsystems call.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::render::collision {

// ---- Entries the script built-ins call

// Also SetListItemFloat.
inline constexpr vdk::guest::Entry<0x82289E80,
                                   void(uint32_t item, uint32_t i, uint32_t j, float value)>
    kSetSphereElementRadius;
// The collision code's element access.
inline constexpr vdk::guest::Entry<0x8228A078, void(uint32_t mesh, uint32_t part, uint32_t element,
                                                    uint32_t a, uint32_t b)>
    kGetCollisionPartIndexPair;
inline constexpr vdk::guest::Entry<0x8228ACC8, void(uint32_t mesh, uint32_t out, uint32_t vertex)>
    kGetCollisionVertex;
inline constexpr vdk::guest::Entry<0x8228AC90, void(uint32_t mesh, uint32_t in, int16_t vertex)>
    kSetCollisionVertex;

// ---- Collision meshes: construction (mesh is a CollisionMesh address; counts and indices are
// signed 16-bit; a cell is the address of a word that receives the new record)

inline constexpr vdk::guest::Entry<0x8228AD00,
                                   void(uint32_t cell, int16_t vertex_count, int16_t part_count)>
    kCreateCollisionMesh;
inline constexpr vdk::guest::Entry<0x8228A1D8, uint32_t(int16_t vertex_count, int16_t part_count)>
    kNewCollisionMesh;
inline constexpr vdk::guest::Entry<0x8228A250, void(uint32_t mesh)> kInitCollisionMesh;
// A part of count elements in the first free slot, its index stored as a u16 at index_out; a full
// mesh takes none and writes nothing.
inline constexpr vdk::guest::Entry<0x82289B48,
                                   void(uint32_t mesh, uint32_t index_out, int16_t count)>
    kAddTrianglePart;
inline constexpr vdk::guest::Entry<0x82289D30,
                                   void(uint32_t mesh, uint32_t index_out, int16_t count)>
    kAddSpherePart;
inline constexpr vdk::guest::Entry<0x82289FD0,
                                   void(uint32_t mesh, uint32_t index_out, int16_t count)>
    kAddBoxPart;
inline constexpr vdk::guest::Entry<0x82289AD8, uint32_t(int16_t count)> kNewTrianglePart;
inline constexpr vdk::guest::Entry<0x82289CC0, uint32_t(int16_t count)> kNewSpherePart;
inline constexpr vdk::guest::Entry<0x82289F68, uint32_t(int16_t count)> kNewBoxPart;
inline constexpr vdk::guest::Entry<0x8228B858, void(uint32_t mesh, uint32_t source, int16_t count,
                                                    int16_t first)>
    kSetCollisionVertices;
inline constexpr vdk::guest::Entry<0x8228A2B8, void(uint32_t mesh, int16_t part, uint32_t section)>
    kSetPartSection;
// Gathers the spheres and boxes of count meshes (an array of mesh addresses) into the sphere part
// in slot 0 and the box part in slot 1 of the destination, and their vertices after each other;
// a source that does not fit in what is left of the destination's 30 vertices, ten spheres and
// ten boxes is left out.
inline constexpr vdk::guest::Entry<0x8228B298,
                                   void(uint32_t destination, uint32_t sources, int16_t count)>
    kMergeCollisionMeshes;

// ---- Collision meshes: accessors (an index outside the mesh, or a part of another kind than the
// field's, reads as 0 and writes nothing)

inline constexpr vdk::guest::Entry<0x8228AD48, uint16_t(uint32_t mesh)> kGetVertexCount;
inline constexpr vdk::guest::Entry<0x8228AD50, uint16_t(uint32_t mesh)> kGetPartCount;
inline constexpr vdk::guest::Entry<0x8228AC78, uint16_t(uint32_t mesh, int16_t part)> kGetPartKind;
// The word at +0 of the part (a triangle part's surface element).
inline constexpr vdk::guest::Entry<0x82289BF0, void(uint32_t mesh, int16_t part, uint32_t out)>
    kGetPartSurface;
inline constexpr vdk::guest::Entry<0x82289C10, void(uint32_t mesh, int16_t part, uint32_t value)>
    kSetPartSurface;
inline constexpr vdk::guest::Entry<0x82289C28, uint16_t(uint32_t mesh, int16_t part)>
    kGetTriangleCount;
inline constexpr vdk::guest::Entry<0x82289C40, void(uint32_t mesh, int16_t part, int16_t triangle,
                                                    uint32_t a, uint32_t b, uint32_t c)>
    kSetTriangle;
inline constexpr vdk::guest::Entry<0x82289C78, void(uint32_t mesh, int16_t part, int16_t triangle,
                                                    uint32_t out_a, uint32_t out_b, uint32_t out_c)>
    kGetTriangle;
// (0, 0, 0) unless the part holds triangles.
inline constexpr vdk::guest::Entry<0x8228ADB0, void(uint32_t mesh, int16_t part, int16_t triangle,
                                                    uint32_t out)>
    kGetFaceNormal;
inline constexpr vdk::guest::Entry<0x82289E08, uint16_t(uint32_t mesh, int16_t part)>
    kGetElementCount;
inline constexpr vdk::guest::Entry<0x82289EE0, float(uint32_t mesh, int16_t part, int16_t element)>
    kGetSphereElementRadius;
inline constexpr vdk::guest::Entry<0x82289EB0,
                                   uint16_t(uint32_t mesh, int16_t part, int16_t element)>
    kGetSphereElementCenter;
inline constexpr vdk::guest::Entry<0x82289E50, void(uint32_t mesh, int16_t part, int16_t element,
                                                    uint32_t vertex)>
    kSetSphereElementCenter;
inline constexpr vdk::guest::Entry<0x82289DD8,
                                   uint32_t(uint32_t mesh, int16_t part, int16_t element)>
    kGetSphereElementSurface;
inline constexpr vdk::guest::Entry<0x82289E20, void(uint32_t mesh, int16_t part, int16_t element,
                                                    uint32_t value)>
    kSetSphereElementSurface;
inline constexpr vdk::guest::Entry<0x8228A0B8, void(uint32_t mesh, int16_t part, int16_t element,
                                                    uint32_t min_vertex, uint32_t max_vertex)>
    kSetCollisionPartIndexPair;
inline constexpr vdk::guest::Entry<0x8228A0F0,
                                   uint32_t(uint32_t mesh, int16_t part, int16_t element)>
    kGetBoxElementSurface;
inline constexpr vdk::guest::Entry<0x8228A130, void(uint32_t mesh, int16_t part, int16_t element,
                                                    uint32_t value)>
    kSetBoxElementSurface;
// A mesh standing for one sphere: element 0 of the sphere part in slot 0, its centre a vertex.
inline constexpr vdk::guest::Entry<0x8228AF58,
                                   void(uint32_t out_center, uint32_t out_radius, uint32_t mesh)>
    kGetMeshSphere;
inline constexpr vdk::guest::Entry<0x82289F10, void(uint32_t center, uint32_t unused, uint32_t mesh,
                                                    float radius)>
    kSetMeshSphere;

// ---- Collision meshes: preparation and bounds

// Section boxes, the bounding sphere and the triangle parts' edge tables of a mesh from the data.
inline constexpr vdk::guest::Entry<0x8228BEF8, void(uint32_t mesh)> kPrepareCollisionMesh;
inline constexpr vdk::guest::Entry<0x8228A308, void(uint32_t mesh, int16_t section_count)>
    kAllocSectionBoxes;
inline constexpr vdk::guest::Entry<0x8228BE90, void(uint32_t mesh)> kComputeMeshBounds;
inline constexpr vdk::guest::Entry<0x8228BE08, void(uint32_t mesh)> kComputeSectionBoxes;
inline constexpr vdk::guest::Entry<0x8228B888, void(uint32_t mesh, int16_t section)>
    kComputeSectionBox;
// The part's section (zero-extended) for parts of kinds 1, 7 and 8, else -1.
inline constexpr vdk::guest::Entry<0x8228AD58, int32_t(uint32_t mesh, int16_t part)>
    kGetPartSection;
inline constexpr vdk::guest::Entry<0x8228A158, void(uint32_t min, uint32_t max, uint32_t point)>
    kExtendBoxByPoint;
inline constexpr vdk::guest::Entry<0x8228A3F0, void(uint32_t mesh)> kBuildTriangleEdges;

// ---- Collision meshes: bounding volumes used by the preparation

// Widens the sphere (centre at center, radius at radius) to hold every vertex of the mesh and
// every sphere element of its sphere parts.
inline constexpr vdk::guest::Entry<0x8228B168,
                                   void(uint32_t mesh, uint32_t center, uint32_t radius)>
    kBoundingSphereFromPoints;

// ---- Collision trees

// Builds the mesh's tree (max_node_items per undivided node, none below min_items items, at most
// max_depth levels); 0 on every path.
inline constexpr vdk::guest::Entry<0x82295678, uint32_t(uint32_t mesh, int16_t max_node_items,
                                                        int16_t min_items, int16_t max_depth)>
    kBuildCollisionTree;
inline constexpr vdk::guest::Entry<0x82294B28, void(uint32_t mesh, uint32_t tree)>
    kPrepareTreeItems;
inline constexpr vdk::guest::Entry<0x82294A70, void(uint32_t mesh, uint32_t tree)> kCountTreeItems;
inline constexpr vdk::guest::Entry<0x82296110, void(uint32_t min, uint32_t max, uint32_t mesh)>
    kComputeMeshBox;
inline constexpr vdk::guest::Entry<0x82295D30,
                                   void(uint32_t min, uint32_t max, int16_t count, uint32_t points)>
    kBoxFromPoints;
// The box (in_min, in_max) widened to hold the sphere; the output may be the input.
inline constexpr vdk::guest::Entry<0x82296060,
                                   void(uint32_t out_min, uint32_t out_max, uint32_t center,
                                        float radius, uint32_t in_min, uint32_t in_max)>
    kExtendBoxBySphere;
inline constexpr vdk::guest::Entry<0x82295330, uint32_t(uint32_t mesh, uint32_t min, uint32_t max)>
    kBuildTreeNode;
inline constexpr vdk::guest::Entry<0x82295028,
                                   void(uint32_t mesh, uint32_t min, uint32_t max, uint32_t out)>
    kComputeSplitPoint;
inline constexpr vdk::guest::Entry<0x82294FC8, void(uint32_t min, uint32_t max, uint32_t out)>
    kBoxCenter;
inline constexpr vdk::guest::Entry<0x82295170,
                                   void(uint32_t out_min, uint32_t out_max, uint32_t min,
                                        uint32_t max, uint32_t split, int16_t octant)>
    kOctantBox;
// Rewrites the build's scratch list with the items of the mesh that overlap the box; the counter
// becomes 1 plus the count of two-byte numbers written. Result: the item count.
inline constexpr vdk::guest::Entry<0x82294CE0, uint16_t(uint32_t mesh, uint32_t tree, uint32_t min,
                                                        uint32_t max, uint32_t counter)>
    kCollectItemsInBox;
// Appends (part, element) to the build's scratch list (each number one byte below 128, else two
// with bit 15 set, the counter raised by one for each) and raises the list's count; result: the
// position after the bytes written.
inline constexpr vdk::guest::Entry<0x82294C50, uint32_t(uint32_t position, int16_t part,
                                                        int16_t element, uint32_t counter)>
    kAppendTreeItem;
// Whether the triangle (its corners and face normal) and the closed box share a point; the
// crossing point to out when out is not 0.
inline constexpr vdk::guest::Entry<0x82291218,
                                   uint32_t(uint32_t a, uint32_t b, uint32_t c, uint32_t normal,
                                            uint32_t min, uint32_t max, uint32_t out)>
    kIntersectTriangleBox;
// 1 when the point lies in the box, boundaries included.
inline constexpr vdk::guest::Entry<0x8228FBC8, bool(uint32_t point, uint32_t min, uint32_t max)>
    kPointInBox;

// ---- Tree scratch state and small entries

inline constexpr vdk::guest::Entry<0x82294A08, void()> kResetTreeScratch;
inline constexpr vdk::guest::Entry<0x82294A30, void()> kAllocItemQueryStamps;
inline constexpr vdk::guest::Entry<0x82294718,
                                   bool(int16_t a, int16_t b, int16_t t0, int16_t t1, int16_t t2)>
    kIndicesShareTriangle;
inline constexpr vdk::guest::Entry<0x82294798,
                                   bool(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t count)>
    kIsCountPositive;
inline constexpr vdk::guest::Entry<0x82294790, uint32_t()> kReturnZero;

// ---- Split 64-bit tick counts (a TickCount: the low word, then the high word)

inline constexpr vdk::guest::Entry<0x82288658, void(uint32_t accumulator, uint32_t addend)>
    kAddTicks;
inline constexpr vdk::guest::Entry<0x82288690, void(uint32_t minuend, uint32_t subtrahend)>
    kSubtractTicks;

// ---- Primitive tests (points, segments and rays against spheres, triangles, boxes and cones)
// Points and vectors are the addresses of three big-endian floats; a segment is a start S and a
// delta D (S + t*D for 0 <= t <= 1), a ray an origin and a direction (t >= 0, no upper bound). A
// box is its minimum and maximum corner. Yes-or-no results are 1 or 0; outputs are written only
// where the comment says so.

// The real roots of a*t^2 + b*t + c: their count (0, 1 or 2); the first root written for 1 or 2,
// the second only for 2. With a > 0 the first root is the larger.
inline constexpr vdk::guest::Entry<0x8228F7A8, int16_t(float a, float b, float c, uint32_t first,
                                                       uint32_t second)>
    kSolveQuadratic;
int16_t SolveQuadratic(float a, float b, float c, uint32_t first, uint32_t second);
// The same without guest cells: count, then the roots as the guest function writes them.
struct QuadraticRoots {
  int16_t count;
  float first;
  float second;
};
QuadraticRoots SolveQuadraticRoots(float a, float b, float c);

// The segment's box against the cube around the sphere, inclusive on every axis.
inline constexpr vdk::guest::Entry<0x82291838, uint32_t(uint32_t start, uint32_t delta,
                                                        uint32_t center, float radius)>
    kSegmentSphereBoundsOverlap;
uint32_t SegmentSphereBoundsOverlap(uint32_t start, uint32_t delta, uint32_t center, float radius);
// First entering contact of the segment with the sphere (smaller root in [0, 1]): writes t, the
// point and the outward normal (scaled by 1/radius) on 1.
inline constexpr vdk::guest::Entry<
    0x82291938, uint32_t(uint32_t start, uint32_t delta, uint32_t center, float radius,
                         uint32_t t_out, uint32_t point_out, uint32_t normal_out)>
    kTraceSegmentSphere;
uint32_t TraceSegmentSphere(uint32_t start, uint32_t delta, uint32_t center, float radius,
                            uint32_t t_out, uint32_t point_out, uint32_t normal_out);

// Whether a point of the triangle's plane lies inside it (vertices counter-clockwise about the
// normal); a point on an edge is inside when the dropped axis's normal component is >= 0.
inline constexpr vdk::guest::Entry<0x82290958, uint32_t(uint32_t point, uint32_t a, uint32_t b,
                                                        uint32_t c, uint32_t normal)>
    kPointInTriangle;
uint32_t PointInTriangle(uint32_t point, uint32_t a, uint32_t b, uint32_t c, uint32_t normal);
// The segment's box against the triangle's box; boxes that only touch overlap.
inline constexpr vdk::guest::Entry<0x82290BD8, uint32_t(uint32_t start, uint32_t delta, uint32_t a,
                                                        uint32_t b, uint32_t c)>
    kSegmentTriangleBoundsOverlap;
uint32_t SegmentTriangleBoundsOverlap(uint32_t start, uint32_t delta, uint32_t a, uint32_t b,
                                      uint32_t c);
// A segment crossing the front face (plane normal . X + w = 0) from strictly in front to strictly
// behind, inside the triangle: writes the crossing point (also on a miss inside the plane test)
// and, on 1, t.
inline constexpr vdk::guest::Entry<
    0x82290E18, uint32_t(uint32_t start, uint32_t delta, uint32_t a, uint32_t b, uint32_t c,
                         uint32_t normal, float w, uint32_t t_out, uint32_t point_out)>
    kTraceSegmentTriangle;
uint32_t TraceSegmentTriangle(uint32_t start, uint32_t delta, uint32_t a, uint32_t b, uint32_t c,
                              uint32_t normal, float w, uint32_t t_out, uint32_t point_out);
// As TraceSegmentTriangle with the caller's slope delta . normal; a start on the plane within the
// tolerance, moving in faster than the approach limit, touches at t = 0.
inline constexpr vdk::guest::Entry<
    0x82290F58, uint32_t(uint32_t start, uint32_t delta, uint32_t a, uint32_t b, uint32_t c,
                         uint32_t normal, float w, float slope, uint32_t t_out, uint32_t point_out)>
    kTraceSegmentTriangleOnPlane;
uint32_t TraceSegmentTriangleOnPlane(uint32_t start, uint32_t delta, uint32_t a, uint32_t b,
                                     uint32_t c, uint32_t normal, float w, float slope,
                                     uint32_t t_out, uint32_t point_out);

// Whether two closed boxes share a point.
inline constexpr vdk::guest::Entry<0x8228F8B8, uint32_t(uint32_t a_min, uint32_t a_max,
                                                        uint32_t b_min, uint32_t b_max)>
    kBoxesOverlap;
uint32_t BoxesOverlap(uint32_t a_min, uint32_t a_max, uint32_t b_min, uint32_t b_max);

// The point's 6-bit region code against the box: 1 x below, 2 x above, 4 y below, 8 y above,
// 16 z below, 32 z above; 0 inside or on the surface.
inline constexpr vdk::guest::Entry<0x8228FA50, uint32_t(uint32_t point, uint32_t min, uint32_t max)>
    kPointBoxOutcode;
uint32_t PointBoxOutcode(uint32_t point, uint32_t min, uint32_t max);

// Whether the segment meets the closed box; the cell (0: none) gets 0.0 for a start inside, 1.0
// for an end inside, else the parameter of the entry face.
inline constexpr vdk::guest::Entry<0x82290508, uint32_t(uint32_t start, uint32_t delta,
                                                        uint32_t min, uint32_t max, uint32_t t_out)>
    kIntersectSegmentBox;
uint32_t IntersectSegmentBox(uint32_t start, uint32_t delta, uint32_t min, uint32_t max,
                             uint32_t t_out);
// One face of the box at the crossing parameter t, the face's axis as 'X', 'Y' or 'Z': 0 the
// segment misses the box, 1 the crossing lies on the face, 2 this face does not decide.
inline constexpr vdk::guest::Entry<0x822903D0,
                                   uint32_t(uint32_t start, uint32_t delta, uint32_t min,
                                            uint32_t max, float t, int8_t axis)>
    kTestSegmentBoxFace;
uint32_t TestSegmentBoxFace(uint32_t start, uint32_t delta, uint32_t min, uint32_t max, float t,
                            int8_t axis);

// Spheres that touch meet (and a NaN gives 1).
inline constexpr vdk::guest::Entry<0x8228FA00, uint32_t(uint32_t center1, float radius1,
                                                        uint32_t center2, float radius2)>
    kSpheresOverlap;
uint32_t SpheresOverlap(uint32_t center1, float radius1, uint32_t center2, float radius2);
// Squared distance from the centre to the box strictly below radius^2 (touching is no overlap).
inline constexpr vdk::guest::Entry<0x8228F970, uint32_t(uint32_t center, float radius, uint32_t min,
                                                        uint32_t max)>
    kSphereOverlapsBox;
uint32_t SphereOverlapsBox(uint32_t center, float radius, uint32_t min, uint32_t max);
// The eight corners (96 bytes): corner k takes max.x for bit value 4, max.y for 2, max.z for 1.
inline constexpr vdk::guest::Entry<0x82295C68, void(uint32_t out, uint32_t min, uint32_t max)>
    kGetBoxCorners;
void GetBoxCorners(uint32_t out, uint32_t min, uint32_t max);

// Yes-or-no: the segment meets the sphere (an end inside or on it counts).
inline constexpr vdk::guest::Entry<0x82291B88, uint32_t(uint32_t start, uint32_t delta,
                                                        uint32_t center, float radius)>
    kSegmentHitsSphere;
uint32_t SegmentHitsSphere(uint32_t start, uint32_t delta, uint32_t center, float radius);
// Yes-or-no: the segment crosses the plane from the front side within the triangle (t in [0, 1]).
inline constexpr vdk::guest::Entry<0x82291100,
                                   uint32_t(uint32_t start, uint32_t delta, uint32_t v0,
                                            uint32_t v1, uint32_t v2, uint32_t normal, float w)>
    kSegmentHitsTriangle;
uint32_t SegmentHitsTriangle(uint32_t start, uint32_t delta, uint32_t v0, uint32_t v1, uint32_t v2,
                             uint32_t normal, float w);

// The point Q of the line origin + t*direction nearest the point (t not clamped): writes t and Q,
// returns |Q - point|.
inline constexpr vdk::guest::Entry<0x82292158,
                                   float(uint32_t point, uint32_t origin, uint32_t direction,
                                         uint32_t t_out, uint32_t closest_out)>
    kClosestPointOnLine;
float ClosestPointOnLine(uint32_t point, uint32_t origin, uint32_t direction, uint32_t t_out,
                         uint32_t closest_out);
// The squared distance from the point to the segment start + t*vector, 0 <= t <= 1.
inline constexpr vdk::guest::Entry<0x82292288,
                                   float(uint32_t point, uint32_t start, uint32_t vector)>
    kSegmentPointDistanceSquared;
float SegmentPointDistanceSquared(uint32_t point, uint32_t start, uint32_t vector);
// Inside or on the surface.
inline constexpr vdk::guest::Entry<0x822917E8,
                                   uint32_t(uint32_t point, uint32_t center, float radius)>
    kPointInSphere;
uint32_t PointInSphere(uint32_t point, uint32_t center, float radius);
// Inside or on the surface (kPointInBox above).
bool PointInBox(uint32_t point, uint32_t min, uint32_t max);
// The cone from the apex (radius 0) to the base disc about the base centre; no mirrored half.
inline constexpr vdk::guest::Entry<0x822923D0, uint32_t(uint32_t point, uint32_t apex,
                                                        uint32_t base, float radius)>
    kPointInCone;
uint32_t PointInCone(uint32_t point, uint32_t apex, uint32_t base, float radius);
// min_out = centre - radius, then max_out = centre + radius, per component.
inline constexpr vdk::guest::Entry<0x82296010, void(uint32_t min_out, uint32_t max_out,
                                                    uint32_t center, float radius)>
    kBoxAroundSphere;
void BoxAroundSphere(uint32_t min_out, uint32_t max_out, uint32_t center, float radius);

// Per-axis rejection of a ray that cannot reach the sphere.
inline constexpr vdk::guest::Entry<0x82293490, uint32_t(uint32_t origin, uint32_t direction,
                                                        uint32_t center, float radius)>
    kRayMayHitSphere;
uint32_t RayMayHitSphere(uint32_t origin, uint32_t direction, uint32_t center, float radius);
// The ray's hit on the sphere: the inside byte (1 for a single root or an exit hit), t, the point
// and the outward normal.
inline constexpr vdk::guest::Entry<0x82293540,
                                   uint32_t(uint32_t origin, uint32_t direction, uint32_t center,
                                            float radius, uint32_t inside_out, uint32_t t_out,
                                            uint32_t point_out, uint32_t normal_out)>
    kIntersectRaySphere;
uint32_t IntersectRaySphere(uint32_t origin, uint32_t direction, uint32_t center, float radius,
                            uint32_t inside_out, uint32_t t_out, uint32_t point_out,
                            uint32_t normal_out);
// Yes-or-no ray against sphere; the centre comes first and the origin third.
inline constexpr vdk::guest::Entry<0x82293890, uint32_t(uint32_t center, uint32_t direction,
                                                        uint32_t origin, float radius)>
    kRayHitsSphere;
uint32_t RayHitsSphere(uint32_t center, uint32_t direction, uint32_t origin, float radius);
// The ray's hit on the cone from apex to the plane through the axis point (no cap): the inside
// byte, t and the point.
inline constexpr vdk::guest::Entry<
    0x82293928, uint32_t(uint32_t origin, uint32_t direction, uint32_t apex, uint32_t axis_point,
                         float radius, uint32_t inside_out, uint32_t t_out, uint32_t point_out)>
    kIntersectRayCone;
uint32_t IntersectRayCone(uint32_t origin, uint32_t direction, uint32_t apex, uint32_t axis_point,
                          float radius, uint32_t inside_out, uint32_t t_out, uint32_t point_out);

// The ray against either face of the triangle (plane normal . X + d = 0): the facing byte (1 from
// behind), t and the point are written once the ray is not parallel.
inline constexpr vdk::guest::Entry<
    0x82293360,
    uint32_t(uint32_t origin, uint32_t direction, uint32_t v0, uint32_t v1, uint32_t v2,
             uint32_t normal, float d, uint32_t facing_out, uint32_t t_out, uint32_t point_out)>
    kIntersectRayTriangle;
uint32_t IntersectRayTriangle(uint32_t origin, uint32_t direction, uint32_t v0, uint32_t v1,
                              uint32_t v2, uint32_t normal, float d, uint32_t facing_out,
                              uint32_t t_out, uint32_t point_out);

// The closest points of the segment start + s*vector (0 <= s <= 1) and the line point +
// u*direction: writes u and both points, returns their distance.
inline constexpr vdk::guest::Entry<
    0x82293C70, float(uint32_t start, uint32_t vector, uint32_t line_point, uint32_t line_direction,
                      uint32_t u_out, uint32_t segment_point_out, uint32_t line_point_out)>
    kClosestPointsSegmentLine;
float ClosestPointsSegmentLine(uint32_t start, uint32_t vector, uint32_t line_point,
                               uint32_t line_direction, uint32_t u_out, uint32_t segment_point_out,
                               uint32_t line_point_out);

// ---- Segment entering a box, segment hit queries, tree leaves in a box and along a segment

// The face rectangle tests: 1 when the point lies within the box on the two axes named (the third
// is not read), boundaries included.
inline constexpr vdk::guest::Entry<0x8228FAD8, uint32_t(uint32_t point, uint32_t min, uint32_t max)>
    kPointInBoxXY;
inline constexpr vdk::guest::Entry<0x8228FB28, uint32_t(uint32_t point, uint32_t min, uint32_t max)>
    kPointInBoxYZ;
inline constexpr vdk::guest::Entry<0x8228FB78, uint32_t(uint32_t point, uint32_t min, uint32_t max)>
    kPointInBoxXZ;
// Where a segment whose start lies outside the box enters it: 1 with the fraction, the point and
// the entry face's normal; the fraction and point are written for every face tried.
inline constexpr vdk::guest::Entry<
    0x82290018, uint32_t(uint32_t start, uint32_t end, uint32_t delta, uint32_t min, uint32_t max,
                         uint32_t t_out, uint32_t point_out, uint32_t normal_out)>
    kIntersectSegmentBoxFace;
uint32_t IntersectSegmentBoxFace(uint32_t start, uint32_t end, uint32_t delta, uint32_t min,
                                 uint32_t max, uint32_t t_out, uint32_t point_out,
                                 uint32_t normal_out);

// Files a hit into a list kept in ascending distance from the reference point, never past the
// capacity (low 16 bits, signed); a non-zero skip byte files nothing.
inline constexpr vdk::guest::Entry<
    0x8228BF38, void(int32_t capacity, uint32_t count, uint32_t list, uint32_t reference,
                     uint32_t skip, uint32_t point, uint32_t part, uint32_t element)>
    kInsertCollisionHit;
// Every hit of the segment (start, end, delta) on the mesh, by distance, up to the capacity; 1
// when the list holds a hit afterwards.
inline constexpr vdk::guest::Entry<
    0x8228C040, uint32_t(uint32_t start, uint32_t end, uint32_t delta, uint32_t mesh,
                         int32_t capacity, uint32_t count, uint32_t list)>
    kCollectSegmentHitsCollisionMesh;
// The hit of the smallest fraction: its point, part and element written when found.
inline constexpr vdk::guest::Entry<
    0x8228CEC0, uint32_t(uint32_t start, uint32_t end, uint32_t delta, uint32_t mesh,
                         uint32_t point_out, uint32_t part_out, uint32_t element_out)>
    kFindNearestSegmentHitCollisionMesh;
// The nearest hit lies on a triangle part whose material carries neither flag 0x8000 nor 0x2000.
inline constexpr vdk::guest::Entry<
    0x8228E080, uint32_t(uint32_t start, uint32_t end, uint32_t delta, uint32_t mesh,
                         uint32_t point_out, uint32_t part_out, uint32_t element_out)>
    kTestSegmentTriangleHitCollisionMesh;
// The same three on a run-time mesh (spatial::DynamicMesh), always walked part by part, with no
// material filter.
inline constexpr vdk::guest::Entry<
    0x8228C7B0, uint32_t(uint32_t start, uint32_t end, uint32_t delta, uint32_t mesh,
                         int32_t capacity, uint32_t count, uint32_t list)>
    kCollectSegmentHitsDynamicMesh;
inline constexpr vdk::guest::Entry<
    0x8228CB20, uint32_t(uint32_t start, uint32_t end, uint32_t delta, uint32_t mesh,
                         uint32_t point_out, uint32_t part_out, uint32_t element_out)>
    kFindNearestSegmentHitDynamicMesh;
inline constexpr vdk::guest::Entry<
    0x8228E028, uint32_t(uint32_t start, uint32_t end, uint32_t delta, uint32_t mesh,
                         uint32_t point_out, uint32_t part_out, uint32_t element_out)>
    kTestSegmentTriangleHitDynamicMesh;
void InsertCollisionHit(int32_t capacity, uint32_t count, uint32_t list, uint32_t reference,
                        uint32_t skip, uint32_t point, uint32_t part, uint32_t element);
uint32_t CollectSegmentHitsCollisionMesh(uint32_t start, uint32_t end, uint32_t delta,
                                         uint32_t mesh, int32_t capacity, uint32_t count,
                                         uint32_t list);
uint32_t CollectSegmentHitsDynamicMesh(uint32_t start, uint32_t end, uint32_t delta, uint32_t mesh,
                                       int32_t capacity, uint32_t count, uint32_t list);
uint32_t FindNearestSegmentHitCollisionMesh(uint32_t start, uint32_t end, uint32_t delta,
                                            uint32_t mesh, uint32_t point_out, uint32_t part_out,
                                            uint32_t element_out);
uint32_t FindNearestSegmentHitDynamicMesh(uint32_t start, uint32_t end, uint32_t delta,
                                          uint32_t mesh, uint32_t point_out, uint32_t part_out,
                                          uint32_t element_out);
uint32_t TestSegmentTriangleHitCollisionMesh(uint32_t start, uint32_t end, uint32_t delta,
                                             uint32_t mesh, uint32_t point_out, uint32_t part_out,
                                             uint32_t element_out);
uint32_t TestSegmentTriangleHitDynamicMesh(uint32_t start, uint32_t end, uint32_t delta,
                                           uint32_t mesh, uint32_t point_out, uint32_t part_out,
                                           uint32_t element_out);

// The leaves with items whose boxes overlap the query box, in walk order, at most 100 (the count
// a signed 16-bit word); the tree may be 0.
inline constexpr vdk::guest::Entry<0x822959B0, void(uint32_t tree, uint32_t min, uint32_t max,
                                                    uint32_t leaves, uint32_t count)>
    kCollectLeavesInBox;
inline constexpr vdk::guest::Entry<0x82295810, void(uint32_t node, uint32_t min, uint32_t max,
                                                    uint32_t leaves, uint32_t count)>
    kCollectLeavesInBoxInNode;
// The leaves with items whose boxes the segment meets, in ascending entry parameter (keys), at
// most 100.
inline constexpr vdk::guest::Entry<0x82295C18, void(uint32_t tree, uint32_t start, uint32_t delta,
                                                    uint32_t leaves, uint32_t keys, uint32_t count)>
    kCollectLeavesAlongSegment;
inline constexpr vdk::guest::Entry<0x82295A60, void(uint32_t node, uint32_t start, uint32_t delta,
                                                    uint32_t leaves, uint32_t keys, uint32_t count)>
    kCollectLeavesAlongSegmentInNode;
void CollectLeavesInBox(uint32_t tree, uint32_t min, uint32_t max, uint32_t leaves, uint32_t count);
void CollectLeavesInBoxInNode(uint32_t node, uint32_t min, uint32_t max, uint32_t leaves,
                              uint32_t count);
void CollectLeavesAlongSegment(uint32_t tree, uint32_t start, uint32_t delta, uint32_t leaves,
                               uint32_t keys, uint32_t count);
void CollectLeavesAlongSegmentInNode(uint32_t node, uint32_t start, uint32_t delta, uint32_t leaves,
                                     uint32_t keys, uint32_t count);
// Inserts the leaf into the leaf and key arrays (at most 100, ascending keys); the second integer
// argument slot carries nothing.
inline constexpr vdk::guest::Entry<0x822959E0, void(uint32_t leaf, float key, uint32_t leaves,
                                                    uint32_t keys, uint32_t count)>
    kInsertLeafByDistance;

// ---- Rays against boxes, tree leaves along a ray, yes-or-no segment tests against meshes, the
// contact test of two placed meshes

// The ray from start along direction (far_point ahead on it, used only through its outcode)
// against the box: 1 with the inside byte (1 when the accepted face is where the ray leaves the
// box) and the face's parameter t; on 0 t holds the last face tried. No upper bound on t.
inline constexpr vdk::guest::Entry<
    0x82292A20, uint32_t(uint32_t start, uint32_t far_point, uint32_t direction, uint32_t min,
                         uint32_t max, uint32_t inside_out, uint32_t t_out)>
    kIntersectRayBox;
uint32_t IntersectRayBox(uint32_t start, uint32_t far_point, uint32_t direction, uint32_t min,
                         uint32_t max, uint32_t inside_out, uint32_t t_out);
// Yes-or-no: the ray meets the box (either point inside or on it counts).
inline constexpr vdk::guest::Entry<0x82292FA0,
                                   uint32_t(uint32_t start, uint32_t far_point, uint32_t direction,
                                            uint32_t min, uint32_t max)>
    kRayHitsBox;
uint32_t RayHitsBox(uint32_t start, uint32_t far_point, uint32_t direction, uint32_t min,
                    uint32_t max);

// kInsertLeafByDistance (above), called directly inside the subsystem.
void InsertLeafByDistance(uint32_t leaf, float key, uint32_t leaves, uint32_t keys, uint32_t count);
// The leaves with items whose boxes the ray reaches, by ascending key (0.0 for a leaf the ray
// starts in, else the entry parameter), at most 100; the tree may be 0.
inline constexpr vdk::guest::Entry<0x822949B0, void(uint32_t tree, uint32_t start,
                                                    uint32_t far_point, uint32_t direction,
                                                    uint32_t leaves, uint32_t keys, uint32_t count)>
    kCollectLeavesAlongRay;
inline constexpr vdk::guest::Entry<0x822947B0, void(uint32_t node, uint32_t start,
                                                    uint32_t far_point, uint32_t direction,
                                                    uint32_t leaves, uint32_t keys, uint32_t count)>
    kCollectLeavesAlongRayInNode;

// Yes-or-no: the segment (start, delta) meets an element of the mesh, in the mesh's space. The
// collision mesh leaves out elements whose material carries flag 0x4000 or 0x8000.
inline constexpr vdk::guest::Entry<0x8228D8A8,
                                   uint32_t(uint32_t start, uint32_t delta, uint32_t mesh)>
    kSegmentHitsCollisionMesh;
uint32_t SegmentHitsCollisionMesh(uint32_t start, uint32_t delta, uint32_t mesh);
inline constexpr vdk::guest::Entry<0x8228D5F0,
                                   uint32_t(uint32_t start, uint32_t delta, uint32_t mesh)>
    kSegmentHitsDynamicMesh;
uint32_t SegmentHitsDynamicMesh(uint32_t start, uint32_t delta, uint32_t mesh);

// Whether a sphere or box of mesh a (placed by transform_a) touches one of mesh b (placed by
// transform_b): 1 at the first touching pair, with the two elements' surface words written.
inline constexpr vdk::guest::Entry<
    0x8228EFB8, uint32_t(uint32_t mesh_a, uint32_t transform_a, uint32_t mesh_b,
                         uint32_t transform_b, uint32_t surface_a_out, uint32_t surface_b_out)>
    kTestMeshContact;

// ---- Point containment, nearby triangles, sphere sweeps and vertex picking

// 1 when the point (in the mesh's space) lies in one of the mesh's sphere, box or triangle parts
// (a triangle part holds it when the segment from it along (0, 0, 1) enters an odd number of the
// part's triangles from the front); the dynamic mesh's cone parts count too.
inline constexpr vdk::guest::Entry<0x8228ECC0, uint32_t(uint32_t point, uint32_t mesh)>
    kPointInCollisionMesh;
uint32_t PointInCollisionMesh(uint32_t point, uint32_t mesh);
inline constexpr vdk::guest::Entry<0x8228E910, uint32_t(uint32_t point, uint32_t mesh)>
    kPointInDynamicMesh;
uint32_t PointInDynamicMesh(uint32_t point, uint32_t mesh);

// Where a sphere of the radius moving from start by move first touches the side of the segment
// (segment_start + s*segment_vector): 1 with t, the centre then and the segment's point written.
inline constexpr vdk::guest::Entry<
    0x82291D30, uint32_t(uint32_t start, uint32_t move, uint32_t segment_start,
                         uint32_t segment_vector, uint32_t unused, uint32_t t_out,
                         uint32_t center_out, uint32_t point_out, float radius)>
    kSweepSphereAgainstSegment;
uint32_t SweepSphereAgainstSegment(uint32_t start, uint32_t move, uint32_t segment_start,
                                   uint32_t segment_vector, uint32_t unused, uint32_t t_out,
                                   uint32_t center_out, uint32_t point_out, float radius);

// The triangles with an edge within the radius of the point (edges at exactly the radius count),
// as (u16 part, u16 triangle) references appended to the list while the count (u16 at count) is
// below the capacity; 1 when the list holds one. The collision mesh's version searches through
// its tree when it has one and leaves out triangle parts whose material has a flag of 0xE000,
// setting the byte at flag for them (without a tree only for 0x6000); the dynamic mesh's filters
// nothing and leaves the byte 0.
inline constexpr vdk::guest::Entry<0x8228E350,
                                   uint32_t(uint32_t point, uint32_t unused, uint32_t mesh,
                                            int16_t capacity, uint32_t count, uint32_t list,
                                            uint32_t flag, float radius)>
    kCollectCollisionTrianglesNearPoint;
uint32_t CollectCollisionTrianglesNearPoint(uint32_t point, uint32_t unused, uint32_t mesh,
                                            int16_t capacity, uint32_t count, uint32_t list,
                                            uint32_t flag, float radius);
inline constexpr vdk::guest::Entry<0x8228E120,
                                   uint32_t(uint32_t point, uint32_t unused, uint32_t mesh,
                                            int16_t capacity, uint32_t count, uint32_t list,
                                            uint32_t flag, float radius)>
    kCollectDynamicMeshTrianglesNearPoint;
uint32_t CollectDynamicMeshTrianglesNearPoint(uint32_t point, uint32_t unused, uint32_t mesh,
                                              int16_t capacity, uint32_t count, uint32_t list,
                                              uint32_t flag, float radius);
// One reference appended when the list has room (the mesh is not read).
inline constexpr vdk::guest::Entry<0x8228DF28, void(int16_t capacity, uint32_t count, uint32_t list,
                                                    uint32_t mesh, int16_t part, int16_t triangle)>
    kAppendTriangleRef;
void AppendTriangleRef(int16_t capacity, uint32_t count, uint32_t list, uint32_t mesh,
                       int16_t part, int16_t triangle);
// As kAppendTriangleRef, nothing for a triangle part whose material has a flag of 0xE000.
inline constexpr vdk::guest::Entry<0x8228DF68, void(int16_t capacity, uint32_t count, uint32_t list,
                                                    uint32_t mesh, int16_t part, int16_t triangle)>
    kAppendCollisionTriangleRef;
void AppendCollisionTriangleRef(int16_t capacity, uint32_t count, uint32_t list, uint32_t mesh,
                                int16_t part, int16_t triangle);

// The vertices strictly ahead of the ray's origin, nearest the ray's line first, into a hit list
// (point: the line's nearest point, distance, part and vertex: the vertex index) of the capacity;
// then each entry's part becomes the last part using its vertex. 1 when the list holds one.
inline constexpr vdk::guest::Entry<0x82294590,
                                   uint32_t(uint32_t origin, uint32_t direction, uint32_t mesh,
                                            int16_t capacity, uint32_t count, uint32_t list)>
    kPickCollisionMeshVertices;
uint32_t PickCollisionMeshVertices(uint32_t origin, uint32_t direction, uint32_t mesh,
                                   int16_t capacity, uint32_t count, uint32_t list);
inline constexpr vdk::guest::Entry<0x82294408,
                                   uint32_t(uint32_t origin, uint32_t direction, uint32_t mesh,
                                            int16_t capacity, uint32_t count, uint32_t list)>
    kPickDynamicMeshVertices;
uint32_t PickDynamicMeshVertices(uint32_t origin, uint32_t direction, uint32_t mesh,
                                 int16_t capacity, uint32_t count, uint32_t list);
// The pickers' post-pass over the list's first entries; in a dynamic mesh a vertex found in a
// point part (kind 5) is renumbered by its place in that part's list.
inline constexpr vdk::guest::Entry<0x822941F0,
                                   void(uint32_t mesh, int16_t entries, uint32_t list)>
    kAssignCollisionMeshVertexParts;
void AssignCollisionMeshVertexParts(uint32_t mesh, int16_t entries, uint32_t list);
inline constexpr vdk::guest::Entry<0x82293EB8,
                                   void(uint32_t mesh, int16_t entries, uint32_t list)>
    kAssignDynamicMeshVertexParts;
void AssignDynamicMeshVertexParts(uint32_t mesh, int16_t entries, uint32_t list);

// ---- Bounding volumes: boxes and spheres, growing a sphere, a mesh's sphere and vertex box
// (a split sphere is a centre address and a radius; the output may be the input)

// A zeroed 24-byte BoundingBox (min, max) from the zero-filled channel, its address to the cell; a
// failed allocation leaves the cell 0.
inline constexpr vdk::guest::Entry<0x8228AE28, void(uint32_t cell)> kCreateBoundingBox;
void CreateBoundingBox(uint32_t cell);
inline constexpr vdk::guest::Entry<0x8228AED0, uint32_t(uint32_t box)> kGetBoxMin;
uint32_t GetBoxMin(uint32_t box);
inline constexpr vdk::guest::Entry<0x8228AED8, uint32_t(uint32_t box)> kGetBoxMax;
uint32_t GetBoxMax(uint32_t box);
inline constexpr vdk::guest::Entry<0x8228AEB0, void(uint32_t box, uint32_t point)> kSetBoxMin;
void SetBoxMin(uint32_t box, uint32_t point);
inline constexpr vdk::guest::Entry<0x8228AE90, void(uint32_t box, uint32_t point)> kSetBoxMax;
void SetBoxMax(uint32_t box, uint32_t point);
// A zeroed 16-byte BoundingSphere (centre, radius), its address to the cell.
inline constexpr vdk::guest::Entry<0x8228AEE0, void(uint32_t cell)> kCreateBoundingSphere;
void CreateBoundingSphere(uint32_t cell);
inline constexpr vdk::guest::Entry<0x8228AF38, void(uint32_t sphere, uint32_t center, float radius)>
    kSetBoundingSphere;
void SetBoundingSphere(uint32_t sphere, uint32_t center, float radius);
inline constexpr vdk::guest::Entry<0x8228AFA8, uint32_t(uint32_t sphere)> kGetSphereCenter;
uint32_t GetSphereCenter(uint32_t sphere);
inline constexpr vdk::guest::Entry<0x8228AFB0, float(uint32_t sphere)> kGetSphereRadius;
float GetSphereRadius(uint32_t sphere);
// The sphere (center, radius) widened to hold the point; a point inside or on it, or a NaN,
// copies the sphere.
inline constexpr vdk::guest::Entry<0x8228AFB8, void(uint32_t out_center, uint32_t out_radius,
                                                    uint32_t center, float radius, uint32_t point)>
    kGrowSphereToPoint;
void GrowSphereToPoint(uint32_t out_center, uint32_t out_radius, uint32_t center, float radius,
                       uint32_t point);
// The sphere holding spheres A and B; B when it holds A (ties and NaNs included), A when A holds B.
inline constexpr vdk::guest::Entry<0x8228B078,
                                   void(uint32_t out_center, uint32_t out_radius, uint32_t center_a,
                                        float radius_a, uint32_t center_b, float radius_b)>
    kMergeSpheres;
void MergeSpheres(uint32_t out_center, uint32_t out_radius, uint32_t center_a, float radius_a,
                  uint32_t center_b, float radius_b);
// kBoundingSphereFromPoints (above): the sphere grown in place over the vertices, then merged with
// the sphere elements of the kind-7 parts (an element whose centre lies past the vertices adds
// nothing).
void BoundingSphereFromPoints(uint32_t mesh, uint32_t center, uint32_t radius);
// Widens the box (max, min) over the mesh's vertices: mode 0 carried by the transform, any other
// mode the cube of each vertex's distance from the origin (the transform not read). With reset
// set, vertex 0 starts the box afresh.
inline constexpr vdk::guest::Entry<0x8228B4A8, void(uint32_t mesh, uint32_t transform, uint32_t max,
                                                    uint32_t min, uint32_t mode, uint32_t reset)>
    kComputeMeshVertexBox;
void ComputeMeshVertexBox(uint32_t mesh, uint32_t transform, uint32_t max, uint32_t min,
                          uint32_t mode, uint32_t reset);

// ---- Face rectangles and the triangle-box test

// kPointInBoxXY, kPointInBoxYZ, kPointInBoxXZ (above), called directly inside the subsystem (a NaN
// never fails them).
uint32_t PointInBoxXY(uint32_t point, uint32_t min, uint32_t max);
uint32_t PointInBoxYZ(uint32_t point, uint32_t min, uint32_t max);
uint32_t PointInBoxXZ(uint32_t point, uint32_t min, uint32_t max);
// The 12-bit code of the box's edge planes the point lies strictly beyond, the planes weighted by
// w_max on an axis's maximum side and w_min on its minimum side (bits 1 to 8 the x-y edges, 16 to
// 128 the x-z edges, 256 to 2048 the y-z edges; per pair max-max, max-min, min-max, min-min).
inline constexpr vdk::guest::Entry<0x8228FC30, uint32_t(uint32_t point, uint32_t min, uint32_t max,
                                                        uint32_t w_max, uint32_t w_min)>
    kPointBoxEdgeOutcode;
uint32_t PointBoxEdgeOutcode(uint32_t point, uint32_t min, uint32_t max, uint32_t w_max,
                             uint32_t w_min);
// Whether the line start + t*direction crosses one of the faces in the mask (outcode bits)
// within that face's rectangle; out holds the last crossing point tried. end is not read.
inline constexpr vdk::guest::Entry<0x8228FDA0, uint32_t(uint32_t start, uint32_t end,
                                                        uint32_t direction, uint32_t min,
                                                        uint32_t max, uint32_t mask, uint32_t out)>
    kSegmentCrossesBoxFace;
uint32_t SegmentCrossesBoxFace(uint32_t start, uint32_t end, uint32_t direction, uint32_t min,
                               uint32_t max, uint32_t mask, uint32_t out);
// kIntersectTriangleBox (above): outcodes, then edge planes, then the edges against the faces,
// then the box's four diagonals against the triangle.
uint32_t IntersectTriangleBox(uint32_t a, uint32_t b, uint32_t c, uint32_t normal, uint32_t min,
                              uint32_t max, uint32_t out);

// ---- The contact list and contact segments (records in queries/contacts_records.h)

// Files a hit into the contact list (by key; sphere and box hits, kinds 7 and 8, merge into an
// equal record already there and get a contact segment). The vectors are guest addresses; flags
// are read as their low 16 bits, sign-extended.
inline constexpr vdk::guest::Entry<
    0x82292608,
    void(float key, uint32_t vector_c, uint32_t position_b, uint32_t position_a, uint32_t surface_a,
         uint32_t surface_b, uint32_t code, uint32_t kind, uint32_t owner, uint32_t flags,
         uint32_t vector_d, float value, uint32_t vector_e)>
    kAddContact;
// Stores the list's base in the cell; 1 when the list holds any contact.
inline constexpr vdk::guest::Entry<0x82292A00, uint32_t(uint32_t cell)> kGetContactList;
// The running query's segment for the contact; the new segment's index, 0 when all 50 are used.
inline constexpr vdk::guest::Entry<0x82292548, int32_t(int32_t contact_index)> kAddContactSegment;
// Every segment naming contact_index or a later contact names the next one.
inline constexpr vdk::guest::Entry<0x82292508, void(int32_t contact_index)>
    kShiftContactSegmentIndices;
// No contact segments.
inline constexpr vdk::guest::Entry<0x82292478, void()> kResetCollisionGlobalWord;
inline constexpr vdk::guest::Entry<0x82292488, int32_t()> kGetContactSegmentCount;
// Copies the segment's start, end and contact index out; an index past the 50 copies nothing.
inline constexpr vdk::guest::Entry<0x82292498, void(int32_t index, uint32_t out_start,
                                                    uint32_t out_end, uint32_t out_index)>
    kGetContactSegment;
int32_t AddContactSegment(int32_t contact_index);
void ShiftContactSegmentIndices(int32_t contact_index);

// ---- Collision mesh drawing

// Shows the collision mesh by lending its arrays to the shared dynamic mesh (created on the first
// call) and submitting that with the instance and draw values; the third word is not read. A
// mesh with a free slot or a part of a kind other than 1, 7, 8, or of more than 25 part slots, is
// not drawn.
inline constexpr vdk::guest::Entry<0x8228B6E8, void(uint32_t instance, uint32_t mesh,
                                                    uint32_t unused, uint32_t draw)>
    kDrawCollisionMesh;
// The shared mesh (5000 vertices, 25 slots) and its 25 lent triangle parts.
inline constexpr vdk::guest::Entry<0x8228B668, void()> kCreateCollisionDrawMesh;

}  // namespace tavo::render::collision
