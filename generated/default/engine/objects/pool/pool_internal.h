// What the pool's files share: the pool's slot arrays.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "engine/objects/objects_pool_api.h"
#include "engine/objects/objects_pool_records.h"
#include "engine/scene/scene_records.h"

namespace tavo::engine::objects {

// Bytes of one slot's row of component words.
inline constexpr uint32_t kPoolRowSize = kComponentKindCount * 4;

// The object's descriptor, a null pointer for a null object.
inline vdk::GuestPtr<DescriptorComponent> DescriptorOf(pool::ObjectRef object) {
  return vdk::GuestPtr<DescriptorComponent>(object ? static_cast<uint32_t>(object->descriptor)
                                                   : 0u);
}
// Slot i's scene node and owner word (callers keep i below the pool's count).
inline pool::NodeRef PoolSlotNode(uint32_t slot) {
  return pool::NodeRef(kObjectPool->nodes + sizeof(scene::SceneNode) * slot);
}
inline vdk::GuestPtr<vdk::be_u32> PoolSlotOwner(uint32_t slot) {
  return vdk::GuestPtr<vdk::be_u32>(kObjectPool->owners + 4 * slot);
}

}  // namespace tavo::engine::objects
