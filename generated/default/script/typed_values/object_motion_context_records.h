// The object motion context (the 208-byte working record the vector and position built-ins use
// for one object; the motion record it gathers and writes back is motion_procedure_records.h's),
// and the globals and tuning values of the motion queries.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "engine/transform/transform_records.h"
#include "script/typed_values/motion_procedure_records.h"

namespace tavo::script::typed_values {

using engine::transform::Vector3;

// The motion sub-record (motion record +328), the fields the queries read.
struct MotionSubRecord {
  vdk::Pad<4> unused_000;
  vdk::be_u32 flags;  // kSubRecordHasLinkPoint
  vdk::Pad<44> unused_008;
  vdk::be_u32 link_point[3];  // +52
  vdk::Pad<184> unused_040;
  Vector3 velocity;  // +248: read by the behaviour update's stand-still test
  vdk::Pad<16> unused_104;
  Vector3 sample_offset;  // +276: pushed into the follower's offset history by a rig restart
  vdk::be_f32 speed;      // +288
  vdk::Pad<12> unused_124;
  Vector3 part_velocity;  // +304: read by the behaviour distances' approach test
  vdk::Pad<4> unused_13c;
  vdk::Pad<12> unused_140;
  Vector3 sample_motion;  // +332: pushed into the position history unless it is zero
};
VDK_RECORD_OFFSET(MotionSubRecord, link_point, 52);
VDK_RECORD_OFFSET(MotionSubRecord, velocity, 248);
VDK_RECORD_OFFSET(MotionSubRecord, speed, 288);
VDK_RECORD_OFFSET(MotionSubRecord, part_velocity, 304);
VDK_RECORD_OFFSET(MotionSubRecord, sample_offset, 276);
VDK_RECORD_OFFSET(MotionSubRecord, sample_motion, 332);

inline constexpr uint32_t kSubRecordHasLinkPoint = 0x1;

// The object motion context (208 bytes, zero before it is filled). The steps of the vector
// family fill the fields this subsystem leaves zero.
struct ObjectMotionContext {
  vdk::be_u32 motion_word;  // the motion record's +328
  vdk::be_u32 motion_record;
  vdk::be_u32 state_record;   // the object's ObjectStateRecord
  vdk::be_u32 saved_block;    // its +12
  vdk::be_u32 current_block;  // its +4
  vdk::be_u32 default_block;  // its +0
  vdk::be_u32 initial_block;  // its +8
  vdk::be_u32 node;           // the object node
  vdk::be_u32 position[3];    // the node's world position
  Vector3 spot;              // +0x2C: the spot (the new position)
  Vector3 alternate_spot;    // +0x38
  Vector3 source_point;      // +0x44: the first source's position
  vdk::be_u32 reference[3];  // +0x50: the reference (lead) point the first step writes
  Vector3 second_point;      // +0x5C: the second source's position
  Vector3 second_reference;  // +0x68: the second source's lead point
  vdk::be_u8 retarget_allowed;  // +0x74: also 1 when the yaw did not reach its target
  vdk::Pad<3> unused_75;
  vdk::be_f32 orbit_angle;      // +0x78: also the yaw stepped toward its target
  vdk::be_f32 orbit_direction;  // +0x7C: also the yaw difference still to go
  vdk::be_u8 own_moving;  // +0x80: 1 when the own motion is above the threshold
  vdk::Pad<3> unused_81;
  vdk::be_u32 own_motion[3];
  vdk::be_u8 linked_moving;  // +0x90: the same for the linked node's motion
  vdk::Pad<3> unused_91;
  vdk::be_u32 linked_motion[3];
  // +0xA0: written by the steps, stored into the motion record: the aim point (+0xA0) and the
  // displacement from the position to the spot (+0xAC).
  vdk::be_u32 words_a0[6];
  vdk::be_u32 words_b8[3];  // +0xB8: the up vector
  vdk::be_u32 value_c4;     // +0xC4: spot distance (float)
  vdk::be_u32 value_c8;     // +0xC8: lead distance (float)
  vdk::be_u32 value_cc;     // +0xCC: aim distance (float)
};
VDK_RECORD_SIZE(ObjectMotionContext, 208);
VDK_RECORD_OFFSET(ObjectMotionContext, node, 0x1C);
VDK_RECORD_OFFSET(ObjectMotionContext, position, 0x20);
VDK_RECORD_OFFSET(ObjectMotionContext, spot, 0x2C);
VDK_RECORD_OFFSET(ObjectMotionContext, alternate_spot, 0x38);
VDK_RECORD_OFFSET(ObjectMotionContext, source_point, 0x44);
VDK_RECORD_OFFSET(ObjectMotionContext, reference, 0x50);
VDK_RECORD_OFFSET(ObjectMotionContext, second_point, 0x5C);
VDK_RECORD_OFFSET(ObjectMotionContext, second_reference, 0x68);
VDK_RECORD_OFFSET(ObjectMotionContext, retarget_allowed, 0x74);
VDK_RECORD_OFFSET(ObjectMotionContext, orbit_angle, 0x78);
VDK_RECORD_OFFSET(ObjectMotionContext, orbit_direction, 0x7C);
VDK_RECORD_OFFSET(ObjectMotionContext, own_moving, 0x80);
VDK_RECORD_OFFSET(ObjectMotionContext, own_motion, 0x84);
VDK_RECORD_OFFSET(ObjectMotionContext, linked_moving, 0x90);
VDK_RECORD_OFFSET(ObjectMotionContext, linked_motion, 0x94);
VDK_RECORD_OFFSET(ObjectMotionContext, words_a0, 0xA0);
VDK_RECORD_OFFSET(ObjectMotionContext, words_b8, 0xB8);
VDK_RECORD_OFFSET(ObjectMotionContext, value_c4, 0xC4);
VDK_RECORD_OFFSET(ObjectMotionContext, value_cc, 0xCC);

using MotionContextRef = vdk::GuestPtr<ObjectMotionContext>;

// ---- State block fields (engine::objects::ObjectStateBlock: parameters[] by float index) -----

inline constexpr uint32_t kBlockStateWord = 12;  // +0x30
inline constexpr uint32_t kBlockPairA = 15;      // +0x3C, +0x40
inline constexpr uint32_t kBlockPairB = 18;      // +0x48, +0x4C
inline constexpr uint32_t kBlockPairC = 21;      // +0x54, +0x58
inline constexpr uint8_t kNoPartIndex = 255;     // byte_78

// Saved block flag bits (+0x72) the motion steps publish and read.
inline constexpr uint16_t kBlockFlagFirstPublished = 0x4000;
inline constexpr uint16_t kBlockFlagSecondPublished = 0x0020;
inline constexpr uint16_t kBlockFlagNoReference = 0x2000;

// ---- Globals ----------------------------------------------------------------------------------

// Bit 0x4000 and bit 0x0020 of the saved block's flags, as 0 or 1, for the context steps.
inline constexpr vdk::GuestPtr<vdk::be_u8> kMotionStepFlagA{0x82C7F301};
inline constexpr vdk::GuestPtr<vdk::be_u8> kMotionStepFlagB{0x82C7F300};
// Set to 1 when an object's motion steps run outside the per-frame scripts.
inline constexpr vdk::GuestPtr<vdk::be_u8> kMotionStepsRan{0x8283C43C};

// Tuning values the game sets: the motion vector's window, the motion length and speed
// thresholds, and the two weights the write-back stores.
inline constexpr vdk::GuestPtr<vdk::be_f32> kMotionWindow{0x82BD6CFC};
inline constexpr vdk::GuestPtr<vdk::be_f32> kMotionLengthThreshold{0x82BD6D04};
inline constexpr vdk::GuestPtr<vdk::be_f32> kSpeedThreshold{0x82BD6D08};
inline constexpr vdk::GuestPtr<vdk::be_f32> kStoredWeightA{0x82BD6D54};
inline constexpr vdk::GuestPtr<vdk::be_f32> kStoredWeightB{0x82BD6D58};

}  // namespace tavo::script::typed_values
