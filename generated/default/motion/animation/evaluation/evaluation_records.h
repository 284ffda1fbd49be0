// An object's channel nodes and the poses the channel evaluation writes into them.
#pragma once

#include <cstddef>
#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "engine/transform/transform_records.h"

namespace tavo::motion::animation {

// A channel's pose: two rotations and two vectors.
struct ChannelPose {
  engine::transform::Quaternion rotation;
  engine::transform::Quaternion scale_orientation;
  engine::transform::Vector3 translation;  // the channel's rest offset included
  engine::transform::Vector3 scale;
};
VDK_RECORD_SIZE(ChannelPose, 56);
VDK_RECORD_OFFSET(ChannelPose, rotation, 0);
VDK_RECORD_OFFSET(ChannelPose, scale_orientation, 16);
VDK_RECORD_OFFSET(ChannelPose, translation, 32);
VDK_RECORD_OFFSET(ChannelPose, scale, 44);

// A pose and its blend weight. Also known as PoseSample.
struct PoseSample {
  ChannelPose pose;
  vdk::be_f32 weight;
};
VDK_RECORD_SIZE(PoseSample, 60);
VDK_RECORD_OFFSET(PoseSample, weight, 56);

// One channel of an object (140 bytes, an array per object). Also known as PoseBlendRecord.
struct ChannelNode {
  vdk::be_u32 node;         // the channel's SceneNode while active, 0 otherwise
  vdk::be_u32 second_node;  // an optional second SceneNode
  vdk::be_u32 next_active;  // next active ChannelNode
  vdk::be_u32 parent;       // parent ChannelNode, 0 = root channel
  PoseSample sample;        // the pose the channel evaluation writes, and its weight
  PoseSample second_sample;
  vdk::be_u8 evaluated;  // the evaluated mark (also read as the number of samples in use)
  vdk::be_u8 undriven;    // non-zero: the clip does not drive the channel
  vdk::be_u8 sound_mark;  // non-zero: the channel carries the sound mark (not driven either)
  vdk::be_u8 shown;       // 1 at creation; the part switches' shown byte
};
VDK_RECORD_SIZE(ChannelNode, 140);
VDK_RECORD_OFFSET(ChannelNode, node, 0);
VDK_RECORD_OFFSET(ChannelNode, second_node, 4);
VDK_RECORD_OFFSET(ChannelNode, next_active, 8);
VDK_RECORD_OFFSET(ChannelNode, parent, 12);
VDK_RECORD_OFFSET(ChannelNode, sample, 16);
VDK_RECORD_OFFSET(ChannelNode, second_sample, 76);
VDK_RECORD_OFFSET(ChannelNode, evaluated, 136);
VDK_RECORD_OFFSET(ChannelNode, undriven, 137);
VDK_RECORD_OFFSET(ChannelNode, sound_mark, 138);
VDK_RECORD_OFFSET(ChannelNode, shown, 139);
static_assert(offsetof(ChannelNode, sample) + offsetof(PoseSample, weight) == 72);

}  // namespace tavo::motion::animation
