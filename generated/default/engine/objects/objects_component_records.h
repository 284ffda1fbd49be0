// Records the motion link and the object state record read beyond the object model's own; the
// motion record itself is the camera layer's.
#pragma once

#include <cstddef>
#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/bits.h>
#include <vdk/guest/pointer.h>

#include "engine/objects/lists/linked_lists_records.h"
#include "image_constants.h"

namespace tavo::motion::camera {
struct MotionRecord;  // camera_records.h
}  // namespace tavo::motion::camera

namespace tavo::engine::objects {

// The camera layer's motion record: the object layer sets its size code and channel bits in
// state_flags and owns the status buffer at status.
using motion::camera::MotionRecord;

// Bits 0 to 2: the size class's code (1, 3 or 7 for classes 0, 1 and 2).
inline constexpr vdk::Lsb0Bits<uint32_t, 0, 2> kMotionSizeCode;
inline constexpr vdk::Lsb0Bit<uint32_t, 14> kMotionHasSecondBuffer;
inline constexpr vdk::Lsb0Bit<uint32_t, 18> kMotionInSecondChannel;  // freed explicitly
static_assert(kMotionHasSecondBuffer.kMask == 0x00004000);
static_assert(kMotionInSecondChannel.kMask == 0x00040000);

inline constexpr uint32_t kMotionClassCount = 3;
inline constexpr uint32_t kMotionRecordSizes[kMotionClassCount] = {0x14C, 0x1D4, 0x328};
inline constexpr uint32_t kMotionSizeCodes[kMotionClassCount] = {1, 3, 7};
inline constexpr uint32_t kMotionSecondBufferSize = 364;
// The link's camera-mode argument record: seven words.
inline constexpr uint32_t kModeArgumentWords = 7;

// Non-zero: resets leave motion records alone.
inline constexpr vdk::GuestPtr<vdk::be_u8> kMotionResetSuppressed{0x82885FB8};

// ---- The object state record's blocks
// ------------------------------------------------------------

// One block of the camera behaviour's parameters (124 bytes). The first 26 floats are the
// numbered state variables: vector 571 (floats 0 to 2), vector 572 (floats 3 to 5) and the floats
// 573 to 592 (floats 6 to 25).
inline constexpr uint32_t kStateBlockFloats = 26;
struct ObjectStateBlock {
  vdk::be_f32 parameters[kStateBlockFloats];
  vdk::be_u32 target_node;  // the pivot reference: the owner record the rig pivots on, 0 none
  vdk::be_u32 word_6c;      // the look-at reference: an owner record, 0 none
  vdk::be_u16 half_70;      // flag word A
  vdk::be_u16 half_72;      // flag word B (the settings flags)
  vdk::be_s32 word_74;      // the view slot index, -1: not bound to a view slot
  vdk::be_u8 byte_78;       // the references' attachment channel, 0xFF: none
  vdk::be_u8 flag_79;       // the view-bound flag
  vdk::be_u8 byte_7a;       // also the block's byte 122
  vdk::Pad<1> unused_7b;
};
VDK_RECORD_SIZE(ObjectStateBlock, 124);
VDK_RECORD_OFFSET(ObjectStateBlock, target_node, 0x68);
VDK_RECORD_OFFSET(ObjectStateBlock, word_74, 0x74);
VDK_RECORD_OFFSET(ObjectStateBlock, flag_79, 0x79);
VDK_RECORD_OFFSET(ObjectStateBlock, byte_7a, 0x7A);
VDK_RECORD_OFFSET(ObjectStateBlock, word_6c, 0x6C);
VDK_RECORD_OFFSET(ObjectStateBlock, half_70, 0x70);
VDK_RECORD_OFFSET(ObjectStateBlock, half_72, 0x72);
VDK_RECORD_OFFSET(ObjectStateBlock, byte_78, 0x78);

// The numbered state variables by id: the two vectors and the twenty floats, with their first
// float in ObjectStateBlock::parameters.
inline constexpr uint32_t kStateVectorFirstId = 571;
inline constexpr uint32_t kStateVectorLastId = 572;
inline constexpr uint32_t kStateFloatFirstId = 573;
inline constexpr uint32_t kStateFloatLastId = 592;
constexpr uint32_t StateVariableIndex(uint32_t id) {
  return id < kStateFloatFirstId ? 3 * (id - kStateVectorFirstId) : 6 + (id - kStateFloatFirstId);
}
static_assert(StateVariableIndex(572) == 3 && StateVariableIndex(573) == 6 &&
              StateVariableIndex(kStateFloatLastId) == kStateBlockFloats - 1);

// The engine state's list of the scene nodes of objects with a state record (its +0x5DC, the
// list head kStateNodeList of lists/engine_lists_records.h): items of 16 bytes, the node and then
// the three link words.
struct StateNodeEntry {
  vdk::be_u32 node;
  LinkedListLinks links;
};
VDK_RECORD_SIZE(StateNodeEntry, 16);
VDK_RECORD_OFFSET(StateNodeEntry, links, 4);

// Non-zero: the object state records' resets leave them alone.
inline constexpr vdk::GuestPtr<vdk::be_u8> kCollisionHoldByte{0x82C06095};

// Image floats only the object state record reads: a default of its default block and the weight
// of an empty sample history (also the trail value of an initialised trail).
inline constexpr vdk::GuestPtr<vdk::be_f32> kStateFloat93BC{0x820093BC};
inline constexpr auto kEmptyHistoryWeight = image::kImageFloat93C4;

}  // namespace tavo::engine::objects
