// The sound banks the world's game objects brought with them, unloaded when their sectors go.
// The world's node list and the objects are level data: the walk is bounded and skips nodes
// without an object or a descriptor.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/objects/objects_pool_api.h"
#include "engine/objects/objects_records.h"
#include "engine/objects/objects_kinds_records.h"
#include "engine/objects/objects_services_api.h"
#include "engine/scene/scene_records.h"
#include "resource/level/level_api.h"
#include "sound/api/sound_api.h"

namespace tavo::resource::level {

namespace {

// The descriptor's flag byte +57: bit 1, the object brought sound banks.
constexpr uint32_t kDescriptorBankFlags = 57;
constexpr uint8_t kBroughtSoundBanks = 0x02;
// Nodes visited at most: more than a world holds, so a looping list ends.
constexpr uint32_t kMaxNodeWalk = 0x100000;

}  // namespace

void UnloadObjectSoundBanks() {
  vdk::guest::Enter<"UnloadObjectSoundBanks">();
  const engine::scene::NodePtr root(*engine::objects::kWorldRootNode);
  if (!root) return;
  engine::scene::NodePtr node = root->first_child.get();
  for (uint32_t steps = 0; node && steps < kMaxNodeWalk; ++steps) {
    if (node->owner_kind == engine::scene::kOwnerGameObject && node->owner != 0) {
      const vdk::GuestPtr<engine::objects::GameObject> object(node->owner);
      const uint32_t descriptor = object->descriptor;
      if (descriptor != 0 &&
          (vdk::guest::At<vdk::be_u8>(descriptor + kDescriptorBankFlags) & kBroughtSoundBanks) != 0) {
        const uint32_t position =
            vdk::guest::At<engine::objects::DescriptorComponent>(descriptor).instance_id;
        const uint8_t index = engine::objects::kGetLevelListCAttribute(position);
        if (engine::objects::kObjectKindSetContains(index) != 0)
          sound::api::kUnloadSoundBank(FormatNumberedName(index));
      }
    }
    node = node->next_sibling.get();
  }
}

}  // namespace tavo::resource::level
