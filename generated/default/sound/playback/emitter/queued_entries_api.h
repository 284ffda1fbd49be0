// The link record of a child set (also the queued entry of the back end's lists): filling it,
// its key (payload), its option bytes, unlinking and clearing, and the pool of free links.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>
#include <vdkruntime/own_entries.h>

#include "sound/playback/emitter/queued_entries_records.h"

namespace tavo::sound::playback {

using ChildLinkPtr = vdk::GuestPtr<ChildLink>;

// Own entries (index -> function): 1 the pool's drain at exit, 2 the evaluation's exit step.
inline constexpr vdk::guest::Entry<vdk::own::kSoundEmitterMethods.Address(1), void()>
    kSoundQueueEntryPoolDrainAtExit;
inline constexpr vdk::guest::Entry<vdk::own::kSoundEmitterMethods.Address(2), void()>
    kSoundQueueEntryAtExit;

// Child 0, packed 1, filter and pinned 0, no key, no links, use count 0 (also: ChildLinkInit).
void SoundQueueEntryConstruct(ChildLinkPtr entry);
// Deletes the child when there is one.
void SoundQueueEntryDestruct(ChildLinkPtr entry);
uint32_t SoundQueueEntryDelete(ChildLinkPtr entry, uint32_t flags);
// Fills the link: child, related, use count 0, the next serial, pinned 0, the key (a positive size
// copies the bytes; no reference added), then the option bytes (also: ChildLinkSetup).
void SoundQueueEntryInit(ChildLinkPtr entry, uint32_t child, uint32_t key, int32_t key_size,
                         uint32_t related);
// As the fill, with related = the other link's child and its key copied (a byte key copied
// again, a shared key referenced once more) (also: ChildLinkSetupLike).
void SoundQueueEntryInitShared(ChildLinkPtr entry, uint32_t child, ChildLinkPtr other);
// Drops the old key and sets the new one (also: ChildLinkSetKey). A copy that cannot be
// allocated leaves no key (0, size 0).
void SoundQueueEntrySetPayload(ChildLinkPtr entry, uint32_t key, int32_t key_size,
                               bool add_reference);
// The option bytes from the child's class and answers and the related object's (also:
// ChildLinkQueryOptions).
void SoundQueueEntryEvaluate(ChildLinkPtr entry);
// Out of its list (also: ChildLinkUnlink); both links cleared.
void SoundQueueEntryUnlink(ChildLinkPtr entry);
// Deletes the child, clears the word and drops the key (also: ChildLinkRelease).
void SoundQueueEntryClear(ChildLinkPtr entry);

// The pool (also: GetChildLinkPool, ChildLinkPoolTake, ChildLinkPoolReturn).
vdk::GuestPtr<ChildLinkPool> GetSoundQueueEntryPool();
// A free link as it was left, or a new constructed one; 0 when it cannot be allocated.
ChildLinkPtr SoundQueueEntryPoolAcquire(vdk::GuestPtr<ChildLinkPool> pool);
void SoundQueueEntryPoolRelease(vdk::GuestPtr<ChildLinkPool> pool, ChildLinkPtr entry);
// Destroys and frees every free link.
void SoundQueueEntryPoolDrain(vdk::GuestPtr<ChildLinkPool> pool);

// The class record a related object's owner is tested against by the evaluation.
uint32_t GetOwnerTestClassInfo();

}  // namespace tavo::sound::playback
