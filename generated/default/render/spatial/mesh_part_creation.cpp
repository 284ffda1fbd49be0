// Mesh part kinds 1, 5, 7, 8, 9 and 13: their adders and header creators, the record of five
// arrays no adder uses, and the element accessors of the vertex-sphere, segment and vertex-pair
// lists.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "render/spatial/spatial_api.h"
#include "render/spatial/spatial_internal.h"
#include "script/errors/errors_api.h"

namespace tavo::render::spatial {

using detail::AddPart;
using detail::Allocate;
using detail::AllocateHeader;
using detail::ArrayBytes;
using detail::ElementAt;
using detail::kFirstChannel;
using detail::PartAt;

namespace {

// Kinds 7 and 8 keep their group in a field named section, while the pair header names its own
// groupId. These two overloads let the shared template clear whichever field its part type has, so
// a new part type needs a matching overload before CreateElementPart can build it.
void SetGroupField(vdk::GuestPtr<collision::ElementPart> part) {
  part->section = -1;
}
void SetGroupField(vdk::GuestPtr<PairPart> part) {
  part->groupId = kNoGroup;
}

// A header of an element array, its count and no group (kinds 7, 8 and 9).
template <typename Part, typename Element>
uint32_t CreateElementPart(int16_t count) {
  // The header is taken before its array. When that fails, 0 goes back with no array allocated, so
  // nothing is left to release.
  const vdk::GuestPtr<Part> part(AllocateHeader(sizeof(Part), "element"));
  if (!part) return 0;
  part->elements = Allocate(ArrayBytes(count, sizeof(Element)), kFirstChannel);
  // The count is signed in the parameter and unsigned in the header. Values from 0 to 32767 come
  // through unchanged.
  part->elementCount = static_cast<uint16_t>(count);
  SetGroupField(part);
  return part.address();
}

// Resolves mesh slot to header, then header to element, and the kind 7 accessors below go through
// it. Neither the kind nor the element count is compared here, so the caller must name a kind 7
// slot and an element inside its array.
vdk::GuestPtr<SphereElement> Sphere(MeshPtr mesh, int16_t slot, int16_t sphere) {
  return ElementAt<SphereElement>(PartAt<SpherePart>(mesh, slot)->elements, sphere);
}

// The same two steps as Sphere, with the header read as a SegmentPart. The slot must therefore
// hold kind 8.
vdk::GuestPtr<SegmentElement> Segment(MeshPtr mesh, int16_t slot, int16_t segment) {
  return ElementAt<SegmentElement>(PartAt<SegmentPart>(mesh, slot)->elements, segment);
}

// Reads the header as a PairPart, so the slot must hold kind 9.
vdk::GuestPtr<PairElement> Pair(MeshPtr mesh, int16_t slot, int16_t pair) {
  return ElementAt<PairElement>(PartAt<PairPart>(mesh, slot)->elements, pair);
}

}  // namespace

// Builds the header together with up to four arrays. Triangles, texture indices and face normals
// exist only when there is a triangle, while the coordinate array depends on its own count alone.
// A header is returned even for zero triangles, so 0 means only that the header could not be
// allocated.
uint32_t CreateTrianglePart(int16_t triangles, int16_t coordinates, int16_t texture_sets) {
  vdk::guest::Enter<"CreateTrianglePart">();
  const vdk::GuestPtr<TriangleListPart> part(
      AllocateHeader(sizeof(TriangleListPart), "triangle list"));
  if (!part) return 0;
  // One material serves the whole list. GetMeshElementMaterial returns this field whatever element
  // is asked for.
  part->material = 0;
  part->triangleCount = static_cast<uint16_t>(triangles);
  part->texCoordCount = static_cast<uint16_t>(coordinates);
  part->texSetCount = static_cast<uint16_t>(texture_sets);
  // With 100 triangles and 2 texture sets this gives 100 vertex triples, 200 texture triples and
  // 100 normals. With no texture sets the texture array is left null.
  if (triangles != 0) {
    part->triangles = vdk::GuestPtr<IndexTriple>(
        Allocate(ArrayBytes(triangles, sizeof(IndexTriple)), kFirstChannel));
    // One triple per triangle and texture set (the product as the guest forms it).
    part->texIndices =
        texture_sets != 0
            ? vdk::GuestPtr<IndexTriple>(Allocate(
                  static_cast<uint32_t>(int32_t{triangles} * texture_sets) * sizeof(IndexTriple),
                  kFirstChannel))
            : vdk::GuestPtr<IndexTriple>();
    part->faceNormals = Vec3Ptr(Allocate(ArrayBytes(triangles, sizeof(Vector3)), kFirstChannel));
  } else {
    // The pointers are set to null explicitly because later passes rely on it.
    // BuildPartVertexLists and CountMeshEdges test triangles before they walk the list.
    part->triangles = vdk::GuestPtr<IndexTriple>();
    part->texIndices = vdk::GuestPtr<IndexTriple>();
    part->faceNormals = Vec3Ptr();
    // Clears the error state first and then reports the empty list. If the report returns, the
    // rest of the header is still filled in and handed back.
    script::errors::kClearError(0);
    script::errors::kRaiseError(kErrorNoTrianglesFatalBelow, *kSpatialModuleId, 0,
                                kErrorNoTriangles, 0xFFFFFFFF, 255, 255, 0);
  }
  part->texCoords =
      coordinates != 0
          ? TexPairPtr(Allocate(ArrayBytes(coordinates, sizeof(TexPair)), kFirstChannel))
          : TexPairPtr();
  // The used-vertex list starts out empty. BuildPartVertexLists fills in both fields later, once
  // the triangles hold their indices.
  part->usedVertices = U16Ptr();
  part->usedVertexCount = 0;
  part->groupId = kNoGroup;
  part->flag = 1;
  part->field50 = 0;
  part->lastWord = 0xFFFFFFFF;
  return part.address();
}

// Reserves one 16-bit index per point. The indices themselves are not written here, only the count
// and the header defaults.
uint32_t CreatePointPart(int16_t points) {
  vdk::guest::Enter<"CreatePointPart">();
  const vdk::GuestPtr<PointPart> part(AllocateHeader(sizeof(PointPart), "point list"));
  if (!part) return 0;
  part->value = 0.0f;
  part->indices = U16Ptr(Allocate(ArrayBytes(points, sizeof(vdk::be_u16)), kFirstChannel));
  part->word = 0;
  part->pointCount = static_cast<uint16_t>(points);
  part->groupId = kNoGroup;
  return part.address();
}

uint32_t CreateSpherePart(int16_t spheres) {
  vdk::guest::Enter<"CreateSpherePart">();
  return CreateElementPart<SpherePart, SphereElement>(spheres);
}

uint32_t CreateSegmentPart(int16_t segments) {
  vdk::guest::Enter<"CreateSegmentPart">();
  return CreateElementPart<SegmentPart, SegmentElement>(segments);
}

uint32_t CreatePairPart(int16_t pairs) {
  vdk::guest::Enter<"CreatePairPart">();
  return CreateElementPart<PairPart, PairElement>(pairs);
}

// Sizes two independent arrays from separate counts and entry sizes. Unlike the other part headers
// created here, this one has no group field set.
uint32_t CreateDualArrayPart(int16_t first_count, int16_t second_count) {
  vdk::guest::Enter<"CreateDualArrayPart">();
  const vdk::GuestPtr<DualArrayPart> part(AllocateHeader(sizeof(DualArrayPart), "two-array"));
  if (!part) return 0;
  part->first = Allocate(ArrayBytes(first_count, kDualFirstEntrySize), kFirstChannel);
  part->second = Allocate(ArrayBytes(second_count, kDualSecondEntrySize), kFirstChannel);
  part->firstCount = static_cast<uint16_t>(first_count);
  // This count is kept in a single byte, unlike the 16-bit one before it, so it holds values up to
  // 255.
  part->secondCount = static_cast<uint8_t>(second_count);
  return part.address();
}

// Four of the five arrays have count entries and only secondEights follows the second count. With
// count 4 and second_count 0, the others get 4 entries each, secondEights gets 1, and secondCount
// reads 1.
uint32_t CreateMultiArrayRecord(int16_t count, int16_t second_count) {
  vdk::guest::Enter<"CreateMultiArrayRecord">();
  // Must come before both the stored count and the allocation, so that the two agree on at least
  // one entry.
  if (second_count == 0) second_count = 1;
  const vdk::GuestPtr<MultiArrayRecord> record(
      AllocateHeader(sizeof(MultiArrayRecord), "multi-array"));
  if (!record) return 0;
  record->word = 0;
  record->count = static_cast<uint16_t>(count);
  record->secondCount = static_cast<uint16_t>(second_count);
  record->eights = Allocate(ArrayBytes(count, 8), kFirstChannel);
  record->moreEights = Allocate(ArrayBytes(count, 8), kFirstChannel);
  record->vectors = Vec3Ptr(Allocate(ArrayBytes(count, sizeof(Vector3)), kFirstChannel));
  record->secondEights = Allocate(ArrayBytes(second_count, 8), kFirstChannel);
  record->blocks = Allocate(ArrayBytes(count, kMultiBlockSize), kFirstChannel);
  return record.address();
}

// Despite its name, this adds an indexed triangle list. The header is built by a callable passed
// to AddPart, so creation takes place under AddPart's control and not before the call.
void AddKeyedListEntry(MeshPtr mesh, U16Ptr out, int16_t triangles, int16_t coordinates,
                       int16_t texture_sets) {
  vdk::guest::Enter(kAddKeyedListEntry);
  AddPart(mesh, out, kPartTriangles,
          [&] { return CreateTrianglePart(triangles, coordinates, texture_sets); });
}
VDK_GUEST_FUNCTION(kAddKeyedListEntry, AddKeyedListEntry);

// The creator is wrapped in a lambda because AddPart takes a callable without arguments, which
// leaves it independent of how many counts a kind needs.
void AddPointPart(MeshPtr mesh, U16Ptr out, int16_t points) {
  vdk::guest::Enter<"AddPointPart">();
  AddPart(mesh, out, kPartPoints, [&] { return CreatePointPart(points); });
}

// The kind passed here must match the header type the creator builds, since Sphere and the kind
// switches later choose the layout from it.
void AddSpherePart(MeshPtr mesh, U16Ptr out, int16_t spheres) {
  vdk::guest::Enter(kAddSpherePart);
  AddPart(mesh, out, kPartSpheres, [&] { return CreateSpherePart(spheres); });
}
VDK_GUEST_FUNCTION(kAddSpherePart, AddSpherePart);

void AddSegmentPart(MeshPtr mesh, U16Ptr out, int16_t segments) {
  vdk::guest::Enter<"AddSegmentPart">();
  AddPart(mesh, out, kPartSegments, [&] { return CreateSegmentPart(segments); });
}

// New pairs have their indices, float and word set one at a time through the kind 9 setters below.
void AddPairPart(MeshPtr mesh, U16Ptr out, int16_t pairs) {
  vdk::guest::Enter(kAddPairPart);
  AddPart(mesh, out, kPartPairs, [&] { return CreatePairPart(pairs); });
}
VDK_GUEST_FUNCTION(kAddPairPart, AddPairPart);

// Both counts are captured by reference, which holds as long as AddPart runs the callable before
// it returns.
void AddDualArrayPart(MeshPtr mesh, U16Ptr out, int16_t first_count, int16_t second_count) {
  vdk::guest::Enter<"AddDualArrayPart">();
  AddPart(mesh, out, kPartDualArray,
          [&] { return CreateDualArrayPart(first_count, second_count); });
}

// ---- Kind 7

void SetSphereElementRadius(MeshPtr mesh, int16_t slot, int16_t sphere, float radius) {
  vdk::guest::Enter(kSetSphereElementRadius);
  Sphere(mesh, slot, sphere)->radius = radius;
}
VDK_GUEST_FUNCTION(kSetSphereElementRadius, SetSphereElementRadius);

float GetSphereElementRadius(MeshPtr mesh, int16_t slot, int16_t sphere) {
  vdk::guest::Enter<"GetSphereElementRadius">();
  return Sphere(mesh, slot, sphere)->radius;
}

// Writes the same surface field that SetMeshElementMaterial reaches for kind 7, but without
// looking at the slot's kind first.
void SetSphereElementMaterial(MeshPtr mesh, int16_t slot, int16_t sphere, uint32_t material) {
  vdk::guest::Enter(kSetSphereElementMaterial);
  Sphere(mesh, slot, sphere)->surface = material;
}
VDK_GUEST_FUNCTION(kSetSphereElementMaterial, SetSphereElementMaterial);

uint32_t GetSphereElementMaterial(MeshPtr mesh, int16_t slot, int16_t sphere) {
  vdk::guest::Enter<"GetSphereElementMaterial">();
  return Sphere(mesh, slot, sphere)->surface;
}

// The centre is stored as a vertex index and not as a position, so the element holds no
// coordinates of its own.
void SetSphereElementVertex(MeshPtr mesh, int16_t slot, int16_t sphere, uint16_t vertex) {
  vdk::guest::Enter(kSetSphereElementVertex);
  Sphere(mesh, slot, sphere)->center = vertex;
}
VDK_GUEST_FUNCTION(kSetSphereElementVertex, SetSphereElementVertex);

uint16_t GetSphereElementVertex(MeshPtr mesh, int16_t slot, int16_t sphere) {
  vdk::guest::Enter<"GetSphereElementVertex">();
  return Sphere(mesh, slot, sphere)->center;
}

// ---- Kind 8

void SetSegment(MeshPtr mesh, int16_t slot, int16_t segment, uint16_t a, uint16_t b) {
  vdk::guest::Enter<"SetSegment">();
  const vdk::GuestPtr<SegmentElement> element = Segment(mesh, slot, segment);
  element->minVertex = a;
  element->maxVertex = b;
}

// Returns the ends in their stored order through two output cells, both of which are written
// unconditionally and so must be valid.
void GetSegment(MeshPtr mesh, int16_t slot, int16_t segment, U16Ptr a, U16Ptr b) {
  vdk::guest::Enter<"GetSegment">();
  const vdk::GuestPtr<SegmentElement> element = Segment(mesh, slot, segment);
  *a = static_cast<uint16_t>(element->minVertex);
  *b = static_cast<uint16_t>(element->maxVertex);
}

// The material belongs to the single segment, so segments of one part can differ.
void SetSegmentMaterial(MeshPtr mesh, int16_t slot, int16_t segment, uint32_t material) {
  vdk::guest::Enter<"SetSegmentMaterial">();
  Segment(mesh, slot, segment)->surface = material;
}

uint32_t GetSegmentMaterial(MeshPtr mesh, int16_t slot, int16_t segment) {
  vdk::guest::Enter<"GetSegmentMaterial">();
  return Segment(mesh, slot, segment)->surface;
}

// ---- Kind 9

void SetPairElementIndices(MeshPtr mesh, int16_t slot, int16_t pair, uint16_t a, uint16_t b) {
  vdk::guest::Enter(kSetPairElementIndices);
  const vdk::GuestPtr<PairElement> element = Pair(mesh, slot, pair);
  element->v.first = a;
  element->v.second = b;
}
VDK_GUEST_FUNCTION(kSetPairElementIndices, SetPairElementIndices);

// Both outputs are written without a test, first index to a and second to b.
void GetPairElementIndices(MeshPtr mesh, int16_t slot, int16_t pair, U16Ptr a, U16Ptr b) {
  vdk::guest::Enter<"GetPairElementIndices">();
  const vdk::GuestPtr<PairElement> element = Pair(mesh, slot, pair);
  *a = static_cast<uint16_t>(element->v.first);
  *b = static_cast<uint16_t>(element->v.second);
}

void SetPairElementFloat(MeshPtr mesh, int16_t slot, int16_t pair, float value) {
  vdk::guest::Enter(kSetPairElementFloat);
  Pair(mesh, slot, pair)->value = value;
}
VDK_GUEST_FUNCTION(kSetPairElementFloat, SetPairElementFloat);

float GetPairElementFloat(MeshPtr mesh, int16_t slot, int16_t pair) {
  vdk::guest::Enter<"GetPairElementFloat">();
  return Pair(mesh, slot, pair)->value;
}

// The word is stored whole and read back unchanged by GetPairElementWord. It is separate from the
// indices and the float, so setting one leaves the others alone.
void SetPairElementWord(MeshPtr mesh, int16_t slot, int16_t pair, uint32_t word) {
  vdk::guest::Enter(kSetPairElementWord);
  Pair(mesh, slot, pair)->word = word;
}
VDK_GUEST_FUNCTION(kSetPairElementWord, SetPairElementWord);

uint32_t GetPairElementWord(MeshPtr mesh, int16_t slot, int16_t pair) {
  vdk::guest::Enter<"GetPairElementWord">();
  return Pair(mesh, slot, pair)->word;
}

}  // namespace tavo::render::spatial
