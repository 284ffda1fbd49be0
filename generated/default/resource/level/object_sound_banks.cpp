// The sound banks of the game objects under a root: loaded with the level (the level root's
// objects), unloaded when their sectors go (the world root's). The node lists and the objects are
// level data: the walk is bounded, ends at a node it cannot read and skips nodes without an
// object or a descriptor.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/game/game_records.h"
#include "engine/objects/lists/engine_lists_records.h"
#include "engine/objects/objects_pool_api.h"
#include "engine/objects/objects_records.h"
#include "engine/objects/objects_kinds_records.h"
#include "engine/objects/objects_services_api.h"
#include "engine/scene/scene_records.h"
#include "resource/level/level_api.h"
#include "resource/level/level_internal.h"
#include "sound/api/sound_api.h"

namespace tavo::resource::level {

namespace {

// The descriptor's flag byte +57: bit 0, the object's sound banks load with the level; bit 1,
// they unload with its sectors.
constexpr uint32_t kDescriptorBankFlags = 57;
constexpr uint8_t kLoadsSoundBanks = 0x01;
constexpr uint8_t kBroughtSoundBanks = 0x02;
// Nodes visited at most: more than a world holds, so a looping list ends.
constexpr uint32_t kMaxNodeWalk = 0x100000;

// The bank name (FormatNumberedName of its sound set) of every game object under the root whose
// descriptor has the flag, when its sound set is marked in the object kind set.
template <typename Action>
void ForEachObjectBank(engine::scene::NodePtr root, uint8_t flag, Action action) {
  if (!root || !Followable(root.address(), sizeof(engine::scene::SceneNode))) return;
  engine::scene::NodePtr node = root->first_child.get();
  for (uint32_t steps = 0; node && steps < kMaxNodeWalk; ++steps) {
    if (!Followable(node.address(), sizeof(engine::scene::SceneNode))) return;
    if (node->owner_kind == engine::scene::kOwnerGameObject && node->owner != 0 &&
        Followable(node->owner, sizeof(engine::objects::GameObject))) {
      const vdk::GuestPtr<engine::objects::GameObject> object(node->owner);
      const uint32_t descriptor = object->descriptor;
      if (descriptor != 0 && Followable(descriptor, kDescriptorBankFlags + 1) &&
          (vdk::guest::At<vdk::be_u8>(descriptor + kDescriptorBankFlags) & flag) != 0) {
        const uint32_t position =
            vdk::guest::At<engine::objects::DescriptorComponent>(descriptor).instance_id;
        const uint8_t index = engine::objects::kGetLevelListCAttribute(position);
        if (engine::objects::kObjectKindSetContains(index) != 0) action(FormatNumberedName(index));
      }
    }
    node = node->next_sibling.get();
  }
}

}  // namespace

void UnloadObjectSoundBanks() {
  vdk::guest::Enter<"UnloadObjectSoundBanks">();
  ForEachObjectBank(engine::scene::NodePtr(*engine::objects::kWorldRootNode), kBroughtSoundBanks,
                    [](uint32_t name) { sound::api::kUnloadSoundBank(name); });
}

void LoadObjectSoundBanks() {
  vdk::guest::Enter<"LoadObjectSoundBanks">();
  ForEachObjectBank(engine::scene::NodePtr(engine::game::kLevelSceneRoot->get().address()),
                    kLoadsSoundBanks,
                    [](uint32_t name) { sound::api::kLoadSoundBankList(name); });
}

}  // namespace tavo::resource::level
