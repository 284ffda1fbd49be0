// The per-frame support tracking of full records: after the collision move the object rides on
// the owner of the support contact the move recorded, moves from one carrier to another, or is
// taken back under the scene root.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/objects/objects_component_api.h"
#include "motion/camera/camera_api.h"
#include "motion/camera/camera_records.h"
#include "motion/camera/support/support_api.h"
#include "motion/camera/support/support_internal.h"
#include "motion/camera/support/support_pending.h"

namespace tavo::motion::camera {

namespace {

using namespace support_detail;

// The contact summary: its flag word has 0x10000 when the last move recorded a contact with an
// object, whose record is kept in the summary's object slot.
constexpr uint32_t kSummaryObjectContact = 0x10000;
constexpr uint32_t kSummaryObjectSlot = kContactSummary + 4 + 3 * 104;
constexpr uint32_t kContactNormalOffset = 4;
constexpr uint32_t kContactObjectOffset = 36;
// behaviourFlags: the ceiling and the wall cling pick the contact test.
constexpr uint32_t kCeilingCling = 0x10;
constexpr uint32_t kWallCling = 0x40;
constexpr uint32_t kMovingObjectKind = 1;

bool OwnerIsKindOne(uint32_t node) {
  return engine::objects::kNodeAttachesFirst(NodePtr(node)) == 1;
}

// The owner node the recorded support contact offers, or 0 when it offers none; nullopt-like
// kKeep when the contact fails the record's contact test.
constexpr uint32_t kKeepAttachment = 0xFFFFFFFFu;
uint32_t SupportCandidate(uint32_t record, MotionRecord& r) {
  if ((vdk::guest::At<vdk::be_u32>(kContactSummary) & kSummaryObjectContact) == 0) return 0;
  const uint32_t contact = kSummaryObjectSlot;
  const uint32_t behaviour = r.behaviour_flags;
  uint32_t passes;
  if ((behaviour & kCeilingCling) != 0) {
    passes = kIsCeilingContact(record, contact);
  } else if ((behaviour & kWallCling) != 0) {
    passes = kIsWallNormal(record, contact + kContactNormalOffset);
  } else {
    passes = kIsFloorNormal(record, contact + kContactNormalOffset);
  }
  if (passes == 0) return kKeepAttachment;
  const uint32_t node = vdk::guest::At<vdk::be_u32>(contact + kContactObjectOffset);
  if (node == 0) return 0;
  const uint32_t owner = kFindGameObjectAncestor(node);
  if (owner == 0 || !OwnerIsKindOne(owner)) return 0;
  return owner;
}

}  // namespace

uint32_t UpdateSupportNode(uint32_t record, uint32_t node) {
  vdk::guest::Enter(kUpdateSupportNode);
  MotionRecord& r = RecordAt(record);
  if (!IsFull(r)) return 0;  // only full records have a support field
  const uint32_t descriptor = r.descriptor;
  if (descriptor == 0 || kIsMotionSourceActive(descriptor) != kMovingObjectKind) return 0;
  const uint32_t owner = SupportCandidate(record, r);
  if (owner == kKeepAttachment) return 0;
  if (owner != 0) {
    if (OwnerIsKindOne(node)) return 0;  // such an object is never carried
    const uint32_t support = r.support_node;
    if (support != 0) {
      if (support == owner) return 0;
      kDetachObjectFromSupport(record, node);
    }
    kAttachObjectToSupport(record, node, owner);
    return 1;
  }
  if (r.support_node == 0) return 0;
  kDetachObjectFromSupport(record, node);
  return 1;
}
VDK_GUEST_FUNCTION(kUpdateSupportNode, UpdateSupportNode);

}  // namespace tavo::motion::camera
