// The volume node a game object stands in, read from its node.
#include "engine/objects/objects_api.h"

namespace tavo::engine::objects {

uint32_t GetHandleSceneNode(uint32_t node) {
  vdk::guest::Enter<"GetHandleSceneNode">();
  const NodePtr at(node);
  if (at->owner_kind != scene::kOwnerGameObject) return 0;
  return ObjectVolumeNode(ObjectPtr(at->owner));
}

}  // namespace tavo::engine::objects
