// Spatial structures and geometry helpers: the entries and functions other subsystems call.
//
// Mesh functions take the mesh, then a part slot (signed 16-bit), then an element index (signed
// 16-bit) where they address one; slots, kinds and indices given by the caller are used as given.
// "Out" arguments are guest addresses the function writes; "in" arguments are copied from.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "engine/transform/transform_api.h"
#include "render/resources/part_geometry_release_api.h"
#include "render/spatial/spatial_culling_records.h"
#include "render/spatial/spatial_records.h"
#include "render/spatial/spatial_volume_records.h"

namespace tavo::render::core {
struct Camera;
struct RenderView;
}  // namespace tavo::render::core

namespace tavo::render::spatial {

using U16Ptr = vdk::GuestPtr<vdk::be_u16>;
using U32Ptr = vdk::GuestPtr<vdk::be_u32>;
using Vec3Ptr = vdk::GuestPtr<Vector3>;
using TexPairPtr = vdk::GuestPtr<TexPair>;
using TexRecordPtr = vdk::GuestPtr<TriangleTexRecord>;
using BoxPtr = vdk::GuestPtr<BoundingBox>;
using SpherePtr = vdk::GuestPtr<BoundingSphere>;

// ---- The mesh container

// A new mesh (record, kind and part arrays, positions and normals) on the first memory channel;
// 0 when the record could not be had. The record-array variant adds records texture records, or
// none for 0.
MeshPtr AllocDynamicMesh(int16_t vertices, int16_t slots);
MeshPtr AllocDynamicMeshWithRecords(int16_t vertices, int16_t slots, int16_t records);
// The same on the second channel, which does not clear: the positions, normals and the mesh's
// own fields that initialisation leaves are cleared here; the record array is always allocated.
MeshPtr AllocDynamicMeshSecondary(int16_t vertices, int16_t slots);
MeshPtr AllocDynamicMeshWithRecordsSecondary(int16_t vertices, int16_t slots, int16_t records);
// Empties every kind code (of the first slots, bounded by the mesh's slot count), the groups and
// the scalar fields. The vertex count is not read.
void InitDynamicMesh(MeshPtr mesh, int16_t vertices, int16_t slots);

// Allocate, store the mesh into the word at out, initialise, set the record count.
inline constexpr vdk::guest::Entry<0x8229E368, void(uint32_t out, int16_t vertices, int16_t slots)>
    kCreateDynamicMesh;
void CreateDynamicMesh(uint32_t out, int16_t vertices, int16_t slots);
void CreateDynamicMeshWithRecords(uint32_t out, int16_t vertices, int16_t slots, int16_t records);
inline constexpr vdk::guest::Entry<0x822A21E8, void(uint32_t out, int16_t vertices, int16_t slots)>
    kCreateDynamicMeshSecondary;
inline constexpr vdk::guest::Entry<0x822A2230, void(uint32_t out, int16_t vertices, int16_t slots,
                                                    int16_t records)>
    kCreateDynamicMeshWithRecordsSecondary;

// Releases the mesh in the word at cell with what it owns (parts of kinds 1 to 9 with their
// arrays, positions, normals, the kind, part, record and group-box arrays) and clears the word.
void DestroyDynamicMesh(uint32_t cell);
// A new mesh sharing the source's arrays and, when it has at least as many slots, its parts;
// 0 for a null source or a failed allocation. slots 0 keeps the source's count.
MeshPtr CloneDynamicMesh(MeshPtr source, int16_t slots);
// Gives destination private copies of source's positions (flag bit 0) and normals (bit 1).
void CopyMeshVertexArrays(MeshPtr source, MeshPtr destination, uint32_t flags);

int16_t GetMeshVertexCount(MeshPtr mesh);
uint16_t GetMeshEdgeCount(MeshPtr mesh);

// One position or normal copied in or out.
inline constexpr vdk::guest::Entry<0x8229E408, void(MeshPtr mesh, Vec3Ptr in, int16_t vertex)>
    kSetMeshVertex;
void SetMeshVertex(MeshPtr mesh, Vec3Ptr in, int16_t vertex);
inline constexpr vdk::guest::Entry<0x8229E440, void(MeshPtr mesh, Vec3Ptr out, int16_t vertex)>
    kGetMeshVertex;
void GetMeshVertex(MeshPtr mesh, Vec3Ptr out, int16_t vertex);
void SetMeshNormal(MeshPtr mesh, Vec3Ptr in, int16_t vertex);
void GetMeshNormal(MeshPtr mesh, Vec3Ptr out, int16_t vertex);
// count positions from vertex first, copied in or out as one block (nothing for count <= 0).
void SetMeshVertices(MeshPtr mesh, Vec3Ptr in, int16_t count, int16_t first);
void GetMeshVertices(MeshPtr mesh, Vec3Ptr out, int16_t count, int16_t first);

// Part slots: clearing a slot's kind (the part stays where it is); sharing a source part in the
// first free destination slot; a header copy (arrays shared) there. The slot is written to out
// (the slot count when the destination is full, with result 0).
void ClearMeshPartSlot(MeshPtr mesh, int16_t slot);
bool LinkMeshPart(MeshPtr source, MeshPtr destination, int16_t slot, U16Ptr out);
bool CopyMeshPart(MeshPtr source, MeshPtr destination, int16_t slot, U16Ptr out);

// A texture record on the first channel, stored into the word at out; its fields.
void CreateTriangleTexRecord(uint32_t out);
void SetTriangleTexCoords(TexRecordPtr record, TexPairPtr a, TexPairPtr b, TexPairPtr c);
void GetTriangleTexCoords(TexRecordPtr record, TexPairPtr a, TexPairPtr b, TexPairPtr c);
void SetTriangleTexMaterial(TexRecordPtr record, uint32_t material);
void GetTriangleTexMaterial(TexRecordPtr record, U32Ptr out);

// ---- Part adders and header creators

// Each takes the first free slot (nothing at all when there is none), writes its kind, the slot
// to out where it has one, and the new header. Counts are the element counts.
void AddTexTrianglePart(MeshPtr mesh, uint32_t unused, int16_t triangles);
void AddSpritePart(MeshPtr mesh, U16Ptr out, int16_t sprites);
void AddLocalPart(MeshPtr mesh, uint32_t unused, int16_t indices, int16_t coordinates,
                  int16_t vertices);
void AddLinePart(MeshPtr mesh, U16Ptr out, int16_t lines);
inline constexpr vdk::guest::Entry<0x822A0C40, void(MeshPtr mesh, U16Ptr out, int16_t triangles,
                                                    int16_t coordinates, int16_t texture_sets)>
    kAddKeyedListEntry;
void AddPointPart(MeshPtr mesh, U16Ptr out, int16_t points);
inline constexpr vdk::guest::Entry<0x822A0D88, void(MeshPtr mesh, U16Ptr out, int16_t spheres)>
    kAddSpherePart;
void AddSpherePart(MeshPtr mesh, U16Ptr out, int16_t spheres);
void AddSegmentPart(MeshPtr mesh, U16Ptr out, int16_t segments);
inline constexpr vdk::guest::Entry<0x822A0ED8, void(MeshPtr mesh, U16Ptr out, int16_t pairs)>
    kAddPairPart;
void AddDualArrayPart(MeshPtr mesh, U16Ptr out, int16_t first_count, int16_t second_count);

// New headers with their arrays on the first channel (group id none). A triangle part of no
// triangles has no triangle arrays and reports engine error 9 (not fatal).
uint32_t CreateTrianglePart(int16_t triangles, int16_t coordinates, int16_t texture_sets);
uint32_t CreateTexTrianglePart(int16_t triangles);
uint32_t CreateSpritePart(int16_t sprites);
uint32_t CreateLocalPart(int16_t indices, int16_t coordinates, int16_t vertices);
uint32_t CreatePointPart(int16_t points);
uint32_t CreateLinePart(int16_t lines);
uint32_t CreateSpherePart(int16_t spheres);
uint32_t CreateSegmentPart(int16_t segments);
uint32_t CreatePairPart(int16_t pairs);
uint32_t CreateDualArrayPart(int16_t first_count, int16_t second_count);
uint32_t CreateMultiArrayRecord(int16_t count, int16_t second_count);

// ---- Element accessors (the slot's kind is not checked)

// The u16 after the header's first field: the element count of kinds 1, 3, 7, 8 and 9, the
// vertex count of kind 4. (The sphere, segment and pair part count getters are this operation.)
uint16_t GetMeshPartCount(MeshPtr mesh, int16_t slot);

// Kind 1.
inline constexpr vdk::guest::Entry<0x822A1230, void(MeshPtr mesh, int16_t slot, int16_t triangle,
                                                    uint16_t a, uint16_t b, uint16_t c)>
    kSetMeshTriangle;
void GetMeshTriangle(MeshPtr mesh, int16_t slot, int16_t triangle, U16Ptr a, U16Ptr b, U16Ptr c);
void SetMeshTexIndices(MeshPtr mesh, int16_t slot, int16_t triple, uint16_t a, uint16_t b,
                       uint16_t c);
void GetMeshTexIndices(MeshPtr mesh, int16_t slot, int16_t triple, U16Ptr a, U16Ptr b, U16Ptr c);
void SetMeshFaceNormal(MeshPtr mesh, int16_t slot, int16_t triangle, Vec3Ptr in);
void GetMeshFaceNormal(MeshPtr mesh, int16_t slot, int16_t triangle, Vec3Ptr out);
inline constexpr vdk::guest::Entry<0x822A1420,
                                   void(MeshPtr mesh, int16_t slot, int16_t entry, TexPairPtr in)>
    kSetMeshTexCoord;
void GetMeshTexCoord(MeshPtr mesh, int16_t slot, int16_t entry, TexPairPtr out);
// The header's first word, whatever the kind.
inline constexpr vdk::guest::Entry<0x822A1490, void(MeshPtr mesh, int16_t slot, uint32_t material)>
    kSetMeshPartMaterial;
void GetMeshPartMaterial(MeshPtr mesh, int16_t slot, U32Ptr out);
void SetMeshPartByte(MeshPtr mesh, int16_t slot, uint8_t value);

// Kind 2.
void SetTexTriangle(MeshPtr mesh, int16_t slot, int16_t triangle, uint16_t a, uint16_t b,
                    uint16_t c, uint32_t record);
void GetTexTriangle(MeshPtr mesh, int16_t slot, int16_t triangle, U16Ptr a, U16Ptr b, U16Ptr c,
                    U32Ptr record);
void SetTexTriangleNormal(MeshPtr mesh, int16_t slot, int16_t triangle, Vec3Ptr in);
void GetTexTriangleNormal(MeshPtr mesh, int16_t slot, int16_t triangle, Vec3Ptr out);

// Kind 3.
void SetSpriteDescriptor(MeshPtr mesh, int16_t slot, int16_t sprite, uint32_t descriptor);
void GetSpriteDescriptor(MeshPtr mesh, int16_t slot, int16_t sprite, U32Ptr out);
void SetSpriteScale(MeshPtr mesh, int16_t slot, int16_t sprite, TexPairPtr in);
void GetSpriteScale(MeshPtr mesh, int16_t slot, int16_t sprite, TexPairPtr out);
void SetSpriteVector(MeshPtr mesh, int16_t slot, int16_t sprite, Vec3Ptr in);
void SetSpritePairs(MeshPtr mesh, int16_t slot, int16_t sprite, TexPairPtr first,
                    TexPairPtr second);
void SetSpriteVertex(MeshPtr mesh, int16_t slot, int16_t sprite, uint16_t vertex);
void GetSpriteVertex(MeshPtr mesh, int16_t slot, int16_t sprite, U16Ptr out);

// Kind 4.
void SetLocalIndex(MeshPtr mesh, int16_t slot, int16_t entry, uint16_t index);
void GetLocalIndex(MeshPtr mesh, int16_t slot, int16_t entry, U16Ptr out);
void SetLocalVertex(MeshPtr mesh, int16_t slot, int16_t vertex, Vec3Ptr in);
void GetLocalVertex(MeshPtr mesh, int16_t slot, int16_t vertex, Vec3Ptr out);
void SetLocalTexCoord(MeshPtr mesh, int16_t slot, int16_t entry, TexPairPtr in);
void GetLocalTexCoord(MeshPtr mesh, int16_t slot, int16_t entry, TexPairPtr out);

// Kind 5.
uint16_t GetPointCount(MeshPtr mesh, int16_t slot);
void SetPointIndex(MeshPtr mesh, int16_t slot, int16_t point, uint16_t vertex);
uint16_t GetPointIndex(MeshPtr mesh, int16_t slot, int16_t point);
void SetPointPartFloat(MeshPtr mesh, int16_t slot, float value);
float GetPointPartFloat(MeshPtr mesh, int16_t slot);
void SetPointPartWord(MeshPtr mesh, int16_t slot, uint32_t word);
uint32_t GetPointPartWord(MeshPtr mesh, int16_t slot);

// Kind 6.
uint16_t GetLineCount(MeshPtr mesh, int16_t slot);
void SetLine(MeshPtr mesh, int16_t slot, int16_t line, uint16_t a, uint16_t b);
void GetLine(MeshPtr mesh, int16_t slot, int16_t line, U16Ptr a, U16Ptr b);
void SetLineWord(MeshPtr mesh, int16_t slot, int16_t line, uint32_t word);
void GetLineWord(MeshPtr mesh, int16_t slot, int16_t line, U32Ptr out);
void SetLinePartFloat(MeshPtr mesh, int16_t slot, float value);
float GetLinePartFloat(MeshPtr mesh, int16_t slot);

// Kind 7.
inline constexpr vdk::guest::Entry<0x822A0908,
                                   void(MeshPtr mesh, int16_t slot, int16_t sphere, float radius)>
    kSetSphereElementRadius;
void SetSphereElementRadius(MeshPtr mesh, int16_t slot, int16_t sphere, float radius);
float GetSphereElementRadius(MeshPtr mesh, int16_t slot, int16_t sphere);
inline constexpr vdk::guest::Entry<0x822A0968, void(MeshPtr mesh, int16_t slot, int16_t sphere,
                                                    uint32_t material)>
    kSetSphereElementMaterial;
void SetSphereElementMaterial(MeshPtr mesh, int16_t slot, int16_t sphere, uint32_t material);
uint32_t GetSphereElementMaterial(MeshPtr mesh, int16_t slot, int16_t sphere);
inline constexpr vdk::guest::Entry<0x822A08A8, void(MeshPtr mesh, int16_t slot, int16_t sphere,
                                                    uint16_t vertex)>
    kSetSphereElementVertex;
void SetSphereElementVertex(MeshPtr mesh, int16_t slot, int16_t sphere, uint16_t vertex);
uint16_t GetSphereElementVertex(MeshPtr mesh, int16_t slot, int16_t sphere);

// Kind 8.
void SetSegment(MeshPtr mesh, int16_t slot, int16_t segment, uint16_t a, uint16_t b);
void GetSegment(MeshPtr mesh, int16_t slot, int16_t segment, U16Ptr a, U16Ptr b);
void SetSegmentMaterial(MeshPtr mesh, int16_t slot, int16_t segment, uint32_t material);
uint32_t GetSegmentMaterial(MeshPtr mesh, int16_t slot, int16_t segment);

// Kind 9.
inline constexpr vdk::guest::Entry<0x822A0AF8, void(MeshPtr mesh, int16_t slot, int16_t pair,
                                                    uint16_t a, uint16_t b)>
    kSetPairElementIndices;
void GetPairElementIndices(MeshPtr mesh, int16_t slot, int16_t pair, U16Ptr a, U16Ptr b);
inline constexpr vdk::guest::Entry<0x822A0B80,
                                   void(MeshPtr mesh, int16_t slot, int16_t pair, float value)>
    kSetPairElementFloat;
float GetPairElementFloat(MeshPtr mesh, int16_t slot, int16_t pair);
inline constexpr vdk::guest::Entry<0x822A0BB0,
                                   void(MeshPtr mesh, int16_t slot, int16_t pair, uint32_t word)>
    kSetPairElementWord;
uint32_t GetPairElementWord(MeshPtr mesh, int16_t slot, int16_t pair);

// The group id of a part read or written at the place kind Kind keeps it, whatever the slot's
// kind code: SetTriPartGroup / GetTriPartGroup (kind 1), SetTexTriPartGroup (2),
// SetSpritePartGroup (3), SetLocalPartGroup (4), SetPointPartGroup (5), SetLinePartGroup (6),
// SetSpherePartGroup (7), SetSegmentPartGroup (8) and SetPairPartGroup (9) are these for their
// kinds.
template <uint16_t Kind>
requires(IsHeaderKind(Kind)) void SetKindPartGroup(MeshPtr mesh, int16_t slot, uint16_t group);
template <uint16_t Kind>
requires(IsHeaderKind(Kind)) uint16_t GetKindPartGroup(MeshPtr mesh, int16_t slot);

// ---- Whole-mesh element operations

// The element's material by the slot's kind: 1 the part's word, 2 the triangle's texture
// record's, 7 and 8 the element's; other kinds 0 (and unchanged).
uint32_t GetMeshElementMaterial(MeshPtr mesh, int16_t slot, int16_t element);
void SetMeshElementMaterial(MeshPtr mesh, int16_t slot, int16_t element, uint32_t material);
// Whether {a, b} and {c, d} are the same unordered pair.
bool SameIndexPair(uint16_t a, uint16_t b, uint16_t c, uint16_t d);
// The vertex count and the element counts of kinds 5, 7, 8 and 9 to 0.
void ResetMeshElementCounts(MeshPtr mesh);

// ---- Groups and the part table

// Stores the group count; allocates and presets the box array when there is none and n is not 0.
void SetMeshGroupCount(MeshPtr mesh, uint16_t n);
// Ensures the box array and recomputes every group's box.
void BuildMeshGroupBoxes(MeshPtr mesh);
// The group's box, 0 when group is not below the group count.
BoxPtr GetMeshGroupBox(MeshPtr mesh, int16_t group);
// The group id (zero-extended), or all bits set for a slot of kind 0 or above 9.
uint32_t GetPartGroupId(MeshPtr mesh, int16_t slot);
void SetPartGroupId(MeshPtr mesh, int16_t slot, uint16_t group);
uint16_t GetPartKind(MeshPtr mesh, int16_t slot);
// The part-slot count (zero-extended; also the container's GetMeshPartSlotCount).
uint16_t GetPartSlotCount(MeshPtr mesh);
uint16_t GetMeshGroupCount(MeshPtr mesh);

// ---- Group boxes and finishing

// The group's box from the vertices its parts use (kept as it is when no part of it has any).
void ComputeGroupBox(MeshPtr mesh, int16_t group);
// Per axis: a lower coordinate moves min, else a higher one moves max; a NaN moves neither.
void GrowBoxToPoint(Vec3Ptr min, Vec3Ptr max, Vec3Ptr point);
// A zeroed normal array for a mesh with vertices and none.
void EnsureMeshNormals(MeshPtr mesh);
// Bounding volumes on the first channel, every float the zero constant, stored at out.
void AllocBoundingBox(uint32_t out);
void AllocBoundingSphere(uint32_t out);
// Copies the centre and stores the radius when sphere is not 0.
void SetBoundingSphereIfAny(SpherePtr sphere, Vec3Ptr centre, float radius);

// Finishing a built mesh (at least one vertex): normals (an array made and kept; rebuilt) or
// used-vertex lists, then the group boxes, then the bounding sphere seeded at vertex 0 with
// radius 0 and grown over the mesh.
void FinishMeshWithNormals(MeshPtr mesh);
void FinishMeshRebuildNormals(MeshPtr mesh);
void FinishMeshWithVertexLists(MeshPtr mesh);

// ---- Topology and normals

// For every indexed triangle list: the ascending list of the vertices its triangles use.
void BuildPartVertexLists(MeshPtr mesh);
// out = (b - a) x (c - a), not normalised.
inline constexpr vdk::guest::Entry<0x8229DE10, void(Vec3Ptr out, Vec3Ptr a, Vec3Ptr b, Vec3Ptr c)>
    kComputeTriangleNormal;
void ComputeTriangleNormal(Vec3Ptr out, Vec3Ptr a, Vec3Ptr b, Vec3Ptr c);
// Unit face normals of the triangle parts and unit vertex normals ((0, 0, 1) for a vertex no
// triangle of any area uses); the normal array is made when there is none.
void ComputeMeshNormals(MeshPtr mesh);
// ComputeMeshNormals for a mesh that has a normal array; nothing otherwise.
void RefreshMeshNormals(MeshPtr mesh);

// Grows the box (max, min) to hold the mesh's vertices and vertex spheres: mode 0 each carried by
// the transform, any other mode the cube of each one's distance from the mesh origin (the box
// holds under any rotation); vertex spheres reach their radius times the transform's largest
// scale further. With reset set, the first point sets the corners. A null mesh raises the engine
// assertion.
inline constexpr vdk::guest::Entry<0x8229D578, void(MeshPtr mesh, uint32_t transform, Vec3Ptr max,
                                                    Vec3Ptr min, uint32_t mode, uint32_t reset)>
    kBoundMeshVertices;
void BoundMeshVertices(MeshPtr mesh, uint32_t transform, Vec3Ptr max, Vec3Ptr min, uint32_t mode,
                       uint32_t reset);

// Grows the sphere at centre and radius (in place) to enclose every vertex of the mesh.
inline constexpr vdk::guest::Entry<0x8229DAA8, void(MeshPtr mesh, Vec3Ptr centre,
                                                    vdk::GuestPtr<vdk::be_f32> radius)>
    kComputeEnclosingSphere;

// The object layer's finish of a mesh it built (FinishMeshShape): normals, used-vertex lists,
// group boxes, sphere. RefreshMeshShape: normals when the mesh has them, group boxes, sphere.
inline constexpr vdk::guest::Entry<0x8229F878, void(MeshPtr mesh)> kFinishDynamicMesh;
void RefreshMeshShape(MeshPtr mesh);

// ---- Bounding spheres, transformed boxes, edges and merging

using FloatPtr = vdk::GuestPtr<vdk::be_f32>;

// A sprite's extent (the radius it counts with): the diagonal of its scaled descriptor pair sums.
void ComputeSpriteExtent(vdk::GuestPtr<SpriteElement> sprite, FloatPtr out);
// The kComputeEnclosingSphere growth: vertices, then sprites and vertex spheres by slot, by
// collision's steps (kGrowSphereToPoint, kMergeSpheres).
void ComputeEnclosingSphere(MeshPtr mesh, Vec3Ptr centre, FloatPtr radius);
// centre = half of a + b, radius = the length of a + b.
void SphereFromPairSum(Vec3Ptr out_centre, FloatPtr out_radius, Vec3Ptr a, Vec3Ptr b);
// Field accessors that raise the engine assertion (and do nothing else) for a null record.
// SetBoxMinChecked writes a box's minimum corner or a sphere's centre (the first vector).
void SetBoxMaxChecked(BoxPtr box, Vec3Ptr in);
void SetBoxMinChecked(uint32_t record, Vec3Ptr in);
void CheckVolumeRecord(uint32_t record);
float GetSphereRadiusChecked(SpherePtr sphere);  // 0 for a null sphere

// Extends the box (upper, lower: in and out) by the mesh under the transform: its vertices placed
// (radius_mode 0) or as cubes of their distance from the origin (otherwise), then its sprites;
// initialise non-zero makes vertex 0 start the box.
void ComputeMeshBoxUnderTransform(MeshPtr mesh, engine::transform::TransformPtr transform,
                                  Vec3Ptr upper, Vec3Ptr lower, uint32_t radius_mode,
                                  uint32_t initialise);
// upper = the per-axis maximum of a, b, c, d; lower = the minimum (upper written first).
void MergeBoxCorners(Vec3Ptr upper, Vec3Ptr lower, Vec3Ptr a, Vec3Ptr b, Vec3Ptr c, Vec3Ptr d);

// The number of distinct edges of the triangle and line parts, to the mesh's edge count.
void CountMeshEdges(MeshPtr mesh);
// Appends value to count entries of array unless one equals it (as signed 16-bit): true when
// appended (count incremented).
bool AddUniqueIndex(U16Ptr array, U16Ptr count, uint16_t value);
// The stored face normal of a triangle of a kind 1 or 2 part; (0, 0, 0) for other kinds.
void GetTriangleFaceNormal(MeshPtr mesh, int16_t slot, int16_t triangle, Vec3Ptr out);

// Lays the sources' vertices end to end in destination and appends their vertex-sphere, segment
// and pair elements (indices moved) to its slots 0, 1 and 2, their point counts to slot 3.
// The destination must hold kinds 7, 8, 9 and 5 in slots 0 to 3 (otherwise nothing is merged);
// a source that would take a count past 32,767 ends the merge. Returns destination.
MeshPtr MergeMeshes(MeshPtr destination, uint32_t sources, int16_t count);

// ---- View-volume culling with distance fade
// The tests return outcome bits (spatial_culling_records.h) and set the fade factor; a view's
// block must be rebuilt (UpdateViewCullingState) before its boxes are tested.

using ViewPtr = vdk::GuestPtr<core::RenderView>;
using TransformPtr = vdk::GuestPtr<engine::transform::Transform>;

// Rebuilds the view-test block from the view's camera and stores the far distance.
inline constexpr vdk::guest::Entry<0x8229FF28, void(ViewPtr view, float far_distance)>
    kUpdateViewCullingState;
// A world-space box (minimum, maximum corner) against the view volume.
inline constexpr vdk::guest::Entry<0x822A0088, uint32_t(ViewPtr view, Vec3Ptr box_min,
                                                        Vec3Ptr box_max, uint32_t flags)>
    kClassifyAgainstViewVolume;
// A sphere whose centre the transform carries into camera space; the third word is not read.
inline constexpr vdk::guest::Entry<0x822A0038,
                                   uint32_t(ViewPtr view, Vec3Ptr centre, uint32_t unused,
                                            TransformPtr to_camera, uint32_t flags, float radius)>
    kClassifySphereAgainstViewVolume;
inline constexpr vdk::guest::Entry<0x8229FBF8, void(float far_distance)> kSetViewCullFloat;
inline constexpr vdk::guest::Entry<0x8229FBE8, float()> kGetViewCullFloat;
// The fade band width; its reciprocal is kept beside it (a width of 0 keeps the old reciprocal).
inline constexpr vdk::guest::Entry<0x8229FC18, void(float width)> kSetDistanceScale;
inline constexpr vdk::guest::Entry<0x8229FC08, float()> kGetDistanceScale;
inline constexpr vdk::guest::Entry<0x8229FC48, float()> kGetDistanceValue;
// The sphere test under the scene walk's current transform.
uint32_t ClassifySphereInCurrentSpace(ViewPtr view, Vec3Ptr centre, uint32_t flags, float radius);
// A sphere whose centre to_camera carries into camera space (its radius scaled by to_camera's
// largest scale for the kinds that keep one), tested with the incoming code; the third word and
// the node's transform are not read. The fade factor is set as ClassifyCameraSpaceSphere sets it.
inline constexpr vdk::guest::Entry<0x8229FC70,
                                   uint32_t(ViewPtr view, Vec3Ptr centre, uint32_t unused,
                                            TransformPtr to_camera, TransformPtr node,
                                            uint32_t code, float radius)>
    kClassifyScaledSphereInView;
// The camera-space sphere (x, y, z, r) against the view: the bits of code are not tested again;
// a fade factor is computed inside the far band, else set to 1 (nothing written when culled by
// the far distance).
uint32_t ClassifyCameraSpaceSphere(ViewPtr view, float x, float y, float z, uint32_t code,
                                   float r);
// Fade factor = 1.
void ResetDistanceValue();

// ---- View alignment of billboard meshes

// The low byte of the mesh's alignment mode (0: drawn as placed).
uint32_t GetMeshAlignMode(MeshPtr mesh);
// Turns the transform's axes toward the camera (null: the view's camera) by the mesh's mode: 2
// about its Z axis, 3 about its Y axis, any other fully (X toward the camera). Nothing changes
// when the camera stands at the transform's position or the kept axis (or the camera's up axis)
// lies along the view direction.
void AlignTransformToView(MeshPtr mesh, ViewPtr view, vdk::GuestPtr<core::Camera> camera,
                          TransformPtr transform);

// ---- Sphere meshes, bounding-volume objects, module start-up

// Assigns the module's error number when it has none; the renderer's memory channel becomes none.
void InitSpatialModule();
// A new default volume material (kDefaultVolumeMaterial).
void CreateDefaultVolumeMaterial();
// A mesh of one vertex (the centre, at the origin) and one vertex-sphere part of one element
// (radius 0, the default material).
MeshPtr CreateSphereMesh();
void SetSphereMeshSphere(Vec3Ptr centre, float radius, MeshPtr mesh);
// A null sphere raises the engine assertion and changes nothing.
void SetSphereMeshFromSphere(MeshPtr mesh, SpherePtr sphere);
// The centre is the vertex element 0 of slot 0 names (unwritten when it is outside the mesh).
void GetSphereMeshSphere(Vec3Ptr out_centre, vdk::GuestPtr<vdk::be_f32> out_radius, MeshPtr mesh);
// Nothing for a null sphere.
void CopySphereMeshToSphere(MeshPtr mesh, SpherePtr sphere);
// A new sphere or box stored at cell, then set.
void CreateBoundingSphereAt(uint32_t cell, Vec3Ptr centre, float radius);
void CreateBoundingBoxFromCorners(uint32_t cell, Vec3Ptr upper, Vec3Ptr lower);
// Releases a volume block on the first memory channel.
void FreeVolumeBlock(uint32_t block);
// The renderer builds the mesh's render resources.
void BuildMeshRenderResources(MeshPtr mesh);
// The renderer releases what it attached to the mesh's parts.
inline void ReleaseMeshRenderResources(MeshPtr mesh) { resources::ReleaseKind1Attachments(mesh.address()); }

// ---- Texture flow on a mesh triangle

// Writes the way and distance the texture pattern on a triangle of a triangle part moves, in the
// mesh's space (stage -1: the material's first stage); 1 when it wrote a flow, else 0 with the
// vector zero.
uint32_t GetTriangleTextureFlow(MeshPtr mesh, int16_t slot, uint16_t triangle, Vec3Ptr out,
                                int32_t stage);

// GetTriangleTextureFlow at its address (the parameter is the stage; the part a signed 16-bit
// slot).
inline constexpr vdk::guest::Entry<0x8229F960, uint32_t(uint32_t mesh, uint32_t part, uint32_t face,
                                                    uint32_t out, uint32_t parameter)>
    kGetSurfaceMaterialVector;

// ---- Module start-up

// InitSpatialModule and CreateDefaultVolumeMaterial at their addresses (module initialisation
// and the boot call them by these names).
inline constexpr vdk::guest::Entry<0x8229DDC8, void()> kRegisterSpatialModule;
inline constexpr auto kInitSpatialModule = kRegisterSpatialModule;
inline constexpr vdk::guest::Entry<0x8229D0A0, void()> kSetUpSpatialRender;
inline constexpr auto kCreateDefaultVolumeMaterial = kSetUpSpatialRender;

}  // namespace tavo::render::spatial
