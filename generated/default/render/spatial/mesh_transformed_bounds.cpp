// A mesh's box under a transform, grown over its vertices (placed, or by their distance from the
// mesh's origin) and its sprites (a radius from the descriptor's first pair and the transform's
// largest scale), and the union of two boxes' corners. Corners pass upper first.
#include <cmath>
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/transform/transform_api.h"
#include "engine/transform/transform_axes_api.h"
#include "render/collision/geometry.h"
#include "render/spatial/spatial_api.h"
#include "render/spatial/spatial_bounds_records.h"
#include "render/spatial/spatial_internal.h"

namespace tavo::render::spatial {

namespace {

using collision::CountOf;
using collision::Holds;
using collision::geometry::Fmadd;
using collision::geometry::Load;
using collision::geometry::Point;
using collision::geometry::RaiseAssertion;

vdk::be_f32& Axis(Vec3Ptr v, uint32_t k) {
  return v.As<vdk::be_f32>()[k];
}

// Per axis: lower takes p where p is strictly smaller, upper where it is strictly larger.
void GrowStrict(Vec3Ptr upper, Vec3Ptr lower, const Point& low, const Point& high) {
  for (uint32_t k = 0; k < 3; ++k) {
    if (low.c[k] < Axis(lower, k)) Axis(lower, k) = low.c[k];
    if (high.c[k] > Axis(upper, k)) Axis(upper, k) = high.c[k];
  }
}

// The sprites of the mesh's sprite lists, each a cube of half-side r around its vertex placed by
// the transform: with the full point transform for the placed box, so that the sprites lie where
// the vertices are; by rotation and scale about the origin for the distance box. A sprite at a
// vertex outside the mesh passes over.
void GrowOverSprites(MeshPtr mesh, engine::transform::TransformPtr transform, Vec3Ptr upper,
                     Vec3Ptr lower, bool radius_mode) {
  if (!mesh->kinds || !mesh->parts) return;
  const uint16_t vertices = static_cast<uint16_t>(mesh->vertexCount.get());
  const float h = *image::kHalf;
  vdk::guest::StackLocal<Vector3> placed;
  const int32_t slots = mesh->partSlotCount;
  for (int32_t slot = 0; slot < slots; ++slot) {
    const auto j = static_cast<int16_t>(slot);
    if (*detail::KindCell(mesh, j) != kPartSprites) continue;
    const vdk::GuestPtr<SpritePart> part = detail::PartAt<SpritePart>(mesh, j);
    if (!part) continue;
    const vdk::GuestPtr<SpriteElement> sprites = part->elements;
    for (int32_t e = 0; e < CountOf(part->elementCount); ++e) {
      const vdk::GuestPtr<SpriteDescriptor> descriptor(sprites[e].descriptor);
      const vdk::GuestPtr<TexPair> a = descriptor->first;
      const float length = std::sqrt(Fmadd(a->v, a->v, a->u * a->u));
      const float r = h * length * engine::transform::kGetTransformMaxScale(transform);
      const int32_t vertex = static_cast<int16_t>(sprites[e].vertex.get());
      if (!Holds(vertices, vertex)) continue;
      const Vec3Ptr at = mesh->positions.get() + vertex;
      if (radius_mode)
        engine::transform::kTransformDirection(placed.ptr(), transform, at);
      else
        engine::transform::kTransformPoint(placed.ptr(), transform, at);
      const Point q = Load(placed.address());
      for (uint32_t k = 0; k < 3; ++k) {
        const float low = q.c[k] - r, high = q.c[k] + r;
        if (!(low > Axis(lower, k))) Axis(lower, k) = low;
        if (!(high < Axis(upper, k))) Axis(upper, k) = high;
      }
    }
  }
}

}  // namespace

void ComputeMeshBoxUnderTransform(MeshPtr mesh, engine::transform::TransformPtr transform,
                                  Vec3Ptr upper, Vec3Ptr lower, uint32_t radius_mode,
                                  uint32_t initialise) {
  vdk::guest::Enter<"ComputeMeshBoxUnderTransform">();
  if (!mesh) {
    RaiseAssertion();
    return;
  }
  const int32_t count = CountOf(static_cast<uint16_t>(mesh->vertexCount.get()));
  vdk::guest::StackLocal<Vector3> placed;
  for (int32_t i = 0; i < count; ++i) {
    const Vec3Ptr vertex = mesh->positions.get() + i;
    Point low, high;
    if (radius_mode == 0) {
      engine::transform::kTransformPoint(placed.ptr(), transform, vertex);
      low = high = Load(placed.address());
    } else {
      const Point v = Load(vertex.address());
      const float l = std::sqrt(Fmadd(v.c[2], v.c[2], Fmadd(v.c[1], v.c[1], v.c[0] * v.c[0])));
      low = {{-l, -l, -l}};
      high = {{l, l, l}};
    }
    if (i == 0 && initialise != 0) {
      collision::geometry::Store(lower.address(), low);
      collision::geometry::Store(upper.address(), high);
    } else {
      GrowStrict(upper, lower, low, high);
    }
  }
  GrowOverSprites(mesh, transform, upper, lower, radius_mode != 0);
}

void MergeBoxCorners(Vec3Ptr upper, Vec3Ptr lower, Vec3Ptr a, Vec3Ptr b, Vec3Ptr c, Vec3Ptr d) {
  vdk::guest::Enter<"MergeBoxCorners">();
  for (uint32_t k = 0; k < 3; ++k) {
    float m = Axis(a, k);
    if (Axis(b, k) > m) m = Axis(b, k);
    if (Axis(c, k) > m) m = Axis(c, k);
    if (Axis(d, k) > m) m = Axis(d, k);
    Axis(upper, k) = m;
  }
  for (uint32_t k = 0; k < 3; ++k) {
    float m = Axis(a, k);
    if (Axis(b, k) < m) m = Axis(b, k);
    if (Axis(c, k) < m) m = Axis(c, k);
    if (Axis(d, k) < m) m = Axis(d, k);
    Axis(lower, k) = m;
  }
}

}  // namespace tavo::render::spatial
