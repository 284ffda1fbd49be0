// The lighting's per-vertex shadow test: one segment from the light's source point towards the
// vertex, cast through each level volume that lists the light; the vertex is shadowed when the
// segment hits a blocking entry. Directional and beam lights find a source point per vertex.
#include <cmath>

#include <vdk/guest/frame.h>

#include "engine/scene/scene_api.h"
#include "engine/scene/scene_walks.h"
#include "engine/transform/lighting/lighting_internal.h"
#include "engine/transform/transform_api.h"
#include "engine/transform/transform_axes_api.h"
#include "render/scene_driver/scene_driver_api.h"
#include "render/scene_driver/scene_driver_records.h"

namespace tavo::engine::transform::lighting {

namespace {

using detail::Fnmsub;
using detail::Vec3;
using render::scene_driver::Volume;

// Reads the owner address as a Volume without looking at owner_kind, so the caller must pass a
// node that a volume owns.
vdk::GuestPtr<Volume> VolumeOf(NodePtr node) {
  return vdk::GuestPtr<Volume>(node->owner);
}

Vec3 LightAxisZ(LightPtr light) {
  vdk::guest::StackLocal<Vector3> axis;
  GetTransformAxisZ(light.Field(&Light::transform), axis.ptr());
  return detail::Load(*axis);
}

void Store(vdk::GuestPtr<Vector3> out, const Vec3& v) {
  Vector3& o = *out;
  o.x = v.x;
  o.y = v.y;
  o.z = v.z;
}

// The segment query's output: up to 50 hit entries and their count.
struct SegmentHits {
  vdk::be_u32 hits[scene::kSegmentHitCapacity];
  vdk::be_u16 count;
};

}  // namespace

// Returns 1 when the light reaches the vertex and 0 when it is shadowed. A directional or beam
// light that finds no source point also gives 0, so a vertex outside its reach counts as shadowed.
uint32_t IsLightReachingPoint(LightPtr light, MeshPtr mesh, vdk::GuestPtr<Vector3> local_point,
                              ContextPtr context, uint32_t shadow_switch) {
  vdk::guest::Enter<"IsLightReachingPoint">();
  // Any one of these being zero means no shadow test: the vertex counts as lit and no volume is
  // walked.
  if (shadow_switch == 0 || GetLightCastsShadows(light) == 0 || mesh->shadow_receiver == 0)
    return 1;
  vdk::guest::StackLocal<Vector3> p, v, d;
  // The point arrives in object space; the light position and the volumes are compared with its
  // transformed form.
  TransformPoint(p.ptr(), context->object_transform.get(), local_point);
  switch (light->kind) {
    case render::context::kLightDirectional:
      if (DirectionalShadowSource(light, p.ptr(), v.ptr()) == 0) return 0;
      break;
    case render::context::kLightBeam:
      if (BeamShadowSource(light, p.ptr(), v.ptr()) == 0) return 0;
      break;
    default: {
      const Vector3& position = *detail::LightPosition(light);
      v->x = position.x;
      v->y = position.y;
      v->z = position.z;
      break;
    }
  }
  // d is a displacement from v, not an end point. The factor sets how much of the way to the
  // vertex the segment covers; a factor of 1 would end it exactly on the vertex.
  const Vec3 ray = detail::Sub(detail::Load(*p), detail::Load(*v));
  Store(d.ptr(), {ray.x * kShadowRayLengthFactor, ray.y * kShadowRayLengthFactor,
                  ray.z * kShadowRayLengthFactor});
  vdk::guest::StackLocal<SegmentHits> found;
  const vdk::GuestPtr<vdk::be_u32> hits = found.ptr().Field(&SegmentHits::hits).As<vdk::be_u32>();
  const vdk::GuestPtr<vdk::be_u16> count = found.ptr().Field(&SegmentHits::count);
  bool reached = true;
  // The callback returns true to go on to the next sibling, so a volume that does not list the
  // light is skipped, and false to stop the walk at the first blocker.
  scene::WalkSiblingChain("IsLightReachingPoint", detail::FirstVolumeNode(), [&](NodePtr node) {
    if (VolumeListsLight(light, node) == 0) return true;
    scene::kCollectSegmentHitsInSubtree(v.ptr(), d.ptr(), node, 1, hits, count);
    // The query fills at most its 50 entries; a larger count is not read past them.
    const int32_t n = static_cast<int16_t>(uint16_t{*count});
    // The count is taken as signed 16 bits: 60 is cut to 50, while 0xFFFF becomes -1 and the loop
    // below does not run.
    const int32_t bounded =
        n < int32_t{scene::kSegmentHitCapacity} ? n : scene::kSegmentHitCapacity;
    for (int32_t i = 0; i < bounded && reached; ++i)
      reached = vdk::GuestPtr<ShadowHit>(hits[i])->occluder == 0;
    return reached;
  });
  return reached ? 1 : 0;
}

// Steps back from the point against the light's axis to the nearest box plane or the light's own
// plane, whichever comes first. When it returns 0, out is left unwritten.
uint32_t DirectionalShadowSource(LightPtr light, vdk::GuestPtr<Vector3> point,
                                 vdk::GuestPtr<Vector3> out) {
  vdk::guest::Enter<"DirectionalShadowSource">();
  LevelLightBounds& bounds = *kLevelLightBounds;
  // The box is built on first use and then reused while the flag stays non-zero. The flag is set
  // here, not in UpdateLevelLightBounds, so calling that function directly does not mark the box
  // as computed.
  if (bounds.computed == 0) {
    UpdateLevelLightBounds();
    bounds.computed = 1;
  }
  const Vec3 a = LightAxisZ(light);
  const Vec3 p = detail::Load(*point);
  const Vec3 e = detail::Sub(p, detail::Load(*detail::LightPosition(light)));
  // The signed distance of the point in front of the light's plane, measured along the axis.
  const float t = detail::Dot3(a.x, e.x, a.y, e.y, a.z, e.z);
  if (t < 0.0f) return 0;  // behind the light's plane
  // Where the ray from the point against the light's direction leaves the level's box.
  const Vec3 lo = detail::Load(bounds.min_corner), hi = detail::Load(bounds.max_corner);
  const float ak[3] = {a.x, a.y, a.z}, pk[3] = {p.x, p.y, p.z};
  const float lok[3] = {lo.x, lo.y, lo.z}, hik[3] = {hi.x, hi.y, hi.z};
  float s = kLightBoundStart;
  for (int k = 0; k < 3; ++k) {
    // An axis component of zero runs parallel to this pair of planes and never crosses them;
    // skipping it also avoids dividing by zero.
    if (ak[k] == 0.0f) continue;
    const float r = 1.0f / ak[k];
    // For a point inside the box only one of the two crossings is positive. With a = 0.5, p = 10,
    // lo = 0 and hi = 30, s1 is 20 and s2 is -40; stepping back 20 gives 10 - 20 * 0.5 = 0, on the
    // low plane.
    const float s1 = (pk[k] - lok[k]) * r;
    if (s1 > 0.0f && s1 < s) s = s1;
    const float s2 = (pk[k] - hik[k]) * r;
    if (s2 > 0.0f && s2 < s) s = s2;
  }
  // Keeps the source from lying behind the light's plane.
  if (s > t) s = t;
  Store(out, {Fnmsub(s, a.x, p.x), Fnmsub(s, a.y, p.y), Fnmsub(s, a.z, p.z)});
  return 1;
}

// Treats the beam as a cylinder of radius outer_range around the light's axis. The source lies on
// the line through the point parallel to that axis, where it meets the rear half of the sphere of
// that radius around the light. This relies on a unit-length axis.
uint32_t BeamShadowSource(LightPtr light, vdk::GuestPtr<Vector3> point,
                          vdk::GuestPtr<Vector3> out) {
  vdk::guest::Enter<"BeamShadowSource">();
  const Vec3 a = LightAxisZ(light);
  const Vec3 p = detail::Load(*point);
  const Vec3 e = detail::Sub(p, detail::Load(*detail::LightPosition(light)));
  const float t = detail::Dot3(a.y, e.y, a.z, e.z, a.x, e.x);
  const float q = detail::Dot3(e.y, e.y, e.z, e.z, e.x, e.x);
  const float h2 = Fnmsub(t, t, q);  // the squared distance from the beam's axis
  if (h2 <= 0.0f) return 0;
  const float r = light->outer_range;
  // Comparing squares rejects the point before any root is taken and keeps the operand of the root
  // below positive.
  if (h2 >= r * r) return 0;  // outside the beam
  const float h = std::sqrt(detail::Fmsub(r, r, h2));
  // With r = 5 and a point 10 along the axis and 3 off it, h2 is 9, h is 4 and th is 14, so the
  // source sits at -4 along the axis, still 3 off it and 5 from the light.
  const float th = t + h;
  Store(out, {Fnmsub(th, a.x, p.x), Fnmsub(th, a.y, p.y), Fnmsub(th, a.z, p.z)});
  return 1;
}

void UpdateLevelLightBounds() {
  vdk::guest::Enter<"UpdateLevelLightBounds">();
  LevelLightBounds& bounds = *kLevelLightBounds;
  // The corners start at opposite extremes so that the first sector replaces them; with no sector
  // on the chain they keep these values.
  for (vdk::be_f32* c : {&bounds.min_corner.x, &bounds.min_corner.y, &bounds.min_corner.z})
    *c = kLightBoundStart;
  for (vdk::be_f32* c : {&bounds.max_corner.x, &bounds.max_corner.y, &bounds.max_corner.z})
    *c = kLightBoundStartLow;
  scene::WalkSiblingChain("UpdateLevelLightBounds", detail::FirstVolumeNode(), [&](NodePtr node) {
    // Only owners with the sector bit widen the box, and the test comes before the owner is read
    // as a Volume.
    if ((GetVolumeNodeWord(node) & scene::kOwnerSector) == 0) return true;
    const vdk::GuestPtr<Volume> volume(GetVolumeNodeObject(node));
    const Vector3& m = *render::scene_driver::GetVolumeMinCornerAddress(volume);
    const Vector3& mm = *render::scene_driver::GetVolumeMaxCornerAddress(volume);
    if (m.x < bounds.min_corner.x) bounds.min_corner.x = m.x;
    if (m.y < bounds.min_corner.y) bounds.min_corner.y = m.y;
    if (m.z < bounds.min_corner.z) bounds.min_corner.z = m.z;
    if (mm.x > bounds.max_corner.x) bounds.max_corner.x = mm.x;
    if (mm.y > bounds.max_corner.y) bounds.max_corner.y = mm.y;
    if (mm.z > bounds.max_corner.z) bounds.max_corner.z = mm.z;
    return true;
  });
}

// Matches the light by its guest address, not by its contents.
uint32_t VolumeListsLight(LightPtr light, NodePtr node) {
  vdk::guest::Enter<"VolumeListsLight">();
  const vdk::GuestPtr<Volume> volume = VolumeOf(node);
  // Only the low 16 bits count, as a signed value: 0x00020003 walks three entries, and 0x8000 or
  // above is negative and walks none.
  int32_t n = static_cast<int16_t>(uint32_t{volume->secondary_members.count} & 0xFFFFu);
  // Walked by the count; a list shorter than its count ends at its null link.
  for (vdk::GuestPtr<render::scene_driver::VolumeListNode> e = volume->secondary_members.head.get();
       n > 0 && e; --n, e = e->next.get()) {
    if (e->item == light.address()) return 1;
  }
  return 0;
}

uint32_t GetLightCastsShadows(LightPtr light) {
  vdk::guest::Enter<"GetLightCastsShadows">();
  return light->casts_shadows;
}

void SetLightCastsShadows(LightPtr light, uint32_t value) {
  vdk::guest::Enter<"SetLightCastsShadows">();
  light->casts_shadows = value;
}

uint32_t GetVolumeNodeWord(NodePtr node) {
  vdk::guest::Enter<"GetVolumeNodeWord">();
  return node->owner_kind;
}

uint32_t GetVolumeNodeObject(NodePtr node) {
  vdk::guest::Enter<"GetVolumeNodeObject">();
  return node->owner;
}

uint32_t GetVolumeLightListHead(NodePtr node) {
  vdk::guest::Enter<"GetVolumeLightListHead">();
  return VolumeOf(node)->secondary_members.head.get().address();
}

// Returns the whole stored count, without the 16-bit narrowing that VolumeListsLight applies.
uint32_t GetVolumeLightCountWord(NodePtr node) {
  vdk::guest::Enter<"GetVolumeLightCountWord">();
  return VolumeOf(node)->secondary_members.count;
}

void EmptyLightingHookA() {
  vdk::guest::Enter<"EmptyLightingHookA">();
}
void EmptyLightingHookB() {
  vdk::guest::Enter<"EmptyLightingHookB">();
}
void EmptyLightingHookC() {
  vdk::guest::Enter<"EmptyLightingHookC">();
}

}  // namespace tavo::engine::transform::lighting
