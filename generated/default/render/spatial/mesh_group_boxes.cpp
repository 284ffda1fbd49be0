// Mesh group boxes: one group's box from the vertices its parts use, the grow-box-by-point step,
// a zeroed normal array on demand, and the bounding volume helpers.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "render/spatial/spatial_api.h"
#include "render/spatial/spatial_internal.h"

namespace tavo::render::spatial {

using collision::CountOf;
using collision::Holds;
using detail::Allocate;
using detail::ElementAt;
using detail::kFirstChannel;
using detail::KindCell;
using detail::PartAt;
using detail::PartCell;

namespace {

using Words = vdk::GuestPtr<vdk::be_u32>;

// Calls visit(index) for each vertex index of each element of the part, in element order and in
// each element's index order, over the part's own count. A part without its element array
// visits nothing.
template <typename Visit>
void ForEachPartVertex(MeshPtr mesh, int16_t slot, uint16_t kind, Visit visit) {
  // The array travels as a plain guest address because the parts hold arrays of different element
  // types; each case below turns it back with ElementAt and its own type. Returning on address 0
  // means a null array is never indexed, whatever count the part holds.
  const auto each = [&](uint16_t count, uint32_t array, auto element_indices) {
    if (array == 0) return;
    const int32_t n = CountOf(count);
    for (int32_t i = 0; i < n; ++i)
      element_indices(array, static_cast<int16_t>(i));
  };
  // The kind must be the one stored for this slot, since it alone decides which record layout is
  // read. The part's header must exist too: its count is read before the test of the array
  // address.
  switch (kind) {
    case kPartTriangles: {
      const auto part = PartAt<TriangleListPart>(mesh, slot);
      each(part->triangleCount, part->triangles.get().address(), [&](uint32_t a, int16_t i) {
        const auto t = ElementAt<IndexTriple>(a, i);
        for (int32_t k = 0; k < 3; ++k)
          visit(t->v[k]);
      });
      return;
    }
    // These elements keep a record beside their indices, so the triple sits one level deeper than
    // in kind 1.
    case kPartTexTriangles: {
      const auto part = PartAt<TexTrianglePart>(mesh, slot);
      each(part->triangleCount, part->triangles.get().address(), [&](uint32_t a, int16_t i) {
        const auto t = ElementAt<TexTriangle>(a, i);
        for (int32_t k = 0; k < 3; ++k)
          visit(t->v.v[k]);
      });
      return;
    }
    // A sprite names a single vertex, so the box covers that vertex and takes no account of the
    // sprite's scale or pairs.
    case kPartSprites: {
      const auto part = PartAt<SpritePart>(mesh, slot);
      each(part->elementCount, part->elements.get().address(),
           [&](uint32_t a, int16_t i) { visit(ElementAt<SpriteElement>(a, i)->vertex); });
      return;
    }
    case kPartPoints: {
      const auto part = PartAt<PointPart>(mesh, slot);
      each(part->pointCount, part->indices.get().address(),
           [&](uint32_t a, int16_t i) { visit(*ElementAt<vdk::be_u16>(a, i)); });
      return;
    }
    case kPartLines: {
      const auto part = PartAt<LinePart>(mesh, slot);
      each(part->lineCount, part->lines.get().address(), [&](uint32_t a, int16_t i) {
        const auto line = ElementAt<IndexPair>(a, i);
        visit(line->first);
        visit(line->second);
      });
      return;
    }
    // From this kind on the header holds its array as a plain address, so no pointer has to be
    // unwrapped. Only the centre's vertex index is visited.
    case kPartSpheres: {
      const auto part = PartAt<SpherePart>(mesh, slot);
      each(part->elementCount, part->elements,
           [&](uint32_t a, int16_t i) { visit(ElementAt<SphereElement>(a, i)->center); });
      return;
    }
    case kPartSegments: {
      const auto part = PartAt<SegmentPart>(mesh, slot);
      each(part->elementCount, part->elements, [&](uint32_t a, int16_t i) {
        const auto segment = ElementAt<SegmentElement>(a, i);
        visit(segment->minVertex);
        visit(segment->maxVertex);
      });
      return;
    }
    case kPartPairs: {
      const auto part = PartAt<PairPart>(mesh, slot);
      each(part->elementCount, part->elements, [&](uint32_t a, int16_t i) {
        const auto pair = ElementAt<PairElement>(a, i);
        visit(pair->v.first);
        visit(pair->v.second);
      });
      return;
    }
    default:  // kind 4 uses no mesh vertex
      return;
  }
}

// Fills count floats from address with the zero constant.
void FillZero(uint32_t address, int32_t count) {
  // The constant is read as a word and stored as a word, so no float conversion takes part.
  const uint32_t zero = *image::kZero.As<vdk::be_u32>();
  const Words words(address);
  for (int32_t i = 0; i < count; ++i)
    words[i] = zero;
}

}  // namespace

// The box is the union over all parts whose group id matches. If no part of the group yields a
// vertex inside the mesh, the box keeps what it held: the preset from SetMeshGroupCount, or the
// result of an earlier build.
void ComputeGroupBox(MeshPtr mesh, int16_t group) {
  vdk::guest::Enter<"ComputeGroupBox">();
  const BoxPtr box = GetMeshGroupBox(mesh, group);
  if (!box) return;
  const Vec3Ptr min = box.Field(&BoundingBox::min);
  const Vec3Ptr max = box.Field(&BoundingBox::max);
  if (!mesh->kinds || !mesh->parts) return;
  const Vec3Ptr positions = mesh->positions;
  // The count field is signed 16-bit, while Holds takes its count unsigned.
  const uint16_t vertices = static_cast<uint16_t>(mesh->vertexCount.get());
  // The flag lives outside the slot loop, so the box restarts once per call and not once per part.
  // With slots 0 and 2 in the group, slot 0 starts the box and slot 2 grows it.
  bool started = false;
  const int32_t slots = mesh->partSlotCount;
  for (int32_t slot = 0; slot < slots; ++slot) {
    const auto s = static_cast<int16_t>(slot);
    const uint16_t kind = *KindCell(mesh, s);
    // This has to come before GetPartGroupId, which adds an offset to the part's address and reads
    // there without testing that address for 0.
    if (!IsHeaderKind(kind) || *PartCell(mesh, s) == 0) continue;
    // The id comes back as 32 bits and is narrowed to compare with the signed group. A stored
    // 0xFFFF becomes -1 and matches nothing, because GetMeshGroupBox has already turned negative
    // groups away.
    if (static_cast<int16_t>(GetPartGroupId(mesh, s)) != group) continue;
    ForEachPartVertex(mesh, s, kind, [&](uint16_t index) {
      // Only an index inside the mesh's vertices is read (the box starts at the first one).
      if (!positions || !Holds(vertices, static_cast<int16_t>(index))) return;
      const Vec3Ptr point = positions + static_cast<int16_t>(index);
      if (!started) {
        detail::CopyRecord(min, point);
        detail::CopyRecord(max, point);
        started = true;
      }
      // For the first point this changes nothing, as both corners already equal it.
      GrowBoxToPoint(min, max, point);
    });
  }
}

// Values are compared as floats but moved as words, so the stored bits are exactly the point's.
// The box must already have min <= max on each axis, as a point that lowers min is not tested
// against max. On an axis spanning 2 to 5, a value of 1 moves min, 7 moves max and 3 moves
// neither.
void GrowBoxToPoint(Vec3Ptr min, Vec3Ptr max, Vec3Ptr point) {
  vdk::guest::Enter<"GrowBoxToPoint">();
  const Words lo = min.As<vdk::be_u32>();
  const Words hi = max.As<vdk::be_u32>();
  const Words p = point.As<vdk::be_u32>();
  const vdk::GuestPtr<vdk::be_f32> lo_f = min.As<vdk::be_f32>();
  const vdk::GuestPtr<vdk::be_f32> hi_f = max.As<vdk::be_f32>();
  const vdk::GuestPtr<vdk::be_f32> p_f = point.As<vdk::be_f32>();
  for (int32_t axis = 0; axis < 3; ++axis) {
    const float value = p_f[axis];
    if (lo_f[axis] > value)
      lo[axis] = static_cast<uint32_t>(p[axis]);
    else if (hi_f[axis] < value)
      hi[axis] = static_cast<uint32_t>(p[axis]);
  }
}

// FinishMeshWithNormals calls this first because RefreshMeshNormals does nothing for a mesh
// without a normal array. An existing array is kept with its contents.
void EnsureMeshNormals(MeshPtr mesh) {
  vdk::guest::Enter<"EnsureMeshNormals">();
  const int16_t vertices = mesh->vertexCount;
  if (vertices == 0 || mesh->normals) return;
  const uint32_t normals = Allocate(detail::ArrayBytes(vertices, sizeof(Vector3)), kFirstChannel);
  // A failed allocation stores null, so the mesh still counts as having no normals and a later
  // call tries again.
  mesh->normals = Vec3Ptr(normals);
  // Three floats per normal: 10 vertices clear 30 floats.
  if (normals != 0) FillZero(normals, CountOf(static_cast<uint16_t>(vertices)) * 3);
}

void AllocBoundingBox(uint32_t out) {
  vdk::guest::Enter<"AllocBoundingBox">();
  const uint32_t box = Allocate(sizeof(BoundingBox), kFirstChannel);
  // The address is written even when it is 0, so the caller can detect failure through out.
  vdk::guest::At<vdk::be_u32>(out) = box;
  // Two corners of three floats. This differs from the empty box that PresetBox writes for mesh
  // groups.
  if (box != 0) FillZero(box, 6);
}

void AllocBoundingSphere(uint32_t out) {
  vdk::guest::Enter<"AllocBoundingSphere">();
  const uint32_t sphere = Allocate(sizeof(BoundingSphere), kFirstChannel);
  vdk::guest::At<vdk::be_u32>(out) = sphere;
  // Three floats for the centre and one for the radius.
  if (sphere != 0) FillZero(sphere, 4);
}

void SetBoundingSphereIfAny(SpherePtr sphere, Vec3Ptr centre, float radius) {
  vdk::guest::Enter<"SetBoundingSphereIfAny">();
  if (!sphere) return;
  detail::CopyRecord(sphere.Field(&BoundingSphere::center), centre);
  sphere->radius = radius;
}

uint16_t GetMeshGroupCount(MeshPtr mesh) {
  vdk::guest::Enter<"GetMeshGroupCount">();
  return mesh->groupCount;
}

}  // namespace tavo::render::spatial
