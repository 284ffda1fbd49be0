// Carrying child objects: when a carrier has moved, the motion of its frame is applied to the
// motion record of every game object whose node hangs directly below the carrier's node, which
// then stays upright unless it asks otherwise.
#include <cmath>
#include <cstdint>
#include <unordered_set>

#include <vdk/guest/guest.h>

#include "engine/objects/objects_component_api.h"
#include "engine/scene/scene_api.h"
#include "engine/transform/transform_api.h"
#include "engine/transform/transform_axes_api.h"
#include "engine/transform/transform_ops_api.h"
#include "image_constants.h"
#include "motion/camera/camera_api.h"
#include "motion/camera/camera_records.h"
#include "motion/camera/support/support_api.h"
#include "motion/camera/support/support_internal.h"

namespace tavo::motion::camera {

namespace {

using namespace support_detail;
using engine::transform::TransformPtr;
using Vector3Ptr = vdk::GuestPtr<Vector3>;

// behaviourFlags of a child: follow the carrier's full rotation (no uprighting).
constexpr uint32_t kFollowFullRotation = 0x1000;
constexpr uint32_t kMovingObjectKind = 1;

// Turns the transform about its own place so that its Z axis is vertical and its Y axis keeps
// its horizontal direction, then gives it the scale. A Y axis with no horizontal direction
// (vertical, or not a number) leaves the transform as it is.
void MakeUpright(uint32_t transform, uint32_t scale) {
  const TransformPtr t(transform);
  vdk::guest::StackLocal<Vector3> x;
  vdk::guest::StackLocal<Vector3> y;
  vdk::guest::StackLocal<Vector3> z;
  engine::transform::kGetTransformAxes(t, x.ptr(), y.ptr(), z.ptr());
  const float yx = y->x;
  const float yy = y->y;
  const float horizontal = yx * yx + yy * yy;
  if (!(horizontal > 0.0f)) return;
  const float zero = *image::kZero;
  const float one = *image::kOne;
  const float factor = one / std::sqrt(horizontal);
  const float uy_x = yx * factor;
  const float uy_y = yy * factor;
  const float uy_z = zero * factor;
  y->x = uy_x;
  y->y = uy_y;
  y->z = uy_z;
  z->x = zero;
  z->y = zero;
  z->z = one;
  // X = Y x Z, made unit length.
  const float cx = uy_y * one - uy_z * zero;
  const float cy = uy_z * zero - uy_x * one;
  const float cz = uy_x * zero - uy_y * zero;
  const float inverse = one / std::sqrt(cx * cx + cy * cy + cz * cz);
  x->x = cx * inverse;
  x->y = cy * inverse;
  x->z = cz * inverse;
  const Vector3Ptr translation(
      vdk::guest::AddressOf(&vdk::guest::At<Transform>(transform).matrix.m[12]));
  engine::transform::kSetTransformFromAxes(t, engine::transform::kKindRotation, x.ptr(), y.ptr(),
                                           z.ptr(), translation);
  engine::transform::kSetTransformScale(t, Vector3Ptr(scale));
}

// 1 when the carrier turned between its start and current transforms. The transform library's
// comparison takes translations and kinds into account, so it is given copies standing at the
// origin (a translation-only copy becomes the identity): only the rotations are compared.
bool CarrierTurned(uint32_t start, uint32_t current) {
  vdk::guest::StackLocal<Transform> copies[2];
  const uint32_t sources[2] = {start, current};
  for (int k = 0; k < 2; ++k) {
    Transform& t = *copies[k].ptr();
    t = vdk::guest::At<Transform>(sources[k]);
    t.matrix.m[12] = 0.0f;
    t.matrix.m[13] = 0.0f;
    t.matrix.m[14] = 0.0f;
    if (t.kind == engine::transform::kKindTranslation) t.kind = engine::transform::kKindIdentity;
  }
  return engine::transform::kTransformsEqualIgnoringScale(copies[0].ptr(), copies[1].ptr()) == 0;
}

}  // namespace

void CarryChildObject(uint32_t child_record, uint32_t child_node, uint32_t start,
                      uint32_t start_inverse, uint32_t carrier_current) {
  vdk::guest::Enter(kCarryChildObject);
  MotionRecord& child = RecordAt(child_record);
  const uint32_t previous = vdk::guest::AddressOf(&child.previous);
  const uint32_t current = vdk::guest::AddressOf(&child.current);
  vdk::guest::StackLocal<Transform> delta;
  const TransformPtr delta_ptr = delta.ptr();
  engine::transform::kMultiplyTransforms(delta_ptr, TransformPtr(carrier_current),
                                         TransformPtr(start_inverse));
  engine::transform::kMultiplyTransforms(TransformPtr(previous), delta_ptr, TransformPtr(previous));
  engine::transform::kMultiplyTransforms(TransformPtr(current), delta_ptr, TransformPtr(current));
  if ((child.behaviour_flags & kFollowFullRotation) == 0 && CarrierTurned(start, carrier_current)) {
    const uint32_t scale = vdk::guest::AddressOf(&child.scale);
    MakeUpright(previous, scale);
    MakeUpright(current, scale);
  }
  const uint32_t global = PlacedGlobalTransform(child_node);
  if (global != 0) vdk::guest::At<Transform>(global) = child.current;
  if (Holds<SceneNode>(child_node)) engine::scene::kDeriveLocalTransform(NodePtr(child_node));
}
VDK_GUEST_FUNCTION(kCarryChildObject, CarryChildObject);

void CarryChildObjects(uint32_t record, uint32_t node, uint32_t start, uint32_t start_inverse) {
  vdk::guest::Enter(kCarryChildObjects);
  const uint32_t carrier_current = vdk::guest::AddressOf(&RecordAt(record).current);
  // A link to outside guest memory ends the walk, and so does a link back to a child already
  // visited: a looping sibling list carries each child once.
  std::unordered_set<uint32_t> visited;
  uint32_t child = Holds<SceneNode>(node) ? NodeAt(node).first_child.get().address() : 0;
  while (Holds<SceneNode>(child) && visited.size() < kMaxCarriedChildren &&
         visited.insert(child).second) {
    const SceneNode& child_node = NodeAt(child);
    const uint32_t next = child_node.next_sibling.get().address();
    if (child_node.owner_kind == kGameObjectNode) {
      const uint32_t child_record = engine::objects::kGetNodeMotionRecord(NodePtr(child));
      // A child node sharing the carrier's own record would carry the carrier itself.
      if (HoldsMotionRecord(child_record) && child_record != record) {
        const uint32_t descriptor = RecordAt(child_record).descriptor;
        if (descriptor != 0 && kGetDescriptorKind(descriptor) == kMovingObjectKind) {
          CarryChildObject(child_record, child, start, start_inverse, carrier_current);
        }
      }
    }
    child = next;
  }
}
VDK_GUEST_FUNCTION(kCarryChildObjects, CarryChildObjects);

}  // namespace tavo::motion::camera
