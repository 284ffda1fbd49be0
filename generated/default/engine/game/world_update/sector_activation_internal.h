// The sector pass's shared walks over level data: sectors and their link and object lists, the
// children of a root, an object node's descriptor. Every walk is bounded: it stops at a null or
// unreadable element, at an element that links to itself and after kMaxSectorListWalk elements.
#pragma once

#include <cstdint>
#include <type_traits>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>

#include "engine/game/game_records.h"
#include "engine/game/world_update/sector_activation_records.h"
#include "engine/objects/objects_api.h"
#include "engine/objects/objects_records.h"
#include "engine/scene/scene_records.h"

namespace tavo::engine::game::sectors {

using objects::DescriptorComponent;
using objects::GameObject;
using scene::SceneNode;

inline vdk::GuestPtr<SceneNode> NodeAt(uint32_t node) {
  return vdk::guest::Holds<SceneNode>(node) ? vdk::GuestPtr<SceneNode>{node}
                                            : vdk::GuestPtr<SceneNode>{0};
}

// The game object of a node the caller has just found readable as a whole scene node (no call
// since), or null.
inline vdk::GuestPtr<GameObject> ObjectOfHeldNode(uint32_t node) {
  const uint32_t object = vdk::guest::At<SceneNode>(node).owner;
  return vdk::guest::Holds<GameObject>(object) ? vdk::GuestPtr<GameObject>{object}
                                               : vdk::GuestPtr<GameObject>{0};
}

// Whether the node's object word names an object that cannot be read: the permanence test of
// the animation layer reads the object, so such a node is not handed to it.
inline bool HasUnreadableObject(uint32_t node) {
  if (!vdk::guest::HoldsBytes(node, 8)) return true;
  const uint32_t object = vdk::guest::At<SceneNode>(node).owner;
  return object != 0 && !vdk::guest::Holds<GameObject>(object);
}

// The game object a node's handle names (its +4 word), or null.
inline vdk::GuestPtr<GameObject> ObjectOfNode(uint32_t node) {
  if (!vdk::guest::HoldsBytes(node, 8)) return vdk::GuestPtr<GameObject>{0};
  return ObjectOfHeldNode(node);
}

inline vdk::GuestPtr<DescriptorComponent> DescriptorOfObject(vdk::GuestPtr<GameObject> object) {
  if (!object) return vdk::GuestPtr<DescriptorComponent>{0};
  const uint32_t descriptor = object->descriptor;
  return vdk::guest::Holds<DescriptorComponent>(descriptor)
             ? vdk::GuestPtr<DescriptorComponent>{descriptor}
             : vdk::GuestPtr<DescriptorComponent>{0};
}

inline vdk::GuestPtr<DescriptorComponent> DescriptorOfNode(uint32_t node) {
  return DescriptorOfObject(ObjectOfNode(node));
}
inline vdk::GuestPtr<DescriptorComponent> DescriptorOfHeldNode(uint32_t node) {
  return DescriptorOfObject(ObjectOfHeldNode(node));
}

// A sector's descriptor (its +4 word), or null.
inline vdk::GuestPtr<SectorDescriptor> DescriptorOfSector(uint32_t sector) {
  if (!vdk::guest::Holds<SectorNode>(sector)) return vdk::GuestPtr<SectorDescriptor>{0};
  const uint32_t descriptor = vdk::guest::At<SectorNode>(sector).descriptor;
  return vdk::guest::Holds<SectorDescriptor>(descriptor)
             ? vdk::GuestPtr<SectorDescriptor>{descriptor}
             : vdk::GuestPtr<SectorDescriptor>{0};
}

// The low byte of the frame counter, the sector stamp of this frame.
inline uint8_t FrameSectorStamp() {
  return static_cast<uint8_t>(
      *EngineStateField<vdk::be_u32>(offsetof(EngineStateBlock, frame_counter)) & 0xFF);
}

// Stale: the sector's stamp is not this frame's. A sector without a descriptor counts as fresh.
inline bool IsSectorStale(uint32_t sector) {
  const auto descriptor = DescriptorOfSector(sector);
  return descriptor && descriptor->sector_stamp != FrameSectorStamp();
}

// Calls visit(item) for the items of a list of two-word cells (item, next) from the first cell,
// at most limit of them.
template <class Visit>
void ForEachCellItem(uint32_t cell, uint32_t limit, Visit&& visit) {
  for (uint32_t i = 0; i < limit && vdk::guest::HoldsBytes(cell, 8); ++i) {
    const uint32_t item = vdk::guest::At<vdk::be_u32>(cell);
    const uint32_t next = vdk::guest::At<vdk::be_u32>(cell + 4);
    visit(item);
    if (next == cell) break;
    cell = next;
  }
}

// Calls visit(linked sector) for each of the sector's link nodes: as many as its link count says
// (none for a count of 0 or below), fewer when the list ends first.
template <class Visit>
void ForEachLinkedSector(uint32_t sector, Visit&& visit) {
  const auto descriptor = DescriptorOfSector(sector);
  if (!descriptor) return;
  const int32_t count = descriptor->link_count;
  if (count <= 0) return;
  const uint32_t limit = count < static_cast<int32_t>(kMaxSectorListWalk)
                             ? static_cast<uint32_t>(count)
                             : kMaxSectorListWalk;
  ForEachCellItem(descriptor->first_link_cell, limit, visit);
}

// Calls visit(node) for each node of the sector's object list, in list order.
template <class Visit>
void ForEachSectorObject(uint32_t sector, Visit&& visit) {
  const auto descriptor = DescriptorOfSector(sector);
  if (!descriptor) return;
  ForEachCellItem(descriptor->first_object_cell, kMaxSectorListWalk, visit);
}

// Calls visit(child) for the children of root in sibling order; each child is a whole readable
// scene node when visited. With next_first the next sibling is read before the child is handled
// (the child may move), else after. A visit may return false to tell that it made no call and
// wrote nothing: the child is then still readable and is not checked again.
template <class Visit>
void ForEachChild(uint32_t root, bool next_first, Visit&& visit) {
  const auto parent = NodeAt(root);
  if (!parent) return;
  uint32_t node = parent->first_child.get().address();
  for (uint32_t i = 0; i < kMaxSectorListWalk && vdk::guest::Holds<SceneNode>(node); ++i) {
    uint32_t next = next_first ? vdk::guest::At<SceneNode>(node).next_sibling.get().address() : 0;
    bool touched = true;
    if constexpr (std::is_same_v<decltype(visit(node)), bool>) {
      touched = visit(node);
    } else {
      visit(node);
    }
    if (!next_first) {
      if (touched && !vdk::guest::Holds<SceneNode>(node)) break;
      next = vdk::guest::At<SceneNode>(node).next_sibling.get().address();
    }
    if (next == node) break;
    node = next;
  }
}

inline uint32_t GlobalRoot() { return kGlobalRootNode->get().address(); }
inline uint32_t DormantRoot() { return kDormantRootNode->get().address(); }

// Re-links the node under parent: as its first child when the descriptor says so, else last.
void RelinkUnder(uint32_t parent, uint32_t node, vdk::GuestPtr<DescriptorComponent> descriptor);

}  // namespace tavo::engine::game::sectors

namespace tavo::engine::game {

// The bodies of the sector pass's entries (sector_activation_api.h), for direct calls.
void UpdateSectorActivation();
void ApplySectorChanges(uint8_t first_time);
void HideSectorGroup(uint32_t sector);
void ShowSectorGroup(uint32_t sector);
void ParkDormantObjects(uint32_t sector);
void ParkObjectsOfHiddenSectors();
void WakeObjectsOfShownSectors();
void WakeGlobalObjects(uint8_t force);
void WakeSectorObjects(uint32_t sector, uint8_t force);
void WakeObject(uint32_t node, uint8_t force);
void FinishParkedObjects();

}  // namespace tavo::engine::game
