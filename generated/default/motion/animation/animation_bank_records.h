// Records of the current animation bank that only the frame decoding, the transitions and the key
// evaluation read: the per-frame and per-channel records, the keys, the channel state keys, the
// decoded channel entries, and the bank's thirteen arrays with their extents.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "engine/transform/transform_records.h"

namespace tavo::motion::animation {

inline constexpr uint16_t kNoIndex = 0xFFFF;

// One frame of an animation's per-frame range (A5).
struct FrameRecord {
  vdk::be_u16 root_rotation;     // PackedQuat index, kNoIndex = none
  vdk::be_u16 root_translation;  // AnimVector index, kNoIndex = none
  vdk::be_u16 parent_pair_count;
  vdk::be_u16 first_parent_pair;
  vdk::be_u16 extra_count;
  vdk::be_u16 first_extra;
  vdk::be_u16 state_offset;  // this frame's offset inside every channel's state index run
};
VDK_RECORD_SIZE(FrameRecord, 14);
VDK_RECORD_OFFSET(FrameRecord, parent_pair_count, 4);
VDK_RECORD_OFFSET(FrameRecord, extra_count, 8);
VDK_RECORD_OFFSET(FrameRecord, state_offset, 12);

// One channel of an animation (A6), in channel order.
struct BankChannelRecord {
  vdk::be_u16 key_count;
  vdk::be_u16 node;         // ChannelNode index, kNoIndex = not bound
  vdk::be_u16 rest_offset;  // AnimVector index added to the translation
  vdk::be_u16 first_state_index;
  vdk::be_u32 first_frame_key;  // A8 index of the key in force at the range's first frame
  vdk::be_u32 first_key;        // A9 index
};
VDK_RECORD_SIZE(BankChannelRecord, 16);
VDK_RECORD_OFFSET(BankChannelRecord, node, 2);
VDK_RECORD_OFFSET(BankChannelRecord, first_state_index, 6);
VDK_RECORD_OFFSET(BankChannelRecord, first_frame_key, 8);
VDK_RECORD_OFFSET(BankChannelRecord, first_key, 12);

// Key flags.
inline constexpr uint16_t kKeyHoldsSecondRotation = 0x0002;
inline constexpr uint16_t kKeyRestRotation = 0x0010;
inline constexpr uint16_t kKeyRestSecondRotation = 0x0020;
inline constexpr uint16_t kKeyRestSecondRotationAtStep = 0x0040;
inline constexpr uint16_t kKeyHolds = 0x0080;
inline constexpr uint16_t kKeyLoops = 0x0200;
inline constexpr uint16_t kKeyStep = 0x2000;
// The flags a transition gives its key copies: every part interpolated.
inline constexpr uint16_t kTransitionKeyFlags = 0x0380;

// One key of a channel (A9); a channel's keys are consecutive in frame order.
struct ChannelKey {
  vdk::be_u16 frame;
  vdk::be_u16 flags;
  vdk::be_u16 rotation;         // PackedQuat index
  vdk::be_u16 second_rotation;  // PackedQuat index (the scale orientation)
  vdk::be_u16 scale;            // AnimVector index
  vdk::be_u16 translation;      // AnimVector index
  vdk::be_s16 easing;           // in units of the easing constant
};
VDK_RECORD_SIZE(ChannelKey, 14);
VDK_RECORD_OFFSET(ChannelKey, rotation, 4);
VDK_RECORD_OFFSET(ChannelKey, scale, 8);
VDK_RECORD_OFFSET(ChannelKey, easing, 12);

// A channel's state at a frame (A4).
struct ChannelStateKey {
  vdk::be_u8 unused_0;
  vdk::be_u8 mode;  // a transition schedules only keys of mode 0
  vdk::be_u16 value;
  vdk::be_u8 parameter;
  vdk::be_u8 unused_5;
};
VDK_RECORD_SIZE(ChannelStateKey, 6);
VDK_RECORD_OFFSET(ChannelStateKey, value, 2);
VDK_RECORD_OFFSET(ChannelStateKey, parameter, 4);

// A decoded channel of the current frame (FrameSample +0 array, one per channel).
struct ChannelEntry {
  vdk::be_u16 state;  // (state value << 1) | 1, kNoIndex without a state key
  vdk::be_u8 node;    // low byte of the channel's node index, 255 = none
  vdk::be_u8 mode;    // 2 without a state key
  vdk::be_u8 parameter;
  vdk::be_u8 source;  // 0 with a state key, 255 without
};
VDK_RECORD_SIZE(ChannelEntry, 6);
VDK_RECORD_OFFSET(ChannelEntry, node, 2);
VDK_RECORD_OFFSET(ChannelEntry, source, 5);

}  // namespace tavo::motion::animation
