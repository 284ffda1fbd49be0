// The object model's helpers shared by its files.
#pragma once

#include <cstdint>

#include "engine/objects/objects_records.h"
#include "engine/scene/scene_records.h"

namespace tavo::engine::objects {

// The word of the kind of an object; 0 for a null object.
uint32_t ComponentOf(vdk::GuestPtr<GameObject> object, ComponentKind kind);
// The game object a node carries (owner kind 2), else a null pointer.
vdk::GuestPtr<GameObject> NodeObject(vdk::GuestPtr<scene::SceneNode> node);

}  // namespace tavo::engine::objects
