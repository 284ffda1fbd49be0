// A game object's probe points, the transfer of an animation's motion into its motion record and
// the search of a subtree for the object of a key.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/objects/objects_records.h"
#include "engine/objects/objects_services_api.h"
#include "engine/objects/objects_zones_api.h"
#include "engine/scene/scene_queries_api.h"
#include "engine/scene/scene_walks.h"
#include "engine/transform/transform_api.h"
#include "image_constants.h"
#include "motion/animation/animation_api.h"
#include "motion/camera/camera_api.h"
#include "motion/camera/motion_cell_records.h"
#include "render/collision/collision_api.h"
#include "render/collision/queries/hits_records.h"
#include "render/spatial/spatial_api.h"
#include "resource/shared/shared_api.h"

namespace tavo::engine::objects {

namespace {

using Vec3 = vdk::GuestPtr<transform::Vector3>;
using NodeRef = vdk::GuestPtr<scene::SceneNode>;

// The motion record's words the animated motion writes and its auxiliary record.
constexpr uint32_t kMotionVector = 84;
// The word at this offset holds the auxiliary record's address, or 0 when there is none.
constexpr uint32_t kAuxiliary = 328;
// A probe entry of the auxiliary record: +4 half segment, +16 point, +32 set word, +36 node.
constexpr uint32_t kProbeEntries = 8;
// The six entries lie back to back: the last one starts at 8 + 40 * 5 = 208.
constexpr uint32_t kProbeEntrySize = 40;
constexpr uint32_t kProbeCount = 6;

// Follows node, owner, motion link and record, and gives 0 as soon as one of them is missing. The
// owner is read as a GameObject without a look at owner_kind, so the node must be one that a game
// object owns.
uint32_t MotionRecordOf(uint32_t node) {
  if (node == 0) return 0;
  const vdk::GuestPtr<GameObject> object(NodeRef(node)->owner);
  if (!object || object->motion_link == 0) return 0;
  return vdk::GuestPtr<MotionLink>(object->motion_link)->record;
}

}  // namespace

// Brings the probe's segment into the reference node's space, tests it against that node's mesh,
// and turns the hit surface's material vector first into world axes and then into the axes of the
// given node.
void GetProbeSurfaceVector(uint32_t node, uint32_t out_address, int32_t probe, uint32_t parameter) {
  vdk::guest::Enter(kGetProbeSurfaceVector);
  const Vec3 out(out_address);
  // The result is cleared before any test, so every early return below leaves a zero vector.
  out->x = *image::kZero;
  out->y = *image::kZero;
  out->z = *image::kZero;
  const uint32_t motion = MotionRecordOf(node);
  if (motion == 0) return;
  const uint32_t auxiliary = vdk::guest::At<vdk::be_u32>(motion + kAuxiliary);
  if (auxiliary == 0) return;
  // Probes 1 to 5 are used as they are and anything else means entry 0: both -1 and 7 read the
  // first entry.
  const uint32_t k = (probe >= 1 && probe < static_cast<int32_t>(kProbeCount))
                         ? static_cast<uint32_t>(probe) : 0;
  // Probe 2 gives auxiliary + 8 + 80, so its entry starts at +88.
  const uint32_t entry = auxiliary + kProbeEntries + kProbeEntrySize * k;
  if (resource::shared::kIsPointerSet(vdk::guest::At<vdk::be_u32>(entry + 32)) == 0) return;
  const NodeRef reference(vdk::guest::At<vdk::be_u32>(entry + 36));
  if (!reference) return;
  const uint32_t mesh = scene::kGetNodeFirstLevelMesh(reference);
  if (mesh == 0) return;
  // The working values live on the guest stack because the called functions take guest addresses.
  // There is room for a single hit.
  struct Probe {
    transform::Transform inverse;
    transform::Vector3 point, half, a, b, delta, v;
    vdk::be_u16 count;
    vdk::Pad<2> unused;
    render::collision::CollisionHit hit;
  };
  vdk::guest::StackLocal<Probe> p;
  const auto field = [&](auto member) { return p.ptr().Field(member); };
  // The entry's point and half segment are in world space, while the mesh is tested in its node's
  // own space. The half segment is a direction, so it must not pick up the node's translation.
  transform::kInvertTransform(field(&Probe::inverse), reference->global.get());
  transform::kTransformPoint(field(&Probe::point), field(&Probe::inverse), Vec3(entry + 16));
  transform::kTransformDirection(field(&Probe::half), field(&Probe::inverse), Vec3(entry + 4));
  // The point is the middle of the segment and delta runs from a to b, which is minus twice the
  // half segment: point.y 5 and half.y 2 give a.y 7, b.y 3 and delta.y -4.
  p->a.x = p->point.x + p->half.x;
  p->a.y = p->point.y + p->half.y;
  p->a.z = p->point.z + p->half.z;
  p->b.x = p->point.x - p->half.x;
  p->b.y = p->point.y - p->half.y;
  p->b.z = p->point.z - p->half.z;
  p->delta.x = p->b.x - p->a.x;
  p->delta.y = p->b.y - p->a.y;
  p->delta.z = p->b.z - p->a.z;
  // Starts at 0 so that a query that records nothing reads as no hit below.
  p->count = 0;
  render::collision::kCollectSegmentHitsDynamicMesh(
      field(&Probe::a).address(), field(&Probe::b).address(), field(&Probe::delta).address(), mesh,
      1, field(&Probe::count).address(), field(&Probe::hit).address());
  if (p->count == 0) return;
  if (render::spatial::kGetSurfaceMaterialVector(mesh, p->hit.part, p->hit.element,
                                                 field(&Probe::v).address(), parameter) == 0)
    return;
  // The vector is transformed in place, from the reference node's axes to world axes.
  transform::kTransformDirection(field(&Probe::v), reference->global.get(), field(&Probe::v));
  // The same buffer now takes the inverse of the given node's transform; the reference node's
  // inverse is no longer needed.
  transform::kInvertTransform(field(&Probe::inverse), NodeRef(node)->global.get());
  transform::kTransformDirection(out, field(&Probe::inverse), field(&Probe::v));
}
VDK_GUEST_FUNCTION(kGetProbeSurfaceVector, GetProbeSurfaceVector);

// Vector and rotation are applied independently: a 0 from either evaluation leaves that part of
// the motion record as it was.
void ApplyAnimatedMotion(uint32_t node, float time) {
  vdk::guest::Enter(kApplyAnimatedMotion);
  const uint32_t motion = MotionRecordOf(node);
  if (motion == 0) return;
  // The vector is copied only after the rotation has been evaluated, so the words at v must still
  // hold across that second call.
  const uint32_t v = motion::animation::kEvaluateMotionVector(node, time);
  const uint32_t w = motion::animation::kEvaluateMotionRotation(node, time);
  if (v != 0) {
    // Copied as words, so the float bits pass unchanged to +84, +88 and +92 of the record.
    for (uint32_t k = 0; k < 3; ++k)
      vdk::guest::At<vdk::be_u32>(motion + kMotionVector + 4 * k) =
          static_cast<uint32_t>(vdk::guest::At<vdk::be_u32>(v + 4 * k));
  }
  // The rotation step reports whether it composed a rotation; the rotation is its accumulator.
  if (w != 0)
    motion::camera::kApplyMotionRotation(motion,
                                         motion::animation::kRootRotationAccumulator.address());
}
VDK_GUEST_FUNCTION(kApplyAnimatedMotion, ApplyAnimatedMotion);

// Returns the address of the matching game object, not of its node, or 0 when the node is 0 or
// nothing matches.
uint32_t FindObjectByInfoKey(uint32_t key, uint32_t node) {
  vdk::guest::Enter(kFindObjectByInfoKey);
  if (node == 0) return 0;
  uint32_t found = 0;
  scene::WalkSubtree(
      "FindObjectByInfoKey", NodeRef(node),
      [&](NodeRef n, const scene::WalkFrame*, scene::WalkFrame&) {
        // Keeps the first match: if the walk still visits other nodes afterwards, they are turned
        // away here.
        if (found != 0) return false;
        // The owner may be read as a GameObject only once its kind has been checked.
        if (n->owner_kind == scene::kOwnerGameObject && n->owner != 0) {
          const vdk::GuestPtr<GameObject> object(n->owner);
          // Objects without a descriptor cannot match, and the test keeps the key from being read
          // at address 8.
          if (object->descriptor != 0 &&
              vdk::guest::At<vdk::be_u32>(object->descriptor + 8) == key) {
            found = object.address();
            return false;
          }
        }
        return true;
      },
      [](const scene::WalkFrame&) {});
  return found;
}
VDK_GUEST_FUNCTION(kFindObjectByInfoKey, FindObjectByInfoKey);

}  // namespace tavo::engine::objects
