// The per-object animation evaluator: at the end of an action it plays the clip again while
// repetitions are left, else starts the follow-up action (a transition's landing frame, the event
// countdowns, the rate, the repetitions), then advances the secondary tracks, brings the channel
// nodes in line with the frame, evaluates the channel keys, applies the poses, passes the main
// clip's and the tracks' events and advances the time.
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/ppc/fpu.h>

#include "engine/game/game_api.h"
#include "engine/memory/memory_api.h"
#include "engine/objects/lists/engine_lists_records.h"
#include "engine/objects/objects_api.h"
#include "engine/objects/objects_component_api.h"
#include "engine/objects/objects_kinds_api.h"
#include "engine/objects/objects_kinds_records.h"
#include "engine/objects/objects_pool_api.h"
#include "engine/objects/objects_services_api.h"
#include "engine/objects/objects_sound_records.h"
#include "engine/objects/objects_zones_api.h"
#include "engine/scene/scene_api.h"
#include "motion/animation/actions/action_control_records.h"
#include "motion/animation/animation_state_access.h"
#include "motion/animation/clips/clips_records.h"
#include "motion/animation/evaluation/channel_nodes_api.h"
#include "motion/animation/channel_nodes_internal.h"
#include "motion/animation/animation_api.h"
#include "motion/animation/evaluation/secondary_tracks_api.h"
#include "motion/animation/state/state_records.h"

namespace tavo::motion::animation {

void UpdateChannelNodes(uint32_t node, uint32_t clip, uint32_t frame);

namespace {

using namespace channels;
using ClipPtr = vdk::GuestPtr<AnimationClip>;
using ActionPtr = vdk::GuestPtr<AnimationAction>;


// Milliseconds to seconds and back.
inline constexpr auto& kMillisecondsToSeconds = image::kImageFloat5DA0;
inline constexpr auto& kSecondsToMilliseconds = image::kImageFloat5DA8;

uint32_t FrameOf(float position) {
  return static_cast<uint32_t>(vdk::ppc::ConvertToInt32TowardZero(position)) & 0xFFFF;
}

// Memory phase 0 around an allocation or release of a persistent object's.
template <typename Body>
void InPersistentPhase(uint32_t node, Body body) {
  const bool persistent =
      engine::objects::kIsPersistentObject(engine::objects::ObjectPtr(GameObjectOrZero(node))) != 0 &&
      engine::game::kIsMemoryPhase0() == 0;
  if (persistent) engine::game::kEnterMemoryPhase0();
  body();
  if (persistent) engine::game::kEnterMemoryPhase1();
}

// position - the largest whole multiple of count at or below it, as the clip wrap computes it.
float WrapPosition(float t, uint32_t count) {
  const uint32_t n = static_cast<uint32_t>(vdk::ppc::ConvertToInt64TowardZero(t));
  const uint32_t r = count == 0 ? n : n % count;
  return static_cast<float>(static_cast<float>(r) + t) - static_cast<float>(n);
}

// A clip with repetitions left plays again: the position wraps its overshoot (or the fixed step)
// into the clip, a repetition is used up, and the start time moves so that the clock goes on from
// the new position.
void LoopClip(const StatePtr& state, uint32_t count) {
  float t;
  if (*kFixedStepMode == 0u) {
    const uint32_t ticks =
        static_cast<uint32_t>(int32_t{state->overshoot}) * uint32_t{state->frame_rate};
    t = static_cast<float>(static_cast<float>(ticks) * float{*kMillisecondsToSeconds});
  } else {
    t = float{state->position} + float{*image::kOne};
  }
  state->hold = static_cast<uint8_t>(uint8_t{state->hold} - 1);
  state->previous_position = -1.0f;
  state->position = WrapPosition(t, count);
  const uint32_t rate = state->frame_rate;
  if (rate == 0) return;  // a stopped clip keeps its start time (no rate to divide by)
  const float s =
      static_cast<float>(float{state->position} * *kSecondsToMilliseconds) / static_cast<float>(rate);
  const int32_t start = static_cast<int32_t>(*engine::objects::kEngineClock -
                                             static_cast<uint32_t>(vdk::ppc::ConvertToInt32TowardZero(s)));
  state->start_time = start < 0 ? 0u : static_cast<uint32_t>(start);
}

}  // namespace

uint32_t EvaluateObjectAnimation(uint32_t node, uint32_t skip_pose, uint32_t skip_events) {
  vdk::guest::Enter(kEvaluateObjectAnimation);
  const StatePtr state = StateOf(node);
  ActionPtr current(uint32_t{state->current_action});
  if (current.address() == 0) return 0;
  if (current->clip == 0u) {
    kAdvanceAnimationTime(node);
    if (current.address() != state->target_action) {
      state->current_action = uint32_t{state->target_action};
      engine::objects::kSyncChannelsToAnimation(node);
    }
    return 1;
  }

  ClipPtr clip(uint32_t{current->clip});
  const bool restart_requested = state->restart_mark == 1u;
  const uint32_t frame = FrameOf(state->position);
  const uint32_t follow_up = HeldActionOrNone(current->follow_up);
  // An action without a follow-up or repetitions left rests on its end until something else
  // starts.
  const bool loops = state->hold != 0 && !restart_requested;
  const bool at_end = frame == clip->frame_count && (follow_up != 0 || loops);
  if (at_end || restart_requested) {
    if (!restart_requested) {
      kFlushClipEvents(node);
    } else {
      const uint32_t requested = state->target_action;
      FireClipExitEvents(node, requested == 0 ? 0u : uint32_t{ActionPtr(requested)->clip}, 1);
    }
  }
  if (at_end && loops) {
    LoopClip(state, clip->frame_count);
  } else if (at_end || restart_requested) {
    if (!restart_requested) state->target_action = follow_up;
    const ActionPtr next(uint32_t{state->target_action});
    // Leaving the clip at its end for another one fires its exit events.
    if (next != current && !restart_requested) FireClipExitEvents(node, 0, 0);
    // An object that supplies the view anchor stops supplying it at every clip end.
    const uint32_t anchor = *engine::objects::kSequenceTable;
    if (anchor != 0 && vdk::guest::Holds<engine::objects::SequenceTable>(anchor)) {
      auto& table = vdk::guest::At<engine::objects::SequenceTable>(anchor);
      if (table.bound_node == node) table.bound_node = 0;
    }
    if (restart_requested) RemoveTracksOnRestart(node);
    const bool restart = next != current || restart_requested;
    float start_offset = *image::kZero;
    uint32_t speed = state->frame_rate;
    if (restart && next.address() != 0 && next->clip != 0u) {
      const ClipPtr next_clip(uint32_t{next->clip});
      InPersistentPhase(node, [&] {
        engine::objects::kReserveAnimationChannels(
            engine::objects::kinds::AnimationRef(state.address()), next_clip->channel_count);
      });
      state->frame.clip = 0u;
      if (clip->kind == kClipTransition && next != current) {
        InPersistentPhase(node, [&] {
          const uint32_t slot = engine::objects::kGetPoolRecord16(clip->id);
          start_offset = static_cast<float>(uint32_t{vdk::GuestPtr<TransitionSlot>(slot)->frame_b});
          kFreeTransitionClip(clip);
          vdk::guest::StackLocal<vdk::be_u32> cell;
          *cell = current.address();
          engine::memory::kEngineFree(cell.ptr(), 1);
        });
      }
      // The instances the clip spawned (the owner's blends the animation runs) are let go.
      engine::scene::kStopMode5BlendsOfOwner(node);
      state->current_action = next.address();
      engine::objects::kSyncChannelsToAnimation(node);
      current = next;
      clip = next_clip;
      const uint32_t start = skip_events == 0 ? FrameOf(state->start_frame) : 0;
      kStartClipEvents(node, start);
      speed = next->frame_rate;
      engine::objects::kSetAnimationRate(engine::objects::kinds::AnimationRef(state.address()),
                                         speed);
    }
    const uint32_t count = clip->frame_count;
    float t;
    if (*kFixedStepMode == 0u) {
      const uint32_t ticks = static_cast<uint32_t>(int32_t{state->overshoot}) * speed;
      t = vdk::ppc::Fmadd(static_cast<float>(ticks), *kMillisecondsToSeconds, start_offset);
    } else {
      t = float{state->position} + float{*image::kOne};
    }
    if (current->follow_up != 0u && t > *image::kZero) t = WrapPosition(t, count);
    if (!(t < static_cast<float>(count))) t = static_cast<float>(count) - float{*image::kOne};
    if (state->start_frame != *image::kZero) {
      // A start frame asked for (an action start or a frame set) wins; the timing is kept.
      state->position = state->start_frame;
      state->start_frame = 0.0f;
    } else {
      state->position = t;
      state->previous_position = -1.0f;
      const uint32_t rate = state->frame_rate;
      // A stopped object keeps its start time (the division has no rate to divide by).
      if (rate != 0) {
        const float s = static_cast<float>(start_offset * *kSecondsToMilliseconds) /
                        static_cast<float>(rate);
        // In 32 bits, a negative result (as a signed word) taken as 0: an overshoot below zero
        // (the fixed step passes the end before the clock does) moves the start time on.
        const int32_t start = static_cast<int32_t>(
            uint32_t{state->last_advance_time} -
            static_cast<uint32_t>(vdk::ppc::ConvertToInt64TowardZero(s)) -
            static_cast<uint32_t>(int32_t{state->overshoot}));
        state->start_time = start < 0 ? 0u : static_cast<uint32_t>(start);
      }
    }
    if (restart) state->single_frame_guard = 1;
    state->target_action = current.address();
    state->finished = 0;
    state->restart_mark = 0;
    state->hold = uint8_t{current->repeat_count};
  }

  AdvanceSecondaryTracks(node);
  if (skip_pose == 0) {
    const float position = state->position;
    UpdateChannelNodes(node, clip.address(), FrameOf(position));
    kEvaluateClipChannels(node, state.Field(&AnimationState::frame), clip, 0, 0,
                          state->channel_nodes, position);
    kApplyClipChannelNodes(node, clip, position);
  }
  if (skip_events == 0) UpdatePlayerEvents(node);
  UpdateSecondaryTrackEvents(node);
  // The root motion of the frames crossed since the position before the last advance (the object
  // layer's step, which accumulates the root rotation), then the time advance.
  engine::objects::kApplyAnimatedMotion(node, state->previous_position);
  kAdvanceAnimationTime(node);
  return 1;
}
VDK_GUEST_FUNCTION(kEvaluateObjectAnimation, EvaluateObjectAnimation);

void RefreshObjectAttachments(uint32_t node) {
  vdk::guest::Enter(kRefreshObjectAttachments);
  // Bit 0x2 of the object's type flags: its children follow its animation.
  constexpr uint32_t kChildrenFollow = 0x2;
  // Children of one node the walk visits at most (a sibling list from data can loop).
  constexpr uint32_t kMaxChildren = 4096;
  const NodePtr parent(node);
  if ((engine::objects::kGetNodeBehaviourFlags(parent) & kChildrenFollow) == 0) {
    if (parent->owner_kind != kGameObjectNode || StateOf(node)->frame.frame_extra_count == 0u) return;
  }
  NodePtr child = parent->first_child;
  for (uint32_t visited = 0; child && visited < kMaxChildren; ++visited) {
    child->parent = parent;
    engine::scene::kUpdateSubtreeTransforms(child);
    child = child->next_sibling;
  }
}
VDK_GUEST_FUNCTION(kRefreshObjectAttachments, RefreshObjectAttachments);

}  // namespace tavo::motion::animation
