// Bounding spheres of dynamic meshes: a sprite's extent, the sphere grown over a whole mesh (its
// vertices, then its sprites and vertex spheres by slot, with collision's growth steps: a sphere
// taking in a point, or another sphere), the sphere from a pair sum and the checked field
// accessors of the shared bounding volumes. Lengths are the square root of x*x, then y*y and z*z
// added fused.
#include <cmath>
#include <cstdint>

#include <vdk/guest/guest.h>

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

float Length(const Point& v) {
  return std::sqrt(Fmadd(v.c[2], v.c[2], Fmadd(v.c[1], v.c[1], v.c[0] * v.c[0])));
}

// The extent of a sprite: the diagonal of its descriptor's pair sums scaled by the sprite.
float SpriteExtent(vdk::GuestPtr<SpriteElement> sprite) {
  const vdk::GuestPtr<SpriteDescriptor> descriptor(sprite->descriptor);
  const vdk::GuestPtr<TexPair> a = descriptor->first;
  const vdk::GuestPtr<TexPair> b = descriptor->second;
  const float w = sprite->scale[0] * (a->u + b->u);
  const float h = sprite->scale[1] * (a->v + b->v);
  return std::sqrt(Fmadd(h, h, w * w));
}

}  // namespace

void ComputeSpriteExtent(vdk::GuestPtr<SpriteElement> sprite, FloatPtr out) {
  vdk::guest::Enter<"ComputeSpriteExtent">();
  *out = SpriteExtent(sprite);
}

void ComputeEnclosingSphere(MeshPtr mesh, Vec3Ptr centre, FloatPtr radius) {
  vdk::guest::Enter(kComputeEnclosingSphere);
  if (!mesh) {
    RaiseAssertion();
    return;
  }
  const uint16_t vertices = static_cast<uint16_t>(mesh->vertexCount.get());
  const Vec3Ptr positions = mesh->positions;
  for (int32_t i = 0; i < CountOf(vertices); ++i)
    collision::kGrowSphereToPoint(centre.address(), radius.address(), centre.address(), *radius,
                                  (positions + i).address());
  if (!mesh->kinds || !mesh->parts) return;
  const int32_t slots = mesh->partSlotCount;
  for (int32_t slot = 0; slot < slots; ++slot) {
    const auto j = static_cast<int16_t>(slot);
    const uint16_t kind = *detail::KindCell(mesh, j);
    if (kind == kPartSprites) {
      const vdk::GuestPtr<SpritePart> part = detail::PartAt<SpritePart>(mesh, j);
      if (!part) continue;
      const vdk::GuestPtr<SpriteElement> sprites = part->elements;
      for (int32_t e = 0; e < CountOf(part->elementCount); ++e) {
        const float extent = SpriteExtent(sprites + e);
        const int32_t vertex = static_cast<int16_t>(sprites[e].vertex.get());
        if (!Holds(vertices, vertex)) continue;
        collision::kMergeSpheres(centre.address(), radius.address(), centre.address(), *radius,
                                 (positions + vertex).address(), extent);
      }
    } else if (kind == kPartSpheres) {
      const vdk::GuestPtr<SpherePart> part = detail::PartAt<SpherePart>(mesh, j);
      if (!part) continue;
      const vdk::GuestPtr<SphereElement> spheres(part->elements);
      for (int32_t e = 0; e < CountOf(part->elementCount); ++e) {
        const int32_t vertex = static_cast<int16_t>(spheres[e].center.get());
        if (!Holds(vertices, vertex)) continue;
        collision::kMergeSpheres(centre.address(), radius.address(), centre.address(), *radius,
                                 (positions + vertex).address(), spheres[e].radius);
      }
    }
  }
}
VDK_GUEST_FUNCTION(kComputeEnclosingSphere, ComputeEnclosingSphere);

void SphereFromPairSum(Vec3Ptr out_centre, FloatPtr out_radius, Vec3Ptr a, Vec3Ptr b) {
  vdk::guest::Enter<"SphereFromPairSum">();
  const Point s = collision::geometry::Add(Load(a.address()), Load(b.address()));
  const float h = *image::kHalf;
  *out_radius = Length(s);
  collision::geometry::Store(out_centre.address(), {{h * s.c[0], h * s.c[1], h * s.c[2]}});
}

void SetBoxMaxChecked(BoxPtr box, Vec3Ptr in) {
  vdk::guest::Enter<"SetBoxMaxChecked">();
  if (!box) {
    RaiseAssertion();
    return;
  }
  detail::CopyRecord(box.Field(&BoundingBox::max), in);
}

void SetBoxMinChecked(uint32_t record, Vec3Ptr in) {
  vdk::guest::Enter<"SetBoxMinChecked">();
  if (record == 0) {
    RaiseAssertion();
    return;
  }
  detail::CopyRecord(Vec3Ptr(record), in);
}

void CheckVolumeRecord(uint32_t record) {
  vdk::guest::Enter<"CheckVolumeRecord">();
  if (record == 0) RaiseAssertion();
}

float GetSphereRadiusChecked(SpherePtr sphere) {
  vdk::guest::Enter<"GetSphereRadiusChecked">();
  if (!sphere) {
    RaiseAssertion();
    return 0.0f;
  }
  return sphere->radius;
}

}  // namespace tavo::render::spatial
