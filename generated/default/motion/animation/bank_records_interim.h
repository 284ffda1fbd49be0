// INTERIM: the shared records until the records commit lands (then removed).
#pragma once
#include <cstdint>
#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>
#include "engine/transform/transform_records.h"
namespace tavo::motion::animation {
// These records lay big-endian fields over guest memory in place, so width, order and padding must
// all stay as they are. Descriptors are found by stepping 60 bytes per animation id, so id 3
// starts at byte 180 of the array.
struct AnimationDesc {
  vdk::be_u16 frame_rate;
  vdk::be_u16 vector_count;
  vdk::be_u16 quat_count;
  vdk::be_u16 parent_pair_count;
  vdk::be_u16 state_key_count;
  vdk::be_u16 state_index_count;
  vdk::be_u16 extra_count;
  vdk::be_u16 channel_count;
  vdk::be_u16 frame_count;
  // The number in a padding name is its decimal byte offset: nine 16-bit fields end at 18, and six
  // bytes of padding put event_count at 24.
  vdk::Pad<6> unused_18;
  vdk::be_u16 event_count;
  vdk::be_u16 vector_index_26;
  vdk::be_u16 first_frame;
  vdk::be_u16 end_frame;
  vdk::Pad<8> unused_32;
  vdk::be_u16 clip_pair_count;
  vdk::be_u16 first_vector;
  vdk::be_u16 first_quat;
  vdk::be_u16 first_parent_pair;
  vdk::be_u16 first_state_key;
  vdk::be_u16 first_extra;
  vdk::be_u16 first_frame_record;
  vdk::be_u16 first_channel;
  vdk::be_u16 first_event;
  vdk::be_u16 first_clip_pair;
};
VDK_RECORD_SIZE(AnimationDesc, 60);
VDK_RECORD_OFFSET(AnimationDesc, first_frame, 28);
VDK_RECORD_OFFSET(AnimationDesc, clip_pair_count, 40);
VDK_RECORD_OFFSET(AnimationDesc, first_clip_pair, 58);
struct PackedQuat { vdk::be_s16 x, y, z, w; };
VDK_RECORD_SIZE(PackedQuat, 8);
struct AnimationClip {
  vdk::be_u8 header[20];
  vdk::Pad<60> unused_20;
  vdk::be_u16 frame_count;
  vdk::be_u8 frame_rate;
  vdk::be_u8 channel_count;
  vdk::be_u32 events;
  vdk::be_u32 clip_pairs;
  vdk::be_u16 animation;
  // One byte, so a clip can count at most 255 events.
  vdk::be_u8 event_count;
  vdk::be_u8 kind;
};
VDK_RECORD_SIZE(AnimationClip, 96);
VDK_RECORD_OFFSET(AnimationClip, frame_count, 80);
VDK_RECORD_OFFSET(AnimationClip, animation, 92);
struct TransitionSlot {
  vdk::be_u16 from_animation, to_animation, from_frame, to_frame, pair_count, no_root_motion;
  vdk::be_f32 easing;
};
VDK_RECORD_SIZE(TransitionSlot, 16);
struct ClipPairRecord {
  vdk::be_u16 channel, frame;
  vdk::be_u8 scheduled;
  vdk::Pad<3> unused_5;
  vdk::be_u16 target_value;
  vdk::Pad<18> unused_10;
  vdk::be_u8 progress;
  vdk::Pad<9> unused_29;
};
// As 38 is not a multiple of 4, the second of two adjacent records starts off a four-byte
// boundary.
VDK_RECORD_SIZE(ClipPairRecord, 38);
VDK_RECORD_OFFSET(ClipPairRecord, target_value, 8);
VDK_RECORD_OFFSET(ClipPairRecord, progress, 28);
struct FrameSample {
  vdk::be_u32 channel_entries, root_rotation, root_translation, parent_pair_count, parent_pairs,
      extra_count, extras, clip;
  // Together with clip this identifies the decoded frame; decoding is skipped when both already
  // match.
  vdk::be_u16 frame;
  vdk::be_u8 evaluated;
  vdk::Pad<1> unused_35;
};
VDK_RECORD_SIZE(FrameSample, 36);
struct ChannelPose {
  engine::transform::Quaternion rotation, second_rotation;
  engine::transform::Vector3 translation, scale;
  vdk::be_f32 weight;
};
VDK_RECORD_SIZE(ChannelPose, 60);
struct ChannelNode {
  vdk::be_u32 scene_node, second_node, next, parent;
  // The poses take 60 bytes each, at 16 and 76, which puts the evaluated byte at 136.
  ChannelPose pose, second_pose;
  vdk::be_u8 evaluated, held_a, held_b, created;
};
VDK_RECORD_SIZE(ChannelNode, 140);
VDK_RECORD_OFFSET(ChannelNode, evaluated, 136);
}  // namespace tavo::motion::animation
namespace tavo::motion::animation {
// Covers the state only up to byte 196 (160 plus the 36-byte sample). No size is checked, so do
// not allocate or step by its sizeof.
struct InterimAnimationState {
  vdk::Pad<148> unused_0;
  vdk::be_u32 channel_nodes;
  // Bounds the channel_nodes array, whose nodes are 140 bytes apart; check an index against it
  // first.
  vdk::be_u32 channel_node_count;
  vdk::Pad<4> unused_156;
  FrameSample frame_sample;
};
VDK_RECORD_OFFSET(InterimAnimationState, frame_sample, 160);
}  // namespace tavo::motion::animation
