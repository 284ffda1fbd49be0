// Node pose application: a channel node's one or two weighted samples written into its scene
// node's local transform, and the application of every channel node a clip drives.
#include <cmath>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdk/ppc/memory.h>

#include "engine/transform/transform_api.h"
#include "engine/transform/transform_ops_api.h"
#include "motion/animation/clips/animation_bank_api.h"
#include "motion/animation/clips/clips_records.h"
#include "motion/animation/evaluation/channel_keys_api.h"
#include "motion/animation/animation_api.h"
#include "motion/animation/clips/transition_clips_api.h"
#include "motion/animation/evaluation/evaluation_records.h"

namespace tavo::motion::animation {

namespace transform = engine::transform;
using transform::Quaternion;
using transform::Transform;
using transform::Vector3;

namespace {

// A difference counts as nothing when its magnitude is strictly below the transform library's
// tolerance.
bool Close(float difference) {
  // Strictly below, so a difference equal to the tolerance counts, and so does one that is not a
  // number.
  return std::fabs(difference) < *image::kTransformTolerance;
}
// Only w near +1 passes. A quaternion with w near -1 is the same rotation but takes the general
// path.
bool IsIdentity(const Quaternion& q) {
  return Close(q.x) && Close(q.y) && Close(q.z) && Close(float{q.w} - float{*image::kOne});
}

// Scratch results kept in guest memory, because the slerp and transform routines take guest
// addresses.
struct PoseLocals {
  Quaternion rotation;
  Quaternion orientation;
  Vector3 scale;
  Vector3 offset;
  Transform oriented;
};

vdk::GuestPtr<ChannelPose> First(vdk::GuestPtr<ChannelNode> node) {
  return node.Field(&ChannelNode::sample).Field(&PoseSample::pose);
}
vdk::GuestPtr<ChannelPose> Second(vdk::GuestPtr<ChannelNode> node) {
  return node.Field(&ChannelNode::second_sample).Field(&PoseSample::pose);
}

// Gives 0 both for no scene node and for a node without a local transform, so the caller needs one
// test.
uint32_t LocalTransformOf(uint32_t scene_node) {
  return scene_node == 0 ? 0 : uint32_t{vdk::guest::At<vdk::be_u32>(scene_node + 32)};
}

void ApplyBoundNodes(uint32_t object_node, const BankView& bank,
                     vdk::GuestPtr<AnimationDesc> desc) {
  const ChannelNodeArray array = ObjectChannelNodes(object_node);
  for (uint32_t i = 0; i < desc->channel_count; ++i) {
    const auto c = bank.Channel(desc, i);
    // A channel that can't be resolved ends the whole walk; an unbound or undriven one is merely
    // skipped.
    if (c.address() == 0) return;
    if (c->channel_node == kNoBankIndex) continue;
    const auto node = array.At(c->channel_node);
    if (node.address() != 0 && IsClipDriven(node)) ApplyChannelNodePoseInBank(bank, c, node, 0);
  }
}

}  // namespace

// Nothing is written for a node without a scene node or local transform, or a channel whose rest
// offset lies outside the bank.
void ApplyChannelNodePoseInBank(const BankView& bank, vdk::GuestPtr<ChannelRecord> channel,
                          vdk::GuestPtr<ChannelNode> node, uint32_t no_pivot) {
  const vdk::GuestPtr<Transform> local(LocalTransformOf(node->node));
  if (local.address() == 0) return;
  // Checked before the first write, so a refused channel leaves its transform untouched instead of
  // half updated. Only the low byte of no_pivot counts: 0x100 acts as 0.
  if ((no_pivot & 0xFF) == 0 && !bank.Holds(kBankVectors, channel->rest_offset)) return;
  const float zero = *image::kZero;
  const float one = *image::kOne;
  const PoseSample& a = node->sample;
  const PoseSample& b = node->second_sample;
  const float wa = a.weight;
  const float wb = b.weight;
  const uint8_t count = node->evaluated;
  // With a first weight of exactly zero nothing is blended: the second sample's rotation and scale
  // are taken whole, whatever its own weight.
  const bool blend = count != 1 && wa != zero;
  vdk::guest::StackLocal<PoseLocals> locals;
  const auto temp = locals.ptr();

  // Rotation: A's alone, the slerp of both by B's weight, or B's.
  vdk::GuestPtr<Quaternion> q = First(node).Field(&ChannelPose::rotation);
  if (count != 1) {
    if (blend) {
      q = temp.Field(&PoseLocals::rotation);
      // The first weight has no part in the slerp: weights 0.25 and 0.75 go three quarters of the
      // way to the second rotation.
      SlerpQuaternion(q.address(), First(node).Field(&ChannelPose::rotation).address(),
                      Second(node).Field(&ChannelPose::rotation).address(), wb);
    } else {
      q = Second(node).Field(&ChannelPose::rotation);
    }
  }
  // The rotation goes in first, since the scale steps below modify what it leaves in the local
  // transform.
  transform::SetTransformFromQuaternion(local, q);

  // Scale and its orientation.
  vdk::GuestPtr<Vector3> s = First(node).Field(&ChannelPose::scale);
  vdk::GuestPtr<Quaternion> o =
      First(node).Field(&ChannelPose::scale_orientation);
  bool axis_aligned = IsIdentity(a.pose.scale_orientation);
  if (blend) {
    s = temp.Field(&PoseLocals::scale);
    // A plain weighted sum, not divided by the total weight: 2 at 0.25 and 4 at 0.75 give 0.5 + 3
    // = 3.5.
    s->x = vdk::ppc::Fmadd(wa, a.pose.scale.x, wb * float{b.pose.scale.x});
    s->y = vdk::ppc::Fmadd(wa, a.pose.scale.y, wb * float{b.pose.scale.y});
    s->z = vdk::ppc::Fmadd(wa, a.pose.scale.z, wb * float{b.pose.scale.z});
    axis_aligned = IsIdentity(b.pose.scale_orientation) && IsIdentity(a.pose.scale_orientation);
    if (!axis_aligned) {
      o = temp.Field(&PoseLocals::orientation);
      SlerpQuaternion(o.address(),
                      First(node).Field(&ChannelPose::scale_orientation).address(),
                      Second(node).Field(&ChannelPose::scale_orientation).address(), wb);
    }
  } else if (count != 1) {
    s = Second(node).Field(&ChannelPose::scale);
    o = Second(node).Field(&ChannelPose::scale_orientation);
    axis_aligned = IsIdentity(b.pose.scale_orientation);
  }
  const float sx = s->x, sy = s->y, sz = s->z;
  if (Close(sx - one) && Close(sy - one) && Close(sz - one)) {
    // unit scale: nothing to apply
  } else if (Close(sx - sy) && Close(sx - sz)) {
    // A uniform scale acts alike in every direction, so its orientation can be ignored; x stands
    // for all three axes.
    transform::ScaleTransformUniform(local, sx);
  } else if (axis_aligned) {
    transform::kSetTransformScale(local, s);
  } else {
    // Built apart in scratch, because the local transform already holds the rotation it is
    // combined with.
    const auto oriented = temp.Field(&PoseLocals::oriented);
    transform::SetTransformFromOrientedScale(oriented, s, o);
    transform::kMultiplyTransforms(local, local, oriented);
  }

  // Translation: the positively weighted samples' translations, less the rest offset carried
  // through the rotation and scale.
  float t[3] = {zero, zero, zero};
  const PoseSample* samples[2] = {&a, &b};
  // There are two sample slots, so a larger count is cut to 2. A count of 0 adds no translation
  // and leaves just the rest offset's share.
  const uint32_t used = count < 2 ? count : 2;
  for (uint32_t k = 0; k < used; ++k) {
    const PoseSample& p = *samples[k];
    const float w = p.weight;
    // Written as a negation so that a weight that is not a number is skipped too. A lone sample is
    // still weighted here: at 0.5 it gives half its translation, though its rotation and scale
    // apply in full.
    if (!(w > zero)) continue;
    t[0] = vdk::ppc::Fmadd(w, p.pose.translation.x, t[0]);
    t[1] = vdk::ppc::Fmadd(w, p.pose.translation.y, t[1]);
    t[2] = vdk::ppc::Fmadd(w, p.pose.translation.z, t[2]);
  }
  if ((no_pivot & 0xFF) == 0) {
    const auto offset = temp.Field(&PoseLocals::offset);
    // Must follow the scale step, as it reads the finished rotation and scale. With no rotation
    // and a uniform scale of 2, rest offset (1, 0, 0) becomes (2, 0, 0), turning a translation of
    // (5, 0, 0) into (3, 0, 0).
    transform::kTransformDirection(offset, local,
                                   bank.Element<Vector3>(kBankVectors, channel->rest_offset));
    t[0] = t[0] - float{offset->x};
    t[1] = t[1] - float{offset->y};
    t[2] = t[2] - float{offset->z};
  }
  // Written last, so nothing the earlier calls left in these four floats survives.
  const vdk::GuestPtr<vdk::be_f32> row(local.address() + 52);
  row[0] = t[0];
  row[1] = t[1];
  row[2] = t[2];
  row[3] = one;
}

// Looks up the current bank for a single channel; the loop over a clip's channels shares one view
// instead.
void ApplyChannelNodePose(vdk::GuestPtr<ChannelRecord> channel, vdk::GuestPtr<ChannelNode> node,
                          uint32_t no_pivot) {
  vdk::guest::Enter(kApplyChannelNodePose);
  ApplyChannelNodePoseInBank(BankView::Current(), channel, node, no_pivot);
}
VDK_GUEST_FUNCTION(kApplyChannelNodePose, ApplyChannelNodePose);

// The position serves only as a range check. The poses come from the samples in the channel nodes,
// so the channel evaluation has to run first.
void ApplyClipChannelNodes(uint32_t object_node, vdk::GuestPtr<AnimationClip> clip,
                           float position) {
  vdk::guest::Enter(kApplyClipChannelNodes);
  // Truncated, then cut to 16 bits: 29.9 gives 29, and -1.0 gives 65535, which the next test turns
  // away. With 30 frames, position 30.0 is refused as well and the scene nodes keep their
  // transforms.
  const uint16_t f = static_cast<uint16_t>(vdk::ppc::ConvertToInt64TowardZero(position));
  if (f >= clip->frame_count) return;
  if (clip->kind != 0) {
    ApplyTransitionChannelNodes(object_node, clip);
    return;
  }
  const BankView bank = BankView::Current();
  const auto desc = bank.Desc(clip->id);
  if (desc.address() != 0) ApplyBoundNodes(object_node, bank, desc);
}
VDK_GUEST_FUNCTION(kApplyClipChannelNodes, ApplyClipChannelNodes);

// Makes no frame check of its own. The channel bindings come from the slot's animation_a, not from
// the clip's id.
void ApplyTransitionChannelNodes(uint32_t object_node, vdk::GuestPtr<AnimationClip> clip) {
  vdk::guest::Enter(kApplyTransitionChannelNodes);
  const auto slot = TransitionSlotOf(clip);
  if (slot.address() == 0) return;
  const BankView bank = BankView::Current();
  const auto desc = bank.Desc(slot->animation_a);
  if (desc.address() != 0) ApplyBoundNodes(object_node, bank, desc);
}
VDK_GUEST_FUNCTION(kApplyTransitionChannelNodes, ApplyTransitionChannelNodes);

}  // namespace tavo::motion::animation
