// Globals of the level's set-up, restart and unload steps: the kept-node table, the kept
// transforms, the restart sound, the level hook words and the split-view byte.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "engine/game/level_flow/persistent_objects_records.h"
#include "engine/objects/objects_pool_records.h"
#include "engine/scene/scene_records.h"
#include "engine/transform/transform_records.h"
#include "sound/api/sound_categories_records.h"

namespace tavo::engine::game {

// Scene nodes that the unload step re-attaches to the global root when objects carry over: the
// count word and the node words. The table ends where the next global begins.
inline constexpr vdk::GuestPtr<vdk::be_u32> kKeptNodeCount{0x82B3CD98};
inline constexpr vdk::GuestPtr<vdk::be_ptr<scene::SceneNode>> kKeptNodes{0x82C9CB20};
inline constexpr uint32_t kKeptNodeSlots = (0x82CA0740 - 0x82C9CB20) / 4;

// The focus and reference nodes' transforms copied at a carry-over unload.
inline constexpr vdk::GuestPtr<transform::Transform> kKeptFocusGlobalTransform{0x82BFE1A0};
inline constexpr vdk::GuestPtr<transform::Transform> kKeptFocusLocalTransform{0x82BFE140};
inline constexpr vdk::GuestPtr<transform::Transform> kKeptReferenceGlobalTransform{0x82BFE0E0};
inline constexpr vdk::GuestPtr<transform::Transform> kKeptReferenceLocalTransform{0x82BFE080};

// The sound instance the restart step stops (the first of the image's sound words).
inline constexpr auto kRestartSoundInstance = sound::api::kSoundCategoryWords;

// The level hook: while the gate word is 0 the set-up step calls the function whose guest
// address the target word holds.
inline constexpr auto kLevelHookGate = kFallbackGateWord;
inline constexpr vdk::GuestPtr<vdk::be_u32> kLevelHookTarget{0x82836E34};

// The split-view byte the front end sets; the restart step reads and clears it.
inline constexpr auto kSplitViewByte = kViewCycleCounter;

// A word the unload step clears.
inline constexpr vdk::GuestPtr<vdk::be_u32> kUnloadClearWord{0x82B13D8C};

// The engine's object-entry list: the word holding the first entry; an entry holds the next at
// +0 and its object at +16.
inline constexpr vdk::GuestPtr<vdk::be_u32> kObjectEntryListFirst{objects::kTemplateListHeader};
inline constexpr uint32_t kObjectEntryNextOffset = 0;
inline constexpr uint32_t kObjectEntryObjectOffset = 16;

}  // namespace tavo::engine::game
