// Activation of an object waiting in the inactive tree (into the world tree, placed in its
// volume, marked active and restamped) and its suspension.

#include "engine/objects/kinds/kinds_internal.h"
#include "engine/objects/lists/engine_lists_records.h"
#include "engine/objects/objects_api.h"
#include "engine/objects/objects_kinds_api.h"
#include "engine/objects/objects_kinds_records.h"
#include "engine/objects/objects_services_api.h"
#include "engine/transform/transform_api.h"
#include "motion/animation/animation_api.h"
#include "sound/api/sound_api.h"

namespace tavo::engine::objects {

using kinds::AnimationRef;
using kinds::ObjectRef;

namespace {

// With this bit set, SuspendObject leaves the flags byte alone, so bit 1 survives a suspension.
inline constexpr vdk::Lsb0Bit<uint8_t, 0> kStateStaysActive;
inline constexpr vdk::Lsb0Bit<uint8_t, 1> kStateActive;
inline constexpr vdk::Lsb0Bits<uint8_t, 0, 2> kStateActivity;  // 0x07
static_assert(kStateActivity.kMask == 0x07);

// The state record's word that names the channel set it needs, and that set's channel count.
constexpr uint32_t kStateChannelsOffset = 0x54;
constexpr uint32_t kChannelCountOffset = 0x53;

}  // namespace

// Needs an object with a descriptor, a scene node and an animation component, since the body reads
// through all three without a null test.
void ActivateObject(ObjectRef object) {
  vdk::guest::Enter(kActivateObject);
  const vdk::GuestPtr<DescriptorComponent> descriptor(object->descriptor);
  const scene::NodePtr node(DescriptorNode(object));
  const scene::NodePtr old_parent = node->parent;
  // Only a node hanging directly under the inactive root is moved. A node with another parent
  // keeps it, but is still placed, marked and restamped below.
  if (old_parent.address() == *kInactiveRootNode) {
    const scene::NodePtr world(*kWorldRootNode);
    if (descriptor->first_child != 0) {
      kLinkNodeFirstChild(world, node);
    } else {
      kLinkNodeLastChild(world, node);
    }
  }
  vdk::guest::StackLocal<transform::Vector3> position;
  // The parent is read again because the link calls above may have changed it; old_parent could
  // still name the inactive root and give a point in the wrong space.
  const scene::NodePtr parent = node->parent;
  transform::kTransformPoint(
      position.ptr(), parent->global,
      vdk::GuestPtr<transform::Vector3>(
          static_cast<vdk::GuestPtr<transform::Transform>>(node->local).address() + 0x34));
  kPlaceObjectInVolume(node, position.ptr());
  uint8_t flags = kStateActive.With(descriptor->flags, true);
  flags = kStatePlaced.With(flags, true);
  descriptor->flags = flags;
  const AnimationRef animation(object->animation);
  const uint32_t now = *kEngineClock;
  animation->start_time = now;
  animation->time_d0 = now;
  const uint32_t state = animation->state;
  // Channels are reserved only for a component that has a state but no buffer yet, so activating
  // an object that holds a buffer leaves it as it is.
  if (animation->channel_buffer == 0 && state != 0) {
    const uint32_t channels = vdk::guest::At<vdk::be_u32>(state + kStateChannelsOffset);
    if (channels != 0) {
      animation->word_bc = 0;
      // The count is one byte, so at most 255 channels are asked for; a count of 4 makes a 24-byte
      // buffer.
      ReserveAnimationChannels(animation,
                               vdk::guest::At<vdk::be_u8>(channels + kChannelCountOffset));
      animation->word_bc = 0;
    }
  }
}
VDK_GUEST_FUNCTION(kActivateObject, ActivateObject);

void SuspendObject(ObjectRef object) {
  vdk::guest::Enter(kSuspendObject);
  const uint32_t node = DescriptorNode(object);
  motion::animation::kReleaseAnimationChannels(node, object.address());
  sound::api::kSignalSoundInstanceById(node, *kDeactivationSoundCode);
  const vdk::GuestPtr<DescriptorComponent> descriptor(object->descriptor);
  const uint8_t flags = descriptor->flags;
  // Flags 0x0A (bits 1 and 3) become 0x08, as all three low bits are cleared together. Flags 0x0B
  // stay as they are because bit 0 is set, and so do flags without bit 1.
  if (!kStateStaysActive.Get(flags) && kStateActive.Get(flags)) {
    descriptor->flags = kStateActivity.With(flags, 0);
  }
}
VDK_GUEST_FUNCTION(kSuspendObject, SuspendObject);

}  // namespace tavo::engine::objects
