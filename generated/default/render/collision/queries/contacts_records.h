// The contact list and the contact segments: the records the engine helper routines' hit reports
// are filed as (sorted by key), and the query segment paired with each sphere or box contact.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "engine/transform/transform_records.h"

namespace tavo::render::collision {

// One contact of a swept volume with the level or an object: filed by the helper routines' hit
// reports (sorted by fraction), read by the motion code's contact pipeline. The 16 bytes at +88
// are never written by the filing.
struct ContactRecord {
  vdk::be_f32 fraction;               // of the move at which the contact is met; the sort key
  engine::transform::Vector3 normal;  // unit surface normal, z its vertical component
  engine::transform::Vector3 point;   // contact point
  vdk::be_u32 element_a;  // geometry elements: the word at +4 is the material (-1: none)
  vdk::be_u32 element_b;
  vdk::be_u32 owner;  // scene node of the touched object, 0 for static geometry
  vdk::be_s32 flags;  // bit 1: a later duplicate merged into this record
  vdk::be_u16 code;
  vdk::be_u16 kind;  // kinds 7 and 8 (the edge kinds) merge duplicates and get a segment;
                     // kContactDiscarded marks a contact every later stage skips
  engine::transform::Vector3 push_out;
  engine::transform::Vector3 edge_vector;   // may be zero
  engine::transform::Vector3 second_point;
  vdk::be_f32 value;
  vdk::Pad<16> unused_88;
};
VDK_RECORD_SIZE(ContactRecord, 104);
VDK_RECORD_OFFSET(ContactRecord, normal, 4);
VDK_RECORD_OFFSET(ContactRecord, point, 16);
VDK_RECORD_OFFSET(ContactRecord, element_a, 28);
VDK_RECORD_OFFSET(ContactRecord, element_b, 32);
VDK_RECORD_OFFSET(ContactRecord, owner, 36);
VDK_RECORD_OFFSET(ContactRecord, flags, 40);
VDK_RECORD_OFFSET(ContactRecord, code, 44);
VDK_RECORD_OFFSET(ContactRecord, kind, 46);
VDK_RECORD_OFFSET(ContactRecord, push_out, 48);
VDK_RECORD_OFFSET(ContactRecord, edge_vector, 60);
VDK_RECORD_OFFSET(ContactRecord, second_point, 72);
VDK_RECORD_OFFSET(ContactRecord, value, 84);

inline constexpr int32_t kContactMergedBit = 2;
inline constexpr uint16_t kContactKindSphere = 7;
inline constexpr uint16_t kContactKindBox = 8;
inline constexpr uint16_t kContactDiscarded = 99;

// The query segment that was running when a contact was filed, and that contact's index.
struct ContactSegment {
  engine::transform::Vector3 start;
  engine::transform::Vector3 end;
  vdk::be_s32 contactIndex;
};
VDK_RECORD_SIZE(ContactSegment, 28);

// The query an engine helper routine runs: the address of its start point, then the movement
// from start to end.
struct CollisionQuery {
  vdk::be_u32 start;
  engine::transform::Vector3 movement;
};
VDK_RECORD_SIZE(CollisionQuery, 16);

inline constexpr vdk::GuestPtr<vdk::be_u32> kContactListBase{0x8283D630};
inline constexpr vdk::GuestPtr<vdk::be_s32> kContactCount{0x8283D634};
inline constexpr vdk::GuestPtr<vdk::be_s32> kContactCapacity{0x828748B4};  // the image's value
// The storage the helper routines give the list: 76 records ending at kContactStorageEnd.
inline constexpr uint32_t kContactStorage = 0x82C8A860;
inline constexpr uint32_t kContactStorageEnd = 0x82C8C740;
static_assert(kContactStorageEnd - kContactStorage == 76 * sizeof(ContactRecord));
inline constexpr vdk::GuestPtr<vdk::be_u32> kCurrentQuery{0x82B3CC18};

inline constexpr int32_t kContactSegmentCapacity = 50;
inline constexpr vdk::GuestPtr<ContactSegment> kContactSegments{0x82C89B80};
inline constexpr vdk::GuestPtr<vdk::be_s32> kContactSegmentCount{0x82B3CC14};

}  // namespace tavo::render::collision
