// The raw-word views of an object's motion record (camera and motion's MotionRecord) that the
// motion procedures write, the bit groups of its first flag word, and the globals these
// procedures write. The motion record belongs to the game object (its +8 cell).
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/pointer.h>

#include "engine/transform/transform_records.h"
#include "motion/camera/camera_records.h"

namespace tavo::script::typed_values {

// Three raw float words: the motion procedures move argument words unchanged.
struct MotionWords3 {
  vdk::be_u32 x;
  vdk::be_u32 y;
  vdk::be_u32 z;
};

// An object's motion record is camera and motion's MotionRecord (up to 808 bytes; a smaller
// record holds only the fields of its size, MotionHolds). Raw argument words go into its float
// fields through MotionWords3 views (Words).
using MotionRecord = motion::camera::MotionRecord;
using MotionRecordView = MotionRecord;

// The three float fields of a vector field as raw words.
inline vdk::GuestPtr<MotionWords3> Words(engine::transform::Vector3& v) {
  return vdk::GuestPtr<MotionWords3>(vdk::guest::AddressOf(&v));
}
// A float field as a raw word.
inline vdk::be_u32& Word(vdk::be_f32& f) {
  return vdk::guest::At<vdk::be_u32>(vdk::guest::AddressOf(&f));
}

inline constexpr uint32_t kMotionHasLinkedNode = 0x4;  // stateFlags: 808 bytes, with +636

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
