// The model blends an object's decoded channels drive, stopped when its pose is put back.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/objects/objects_records.h"
#include "engine/scene/scene_blend_api.h"
#include "engine/scene/scene_records.h"
#include "motion/animation/actions/action_control_records.h"
#include "motion/animation/clips/clips_records.h"
#include "motion/animation/placement/node_placement_api.h"
#include "motion/animation/state/state_records.h"

namespace tavo::motion::animation {

// The entries are as many as the current clip's channel entries, never more than the entry
// array holds; a missing object, state, action, clip or entry array stops nothing.
void RefreshPoseDependentsA(uint32_t node) {
  vdk::guest::Enter(kRefreshPoseDependentsA);
  using vdk::guest::At;
  const uint32_t object = At<engine::scene::SceneNode>(node).owner;
  if (object == 0) return;
  const uint32_t state = At<engine::objects::GameObject>(object).animation;
  if (state == 0) return;
  const AnimationState& a = At<AnimationState>(state);
  const uint32_t action = a.current_action;
  const uint32_t entries = a.frame.channel_entries;
  if (action == 0 || entries == 0) return;
  const uint32_t clip = At<AnimationAction>(action).clip;
  if (clip == 0) return;
  const uint32_t listed = At<AnimationClip>(clip).channel_count;
  const uint32_t capacity = a.channel_entry_capacity;
  const uint32_t count = listed < capacity ? listed : capacity;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t channel = At<ChannelEntry>(entries + sizeof(ChannelEntry) * i).channel;
    engine::scene::kStopModelBlend(engine::scene::NodePtr(node), channel);
  }
}
VDK_GUEST_FUNCTION(kRefreshPoseDependentsA, RefreshPoseDependentsA);

}  // namespace tavo::motion::animation
