// The contact list and the contact segments: the records the engine helper routines' hit reports
// are filed as (sorted by key), and the query segment paired with each sphere or box contact.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "engine/transform/transform_records.h"

namespace tavo::render::collision {

// One filed hit. The 16 bytes at +88 are never written by the filing.
struct ContactRecord {
  vdk::be_f32 key;  // the list is sorted by it, ascending
  engine::transform::Vector3 positionA;
  engine::transform::Vector3 positionB;
  vdk::be_u32 surfaceA;  // surface elements: the word at +4 is the material
  vdk::be_u32 surfaceB;
  vdk::be_u32 owner;
  vdk::be_s32 flags;  // bit 1: a later duplicate merged into this record
  vdk::be_u16 code;
  vdk::be_u16 kind;  // kinds 7 and 8 merge duplicates and get a segment
  engine::transform::Vector3 vectorC;
  engine::transform::Vector3 vectorD;
  engine::transform::Vector3 vectorE;
  vdk::be_f32 value;
  vdk::Pad<16> unused_88;
};
VDK_RECORD_SIZE(ContactRecord, 104);
VDK_RECORD_OFFSET(ContactRecord, positionB, 16);
VDK_RECORD_OFFSET(ContactRecord, owner, 36);
VDK_RECORD_OFFSET(ContactRecord, code, 44);
VDK_RECORD_OFFSET(ContactRecord, vectorC, 48);
VDK_RECORD_OFFSET(ContactRecord, vectorE, 72);
VDK_RECORD_OFFSET(ContactRecord, value, 84);

inline constexpr int32_t kContactMergedBit = 2;
inline constexpr uint16_t kContactKindSphere = 7;
inline constexpr uint16_t kContactKindBox = 8;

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
