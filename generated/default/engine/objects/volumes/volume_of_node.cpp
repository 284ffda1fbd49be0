// The volume node a game object stands in, read from its node.
#include "engine/objects/objects_api.h"

namespace tavo::engine::objects {

uint32_t GetHandleSceneNode(uint32_t node) {
  vdk::guest::Enter<"GetHandleSceneNode">();
  const NodePtr at(node);
  if (at->owner_kind != scene::kOwnerGameObject) return 0;
  const VolumePtr component = HeldVolumeComponent(ObjectPtr(at->owner));
  return component.address() == 0 ? 0 : uint32_t{component->volume};
}

}  // namespace tavo::engine::objects
