// The link record of a child set (also the queued entry of the back end's lists): filling it,
// its key, its option bytes, unlinking and clearing, and the pool of free links.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/exit.h>
#include <vdkruntime/log_once.h>

#include "sound/framework/descriptors/class_descriptors_records.h"
#include "sound/framework/classes/class_records_api.h"
#include "sound/framework/memory/sound_memory_api.h"
#include "sound/framework/objects/sound_object_api.h"
#include "sound/framework/parameters/value_refs_api.h"
#include "sound/objects/asset_template_records.h"
#include "sound/playback/emitter/queued_entries_api.h"

namespace tavo::sound::playback {

namespace fw = framework;
using vdk::GuestPtr;
using vdk::guest::At;

namespace {

// A shared key's release and add-reference operations.
inline constexpr vdk::guest::Method<0, void(uint32_t object)> kSharedRelease;
inline constexpr vdk::guest::Method<1, void(uint32_t object)> kSharedAddReference;
// The class record of a data object (an owner): slot 1.
inline constexpr vdk::guest::Method<1, uint32_t(uint32_t object)> kOwnerClassRecord;

// The answers the child gives while a link is filled.
inline constexpr uint32_t kMessageAskPlacement = 31;
inline constexpr uint32_t kMessageAskPositional = 30;
// The events a related object of the tested class is asked about (message 1000), in this order.
inline constexpr uint32_t kRelatedEvents[] = {6, 12, 18, 22};
// The same query that SoundRouteDeliver sends before a delivery, where a true answer refuses the
// message.
inline constexpr uint32_t kFilterQueryMessage = 1000;

// A free list longer than this is taken to loop (a link released twice).
inline constexpr uint32_t kFreeListWalkLimit = 1u << 20;

// The link owns its child and deletes it through the child's own slot. The child word is left as
// it is, so a link that lives on must zero it afterwards, as SoundQueueEntryClear does.
void DeleteChild(ChildLinkPtr entry) {
  const uint32_t child = entry->child;
  if (child == 0) return;
  fw::kSoundObjectDeleteSlot(child, 1);
}

uint32_t TestClass() {
  // Bit 0 of the guard marks the class address as fetched, so the lookup and the exit registration
  // run once until SoundQueueEntryAtExit clears that bit.
  if ((*kChildLinkTestClassGuard & 1u) == 0) {
    *kChildLinkTestClassGuard = *kChildLinkTestClassGuard | 1u;
    *kChildLinkTestClass = GetOwnerTestClassInfo();
    vdk::crt::Atexit(kSoundQueueEntryAtExit.kAddress);
  }
  return *kChildLinkTestClass;
}

// Whether the related object answers true to message 1000 for the event.
bool RelatedHandles(uint32_t related, GuestPtr<fw::ValueRef> answer, uint32_t event) {
  vdk::guest::StackLocal<vdk::be_u32> id;
  *id = event;
  // Both words are addresses. The answer record is shared by all events, which is harmless because
  // the caller stops at the first true answer and so never carries one over.
  vdk::guest::StackLocal<vdk::be_u32[2]> block;
  (*block)[0] = id.address();
  (*block)[1] = answer.address();
  fw::kSoundObjectMessageSlot(related, kFilterQueryMessage, block.address());
  return fw::kGetValueRefBool(answer) == 1;
}

}  // namespace

// Key and key size must start at zero, since the first SoundQueueEntrySetPayload releases whatever
// they describe. The related object, the serial and the child's option bytes are left for the init
// functions to fill.
void SoundQueueEntryConstruct(ChildLinkPtr entry) {
  vdk::guest::Enter<"SoundQueueEntryConstruct">();
  entry->child = 0;
  entry->packed = 1;
  entry->filter_active = 0;
  entry->pinned = 0;
  entry->key = 0;
  entry->key_size = 0;
  entry->next = 0;
  entry->previous = 0;
  entry->use_count = 0;
}

void SoundQueueEntryDestruct(ChildLinkPtr entry) {
  vdk::guest::Enter<"SoundQueueEntryDestruct">();
  DeleteChild(entry);
}

uint32_t SoundQueueEntryDelete(ChildLinkPtr entry, uint32_t flags) {
  vdk::guest::Enter<"SoundQueueEntryDelete">();
  SoundQueueEntryDestruct(entry);
  // Bit 0 of the flags also frees the record. The address is returned either way and must not be
  // followed once it has been freed.
  if ((flags & 1) != 0) fw::kSoundFree(entry.address());
  return entry.address();
}

// The key size selects who owns the key. Above 0 the link keeps a private copy, so size 8
// allocates and copies 8 bytes; kChildLinkSharedKey marks a reference-counted object; otherwise
// the word is stored as it is and never freed. The old key is released first, so the new key must
// not point into it.
void SoundQueueEntrySetPayload(ChildLinkPtr entry, uint32_t key, int32_t key_size,
                               bool add_reference) {
  vdk::guest::Enter<"SoundQueueEntrySetPayload">();
  const int32_t old_size = entry->key_size;
  const uint32_t old_key = entry->key;
  if (old_size == kChildLinkSharedKey) {
    if (old_key != 0) kSharedRelease(old_key);
  } else if (old_size > 0) {
    fw::kSoundFree(old_key);
  }
  entry->key_size = key_size;
  if (key_size > 0) {
    const uint32_t copy = fw::kSoundAlloc(static_cast<uint32_t>(key_size));
    // Without memory the link stays usable but has an empty key; the caller gets no sign of it
    // beyond the report.
    if (copy == 0) {
      fw::ReportSoundAllocFailure("child link key copy", static_cast<uint32_t>(key_size));
      entry->key = 0;
      entry->key_size = 0;
      return;
    }
    fw::kSoundMemCopy(copy, key, static_cast<uint32_t>(key_size));
    entry->key = copy;
    return;
  }
  entry->key = key;
  // Without add_reference the link takes over the caller's reference, because the release above
  // gives one up in either case.
  if (key_size == kChildLinkSharedKey && add_reference && key != 0) kSharedAddReference(key);
}

// Derives the link's option bytes from its child and related object, so both must be set before
// the call. The child is sent messages here and must be ready to answer them.
void SoundQueueEntryEvaluate(ChildLinkPtr entry) {
  vdk::guest::Enter<"SoundQueueEntryEvaluate">();
  const uint32_t child = entry->child;
  const uint32_t info =
      child == 0 ? 0 : static_cast<uint32_t>(GuestPtr<fw::SoundObject>(child)->class_info);
  if (info != 0) {
    const GuestPtr<fw::SoundClassInfo> descriptor{info};
    entry->check = descriptor->flag_c;
    entry->values = descriptor->flag_a;
  } else {
    entry->check = 0;
    entry->values = 0;
  }
  vdk::guest::StackLocal<fw::ValueRef> answer;
  fw::kInitLocalValueRef(answer.ptr());
  if (child != 0) fw::kSoundObjectMessageSlot(child, kMessageAskPlacement, answer.address());
  entry->placement = static_cast<uint8_t>(fw::kGetValueRefBool(answer.ptr()));
  // The answer record is not reset between the two questions, so a child that writes nothing for
  // this one leaves the placement answer standing.
  if (child != 0) fw::kSoundObjectMessageSlot(child, kMessageAskPositional, answer.address());
  entry->positional = fw::kGetValueRefBool(answer.ptr()) != 0 ? 1 : 0;

  const uint32_t tested = TestClass();
  const uint32_t related = entry->related;
  // Leaves filter_active and packed unwritten, which is why readers of those bytes test related
  // first.
  if (related == 0) return;
  const uint32_t owner = fw::kSoundObjectGetOwner(related);
  const uint32_t record = owner == 0 ? 0 : kOwnerClassRecord(owner);
  const bool derived = fw::SoundClassIsKindOf(record, tested) != 0;
  entry->filter_active = derived ? 1 : 0;
  if (!derived) return;
  // Packed starts at 1 and one true answer drops it. If the related object answers true for 12,
  // events 6 and 12 are asked, packed becomes 0, and 18 and 22 are skipped. The 3D values then go
  // out one by one, each offered to the filter.
  entry->packed = 1;
  vdk::guest::StackLocal<fw::ValueRef> handled;
  fw::kInitLocalValueRef(handled.ptr());
  for (const uint32_t event : kRelatedEvents) {
    if (entry->packed != 1) break;
    if (RelatedHandles(related, handled.ptr(), event)) entry->packed = 0;
  }
}

void SoundQueueEntryInit(ChildLinkPtr entry, uint32_t child, uint32_t key, int32_t key_size,
                         uint32_t related) {
  vdk::guest::Enter<"SoundQueueEntryInit">();
  entry->child = child;
  entry->related = related;
  entry->use_count = 0;
  entry->serial = *kChildLinkSerialCounter;
  *kChildLinkSerialCounter = *kChildLinkSerialCounter + 1;
  entry->pinned = 0;
  // Releases the key the link held before, so the link must have been constructed or cleared. No
  // reference is added: a shared key's reference passes from the caller to the link.
  SoundQueueEntrySetPayload(entry, key, key_size, false);
  SoundQueueEntryEvaluate(entry);
}

void SoundQueueEntryInitShared(ChildLinkPtr entry, uint32_t child, ChildLinkPtr other) {
  vdk::guest::Enter<"SoundQueueEntryInitShared">();
  entry->child = child;
  // The new link is related to the other link's child, not to the other link's own related object.
  entry->related = other->child;
  entry->use_count = 0;
  entry->serial = *kChildLinkSerialCounter;
  *kChildLinkSerialCounter = *kChildLinkSerialCounter + 1;
  entry->pinned = 0;
  // A shared key gains a reference here because both links will release it; a sized key is copied
  // again.
  SoundQueueEntrySetPayload(entry, other->key, other->key_size, true);
  SoundQueueEntryEvaluate(entry);
}

void SoundQueueEntryUnlink(ChildLinkPtr entry) {
  vdk::guest::Enter<"SoundQueueEntryUnlink">();
  const uint32_t previous = entry->previous;
  const uint32_t next = entry->next;
  // The first link's previous is the set's sentinel, so taking it out moves the list head without
  // a special case.
  if (previous != 0) ChildLinkPtr(previous)->next = next;
  if (next != 0) ChildLinkPtr(next)->previous = previous;
  // ForEachLink takes a zero previous as out of the list. Zeroing both words also makes a second
  // unlink harmless.
  entry->next = 0;
  entry->previous = 0;
}

void SoundQueueEntryClear(ChildLinkPtr entry) {
  vdk::guest::Enter<"SoundQueueEntryClear">();
  if (entry->child == 0) return;
  DeleteChild(entry);
  entry->child = 0;
  // Size 0 stores an empty key after releasing the old one, so the flag has no effect here.
  SoundQueueEntrySetPayload(entry, 0, 0, true);
}

GuestPtr<ChildLinkPool> GetSoundQueueEntryPool() {
  vdk::guest::Enter<"GetSoundQueueEntryPool">();
  if ((*kChildLinkPoolGuard & 1u) == 0) {
    *kChildLinkPoolGuard = *kChildLinkPoolGuard | 1u;
    kChildLinkPool->first_free = 0;
    vdk::crt::Atexit(kSoundQueueEntryPoolDrainAtExit.kAddress);
  }
  return kChildLinkPool;
}

// Takes the most recently released link, or allocates one. The result is 0 when memory runs out,
// so callers must test it.
ChildLinkPtr SoundQueueEntryPoolAcquire(GuestPtr<ChildLinkPool> pool) {
  vdk::guest::Enter<"SoundQueueEntryPoolAcquire">();
  const uint32_t free = pool->first_free;
  if (free != 0) {
    const ChildLinkPtr entry{free};
    pool->first_free = entry->next;
    // Only next is reset. The other fields keep their old contents until an init function fills
    // them.
    entry->next = 0;
    return entry;
  }
  const uint32_t block = fw::kSoundAlloc(sizeof(ChildLink));
  if (block == 0) {
    fw::ReportSoundAllocFailure("child link", sizeof(ChildLink));
    return ChildLinkPtr{0};
  }
  SoundQueueEntryConstruct(ChildLinkPtr{block});
  return ChildLinkPtr{block};
}

void SoundQueueEntryPoolRelease(GuestPtr<ChildLinkPool> pool, ChildLinkPtr entry) {
  vdk::guest::Enter<"SoundQueueEntryPoolRelease">();
  // The next word now chains free links, so the link must already be out of its child list.
  // Releasing link A twice in a row would make A its own next, the loop that the drain's walk
  // limit guards against.
  entry->next = pool->first_free;
  pool->first_free = entry.address();
}

void SoundQueueEntryPoolDrain(GuestPtr<ChildLinkPool> pool) {
  vdk::guest::Enter<"SoundQueueEntryPoolDrain">();
  uint32_t entry = pool->first_free;
  for (uint32_t left = kFreeListWalkLimit; entry != 0 && left != 0; --left) {
    // Read before the record is freed, since the chain runs through the links themselves.
    const uint32_t next = ChildLinkPtr(entry)->next;
    SoundQueueEntryDestruct(ChildLinkPtr{entry});
    fw::kSoundFree(entry);
    entry = next;
  }
  // An entry is left only when the walk limit was reached; the rest of the chain is then dropped
  // without being freed.
  if (entry != 0) VDK_LOG_WARN_ONCE(fw::SoundLog(), "child link pool: free list loops, left");
  pool->first_free = 0;
}

void SoundQueueEntryPoolDrainAtExit() {
  vdk::guest::Enter(kSoundQueueEntryPoolDrainAtExit);
  // The guard bit shows that the pool was set up, so its list head is valid to walk.
  if ((*kChildLinkPoolGuard & 1u) != 0) SoundQueueEntryPoolDrain(kChildLinkPool);
}
VDK_GUEST_FUNCTION(kSoundQueueEntryPoolDrainAtExit, SoundQueueEntryPoolDrainAtExit);

void SoundQueueEntryAtExit() {
  vdk::guest::Enter(kSoundQueueEntryAtExit);
  *kChildLinkTestClassGuard = *kChildLinkTestClassGuard & ~1u;
}
VDK_GUEST_FUNCTION(kSoundQueueEntryAtExit, SoundQueueEntryAtExit);

// The asset references: a route whose related object's owner is one is asked about the events
// first. The emitter itself (the related object of the routes its template makes) is not of it,
// so it never filters its own routes.
uint32_t GetOwnerTestClassInfo() {
  vdk::guest::Enter<"GetOwnerTestClassInfo">();
  // Only the descriptor's address is returned; SoundQueueEntryEvaluate passes it on as the class
  // to test against.
  return objects::kSoundAssetTemplateBaseClass.address();
}

}  // namespace tavo::sound::playback
