// The pruning filters of the contact pipeline: each marks the contacts it rejects discarded and
// leaves the others as they are.
#include <cmath>
#include <cstdint>

#include <vdk/guest/guest.h>

#include "motion/camera/contacts/contacts_api.h"
#include "motion/camera/contacts/contacts_internal.h"
#include "motion/animation/node_groups/node_groups_api.h"
#include "motion/camera/contact_tests/contact_tests_api.h"
#include "motion/camera/camera_api.h"

namespace tavo::motion::camera {

using namespace contacts_detail;

namespace {

// A zero-length v makes the scale infinite and the components NaN, so a later greater-than test on
// them is false.
HostVec UnitOf(const HostVec& v, float one) {
  const float s = one / Length(v);
  return {v.x * s, v.y * s, v.z * s};
}

// Overwrites the kind alone, so the list's count and the positions by which touched edges name
// their contacts stay valid.
void Discard(ContactRecord& contact) {
  contact.kind = kDiscardedKind;
}

// The floor reference height: the record's +484, raised by the height of the carrier's global
// transform when it stands on one. Only a full record has these fields; a smaller one uses 0.
float FloorReferenceHeight(const MotionRecord& record) {
  if ((record.state_flags & kMotionFull) == 0) return *image::kZero;
  float height = record.support_height;
  const uint32_t carrier = record.support_node;
  if (carrier == 0) return height;
  // 40 bytes reach through the pointer word at +36 and the 64 below through the float at +60; if
  // either range is not held, the height is returned without the carrier's part.
  if (!vdk::guest::HoldsBytes(carrier, 40)) return height;
  const uint32_t global = vdk::guest::At<vdk::be_u32>(carrier + 36);
  if (!vdk::guest::HoldsBytes(global, 64)) return height;
  return height + static_cast<float>(vdk::guest::At<vdk::be_f32>(global + 60));
}

}  // namespace

// Runs its tests from cheapest exemption to finest angle: a contact leaves the loop body at the
// first test that keeps or discards it, so the order decides which rule wins.
void FilterStepContacts(int32_t count, uint32_t first, uint32_t motion) {
  vdk::guest::Enter(kFilterStepContacts);
  const MotionRecord& record = vdk::guest::At<MotionRecord>(motion);
  const float one = *image::kOne, zero = *image::kZero;
  const int32_t n = BoundedContactCount(count);
  MaterialFlagsMemo materials;
  for (int32_t i = 0; i < n; ++i) {
    const ContactPtr at = ContactAt(first, i);
    ContactRecord& contact = *at;
    if (IsDiscardedContact(contact) || BothMarked(contact, materials)) continue;
    const HostVec normal = Load(contact.normal);
    const uint32_t owner = contact.owner;
    // Nodes the animation moved this frame (FindAnimatedNodeVector: the per-frame move log).
    if (owner != 0) {
      vdk::guest::StackLocal<engine::transform::Vector3> vector;
      if (animation::LookupLoggedMove(owner, vector.address()) == 1 &&
          !(kMovingBandLow < normal.z && normal.z < kMovingBandHigh))
        continue;
    }
    const HostVec edge = Load(contact.edge_vector);
    // A near-zero edge becomes the zero vector instead of being divided by its length; its dot
    // product is then 0 and the facing test below cannot discard the contact.
    const HostVec unit_edge =
        kIsNearZeroVector(at.address() + offsetof(ContactRecord, edge_vector)) != 0
            ? HostVec{zero, zero, zero}
            : UnitOf(edge, one);
    if (Dot(normal, unit_edge) > kFacingLimit) {
      Discard(contact);
      continue;
    }
    // With this state bit set the facing test above is the only one that discards; the value,
    // fraction and alignment tests are skipped.
    if ((record.state_flags & kStateKeepFloorOut) != 0) continue;
    if (contact.value == 0.0f) {
      Discard(contact);
      continue;
    }
    // A contact at fraction 1 with normal z 0.8 is kept here, while one at fraction 0.5 with the
    // same normal still has to pass the alignment limits.
    if (contact.fraction == kEndFraction && !(normal.z < kSteepBound)) continue;
    const HostVec point = Load(contact.point), second = Load(contact.second_point);
    const HostVec w = UnitOf(
        {point.x - second.x + edge.x, point.y - second.y + edge.y, point.z - second.z + edge.z},
        one);
    const float along = Dot(normal, w);
    // At along = 0.3 a contact with normal z 0.5 is discarded and one with normal z 0.9 is kept;
    // at 0.6 both go. A NaN from a zero-length sum fails both comparisons, so that contact stays.
    if (along > kAlignmentFirst || (normal.z < kSteepBound && along > kAlignmentSecond))
      Discard(contact);
  }
}
VDK_GUEST_FUNCTION(kFilterStepContacts, FilterStepContacts);

void FilterCeilingClingContacts(int32_t count, uint32_t first, uint32_t motion,
                                uint32_t direction) {
  vdk::guest::Enter(kFilterCeilingClingContacts);
  const float zero = *image::kZero;
  const HostVec d = Load(vdk::guest::At<engine::transform::Vector3>(direction));
  const int32_t n = BoundedContactCount(count);
  MaterialFlagsMemo materials;
  for (int32_t i = 0; i < n; ++i) {
    const ContactPtr at = ContactAt(first, i);
    ContactRecord& contact = *at;
    if (IsDiscardedContact(contact)) continue;
    const HostVec normal = Load(contact.normal);
    const uint16_t flags_b = materials.Of(contact.element_b);
    // The switched bit cancels the one-sided rule and sends the contact to the ceiling and wall
    // tests below. Without it, an upward normal (z above 0) is discarded, a level one stays, and
    // neither reaches those tests.
    if (Has(flags_b, kMaterialOneSided) && !Has(flags_b, kMaterialSwitched)) {
      if (normal.z + zero * normal.x + zero * normal.y > zero) Discard(contact);
      continue;
    }
    // Ceilings go whatever the direction; a wall goes only when its normal leans the same way as
    // d. With d = (1, 0, 0), a wall normal of (1, 0, 0) is discarded, while (-1, 0, 0) or a
    // perpendicular one stays.
    if (kIsCeilingContact(MotionRef(motion), at) != 0) {
      Discard(contact);
    } else if (kIsWallContact(MotionRef(motion), NormalAddress(at)) != 0 && Dot(normal, d) > zero) {
      Discard(contact);
    }
  }
}
VDK_GUEST_FUNCTION(kFilterCeilingClingContacts, FilterCeilingClingContacts);

// Works in two passes, because the second discards the floors, including the one whose plane it
// measures against; the lowest must be found first.
void FilterSlideContacts(int32_t count, uint32_t first, uint32_t motion) {
  vdk::guest::Enter(kFilterSlideContacts);
  const MotionRecord& record = vdk::guest::At<MotionRecord>(motion);
  const int32_t n = BoundedContactCount(count);
  int32_t best = -1;
  float best_height = kHeightStart;
  for (int32_t i = 0; i < n; ++i) {
    const ContactPtr at = ContactAt(first, i);
    if (IsDiscardedContact(*at) || kIsFloorContact(MotionRef(motion), NormalAddress(at)) == 0) continue;
    const float z = at->point.z;
    // The strict comparison keeps the earlier of two floors at equal height.
    if (z < best_height) {
      best = i;
      best_height = z;
    }
  }
  const float reference = FloorReferenceHeight(record);
  const float one = *image::kOne, margin = kPlaneMargin;
  HostVec floor_point{}, floor_normal{};
  if (best >= 0) {
    floor_point = Load(ContactAt(first, best)->point);
    floor_normal = Load(ContactAt(first, best)->normal);
  }
  for (int32_t i = 0; i < n; ++i) {
    const ContactPtr at = ContactAt(first, i);
    ContactRecord& contact = *at;
    if (IsDiscardedContact(contact)) continue;
    if (kIsFloorContact(MotionRef(motion), NormalAddress(at)) != 0 || contact.fraction < one ||
        IsEdgeKind(contact.kind)) {
      Discard(contact);
      continue;
    }
    const HostVec p = Load(contact.point);
    if (best < 0) {
      if (!(p.z > reference)) Discard(contact);
    } else {
      const HostVec offset{p.x - floor_point.x, p.y - floor_point.y, p.z - floor_point.z};
      // The offset is measured along the floor's normal, not straight up. Over a level floor at z
      // = 10, a point at 10.005 is discarded and one at 10.02 kept. The negated comparison also
      // discards a NaN.
      if (!(Dot(offset, floor_normal) >= margin)) Discard(contact);
    }
  }
}
VDK_GUEST_FUNCTION(kFilterSlideContacts, FilterSlideContacts);

}  // namespace tavo::motion::camera
