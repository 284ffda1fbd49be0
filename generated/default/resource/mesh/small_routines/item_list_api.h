// Owned item lists: a head word and 8-byte nodes from the second memory channel, each holding an
// item and the next node, in insertion order. An item is an object whose word +4 is its look-up
// key; the list owns its items and deletes them through their method slot 0 (the deleting
// destructor) when destroyed. The render parameters keep their on-demand objects in such a list.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/method.h>
#include <vdk/guest/pointer.h>

namespace tavo::resource::mesh {

struct ItemListNode {
  vdk::be_u32 item;  // the owned object, may be 0
  vdk::be_u32 next;  // ItemListNode, 0 ends the list
};
VDK_RECORD_SIZE(ItemListNode, 8);
using PointerListNode = ItemListNode;  // also called PointerListNode

// An item's deleting destructor: releases the item itself when bit 0 of flags is set.
inline constexpr vdk::guest::Method<0, uint32_t(uint32_t item, uint32_t flags)>
    kDeleteListItem;

// The two global lists the image's start-up code initialises and destroys at exit: the render
// parameters' list and a second one no code uses otherwise.
inline constexpr vdk::GuestPtr<vdk::be_u32> kRenderParameterItems{0x82B3C278};
inline constexpr vdk::GuestPtr<vdk::be_u32> kSpareItemList{0x82B3C27C};

// Empties the head (nothing is freed).
void InitItemList(vdk::GuestPtr<vdk::be_u32> list);
// Links a new node holding item after the last node (as the head of an empty list); nothing when
// no node can be had.
void AppendItem(vdk::GuestPtr<vdk::be_u32> list, uint32_t item);
// The first non-zero item whose word +4 equals key, or 0.
uint32_t FindItemByKey(vdk::GuestPtr<vdk::be_u32> list, uint32_t key);
// Deletes every item (slot 0 with the flag 1), frees every node and empties the list.
void DestroyItemList(vdk::GuestPtr<vdk::be_u32> list);
// Frees every node, leaving the items alone, and empties the list.
void FreeItemNodes(vdk::GuestPtr<vdk::be_u32> list);
// The exit-time destruction of a global list.
void DestroyItemListAtExit(vdk::GuestPtr<vdk::be_u32> list);

// The same operations under the names the mesh emitters use.
inline void AppendToPointerList(vdk::GuestPtr<vdk::be_u32> list, uint32_t item) {
  AppendItem(list, item);
}
inline uint32_t FindInPointerList(vdk::GuestPtr<vdk::be_u32> list, uint32_t key) {
  return FindItemByKey(list, key);
}
inline void DestroyPointerList(vdk::GuestPtr<vdk::be_u32> list) { DestroyItemList(list); }

}  // namespace tavo::resource::mesh
