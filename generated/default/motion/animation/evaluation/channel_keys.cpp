// Channel key evaluation: the interpolation of a key pair into a channel node's pose, and the
// evaluation of every channel of a plain clip or a transition at a position in frames.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "motion/animation/clips/animation_bank_api.h"
#include "motion/animation/clips/clips_records.h"
#include "motion/animation/evaluation/channel_keys_api.h"
#include "motion/animation/animation_api.h"
#include "motion/animation/clips/transition_clips_api.h"
#include "motion/animation/evaluation/evaluation_records.h"
#include "motion/animation/state/state_records.h"

namespace tavo::motion::animation {

using engine::transform::Quaternion;
using engine::transform::Vector3;

namespace {

// The unit of a key's easing coefficient.
inline constexpr vdk::GuestPtr<vdk::be_f32> kEasingUnit{0x82009F08};

// The flags a transition gives its key copies: every part interpolated.
inline constexpr uint16_t kTransitionKeyFlags = 0x0380;

struct KeyPairLocals {
  Quaternion a;
  Quaternion b;
};

// The rest rotation: the identity quaternion from the image's zero and one.
void WriteRestQuaternion(Quaternion& q) {
  const float zero = *image::kZero;
  q.x = zero;
  q.y = zero;
  q.z = zero;
  q.w = *image::kOne;
}

void Decode(const BankView& bank, uint32_t destination, uint16_t index) {
  DecodePackedQuat(vdk::GuestPtr<Quaternion>(destination),
                   bank.Element<PackedQuat>(kBankPackedQuats, index));
}

// One rotation of the pose: the slerp of the two keys' rotations, or the first key's (the rest
// rotation when `rest` holds).
void PoseRotation(const BankView& bank, vdk::GuestPtr<Quaternion> out,
                  vdk::guest::StackLocal<KeyPairLocals>& locals, bool interpolate, uint16_t a,
                  uint16_t b, bool rest, float t) {
  if (interpolate) {
    const auto qa = locals.ptr().Field(&KeyPairLocals::a);
    const auto qb = locals.ptr().Field(&KeyPairLocals::b);
    Decode(bank, qa.address(), a);
    Decode(bank, qb.address(), b);
    SlerpQuaternion(out.address(), qa.address(), qb.address(), t);
  } else if (rest) {
    WriteRestQuaternion(*out);
  } else {
    Decode(bank, out.address(), a);
  }
}

// out = a + (b - a) t per component, the difference rounded, then one fused multiply-add.
void Lerp(Vector3& out, const Vector3& a, const Vector3& b, float t) {
  out.x = vdk::ppc::Fmadd(float{b.x} - float{a.x}, t, a.x);
  out.y = vdk::ppc::Fmadd(float{b.y} - float{a.y}, t, a.y);
  out.z = vdk::ppc::Fmadd(float{b.z} - float{a.z}, t, a.z);
}
void AddRest(Vector3& v, const Vector3& rest) {
  v.x = float{v.x} + float{rest.x};
  v.y = float{v.y} + float{rest.y};
  v.z = float{v.z} + float{rest.z};
}

// t eased by the coefficient e: t (e t + 1 - e), the inner e t + 1 fused.
float Ease(float t, float e) {
  return t * (vdk::ppc::Fmadd(e, t, *image::kOne) - e);
}

// The key in force for the channel at frame n; the channel's first key when it loops there.
vdk::GuestPtr<ChannelKey> TransitionKey(const BankView& bank, vdk::GuestPtr<ChannelRecord> c,
                                        uint16_t n) {
  const auto key = bank.KeyAt(c, n);
  if (key.address() != 0 && (key->flags & kKeyHolds) != 0 && (key->flags & kKeyLoopsToFirst) != 0)
    return bank.KeyAt(c, 0);
  return key;
}

void MarkEvaluated(vdk::GuestPtr<ChannelNode> node) {
  node->sample.weight = *image::kOne;
  node->evaluated = 1;
}

}  // namespace

void InterpolateChannelKeyInBank(const BankView& bank, vdk::GuestPtr<ChannelKey> key,
                           vdk::GuestPtr<ChannelKey> next, vdk::GuestPtr<ChannelRecord> channel,
                           uint32_t pose, float factor) {
  if (!IsKeySound(bank, key) || !IsKeySound(bank, next) ||
      !bank.Holds(kBankVectors, channel->rest_offset))
    return;
  const auto out = vdk::GuestPtr<ChannelPose>(pose);
  const uint16_t flags = key->flags;
  const bool moving = factor != *image::kZero;
  const auto vector = [&](uint16_t index) -> const Vector3& {
    return *bank.Element<Vector3>(kBankVectors, index);
  };
  vdk::guest::StackLocal<KeyPairLocals> locals;

  PoseRotation(bank, out.Field(&ChannelPose::rotation), locals,
               moving && key->rotation != next->rotation && (flags & kKeyStep) == 0,
               key->rotation, next->rotation, (flags & kKeyRestRotation) != 0, factor);
  if (!moving && (flags & kKeyRestScaleOrientationAtZero) != 0 && (flags & kKeyStep) != 0) {
    WriteRestQuaternion(out->scale_orientation);
    out->scale = vector(key->scale);
  } else {
    Lerp(out->scale, vector(key->scale), vector(next->scale), factor);
    PoseRotation(bank, out.Field(&ChannelPose::scale_orientation), locals,
                 moving && (flags & kKeyHoldsScaleOrientation) == 0, key->scale_orientation,
                 next->scale_orientation, (flags & kKeyRestScaleOrientation) != 0, factor);
  }
  if (moving && key->translation != next->translation && (flags & kKeyStep) == 0)
    Lerp(out->translation, vector(key->translation), vector(next->translation), factor);
  else
    out->translation = vector(key->translation);
  AddRest(out->translation, vector(channel->rest_offset));
}

void InterpolateChannelKey(vdk::GuestPtr<ChannelKey> key, vdk::GuestPtr<ChannelKey> next,
                           vdk::GuestPtr<ChannelRecord> channel, uint32_t pose, float factor) {
  vdk::guest::Enter(kInterpolateChannelKey);
  InterpolateChannelKeyInBank(BankView::Current(), key, next, channel, pose, factor);
}
VDK_GUEST_FUNCTION(kInterpolateChannelKey, InterpolateChannelKey);

ChannelNodeArray ObjectChannelNodes(uint32_t object_node) {
  if (object_node == 0) return {};
  const uint32_t object = vdk::guest::At<vdk::be_u32>(object_node + 4);
  if (object == 0) return {};
  const uint32_t state = vdk::guest::At<vdk::be_u32>(object);
  if (state == 0) return {};
  const auto s = vdk::GuestPtr<AnimationState>(state);
  return {s->channel_nodes, s->channel_node_count};
}

ChannelNodeArray BoundChannelNodes(uint32_t object_node, uint32_t nodes) {
  const ChannelNodeArray own = ObjectChannelNodes(object_node);
  return own.address == nodes ? own : ChannelNodeArray{nodes, 0};
}

// The key index is the frame less the descriptor's frame base; a channel node index outside the
// object's channel nodes, and a key whose partner lies outside the keys, leave that channel alone.
void EvaluateClipChannels(uint32_t object_node, vdk::GuestPtr<FrameSample> sample,
                          vdk::GuestPtr<AnimationClip> clip, uint32_t r6, uint32_t force,
                          uint32_t nodes, float position) {
  vdk::guest::Enter(kEvaluateClipChannels);
  if (clip->kind != 0) {
    EvaluateTransitionChannels(object_node, sample, clip, r6, force, nodes, position);
    return;
  }
  const int32_t frame = vdk::ppc::ConvertToInt32TowardZero(position);
  sample->evaluated = 1;
  const BankView bank = BankView::Current();
  const auto desc = bank.Desc(clip->id);
  if (desc.address() == 0) return;
  const uint16_t k = static_cast<uint16_t>(static_cast<uint32_t>(frame) - desc->frame_base);
  if (k >= clip->frame_count) return;
  const float zero = *image::kZero;
  const float w = kIsObjectAnimationNear(object_node) != 0 ? float{*image::kOne} : zero;
  const ChannelNodeArray array = BoundChannelNodes(object_node, nodes);
  for (uint32_t i = 0; i < desc->channel_count; ++i) {
    const auto c = bank.Channel(desc, i);
    if (c.address() == 0) return;
    if (c->channel_node == kNoBankIndex) continue;
    const auto node = array.At(c->channel_node);
    if (node.address() == 0 || !IsClipDriven(node)) continue;
    const auto key = bank.KeyAt(c, k);
    if (key.address() == 0) continue;
    vdk::GuestPtr<ChannelKey> next = key;
    float t = zero;
    const uint16_t flags = key->flags;
    if ((flags & kKeyHolds) == 0) {
      next = bank.NextKey(key);
      if (next.address() == 0) continue;
      if (next->frame != key->frame)
        t = (position - static_cast<float>(uint16_t{key->frame})) /
            static_cast<float>(int32_t{next->frame} - int32_t{key->frame});
    } else if ((flags & kKeyLoopsToFirst) != 0) {
      next = bank.KeyAt(c, 0);
      if (next.address() == 0) continue;
      const int32_t span =
          int32_t{next->frame} + (int32_t{desc->frame_count} - int32_t{key->frame});
      t = (position - static_cast<float>(uint16_t{key->frame})) / static_cast<float>(span);
    }
    if (key->ease != 0 && t != zero)
      t = Ease(t, static_cast<float>(int16_t{next->ease}) * *kEasingUnit);
    InterpolateChannelKeyInBank(bank, key, next, c, node.Field(&ChannelNode::sample).address(), t * w);
    MarkEvaluated(node);
  }
}
VDK_GUEST_FUNCTION(kEvaluateClipChannels, EvaluateClipChannels);

// Animation A's keys at the start frame and B's at the landing frame (no frame base), each the
// channel's first key where it loops, blended by the eased fraction position / length with every
// part interpolated. Channel i of B is the same position in B's channel run.
void EvaluateTransitionChannels(uint32_t object_node, vdk::GuestPtr<FrameSample> sample,
                                vdk::GuestPtr<AnimationClip> clip, uint32_t /*r6*/,
                                uint32_t force, uint32_t nodes, float position) {
  vdk::guest::Enter(kEvaluateTransitionChannels);
  const uint16_t frame = static_cast<uint16_t>(vdk::ppc::ConvertToInt32TowardZero(position));
  DecodeTransitionFrameSample(object_node, sample, clip, frame);
  if (sample->evaluated != 0 && force == 0) return;
  sample->evaluated = 1;
  const auto slot = TransitionSlotOf(clip);
  if (slot.address() == 0) return;
  const BankView bank = BankView::Current();
  const auto desc_a = bank.Desc(slot->animation_a);
  const auto desc_b = bank.Desc(slot->animation_b);
  if (desc_a.address() == 0 || desc_b.address() == 0) return;
  float t = position / static_cast<float>(uint16_t{clip->frame_count});
  if (t != *image::kZero) t = Ease(t, slot->ease);
  const ChannelNodeArray array = BoundChannelNodes(object_node, nodes);
  vdk::guest::StackLocal<ChannelKey[2]> copies;
  for (uint32_t i = 0; i < desc_a->channel_count; ++i) {
    const auto ca = bank.Channel(desc_a, i);
    const auto cb = bank.Channel(desc_b, i);
    if (ca.address() == 0 || cb.address() == 0) return;
    if (ca->channel_node == kNoBankIndex) continue;
    const auto node = array.At(ca->channel_node);
    if (node.address() == 0 || !IsClipDriven(node)) continue;
    const auto ka = TransitionKey(bank, ca, slot->frame_a);
    const auto kb = TransitionKey(bank, cb, slot->frame_b);
    if (ka.address() == 0 || kb.address() == 0) continue;
    ChannelKey& copy_a = (*copies)[0];
    ChannelKey& copy_b = (*copies)[1];
    copy_a = *ka;
    copy_b = *kb;
    copy_a.flags = kTransitionKeyFlags;
    copy_b.flags = kTransitionKeyFlags;
    const uint32_t first = copies.address();
    InterpolateChannelKeyInBank(bank, vdk::GuestPtr<ChannelKey>(first),
                          vdk::GuestPtr<ChannelKey>(first + sizeof(ChannelKey)), ca,
                          node.Field(&ChannelNode::sample).address(), t);
    MarkEvaluated(node);
  }
}
VDK_GUEST_FUNCTION(kEvaluateTransitionChannels, EvaluateTransitionChannels);

}  // namespace tavo::motion::animation
