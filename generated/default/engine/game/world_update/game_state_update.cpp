// The game-state update callback: advances the game world by one frame before anything is drawn.
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>

#include "engine/game/boot/boot_engine_records.h"
#include "engine/game/game_api.h"
#include "engine/game/game_records.h"
#include "engine/game/world_update/game_state_update_records.h"
#include "engine/game/world_update/sector_activation_internal.h"
#include "engine/game/world_update/sector_activation_records.h"
#include "engine/objects/objects_api.h"
#include "engine/objects/objects_component_records.h"
#include "engine/objects/objects_pool_api.h"
#include "engine/scene/scene_api.h"
#include "engine/transform/transform_api.h"
#include "image_constants.h"
#include "motion/animation/animation_api.h"
#include "motion/camera/camera_records.h"
#include "render/geometry/geometry_api.h"
#include "sound/api/sound_api.h"

namespace tavo::engine::game {
namespace {

using namespace sectors;
using objects::ObjectStateBlock;
using objects::ObjectStateRecord;
using transform::Transform;

// Anchor hold-off: bit 0x20 of the camera object's node flags.
inline constexpr vdk::Lsb0Bit<uint32_t, 5> kAnchorHoldOff;
static_assert(kAnchorHoldOff.kMask == 0x20);
// Bit 0x40 of the flag word of the saved state block (the follow check's hold-off).
inline constexpr vdk::Lsb0Bit<uint16_t, 6> kFollowHoldOff;
static_assert(kFollowHoldOff.kMask == 0x40);
// Flag 0x02 of the motion record's behaviour and state words.
inline constexpr vdk::Lsb0Bit<uint32_t, 1> kMotionFlag2;
static_assert(kMotionFlag2.kMask == 0x02);

// The anchor header, when it is there and its anchor is in force.
vdk::GuestPtr<AnchorHeader> AnchorInForce() {
  const uint32_t header = *kAnchorHeader;
  if (!vdk::guest::Holds<AnchorHeader>(header)) return vdk::GuestPtr<AnchorHeader>{0};
  const vdk::GuestPtr<AnchorHeader> anchor{header};
  return anchor->bound_node != 0 ? anchor : vdk::GuestPtr<AnchorHeader>{0};
}

// The object's state record (+0x10), or null.
vdk::GuestPtr<ObjectStateRecord> StateRecordOf(vdk::GuestPtr<GameObject> object) {
  if (!object) return vdk::GuestPtr<ObjectStateRecord>{0};
  const uint32_t record = object->object_state;
  return vdk::guest::Holds<ObjectStateRecord>(record) ? vdk::GuestPtr<ObjectStateRecord>{record}
                                                      : vdk::GuestPtr<ObjectStateRecord>{0};
}

vdk::GuestPtr<ObjectStateBlock> BlockAt(uint32_t block) {
  return vdk::guest::Holds<ObjectStateBlock>(block) ? vdk::GuestPtr<ObjectStateBlock>{block}
                                                    : vdk::GuestPtr<ObjectStateBlock>{0};
}

// The mirror factor of a state block: its parameter 23 (+0x5C).
inline constexpr int kMirrorFactor = 23;

// The camera object's node placed by the anchor: its global transform = the anchor transform
// followed by the fixed turn diag(c1, c1, c3, c3) (with the image's -1 and 1: a half turn about
// the z axis). A negative anchor x scale is first mirrored into the two state blocks of the
// camera object and reset to 1.
void RunAnchorTransform(uint32_t node0) {
  const auto anchor = AnchorInForce();
  const auto node = NodeAt(node0);
  if (!node || !anchor) return;
  const float c0 = *image::kZero;
  const float c1 = *image::kMinusOne;
  const float c3 = *image::kOne;
  vdk::guest::StackLocal<Transform> turn;
  turn->kind = transform::kKindRotation;
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) {
      turn->matrix.m[4 * row + column] = row != column ? c0 : row < 2 ? c1 : c3;
    }
  }
  turn->extra[0] = c3;
  turn->extra[1] = c3;
  turn->extra[2] = c3;
  turn->extra[3] = c0;
  const float x_scale = anchor->transform.extra[0];
  if (x_scale < c0) {
    const auto state = StateRecordOf(ObjectOfNode(node0));
    if (state) {
      for (const uint32_t block : {uint32_t{state->current_block}, uint32_t{state->saved_block}}) {
        const auto target = BlockAt(block);
        if (target) target->parameters[kMirrorFactor] = -x_scale;
      }
    }
    anchor->transform.extra[0] = c3;
  }
  const uint32_t global = node->global.get().address();
  if (!vdk::guest::Holds<Transform>(global)) return;
  transform::kMultiplyTransforms(
      transform::TransformPtr{global},
      transform::TransformPtr{anchor.address() +
                              static_cast<uint32_t>(offsetof(AnchorHeader, transform))},
      transform::TransformPtr{turn.address()});
}

// Whether the camera object may follow: not while its motion record has flag 0x02 in both its
// state and behaviour words and a countdown running.
bool FollowAllowed(vdk::GuestPtr<GameObject> object) {
  if (!object) return true;
  const uint32_t cell = object->motion_link;
  if (!vdk::guest::Holds<objects::MotionLink>(cell)) return true;
  const uint32_t record = vdk::guest::At<objects::MotionLink>(cell).record;
  using motion::camera::MotionRecord;
  if (!vdk::guest::HoldsBytes(record, offsetof(MotionRecord, countdown) + 1)) return true;
  const auto& motion = vdk::guest::At<MotionRecord>(record);
  if (!kMotionFlag2.Get(motion.state_flags)) return true;
  if (!kMotionFlag2.Get(motion.behaviour_flags)) return true;
  return motion.countdown == 0;
}

// The follow step of the first view's camera object: it takes over the first player's sector
// (with the sector-follow flag, for a permanent object), or follows its object into the sector it
// is in now. Without a first player there is no sector to take over; a camera object whose
// object cannot be read does not follow.
void RunFollowStep(uint32_t node0) {
  const auto node = NodeAt(node0);
  if (!node || HasUnreadableObject(node0)) return;
  const auto object = ObjectOfNode(node0);
  if (*kSectorFollowFlag != 0 && motion::animation::kRefTargetFlagSet(node0) != 0) {
    const uint32_t head = *kPlayerRecordChain;
    if (!vdk::guest::Holds<PlayerRecord>(head) || !object) return;
    const uint32_t sector =
        objects::ObjectVolumeNode(ObjectOfNode(vdk::guest::At<PlayerRecord>(head).node));
    const objects::VolumePtr cell = objects::HeldVolumeComponent(object);
    if (!cell) return;
    cell->volume = sector;
    objects::kEnterVolume(sector, node0);
    return;
  }
  if (kAnchorHoldOff.Get(node->flags)) return;
  if (motion::animation::kRefTargetFlagSet(node0) != 0 &&
      *EngineStateField<vdk::be_u8>(offsetof(EngineStateBlock, follow_check)) == 1) {
    const auto state = StateRecordOf(object);
    const auto saved = state ? BlockAt(state->saved_block) : vdk::GuestPtr<ObjectStateBlock>{0};
    if (saved && kFollowHoldOff.Get(saved->half_70)) return;
  }
  const bool allowed = FollowAllowed(object);
  if (kIsLevelTransitionActive() == 0 && allowed) {
    objects::kUpdateObjectVolume(scene::NodePtr{node0});
  }
}

// The focus of the world update: the follow target of the camera object's current state block
// (+0x68), and the translation row of its global transform; 0 and 0 when a link is missing.
struct Focus {
  uint32_t node = 0;
  uint32_t position = 0;
};

Focus FocusOf(uint32_t node0) {
  Focus focus;
  const auto state = StateRecordOf(ObjectOfNode(node0));
  const auto block = state ? BlockAt(state->current_block) : vdk::GuestPtr<ObjectStateBlock>{0};
  if (!block) return focus;
  focus.node = block->target_node;
  const auto target = NodeAt(focus.node);
  if (!target) return focus;
  const uint32_t global = target->global.get().address();
  if (global != 0) {
    focus.position =
        transform::TranslationRowOf(transform::MatrixOf(transform::TransformPtr{global}))
            .address();
  }
  return focus;
}

}  // namespace

// Mended: without a first player record the pending-object hand-over does nothing; without a
// camera object in view slot 0 the world update, the anchor and the follow step are skipped.
void GameStateUpdate() {
  vdk::guest::Enter(kGameStateUpdate);
  motion::animation::kClearFrameRecordCache();
  sound::api::kUpdateSoundEngine();
  if (kIsGamePaused() != 0) {
    const uint32_t node0 = motion::animation::kGetViewSlotObject(0);
    if (node0 != 0) RunAnchorTransform(node0);
    return;
  }
  scene::kAdvanceTransformStamp();
  const uint32_t head = *kPlayerRecordChain;
  if (vdk::guest::Holds<PlayerRecord>(head)) {
    auto& player = vdk::guest::At<PlayerRecord>(head);
    const uint32_t pending = player.pending_node;
    if (pending != 0) {
      player.node = pending;
      player.pending_node = 0;
    }
  }
  kUpdateSectorActivation();
  if (*kSequenceState == kSequencePlaying) {
    objects::kClearFreePoolNodeLinks();
  } else if (kIsLevelTransitionActive() == 0) {
    objects::kEndFinishedDynamicObjects();
  }
  scene::kResetTransformStack();
  if (*kSequenceState == kSequencePlaying) {
    if (motion::animation::kRunEventTrackFrame() == 0) return;
  } else {
    const uint32_t node0 = motion::animation::kGetViewSlotObject(0);
    if (NodeAt(node0)) {
      const Focus focus = FocusOf(node0);
      const uint32_t root = GlobalRoot();
      kPrepareObjectTree(root);
      kUpdateObjectTree(root, focus.node, focus.position);
      if (AnchorInForce()) {
        RunAnchorTransform(node0);
        RunFollowStep(node0);
      }
    }
  }
  if (!AnchorInForce()) motion::animation::kUpdateViewSlots();
  const uint32_t last_frame_ms =
      *EngineStateField<vdk::be_u32>(offsetof(EngineStateBlock, last_frame_ms));
  render::geometry::kAdvanceMaterialClock(static_cast<float>(last_frame_ms));
}
VDK_GUEST_FUNCTION(kGameStateUpdate, GameStateUpdate);

}  // namespace tavo::engine::game
