// The classification of a move's contacts into the contact summary's six slots.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "motion/camera/contact_tests/contact_tests_api.h"
#include "motion/camera/contacts/contacts_api.h"
#include "motion/camera/contacts/contacts_internal.h"
#include "motion/camera/camera_api.h"

namespace tavo::motion::camera {

using namespace contacts_detail;

namespace {

// What one call knows of each slot: filled, and whether what it holds is an edge contact that
// the first later plain contact replaces.
struct SlotMarks {
  // Indexed by slot and local to one ClassifyContacts call: a new call starts with every slot
  // unfilled, so its first contact for a slot overwrites whatever an earlier call left in the
  // summary.
  bool filled[kContactSummarySlots] = {};
  bool held_secondary[kContactSummarySlots] = {};

  void Offer(ContactSummarySlot slot, const ContactRecord& contact, bool secondary) {
    // Offered an edge contact, then plain contacts A and B, the slot ends up holding A: the swap
    // clears held_secondary, and after that nothing displaces it.
    if (!filled[slot]) {
      *SummarySlot(slot) = contact;
      filled[slot] = true;
      held_secondary[slot] = secondary;
    } else if (held_secondary[slot] && !secondary) {
      *SummarySlot(slot) = contact;
      held_secondary[slot] = false;
    }
  }
};

void OrSummaryFlags(uint32_t bits) {
  kContactSummary->flags = kContactSummary->flags | bits;
}

}  // namespace

void ClassifyContacts(uint32_t motion, uint32_t node, int32_t count, uint32_t first,
                      int32_t index_limit) {
  vdk::guest::Enter(kClassifyContacts);
  MotionRecord& record = vdk::guest::At<MotionRecord>(motion);
  // With a weight of zero, finite x and y of the normal add nothing to the sum below, so up is in
  // effect the normal's z.
  const float weight = *image::kZero;
  SlotMarks marks;
  float previous = *image::kTwo;
  const int32_t n = BoundedContactCount(count);
  MaterialFlagsMemo materials;
  for (int32_t i = 0; i < n; ++i) {
    const ContactRecord& contact = *ContactAt(first, i);
    if (IsDiscardedContact(contact)) continue;
    const float fraction = contact.fraction;
    // Contacts past index_limit still count while they tie with the last live one. With
    // index_limit 0 and fractions 0.25, 0.25, 0.5, the second is taken and the third ends the
    // loop.
    if (i > index_limit && !(fraction == previous)) break;
    const bool secondary = IsEdgeKind(contact.kind);
    previous = fraction;
    marks.Offer(kSummaryFirst, contact, secondary);
    const uint32_t flags = static_cast<uint32_t>(contact.flags);
    if ((flags & kContactFlagSecond) != 0 ||
        (flags & (kContactFlagFirst | kContactFlagObject)) == (kContactFlagFirst | kContactFlagObject))
      marks.Offer(kSummaryObject, contact, secondary);
    const uint16_t flags_b = materials.Of(contact.element_b);
    if (Has(flags_b, kMaterialMarked) &&
        Has(materials.Of(contact.element_a), kMaterialMarked)) {
      marks.Offer(kSummaryMarked, contact, secondary);
      continue;
    }
    const float a = contact.normal.y * weight;
    const float b = vdk::ppc::Fmadd(contact.normal.x, weight, a);
    const float up = b + contact.normal.z;
    const float limit = record.floor_limit;
    // Both bounds are strict: with a limit of 0.7, an up of exactly 0.7 is a wall and exactly -0.7
    // a ceiling. An unordered up also lands in the ceiling branch.
    if (up > limit) {
      // Set for every tagged floor contact, even one that does not win the floor slot.
      if (Has(flags_b, kMaterialFloorTag))
        record.state_flags = record.state_flags | kStateOnMarkedFloor;
      marks.Offer(kSummaryFloor, contact, secondary);
    } else if (!(up > -limit)) {
      marks.Offer(kSummaryCeiling, contact, secondary);
    } else {
      marks.Offer(kSummaryWall, contact, secondary);
    }
  }

  // The slots are read only after the loop, when a plain contact has had its chance to replace an
  // edge contact. Flags are only added here, so bits from earlier calls stay set.
  if (marks.filled[kSummaryObject]) {
    OrSummaryFlags(kStatusObjectContact);
    kNotifyContactTarget(node, SummarySlot(kSummaryObject).address());
  }
  // The marked-surface bit (also the hand-over guard of the resolution pass).
  if (marks.filled[kSummaryMarked]) OrSummaryFlags(kContactSummaryHandOver);
  if (marks.filled[kSummaryFloor]) {
    OrSummaryFlags(kStatusFloor);
    if ((record.state_flags & kMotionExtended) != 0)
      record.floor_normal = SummarySlot(kSummaryFloor)->normal;
  }
  if (marks.filled[kSummaryWall]) {
    OrSummaryFlags(kStatusWall);
    if ((record.state_flags & kMotionExtended) != 0)
      record.wall_normal = SummarySlot(kSummaryWall)->normal;
  }
  if (marks.filled[kSummaryCeiling]) OrSummaryFlags(kStatusCeiling);
}
VDK_GUEST_FUNCTION(kClassifyContacts, ClassifyContacts);

}  // namespace tavo::motion::camera
