// The game object model: the entries other subsystems call.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

#include "engine/scene/scene_records.h"

namespace tavo::engine::objects {

// 1 when the word +4 of the node's owner (for a game object: its object info) is not 0.
inline constexpr vdk::guest::Entry<0x82125328, uint32_t(vdk::GuestPtr<scene::SceneNode> node)>
    kObjectHasInstance;

}  // namespace tavo::engine::objects
