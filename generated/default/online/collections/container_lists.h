// The storage side of the framework's linked lists (layout in strings/strings_container_records.h:
// a head node linked to itself when empty, and the count; nodes {next, prev, element}): the head
// node a list takes when it is made and gives back when it is destroyed, insertion, erasure and
// clearing. Nodes are container storage (category 7); elements are plain values. Walks are
// bounded by the list's count and release each node at most once. Addresses are guest addresses.
#pragma once

#include <cstdint>

namespace tavo::online::collections {

// A new empty list: a head node linked to itself and count 0. False, with head 0, when no storage
// can be had.
bool ContainerListInit(uint32_t list);
// A new node before `position` (the head: at the end) holding a copy of `element_size` bytes from
// `element`. The node, or 0 when the list has no head, the count is at its largest, or `position`
// and its predecessor do not link to each other (a damaged list).
uint32_t ContainerListInsert(uint32_t list, uint32_t position, uint32_t element,
                             uint32_t element_size);
// Unlinks `node` and gives it back; returns the node that followed it. The head (or an empty
// list) changes nothing and gives the head, and so does (logged) a node outside guest memory, one
// linked to itself, or one whose neighbours lie outside guest memory or do not link back to it (a
// damaged list, or a node of another list).
uint32_t ContainerListErase(uint32_t list, uint32_t node);
// Every node given back, each once, while the prev links agree (the walk stops at a node whose
// prev does not name the node before it); the list empty and usable.
void ContainerListClear(uint32_t list);
// ContainerListClear, then the head node given back and the list's head 0.
void ContainerListDestroy(uint32_t list);

}  // namespace tavo::online::collections
