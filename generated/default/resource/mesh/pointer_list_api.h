// Pointer lists: a head word and 8-byte nodes from the second memory channel, each holding an
// item and the next node. An item keeps its identity key in its word +4; the list owns its
// items, which it deletes through their method slot 0 (the deleting destructor) when destroyed.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/method.h>
#include <vdk/guest/pointer.h>

namespace tavo::resource::mesh {

struct PointerListNode {
  vdk::be_u32 item;
  vdk::be_u32 next;  // PointerListNode, 0 ends the list
};
VDK_RECORD_SIZE(PointerListNode, 8);

// An item's deleting destructor: releases the item itself when bit 0 of flags is set.
inline constexpr vdk::guest::Method<0, uint32_t(uint32_t item, uint32_t flags)>
    kDeleteListItem;

// Links a new node holding item after the last node (as the head of an empty list); nothing when
// no node can be had.
void AppendToPointerList(vdk::GuestPtr<vdk::be_u32> list, uint32_t item);
// The first item whose word +4 equals key, or 0.
uint32_t FindInPointerList(vdk::GuestPtr<vdk::be_u32> list, uint32_t key);
// Deletes every item (slot 0 with the flag 1), frees every node and empties the list.
void DestroyPointerList(vdk::GuestPtr<vdk::be_u32> list);

}  // namespace tavo::resource::mesh
