// Helpers the channel-node, deformation and evaluation files of this folder share.
#pragma once

#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/scene/scene_records.h"
#include "motion/animation/evaluation/evaluation_records.h"
#include "motion/animation/state/state_records.h"

namespace tavo::motion::animation::channels {

using engine::scene::SceneNode;
using NodePtr = vdk::GuestPtr<SceneNode>;
using StatePtr = vdk::GuestPtr<AnimationState>;
using ChannelNodePtr = vdk::GuestPtr<ChannelNode>;

// The object node's type word for a game object.
inline constexpr uint32_t kGameObjectNode = 2;

// The game object of an object node (its word +4).
inline uint32_t ObjectOf(uint32_t node) { return NodePtr(node)->owner; }
// The game object when the node is a game-object node, else 0 (the persistence tests' argument).
inline uint32_t GameObjectOrZero(uint32_t node) {
  return NodePtr(node)->owner_kind == kGameObjectNode ? ObjectOf(node) : 0;
}
// The animation state of an object node (word +0 of its game object).
inline StatePtr StateOf(uint32_t node) {
  return StatePtr(uint32_t{vdk::guest::At<vdk::be_u32>(ObjectOf(node))});
}

// Channel node i of the state's array (no bound check: callers check against the count).
inline ChannelNodePtr ChannelNodeAt(StatePtr state, uint32_t i) {
  return ChannelNodePtr(uint32_t{state->channel_nodes}) + i;
}

// Unlinks the scene node from its parent and siblings, returns it to the animation pool and
// clears the cell that held it; nothing for an empty cell.
void ReleaseChannelSceneNode(vdk::be_u32& cell);

// True when linking child under parent would close a loop (parent is child or lies below it), or
// parent's chain is longer than any real tree.
bool WouldCloseLoop(NodePtr parent, NodePtr child);

}  // namespace tavo::motion::animation::channels

namespace tavo::motion::animation {

// The deformation routines as plain calls inside this folder (their entries in
// deformation_api.h).
void GetChannelDeformEntries(uint32_t channel, uint32_t out);
void DeformChannelMesh(uint32_t mesh, int32_t vertex_count, uint32_t channel, uint32_t entries,
                       uint32_t skeleton, uint32_t normals);
void RecomputeDeformedNormals(uint32_t mesh, uint32_t moved);

}  // namespace tavo::motion::animation
