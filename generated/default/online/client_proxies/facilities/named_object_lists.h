// Owning lists of named objects: a linked list (strings::LinkedList) whose elements are
// polymorphic objects that answer their name (slot 2: a FrameworkString by value) and are deleted
// through their deleting destructor (slot 0, flag 1). Walks are bounded by the list's count and
// the loop guard. Addresses are guest addresses.
#pragma once

#include <cstdint>

namespace tavo::online::client_proxies {

// The first element whose name equals the FrameworkString at `name` (StringEquals, a null text as
// the empty text) is deleted and its node erased. False when none matches. Null elements are
// skipped (ClearNamedObjectList erases their nodes).
bool RemoveNamedObject(uint32_t list, uint32_t name);
// While the list holds elements: the front element's name taken and RemoveNamedObject with it,
// so the list ends empty. An element that cannot be removed (a damaged list, a name that does not
// find its own element) ends the clearing, logged.
void ClearNamedObjectList(uint32_t list);

}  // namespace tavo::online::client_proxies
