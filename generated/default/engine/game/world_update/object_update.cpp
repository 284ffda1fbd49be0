// The frame step of one game object and the out-of-range bit of its descriptor.
#include <cmath>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>

#include "engine/game/boot/boot_engine_records.h"
#include "engine/game/engine_state_records.h"
#include "engine/game/game_api.h"
#include "engine/game/game_records.h"
#include "engine/game/world_update/game_state_update_records.h"
#include "engine/game/world_update/object_nodes_internal.h"
#include "engine/objects/objects_api.h"
#include "engine/objects/objects_component_records.h"
#include "engine/objects/objects_kinds_api.h"
#include "engine/objects/objects_pool_api.h"
#include "engine/objects/objects_records.h"
#include "engine/objects/objects_services_api.h"
#include "engine/objects/objects_services_records.h"
#include "motion/animation/animation_api.h"
#include "motion/animation/state/state_records.h"
#include "motion/camera/camera_records.h"

namespace tavo::engine::game {
namespace {

using namespace object_nodes;
using vdk::guest::At;
using AnimationPtr = vdk::GuestPtr<objects::AnimationComponent>;


// Behaviour flag word bits the update tests.
inline constexpr uint32_t kNotAnimatedWithChildren = 0x00002000;
inline constexpr uint32_t kSuppressedGroupA = 0x00000800;
inline constexpr uint32_t kSuppressedGroupAPartners = 0x00001001;
inline constexpr uint32_t kNotAnimatedOutOfRange = 0x00040000;
inline constexpr uint32_t kAlwaysAnimated = 0x00800000;

// The current animation's frame count: a 16-bit word of the animation record.
inline constexpr uint32_t kAnimationFrameCountOffset = 0x50;
// The body record's flag of the saved block that keeps a permanent object from following while
// the follow check is 1.
inline constexpr uint16_t kBodyHoldsFollow = 0x40;
inline constexpr uint8_t kFollowCheckActive = 1;
// Both flag words of the follow record carry it when the follow depends on the countdown byte.
inline constexpr uint32_t kFollowGated = 0x02;

// The current animation (the animation state's data word), 0 when there is none.
uint32_t CurrentAnimation(AnimationPtr ctl) {
  const vdk::GuestPtr<motion::animation::AnimationState> state(ctl->state);
  return state ? uint32_t{state->word_84} : 0;
}

bool AnimationSuppressed(NodePtr node, DescriptorPtr desc, AnimationPtr ctl) {
  const uint32_t flags = desc->behaviour_flags;
  if (CurrentAnimation(ctl) == 0) return true;
  if ((flags & kNotAnimatedWithChildren) != 0 && node->child_count > 0) return true;
  if ((flags & kSuppressedGroupA) != 0 && (flags & kSuppressedGroupAPartners) != 0) return true;
  return (flags & kNotAnimatedOutOfRange) != 0 && (desc->flags & kOutOfRange) != 0;
}

// Advances and evaluates the object's animation as its controller asks.
void AnimateObjectStep(NodePtr node, DescriptorPtr desc, AnimationPtr ctl) {
  const bool suppressed = AnimationSuppressed(node, desc, ctl);
  const vdk::GuestPtr<objects::AttachmentRecord> attached(ctl->advance_held);
  if (suppressed && !attached && (desc->behaviour_flags & kAlwaysAnimated) == 0) return;
  const uint32_t forced = suppressed && !attached ? 1 : 0;

  const uint32_t advanced = motion::animation::kAdvanceObjectAnimation(node.address());
  if (attached && attached->active != 0) objects::kCheckAttachmentRelease(attached);
  const bool reached_end = (advanced & 1) != 0 && ctl->byte_154 == 0;
  if (ctl->word_190 > 0 || !(ctl->active != 0 || reached_end)) {
    if (ctl->active != 0) {
      const uint32_t animation = CurrentAnimation(ctl);
      if (animation != 0) {
        const uint16_t frames = At<vdk::be_u16>(animation + kAnimationFrameCountOffset);
        ctl->frame_value = static_cast<float>(static_cast<uint16_t>(frames - 1));
      }
    }
    motion::animation::kEvaluateObjectAnimation(node.address(), forced, 0);
  } else {
    motion::animation::kAdvanceAnimationFrame(node.address());
  }
}

bool IsPermanentObject(NodePtr node) {
  return motion::animation::kRefTargetFlagSet(node.address()) != 0;
}

// The saved block of the body record holds flag 0x40.
bool BodyHoldsFollow(ObjectPtr object) {
  const vdk::GuestPtr<objects::ObjectStateRecord> body(object->object_state);
  if (!body) return false;
  const vdk::GuestPtr<objects::ObjectStateBlock> block(body->saved_block);
  return block && (block->half_70 & kBodyHoldsFollow) != 0;
}

// 0 when the follow record asks the object to stay (both flag words gated, countdown set).
bool MayFollow(ObjectPtr object) {
  if (object->motion_link == 0) return true;
  // A link or record word of the level data that names no whole link or record in the game's
  // memory is no follow record.
  if (!vdk::guest::Holds<vdk::be_u32>(object->motion_link)) return true;
  const uint32_t record = At<vdk::be_u32>(object->motion_link);
  if (!motion::camera::MotionRecordInMemory(record)) return true;
  const vdk::GuestPtr<motion::camera::MotionRecord> follow(record);
  if ((follow->state_flags & kFollowGated) == 0 || (follow->behaviour_flags & kFollowGated) == 0)
    return true;
  return follow->countdown == 0;
}

// The object takes the first player's sector and is filed there (nothing without a player
// object or when the player is in no sector: filing into sector 0 would write the member list
// of a volume read from address 0).
void FollowFirstPlayerSector(NodePtr node, ObjectPtr object) {
  const ObjectPtr player = ObjectOf(FirstPlayerObject());
  if (!player) return;
  const uint32_t sector = objects::ObjectVolumeNode(player);
  if (sector == 0) return;
  if (const objects::VolumePtr link = objects::HeldVolumeComponent(object)) link->volume = sector;
  objects::kEnterVolume(sector, node.address());
}

// The world position of a node: its global transform's translation row.
bool WorldPosition(NodePtr node, float (&out)[3]) {
  const vdk::GuestPtr<transform::Transform> global = node->global;
  if (!global) return false;
  const auto row = transform::TranslationRowOf(transform::MatrixOf(global));
  out[0] = row->x;
  out[1] = row->y;
  out[2] = row->z;
  return true;
}

// A player object keeps the node in range; q is the node's world position (none: only the first
// two tests hold).
bool KeepsInRange(NodePtr player, NodePtr node, const float (&q)[3], bool has_position,
                  float range) {
  const DescriptorPtr player_desc = DescriptorOf(player);
  if (player_desc && (player_desc->flags & kPlayerKeepsAllInRange) != 0) return true;
  if (player == node) return true;
  float p[3];
  if (!has_position || !WorldPosition(player, p)) return false;
  const float distance = std::fabs(p[0] - q[0]) + std::fabs(p[1] - q[1]) + std::fabs(p[2] - q[2]);
  return distance < range;
}

}  // namespace

void UpdateObject(uint32_t node_address) {
  vdk::guest::Enter(kUpdateObject);
  const NodePtr node(node_address);
  const ObjectPtr object = ObjectOf(node);
  if (!object) return;
  const DescriptorPtr desc(object->descriptor);
  // An object without a descriptor has nothing to stamp (the walks never pass one).
  if (!desc) return;
  desc->frame_word = uint32_t{*kFrameCounter};

  if (*kSectorFollowFlag != 0 && objects::kHasRecordForNode(node_address) != 0) return;

  if (*kSequenceState == kSequencePlaying) {
    motion::animation::kReadTrackedNodeRecord(node_address);
  } else {
    const AnimationPtr ctl(object->animation);
    if (ctl) {
      AnimateObjectStep(node, desc, ctl);
      objects::kUpdateObjectBehaviour(node);
      if (object->descriptor == 0) return;
    }
  }

  objects::kUpdateLightComponent(node);

  if (*kSectorFollowFlag != 0 && IsPermanentObject(node)) {
    FollowFirstPlayerSector(node, object);
    return;
  }
  if ((node->flags & scene::kNodeFlagMarked) != 0) return;
  if (*kScriptEngineByte == kFollowCheckActive && IsPermanentObject(node) &&
      BodyHoldsFollow(object))
    return;
  const bool follow = MayFollow(object);
  // The level-transition flag, as kIsLevelTransitionActive answers it.
  if (*kLevelTransitionFlag == 0 && follow) objects::kUpdateObjectVolume(node);
}
VDK_GUEST_FUNCTION(kUpdateObject, UpdateObject);

void UpdatePlayerRangeFlag(uint32_t node_address) {
  vdk::guest::Enter(kUpdatePlayerRangeFlag);
  const NodePtr node(node_address);
  const DescriptorPtr desc = DescriptorOf(node);
  if (!desc) return;
  desc->flags = desc->flags | kOutOfRange;
  const float range = static_cast<float>(uint8_t{desc->byte_37});
  float position[3];
  const bool has_position = WorldPosition(node, position);
  // At most one record per player view: a chain from level data may loop.
  PlayerRecordPtr record(*kFirstPlayerRecord);
  for (uint32_t k = 0; record && k < kPlayerViewSlots;
       ++k, record = PlayerRecordPtr(record->next)) {
    const NodePtr player(record->node);
    if (!player) continue;
    if (KeepsInRange(player, node, position, has_position, range)) {
      desc->flags = desc->flags & ~kOutOfRange;
      return;
    }
  }
}
VDK_GUEST_FUNCTION(kUpdatePlayerRangeFlag, UpdatePlayerRangeFlag);

}  // namespace tavo::engine::game
