// The object layer's small services other subsystems call: the kind byte sets and the level-list
// lookups that feed them, node linking with the new child count, list operations, the text slot
// table, key-value lists, part switches and channel tables.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

#include "engine/objects/objects_records.h"
#include "engine/objects/objects_services_records.h"
#include "engine/scene/scene_records.h"

namespace tavo::engine::objects {

// ---- Kind byte sets --------------------------------------------------------------------------

// Appends the value unless the set holds it; returns the count. A full set (16 values) refuses
// a new value with an error and is left as it was.
inline constexpr vdk::guest::Entry<0x82126CF0, uint32_t(vdk::GuestPtr<ByteSet> set, uint8_t value)>
    kAddToByteSet;
// 1 when the value is among the set's values.
inline constexpr vdk::guest::Entry<0x82126D38, uint32_t(vdk::GuestPtr<ByteSet> set, uint8_t value)>
    kByteSetContains;
// ByteSetContains on the model kind set (set B) and the object kind set (set A).
inline constexpr vdk::guest::Entry<0x82126DC0, uint32_t(uint8_t kind)> kModelKindSetContains;
inline constexpr vdk::guest::Entry<0x82126E18, uint32_t(uint8_t kind)> kObjectKindSetContains;
// count = 0; also known as ResetObjectLevelStateA and B for the two global sets.
inline constexpr vdk::guest::Entry<0x82126CE0, void(vdk::GuestPtr<ByteSet> set)> kClearByteSet;
inline constexpr vdk::guest::Entry<0x82126D78, void()> kClearModelKindSet;
inline constexpr vdk::guest::Entry<0x82126DD0, void()> kClearObjectKindSet;
// Adds the kind of the model the record names (its +0x0C in the model list); the new count.
// Also known as MarkObjectKindA.
inline constexpr vdk::guest::Entry<0x82126D88, uint32_t(vdk::GuestPtr<ModelIndexHolder> record)>
    kAddModelKindOf;
// Adds the kind of the object's level-object entry (its descriptor's +0x08); the new count. Also
// known as MarkObjectKindB.
inline constexpr vdk::guest::Entry<0x82126DE0, uint32_t(vdk::GuestPtr<GameObject> object)>
    kAddObjectKindOf;
// The kind byte of model list entry n (0, with an error, past the end of the list). Also known
// as GetLevelListAAttribute.
inline constexpr vdk::guest::Entry<0x8212F5D0, uint32_t(int32_t n)> kModelKindAt;
// The word +0x0C of level-object list entry n, 0 past the end. Also known as
// GetLevelListCValue.
inline constexpr vdk::guest::Entry<0x8212F6F0, uint32_t(int32_t n)> kLevelObjectWordAt;

// ---- Node links and lists --------------------------------------------------------------------

// The scene tree's link operations; the result is the parent's new child count. The append has
// three more entries (0x82126E38, 0x82128658, 0x82128728, also known as LinkAsLastChildB, C and
// D).
inline constexpr vdk::guest::Entry<0x82126F08,
                                   uint32_t(scene::NodePtr parent, scene::NodePtr child)>
    kLinkNodeFirstChild;
inline constexpr vdk::guest::Entry<0x8212A400,
                                   uint32_t(scene::NodePtr parent, scene::NodePtr child)>
    kLinkNodeLastChild;
// The item reached from the record's +0x2C by following next n times (0, with an error, past
// the end of the list). Also known as GetNthLinkedNode.
inline constexpr vdk::guest::Entry<0x82127F78,
                                   uint32_t(vdk::GuestPtr<LinkedItemHolder> record, int16_t n)>
    kLinkedListItemAt;
// Unlinks every item of the tagged list whose tag byte is the tag (items are not freed). Also
// known as ReleaseObjectChannel.
inline constexpr vdk::guest::Entry<0x82127E98, void(uint8_t tag)> kRemoveTaggedListItems;

// ---- The text slot table ---------------------------------------------------------------------

// Every slot free, unowned, its record {1, 0, 0, 0, 0}. Also known as ObjectLevelStart.
inline constexpr vdk::guest::Entry<0x8212A0D8, void()> kResetTextSlots;
// The lowest free slot, taken (its owner is the caller's to store); 30 when none is free. Also
// known as AllocateTextObjectSlot.
inline constexpr vdk::guest::Entry<0x8212A190, uint32_t()> kAllocateTextSlot;
// The lowest slot owned by the key, 30 when none. Also known as FindTextObjectSlot.
inline constexpr vdk::guest::Entry<0x8212A150, uint32_t(uint32_t owner)> kFindTextSlot;
// Frees the lowest slot owned by the key; nothing for an unknown key. Also known as
// ClearNodeEffectSlot.
inline constexpr vdk::guest::Entry<0x8212A1D8, void(uint32_t owner)> kReleaseTextSlot;

}  // namespace tavo::engine::objects
