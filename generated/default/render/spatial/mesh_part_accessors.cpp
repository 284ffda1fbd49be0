// The element accessors of part kinds 1 to 6, and the group id accessors at
// each kind's place. None of them looks at the slot's kind code.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "render/spatial/spatial_api.h"
#include "render/spatial/spatial_internal.h"

namespace tavo::render::spatial {

using detail::CopyRecord;
using detail::PartAt;

namespace {

// Shared by the two index arrays of kind 1 and the triangles of kind 2, which all store the same
// triple.
void SetTriple(vdk::GuestPtr<IndexTriple> triple, uint16_t a, uint16_t b, uint16_t c) {
  triple->v[0] = a;
  triple->v[1] = b;
  triple->v[2] = c;
}

void GetTriple(vdk::GuestPtr<IndexTriple> triple, U16Ptr a, U16Ptr b, U16Ptr c) {
  *a = static_cast<uint16_t>(triple->v[0]);
  *b = static_cast<uint16_t>(triple->v[1]);
  *c = static_cast<uint16_t>(triple->v[2]);
}

// The cast is unchecked: the caller must know that the slot holds a kind 1 part with a header. On
// another kind, a setter would write over whatever that record keeps at the same offset.
vdk::GuestPtr<TriangleListPart> TriangleList(MeshPtr mesh, int16_t slot) {
  return PartAt<TriangleListPart>(mesh, slot);
}

// The sprite index is not compared with the part's elementCount, so keeping it in range is up to
// the caller. The same holds for the element indices of the other accessors here.
vdk::GuestPtr<SpriteElement> Sprite(MeshPtr mesh, int16_t slot, int16_t sprite) {
  return PartAt<SpritePart>(mesh, slot)->elements.get() + sprite;
}

vdk::GuestPtr<LocalPart> Local(MeshPtr mesh, int16_t slot) {
  return PartAt<LocalPart>(mesh, slot);
}

}  // namespace

// Stepping two 16-bit units skips the first 4 bytes of the header. The result is a count only for
// part records that keep their count at byte 4, and it is returned raw, without CountOf.
uint16_t GetMeshPartCount(MeshPtr mesh, int16_t slot) {
  vdk::guest::Enter<"GetMeshPartCount">();
  return *(PartAt<vdk::be_u16>(mesh, slot) + 2);  // the u16 after the first word
}

// ---- Kind 1

void SetMeshTriangle(MeshPtr mesh, int16_t slot, int16_t triangle, uint16_t a, uint16_t b,
                     uint16_t c) {
  vdk::guest::Enter(kSetMeshTriangle);
  // Neither the face normal nor the group box follows the new corners. Run ComputeMeshNormals and
  // BuildMeshGroupBoxes, or a finishing routine that calls both, once the changes are done.
  SetTriple(TriangleList(mesh, slot)->triangles.get() + triangle, a, b, c);
}
// The same constant is passed to Enter inside the function, so the two must be changed together.
VDK_GUEST_FUNCTION(kSetMeshTriangle, SetMeshTriangle);

void GetMeshTriangle(MeshPtr mesh, int16_t slot, int16_t triangle, U16Ptr a, U16Ptr b, U16Ptr c) {
  vdk::guest::Enter<"GetMeshTriangle">();
  GetTriple(TriangleList(mesh, slot)->triangles.get() + triangle, a, b, c);
}

// This array is separate from triangles, so a corner can carry one index here and a different one
// for its vertex. Changing it has no effect on normals or boxes.
void SetMeshTexIndices(MeshPtr mesh, int16_t slot, int16_t triple, uint16_t a, uint16_t b,
                       uint16_t c) {
  vdk::guest::Enter<"SetMeshTexIndices">();
  SetTriple(TriangleList(mesh, slot)->texIndices.get() + triple, a, b, c);
}

void GetMeshTexIndices(MeshPtr mesh, int16_t slot, int16_t triple, U16Ptr a, U16Ptr b, U16Ptr c) {
  vdk::guest::Enter<"GetMeshTexIndices">();
  GetTriple(TriangleList(mesh, slot)->texIndices.get() + triple, a, b, c);
}

// A normal set here is kept only until the next ComputeMeshNormals, which overwrites it for each
// triangle whose corners are inside the mesh. The vertex normals do not pick it up, as they are
// summed from freshly computed face normals.
void SetMeshFaceNormal(MeshPtr mesh, int16_t slot, int16_t triangle, Vec3Ptr in) {
  vdk::guest::Enter<"SetMeshFaceNormal">();
  CopyRecord(TriangleList(mesh, slot)->faceNormals.get() + triangle, in);
}

// After ComputeMeshNormals this is a unit vector, or zero for a triangle without area.
void GetMeshFaceNormal(MeshPtr mesh, int16_t slot, int16_t triangle, Vec3Ptr out) {
  vdk::guest::Enter<"GetMeshFaceNormal">();
  CopyRecord(out, TriangleList(mesh, slot)->faceNormals.get() + triangle);
}

// The entry counts directly in texCoords and is not looked up through texIndices.
void SetMeshTexCoord(MeshPtr mesh, int16_t slot, int16_t entry, TexPairPtr in) {
  vdk::guest::Enter(kSetMeshTexCoord);
  CopyRecord(TriangleList(mesh, slot)->texCoords.get() + entry, in);
}
VDK_GUEST_FUNCTION(kSetMeshTexCoord, SetMeshTexCoord);

void GetMeshTexCoord(MeshPtr mesh, int16_t slot, int16_t entry, TexPairPtr out) {
  vdk::guest::Enter<"GetMeshTexCoord">();
  CopyRecord(out, TriangleList(mesh, slot)->texCoords.get() + entry);
}

// The material belongs to the header, so it applies to the whole part and not to one triangle. It
// is stored as a plain word, and nothing here takes or releases ownership.
void SetMeshPartMaterial(MeshPtr mesh, int16_t slot, uint32_t material) {
  vdk::guest::Enter(kSetMeshPartMaterial);
  TriangleList(mesh, slot)->material = material;
}
VDK_GUEST_FUNCTION(kSetMeshPartMaterial, SetMeshPartMaterial);

void GetMeshPartMaterial(MeshPtr mesh, int16_t slot, U32Ptr out) {
  vdk::guest::Enter<"GetMeshPartMaterial">();
  *out = static_cast<uint32_t>(TriangleList(mesh, slot)->material);
}

void SetMeshPartByte(MeshPtr mesh, int16_t slot, uint8_t value) {
  vdk::guest::Enter<"SetMeshPartByte">();
  TriangleList(mesh, slot)->flag = value;
}

// ---- Kind 2

void SetTexTriangle(MeshPtr mesh, int16_t slot, int16_t triangle, uint16_t a, uint16_t b,
                    uint16_t c, uint32_t record) {
  // Indices and record share one element, so a caller that wants to change only one of them must
  // pass the other's current value again, for example from GetTexTriangle.
  vdk::guest::Enter<"SetTexTriangle">();
  const vdk::GuestPtr<TexTriangle> t =
      PartAt<TexTrianglePart>(mesh, slot)->triangles.get() + triangle;
  SetTriple(t.Field(&TexTriangle::v), a, b, c);
  // Only the address is stored. The record itself is not copied, so it has to stay valid for as
  // long as the triangle refers to it.
  t->record = TexRecordPtr(record);
}

void GetTexTriangle(MeshPtr mesh, int16_t slot, int16_t triangle, U16Ptr a, U16Ptr b, U16Ptr c,
                    U32Ptr record) {
  vdk::guest::Enter<"GetTexTriangle">();
  const vdk::GuestPtr<TexTriangle> t =
      PartAt<TexTrianglePart>(mesh, slot)->triangles.get() + triangle;
  // All four outputs are written without a test, so none of them is optional.
  GetTriple(t.Field(&TexTriangle::v), a, b, c);
  *record = t->record.get().address();
}

// Face normals run parallel to the triangles: ComputeMeshNormals writes the normal of triangle t
// at entry t, and overwrites a value set here.
void SetTexTriangleNormal(MeshPtr mesh, int16_t slot, int16_t triangle, Vec3Ptr in) {
  vdk::guest::Enter<"SetTexTriangleNormal">();
  CopyRecord(PartAt<TexTrianglePart>(mesh, slot)->faceNormals.get() + triangle, in);
}

void GetTexTriangleNormal(MeshPtr mesh, int16_t slot, int16_t triangle, Vec3Ptr out) {
  vdk::guest::Enter<"GetTexTriangleNormal">();
  CopyRecord(out, PartAt<TexTrianglePart>(mesh, slot)->faceNormals.get() + triangle);
}

// ---- Kind 3

void SetSpriteDescriptor(MeshPtr mesh, int16_t slot, int16_t sprite, uint32_t descriptor) {
  vdk::guest::Enter<"SetSpriteDescriptor">();
  Sprite(mesh, slot, sprite)->descriptor = descriptor;
}

void GetSpriteDescriptor(MeshPtr mesh, int16_t slot, int16_t sprite, U32Ptr out) {
  vdk::guest::Enter<"GetSpriteDescriptor">();
  *out = static_cast<uint32_t>(Sprite(mesh, slot, sprite)->descriptor);
}

void SetSpriteScale(MeshPtr mesh, int16_t slot, int16_t sprite, TexPairPtr in) {
  vdk::guest::Enter<"SetSpriteScale">();
  // The scale field is viewed as a TexPair so that both components move as one record. This relies
  // on the field having the same layout as TexPair.
  CopyRecord(Sprite(mesh, slot, sprite).Field(&SpriteElement::scale).As<TexPair>(), in);
}

void GetSpriteScale(MeshPtr mesh, int16_t slot, int16_t sprite, TexPairPtr out) {
  vdk::guest::Enter<"GetSpriteScale">();
  CopyRecord(out, Sprite(mesh, slot, sprite).Field(&SpriteElement::scale).As<TexPair>());
}

void SetSpriteVector(MeshPtr mesh, int16_t slot, int16_t sprite, Vec3Ptr in) {
  vdk::guest::Enter<"SetSpriteVector">();
  CopyRecord(Sprite(mesh, slot, sprite).Field(&SpriteElement::vector), in);
}

void SetSpritePairs(MeshPtr mesh, int16_t slot, int16_t sprite, TexPairPtr first,
                    TexPairPtr second) {
  vdk::guest::Enter<"SetSpritePairs">();
  // The field holds two pairs back to back, addressed here as a two-entry array.
  const TexPairPtr pairs = Sprite(mesh, slot, sprite).Field(&SpriteElement::pairs).As<TexPair>();
  // The pairs are copied one after the other. Passing this sprite's own pairs in swapped order
  // would therefore not exchange them, since the first copy overwrites the source of the second.
  CopyRecord(pairs + 0, first);
  CopyRecord(pairs + 1, second);
}

// This is an index into the mesh's positions, and it is the vertex the group box takes for the
// sprite. An index past vertexCount is stored all the same, but ComputeGroupBox ignores it.
void SetSpriteVertex(MeshPtr mesh, int16_t slot, int16_t sprite, uint16_t vertex) {
  vdk::guest::Enter<"SetSpriteVertex">();
  Sprite(mesh, slot, sprite)->vertex = vertex;
}

void GetSpriteVertex(MeshPtr mesh, int16_t slot, int16_t sprite, U16Ptr out) {
  vdk::guest::Enter<"GetSpriteVertex">();
  *out = static_cast<uint16_t>(Sprite(mesh, slot, sprite)->vertex);
}

// ---- Kind 4

void SetLocalIndex(MeshPtr mesh, int16_t slot, int16_t entry, uint16_t index) {
  // A kind 4 part carries its own index, position and texture coordinate arrays. The entry picks a
  // place in the index array, and the value is stored without a range check.
  vdk::guest::Enter<"SetLocalIndex">();
  Local(mesh, slot)->indices.get()[entry] = index;
}

void GetLocalIndex(MeshPtr mesh, int16_t slot, int16_t entry, U16Ptr out) {
  vdk::guest::Enter<"GetLocalIndex">();
  *out = static_cast<uint16_t>(Local(mesh, slot)->indices.get()[entry]);
}

// The position goes into the part's own array and not the mesh's. ForEachPartVertex visits nothing
// for kind 4, so moving a local vertex never changes a group box.
void SetLocalVertex(MeshPtr mesh, int16_t slot, int16_t vertex, Vec3Ptr in) {
  vdk::guest::Enter<"SetLocalVertex">();
  CopyRecord(Local(mesh, slot)->positions.get() + vertex, in);
}

void GetLocalVertex(MeshPtr mesh, int16_t slot, int16_t vertex, Vec3Ptr out) {
  vdk::guest::Enter<"GetLocalVertex">();
  CopyRecord(out, Local(mesh, slot)->positions.get() + vertex);
}

void SetLocalTexCoord(MeshPtr mesh, int16_t slot, int16_t entry, TexPairPtr in) {
  vdk::guest::Enter<"SetLocalTexCoord">();
  CopyRecord(Local(mesh, slot)->texCoords.get() + entry, in);
}

void GetLocalTexCoord(MeshPtr mesh, int16_t slot, int16_t entry, TexPairPtr out) {
  vdk::guest::Enter<"GetLocalTexCoord">();
  CopyRecord(out, Local(mesh, slot)->texCoords.get() + entry);
}

// ---- Kind 5

uint16_t GetPointCount(MeshPtr mesh, int16_t slot) {
  // The stored 16 bits are returned as they are, whereas the box and merge code reads the same
  // field through CountOf.
  vdk::guest::Enter<"GetPointCount">();
  return PartAt<PointPart>(mesh, slot)->pointCount;
}

// Changing a point does not update its group's box; that takes another BuildMeshGroupBoxes.
void SetPointIndex(MeshPtr mesh, int16_t slot, int16_t point, uint16_t vertex) {
  vdk::guest::Enter<"SetPointIndex">();
  PartAt<PointPart>(mesh, slot)->indices.get()[point] = vertex;
}

uint16_t GetPointIndex(MeshPtr mesh, int16_t slot, int16_t point) {
  vdk::guest::Enter<"GetPointIndex">();
  return PartAt<PointPart>(mesh, slot)->indices.get()[point];
}

// One value serves the whole part. MergeMeshes copies it from each source's point part in turn, so
// the last one merged decides what the destination holds.
void SetPointPartFloat(MeshPtr mesh, int16_t slot, float value) {
  vdk::guest::Enter<"SetPointPartFloat">();
  PartAt<PointPart>(mesh, slot)->value = value;
}

float GetPointPartFloat(MeshPtr mesh, int16_t slot) {
  vdk::guest::Enter<"GetPointPartFloat">();
  return PartAt<PointPart>(mesh, slot)->value;
}

// Like the float, this word is part-wide and is overwritten by each point part that MergeMeshes
// takes in.
void SetPointPartWord(MeshPtr mesh, int16_t slot, uint32_t word) {
  vdk::guest::Enter<"SetPointPartWord">();
  PartAt<PointPart>(mesh, slot)->word = word;
}

uint32_t GetPointPartWord(MeshPtr mesh, int16_t slot) {
  vdk::guest::Enter<"GetPointPartWord">();
  return PartAt<PointPart>(mesh, slot)->word;
}

// ---- Kind 6

uint16_t GetLineCount(MeshPtr mesh, int16_t slot) {
  vdk::guest::Enter<"GetLineCount">();
  return PartAt<LinePart>(mesh, slot)->lineCount;
}

// Both ends are mesh vertex indices and both count towards the group box. The line's word lives in
// another array and keeps its value.
void SetLine(MeshPtr mesh, int16_t slot, int16_t line, uint16_t a, uint16_t b) {
  vdk::guest::Enter<"SetLine">();
  const vdk::GuestPtr<IndexPair> pair = PartAt<LinePart>(mesh, slot)->lines.get() + line;
  pair->first = a;
  pair->second = b;
}

void GetLine(MeshPtr mesh, int16_t slot, int16_t line, U16Ptr a, U16Ptr b) {
  vdk::guest::Enter<"GetLine">();
  const vdk::GuestPtr<IndexPair> pair = PartAt<LinePart>(mesh, slot)->lines.get() + line;
  *a = static_cast<uint16_t>(pair->first);
  *b = static_cast<uint16_t>(pair->second);
}

void SetLineWord(MeshPtr mesh, int16_t slot, int16_t line, uint32_t word) {
  vdk::guest::Enter<"SetLineWord">();
  PartAt<LinePart>(mesh, slot)->words.get()[line] = word;
}

void GetLineWord(MeshPtr mesh, int16_t slot, int16_t line, U32Ptr out) {
  vdk::guest::Enter<"GetLineWord">();
  *out = static_cast<uint32_t>(PartAt<LinePart>(mesh, slot)->words.get()[line]);
}

// A single float in the header, shared by every line of the part, unlike the word kept for each
// line.
void SetLinePartFloat(MeshPtr mesh, int16_t slot, float value) {
  vdk::guest::Enter<"SetLinePartFloat">();
  PartAt<LinePart>(mesh, slot)->value = value;
}

float GetLinePartFloat(MeshPtr mesh, int16_t slot) {
  vdk::guest::Enter<"GetLinePartFloat">();
  return PartAt<LinePart>(mesh, slot)->value;
}

// ---- Group ids by kind

template <uint16_t Kind>
requires(IsHeaderKind(Kind)) void SetKindPartGroup(MeshPtr mesh, int16_t slot, uint16_t group) {
  // The offset comes from the template argument and not from the slot's stored kind, so the caller
  // must name the kind that is really there. SetPartGroupId looks the kind up at run time and
  // ignores a slot whose kind is outside 1 to 9; this one always writes.
  vdk::guest::Enter<"SetKindPartGroup">();
  *U16Ptr(*detail::PartCell(mesh, slot) + kGroupIdOffset[Kind]) = group;
}

// The requires clause rejects a kind without a group id at compile time, so the offset table is
// never read outside its valid kinds.
template <uint16_t Kind>
requires(IsHeaderKind(Kind)) uint16_t GetKindPartGroup(MeshPtr mesh, int16_t slot) {
  vdk::guest::Enter<"GetKindPartGroup">();
  // The result is the bare 16-bit id. There is no value for "no group" as in GetPartGroupId, which
  // answers 0xFFFFFFFF for a kind without an id.
  return *U16Ptr(*detail::PartCell(mesh, slot) + kGroupIdOffset[Kind]);
}

// The template bodies are defined in this source file, so other sources can link only to the kinds
// instantiated here. A new header kind needs its own line below, along with an entry in
// kGroupIdOffset and acceptance by IsHeaderKind.
#define TAVO_SPATIAL_GROUP_ACCESSORS(Kind)                          \
  template void SetKindPartGroup<Kind>(MeshPtr, int16_t, uint16_t); \
  template uint16_t GetKindPartGroup<Kind>(MeshPtr, int16_t);
TAVO_SPATIAL_GROUP_ACCESSORS(1)
TAVO_SPATIAL_GROUP_ACCESSORS(2)
TAVO_SPATIAL_GROUP_ACCESSORS(3)
TAVO_SPATIAL_GROUP_ACCESSORS(4)
TAVO_SPATIAL_GROUP_ACCESSORS(5)
TAVO_SPATIAL_GROUP_ACCESSORS(6)
TAVO_SPATIAL_GROUP_ACCESSORS(7)
TAVO_SPATIAL_GROUP_ACCESSORS(8)
TAVO_SPATIAL_GROUP_ACCESSORS(9)
#undef TAVO_SPATIAL_GROUP_ACCESSORS

}  // namespace tavo::render::spatial
