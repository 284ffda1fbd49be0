// The records of an object's channel entries and zones: the indexed value lists and their index
// chains in the slot record (kind 5), and what the zone walks read of a level volume.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

namespace tavo::engine::objects {

// A value list kept in index order: first and last item and the item count.
struct IndexedList {
  vdk::be_u32 first;
  vdk::be_u32 last;
  vdk::be_s32 count;
};
VDK_RECORD_SIZE(IndexedList, 12);

// An item of a value list (also a channel node: next, value, u16 key).
struct IndexedListItem {
  vdk::be_u32 next;
  vdk::be_u32 value;  // for zone lists a collision mesh
  vdk::be_u16 index;
  vdk::Pad<2> unused_0a;
};
VDK_RECORD_SIZE(IndexedListItem, 12);
VDK_RECORD_OFFSET(IndexedListItem, index, 8);

// The index chain of a kind (the channel's keyed record): the slots active by default, in
// ascending order.
struct IndexChain {
  vdk::be_u32 first;
  vdk::Pad<4> unused_04;
  vdk::be_s32 count;
};
VDK_RECORD_OFFSET(IndexChain, count, 8);
struct IndexChainElement {
  vdk::be_u32 next;
  vdk::be_u16 index;
};
VDK_RECORD_OFFSET(IndexChainElement, index, 4);

// What the zone walks read of the volume an object is in: the chain of the nodes in it, the
// neighbour cells (count at +0x38) and the link chain of the volumes to visit (count at +0x44).
struct ZoneVolumeLists {
  vdk::Pad<4> unused_00;
  vdk::be_u32 objects;  // elements: +0 scene node, +4 next
  vdk::Pad<0x28> unused_08;
  vdk::be_u32 neighbour_cells;  // elements: +0 volume, +4 next
  vdk::Pad<4> unused_34;
  vdk::be_u32 neighbour_count;
  vdk::be_u32 links;  // elements: +0 volume, +4 next
  vdk::Pad<4> unused_40;
  vdk::be_u32 link_count;
};
VDK_RECORD_OFFSET(ZoneVolumeLists, neighbour_cells, 0x30);
VDK_RECORD_OFFSET(ZoneVolumeLists, neighbour_count, 0x38);
VDK_RECORD_OFFSET(ZoneVolumeLists, links, 0x3C);
VDK_RECORD_OFFSET(ZoneVolumeLists, link_count, 0x44);
struct VolumeChainElement {
  vdk::be_u32 word;
  vdk::be_u32 next;
};
VDK_RECORD_SIZE(VolumeChainElement, 8);

// The shared collision sets the channels' collision items merge into.
inline constexpr vdk::GuestPtr<vdk::be_u32> kObjectCollisionSet{0x82C06070};
inline constexpr vdk::GuestPtr<vdk::be_u32> kObjectCollisionSetB{0x82C06090};

// Walks along the lists and chains of these records stop after this many steps (indices are
// 16-bit), so that a list whose links run in a circle cannot hold the caller.
inline constexpr uint32_t kMaxZoneListWalk = 0x10000;
// The items a channel's collision set merges at most.
inline constexpr uint32_t kMaxCollisionItems = 10;

}  // namespace tavo::engine::objects
