// The motion record's small routines: the rest test, the re-centring, the commit, the
// orientation, the re-orthonormalisation and the translation of the current transform.
#include <cstring>

#include <vdk/guest/held.h>
#include <vdk/guest/thread.h>
#include <vdk/ppc/fpu.h>

#include "engine/transform/transform_api.h"
#include "engine/transform/transform_ops_api.h"
#include "image_constants.h"
#include "motion/camera/update/update_api.h"
#include "motion/camera/update/update_internal.h"

namespace tavo::motion::camera {
namespace update {

// Small operations on one motion record, each taking guest addresses, announcing its entry and
// viewing the record through RecordRef. Most work on the record's current and previous transforms:
// orientation and translation change the current one, the change test compares the two, and the
// commit copies current over previous. A change test made after the commit therefore no longer
// sees the frame's move. The rest test reads only velocity, flags and the support node.
vdk::GuestPtr<MotionStatus> StatusOf(RecordRef r) {
  return vdk::GuestPtr<MotionStatus>(camera::StatusOf(*r));
}

TransformRef GlobalOf(vdk::GuestPtr<engine::scene::SceneNode> node) {
  const uint32_t global = TransformRef(node->global).address();
  return TransformRef(vdk::guest::HoldsBytes(global, sizeof(Transform)) ? global : 0);
}

}  // namespace update

using update::RecordRef;

namespace {
// Behaviour bits that keep a record moving: move vector, vertical integration, the velocity
// overrides, the orientation and the second-rate components.
constexpr uint32_t kBusyBehaviour = 0x4 | 0x1 | 0xE0000 | 0x20000000 | 0x700000;
// The same for the extended part: rates, drift and the third-rate components.
constexpr uint32_t kBusyExtendedBehaviour = 0x400 | 0x800 | 0x3800000;
constexpr uint32_t kSignlessBits = 0x7FFFFFFF;

// Tests the raw bits, so there is no tolerance: -0.0 (0x80000000) masks to 0 and counts as zero,
// while the smallest denormal (0x00000001) does not.
bool IsZeroIgnoringSign(const vdk::be_f32& value) {
  return (vdk::guest::At<vdk::be_u32>(vdk::guest::AddressOf(&value)) & kSignlessBits) == 0;
}
}  // namespace

uint32_t IsMotionAtRest(uint32_t record) {
  vdk::guest::Enter(kIsMotionAtRest);
  const RecordRef r(record);
  if (!IsZeroIgnoringSign(r->velocity.x) || !IsZeroIgnoringSign(r->velocity.y) ||
      !IsZeroIgnoringSign(r->velocity.z)) {
    return 0;
  }
  const uint32_t behaviour = r->behaviour_flags;
  if ((behaviour & kBusyBehaviour) != 0) return 0;
  const uint32_t state = r->state_flags;
  // The extended bits count only on an extended record: behaviour 0x400 alone leaves a plain
  // record at rest.
  if ((state & kMotionExtended) != 0 && (behaviour & kBusyExtendedBehaviour) != 0) return 0;
  if ((state & kMotionFull) != 0 && r->support_node != 0) return 0;
  return 1;
}
VDK_GUEST_FUNCTION(kIsMotionAtRest, IsMotionAtRest);

void RecentreTransforms(uint32_t record, uint32_t out) {
  vdk::guest::Enter(kRecentreTransforms);
  const RecordRef r(record);
  const auto previous = update::TranslationOf(update::PreviousOf(r));
  // Dropping the fraction toward zero gives 12 for 12.75 and -3 for -3.5, so the remainder keeps
  // its sign.
  const auto whole = [](float v) {
    return static_cast<float>(vdk::ppc::ConvertToInt32TowardZero(static_cast<double>(v)));
  };
  // The offsets are taken by value first because previous views the live row, which the second
  // pass of the loop rewrites.
  const float ox = whole(previous->x);
  const float oy = whole(previous->y);
  const float oz = whole(previous->z);
  auto& offset = vdk::guest::At<Vector3>(out);
  offset.x = ox;
  offset.y = oy;
  offset.z = oz;
  // Both transforms lose the same offset, so the step between them survives: previous x 12.75 and
  // current x 13.25 become 0.75 and 1.25.
  for (const auto t : {update::CurrentOf(r), update::PreviousOf(r)}) {
    const auto row = update::TranslationOf(t);
    PlaceTransform(*t, row->x - ox, row->y - oy, row->z - oz);
  }
}
VDK_GUEST_FUNCTION(kRecentreTransforms, RecentreTransforms);

void CommitMotionTransforms(uint32_t record) {
  vdk::guest::Enter(kCommitMotionTransforms);
  const RecordRef r(record);
  // This must run before previous is overwritten below, or last_previous would receive the current
  // transform.
  if ((r->state_flags & kMotionFull) != 0) {
    r->last_previous = r->previous;
    r->last_current = r->current;
  }
  r->previous = r->current;
}
VDK_GUEST_FUNCTION(kCommitMotionTransforms, CommitMotionTransforms);

void ApplyOrientationMatrix(uint32_t record) {
  vdk::guest::Enter(kApplyOrientationMatrix);
  const RecordRef r(record);
  engine::transform::kSetTransformRotation(update::CurrentOf(r),
                                           r.Field(&MotionRecord::orientation));
}
VDK_GUEST_FUNCTION(kApplyOrientationMatrix, ApplyOrientationMatrix);

uint32_t HasTransformChanged(uint32_t record) {
  vdk::guest::Enter(kHasTransformChanged);
  const RecordRef r(record);
  // Turns the equality result round into exactly 1 or 0, whatever non-zero value means equal.
  return engine::transform::kTransformsEqual(update::CurrentOf(r), update::PreviousOf(r)) == 0 ? 1
                                                                                              : 0;
}
VDK_GUEST_FUNCTION(kHasTransformChanged, HasTransformChanged);

// Works on the transform the caller passes, which need not be the record's current one; the record
// supplies only the scale.
void NormaliseCurrentTransform(uint32_t record, uint32_t transform) {
  vdk::guest::Enter(kNormaliseCurrentTransform);
  const RecordRef r(record);
  const update::TransformRef t(transform);
  // Orthonormalising makes the axes unit length and so removes any scale; the scale has to be set
  // afterwards.
  engine::transform::kOrthonormalizeTransform(t);
  engine::transform::kSetTransformScale(t, r.Field(&MotionRecord::scale));
}
VDK_GUEST_FUNCTION(kNormaliseCurrentTransform, NormaliseCurrentTransform);

void TranslateCurrentTransform(uint32_t record, uint32_t vector) {
  vdk::guest::Enter(kTranslateCurrentTransformEntries);
  engine::transform::kTranslateTransform(update::CurrentOf(RecordRef(record)),
                                         vdk::GuestPtr<Vector3>(vector));
}
// Registers the one body for both addresses of the entry set.
VDK_GUEST_FUNCTION(kTranslateCurrentTransformEntries, TranslateCurrentTransform);

}  // namespace tavo::motion::camera
