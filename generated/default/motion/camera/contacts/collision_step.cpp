// The collision step of every movement routine: the contact query of the move, the filters, the
// completion of the records, the choice of the blocking contacts, the averaged contact of the
// merged floor class and the classification.
#include <cmath>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "engine/helpers/object_contacts_api.h"
#include "motion/camera/contact_tests/contact_tests_api.h"
#include "motion/camera/contacts/contacts_api.h"
#include "motion/camera/contacts/contacts_internal.h"
#include "motion/camera/camera_api.h"
#include "render/collision/collision_api.h"

namespace tavo::motion::camera {

using namespace contacts_detail;

namespace {

// The byte that decides whether a contact on two marked surfaces blocks the object: +8 of the
// record the object's word +12 names (node +4 is the object). 0 when a link is missing.
uint8_t MarkedBlockingByte(uint32_t node) {
  // Each link is checked for as many bytes as the next read needs: 8 to reach the word at +4, 16
  // for the word at +12, 9 for the byte at +8. The 0 of a broken chain makes the caller discard
  // the contact.
  if (!vdk::guest::HoldsBytes(node, 8)) return 0;
  const uint32_t object = vdk::guest::At<vdk::be_u32>(node + 4);
  if (!vdk::guest::HoldsBytes(object, 16)) return 0;
  const uint32_t holder = vdk::guest::At<vdk::be_u32>(object + 12);
  if (!vdk::guest::HoldsBytes(holder, 9)) return 0;
  return vdk::guest::At<vdk::be_u8>(holder + 8);
}

// Whether a contact on two marked surfaces approaches: along its direction when that is steep,
// else along the direction from its base point to its point moved by the direction.
bool MarkedContactApproaches(const ContactRecord& contact) {
  const HostVec normal = Load(contact.normal);
  const HostVec direction = Load(contact.edge_vector);
  const float zero = *image::kZero;
  // A steep direction has to run strictly against the normal. The shallow case below also accepts
  // a product of exactly zero, and an unordered one.
  if (std::fabs(direction.z) > *image::kImageFloat93C4) return FusedDot(direction, normal) < zero;
  const HostVec point = Load(contact.point), base = Load(contact.second_point);
  const HostVec approach{direction.x + point.x - base.x, direction.y + point.y - base.y,
                         direction.z + point.z - base.z};
  return !(FusedDot(approach, normal) > zero);
}

}  // namespace

// Fills in what the query left open, in place. back is the move's start minus its end, so push_out
// leads from the end position back to the point of contact. It has to run once per list: a
// fraction clamped to 1 would take the second branch on another run and get a zero push_out.
void FinishContacts(int32_t count, uint32_t first, float back_x, float back_y, float back_z) {
  const float one = *image::kOne, zero = *image::kZero;
  const int32_t n = BoundedContactCount(count);
  for (int32_t i = 0; i < n; ++i) {
    ContactRecord& contact = *ContactAt(first, i);
    if (IsDiscardedContact(contact)) continue;
    const float t = contact.fraction;
    // A fraction above 1 is clamped, and the point is rebuilt at distance value from second_point
    // along the normalised edge vector. push_out keeps what it held.
    if (t > one) {
      contact.fraction = one;
      const HostVec direction = Load(contact.edge_vector);
      const float scale = one / Length(direction);
      const float distance = contact.value;
      const HostVec base = Load(contact.second_point);
      Store(contact.point, {base.x + direction.x * scale * distance,
                            base.y + direction.y * scale * distance,
                            base.z + direction.z * scale * distance});
    } else if (!(t < zero)) {
      // For a move from x = 0 to x = 4 touching at t = 0.25, back_x is -4 and left is 0.75, so
      // push_out.x is -3 and takes the object back to x = 1. Negative fractions reach neither
      // branch and stay as they are.
      const float left = one - t;
      Store(contact.push_out, {back_x * left, back_y * left, back_z * left});
    }
  }
}

void FinishContactRecords(int32_t count, uint32_t first, uint32_t back_off) {
  vdk::guest::Enter(kFinishContactRecords);
  const HostVec m = Load(vdk::guest::At<engine::transform::Vector3>(back_off));
  FinishContacts(count, first, m.x, m.y, m.z);
}
VDK_GUEST_FUNCTION(kFinishContactRecords, FinishContactRecords);

// Drops contacts whose element_a material has the drop-floor flag, but only where the normal
// counts as floor; walls and ceilings of the same material stay. Records are marked rather than
// removed, so count and indices still hold.
void DiscardFlaggedFloorContacts(int32_t count, uint32_t first, uint32_t motion) {
  vdk::guest::Enter(kDiscardFlaggedFloorContacts);
  const int32_t n = BoundedContactCount(count);
  MaterialFlagsMemo materials;
  for (int32_t i = 0; i < n; ++i) {
    const ContactPtr contact = ContactAt(first, i);
    if (IsDiscardedContact(*contact)) continue;
    if (!Has(materials.Of(contact->element_a), kMaterialDropFloor)) continue;
    if (kIsFloorContact(MotionRef(motion), NormalAddress(contact)) != 0) contact->kind = kDiscardedKind;
  }
}
VDK_GUEST_FUNCTION(kDiscardFlaggedFloorContacts, DiscardFlaggedFloorContacts);

// Returns 1 when at least one contact still blocks the move. The count it leaves includes
// discarded records, so readers of the buffer must test each kind. Contacts that do not block can
// still reach the contact summary through ClassifyContacts.
uint32_t CollideMovingObject(uint32_t count_word, uint32_t buffer, uint32_t motion, uint32_t node,
                             uint32_t start, uint32_t end, uint32_t skip_step_filter) {
  vdk::guest::Enter(kCollideMovingObject);
  vdk::be_s32& count = vdk::guest::At<vdk::be_s32>(count_word);
  MotionRecord& record = vdk::guest::At<MotionRecord>(motion);
  count = 0;
  bool kept = false, marked_classified = false;
  int32_t merged_count = 0;
  render::collision::kResetCollisionGlobalWord();
  count = engine::helpers::kCollectObjectContacts(buffer, node, start, end);

  const HostVec current = TranslationOf(record.current), previous = TranslationOf(record.previous);
  // Taken from the record's own current and previous transforms, not from start and end, which
  // serve the query and the push-out.
  Store(*kContactQueryDisplacement,
        {current.x - previous.x, current.y - previous.y, current.z - previous.z});

  FilterBodyContacts(motion, count, buffer);
  if (skip_step_filter == 0) FilterStepContacts(count, buffer, motion);
  DiscardFlaggedFloorContacts(count, buffer, motion);
  // Leaves before any classification, so the contact summary is not touched by a move without
  // contacts.
  if (count <= 0) return 0;
  if ((record.state_flags & kStateKeepFloorOut) != 0) FilterSlideContacts(count, buffer, motion);

  const HostVec from = TranslationOf(vdk::guest::At<engine::transform::Transform>(start));
  const HostVec to = TranslationOf(vdk::guest::At<engine::transform::Transform>(end));
  // Has to come before the loop, because ClassifyContacts copies whole records into the summary
  // slots and they must already carry the final point and push_out.
  FinishContacts(count, buffer, from.x - to.x, from.y - to.y, from.z - to.z);

  vdk::guest::StackLocal<ContactRecord> merged;
  MaterialFlagsMemo materials;
  const float zero = *image::kZero;
  for (int32_t i = 0; i < BoundedContactCount(count); ++i) {
    const ContactPtr contact = ContactAt(buffer, i);
    if (IsDiscardedContact(*contact)) continue;
    // A contact whose materials match none of the branches below blocks.
    bool keep = true;
    const uint16_t flags_a = materials.Of(contact->element_a);
    const uint16_t flags_b = materials.Of(contact->element_b);
    // A passable element_a never blocks. Its plain floor contacts on a merged-floor element_b are
    // gathered into one record that is classified after the loop.
    if (Has(flags_a, kMaterialPassable)) {
      keep = false;
      if (Has(flags_b, kMaterialMergedFloor) &&
          kIsFloorContact(MotionRef(motion), NormalAddress(contact)) != 0 && !IsEdgeKind(contact->kind)) {
        if (merged_count == 0) {
          *merged = *contact;
        } else {
          // Only the points are summed; the normal, fraction and other fields remain those of the
          // first merged contact.
          merged->point.x = merged->point.x + contact->point.x;
          merged->point.y = merged->point.y + contact->point.y;
          merged->point.z = merged->point.z + contact->point.z;
        }
        ++merged_count;
      }
    } else if (Has(flags_b, kMaterialMarked)) {
      *kCeilingHeight = contact->point.z;  // the height word, copied bit for bit
      *kMotionObjectCounter = 0;
      // At most one contact on two marked surfaces is classified per step. One that does not
      // approach is dropped without using up that chance.
      if (!Has(flags_a, kMaterialMarked) || marked_classified) {
        keep = false;
      } else if (MarkedContactApproaches(*contact)) {
        // Classified before the keep decision takes effect, since ClassifyContacts skips a record
        // already marked as discarded. The summary therefore shows this contact even when it does
        // not block.
        ClassifyContacts(motion, node, 1, contact.address(), 0);
        marked_classified = true;
        keep = MarkedBlockingByte(node) != 0;
      } else {
        keep = false;
      }
      // An upward-facing marked surface never blocks, whatever the object's byte says.
      if (contact->normal.z > zero) keep = false;
    } else if (Has(flags_b, kMaterialSwitched)) {
      // The wall-cling bit is tested first, so a material that also has the one-sided bit follows
      // the wall-cling behaviour alone.
      if (Has(flags_b, kMaterialWallClingSurface)) {
        keep = (record.behaviour_flags & kBehaviourWallCling) != 0;
      } else if (Has(flags_b, kMaterialOneSided)) {
        keep = (record.behaviour_flags & kBehaviourCeilingCling) != 0;
      } else {
        keep = false;
        if (static_cast<float>(flags_b & kMaterialClassifyMask) != zero)
          ClassifyContacts(motion, node, 1, contact.address(), 0);
      }
    }
    if (keep) {
      kept = true;
    } else {
      // The record keeps its place in the buffer, so the loop's indices stay valid and later
      // stages skip it by kind.
      contact->kind = kDiscardedKind;
    }
  }

  // Three points with z 1, 2 and 3 sum to 6 and give 2. The copy was taken before its source was
  // discarded, so it still counts as live for ClassifyContacts. It does not set kept: a move
  // touching only merged floor returns 0 yet updates the summary.
  if (merged_count != 0) {
    const float scale = *image::kOne / static_cast<float>(merged_count);
    merged->point.x = merged->point.x * scale;
    merged->point.y = merged->point.y * scale;
    merged->point.z = merged->point.z * scale;
    ClassifyContacts(motion, node, 1, merged.address(), 0);
  }
  return kept ? 1 : 0;
}
VDK_GUEST_FUNCTION(kCollideMovingObject, CollideMovingObject);

}  // namespace tavo::motion::camera
