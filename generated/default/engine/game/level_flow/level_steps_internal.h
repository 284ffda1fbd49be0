// Helpers the level load, set-up, restart and unload steps share: bounded walks of scene trees
// and sibling lists, the focus node, the player-sector table, the start sound and the snapshot
// restore.
#pragma once

#include <cstdint>
#include <vector>

#include <vdk/guest/be.h>
#include <vdk/guest/held.h>
#include <vdk/guest/pointer.h>

#include "engine/game/level_flow/level_load_api.h"
#include "engine/scene/scene_records.h"

namespace tavo::engine::game {

// Tells the level-step observer, if any, that the step has ended.
void NotifyLevelStep(LevelStep step);

// Level data may hold cycles and links to memory that holds no node: every walk stops after this
// many visits, a sibling list also stops at a node that names itself as its next or at a link
// whose node does not lie whole in committed memory, and a node that names itself as its first
// child is walked as a leaf.
inline constexpr uint32_t kLevelWalkLimit = 1u << 16;

// Calls visit(node) for the node and then, in order, for each descendant (first child at +8,
// next sibling at +20), the node's siblings excluded. Answers the number of nodes visited.
template <typename Visit>
uint32_t WalkSceneSubtree(uint32_t root, Visit&& visit) {
  if (root == 0) return 0;
  uint32_t visited = 0;
  // Each stack entry is the next node to visit at its depth.
  std::vector<uint32_t> pending{root};
  bool at_root = true;
  while (!pending.empty() && visited < kLevelWalkLimit) {
    const uint32_t node = pending.back();
    // A link naming memory that holds no node ends its sibling list there.
    if (!vdk::guest::Holds<scene::SceneNode>(node)) {
      pending.pop_back();
      at_root = false;
      continue;
    }
    const vdk::GuestPtr<scene::SceneNode> record{node};
    visit(node);
    ++visited;
    const uint32_t next = at_root ? 0 : record->next_sibling.get().address();
    at_root = false;
    if (next == 0 || next == node) {
      pending.pop_back();
    } else {
      pending.back() = next;
    }
    // A node naming itself as its first child has no children: following it would spend the
    // whole walk on that node and never reach its siblings.
    const uint32_t child = record->first_child.get().address();
    if (child != 0 && child != node) pending.push_back(child);
  }
  return visited;
}

// Calls visit(child) for each child of the parent, reading the next sibling before the visit.
template <typename Visit>
void WalkChildNodes(uint32_t parent, Visit&& visit) {
  if (!vdk::guest::Holds<scene::SceneNode>(parent)) return;
  uint32_t node = vdk::GuestPtr<scene::SceneNode>{parent}->first_child.get().address();
  for (uint32_t steps = 0; vdk::guest::Holds<scene::SceneNode>(node) && steps < kLevelWalkLimit;
       ++steps) {
    const uint32_t next = vdk::GuestPtr<scene::SceneNode>{node}->next_sibling.get().address();
    visit(node);
    if (next == node) break;
    node = next;
  }
}

// The set-up step (also reached through kSetUpLevelObjects).
void SetUpLevelObjects();

// Over the node's subtree: mask word |= 0xEE7FFFFF (also reached through kSetSubtreeMaskBits).
void SetSubtreeMaskBits(uint32_t node);

// The focus node: the current object of the first player record; 0 without a player record.
uint32_t LevelFocusNode();
// Zeroes the four words of the player-sector table.
void ClearPlayerSectorTable();
// Plays the level start sound with the event, in the start sound's category.
void PlayLevelStartSound(uint32_t event);
// Puts the snapshot's local transforms back and recomputes the global transforms, in table order.
void RestoreSnapshotTransforms();

}  // namespace tavo::engine::game
