// The channel nodes of an animated object: one scene node per channel that the current frame uses,
// hung under its parent channel's node (the object node for a root channel).
#include <array>

#include <vdk/guest/guest.h>

#include "engine/game/game_api.h"
#include "engine/objects/objects_api.h"
#include "engine/objects/objects_services_api.h"
#include "engine/scene/scene_api.h"
#include "motion/animation/clips/clips_records.h"
#include "motion/animation/evaluation/channel_nodes_api.h"
#include "motion/animation/channel_nodes_internal.h"
#include "motion/animation/animation_api.h"
#include "motion/animation/evaluation/evaluation_records.h"
#include "motion/animation/state/state_records.h"

namespace tavo::motion::animation {
namespace channels {

void ReleaseChannelSceneNode(vdk::be_u32& cell) {
  const uint32_t node = cell;
  if (node == 0) return;
  engine::scene::kUnlinkNode(NodePtr(node));
  kFreeAnimationSceneNode(node);
  cell = 0;
}

bool WouldCloseLoop(NodePtr parent, NodePtr child) {
  // Deeper than the pool's nodes plus the object's own chain: no tree of the game is.
  constexpr uint32_t kMaxChain = 4096;
  NodePtr above = parent;
  for (uint32_t level = 0; above; ++level, above = above->parent) {
    if (level == kMaxChain || above == child) return true;
  }
  return false;
}

}  // namespace channels

namespace {

using namespace channels;

// Channel entries name channels by a byte: at most this many can be active.
constexpr uint32_t kMaxActiveChannels = 256;

// The scene node a channel hangs under: its parent channel's node (made on demand), or the object
// node for a root channel. A parent that would put the channel below itself is refused for the
// object node.
uint32_t ParentSceneNodeOf(ChannelNodePtr channel, uint32_t object_node) {
  const ChannelNodePtr parent(uint32_t{channel->parent});
  uint32_t parent_node = object_node;
  if (parent.address() != 0) {
    if (parent->node == 0u) parent->node = kAllocAnimationSceneNode();
    parent_node = parent->node;
  }
  if (parent_node != object_node && WouldCloseLoop(NodePtr(parent_node), NodePtr(channel->node)))
    return object_node;
  return parent_node;
}

void HangChannel(ChannelNodePtr channel, uint32_t object_node) {
  kAppendChildSceneNode(ParentSceneNodeOf(channel, object_node), channel->node);
}

// Sets each pair's child link to its parent channel node; pairs naming a channel beyond the
// object's channel nodes are skipped.
void LinkParentPairs(StatePtr state, uint32_t pairs, uint32_t count, bool clear) {
  const uint32_t channels = state->channel_node_count;
  const vdk::GuestPtr<ParentPair> pair(pairs);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t child = pair[i].child;
    const uint32_t parent = pair[i].parent;
    if (child >= channels) continue;
    if (clear) {
      ChannelNodeAt(state, child)->parent = 0u;
    } else if (parent < channels) {
      ChannelNodeAt(state, child)->parent = ChannelNodeAt(state, parent).address();
    }
  }
}

// The index of a channel node of the array, or kMaxActiveChannels for an address that is not one
// of the first kMaxActiveChannels nodes.
uint32_t IndexOf(StatePtr state, uint32_t node) {
  const uint32_t base = state->channel_nodes;
  const uint32_t offset = node - base;
  if (node < base || offset % sizeof(ChannelNode) != 0) return kMaxActiveChannels;
  const uint32_t index = offset / sizeof(ChannelNode);
  return index < state->channel_node_count && index < kMaxActiveChannels ? index
                                                                          : kMaxActiveChannels;
}

}  // namespace

void UpdateChannelNodes(uint32_t node, uint32_t clip_address, uint32_t frame) {
  vdk::guest::Enter(kUpdateChannelNodes);
  const vdk::GuestPtr<AnimationClip> clip(clip_address);
  if (clip->frame_count == 0u) return;
  const StatePtr state = StateOf(node);
  const uint32_t old_pairs = state->parent_pairs;
  kDecodeFrameSample(node, state.Field(&AnimationState::frame), vdk::GuestPtr<AnimationClip>{clip_address},
                     frame);

  if (state->channel_nodes == 0u) {
    const bool persistent =
        engine::objects::kIsPersistentObject(engine::objects::ObjectPtr(GameObjectOrZero(node))) != 0;
    if (persistent) engine::game::kEnterMemoryPhase0();
    vdk::guest::StackLocal<vdk::be_u32> cell;
    engine::objects::kAllocateChannelTable(cell.ptr(),
                                           static_cast<int32_t>(uint32_t{state->channel_node_count}));
    if (persistent) engine::game::kEnterMemoryPhase1();
    state->first_active_channel = 0u;
    state->channel_nodes = *cell;
  }
  if (state->channel_nodes == 0u) return;  // the allocation failed: nothing to hang

  const uint32_t new_pairs = state->frame.parent_pairs;
  const bool changed = new_pairs != old_pairs;
  if (changed) {
    if (old_pairs != 0) LinkParentPairs(state, old_pairs, state->parent_pair_count, true);
    state->parent_pairs = new_pairs;
    state->parent_pair_count = static_cast<uint16_t>(uint32_t{state->frame.parent_pair_count});
    LinkParentPairs(state, new_pairs, state->frame.parent_pair_count, false);
  }

  // Merge the frame's entries (ascending channel order) with the active list (ascending node
  // order). Entries from the bank may repeat a channel or come out of order: a channel already
  // placed in this merge, or still ahead in the list, is not activated again, so the list never
  // closes a loop.
  const uint32_t channel_count = state->channel_node_count;
  // The entry array holds the capacity the object layer gave it: a clip naming more entries (or
  // an object without the array) reads and clears no more than that.
  const vdk::GuestPtr<ChannelEntry> entries(uint32_t{state->frame.channel_entries});
  const uint32_t capacity = entries.address() == 0 ? 0 : uint32_t{state->channel_entry_capacity};
  const uint32_t entry_count =
      clip->channel_count < capacity ? uint32_t{clip->channel_count} : capacity;
  std::array<uint8_t, kMaxActiveChannels> ahead{};
  std::array<uint8_t, kMaxActiveChannels> placed{};
  uint32_t listed = 0;
  for (uint32_t n = state->first_active_channel; n != 0 && listed < kMaxActiveChannels; ++listed) {
    const uint32_t i = IndexOf(state, n);
    if (i == kMaxActiveChannels || ahead[i]) break;
    ahead[i] = 1;
    n = ChannelNodePtr(n)->next_active;
  }

  auto entry_node = [&](uint32_t e) -> uint32_t {
    if (e >= entry_count) return 0;
    const uint8_t index = entries[e].channel;
    if (index == kNoChannel) return 0;
    return index < channel_count ? ChannelNodeAt(state, index).address() : ~0u;
  };

  vdk::be_u32* link = &state->first_active_channel;
  uint32_t n = *link;
  // Every step removes a listed node, keeps one or consumes an entry.
  const uint32_t max_steps = listed + entry_count + 1;
  uint32_t e = 0;
  for (uint32_t step = 0; step < max_steps; ++step) {
    const uint32_t index_n = n == 0 ? kMaxActiveChannels : IndexOf(state, n);
    if (n != 0 && (index_n == kMaxActiveChannels || !ahead[index_n])) {
      *link = 0u;  // the list runs off the array or back on itself: end it here
      n = 0;
    }
    uint32_t c = entry_node(e);
    if (c == ~0u) {  // a channel beyond the object's channel nodes
      ++e;
      continue;
    }
    if (c == 0 && n == 0) break;
    if (c == 0 || (n != 0 && c > n)) {
      const ChannelNodePtr gone(n);
      ReleaseChannelSceneNode(gone->second_node);
      ReleaseChannelSceneNode(gone->node);
      ahead[index_n] = 0;
      n = gone->next_active;
      *link = n;
      continue;
    }
    const ChannelNodePtr channel(c);
    if (c == n) {
      if (changed) HangChannel(channel, node);
      ahead[index_n] = 0;
      placed[index_n] = 1;
      link = &channel->next_active;
      n = *link;
      ++e;
      continue;
    }
    const uint32_t index_c = IndexOf(state, c);
    if (index_c == kMaxActiveChannels || placed[index_c] || ahead[index_c]) {
      ++e;
      continue;
    }
    if (channel->node == 0u) channel->node = kAllocAnimationSceneNode();
    HangChannel(channel, node);
    channel->next_active = n;
    *link = c;
    link = &channel->next_active;
    placed[index_c] = 1;
    ++e;
  }

  for (uint32_t i = 0; i < entry_count; ++i) entries[i].updated = 0;
}
VDK_GUEST_FUNCTION(kUpdateChannelNodes, UpdateChannelNodes);

}  // namespace tavo::motion::animation
