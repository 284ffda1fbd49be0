// The link record of a child set (also the queued entry of the back end's lists) and its pool of
// free records. Guest records.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"

namespace tavo::sound::playback {

// 40 bytes (also: SoundQueueEntry, SoundRoute). The child is owned: releasing the link deletes
// it. The option bytes +8 to +13 are computed from the child's and the related object's answers
// when the link is filled.
struct ChildLink {
  vdk::be_u32 child;         // the object (a route's receiver)
  vdk::be_u32 serial;        // from the process-wide counter, one per fill
  vdk::be_u8 check;          // nonzero: activity is asked (message 4); the class's third flag
  vdk::be_u8 values;         // takes values 10 and 16; the class's first flag
  vdk::be_u8 placement;      // takes message 24 instead of computed values; answer to 31
  vdk::be_u8 positional;     // takes part in the owner's 3D state; answer to 30
  vdk::be_u8 packed;         // takes 22 instead of 18, 20, 10 and 16
  vdk::be_u8 filter_active;  // the related object is asked first (message 1000)
  vdk::be_u8 pinned;         // kept by a release-all and its walks stop here (also: owned)
  vdk::Pad<1> unused_15;
  vdk::be_u32 key;        // the key word, the address of an owned copy, or a shared object
  vdk::be_s32 key_size;   // > 0: owned copy of that many bytes; -1: shared object; else a word
  vdk::be_u32 next;       // 0 at the end; also the link of the pool's free list
  vdk::be_u32 previous;   // the list's anchor for the first link
  vdk::be_u32 related;    // a second object (a route's filter), not owned
  vdk::be_u32 use_count;  // uses held on the child (also: hold count)
};
VDK_RECORD_SIZE(ChildLink, 40);
VDK_RECORD_OFFSET(ChildLink, serial, 4);
VDK_RECORD_OFFSET(ChildLink, check, 8);
VDK_RECORD_OFFSET(ChildLink, values, 9);
VDK_RECORD_OFFSET(ChildLink, placement, 10);
VDK_RECORD_OFFSET(ChildLink, positional, 11);
VDK_RECORD_OFFSET(ChildLink, packed, 12);
VDK_RECORD_OFFSET(ChildLink, filter_active, 13);
VDK_RECORD_OFFSET(ChildLink, pinned, 14);
VDK_RECORD_OFFSET(ChildLink, key, 16);
VDK_RECORD_OFFSET(ChildLink, key_size, 20);
VDK_RECORD_OFFSET(ChildLink, next, 24);
VDK_RECORD_OFFSET(ChildLink, previous, 28);
VDK_RECORD_OFFSET(ChildLink, related, 32);
VDK_RECORD_OFFSET(ChildLink, use_count, 36);
using SoundQueueEntry = ChildLink;
using SoundRoute = ChildLink;

// A key size naming a shared object (released through its slot 0, referenced through slot 1).
inline constexpr int32_t kChildLinkSharedKey = -1;

// The pool of free links: its guard word (bit 0: constructed) and the first free link.
struct ChildLinkPool {
  vdk::be_u32 first_free;
};
VDK_RECORD_SIZE(ChildLinkPool, 4);
using SoundQueueEntryPool = ChildLinkPool;

inline constexpr uint32_t kQueuedEntryGlobals = placed::kSoundEmitterGlobals.first + 0x1A0;
inline constexpr vdk::GuestPtr<vdk::be_u32> kChildLinkSerialCounter{kQueuedEntryGlobals};
inline constexpr vdk::GuestPtr<vdk::be_u32> kChildLinkPoolGuard{kQueuedEntryGlobals + 4};
inline constexpr vdk::GuestPtr<ChildLinkPool> kChildLinkPool{kQueuedEntryGlobals + 8};
// The class record the evaluation tests a related object's owner against, fetched once, and
// its guard word (bit 0: fetched).
inline constexpr vdk::GuestPtr<vdk::be_u32> kChildLinkTestClass{kQueuedEntryGlobals + 12};
inline constexpr vdk::GuestPtr<vdk::be_u32> kChildLinkTestClassGuard{kQueuedEntryGlobals + 16};

}  // namespace tavo::sound::playback
