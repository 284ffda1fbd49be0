// The bounded walks of the lists and seam-link chains that level data builds.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/game/game_api.h"
#include "render/scene_driver/scene_frame_api.h"
#include "render/scene_driver/volumes/volumes_api.h"

namespace tavo::render::scene_driver::frame {

// How a cell whose next word points to itself is met: handled and then the end, or the end
// before it is handled.
enum class SelfLinked : uint8_t { kHandledLast, kEndsBefore };

// Calls fn(item) for each cell from first, following the next words; a null next ends the walk,
// and so does the walk bound (a list from level data may loop). A cell whose item is null names
// no light or object and is passed over.
template <typename Fn>
void ForEachCell(uint32_t first, SelfLinked self_linked, Fn&& fn) {
  uint32_t cell = first;
  for (uint32_t steps = 0; cell != 0 && steps < kMaxListWalk; ++steps) {
    const vdk::GuestPtr<ListCell> at(cell);
    const uint32_t next = at->next.get().address();
    if (next == cell && self_linked == SelfLinked::kEndsBefore) return;
    if (const uint32_t item = at->item; item != 0) fn(item);
    if (next == cell) return;
    cell = next;
  }
}

// Calls fn(child) for each child of node (first child, then next siblings), bounded like the
// list walks.
template <typename Fn>
void ForEachChild(SceneNodePtr node, Fn&& fn) {
  SceneNodePtr child = node->first_child.get();
  for (uint32_t steps = 0; child.address() != 0 && steps < kMaxListWalk; ++steps) {
    fn(child);
    child = child->next_sibling.get();
  }
}

// At most this many links of one chain are followed.
inline constexpr uint32_t kMaxSeamLinks = 256;

// The links of the seam chain of a volume node's volume in order, at most limit of them: a null
// link ends the chain, and so does a link already listed (a chain that loops), and a link whose
// next points to itself either ends the chain before it is listed or is listed last.
inline std::vector<vdk::GuestPtr<SeamLink>> SeamChain(SceneNodePtr volume_node, uint32_t limit,
                                                      SelfLinked self_linked) {
  std::vector<vdk::GuestPtr<SeamLink>> links;
  limit = std::min(limit, kMaxSeamLinks);
  vdk::GuestPtr<SeamLink> link(GetVolumeFirstSeamLink(volume_node));
  while (link.address() != 0 && links.size() < limit) {
    if (std::find(links.begin(), links.end(), link) != links.end()) break;
    const vdk::GuestPtr<SeamLink> next = link->link_next.get();
    if (next == link && self_linked == SelfLinked::kEndsBefore) break;
    links.push_back(link);
    if (next == link) break;
    link = next;
  }
  return links;
}

// Non-zero while the loading screen runs: the loading-screen byte, which the level-data load sets
// and the script that ends the loading screen clears (the game layer's IsLevelDataLoading).
inline uint8_t LoadingScreenActive() { return engine::game::kIsLevelDataLoading(); }

inline vdk::GuestPtr<Volume> VolumeOf(SceneNodePtr node) { return vdk::GuestPtr<Volume>(node->owner); }

// True for a volume node that holds a Volume: a seam link from level data may name no node, or a
// node without one, and such a link leads nowhere.
inline bool HoldsVolume(SceneNodePtr node) { return node.address() != 0 && node->owner != 0; }

}  // namespace tavo::render::scene_driver::frame
