// An object's animation state: the decoded frame and its channel entries, and the word that
// selects fixed stepping of the animation time.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "engine/transform/transform_records.h"

namespace tavo::motion::animation {

// A frame's channel entry (6 bytes, one per channel entry of the frame).
struct ChannelEntry {
  vdk::be_u16 word_0;
  vdk::be_u8 channel;  // 255 = no channel
  vdk::be_u8 mode;        // the state key's mode byte
  vdk::be_u8 state_byte;  // the state key's +4
  vdk::be_u8 updated;     // cleared after every channel node update
};
VDK_RECORD_SIZE(ChannelEntry, 6);
VDK_RECORD_OFFSET(ChannelEntry, channel, 2);
VDK_RECORD_OFFSET(ChannelEntry, mode, 3);
VDK_RECORD_OFFSET(ChannelEntry, state_byte, 4);
VDK_RECORD_OFFSET(ChannelEntry, updated, 5);
inline constexpr uint8_t kNoChannel = 255;

// The decoded current frame (36 bytes inside the state). Also known as the frame attribute
// block.
struct FrameSample {
  vdk::be_u32 channel_entries;   // ChannelEntry array (capacity: the state's entry capacity)
  vdk::be_u32 root_rotation;     // the frame's 36-byte root rotation matrix, or 0
  vdk::be_u32 root_translation;  // the frame's root translation vector, or 0
  vdk::be_u32 parent_pair_count;
  vdk::be_u32 parent_pairs;  // first ParentPair
  vdk::be_u32 frame_extra_count;  // 0 = none
  vdk::be_u32 frame_extras;       // first FrameExtraEntry
  vdk::be_u32 clip;   // the AnimationClip decoded
  vdk::be_u16 frame;  // the frame decoded
  vdk::be_u8 evaluated;  // cleared by decoding, set by the channel evaluation
  vdk::Pad<1> unused_35;
};
VDK_RECORD_SIZE(FrameSample, 36);
VDK_RECORD_OFFSET(FrameSample, channel_entries, 0);
VDK_RECORD_OFFSET(FrameSample, root_rotation, 4);
VDK_RECORD_OFFSET(FrameSample, root_translation, 8);
VDK_RECORD_OFFSET(FrameSample, parent_pair_count, 12);
VDK_RECORD_OFFSET(FrameSample, parent_pairs, 16);
VDK_RECORD_OFFSET(FrameSample, frame_extra_count, 20);
VDK_RECORD_OFFSET(FrameSample, frame_extras, 24);
VDK_RECORD_OFFSET(FrameSample, clip, 28);
VDK_RECORD_OFFSET(FrameSample, frame, 32);
VDK_RECORD_OFFSET(FrameSample, evaluated, 34);

// An object's animation record (reached as: object node word +4 is the game object, whose word
// +0 is this state). Also known as AnimationPlayer. Fields no code names are left as padding.
struct AnimationState {
  vdk::Pad<4> unused_0;
  vdk::be_u32 current_action;    // AnimationAction, 0 = none
  vdk::be_u32 requested_action;  // the action last asked for
  vdk::Pad<4> unused_12;
  vdk::be_u32 pose_buffer;  // PoseBuffer, 0 = none
  vdk::be_u32 description;  // the object's animation description record
  vdk::Pad<60> unused_24;
  vdk::be_u32 word_84;  // the object layer's data word
  vdk::Pad<7> unused_88;
  vdk::be_u8 byte_95;
  vdk::Pad<16> unused_96;
  vdk::be_f32 position;  // in frames
  vdk::be_u8 hold;  // while non-zero the finished flag is never raised
  vdk::be_u8 event_cursor;  // index of the next clip event (read as a signed byte)
  vdk::Pad<2> unused_118;
  vdk::be_u32 event_skips;  // per-event byte array of the current clip
  vdk::be_u32 parent_pairs;  // the ParentPair run in force
  vdk::be_u16 parent_pair_count;
  vdk::be_u16 channel_entry_capacity;  // of the FrameSample's channel entries
  vdk::be_u32 previous_action;
  vdk::be_u32 target_action;
  vdk::be_f32 start_frame;  // of the last action start or frame set
  vdk::be_u8 finished;
  vdk::be_u8 at_end;  // the last advance reached or passed the end of the clip
  vdk::Pad<2> unused_146;
  vdk::be_u32 channel_nodes;  // ChannelNode array
  vdk::be_u32 channel_node_count;
  vdk::be_u32 first_active_channel;  // ChannelNode
  FrameSample frame;
  vdk::Pad<4> unused_196;
  vdk::be_u32 start_time;  // engine clock, milliseconds
  vdk::be_s32 overshoot;   // milliseconds past the end when the position was clamped
  vdk::be_u32 last_advance_time;
  vdk::be_f32 previous_position;  // before the last advance
  vdk::be_u8 single_frame_guard;  // cleared by every advance
  vdk::be_u8 single_frame_loop;
  vdk::Pad<20> unused_218;
  vdk::be_u16 action_start_word;  // 0xFFFF when an action is started
  vdk::be_u8 frame_rate;    // frames per second, 0 = stopped
  vdk::be_u8 restart_mark;  // set when an action is started or a frame is set
  vdk::Pad<10> unused_242;
  vdk::be_u32 word_252;
  engine::transform::Transform mark_transform;  // stored with an action mark
  vdk::be_u8 byte_340;
  vdk::be_u8 action_marks;  // eight action bits
  vdk::Pad<38> unused_342;
  vdk::be_f32 near_distance;
  vdk::be_f32 animate_distance;
  vdk::be_f32 deform_distance;
  vdk::Pad<12> unused_392;
  vdk::be_u32 store_target;  // record whose +372 word addresses the kind-2 event's record
};
VDK_RECORD_OFFSET(AnimationState, current_action, 4);
VDK_RECORD_OFFSET(AnimationState, requested_action, 8);
VDK_RECORD_OFFSET(AnimationState, pose_buffer, 16);
VDK_RECORD_OFFSET(AnimationState, description, 20);
VDK_RECORD_OFFSET(AnimationState, word_84, 84);
VDK_RECORD_OFFSET(AnimationState, byte_95, 95);
VDK_RECORD_OFFSET(AnimationState, position, 112);
VDK_RECORD_OFFSET(AnimationState, hold, 116);
VDK_RECORD_OFFSET(AnimationState, event_cursor, 117);
VDK_RECORD_OFFSET(AnimationState, event_skips, 120);
VDK_RECORD_OFFSET(AnimationState, parent_pairs, 124);
VDK_RECORD_OFFSET(AnimationState, parent_pair_count, 128);
VDK_RECORD_OFFSET(AnimationState, channel_entry_capacity, 130);
VDK_RECORD_OFFSET(AnimationState, previous_action, 132);
VDK_RECORD_OFFSET(AnimationState, target_action, 136);
VDK_RECORD_OFFSET(AnimationState, start_frame, 140);
VDK_RECORD_OFFSET(AnimationState, finished, 144);
VDK_RECORD_OFFSET(AnimationState, at_end, 145);
VDK_RECORD_OFFSET(AnimationState, channel_nodes, 148);
VDK_RECORD_OFFSET(AnimationState, channel_node_count, 152);
VDK_RECORD_OFFSET(AnimationState, first_active_channel, 156);
VDK_RECORD_OFFSET(AnimationState, frame, 160);
VDK_RECORD_OFFSET(AnimationState, start_time, 200);
VDK_RECORD_OFFSET(AnimationState, overshoot, 204);
VDK_RECORD_OFFSET(AnimationState, last_advance_time, 208);
VDK_RECORD_OFFSET(AnimationState, previous_position, 212);
VDK_RECORD_OFFSET(AnimationState, single_frame_guard, 216);
VDK_RECORD_OFFSET(AnimationState, single_frame_loop, 217);
VDK_RECORD_OFFSET(AnimationState, action_start_word, 238);
VDK_RECORD_OFFSET(AnimationState, frame_rate, 240);
VDK_RECORD_OFFSET(AnimationState, restart_mark, 241);
VDK_RECORD_OFFSET(AnimationState, word_252, 252);
VDK_RECORD_OFFSET(AnimationState, mark_transform, 256);
VDK_RECORD_OFFSET(AnimationState, byte_340, 340);
VDK_RECORD_OFFSET(AnimationState, action_marks, 341);
VDK_RECORD_OFFSET(AnimationState, near_distance, 380);
VDK_RECORD_OFFSET(AnimationState, animate_distance, 384);
VDK_RECORD_OFFSET(AnimationState, deform_distance, 388);
VDK_RECORD_OFFSET(AnimationState, store_target, 404);

// The word that selects fixed stepping of the animation time (non-zero: fixed step).
inline constexpr vdk::GuestPtr<vdk::be_u32> kFixedStepMode{0x82885F80};

}  // namespace tavo::motion::animation
