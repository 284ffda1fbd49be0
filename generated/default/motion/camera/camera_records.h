// Records of camera and motion that its entries and their callers share: the moving object's
// motion record and status, the motion descriptor, the camera rig's pose and the globals of the
// motion update and its collision moves. The object's motion cell is motion_cell_records.h's; the
// contact summary, which holds whole contact records, is the contact pipeline's
// (contacts/contacts_records.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/held.h>
#include <vdk/guest/pointer.h>

#include "engine/transform/transform_records.h"
#include "image_constants.h"
#include "motion/camera/motion_cell_records.h"

namespace tavo::render::collision {
struct ContactRecord;  // render/collision/queries/contacts_records.h
}  // namespace tavo::render::collision

namespace tavo::motion::camera {

using engine::transform::Transform;
using engine::transform::Vector3;
using render::collision::ContactRecord;

// The kind word of a motion descriptor selects the per-kind motion callback.
enum MotionKind : uint32_t {
  kMotionCameraRig = 0,     // 16-byte descriptor
  kMotionMovingObject = 1,  // 60-byte descriptor
};
inline constexpr uint32_t kCameraRigDescriptorSize = 16;
inline constexpr uint32_t kMovingObjectDescriptorSize = 60;
// Also called the motion mode; the dispatcher indexes its callback table by kind & 0x3FFFFFFF.
struct MotionDescriptor {
  vdk::be_u32 kind;  // MotionKind
};
VDK_RECORD_OFFSET(MotionDescriptor, kind, 0);
using MotionMode = MotionDescriptor;

// A kind-1 descriptor: the settings ApplyMotionSettings copies into a motion record.
struct MotionSettings {
  vdk::be_u32 kind;     // kMotionMovingObject
  vdk::be_u32 options;  // bits mapped onto the record's two flag words
  vdk::be_f32 gravity_factor;
  vdk::be_f32 ground_factor;   // records of 468 bytes and more
  vdk::be_f32 rebound_factor;  // records of 468 bytes and more
  vdk::be_f32 slope_tangent;   // rise over run of the steepest walkable slope
  Vector3 rates;               // records of 468 bytes and more
  Vector3 full_settings_vector;  // records of 808 bytes
  Vector3 settings_vector;       // records of 468 bytes and more
};
VDK_RECORD_SIZE(MotionSettings, kMovingObjectDescriptorSize);
VDK_RECORD_OFFSET(MotionSettings, options, 4);
VDK_RECORD_OFFSET(MotionSettings, gravity_factor, 8);
VDK_RECORD_OFFSET(MotionSettings, ground_factor, 12);
VDK_RECORD_OFFSET(MotionSettings, rebound_factor, 16);
VDK_RECORD_OFFSET(MotionSettings, slope_tangent, 20);
VDK_RECORD_OFFSET(MotionSettings, rates, 24);
VDK_RECORD_OFFSET(MotionSettings, full_settings_vector, 36);
VDK_RECORD_OFFSET(MotionSettings, settings_vector, 48);

// The camera rig's pose, kept between frames (the follow goal: goal position, pivot angle swept
// by the last move, look-at target).
struct CameraPose {
  Vector3 eye;
  vdk::be_f32 orbit_step;  // radians, the previous frame's
  Vector3 target;          // look-at target
};
VDK_RECORD_SIZE(CameraPose, 28);
VDK_RECORD_OFFSET(CameraPose, eye, 0);
VDK_RECORD_OFFSET(CameraPose, orbit_step, 12);
VDK_RECORD_OFFSET(CameraPose, target, 16);
using MotionGoal = CameraPose;

// The size variant bits of stateFlags and the three record sizes: 0x4 gives 808 bytes, else 0x2
// gives 468 bytes, else the record has 332 bytes.
inline constexpr uint32_t kMotionBasic = 0x1;     // 332 bytes
inline constexpr uint32_t kMotionExtended = 0x2;  // 468 bytes
inline constexpr uint32_t kMotionFull = 0x4;      // 808 bytes
inline constexpr uint32_t kMotionBasicSize = 332;
inline constexpr uint32_t kMotionExtendedSize = 468;
inline constexpr uint32_t kMotionFullSize = 808;
// The record's size in bytes by its stateFlags.
constexpr uint32_t MotionRecordSize(uint32_t state_flags) {
  return (state_flags & kMotionFull) != 0       ? kMotionFullSize
         : (state_flags & kMotionExtended) != 0 ? kMotionExtendedSize
                                                : kMotionBasicSize;
}
// Size tests by stateFlags: the extended part (+332 on) exists with the extended or the full size
// bit, the full part (+468 on) with the full bit.
constexpr bool HasExtendedPart(uint32_t state_flags) {
  return (state_flags & (kMotionExtended | kMotionFull)) != 0;
}
constexpr bool HasFullPart(uint32_t state_flags) {
  return (state_flags & kMotionFull) != 0;
}
// stateFlags: the record has a MotionStatus.
inline constexpr uint32_t kMotionHasStatus = 0x4000;
// stateFlags: take the placement from the node at the next update (set by every reset).
inline constexpr uint32_t kMotionResetFromNode = 0x80;
// stateFlags bits a reset keeps: the size variant, the status and the memory channel.
inline constexpr uint32_t kMotionResetKeptBits = 0x0004400F;
// stateFlags: the record ignores requested moves.
inline constexpr uint32_t kMotionDisabled = 0x80000000;
// behaviourFlags: a requested orientation and move are pending.
inline constexpr uint32_t kMotionMoveRequested = 0x20000000;
// behaviourFlags: support lock; the record is detached from node moves.
inline constexpr uint32_t kMotionSupportLock = 0x40000000;
// stateFlags: a remembered position is kept at +96.
inline constexpr uint32_t kMotionPositionRemembered = 0x400;

// A moving object's motion record, up to the full size; a smaller record holds only the fields
// of its size (the extended part from +332, the full part from +468).
struct MotionRecord {
  vdk::be_u32 word_0;
  vdk::be_u32 descriptor;  // the installed MotionDescriptor
  vdk::be_u32 behaviour_flags;
  vdk::be_u32 state_flags;
  vdk::be_f32 gravity_factor;
  vdk::be_f32 slope_factor;    // slope tangent: rise over run of the steepest walkable slope
  vdk::be_f32 floor_limit;     // slope cosine: the least normal z of a floor
  vdk::be_f32 ground_factor;   // also the slide factor of the contact response
  vdk::be_f32 rebound_factor;  // copied from the descriptor for records of 468 bytes and more
  Vector3 velocity_override;         // cleared at the end of every update
  Vector3 second_velocity_override;  // cleared at the end of every update
  Vector3 velocity;                  // z vertical
  Vector3 scale;                     // from the node's global transform at a reset
  Vector3 move_vector;  // per-frame move in the current transform's axes
  Vector3 remembered_position;  // valid with kMotionPositionRemembered
  Vector3 pending_offset;  // per-frame offset added to the translation
  Transform previous;
  Transform current;
  engine::transform::Matrix3 orientation;
  vdk::be_u8 updated;  // set to 1 at the end of every update and by a reset
  vdk::Pad<3> unused_325;
  vdk::be_u32 status;  // MotionStatus, valid with kMotionHasStatus
  // The part of records of 468 bytes and more.
  Vector3 rates;
  vdk::be_f32 drift_selector;
  vdk::be_f32 drift_speed;  // set to 1.0 by a reset
  Vector3 ground_rates;
  vdk::be_f32 last_ground_factor;  // of the last frame's first contact
  Vector3 settings_vector;
  Vector3 drift_direction;
  Vector3 third_velocity_override;
  Vector3 barrier_planes;
  Vector3 saved_position;
  Vector3 frame_offset;
  Vector3 floor_normal;
  Vector3 wall_normal;
  vdk::be_s8 countdown;
  vdk::Pad<3> unused_465;
  // The part of records of 808 bytes.
  Vector3 full_settings_vector;
  vdk::be_f32 pending_turn;    // radians
  vdk::be_f32 support_height;  // height above the support node; the floor reference height
  vdk::Pad<12> unused_488;
  Vector3 edge_push;  // the push of the edge slide-off
  // The camera rig's fields (also the follow update's, and what the script's motion context
  // results are stored into).
  vdk::be_u32 rig_state_word;  // the object state block's word the script stores with them
  Vector3 target_goal;        // goal point of the look-at target
  Vector3 eye_displacement;   // wanted for the eye this frame, from the node's position
  vdk::be_f32 target_speed;   // times the time step: the largest step of the frame
  vdk::be_f32 target_ramp;    // ramp time (acceleration divisor)
  vdk::be_f32 target_slowdown;  // slow-down factor near the goal
  vdk::Pad<16> unused_552;
  vdk::be_f32 eye_speed;
  vdk::be_f32 eye_ramp;
  vdk::be_f32 eye_slowdown;
  vdk::Pad<4> unused_580;
  vdk::be_f32 orbit_speed;  // radians, times the time step (the pivot turn speed)
  vdk::be_f32 orbit_ramp;
  vdk::be_f32 orbit_slowdown;
  vdk::Pad<2> unused_596;
  vdk::be_u16 rig_options;      // kRig* bits
  Vector3 focus_point;          // centre of the orbit (the pivot point)
  vdk::be_f32 eye_smoothing;    // divisor smoothing the eye's travel direction (1: none)
  Vector3 up_vector;            // up hint of the look-at frame
  vdk::be_f32 target_smoothing;  // divisor smoothing the target's travel direction
  vdk::Pad<4> unused_632;
  vdk::be_u32 support_node;  // non-zero: the object rides on it (the carrier); cleared by a reset
  Transform last_current;    // the current transform at the end of the last frame
  Transform last_previous;   // the previous transform at the end of the last frame
};
VDK_RECORD_SIZE(MotionRecord, kMotionFullSize);
VDK_RECORD_OFFSET(MotionRecord, word_0, 0);
VDK_RECORD_OFFSET(MotionRecord, descriptor, 4);
VDK_RECORD_OFFSET(MotionRecord, behaviour_flags, 8);
VDK_RECORD_OFFSET(MotionRecord, state_flags, 12);
VDK_RECORD_OFFSET(MotionRecord, gravity_factor, 16);
VDK_RECORD_OFFSET(MotionRecord, slope_factor, 20);
VDK_RECORD_OFFSET(MotionRecord, floor_limit, 24);
VDK_RECORD_OFFSET(MotionRecord, ground_factor, 28);
VDK_RECORD_OFFSET(MotionRecord, rebound_factor, 32);
VDK_RECORD_OFFSET(MotionRecord, velocity_override, 36);
VDK_RECORD_OFFSET(MotionRecord, second_velocity_override, 48);
VDK_RECORD_OFFSET(MotionRecord, velocity, 60);
VDK_RECORD_OFFSET(MotionRecord, scale, 72);
VDK_RECORD_OFFSET(MotionRecord, move_vector, 84);
VDK_RECORD_OFFSET(MotionRecord, remembered_position, 96);
VDK_RECORD_OFFSET(MotionRecord, pending_offset, 108);
VDK_RECORD_OFFSET(MotionRecord, previous, 120);
VDK_RECORD_OFFSET(MotionRecord, current, 204);
VDK_RECORD_OFFSET(MotionRecord, orientation, 288);
VDK_RECORD_OFFSET(MotionRecord, updated, 324);
VDK_RECORD_OFFSET(MotionRecord, status, 328);
VDK_RECORD_OFFSET(MotionRecord, rates, kMotionBasicSize);
VDK_RECORD_OFFSET(MotionRecord, drift_selector, 344);
VDK_RECORD_OFFSET(MotionRecord, drift_speed, 348);
VDK_RECORD_OFFSET(MotionRecord, ground_rates, 352);
VDK_RECORD_OFFSET(MotionRecord, last_ground_factor, 364);
VDK_RECORD_OFFSET(MotionRecord, settings_vector, 368);
VDK_RECORD_OFFSET(MotionRecord, drift_direction, 380);
VDK_RECORD_OFFSET(MotionRecord, third_velocity_override, 392);
VDK_RECORD_OFFSET(MotionRecord, barrier_planes, 404);
VDK_RECORD_OFFSET(MotionRecord, saved_position, 416);
VDK_RECORD_OFFSET(MotionRecord, frame_offset, 428);
VDK_RECORD_OFFSET(MotionRecord, floor_normal, 440);
VDK_RECORD_OFFSET(MotionRecord, wall_normal, 452);
VDK_RECORD_OFFSET(MotionRecord, countdown, 464);
VDK_RECORD_OFFSET(MotionRecord, full_settings_vector, kMotionExtendedSize);
VDK_RECORD_OFFSET(MotionRecord, pending_turn, 480);
VDK_RECORD_OFFSET(MotionRecord, support_height, 484);
VDK_RECORD_OFFSET(MotionRecord, edge_push, 500);
VDK_RECORD_OFFSET(MotionRecord, rig_state_word, 512);
VDK_RECORD_OFFSET(MotionRecord, target_goal, 516);
VDK_RECORD_OFFSET(MotionRecord, eye_displacement, 528);
VDK_RECORD_OFFSET(MotionRecord, target_speed, 540);
VDK_RECORD_OFFSET(MotionRecord, target_ramp, 544);
VDK_RECORD_OFFSET(MotionRecord, target_slowdown, 548);
VDK_RECORD_OFFSET(MotionRecord, eye_speed, 568);
VDK_RECORD_OFFSET(MotionRecord, eye_ramp, 572);
VDK_RECORD_OFFSET(MotionRecord, eye_slowdown, 576);
VDK_RECORD_OFFSET(MotionRecord, orbit_speed, 584);
VDK_RECORD_OFFSET(MotionRecord, orbit_ramp, 588);
VDK_RECORD_OFFSET(MotionRecord, orbit_slowdown, 592);
VDK_RECORD_OFFSET(MotionRecord, rig_options, 598);
VDK_RECORD_OFFSET(MotionRecord, focus_point, 600);
VDK_RECORD_OFFSET(MotionRecord, eye_smoothing, 612);
VDK_RECORD_OFFSET(MotionRecord, up_vector, 616);
VDK_RECORD_OFFSET(MotionRecord, target_smoothing, 628);
VDK_RECORD_OFFSET(MotionRecord, support_node, 636);
VDK_RECORD_OFFSET(MotionRecord, last_current, 640);
VDK_RECORD_OFFSET(MotionRecord, last_previous, 724);

// Writes (x, y, z) as the transform's translation the way every motion routine does: a kind-1
// (identity) transform becomes kind 2 and the homogeneous element takes the image's one.
inline void PlaceTransform(Transform& t, float x, float y, float z) {
  if (t.kind == engine::transform::kKindIdentity) t.kind = engine::transform::kKindTranslation;
  t.matrix.m[12] = x;
  t.matrix.m[13] = y;
  t.matrix.m[14] = z;
  t.matrix.m[15] = *image::kOne;
}

// The camera rig's options (MotionRecord::rig_options).
inline constexpr uint16_t kRigEyeUnlimited = 0x1;
inline constexpr uint16_t kRigEyeNoRamp = 0x2;
inline constexpr uint16_t kRigNoOrbit = 0x4;
inline constexpr uint16_t kRigOrbitNoRamp = 0x8;
inline constexpr uint16_t kRigTargetUnlimited = 0x10;
inline constexpr uint16_t kRigTargetNoRamp = 0x20;
inline constexpr uint16_t kRigStraightToGoal = 0x40;
inline constexpr uint16_t kRigKeepDirection = 0x80;
inline constexpr uint16_t kRigStayWhenArrived = 0x100;

// The first 40 bytes of a contact record, as a status keeps them (the first contact's normal is
// thus the status's +12); contacts/contacts_records.h checks the offsets against the contact
// record's.
struct ContactSnapshot {
  vdk::be_f32 fraction;
  Vector3 normal;
  Vector3 point;
  vdk::be_u32 element_a;
  vdk::be_u32 element_b;
  vdk::be_u32 owner;
};
VDK_RECORD_SIZE(ContactSnapshot, 40);
VDK_RECORD_OFFSET(ContactSnapshot, normal, 4);
VDK_RECORD_OFFSET(ContactSnapshot, point, 16);
VDK_RECORD_OFFSET(ContactSnapshot, element_a, 28);
VDK_RECORD_OFFSET(ContactSnapshot, element_b, 32);
VDK_RECORD_OFFSET(ContactSnapshot, owner, 36);

// currentStatus bits.
inline constexpr uint32_t kStatusFloor = 0x1;
inline constexpr uint32_t kStatusWall = 0x4;
inline constexpr uint32_t kStatusCeiling = 0x10;
inline constexpr uint32_t kStatusSpecialSurface = 0x40;
inline constexpr uint32_t kStatusMarkedByContact = 0x80;
inline constexpr uint32_t kStatusObjectContact = 0x10000;

// What a moving object touched (364 bytes).
struct MotionStatus {
  vdk::be_u32 previous_status;
  vdk::be_u32 current_status;
  ContactSnapshot first_contact;
  ContactSnapshot floor_contact;
  ContactSnapshot wall_contact;
  ContactSnapshot object_contact;
  ContactSnapshot special_contact;
  ContactSnapshot ceiling_contact;
  Vector3 eye_displacement;  // the camera rig's eye, previous frame
  vdk::Pad<16> unused_260;
  Vector3 frame_velocity;
  vdk::be_f32 one;  // the image's 1.0 (full records)
  Vector3 y_axis;   // of the last frame's end transform
  Vector3 target_displacement;  // the camera rig's target, previous frame
  vdk::Pad<16> unused_316;
  Vector3 end_position;  // at the end of the frame
  vdk::be_f32 cleared_344;
  Vector3 cleared_348;
  vdk::be_u8 move_bits;  // kMoveMetContact, kMoveBlocked
  vdk::Pad<3> unused_361;
};
VDK_RECORD_SIZE(MotionStatus, 364);
VDK_RECORD_OFFSET(MotionStatus, previous_status, 0);
VDK_RECORD_OFFSET(MotionStatus, current_status, 4);
VDK_RECORD_OFFSET(MotionStatus, first_contact, 8);
VDK_RECORD_OFFSET(MotionStatus, floor_contact, 48);
VDK_RECORD_OFFSET(MotionStatus, wall_contact, 88);
VDK_RECORD_OFFSET(MotionStatus, object_contact, 128);
VDK_RECORD_OFFSET(MotionStatus, special_contact, 168);
VDK_RECORD_OFFSET(MotionStatus, ceiling_contact, 208);
VDK_RECORD_OFFSET(MotionStatus, eye_displacement, 248);
VDK_RECORD_OFFSET(MotionStatus, frame_velocity, 276);
VDK_RECORD_OFFSET(MotionStatus, one, 288);
VDK_RECORD_OFFSET(MotionStatus, y_axis, 292);
VDK_RECORD_OFFSET(MotionStatus, target_displacement, 304);
VDK_RECORD_OFFSET(MotionStatus, end_position, 332);
VDK_RECORD_OFFSET(MotionStatus, cleared_344, 344);
VDK_RECORD_OFFSET(MotionStatus, cleared_348, 348);
VDK_RECORD_OFFSET(MotionStatus, move_bits, 360);
inline constexpr uint32_t kMotionStatusSize = 364;
// MotionStatus::move_bits.
inline constexpr uint8_t kMoveMetContact = 0x1;
inline constexpr uint8_t kMoveBlocked = 0x2;

using RecordPtr = vdk::GuestPtr<MotionRecord>;

inline bool HasExtendedPart(const MotionRecord& r) {
  return HasExtendedPart(uint32_t{r.state_flags});
}
inline bool HasFullPart(const MotionRecord& r) {
  return HasFullPart(uint32_t{r.state_flags});
}
// Whether a motion record lies whole in guest memory at the size its stateFlags give (a record
// word of level data may name anything).
inline bool MotionRecordInMemory(uint32_t record) {
  if (!vdk::guest::HoldsBytes(record, kMotionBasicSize)) return false;
  return vdk::guest::HoldsBytes(record,
                                MotionRecordSize(vdk::guest::At<MotionRecord>(record).state_flags));
}
// The record's MotionStatus, 0 when it has none: no kMotionHasStatus, or a status word that is 0
// or does not hold a whole status in guest memory.
inline uint32_t StatusOf(const MotionRecord& r) {
  if ((r.state_flags & kMotionHasStatus) == 0) return 0u;
  const uint32_t status = r.status;
  return vdk::guest::Holds<MotionStatus>(status) ? status : 0u;
}

// An angle and the axis to turn about (16 bytes).
struct AngleAxis {
  vdk::be_f32 angle;    // radians
  vdk::be_f32 axis[3];  // unit axis
};
VDK_RECORD_SIZE(AngleAxis, 16);
using AxisAngle = AngleAxis;

// Every contact list holds at most this many records, whatever count a query reports.
inline constexpr int32_t kContactListCapacity = 75;
// The number of records a walk of a list may visit: the count, never below 0 nor past the
// capacity.
constexpr int32_t BoundedContactCount(int32_t count) {
  return count <= 0 ? 0 : count < kContactListCapacity ? count : kContactListCapacity;
}

// Globals of the motion update and its collision moves.
inline constexpr vdk::GuestPtr<vdk::be_u32> kVerticalModeWord{0x829A3E24};
// Entries into the move resolvers since the per-object update reset it (the resolution passes of
// the current move).
inline constexpr vdk::GuestPtr<vdk::be_s32> kMoveNestingCounter{0x829A3E28};
inline constexpr auto kMotionPassCounter = kMoveNestingCounter;
inline constexpr vdk::GuestPtr<vdk::be_u8> kMoveActiveFlag{0x829A3E2C};
// The ceiling height: the point z of the last contact whose element B has material flag 0x4000
// (copied as its bits).
inline constexpr vdk::GuestPtr<vdk::be_f32> kCeilingHeight{0x829A3E38};
inline constexpr auto kMotionContactValue = kCeilingHeight;
// Incremented by every moving-object update up to kMotionObjectCounterLimit.
inline constexpr vdk::GuestPtr<vdk::be_s32> kMotionObjectCounter{0x829A3E3C};
inline constexpr auto kMotionWarmupCounter = kMotionObjectCounter;
inline constexpr int32_t kMotionObjectCounterLimit = 10;
// Incremented on entry by the crease search (the body contact filter), cleared on some of its
// exits.
inline constexpr vdk::GuestPtr<vdk::be_s32> kCreaseCounter{0x829A3E40};
inline constexpr auto kBodyFilterCounter = kCreaseCounter;
// Floats the camera and motion layer reads; the script built-ins write them.
inline constexpr vdk::GuestPtr<vdk::be_f32> kMotionSharedFloat{0x82837EE8};
inline constexpr vdk::GuestPtr<vdk::be_f32> kMotionGlobalFloatB{0x82837EEC};
inline constexpr vdk::GuestPtr<vdk::be_f32> kMotionGlobalFloatC{0x82837EF0};
// The simple sub-stepped move's length factor, and the collision move's.
inline constexpr auto kSimpleSubstepFactor = kMotionGlobalFloatB;
inline constexpr auto kSubstepLengthFactor = kMotionGlobalFloatC;
// The address of the shared ContactRecord buffer every contact query fills.
inline constexpr vdk::GuestPtr<vdk::be_u32> kContactBufferPointer{0x82837EF8};
// Non-zero: the combination pass stops at a contact whose object is missing or has the top type
// flag.
inline constexpr vdk::GuestPtr<vdk::be_u8> kStopAtTopTypeContact{0x82837EFC};
// The displacement of the move being queried (current minus start translation).
inline constexpr vdk::GuestPtr<Vector3> kContactQueryDisplacement{0x82C3BDE0};

}  // namespace tavo::motion::camera
