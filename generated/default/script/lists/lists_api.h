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

// ---- Variable stores (a list made by kNewScriptList that holds an object's script variables and
// its two running scripts); each does nothing for a null store.

// Copies the source's variable values and state into the destination.
inline constexpr vdk::guest::Entry<0x82250E40, void(uint32_t source, uint32_t destination)>
    kCopyVariableStore;
// Sets the variables up again from the object model's descriptions.
inline constexpr vdk::guest::Entry<0x822509B8, void(uint32_t store)> kResetStoreVariables;
// Stops the two scripts and rebuilds the variable values.
inline constexpr vdk::guest::Entry<0x82250B58, void(uint32_t store)> kReloadStoreVariables;
// Stops the two scripts and sets the variables up for mode 2 to 4.
inline constexpr vdk::guest::Entry<0x82250BE0, void(uint32_t store, uint32_t mode)>
    kRestartStoreWithMode;
// Empty; called with the store, the object's persistence and the mode.
inline constexpr vdk::guest::Entry<0x82250AF0,
                                   void(uint32_t store, uint32_t persistent, uint32_t mode)>
    kEmptyStoreHook;

}  // namespace tavo::script::lists
