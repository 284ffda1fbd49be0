// The script layer's lists: doubly linked lists of item values with link records between items,
// as far as the object layer uses them. The records' other fields belong to the script layer.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

namespace tavo::script::lists {

struct ScriptListNode {
  vdk::be_u32 next;
  vdk::Pad<8> unused_04;
  vdk::be_u32 value;  // the item
};
VDK_RECORD_OFFSET(ScriptListNode, value, 0x0C);

// 20 bytes.
struct ScriptList {
  vdk::be_u32 first;
  vdk::Pad<4> unused_04;
  vdk::be_s32 count;
  vdk::Pad<8> unused_0c;
};
VDK_RECORD_SIZE(ScriptList, 20);
VDK_RECORD_OFFSET(ScriptList, count, 0x08);

using ListRef = vdk::GuestPtr<ScriptList>;

// A new empty list (zero-filled, first channel). Also NewVariableStore.
inline constexpr vdk::guest::Entry<0x82250560, ListRef()> kNewScriptList;
// Unlinks and frees every node, then the list.
inline constexpr vdk::guest::Entry<0x82251998, void(ListRef list)> kFreeScriptList;
// The value of the link record from item a to item b, stored through result: 0; -1 (nothing
// stored) when there is none or an argument is 0.
inline constexpr vdk::guest::Entry<0x82251ED8, int32_t(ListRef list, uint32_t a, uint32_t b,
                                                       vdk::GuestPtr<vdk::be_u32> result)>
    kFindListLinkValue;

}  // namespace tavo::script::lists
