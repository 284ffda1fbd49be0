// Segment casts and view sphere tests for the scene walks: a segment cast at a collision mesh with
// its hits carried into the frame of the current scene transform and their distances from the
// start, and a sphere classified against a render view's camera.
#include <cmath>
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/helpers/mesh_pair_internal.h"
#include "engine/helpers/segment_casts_api.h"
#include "engine/scene/scene_records.h"
#include "render/collision/collision_api.h"
#include "render/context/context_records.h"
#include "render/core/cameras/camera_records.h"
#include "render/core/views/view_records.h"
#include "render/spatial/spatial_api.h"

namespace tavo::engine::helpers {

namespace {

using mesh_pair::Cell;
using mesh_pair::Fmadd;
using mesh_pair::Vec;

// The result record: +0 a word set to 0, +4 the hit count, +8 the hits (24 bytes each: the point,
// then its distance).
constexpr uint32_t kResultHits = 8;
// The header takes 8 bytes and 3 * 24 = 72 more hold the hits, so a larger value here would write
// past the caller's record.
constexpr int32_t kHitCapacity = 3;  // the hits the 80-byte record holds
constexpr uint32_t kHitSize = 24;

using Collect = uint32_t (*)(uint32_t start, uint32_t end, uint32_t delta, uint32_t mesh,
                             int32_t capacity, uint32_t count, uint32_t list);

// Runs the query straight into the caller's record, then rewrites each hit in place. The two
// header words are written only after a successful query, so on a 0 result the caller must not
// read the count.
uint32_t Cast(uint32_t start, uint32_t delta, uint32_t mesh, uint32_t out, bool filtered) {
  const Vec a = mesh_pair::LoadAt(start);
  // The collectors take guest addresses, so the computed end point needs a cell that outlives the
  // call.
  const Cell end(mesh_pair::Add(a, mesh_pair::LoadAt(delta)));
  vdk::guest::StackLocal<vdk::be_s16> count;
  const uint32_t found =
      filtered ? render::collision::kCollectSegmentHitsCollisionMesh(
                     start, end.address(), delta, mesh, kHitCapacity, count.address(),
                     out + kResultHits)
               : render::collision::kCollectSegmentHitsDynamicMesh(
                     start, end.address(), delta, mesh, kHitCapacity, count.address(),
                     out + kResultHits);
  // Only the low byte of the result carries the answer; the upper bits are ignored.
  if ((found & 0xFF) == 0) return 0;
  // The count is a signed 16-bit value. A negative one skips the loop and is stored as 0 below,
  // while 5 would be cut to 3.
  int32_t n = *count;
  if (n > kHitCapacity) n = kHitCapacity;  // never past the record
  const uint32_t frame = mesh_pair::P(*scene::kCurrentSceneTransform).address();
  // The start goes through the same transform as the hits; otherwise the distances would mix two
  // frames.
  const Vec p = mesh_pair::TransformPointOf(frame, a);
  for (int32_t i = 0; i < n; ++i) {
    const uint32_t hit = out + kResultHits + kHitSize * static_cast<uint32_t>(i);
    const Vec h = mesh_pair::TransformPointOf(
        mesh_pair::P(*scene::kCurrentSceneTransform).address(), mesh_pair::LoadAt(hit));
    mesh_pair::Store(vdk::guest::At<transform::Vector3>(hit), h);
    const float dy = p.y - h.y, dz = p.z - h.z, dx = p.x - h.x;
    // With differences (1, 2, 2) the sum grows 4, 8, 9 and the distance is 3. Only the y square is
    // rounded on its own, so reordering the terms can change the last bits.
    const float s = Fmadd(dx, dx, Fmadd(dz, dz, dy * dy));
    vdk::guest::At<vdk::be_f32>(hit + 12) = std::sqrt(s);
  }
  // A successful query with a count of 0 still returns 1, so callers need the count as well as the
  // result.
  vdk::guest::At<vdk::be_u16>(out + 4) = static_cast<uint16_t>(n < 0 ? 0 : n);
  vdk::guest::At<vdk::be_u32>(out) = 0u;
  return 1;
}

}  // namespace

uint32_t CastSegmentWorld(uint32_t start, uint32_t delta, uint32_t mesh, uint32_t out) {
  vdk::guest::Enter(kCastSegmentWorld);
  return Cast(start, delta, mesh, out, true);
}
VDK_GUEST_FUNCTION(kCastSegmentWorld, CastSegmentWorld);

uint32_t CastSegmentWorldUnfiltered(uint32_t start, uint32_t delta, uint32_t mesh, uint32_t out) {
  vdk::guest::Enter(kCastSegmentWorldUnfiltered);
  return Cast(start, delta, mesh, out, false);
}
VDK_GUEST_FUNCTION(kCastSegmentWorldUnfiltered, CastSegmentWorldUnfiltered);

// The centre is carried into camera space here, but the radius is passed on as given, with no
// scaling by the camera transform.
uint32_t ClassifySphereInView(render::spatial::ViewPtr view, uint32_t centre, uint32_t /*unused*/,
                              uint32_t code, float radius) {
  vdk::guest::Enter(kClassifySphereInView);
  // The view holds the address of a cell that in turn holds the camera pointer, hence two reads.
  const auto camera =
      mesh_pair::P(*vdk::GuestPtr<vdk::be_ptr<render::context::Camera>>(view->camera_cell));
  const uint32_t to_camera = camera.address() + offsetof(render::context::Camera, transform);
  const Vec q = mesh_pair::TransformPointOf(to_camera, mesh_pair::LoadAt(centre));
  return render::spatial::ClassifyCameraSpaceSphere(view, q.x, q.y, q.z, code, radius);
}
VDK_GUEST_FUNCTION(kClassifySphereInView, ClassifySphereInView);

// Unlike the world-space test, the centre stays in the node's own space and is handed on
// untransformed, together with the matrix that places it.
uint32_t ClassifyNodeSphereInView(render::spatial::ViewPtr view, uint32_t centre,
                                  uint32_t /*unused*/, uint32_t node_transform, uint32_t code,
                                  float radius) {
  vdk::guest::Enter(kClassifyNodeSphereInView);
  const auto camera =
      mesh_pair::P(*vdk::GuestPtr<vdk::be_ptr<render::context::Camera>>(view->camera_cell));
  const transform::TransformPtr to_camera(camera.address() +
                                          offsetof(render::context::Camera, transform));
  vdk::guest::StackLocal<transform::Transform> combined;
  // The product takes node space to camera space. The node transform is still passed separately to
  // the scaled test, and the local product only has to last for that call.
  transform::kMultiplyTransforms(combined.ptr(), to_camera, transform::TransformPtr(node_transform));
  return render::spatial::kClassifyScaledSphereInView(
      view, render::spatial::Vec3Ptr(centre), 0, combined.ptr(),
      transform::TransformPtr(node_transform), code, radius);
}
VDK_GUEST_FUNCTION(kClassifyNodeSphereInView, ClassifyNodeSphereInView);

}  // namespace tavo::engine::helpers
