// Motion records' life outside the per-frame update: new descriptors, the reset to the defaults
// of the record's size, copies between records, and the level-change reset to the node.
#include <algorithm>

#include <vdk/guest/guest.h>

#include "engine/memory/memory_api.h"
#include "engine/objects/objects_component_api.h"
#include "engine/scene/scene_records.h"
#include "motion/camera/camera_api.h"
#include "motion/camera/records/records_api.h"
#include "motion/camera/records/records_internal.h"

namespace tavo::motion::camera {

namespace {
// stateFlags: the node transform was written by the motion code.
constexpr uint32_t kMotionNodeWritten = 0x1000000;
constexpr uint32_t kSizeBits = kMotionBasic | kMotionExtended | kMotionFull;

// The record's status address, 0 when it names no status in committed guest memory or one that
// overlaps the record itself (clearing or filling it would write over the record's size).
uint32_t StatusOf(MotionRef motion) {
  const uint32_t status = motion->status;
  if (!vdk::guest::HoldsBytes(status, kMotionStatusSize)) return 0;
  const uint64_t record = motion.address();
  const uint64_t record_end = record + MotionRecordSize(motion->state_flags);
  const bool overlaps = status < record_end && uint64_t{status} + kMotionStatusSize > record;
  return overlaps ? 0 : status;
}

void ZeroContactSummary() {
  ZeroGuestBytes(kContactSummary.address(), sizeof(ContactSummary));
}
}  // namespace

uint32_t NewMotionDescriptor(uint32_t kind) {
  vdk::guest::Enter(kNewMotionDescriptor);
  uint32_t size = 0;
  if (kind == kMotionCameraRig) {
    size = kCameraRigDescriptorSize;
  } else if (kind == kMotionMovingObject) {
    size = kMovingObjectDescriptorSize;
  } else {
    return 0;
  }
  const uint32_t block = engine::memory::kEngineAlloc(size, 0);
  if (block == 0) return 0;
  vdk::GuestPtr<MotionDescriptor>(block)->kind = kind;
  return block;
}
VDK_GUEST_FUNCTION(kNewMotionDescriptor, NewMotionDescriptor);

uint32_t ClearMotionStatus(uint32_t status) {
  vdk::guest::Enter<"ClearMotionStatus">();
  ZeroGuestBytes(status, kMotionStatusSize);
  return status;
}

void ResetMotionRecord(uint32_t record) {
  vdk::guest::Enter(kResetMotionRecord);
  // No record to reset, or a record word (level data's) naming no whole record in guest memory.
  if (!MotionRecordInMemory(record)) return;
  const MotionRef motion(record);
  ZeroContactSummary();
  motion->behaviour_flags = 0;
  const uint32_t keep = motion->state_flags & kMotionResetKeptBits;
  motion->state_flags = keep;
  // A record that claims a status but holds no address, or one outside guest memory, keeps none.
  const uint32_t status = (keep & kMotionHasStatus) != 0 ? StatusOf(motion) : 0;
  if (status != 0) ClearMotionStatus(status);
  ZeroGuestBytes(record, MotionRecordSize(keep));
  motion->state_flags = keep;
  if (status != 0) motion->status = status;
  motion->state_flags = keep | kMotionResetFromNode;
  motion->updated = 1;
  if ((keep & kMotionExtended) != 0) motion->drift_speed = *image::kOne;
  if ((keep & kMotionFull) != 0) motion->support_node = 0;
  ZeroContactSummary();
}
VDK_GUEST_FUNCTION(kResetMotionRecord, ResetMotionRecord);

void ForwardResetMotionRecord(uint32_t record) {
  vdk::guest::Enter(kForwardResetMotionRecord);
  ResetMotionRecord(record);
}
VDK_GUEST_FUNCTION(kForwardResetMotionRecord, ForwardResetMotionRecord);

void CopyMotionRecord(uint32_t destination, uint32_t source) {
  vdk::guest::Enter(kCopyMotionRecord);
  if (destination == 0 || source == 0) return;  // nothing to copy from or into
  const MotionRef to(destination);
  const MotionRef from(source);
  const uint32_t to_flags = to->state_flags;
  const uint32_t from_flags = from->state_flags;
  const uint32_t keep = (to_flags & kMotionHasStatus) != 0 ? StatusOf(to) : 0;
  const uint32_t from_status = (from_flags & kMotionHasStatus) != 0 ? StatusOf(from) : 0;
  // Only what fits the destination's size: a larger source's extra part is not copied, and the
  // destination keeps the size bits of its own allocation.
  const uint32_t size = std::min(MotionRecordSize(from_flags), MotionRecordSize(to_flags));
  CopyGuestBytes(destination, source, size);
  to->state_flags = (to->state_flags & ~kSizeBits) | (to_flags & kSizeBits);
  if (keep == 0) return;
  to->status = keep;
  if (from_status != 0 && from_status != keep) CopyGuestBytes(keep, from_status, kMotionStatusSize);
}
VDK_GUEST_FUNCTION(kCopyMotionRecord, CopyMotionRecord);

void ResetMotionToNode(uint32_t node) {
  vdk::guest::Enter(kResetMotionToNode);
  const MotionRef motion(
      engine::objects::kGetNodeMotionRecord(engine::objects::component::NodeRef(node)));
  if (motion.address() == 0) return;
  const vdk::GuestPtr<engine::scene::SceneNode> n(node);
  const vdk::GuestPtr<Transform> global = n->global;
  if (global.address() == 0) return;  // no placement to take
  const Transform placement = *global;
  motion->current = placement;
  motion->previous = placement;
  motion->state_flags = motion->state_flags | kMotionNodeWritten;
  const float zero = *image::kZero;
  motion->velocity.x = zero;
  motion->velocity.y = zero;
  motion->velocity.z = zero;
  if ((motion->state_flags & kMotionFull) != 0) {
    motion->last_current = placement;
    motion->last_previous = placement;
  }
}
VDK_GUEST_FUNCTION(kResetMotionToNode, ResetMotionToNode);

}  // namespace tavo::motion::camera
