// Globals of the seamless level transition: the roots and state words the level-data loader
// stages for the next level, the transition sector id and the list mark.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "engine/scene/scene_records.h"

namespace tavo::engine::game {

// The staged roots of the next level (the staged global root is objects::kLoadingTreeRoot,
// 0x82C05F48).
inline constexpr vdk::GuestPtr<vdk::be_ptr<scene::SceneNode>> kStagedLevelObjectRoot{0x82C06068};
inline constexpr vdk::GuestPtr<vdk::be_ptr<scene::SceneNode>> kStagedLevelSceneRoot{0x82C0606C};
inline constexpr vdk::GuestPtr<vdk::be_ptr<scene::SceneNode>> kStagedDormantRoot{0x82C06074};
// The players' sector words, cleared on commit, are the level load's kPlayerSectorTable
// (kPlayerSectorSlots words).
// The +0x198 word of the old level's current sector record, kept for the look-ups.
inline constexpr vdk::GuestPtr<vdk::be_u32> kTransitionSectorId{0x82BFE254};
// The element of the state block's list at +0x1B50 at which the commit cuts that list.
inline constexpr vdk::GuestPtr<vdk::be_u32> kTransitionListMark{0x82BFE064};
// Staged words: the state block's +0x1B54, the player record list header (+0x600 first, +0x604
// last, +0x608 count) and +0x5D8.
inline constexpr vdk::GuestPtr<vdk::be_u32> kStagedNamedRecordList{0x82BFE06C};
inline constexpr vdk::GuestPtr<vdk::be_u32> kStagedPlayerRecords{0x82BFE070};  // three words
inline constexpr vdk::GuestPtr<vdk::be_u32> kStagedViewParameterRecords{0x82BFE07C};

// The owner kind (a node's first word) of a sector's anchor child (object nodes are
// scene::kOwnerGameObject).
inline constexpr uint32_t kAnchorNodeKind = 0x20;

}  // namespace tavo::engine::game
