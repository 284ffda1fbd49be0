// Restarting the level from its start or from a checkpoint: the restart transforms of the two
// distinguished objects kept in the engine state, then engine mode 8 so that the level loop
// sets the objects up again.
#include <cstddef>
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/game/engine_state_records.h"
#include "engine/game/game_api.h"
#include "engine/game/game_records.h"
#include "engine/objects/lists/engine_lists_records.h"
#include "engine/objects/objects_kinds_records.h"
#include "engine/objects/objects_pool_api.h"
#include "engine/transform/saved_values_api.h"
#include "engine/transform/transform_api.h"
#include "sound/api/sound_api.h"

namespace tavo::engine::objects {

namespace {

using vdk::guest::At;
using Word = vdk::be_u32;

constexpr uint32_t kRestartTransformA =
    engine::game::EngineStateField<transform::Transform>(
        offsetof(engine::game::EngineStateBlock, saved_focus_transform))
        .address();
constexpr uint32_t kRestartTransformB =
    engine::game::EngineStateField<transform::Transform>(
        offsetof(engine::game::EngineStateBlock, saved_reference_transform))
        .address();
constexpr uint32_t kRestartValid =
    engine::game::EngineStateField<vdk::be_u8>(
        offsetof(engine::game::EngineStateBlock, focus_transforms_saved))
        .address();
constexpr uint32_t kSecondDistinguishedNode = game::kFocusRecord.address();
constexpr uint8_t kModeSetUpAgain = 8;
// The saved-value tag of an object's placement (its animation component's +0x18).
constexpr uint32_t kPlacementTag = 50;
constexpr uint32_t kPlacementOffset = 0x18;

void CopyTransform(uint32_t destination, uint32_t source) {
  At<transform::Transform>(destination) = At<transform::Transform>(source);
}

// The saved placement of the node's object, 0 when the node, its object, its animation
// component or the saved entry is missing.
uint32_t SavedPlacement(uint32_t node) {
  if (node == 0) return 0;
  const uint32_t object = At<Word>(node + 4);
  if (object == 0) return 0;
  const uint32_t animation = At<Word>(object);
  if (animation == 0) return 0;
  return transform::kFindSavedValue(animation + kPlacementOffset, kPlacementTag);
}

// Restart transform = the saved placement; then the checkpoint's global transform becomes the
// saved placement. Without a saved entry nothing is copied and the flag is left alone.
void KeepRestartTransform(uint32_t node, uint32_t restart, uint32_t checkpoint) {
  const uint32_t saved = SavedPlacement(node);
  if (saved == 0) return;
  CopyTransform(restart, saved);
  if (checkpoint != 0) CopyTransform(saved, At<Word>(checkpoint + 36));
  At<vdk::be_u8>(kRestartValid) = 1;
}

}  // namespace

void RestartLevel() {
  vdk::guest::Enter(kRestartLevel);
  transform::kSetTransformIdentity(transform::TransformPtr(kRestartTransformA));
  transform::kSetTransformIdentity(transform::TransformPtr(kRestartTransformB));
  At<vdk::be_u8>(kRestartValid) = 0;
  sound::api::kStopAllSoundsAndFlush();
  game::kSetEngineMode(kModeSetUpAgain);
}
VDK_GUEST_FUNCTION(kRestartLevel, RestartLevel);

void RestartFromCheckpoint(uint32_t x, uint32_t y) {
  vdk::guest::Enter(kRestartFromCheckpoint);
  At<vdk::be_u8>(kRestartValid) = 0;
  const uint32_t record = *kDistinguishedRecords;
  if (record != 0) {
    KeepRestartTransform(vdk::GuestPtr<DistinguishedRecord>(record)->node, kRestartTransformA, x);
  }
  KeepRestartTransform(At<Word>(kSecondDistinguishedNode), kRestartTransformB, y);
  sound::api::kStopSoundInstance(*kDeactivationSoundCode);
  game::kSetEngineMode(kModeSetUpAgain);
}
VDK_GUEST_FUNCTION(kRestartFromCheckpoint, RestartFromCheckpoint);

}  // namespace tavo::engine::objects
