// Functions of other shares' classes this layer calls before their owners land them.
#pragma once

#include <cstdint>

namespace tavo::online::shared_objects {

// The named object group's class table and its release of every member (each member's Release,
// the list emptied): the member tables' topic.
uint32_t NamedObjectGroupTable();
void NamedObjectGroupReleaseAll(uint32_t group);

}  // namespace tavo::online::shared_objects
