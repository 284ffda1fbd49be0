// The set of children (routes) of a playing object: attaching and greeting children, uses and
// pins, purging finished ones, releasing everything, and a local registry of named parameters.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/method.h>
#include <vdk/guest/pointer.h>
#include <vdk/guest/registry.h>

#include "sound/playback/emitter/child_set_records.h"

namespace tavo::sound::playback {

using SoundChildSetPtr = vdk::GuestPtr<SoundChildSet>;

// (also: SoundRouteSetConstruct) Builds the set empty in the owner; tells the monitor (slot 4).
inline constexpr vdk::guest::Entry<0x82171CF0, uint32_t(uint32_t memory, uint32_t owner)>
    kSoundChildSetConstruct;
// (also: SoundRouteSetDestruct)
inline constexpr vdk::guest::Entry<0x821718D0, void(uint32_t set)> kSoundChildSetDestruct;
// (also: SoundRouteSetFindRoute) The child's link, or 0; no lock.
inline constexpr vdk::guest::Entry<0x82170C18, uint32_t(uint32_t set, uint32_t child)>
    kChildSetFindLink;
// (also: SoundRouteSetMarkOwned) The child's link is pinned; no lock.
inline constexpr vdk::guest::Entry<0x82170E20, void(uint32_t set, uint32_t child)> kChildSetPin;
// (also: SoundRouteSetRefresh3D) Under the lock, the owner's state send (flag 0) for each link.
inline constexpr vdk::guest::Entry<0x821709F8, void(uint32_t set)> kChildSetNotifyOwnerOfAll;
// (also: SoundRouteSetUpdate) Children not in use that answer inactive are removed.
inline constexpr vdk::guest::Entry<0x82171558, void(uint32_t set)> kChildSetPurgeInactive;
// (also: SoundRouteSetHandle1101, the set's flush) Every link not in use and before the first
// pinned one is removed; the message and its block are not read.
inline constexpr vdk::guest::Entry<0x82170C48, void(uint32_t set, uint32_t message, uint32_t block)>
    kChildSetReleaseAll;
// (also: SetSoundPlaybackMonitor)
inline constexpr vdk::guest::Entry<0x821709E0, void(uint32_t monitor)> kSetChildSetMonitor;

// ---- The playback monitor's slots (kSoundPlaybackMonitor).
inline constexpr vdk::guest::Method<0, void(uint32_t monitor, uint32_t owner, uint32_t child)>
    kMonitorChildAttached;
inline constexpr vdk::guest::Method<1, void(uint32_t monitor, uint32_t owner, uint32_t child)>
    kMonitorChildReleased;
inline constexpr vdk::guest::Method<2, void(uint32_t monitor, uint32_t owner, uint32_t object)>
    kMonitorParameterCreated;
inline constexpr vdk::guest::Method<4, void(uint32_t monitor, uint32_t owner)>
    kMonitorSetConstructed;
inline constexpr vdk::guest::Method<5, void(uint32_t monitor, uint32_t owner)> kMonitorSetDestroyed;
inline constexpr vdk::guest::Method<6, void(uint32_t monitor, uint32_t emitter)>
    kMonitorEmitterRenamed;

// ---- Slots of the set's method table (kSoundChildSetTable).
// (set, child, key, key size, use flag, related): a new link, first in the list.
inline constexpr vdk::guest::Method<0, void(uint32_t set, uint32_t child, uint32_t key,
                                            int32_t key_size, uint32_t use, uint32_t related)>
    kChildSetAttachSlot;
// (set, out, capacity) -> the number of links, also when it exceeds the capacity.
inline constexpr vdk::guest::Method<3, int32_t(uint32_t set, uint32_t out, uint32_t capacity)>
    kChildSetGetChildrenSlot;
inline constexpr vdk::guest::Method<5, void(uint32_t set, uint32_t child)> kChildSetAddUseSlot;
inline constexpr vdk::guest::Method<6, void(uint32_t set, uint32_t child)> kChildSetDropUseSlot;
// (set, key, key size, out, capacity) -> the number of matches.
inline constexpr vdk::guest::Method<8, int32_t(uint32_t set, uint32_t key, int32_t key_size,
                                               uint32_t out, uint32_t capacity)>
    kChildSetCollectByKeySlot;
inline constexpr vdk::guest::ImageTable kChildSetMethodTable{kSoundChildSetTable, 4, 9};
// The local registry interface: slot 0 find (interface, name), slot 1 create (interface, name,
// class descriptor, argument).
inline constexpr vdk::guest::ImageTable kChildSetRegistryMethodTable{kSoundChildSetRegistryTable, 4,
                                                                     2};
inline constexpr vdk::guest::Method<1, uint32_t(uint32_t registry, uint32_t name,
                                                uint32_t descriptor, uint32_t argument)>
    kChildSetCreateParameterSlot;

uint32_t SoundChildSetConstruct(uint32_t memory, uint32_t owner);
void SoundChildSetDestruct(uint32_t set);

void ChildSetAttach(uint32_t set, uint32_t child, uint32_t key, int32_t key_size, uint32_t use,
                    uint32_t related);
uint32_t ChildSetAttachLike(uint32_t set, uint32_t child, uint32_t other, uint32_t use);
// Under the lock; 0 when no link can be had (nothing attached).
uint32_t ChildSetAddLink(uint32_t set, uint32_t child, uint32_t key, int32_t key_size,
                         uint32_t related);
uint32_t ChildSetAddLinkLike(uint32_t set, uint32_t child, uint32_t other_link);
uint32_t ChildSetFindLink(uint32_t set, uint32_t child);
void ChildSetDetach(uint32_t set, uint32_t child);
void ChildSetPurgeInactive(uint32_t set);
void ChildSetReleaseAll(uint32_t set, uint32_t message, uint32_t block);
void ChildSetPin(uint32_t set, uint32_t child);
void ChildSetAddUse(uint32_t set, uint32_t child);
void ChildSetDropUse(uint32_t set, uint32_t child);
// Writes at most `capacity` children; returns the number of links.
int32_t ChildSetGetChildren(uint32_t set, uint32_t out, uint32_t capacity);
int32_t ChildSetCollectByKey(uint32_t set, uint32_t key, int32_t key_size, uint32_t out,
                             uint32_t capacity);
uint32_t ChildSetGetLinkInfo(uint32_t set, uint32_t child, uint32_t key_out, uint32_t key_size_out,
                             uint32_t serial_out);
uint32_t ChildSetHasUnpinnedFirst(uint32_t set);
void ChildSetNotifyOwnerOfAll(uint32_t set);
// Slot 4 of the owner with the remaining arguments.
uint32_t ChildSetCallOwnerSlot4(uint32_t set, uint32_t a, uint32_t b, uint32_t c, uint32_t d,
                                uint32_t e);
uint32_t ChildLinkIsActive(uint32_t link);
uint32_t ChildSetListParameters(uint32_t set, uint32_t out, uint32_t capacity);
uint32_t ChildSetCreateParameter(uint32_t registry, uint32_t name, uint32_t descriptor,
                                 uint32_t argument);
uint32_t ChildSetFindParameter(uint32_t registry, uint32_t name);
void ChildSetUpdateStatistics(uint32_t set);
void SetChildSetMonitor(uint32_t monitor);
uint32_t ChildSetGetLocalRegistry(uint32_t set);

// Links are made by the engine, but a list written over (or a link released twice) may loop: no
// walk goes further than this.
inline constexpr uint32_t kChildLinkWalkLimit = 1u << 16;
void WarnLongChildList();

// Calls visit(link) for each link of the set from the head, reading the next link before the
// call; stops when visit returns false, at the end or at the walk limit (logged once). A link
// out of the list has no previous link. When the call took the next link out (a child's
// deletion or handler may detach another child: that link is back in the pool and must not be
// visited), the walk goes on from the visited link's own next while that one is still listed,
// and stops when both are out.
template <typename Visit>
void ForEachLink(SoundChildSetPtr set, Visit visit) {
  uint32_t link = set->sentinel.next;
  for (uint32_t left = kChildLinkWalkLimit; link != 0; --left) {
    if (left == 0) {
      WarnLongChildList();
      return;
    }
    const vdk::GuestPtr<ChildLink> visited{link};
    const uint32_t next = visited->next;
    if (!visit(visited)) return;
    if (next != 0 && vdk::GuestPtr<ChildLink>(next)->previous == 0) {
      if (visited->previous == 0) return;
      link = visited->next;
      continue;
    }
    link = next;
  }
}

// Link accessors without the lock.
void ChildLinkAddUse(uint32_t link);
uint32_t ChildLinkDropUse(uint32_t link);
uint32_t ChildLinkGetUse(uint32_t link);
uint32_t ChildLinkGetRelated(uint32_t link);
void ChildLinkClearRelated(uint32_t link);

}  // namespace tavo::sound::playback
