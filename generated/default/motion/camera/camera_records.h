// Records of camera and motion that its entries and their callers share: the moving object's
// motion record and status, the motion descriptor, the object's motion cell and the camera rig's
// pose.
#pragma once

#include <cstddef>
#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "engine/transform/transform_records.h"

namespace tavo::motion::camera {

using engine::transform::Transform;
using engine::transform::Vector3;

// The kind word of a motion descriptor selects the per-kind motion callback.
enum MotionKind : uint32_t {
  kMotionCameraRig = 0,     // 16-byte descriptor
  kMotionMovingObject = 1,  // 60-byte descriptor
};
inline constexpr uint32_t kCameraRigDescriptorSize = 16;
inline constexpr uint32_t kMovingObjectDescriptorSize = 60;
struct MotionDescriptor {
  vdk::be_u32 kind;  // MotionKind
};
VDK_RECORD_OFFSET(MotionDescriptor, kind, 0);

// Three words of the object record (its +8): the motion record, the camera pose and the kind of
// the last callback run.
struct MotionCell {
  vdk::be_u32 record;       // MotionRecord, 0: the object has no motion
  vdk::be_u32 camera_pose;  // CameraPose (the camera rig only)
  vdk::be_u32 last_kind;
};
VDK_RECORD_SIZE(MotionCell, 12);
VDK_RECORD_OFFSET(MotionCell, record, 0);
VDK_RECORD_OFFSET(MotionCell, camera_pose, 4);
VDK_RECORD_OFFSET(MotionCell, last_kind, 8);

// The camera rig's pose, kept between frames.
struct CameraPose {
  Vector3 eye;
  vdk::be_f32 orbit_step;  // radians, the previous frame's
  Vector3 target;          // look-at target
};
VDK_RECORD_SIZE(CameraPose, 28);
VDK_RECORD_OFFSET(CameraPose, eye, 0);
VDK_RECORD_OFFSET(CameraPose, orbit_step, 12);
VDK_RECORD_OFFSET(CameraPose, target, 16);

// The size variant bits of stateFlags and the three record sizes.
inline constexpr uint32_t kMotionBasic = 0x1;     // 332 bytes
inline constexpr uint32_t kMotionExtended = 0x2;  // 468 bytes
inline constexpr uint32_t kMotionFull = 0x4;      // 808 bytes
inline constexpr uint32_t kMotionBasicSize = 332;
inline constexpr uint32_t kMotionExtendedSize = 468;
inline constexpr uint32_t kMotionFullSize = 808;
// stateFlags: the record has a MotionStatus.
inline constexpr uint32_t kMotionHasStatus = 0x4000;

// A moving object's motion record, up to the full size; a smaller record holds only the fields
// of its size (the extended part from +332, the full part from +468).
struct MotionRecord {
  vdk::be_u32 word_0;
  vdk::be_u32 descriptor;  // the installed MotionDescriptor
  vdk::be_u32 behaviour_flags;
  vdk::be_u32 state_flags;
  vdk::be_f32 gravity_factor;
  vdk::be_f32 slope_factor;
  vdk::be_f32 floor_limit;
  vdk::be_f32 ground_factor;
  vdk::be_f32 descriptor_value;  // copied from the descriptor for extended records
  Vector3 velocity_override;         // cleared at the end of every update
  Vector3 second_velocity_override;  // cleared at the end of every update
  Vector3 velocity;                  // z vertical
  Vector3 scale;                     // from the node's global transform at a reset
  Vector3 move_vector;  // per-frame move in the current transform's axes
  vdk::Pad<12> unused_96;
  Vector3 pending_offset;  // per-frame offset added to the translation
  Transform previous;
  Transform current;
  engine::transform::Matrix3 orientation;
  vdk::be_u8 updated;  // set to 1 at the end of every update
  vdk::Pad<3> unused_325;
  vdk::be_u32 status;  // MotionStatus, valid with kMotionHasStatus
  // The extended part.
  Vector3 rates;
  vdk::be_f32 drift_selector;
  vdk::be_f32 drift_speed;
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
  // The full part.
  Vector3 full_settings_vector;
  vdk::be_f32 pending_turn;    // radians
  vdk::be_f32 support_height;  // height above the support node
  vdk::Pad<28> unused_488;
  vdk::Pad<120> rig_fields;  // the camera rig's fields (+516 .. +635)
  vdk::be_u32 support_node;  // non-zero: the object rides on it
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
VDK_RECORD_OFFSET(MotionRecord, descriptor_value, 32);
VDK_RECORD_OFFSET(MotionRecord, velocity_override, 36);
VDK_RECORD_OFFSET(MotionRecord, second_velocity_override, 48);
VDK_RECORD_OFFSET(MotionRecord, velocity, 60);
VDK_RECORD_OFFSET(MotionRecord, scale, 72);
VDK_RECORD_OFFSET(MotionRecord, move_vector, 84);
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
VDK_RECORD_OFFSET(MotionRecord, rig_fields, 516);
VDK_RECORD_OFFSET(MotionRecord, support_node, 636);
VDK_RECORD_OFFSET(MotionRecord, last_current, 640);
VDK_RECORD_OFFSET(MotionRecord, last_previous, 724);

// The first 40 bytes of a contact record, as a status keeps them.
struct ContactSnapshot {
  vdk::be_u8 bytes[40];
};
VDK_RECORD_SIZE(ContactSnapshot, 40);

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
  vdk::Pad<4> unused_360;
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

// Globals of the motion update.
inline constexpr vdk::GuestPtr<vdk::be_u32> kVerticalModeWord{0x829A3E24};
inline constexpr vdk::GuestPtr<vdk::be_s32> kMoveNestingCounter{0x829A3E28};
inline constexpr vdk::GuestPtr<vdk::be_u8> kMoveActiveFlag{0x829A3E2C};
inline constexpr vdk::GuestPtr<vdk::be_u32> kMotionContactValue{0x829A3E38};
// Incremented by every moving-object update up to kMotionObjectCounterLimit.
inline constexpr vdk::GuestPtr<vdk::be_s32> kMotionObjectCounter{0x829A3E3C};
inline constexpr int32_t kMotionObjectCounterLimit = 10;
// The contact summary's flag word (the record's first word).
inline constexpr uint32_t kContactSummary = 0x82C3BB60;

}  // namespace tavo::motion::camera
