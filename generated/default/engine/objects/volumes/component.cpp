// The volume component: which level volume an object is in, its node in that volume's object
// list, its placement by reset mode, following another node's volume, the focus node's entry
// sounds and the current-volume query.

#include <vdk/guest/held.h>

#include "engine/game/game_api.h"
#include "engine/memory/memory_api.h"
#include "engine/objects/components/checks.h"
#include "engine/objects/lists/engine_lists_records.h"
#include "engine/objects/objects_api.h"
#include "engine/objects/objects_component_api.h"
#include "engine/objects/objects_internal.h"
#include "engine/objects/objects_kinds_records.h"
#include "engine/objects/objects_pool_api.h"
#include "engine/scene/scene_api.h"
#include "engine/transform/transform_axes_api.h"
#include "render/scene_driver/scene_driver_api.h"
#include "sound/api/sound_api.h"

namespace tavo::engine::objects {
namespace {

using transform::Vector3;

constexpr uint32_t kFirstChannel = 0;

VolumePtr VolumeOf(ObjectPtr object) {
  return HeldVolumeComponent(object);
}

// The position the animation places the object at (the translation row of its local transform).
vdk::GuestPtr<Vector3> AnimationPosition(ObjectPtr object) {
  const vdk::GuestPtr<AnimationComponent> animation(object->animation);
  const uint32_t row =
      vdk::guest::AddressOf(&animation->local.matrix.m[transform::MatrixIndex(3, 0)]);
  return vdk::GuestPtr<Vector3>(row);
}

vdk::GuestPtr<Vector3> WorldPosition(NodePtr node) {
  const vdk::GuestPtr<transform::Transform> global = node->global;
  return vdk::GuestPtr<Vector3>(
      vdk::guest::AddressOf(&global->matrix.m[transform::MatrixIndex(3, 0)]));
}

// Moved as words: the position is only copied.
void CopyPosition(vdk::GuestPtr<Vector3> to, vdk::GuestPtr<Vector3> from) {
  const auto t = to.As<vdk::be_u32>();
  const auto f = from.As<vdk::be_u32>();
  for (int i = 0; i < 3; ++i)
    t[i] = uint32_t{f[i]};
}

// Places the object from its animation position and remembers that position.
void PlaceFromAnimation(NodePtr node, ObjectPtr object, VolumePtr volume) {
  const vdk::GuestPtr<Vector3> position = AnimationPosition(object);
  kPlaceObjectInVolume(node, position);
  CopyPosition(volume.Field(&VolumeComponent::last_position), position);
}

// Ends the memory phase an operation pushed, on every path out of it.
struct PhaseScope {
  explicit PhaseScope(ObjectPtr object) { game::kPushPhaseForObject(object.address()); }
  ~PhaseScope() { game::kPopMemoryPhase(); }
  PhaseScope(const PhaseScope&) = delete;
  PhaseScope& operator=(const PhaseScope&) = delete;
};

}  // namespace

// The size covers the word at +0x18 that the field accessor hands out.
uint32_t GetVolumeComponentSize() {
  vdk::guest::Enter(kGetVolumeComponentSize);
  return sizeof(VolumeComponent);
}
VDK_GUEST_FUNCTION(kGetVolumeComponentSize, GetVolumeComponentSize);

uint32_t CreateVolumeComponent() {
  vdk::guest::Enter(kCreateVolumeComponent);
  const VolumePtr volume(memory::kEngineAlloc(GetVolumeComponentSize(), kFirstChannel));
  if (volume.address() == 0) return 0;  // reported by the allocator
  volume->list_node = render::scene_driver::kNewVolumeListNode();
  return volume.address();
}
VDK_GUEST_FUNCTION(kCreateVolumeComponent, CreateVolumeComponent);

void AttachVolumeComponent(ObjectPtr object) {
  vdk::guest::Enter(kAttachVolumeComponent);
  if (!ComponentSlotFree(object, kKindVolume)) return;
  object->volume = CreateVolumeComponent();
}
VDK_GUEST_FUNCTION(kAttachVolumeComponent, AttachVolumeComponent);

void ClearVolumeComponentSlot(ObjectPtr object) {
  vdk::guest::Enter(kClearVolumeComponentSlot);
  object->volume = 0;
}
VDK_GUEST_FUNCTION(kClearVolumeComponentSlot, ClearVolumeComponentSlot);

uint32_t GetVolumeComponentField18(VolumePtr volume) {
  vdk::guest::Enter(kGetVolumeComponentField18);
  return volume.Field(&VolumeComponent::field_18).address();
}
VDK_GUEST_FUNCTION(kGetVolumeComponentField18, GetVolumeComponentField18);

// The volume a node's object is in, 0 without one.
uint32_t GetObjectCurrentVolume(uint32_t node) {
  vdk::guest::Enter(kGetObjectCurrentVolume);
  const VolumePtr volume = VolumeOf(NodeObject(NodePtr(node)));
  return volume.address() == 0 ? 0 : uint32_t{volume->volume};
}
VDK_GUEST_FUNCTION(kGetObjectCurrentVolume, GetObjectCurrentVolume);

void SetVolumeSoundFocusNode(NodePtr node) {
  vdk::guest::Enter(kSetVolumeSoundFocusNode);
  *kVolumeSoundFocusNode = node.address();
}
VDK_GUEST_FUNCTION(kSetVolumeSoundFocusNode, SetVolumeSoundFocusNode);

void PlayVolumeEntrySounds(uint32_t from, uint32_t to) {
  vdk::guest::Enter(kPlayVolumeEntrySounds);
  const vdk::GuestPtr<VolumeDescriptor> descriptor(vdk::GuestPtr<LevelVolume>(to)->descriptor);
  vdk::GuestPtr<VolumeEntrySound> entry(descriptor->first_entry_sound);
  const uint32_t count = descriptor->entry_sound_count;
  // Exactly count entries; a chain that ends sooner ends the walk there.
  for (uint32_t i = 0; i < count && entry.address() != 0; ++i) {
    if (entry->from == from || entry->from == 0) {
      sound::api::kPlaySoundEvent(-1, -1, *kSoundEventEmitterKey, entry->event, 0, 0);
    }
    entry = vdk::GuestPtr<VolumeEntrySound>(entry->next);
  }
}
VDK_GUEST_FUNCTION(kPlayVolumeEntrySounds, PlayVolumeEntrySounds);

void ReleaseVolumeLinks(ObjectPtr object, int32_t event) {
  vdk::guest::Enter(kReleaseVolumeLinks);
  if (!ComponentPresent(object, kKindVolume)) return;
  if (event < 1 || event > 5) return;
  const vdk::GuestPtr<DescriptorComponent> descriptor(object->descriptor);
  if (descriptor.address() == 0 || descriptor->node == 0) return;
  kReleaseNodeLinks(descriptor->node);
}
VDK_GUEST_FUNCTION(kReleaseVolumeLinks, ReleaseVolumeLinks);

void SetVolumeFollowNode(NodePtr node, NodePtr follow) {
  vdk::guest::Enter(kSetVolumeFollowNode);
  const ObjectPtr object = NodeObject(node);
  const VolumePtr volume = VolumeOf(object);
  if (volume.address() == 0) return;  // no component to follow with
  volume->follow_node = follow.address();
  if (follow.address() == 0) PlaceFromAnimation(node, object, volume);
}
VDK_GUEST_FUNCTION(kSetVolumeFollowNode, SetVolumeFollowNode);

void ResetVolumeComponent(ObjectPtr object, uint32_t mode) {
  vdk::guest::Enter(kResetVolumeComponent);
  const PhaseScope phase(object);
  if (!ComponentPresent(object, kKindVolume)) return;
  // A component word of the level data that names no whole component in the game's memory:
  // nothing to reset.
  const VolumePtr volume = VolumeOf(object);
  if (volume.address() == 0) return;
  const NodePtr node(vdk::GuestPtr<DescriptorComponent>(object->descriptor)->node);
  switch (mode) {
    case 1:
      volume->volume = 0;
      [[fallthrough]];
    case 2:
    case 3:
    case 4:
      if (node.address() == 0) return;
      volume->follow_node = 0;
      PlaceFromAnimation(node, object, volume);
      return;
    case 5: {
      if (node.address() == 0) return;
      volume->follow_node = 0;
      kEnterVolume(volume->volume, node.address());
      render::scene_driver::kSetVolumeListNodeOwner(volume->list_node, node.address());
      CopyPosition(volume.Field(&VolumeComponent::last_position), WorldPosition(node));
      const LightPtr light(object->light);
      if (light.address() != 0) {
        render::scene_driver::kSetLightListNodeOwner(light->list_node, light->light);
      }
      return;
    }
    default:
      return;
  }
}
VDK_GUEST_FUNCTION(kResetVolumeComponent, ResetVolumeComponent);

namespace {

struct AxisRows {
  Vector3 x;
  Vector3 y;
  Vector3 z;
};
struct ProbePoints {
  Vector3 from;
  Vector3 to;
  vdk::be_u32 volume;
};

// The volume the object's position says it is in: probed a fixed distance along the object's Z
// axis from its last and its current world position, starting from the current volume.
uint32_t TrackedVolume(NodePtr node, VolumePtr volume) {
  vdk::guest::StackLocal<AxisRows> axes;
  vdk::guest::StackLocal<ProbePoints> probe;
  transform::GetTransformAxes(node->global, axes.ptr().Field(&AxisRows::x),
                              axes.ptr().Field(&AxisRows::y), axes.ptr().Field(&AxisRows::z));
  const float offset = *image::kImageFloat5D9C;
  const Vector3& z = axes->z;
  const Vector3& last = volume->last_position;
  const Vector3& world = *WorldPosition(node);
  const float sx = z.x * offset;
  const float sy = z.y * offset;
  const float sz = z.z * offset;
  probe->from.x = last.x + sx;
  probe->from.y = last.y + sy;
  probe->from.z = last.z + sz;
  probe->to.x = world.x + sx;
  probe->to.y = world.y + sy;
  probe->to.z = world.z + sz;
  probe->volume = volume->volume;
  render::scene_driver::kTrackVolumeForPoint(probe.ptr().Field(&ProbePoints::from),
                                             probe.ptr().Field(&ProbePoints::to),
                                             probe.ptr().Field(&ProbePoints::volume));
  return probe->volume;
}

// Whether the node moves under the volume root when its object changes volume.
bool MovesToVolumeRoot(ObjectPtr object, NodePtr node, uint32_t volume) {
  if (kIsObjectKeptOnTeardown(object) != 0) return false;
  if (kIsObjectFlagged(node.address()) != 0) return false;  // held by an attachment
  const vdk::GuestPtr<VolumeDescriptor> descriptor(vdk::GuestPtr<LevelVolume>(volume)->descriptor);
  return descriptor->keep_parent != 1;
}

}  // namespace

void UpdateObjectVolume(NodePtr node) {
  vdk::guest::Enter(kUpdateObjectVolume);
  const ObjectPtr object = NodeObject(node);
  const VolumePtr volume = VolumeOf(object);
  if (volume.address() == 0) return;  // nothing to track
  const uint32_t old = volume->volume;
  uint32_t candidate = old;
  if (volume->follow_node != 0) {
    const NodePtr follow(volume->follow_node);
    const VolumePtr followed = VolumeOf(ObjectPtr(follow->owner));
    candidate = followed.address() == 0 ? 0 : uint32_t{followed->volume};
  } else {
    candidate = TrackedVolume(node, volume);
  }
  // A followed object without a volume gives no volume to change to: the object keeps its own.
  if (candidate != old && candidate != 0) {
    if (node.address() == *kVolumeSoundFocusNode) PlayVolumeEntrySounds(old, candidate);
    volume->volume = candidate;
    if (MovesToVolumeRoot(object, node, candidate)) {
      const vdk::GuestPtr<DescriptorComponent> descriptor(object->descriptor);
      scene::kUnlinkNode(node);
      const NodePtr root(*kInactiveRootNode);
      if (descriptor->first_child == 0) {
        AppendChildNode(root, node);
      } else {
        PrependChildNode(root, node);
      }
      kStatePlaced.Set(descriptor->flags, false);
    }
    kEnterVolume(candidate, node.address());
    if (kHasRecordForNode(node.address()) != 0) {
      kResetUnsharedLinkedObjects(node.address(), candidate, old);
    }
  }
  CopyPosition(volume.Field(&VolumeComponent::last_position), WorldPosition(node));
}
VDK_GUEST_FUNCTION(kUpdateObjectVolume, UpdateObjectVolume);

}  // namespace tavo::engine::objects
