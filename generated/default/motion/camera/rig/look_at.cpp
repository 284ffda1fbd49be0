// The look-at frame of the rig's node: Y from the target to the eye (so the node looks along -Y),
// X across Y and the up vector, Z completing the frame; and the node's transforms given that
// frame and the eye as translation.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/scene/scene_records.h"
#include "engine/transform/transform_axes_api.h"
#include "motion/camera/camera_api.h"
#include "motion/camera/camera_records.h"
#include "motion/camera/rig/rig_api.h"
#include "motion/camera/rig/rig_internal.h"
#include "motion/camera/rig/rig_records.h"

namespace tavo::motion::camera {

namespace {

using engine::transform::Transform;
using TransformPtr = vdk::GuestPtr<Transform>;
using Vector3Ptr = vdk::GuestPtr<engine::transform::Vector3>;

// Three axes in guest memory, for the transform library's axis routines.
struct Axes {
  engine::transform::Vector3 x;
  engine::transform::Vector3 y;
  engine::transform::Vector3 up;
};

uint32_t GlobalOf(uint32_t node) {
  return rig::NodeTransform(node, true);
}
uint32_t LocalOf(uint32_t node) {
  return rig::NodeTransform(node, false);
}

// The node's global Z axis (the up vector kept when the node has no global transform).
HostVec NodeAxisZ(uint32_t global, const HostVec& up) {
  if (global == 0) return up;
  const vdk::guest::StackLocal<engine::transform::Vector3> axis;
  engine::transform::kGetTransformAxisZ(TransformPtr(global), axis.ptr());
  return LoadAt(axis.address());
}

}  // namespace

namespace rig {

void LookAtAxes(uint32_t node, const HostVec& eye, const HostVec& target, HostVec& x, HostVec& y,
                HostVec& up) {
  const float one = *image::kOne;
  const uint32_t global = GlobalOf(node);
  const HostVec back = eye - target;
  y = IsNearZero(back) ? back : back * (one / Length(back));
  // Looking (almost) along the up vector: the node's own Z axis stands in for it.
  HostVec across{};
  if (ProjectAlong(back, up, up, true, across) &&
      Length(across) < static_cast<float>(*image::kImageFloat5D9C)) {
    up = NodeAxisZ(global, up);
  }
  x = Cross(y, up);
  if (IsExactlyZero(x)) {
    up = NodeAxisZ(global, up);
    x = Cross(y, up);
  }
  if (IsExactlyZero(x)) {
    // Eye on the target, or Y along the node's Z axis too: no frame is defined, and the node
    // keeps its current axes so that its transform stays finite.
    if (global == 0) {
      const float zero = *image::kZero;
      x = {one, zero, zero};
      y = {zero, one, zero};
      up = {zero, zero, one};
      return;
    }
    const vdk::guest::StackLocal<Axes> axes;
    const uint32_t at = axes.address();
    engine::transform::kGetTransformAxes(TransformPtr(global), Vector3Ptr(at + offsetof(Axes, x)),
                                         Vector3Ptr(at + offsetof(Axes, y)),
                                         Vector3Ptr(at + offsetof(Axes, up)));
    x = Load(axes->x);
    y = Load(axes->y);
    up = Load(axes->up);
    return;
  }
  x = x * (one / Length(x));
  const HostVec z = Cross(x, y);
  up = z * (one / Length(z));
}

}  // namespace rig

void BuildLookAtAxes(uint32_t /*motion*/, uint32_t node, uint32_t eye, uint32_t target,
                     uint32_t x_out, uint32_t y_out, uint32_t up) {
  vdk::guest::Enter(kBuildLookAtAxes);
  HostVec x{};
  HostVec y{};
  HostVec u = LoadAt(up);
  rig::LookAtAxes(node, LoadAt(eye), LoadAt(target), x, y, u);
  StoreAt(y_out, y);
  StoreAt(x_out, x);
  StoreAt(up, u);
}
VDK_GUEST_FUNCTION(kBuildLookAtAxes, BuildLookAtAxes);

uint32_t WriteCameraNodeTransform(uint32_t record, uint32_t /*pose*/, uint32_t node,
                                  uint32_t /*contact*/, uint32_t eye, uint32_t target) {
  vdk::guest::Enter(kWriteCameraNodeTransform);
  const MotionRecord& r = vdk::guest::At<MotionRecord>(record);
  const uint32_t local = LocalOf(node);
  const uint32_t global = GlobalOf(node);
  if (!rig::HasRigFields(r) || local == 0 || global == 0) return record;
  if ((r.rig_options & kRigKeepDirection) == 0) {
    const vdk::guest::StackLocal<Axes> axes;
    HostVec x{};
    HostVec y{};
    HostVec u = Load(r.up_vector);
    rig::LookAtAxes(node, LoadAt(eye), LoadAt(target), x, y, u);
    Store(axes->x, x);
    Store(axes->y, y);
    Store(axes->up, u);
    const uint32_t at = axes.address();
    engine::transform::kSetTransformAxes(TransformPtr(local), Vector3Ptr(at + offsetof(Axes, x)),
                                         Vector3Ptr(at + offsetof(Axes, y)),
                                         Vector3Ptr(at + offsetof(Axes, up)));
  }
  Transform& l = vdk::guest::At<Transform>(local);
  if (l.kind == engine::transform::kKindIdentity) l.kind = engine::transform::kKindTranslation;
  rig::CopyWords(vdk::guest::AddressOf(&l.matrix.m[12]), eye);
  l.matrix.m[15] = *image::kOne;
  vdk::guest::At<Transform>(global) = l;
  return record;
}
VDK_GUEST_FUNCTION(kWriteCameraNodeTransform, WriteCameraNodeTransform);

}  // namespace tavo::motion::camera
