// The intrusive lists of the volumes: the nodes that stand for an object or a light in a volume's
// list, and the operations that move them between lists. Included by scene_driver_api.h.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/entry_set.h>

namespace tavo::render::scene_driver {

// A new 16-byte list node from the first, zero-filling memory channel, its links and list word
// cleared. The object model makes the nodes of the object (member) lists with the first entry
// and those of the light lists with the second; both run the same code.
inline constexpr vdk::guest::Entry<0x82284CE8, uint32_t()> kNewVolumeListNode;
inline constexpr vdk::guest::Entry<0x82284D28, uint32_t()> kNewLightListNode;
inline constexpr vdk::guest::EntrySet<kNewVolumeListNode, kNewLightListNode> kNewListNodeEntries;
// Stores the item the node stands for (+0); the list operations never change it.
inline constexpr vdk::guest::Entry<0x82284D20, void(uint32_t node, uint32_t item)>
    kSetVolumeListNodeOwner;
inline constexpr vdk::guest::Entry<0x82284D60, void(uint32_t node, uint32_t item)>
    kSetLightListNodeOwner;
inline constexpr vdk::guest::EntrySet<kSetVolumeListNodeOwner, kSetLightListNodeOwner>
    kSetListNodeItemEntries;

// Takes the node out of the list that holds it (the neighbours, the count, the head and the
// tail fixed) and clears its links and list word; a node in no list keeps its links cleared.
// The light lists' unlink and the member lists' (UnlinkListNodeB) are the same code.
inline constexpr vdk::guest::Entry<0x82285408, void(uint32_t node)> kUnlinkListNode;
inline constexpr vdk::guest::Entry<0x822851D0, void(uint32_t node)> kUnlinkListNodeB;
inline constexpr vdk::guest::EntrySet<kUnlinkListNode, kUnlinkListNodeB> kUnlinkListNodeEntries;
// Unlinks the node, then links it at the head / the tail of the members list of the volume node
// (a scene node whose owner word is the Volume); the count rises by one.
inline constexpr vdk::guest::Entry<0x82285330, void(uint32_t volume_node, uint32_t node)>
    kLinkListNodeAtHead;
inline constexpr vdk::guest::Entry<0x82285258, void(uint32_t volume_node, uint32_t node)>
    kLinkListNodeAtTail;
// Unlinks the node, then appends it to the secondary members list (the placed lights) of the
// volume node's Volume.
inline constexpr vdk::guest::Entry<0x82285490, void(uint32_t volume_node, uint32_t node)>
    kRelinkNodeToSharedList;

// The bodies of the entries above, under the names the object model uses.
uint32_t CreateMemberNode();  // also CreateSecondaryMemberNode
void SetMemberNodeItem(uint32_t node, uint32_t item);  // also SetSecondaryMemberNodeItem
void UnlinkListNode(uint32_t node);                     // also UnlinkMemberNode
void AppendMemberNode(uint32_t volume_node, uint32_t node);
void PrependMemberNode(uint32_t volume_node, uint32_t node);
void RelinkNodeToSharedList(uint32_t volume_node, uint32_t node);

// Clears the node's links and list word so that it can be inserted again. A node that a list
// still holds is unlinked first, so that the list does not keep a node that no longer knows it
// (also ResetMemberNodeLinks).
void ResetListNodeLinks(uint32_t node);

}  // namespace tavo::render::scene_driver
