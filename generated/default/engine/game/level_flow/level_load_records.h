// Globals of the level-load step: the transform snapshot table, the saved level root, the
// player-sector table, the start sound and the words a level load clears.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "engine/game/level_flow/world_sequencing_records.h"
#include "engine/objects/objects_records.h"
#include "engine/scene/scene_records.h"
#include "engine/transform/transform_records.h"
#include "script/builtins/view/screen_records.h"

namespace tavo::engine::game {

// One recorded node: the node (0: an empty entry) and a copy of its local transform.
struct TransformSnapshotEntry {
  vdk::be_ptr<scene::SceneNode> node;
  transform::Transform local;
};
VDK_RECORD_SIZE(TransformSnapshotEntry, 88);
VDK_RECORD_OFFSET(TransformSnapshotEntry, local, 4);

// The snapshot of the level scene's local transforms taken at load (300 entries) and its count.
inline constexpr uint32_t kTransformSnapshotSlots = 300;
inline constexpr vdk::GuestPtr<TransformSnapshotEntry> kTransformSnapshotTable{0x82BFF820};
inline constexpr vdk::GuestPtr<vdk::be_u32> kTransformSnapshotCount{0x82875AD0};

// The copy of the level scene root taken at load; 0 after the unload.
inline constexpr vdk::GuestPtr<vdk::be_ptr<scene::SceneNode>> kSavedLevelRoot{0x82875ACC};

// The sector of each player at the last sector pass (four words).
inline constexpr uint32_t kPlayerSectorSlots = 4;
inline constexpr vdk::GuestPtr<vdk::be_u32> kPlayerSectorTable{0x82C06080};

// The level start sound: the flag (non-zero: a level start plays it; written by the level-data
// loader), its sound event and its sound category word.
inline constexpr vdk::GuestPtr<vdk::be_u8> kStartSoundFlag{0x82875AC9};
inline constexpr vdk::GuestPtr<vdk::be_u32> kStartSoundEvent{0x82C05F44};
inline constexpr auto kStartSoundCategory = objects::kSoundEventEmitterKey;

// Texts of the console image: the level name the front end resets itself for, and the suffix
// appended to the renderer data path for the second channel pair.
inline constexpr auto kReferenceLevelName = kSpecialLevelAReplacement;
inline constexpr uint32_t kRendererPathSuffix = 0x82005410;

// Words every level load clears, and the renderer word its per-level step receives.
inline constexpr auto kLevelLoadClearByte = script::builtins::kSceneColourSavedFlag;
inline constexpr vdk::GuestPtr<vdk::be_u32> kLevelLoadClearWord{0x82AABB18};
inline constexpr vdk::GuestPtr<vdk::be_u32> kLevelLoadClearWord2{0x82836E20};
inline constexpr vdk::GuestPtr<vdk::be_u32> kRendererLevelWord{0x82C42198};

// The camera-cell pointer of a secondary view record (the word at +0x68 of the record).
inline constexpr uint32_t kViewRecordCameraCellOffset = 0x68;

}  // namespace tavo::engine::game
