// Taking an object's channels down when it stops animating, and handing the object's opacity to
// its channel scene nodes.
#include <array>

#include <vdk/guest/guest.h>

#include "engine/memory/memory_api.h"
#include "engine/objects/objects_kinds_api.h"
#include "engine/scene/scene_blend_api.h"
#include "motion/animation/actions/action_control_records.h"
#include "motion/animation/clips/clips_records.h"
#include "motion/animation/evaluation/channel_nodes_api.h"
#include "motion/animation/channel_nodes_internal.h"
#include "motion/animation/evaluation/evaluation_records.h"
#include "motion/animation/state/state_records.h"

namespace tavo::motion::animation {
namespace {

using namespace channels;

// A channel scene node that keeps its own opacity; the node's full-opacity bit.
constexpr uint32_t kKeepsOwnOpacity = 0x10000;
constexpr uint32_t kFullOpacity = 0x08;

// Channel entries name channels by a byte: no other channel node is ever active.
constexpr uint32_t kMaxActiveChannels = 256;

// Calls visit(channel, index) for each node of the active list, in list order. The walk ends at a
// link that leaves the channel node array or comes back to a node already visited.
template <typename Visit>
void ForEachActiveChannel(StatePtr state, Visit visit) {
  const uint32_t base = state->channel_nodes;
  const uint32_t count = state->channel_node_count;
  std::array<uint8_t, kMaxActiveChannels> seen{};
  for (uint32_t n = state->first_active_channel; n != 0;) {
    const uint32_t offset = n - base;
    const uint32_t index = offset / sizeof(ChannelNode);
    if (n < base || offset % sizeof(ChannelNode) != 0 || index >= count ||
        index >= kMaxActiveChannels || seen[index] != 0)
      return;
    seen[index] = 1;
    const ChannelNodePtr channel(n);
    n = channel->next_active;  // read before the visit changes the node
    visit(channel, index);
  }
}

}  // namespace

void ReleaseAnimationChannels(uint32_t node, uint32_t object) {
  vdk::guest::Enter(kReleaseAnimationChannels);
  if (object == 0) return;
  const StatePtr state(uint32_t{vdk::guest::At<vdk::be_u32>(object)});
  if (state.address() == 0) return;
  const vdk::GuestPtr<AnimationAction> action(uint32_t{state->current_action});
  const uint32_t clip = action.address() == 0 ? 0 : uint32_t{action->clip};
  const bool binds_nodes = clip != 0 && vdk::GuestPtr<AnimationClip>(clip)->first_clip_pair != 0u;

  if (state->channel_nodes != 0u && state->first_active_channel != 0u) {
    ForEachActiveChannel(state, [&](ChannelNodePtr channel, uint32_t index) {
      if (node != 0 && binds_nodes)
        engine::scene::kStopModelBlend(NodePtr(node), static_cast<uint16_t>(index));
      ReleaseChannelSceneNode(channel->second_node);
      ReleaseChannelSceneNode(channel->node);
    });
  }
  state->single_frame_loop = 0;
  if (state->channel_nodes != 0u)
    engine::memory::kEngineFree(state.Field(&AnimationState::channel_nodes), 1);
  state->channel_nodes = 0u;
  state->first_active_channel = 0u;
  engine::objects::kReleaseAnimationChannelBuffer(
      engine::objects::kinds::AnimationRef(state.address()));
  // The decoded frame is forgotten, so the next evaluation decodes again.
  state->frame.clip = 0u;
  if (state->frame.root_rotation != 0u)
    engine::memory::kEngineFree(state.Field(&AnimationState::frame).Field(&FrameSample::root_rotation), 1);
  state->parent_pairs = 0u;
  state->parent_pair_count = 0;
  state->restart_mark = 1;
}
VDK_GUEST_FUNCTION(kReleaseAnimationChannels, ReleaseAnimationChannels);

void ReleaseClipNodeAttachments(uint32_t node) {
  vdk::guest::Enter<"ReleaseClipNodeAttachments">();
  const StatePtr state = StateOf(node);
  if (state.address() == 0) return;
  const vdk::GuestPtr<AnimationAction> action(uint32_t{state->current_action});
  if (action.address() == 0 || action->clip == 0u) return;
  const vdk::GuestPtr<AnimationClip> clip(uint32_t{action->clip});
  const vdk::GuestPtr<ChannelEntry> entries(uint32_t{state->frame.channel_entries});
  if (clip->first_clip_pair == 0u || entries.address() == 0) return;
  // The entry array holds the capacity the object layer gave it: no more entries are read.
  const uint32_t count = clip->channel_count < state->channel_entry_capacity
                             ? uint32_t{clip->channel_count}
                             : uint32_t{state->channel_entry_capacity};
  for (uint32_t i = 0; i < count; ++i)
    engine::scene::kStopModelBlend(NodePtr(node), entries[i].channel);
}

void PropagateNodeLevel(uint32_t node) {
  vdk::guest::Enter(kPropagateNodeLevel);
  const NodePtr object_node(node);
  const StatePtr state = StateOf(node);
  if (state.address() == 0 || state->channel_nodes == 0u) return;
  const uint32_t opacity = object_node.Field(&SceneNode::opacity).As<vdk::be_u32>()->get();
  const bool full = (uint32_t{object_node->category_mask} & kFullOpacity) != 0;
  ForEachActiveChannel(state, [&](ChannelNodePtr channel, uint32_t) {
    const NodePtr part(uint32_t{channel->node});
    if (part.address() == 0 || (uint32_t{part->flags} & kKeepsOwnOpacity) != 0) return;
    *part.Field(&SceneNode::opacity).As<vdk::be_u32>() = opacity;
    if (full) part->category_mask = uint32_t{part->category_mask} | kFullOpacity;
  });
}
VDK_GUEST_FUNCTION(kPropagateNodeLevel, PropagateNodeLevel);

}  // namespace tavo::motion::animation
