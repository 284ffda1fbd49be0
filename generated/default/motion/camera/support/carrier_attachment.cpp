// The per-frame support tracking of full records: after the collision move the object rides on
// the owner of the support contact the move recorded, moves from one carrier to another, or is
// taken back under the scene root.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/objects/objects_component_api.h"
#include "motion/camera/camera_api.h"
#include "motion/camera/camera_records.h"
#include "motion/camera/contact_tests/contact_tests_api.h"
#include "motion/camera/support/support_api.h"
#include "motion/camera/support/support_internal.h"

namespace tavo::motion::camera {

namespace {

using namespace support_detail;

// The contact summary's flag 0x10000: the last move recorded a contact with an object, whose
// record is kept in the summary's object slot.
constexpr uint32_t kSummaryObjectContact = 0x10000;
// behaviourFlags: the ceiling and the wall cling pick the contact test.
constexpr uint32_t kCeilingCling = 0x10;
constexpr uint32_t kWallCling = 0x40;
constexpr uint32_t kMovingObjectKind = 1;

bool OwnerIsKindOne(uint32_t node) {
  return engine::objects::kNodeAttachesFirst(NodePtr(node)) == 1;
}

// The owner node the recorded support contact offers, 0 when it offers none, or
// kKeepAttachment when the contact fails the record's contact test.
constexpr uint32_t kKeepAttachment = 0xFFFFFFFFu;
uint32_t SupportCandidate(uint32_t record, MotionRecord& r) {
  ContactSummary& summary = *kContactSummary;
  if ((summary.flags & kSummaryObjectContact) == 0) return 0;
  ContactRecord& contact = summary.object_contact;
  const MotionRef motion(record);
  const uint32_t normal = vdk::guest::AddressOf(&contact.normal);
  const uint32_t behaviour = r.behaviour_flags;
  uint32_t passes;
  if ((behaviour & kCeilingCling) != 0) {
    passes = kIsCeilingContact(motion, ContactRef(vdk::guest::AddressOf(&contact)));
  } else if ((behaviour & kWallCling) != 0) {
    passes = kIsWallContact(motion, normal);
  } else {
    passes = kIsFloorContact(motion, normal);
  }
  if (passes == 0) return kKeepAttachment;
  const uint32_t node = contact.owner;
  if (node == 0) return 0;
  const uint32_t owner = kFindOwnerNode(node);
  if (owner == 0 || !OwnerIsKindOne(owner)) return 0;
  return owner;
}

}  // namespace

uint32_t UpdateSupportNode(uint32_t record, uint32_t node) {
  vdk::guest::Enter(kUpdateSupportNode);
  MotionRecord& r = RecordAt(record);
  if (!HasFullPart(r)) return 0;  // only full records have a support field
  const uint32_t descriptor = r.descriptor;
  if (descriptor == 0 || kGetDescriptorKind(descriptor) != kMovingObjectKind) return 0;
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
