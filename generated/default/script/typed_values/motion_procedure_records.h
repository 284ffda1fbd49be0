// The fields of an object's motion record that the motion procedures write, the bit groups of its
// first flag word, and the globals these procedures write. The motion record belongs to the game
// object (its +8 cell); the camera and motion layer reads what is written here.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "engine/transform/transform_records.h"

namespace tavo::script::typed_values {

// Three raw float words: the motion procedures move argument words unchanged.
struct MotionWords3 {
  vdk::be_u32 x;
  vdk::be_u32 y;
  vdk::be_u32 z;
};

// An object's motion record as the script built-ins read and write it, up to the largest size
// class (808 bytes); a smaller record holds only the fields of its class (MotionHolds).
// A view of the camera and motion layer's motion record under the names these built-ins use.
struct MotionRecordView {
  vdk::Pad<4> unused_00;
  vdk::be_u32 mode_cell;  // address of the mode word (1: placed through the attach service)
  vdk::be_u32 flags;      // the bit groups below
  vdk::be_u32 flags2;     // low 3 bits: the size class's code (kMotionHasLinkedNode among them)
  vdk::be_f32 param_16;
  vdk::be_f32 tangent;      // tangent of the scaled angle
  vdk::be_f32 tangent_cos;  // sqrt(C / (t * t + C))
  vdk::be_f32 param_28;
  vdk::be_f32 param_32;
  MotionWords3 slot_a;  // +36
  MotionWords3 slot_b;  // +48
  vdk::Pad<12> unused_60;
  MotionWords3 vector_72;
  MotionWords3 vector_84;  // the vector the motion value built-in answers for its last index
  vdk::Pad<76> unused_96;
  engine::transform::Vector3 first_position;  // +172
  vdk::Pad<72> unused_184;
  MotionWords3 source_256;
  vdk::Pad<60> unused_268;
  vdk::be_u32 linked_record;  // +328: the motion sub-record, 0 for none
  engine::transform::Vector3 triple_332;
  vdk::be_f32 param_344;
  vdk::be_f32 param_348;
  MotionWords3 vector_352;
  vdk::Pad<4> unused_364;
  engine::transform::Vector3 raised_368;
  engine::transform::Vector3 added_380;
  MotionWords3 slot_c;  // +392
  MotionWords3 slot_d;  // +404
  MotionWords3 copy_416;
  vdk::Pad<40> unused_428;
  engine::transform::Vector3 params_468;
  vdk::Pad<4> unused_480;
  vdk::be_f32 height;  // +484
  vdk::Pad<24> unused_488;
  // The block the object motion context's results are stored into (+0x200 .. +0x277).
  vdk::be_u32 state_word;     // the saved block's +0x30
  vdk::be_u32 context_a0[6];  // the context's +0xA0 .. +0xB4
  vdk::be_u32 value_cc;       // +0x21C
  vdk::be_u32 pair_54[2];     // the saved block's +0x54, +0x58
  vdk::Pad<16> unused_228;
  vdk::be_u32 value_c4;    // +0x238
  vdk::be_u32 pair_3c[2];  // the saved block's +0x3C, +0x40
  vdk::Pad<4> unused_244;
  vdk::be_u32 value_c8;    // +0x248
  vdk::be_u32 pair_48[2];  // the saved block's +0x48, +0x4C
  vdk::Pad<2> unused_254;
  vdk::be_u16 motion_flags;  // +0x256: the saved block's motion flag bits
  vdk::be_u32 reference[3];  // +0x258: the context's reference point or zero
  vdk::be_f32 weight_264;
  vdk::be_u32 context_b8[3];  // the context's +0xB8 .. +0xC0
  vdk::be_f32 weight_274;
  vdk::Pad<4> unused_278;
  vdk::be_u32 followed_node;  // +636: the node it follows, valid with kMotionHasLinkedNode
  vdk::Pad<136> unused_280;
  engine::transform::Vector3 second_position;  // +776
  vdk::Pad<20> unused_314;
};
VDK_RECORD_OFFSET(MotionRecordView, flags, 8);
VDK_RECORD_OFFSET(MotionRecordView, param_16, 16);
VDK_RECORD_OFFSET(MotionRecordView, slot_a, 36);
VDK_RECORD_OFFSET(MotionRecordView, slot_b, 48);
VDK_RECORD_OFFSET(MotionRecordView, vector_72, 72);
VDK_RECORD_OFFSET(MotionRecordView, vector_84, 84);
VDK_RECORD_OFFSET(MotionRecordView, first_position, 172);
VDK_RECORD_OFFSET(MotionRecordView, source_256, 256);
VDK_RECORD_OFFSET(MotionRecordView, linked_record, 328);
VDK_RECORD_OFFSET(MotionRecordView, triple_332, 332);
VDK_RECORD_OFFSET(MotionRecordView, param_344, 344);
VDK_RECORD_OFFSET(MotionRecordView, vector_352, 352);
VDK_RECORD_OFFSET(MotionRecordView, raised_368, 368);
VDK_RECORD_OFFSET(MotionRecordView, added_380, 380);
VDK_RECORD_OFFSET(MotionRecordView, slot_c, 392);
VDK_RECORD_OFFSET(MotionRecordView, slot_d, 404);
VDK_RECORD_OFFSET(MotionRecordView, copy_416, 416);
VDK_RECORD_OFFSET(MotionRecordView, params_468, 468);
VDK_RECORD_OFFSET(MotionRecordView, height, 484);
VDK_RECORD_OFFSET(MotionRecordView, state_word, 0x200);
VDK_RECORD_OFFSET(MotionRecordView, value_cc, 0x21C);
VDK_RECORD_OFFSET(MotionRecordView, value_c4, 0x238);
VDK_RECORD_OFFSET(MotionRecordView, value_c8, 0x248);
VDK_RECORD_OFFSET(MotionRecordView, motion_flags, 0x256);
VDK_RECORD_OFFSET(MotionRecordView, reference, 0x258);
VDK_RECORD_OFFSET(MotionRecordView, weight_264, 0x264);
VDK_RECORD_OFFSET(MotionRecordView, context_b8, 0x268);
VDK_RECORD_OFFSET(MotionRecordView, weight_274, 0x274);
VDK_RECORD_OFFSET(MotionRecordView, followed_node, 636);
VDK_RECORD_OFFSET(MotionRecordView, second_position, 776);
VDK_RECORD_SIZE(MotionRecordView, 808);
using MotionRecord = MotionRecordView;

inline constexpr uint32_t kMotionHasLinkedNode = 0x4;  // flags2

// One vector slot's bits in the first flag word: three component bits (x, y, z) and a mode bit
// (0 for the slot without one).
struct MotionSlotBits {
  uint32_t x;
  uint32_t y;
  uint32_t z;
  uint32_t mode;
  constexpr uint32_t all() const { return x | y | z; }
};
inline constexpr MotionSlotBits kSlotABits{0x00020000, 0x00040000, 0x00080000, 0x00004000};
inline constexpr MotionSlotBits kSlotBBits{0x00100000, 0x00200000, 0x00400000, 0x00008000};
inline constexpr MotionSlotBits kSlotCBits{0x00800000, 0x01000000, 0x02000000, 0x00010000};
inline constexpr MotionSlotBits kSlotDBits{0x04000000, 0x08000000, 0x10000000, 0};

// The attachment bit of the first flag word (set and cleared by the attach services).
inline constexpr uint32_t kMotionAttached = 0x40000000;
// Bit of the second flag word set with the +72 vector.
inline constexpr uint32_t kMotionVector72Set = 0x00001000;
// Bit of the second flag word set by the height placement and cleared by its clear index.
inline constexpr uint32_t kMotionHeightMode = 0x00400000;
// Bits of the first flag word the height placement sets.
inline constexpr uint32_t kMotionHeightFlags = 0x00000182;

// The node whose flag word a script last changed through the target flag procedure (another
// built-in reads it).
inline constexpr vdk::GuestPtr<vdk::be_u32> kLastFlaggedNode{0x82B3CB10};

}  // namespace tavo::script::typed_values
