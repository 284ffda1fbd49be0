// Records, globals and constants of the contact pipeline: the contact summary and its slots, the
// contact buffer's capacity, the globals the collision step and the crease search write, the
// material bits they test and the tuning floats of the pruning filters.
#pragma once

#include <cstddef>
#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "engine/transform/transform_records.h"
#include "motion/camera/camera_records.h"
#include "render/collision/queries/contacts_records.h"

namespace tavo::motion::camera {

using render::collision::kContactDiscarded;
using ContactPtr = vdk::GuestPtr<ContactRecord>;

inline constexpr uint32_t kContactStride = sizeof(ContactRecord);

// A motion status keeps the first 40 bytes of a contact record in each of its snapshots.
static_assert(offsetof(ContactSnapshot, normal) == offsetof(ContactRecord, normal));
static_assert(offsetof(ContactSnapshot, point) == offsetof(ContactRecord, point));
static_assert(offsetof(ContactSnapshot, element_a) == offsetof(ContactRecord, element_a));
static_assert(offsetof(ContactSnapshot, element_b) == offsetof(ContactRecord, element_b));
static_assert(offsetof(ContactSnapshot, owner) == offsetof(ContactRecord, owner));

// The contact summary: a flag word (the currentStatus bits) and six contact slots, zeroed by a
// record reset before and after it works. Bit 0x40 of the flag word also guards the hand-over of
// the resolution pass to the recursive move.
struct ContactSummary {
  vdk::be_u32 flags;
  ContactRecord first_contact;
  ContactRecord floor_contact;
  ContactRecord wall_contact;
  ContactRecord object_contact;
  ContactRecord surface_contact;  // the contact of the summary flag 0x40
  ContactRecord ceiling_contact;
};
VDK_RECORD_SIZE(ContactSummary, 628);
VDK_RECORD_OFFSET(ContactSummary, first_contact, 4);
VDK_RECORD_OFFSET(ContactSummary, floor_contact, 108);
VDK_RECORD_OFFSET(ContactSummary, wall_contact, 212);
VDK_RECORD_OFFSET(ContactSummary, object_contact, 316);
VDK_RECORD_OFFSET(ContactSummary, surface_contact, 420);
VDK_RECORD_OFFSET(ContactSummary, ceiling_contact, 524);
inline constexpr vdk::GuestPtr<ContactSummary> kContactSummary{0x82C3BB60};
inline constexpr uint32_t kContactSummaryHandOver = 0x40;

// The number of records the contact query may still write.
inline constexpr auto kContactBufferCapacity = render::collision::kContactCapacity;

// Contact kinds: the two edge kinds and the mark of a discarded contact.
inline constexpr uint16_t kEdgeKindLow = render::collision::kContactKindSphere;   // 7
inline constexpr uint16_t kEdgeKindHigh = render::collision::kContactKindBox;     // 8
inline constexpr uint16_t kDiscardedKind = render::collision::kContactDiscarded;  // 99

// Contact flag bits (+40).
inline constexpr uint32_t kContactFlagFirst = 0x1;
inline constexpr uint32_t kContactFlagSecond = 0x2;
inline constexpr uint32_t kContactFlagObject = 0x8;

// Material flag bits (the u16 at +2 of a surface material).
inline constexpr uint16_t kMaterialFloorTag = 0x0001;
inline constexpr uint16_t kMaterialMergedFloor = 0x0004;
inline constexpr uint16_t kMaterialPassable = 0x0008;
inline constexpr uint16_t kMaterialDropFloor = 0x0010;
inline constexpr uint16_t kMaterialOneSided = 0x0020;
inline constexpr uint16_t kMaterialWallClingSurface = 0x0040;
inline constexpr uint16_t kMaterialClassifyMask = 0x1F88;
inline constexpr uint16_t kMaterialMarked = 0x4000;
inline constexpr uint16_t kMaterialSwitched = 0x8000;

// Motion record bits the pipeline reads or sets.
inline constexpr uint32_t kBehaviourCeilingCling = 0x10;  // behaviourFlags (+8)
inline constexpr uint32_t kBehaviourWallCling = 0x40;
inline constexpr uint32_t kStateDiscardMarkedSurfaces = 0x100;  // stateFlags (+12)
inline constexpr uint32_t kStateKeepFloorOut = 0x00400000;
inline constexpr uint32_t kStateOnMarkedFloor = 0x08000000;

// The contact summary's six slots, in record order.
enum ContactSummarySlot : uint32_t {
  kSummaryFirst = 0,
  kSummaryFloor = 1,
  kSummaryWall = 2,
  kSummaryObject = 3,
  kSummaryMarked = 4,
  kSummaryCeiling = 5,
};
inline constexpr uint32_t kContactSummarySlots = 6;
inline ContactPtr SummarySlot(ContactSummarySlot slot) {
  return ContactPtr(kContactSummary.address() + offsetof(ContactSummary, first_contact) +
                    kContactStride * slot);
}
static_assert(offsetof(ContactSummary, ceiling_contact) ==
              offsetof(ContactSummary, first_contact) + kContactStride * kSummaryCeiling);

// Tuning values of the pruning filters and the crease search.
// The fraction of a contact met at the very end of the move.
inline constexpr float kEndFraction = 1.0f;
// Contacts on animated nodes are pruned only when their normal's z lies strictly in this band.
inline constexpr float kMovingBandLow = -0.7f;
inline constexpr float kMovingBandHigh = 0.7f;
// Below this normal z an end-of-move contact may still be pruned as a step edge.
inline constexpr float kSteepBound = 0.7f;
// A contact whose normal leans along its unit edge vector by more than this is pruned.
inline constexpr float kFacingLimit = 0.001f;
// Limits of normal . (unit raw edge vector): any contact, and steep contacts.
inline constexpr float kAlignmentFirst = 0.5f;
inline constexpr float kAlignmentSecond = 0.1f;
// The floor search's initial best height: any floor lies below it.
inline constexpr float kHeightStart = 1.0e30f;
// The least height above the lowest floor's plane at which a contact is kept.
inline constexpr float kPlaneMargin = 0.01f;
// The least move along an edge contact's horizontal normal that still makes a crease.
inline constexpr float kCreaseDriveLimit = 0.001f;

}  // namespace tavo::motion::camera
