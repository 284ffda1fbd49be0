/*
 * Supplies weak fallbacks for the locked object set's functions, each of which aborts the process.
 * The linker prefers the ordinary definitions in master_lock/locked_object_set.cpp when they are
 * linked in, so a signature changed there must change here too or the fallback is no longer
 * replaced.
 */
#include "online/serialisation/locked_object_set.h"

#include <cstdlib>

namespace tavo::online::serialisation {

[[gnu::weak]] uint32_t LockedObjectSetTable() { std::abort(); }
[[gnu::weak]] uint32_t ConstructLockedObjectSet(uint32_t set, uint32_t owns) { std::abort(); }
[[gnu::weak]] void ClearLockedObjectSet(uint32_t set, bool delete_members) { std::abort(); }
[[gnu::weak]] void DestroyLockedObjectSet(uint32_t set) { std::abort(); }
[[gnu::weak]] bool ObjectSetRemove(uint32_t set, uint32_t object, bool destroy) { std::abort(); }
[[gnu::weak]] uint32_t DeleteLockedObjectSet(uint32_t set, uint32_t flags) { std::abort(); }
[[gnu::weak]] bool LockedObjectSetInsert(uint32_t set, uint32_t object) { std::abort(); }
[[gnu::weak]] bool LockedObjectSetContains(uint32_t set, uint32_t object) { std::abort(); }
[[gnu::weak]] uint32_t LockedObjectSetCount(uint32_t set) { std::abort(); }

}  // namespace tavo::online::serialisation
