// The named tree node (NamedTreeNodeRecord): a named object with a parent (not a counted
// reference) and its children in attachment order, the base of the framework's named object
// hierarchies, and the subclass the framework's factory builds (two words of its own).
//
// Slots of both classes: 0 the deleting destructor, 1 and 2 the reference-counted base's AddRef
// and Release, 3 GetTypeId (both classes answer the node's identity), 4 IsKindOf (the node's
// identity or the named object's), 5 the named objects' query that answers 1, 6 OnChildrenChanged
// (empty here; subclasses fill it).
#pragma once

#include <cstdint>

#include "online/shared_objects/shared_objects_member_methods.h"

namespace tavo::online::shared_objects {

inline constexpr uint32_t kOnChildrenChangedSlot = 6;

uint32_t NamedTreeNodeTable();
uint32_t NamedTreeNodeDerivedTable();

// Count 1, the name a copy of the FrameworkString at `name`, the words 1 and 0, no parent, no
// children. Returns the node.
uint32_t NamedTreeNodeInit(uint32_t node, uint32_t name);
// The subclass: NamedTreeNodeInit, its own table, its two words 0. Returns the node.
uint32_t NamedTreeNodeDerivedInit(uint32_t node, uint32_t name);
// The child appended at the end of the node's children, its parent the node, then the node's
// OnChildrenChanged. True; false (nothing changed) when the child is not a readable node (0
// among them) or the list refuses another entry. A child
// attached twice is listed twice; a previous parent keeps it in its list.
bool NamedTreeNodeAddChild(uint32_t node, uint32_t child);

// The destructor: every child detached (its parent cleared when it is this node) and dropped,
// the children list freed (category 7), then the named-object base destroyed.
void NamedTreeNodeDestroy(uint32_t node);
// The subclass's destructor: nothing of its own; its table back, then NamedTreeNodeDestroy.
void NamedTreeNodeDerivedDestroy(uint32_t node);
// Slot 0 of each: the destructor, then on flags bit 0 the object freed (category 3). Return the
// node.
uint32_t NamedTreeNodeDeletingDestroy(uint32_t node, uint32_t flags);
uint32_t NamedTreeNodeDerivedDeletingDestroy(uint32_t node, uint32_t flags);

// Slot 3 (both implementations) and the static identity: the node's identity.
uint32_t GetTypeId();
uint32_t NamedTreeNodeGetTypeId(uint32_t node);
uint32_t NamedTreeNodeDerivedGetTypeId(uint32_t node);
// Slot 4: 1 for the node's identity or the named object's, else 0.
uint32_t IsKindOf(uint32_t node, uint32_t type_id);

}  // namespace tavo::online::shared_objects
