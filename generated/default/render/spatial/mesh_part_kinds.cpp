// Mesh part kinds 2, 3, 4 and 6: their adders and header creators; and the operations over any
// kind: an element's material, the unordered index pair test, and the element count reset.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "render/spatial/spatial_api.h"
#include "render/spatial/spatial_internal.h"

namespace tavo::render::spatial {

using detail::AddPart;
using detail::Allocate;
using detail::AllocateHeader;
using detail::ArrayBytes;
using detail::ElementAt;
using detail::kFirstChannel;
using detail::KindCell;
using detail::PartAt;

// Allocates the triangles and a parallel array of face normals, so triangle t has its normal at
// index t, which is how GetTriangleFaceNormal finds it. Each triangle also carries a pointer to a
// texture record, which is not set here and must be in place before the material functions below
// use it.
uint32_t CreateTexTrianglePart(int16_t triangles) {
  vdk::guest::Enter<"CreateTexTrianglePart">();
  const vdk::GuestPtr<TexTrianglePart> part(
      AllocateHeader(sizeof(TexTrianglePart), "textured triangle"));
  if (!part) return 0;
  part->triangleCount = static_cast<uint16_t>(triangles);
  part->triangles = vdk::GuestPtr<TexTriangle>(
      Allocate(ArrayBytes(triangles, sizeof(TexTriangle)), kFirstChannel));
  part->faceNormals = Vec3Ptr(Allocate(ArrayBytes(triangles, sizeof(Vector3)), kFirstChannel));
  part->groupId = kNoGroup;
  return part.address();
}

// The sprite elements are only reserved. The header gets its count, no group and a cleared flag.
uint32_t CreateSpritePart(int16_t sprites) {
  vdk::guest::Enter<"CreateSpritePart">();
  const vdk::GuestPtr<SpritePart> part(AllocateHeader(sizeof(SpritePart), "sprite"));
  if (!part) return 0;
  part->elements = vdk::GuestPtr<SpriteElement>(
      Allocate(ArrayBytes(sprites, sizeof(SpriteElement)), kFirstChannel));
  part->elementCount = static_cast<uint16_t>(sprites);
  part->groupId = kNoGroup;
  part->flag = 0;
  return part.address();
}

// Three arrays with three separate lengths. Only the vertex count is written to the header, in two
// fields that start out equal, while the index and coordinate counts do no more than size their
// arrays.
uint32_t CreateLocalPart(int16_t indices, int16_t coordinates, int16_t vertices) {
  vdk::guest::Enter<"CreateLocalPart">();
  const vdk::GuestPtr<LocalPart> part(AllocateHeader(sizeof(LocalPart), "local vertex"));
  if (!part) return 0;
  part->indices = U16Ptr(Allocate(ArrayBytes(indices, sizeof(vdk::be_u16)), kFirstChannel));
  part->positions = Vec3Ptr(Allocate(ArrayBytes(vertices, sizeof(Vector3)), kFirstChannel));
  part->texCoords = TexPairPtr(Allocate(ArrayBytes(coordinates, sizeof(TexPair)), kFirstChannel));
  part->vertexCount = static_cast<uint16_t>(vertices);
  part->vertexCountCopy = static_cast<uint16_t>(vertices);
  part->groupId = kNoGroup;
  return part.address();
}

// Two parallel arrays share one count: line l has its vertex pair at lines[l] and its 32-bit word
// at words[l].
uint32_t CreateLinePart(int16_t lines) {
  vdk::guest::Enter<"CreateLinePart">();
  const vdk::GuestPtr<LinePart> part(AllocateHeader(sizeof(LinePart), "line"));
  if (!part) return 0;
  part->lines =
      vdk::GuestPtr<IndexPair>(Allocate(ArrayBytes(lines, sizeof(IndexPair)), kFirstChannel));
  part->words = U32Ptr(Allocate(ArrayBytes(lines, sizeof(vdk::be_u32)), kFirstChannel));
  part->lineCount = static_cast<uint16_t>(lines);
  part->groupId = kNoGroup;
  return part.address();
}

// This adder has no output cell. The second argument only keeps the parameter's place, and AddPart
// receives a null pointer where other adders pass out.
void AddTexTrianglePart(MeshPtr mesh, uint32_t unused, int16_t triangles) {
  vdk::guest::Enter<"AddTexTrianglePart">();
  static_cast<void>(unused);
  AddPart(mesh, U16Ptr(), kPartTexTriangles, [&] { return CreateTexTrianglePart(triangles); });
}

void AddSpritePart(MeshPtr mesh, U16Ptr out, int16_t sprites) {
  vdk::guest::Enter<"AddSpritePart">();
  AddPart(mesh, out, kPartSprites, [&] { return CreateSpritePart(sprites); });
}

// Ignores its second argument and passes a null output, as AddTexTrianglePart does.
void AddLocalPart(MeshPtr mesh, uint32_t unused, int16_t indices, int16_t coordinates,
                  int16_t vertices) {
  vdk::guest::Enter<"AddLocalPart">();
  static_cast<void>(unused);
  AddPart(mesh, U16Ptr(), kPartLocal,
          [&] { return CreateLocalPart(indices, coordinates, vertices); });
}

void AddLinePart(MeshPtr mesh, U16Ptr out, int16_t lines) {
  vdk::guest::Enter<"AddLinePart">();
  AddPart(mesh, out, kPartLines, [&] { return CreateLinePart(lines); });
}

namespace {

// The texture record of a kind-2 triangle.
TexRecordPtr TexRecordOf(MeshPtr mesh, int16_t slot, int16_t triangle) {
  // The record is reached through the triangle, so the slot must hold kind 2. Both callers check
  // the kind before they come here.
  return PartAt<TexTrianglePart>(mesh, slot)->triangles.get()[triangle].record;
}

}  // namespace

// The kind decides where the material lives: in the header for triangle lists, in the texture
// record for kind 2, and in the element for spheres and segments. Other kinds give 0, which a
// caller cannot tell apart from a stored material of 0.
uint32_t GetMeshElementMaterial(MeshPtr mesh, int16_t slot, int16_t element) {
  vdk::guest::Enter<"GetMeshElementMaterial">();
  switch (*KindCell(mesh, slot)) {
    case kPartTriangles:
      // The element index plays no part here, as the list has one material for all its triangles.
      return PartAt<TriangleListPart>(mesh, slot)->material;
    case kPartTexTriangles:  // what GetTriangleTexMaterial writes
      return TexRecordOf(mesh, slot, element)->material;
    case kPartSpheres:
      return ElementAt<SphereElement>(PartAt<SpherePart>(mesh, slot)->elements, element)->surface;
    case kPartSegments:
      return ElementAt<SegmentElement>(PartAt<SegmentPart>(mesh, slot)->elements, element)->surface;
    default:
      return 0;
  }
}

// Mirrors the getter kind by kind, so a kind added to one switch needs adding to the other. Kinds
// without a material are ignored silently.
void SetMeshElementMaterial(MeshPtr mesh, int16_t slot, int16_t element, uint32_t material) {
  vdk::guest::Enter<"SetMeshElementMaterial">();
  switch (*KindCell(mesh, slot)) {
    case kPartTriangles:
      // Changes the material of the whole list, even though the caller named one element.
      PartAt<TriangleListPart>(mesh, slot)->material = material;
      return;
    case kPartTexTriangles:
      // The change goes to the record and not to the triangle, so it concerns every triangle that
      // points to that record.
      SetTriangleTexMaterial(TexRecordOf(mesh, slot, element), material);
      return;
    case kPartSpheres:
      ElementAt<SphereElement>(PartAt<SpherePart>(mesh, slot)->elements, element)->surface =
          material;
      return;
    case kPartSegments:
      ElementAt<SegmentElement>(PartAt<SegmentPart>(mesh, slot)->elements, element)->surface =
          material;
      return;
    default:
      return;
  }
}

// Both positions must match, either straight or crossed. The pairs 3, 7 and 7, 3 are the same
// through the crossed test, while 3, 3 and 3, 7 differ because 7 has no partner.
bool SameIndexPair(uint16_t a, uint16_t b, uint16_t c, uint16_t d) {
  vdk::guest::Enter<"SameIndexPair">();
  return (a == c && b == d) || (a == d && b == c);
}

// Sets counts to zero and leaves the arrays, the part slots and their kinds in place.
void ResetMeshElementCounts(MeshPtr mesh) {
  vdk::guest::Enter<"ResetMeshElementCounts">();
  // Cleared before the test below, so a mesh without any parts still loses its vertex count.
  mesh->vertexCount = 0;
  // The loop needs both arrays, one for a slot's kind and the other for its header.
  if (!mesh->kinds || !mesh->parts) return;
  const int32_t slots = mesh->partSlotCount;
  for (int32_t slot = 0; slot < slots; ++slot) {
    const auto s = static_cast<int16_t>(slot);
    switch (*KindCell(mesh, s)) {
      case kPartPoints:
        PartAt<PointPart>(mesh, s)->pointCount = 0;
        break;
      case kPartSpheres:
      case kPartSegments:
        PartAt<SpherePart>(mesh, s)->elementCount = 0;  // one layout for both
        break;
      case kPartPairs:
        // Pairs have a header type of their own, so they cannot join the shared case above.
        PartAt<PairPart>(mesh, s)->elementCount = 0;
        break;
      // Triangle lists, kind 2 triangles, sprites, lines and the remaining kinds keep their
      // counts.
      default:
        break;
    }
  }
}

}  // namespace tavo::render::spatial
