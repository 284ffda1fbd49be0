// The effect primitives' globals: the inverse camera transform of the effect view with its two
// axis rows, the debug line list and its material, the level entry table with the registered
// objects, and the small cached words of the material code.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "engine/transform/transform_records.h"

namespace tavo::render::passes {

// ---- The effect view

// The inverse of the effect view's camera transform; rows 0 and 1 of its matrix are the camera's
// right and up axes that the billboards are built on.
inline constexpr vdk::GuestPtr<engine::transform::Transform> kEffectViewTransform{0x82B27DF0};
// Those two rows again, each with a zero fourth component.
inline constexpr vdk::GuestPtr<engine::transform::Vector4> kEffectViewAxisX{0x82B28958};
inline constexpr vdk::GuestPtr<engine::transform::Vector4> kEffectViewAxisY{0x82B37FD4};

// ---- The debug line list

// One segment between two points, each with a fourth component of one.
struct DebugLineSegment {
  engine::transform::Vector4 start;
  engine::transform::Vector4 end;
};
VDK_RECORD_SIZE(DebugLineSegment, 32);
VDK_RECORD_OFFSET(DebugLineSegment, end, 16);

inline constexpr uint32_t kDebugLineCapacity = 50;
struct DebugLineList {
  DebugLineSegment segment[kDebugLineCapacity];
};
VDK_RECORD_SIZE(DebugLineList, 1600);
inline constexpr vdk::GuestPtr<DebugLineList> kDebugLineList{0x82B27FF8};
inline constexpr vdk::GuestPtr<vdk::be_u32> kDebugLineCount{0x82B38340};
// The material the debug line pass draws with, held in the image (0: the pass is off).
inline constexpr vdk::GuestPtr<vdk::be_u32> kDebugLineMaterial{0x8288B484};
// The object matrix of the debug line pass: a 4 x 4 matrix of the image.
inline constexpr uint32_t kDebugLineObjectMatrix = 0x82838AE8;
// The circle's height, a float of the image only the debug circle reads.
inline constexpr vdk::GuestPtr<vdk::be_f32> kDebugCircleHeight{0x82010A9C};

// ---- The level entry table and the registered objects

// The level loader's table of level entries: keys with parallel per-entry arrays.
struct LevelEntryTable {
  vdk::be_u32 keys;                // 32-bit keys
  vdk::be_u32 count;               // n
  vdk::be_u32 words;               // n words
  vdk::be_u32 visibility;          // n words, 0 or 1
  vdk::be_u32 registered_objects;  // the registered objects' array (the loader's)
  vdk::be_u32 registered_object_count;
  vdk::be_u32 bytes;  // n bytes
  vdk::Pad<4> unused_1C;
  vdk::be_u32 saved_count_a;
  vdk::be_u32 saved_count_b;
};
VDK_RECORD_SIZE(LevelEntryTable, 40);
VDK_RECORD_OFFSET(LevelEntryTable, registered_objects, 0x10);
VDK_RECORD_OFFSET(LevelEntryTable, bytes, 0x18);
VDK_RECORD_OFFSET(LevelEntryTable, saved_count_a, 0x20);
inline constexpr vdk::GuestPtr<LevelEntryTable> kLevelEntryTable{0x82B385A0};
// The index the last key search stopped at.
inline constexpr vdk::GuestPtr<vdk::be_u32> kLevelEntrySearchIndex{0x82C3E544};
// The array RegisterObject appends to (the finder and the getter read the loader's array).
inline constexpr uint32_t kRegisteredObjectStore = 0x82C3E560;
// Its room: the words up to the texture directory's text (0x82C3E960 - 0x82C3E560).
inline constexpr uint32_t kRegisteredObjectStoreCapacity = 256;

// ---- The material code's cached words

// QueryCachedFlagPair: 1 once the answer is cached, and the answer.
struct CachedFlagPair {
  vdk::be_u32 filled;
  vdk::be_u32 value;
};
VDK_RECORD_SIZE(CachedFlagPair, 8);
inline constexpr vdk::GuestPtr<CachedFlagPair> kCachedFlagPair{0x82B38570};

// A size and half of it less one.
struct SizeAndHalf {
  vdk::be_u32 size;
  vdk::be_u32 half_minus_one;
};
VDK_RECORD_SIZE(SizeAndHalf, 8);
inline constexpr vdk::GuestPtr<SizeAndHalf> kSizeAndHalf{0x82838CE8};

// Non-zero while the engine draws effects directly (set around the frame's effect drawing);
// clear, a translucent effect quad is recorded as a deferred primitive instead.
inline constexpr vdk::GuestPtr<vdk::be_u32> kEffectImmediateDrawFlag{0x82B3CB7C};

}  // namespace tavo::render::passes
