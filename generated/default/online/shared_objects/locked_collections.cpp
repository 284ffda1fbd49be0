#include "online/shared_objects/locked_collections.h"

#include <cstdlib>

namespace tavo::online::shared_objects {

[[gnu::weak]] void LockedListRemoveAll(uint32_t list, uint32_t object) { std::abort(); }
[[gnu::weak]] bool LockedListTakeAndRelease(uint32_t list, uint32_t object) { std::abort(); }
[[gnu::weak]] void ObjectPointerSetReleaseAll(uint32_t set) { std::abort(); }

}  // namespace tavo::online::shared_objects
