// Parameter overrides held by playing sounds. While a sound started with an override plays, the
// named parameter's settings are recorded instead of applied, and what is applied is the setting
// scaled by a global factor; when the last sound holding the parameter has ended the recorded
// value is applied again. One record per parameter key, one entry per sound holding it; both
// come from free pools.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/log_once.h>

#include "sound/api/engine_records.h"
#include "sound/api/parameters_api.h"
#include "sound/api/voice_api.h"
#include "sound/framework/memory/sound_memory_api.h"
#include "sound/playback/parameters/parameter_overrides_api.h"

namespace tavo::sound::playback {

using vdk::guest::At;

namespace {

// The lists are built by the engine alone, but a damaged list must not hang a frame.
constexpr uint32_t kMaxLinksWalked = 1u << 20;
// A play status above this says the sound holding the key has ended.
constexpr int32_t kLastPlayingStatus = 1;

SoundParamOverrideLists& Lists() {
  return *kSoundParamOverrideLists;
}

void LogLoop(const char* list) {
  VDK_LOG_WARN_ONCE(framework::SoundLog(),
                    "parameter overrides: a walk of {} stopped after {} links (the list loops)",
                    list, kMaxLinksWalked);
}

// Pushes onto the head of the free list, so the entry pooled last is handed out first. The entry's
// next word is overwritten here, so a caller still walking or unlinking must have read it
// beforehand.
OverrideEntryPtr PoolEntry(OverrideEntryPtr entry) {
  entry->next = static_cast<uint32_t>(Lists().free_entries);
  Lists().free_entries = entry.address();
  return entry;
}

// Only the next word changes. The previous word stays as it was, which IsActiveRecord depends on,
// and so does the entries head, so entries are to be pooled separately.
void PoolRecord(OverridePtr record) {
  record->next = static_cast<uint32_t>(Lists().free_records);
  Lists().free_records = record.address();
}

void PoolEntries(OverridePtr record) {
  uint32_t entry = record->entries;
  for (uint32_t left = kMaxLinksWalked; entry != 0; --left) {
    if (left == 0) {
      LogLoop("a record's entries");
      break;
    }
    // Read before pooling, because PoolEntry redirects this word into the free list. Entries A, B,
    // C over a pool starting at P leave the pool as C, B, A, P.
    const uint32_t next = At<SoundParamOverrideEntry>(entry).next;
    PoolEntry(OverrideEntryPtr(entry));
    entry = next;
  }
  // An empty head lets this run again on the same record without pooling its entries twice;
  // SoundParamOverrideDrainRecords does so for records already pooled.
  record->entries = 0;
}

// A block popped from the pool still carries the words of its last use, so links and entries are
// cleared along with setting the key and value.
void InitRecord(OverridePtr record, uint32_t key, int32_t value) {
  record->key = key;
  record->saved_value = value;
  record->next = 0;
  record->previous = 0;
  record->entries = 0;
}

// These three words are what the update passes to the play status query. The links are left alone,
// so the order relative to PushEntry does not matter.
void SetEntryArgs(OverrideEntryPtr entry, uint32_t slot_key, uint32_t instance, uint32_t serial) {
  entry->slot_key = slot_key;
  entry->instance = instance;
  entry->serial = serial;
}

// Inserts at the head, where previous is 0. A record added while the update is walking lands ahead
// of the walk and is first polled by the next update. The record must not be linked already:
// relinking the head would make it its own successor.
void LinkRecord(OverridePtr record) {
  const uint32_t head = Lists().active;
  record->previous = 0;
  record->next = head;
  if (head != 0) At<SoundParamOverride>(head).previous = record.address();
  Lists().active = record.address();
}

// Newest first is a rule here, not a convenience: the update takes the first entry as the most
// recently started sound.
void PushEntry(OverridePtr record, OverrideEntryPtr entry) {
  const uint32_t first = record->entries;
  entry->next = first;
  entry->previous = 0;
  if (first != 0) At<SoundParamOverrideEntry>(first).previous = entry.address();
  record->entries = entry.address();
}

void RemoveEntry(OverridePtr record, OverrideEntryPtr entry) {
  // Both links are copied first, since PoolEntry at the end overwrites next. With entries C, B, A,
  // removing C finds previous 0, so the record's head becomes B and B's previous becomes 0.
  const uint32_t next = entry->next;
  const uint32_t previous = entry->previous;
  if (previous != 0) {
    At<SoundParamOverrideEntry>(previous).next = next;
  } else {
    record->entries = next;
  }
  if (next != 0) At<SoundParamOverrideEntry>(next).previous = previous;
  PoolEntry(entry);
}

// Whether the record is still linked in the active list. A status query or a restoring set may
// end records while the update walks them: a record back in its pool keeps its old previous
// word, which no longer leads to it.
bool IsActiveRecord(uint32_t record) {
  // The test follows the link that should lead here: the predecessor's next, or the list head when
  // previous is 0. The record's own next is useless for this, as pooling reuses it. The address
  // must not be 0.
  const uint32_t previous = At<SoundParamOverride>(record).previous;
  return previous != 0 ? At<SoundParamOverride>(previous).next == record : Lists().active == record;
}

// Pops a block off a pool linked through the word at `link` of each block, else kSoundAlloc.
uint32_t AllocFromPool(vdk::be_u32& pool, uint32_t link, uint32_t size, const char* operation) {
  // The size matters only when the pool is empty; a pooled block is returned whatever size is
  // asked, so one pool must hold blocks of one kind. The contents are not cleared, and a result of
  // 0 means the allocation failed and was reported.
  const uint32_t block = pool;
  if (block != 0) {
    pool = static_cast<uint32_t>(At<vdk::be_u32>(block + link));
    return block;
  }
  const uint32_t made = framework::kSoundAlloc(size);
  if (made == 0) framework::ReportSoundAllocFailure(operation, size);
  return made;
}

// Frees every block of a pool linked through the word at `link`.
void DrainPool(vdk::be_u32& pool, uint32_t link, const char* name) {
  for (uint32_t left = kMaxLinksWalked; pool != 0; --left) {
    if (left == 0) {
      LogLoop(name);
      // Clearing the head keeps later allocations from popping blocks out of the looping chain.
      pool = 0;
      return;
    }
    const uint32_t block = pool;
    // The head moves on before the block is freed, because the link to the next block lies inside
    // it.
    pool = static_cast<uint32_t>(At<vdk::be_u32>(block + link));
    framework::kSoundFree(block);
  }
}

}  // namespace

// A linear walk from the most recently linked record. Reaching the link limit counts as not found,
// so the filters then treat the key as not held.
OverridePtr SoundParamOverrideFind(uint32_t key) {
  vdk::guest::Enter(kSoundParamOverrideFind);
  uint32_t record = Lists().active;
  for (uint32_t left = kMaxLinksWalked; record != 0; --left) {
    if (left == 0) {
      LogLoop("the active records");
      return OverridePtr(0);
    }
    if (At<SoundParamOverride>(record).key == key) return OverridePtr(record);
    record = At<SoundParamOverride>(record).next;
  }
  return OverridePtr(0);
}
VDK_GUEST_FUNCTION(kSoundParamOverrideFind, SoundParamOverrideFind);

OverridePtr SoundParamOverrideAllocRecord(uint32_t size) {
  vdk::guest::Enter(kSoundParamOverrideAllocRecord);
  return OverridePtr(AllocFromPool(Lists().free_records, offsetof(SoundParamOverride, next), size,
                                   "SoundParamOverrideAllocRecord"));
}
VDK_GUEST_FUNCTION(kSoundParamOverrideAllocRecord, SoundParamOverrideAllocRecord);

OverrideEntryPtr SoundParamOverrideAllocEntry(uint32_t size) {
  vdk::guest::Enter(kSoundParamOverrideAllocEntry);
  return OverrideEntryPtr(AllocFromPool(Lists().free_entries,
                                        offsetof(SoundParamOverrideEntry, next), size,
                                        "SoundParamOverrideAllocEntry"));
}
VDK_GUEST_FUNCTION(kSoundParamOverrideAllocEntry, SoundParamOverrideAllocEntry);

// Only the first hold of a key reads, records and sets the value. A second sound on the same key
// just adds an entry, so the scale is not applied on top of itself.
void SoundParamOverrideStart(uint32_t slot_key, uint32_t instance, uint32_t serial, uint32_t key) {
  vdk::guest::Enter(kSoundParamOverrideStart);
  OverridePtr record = SoundParamOverrideFind(key);
  if (!record) {
    // Has to come before LinkRecord: once the key is held, a get reports the record's saved value,
    // which would not yet be the live one.
    const int32_t current = api::kGetSoundParameterByName(key);
    record = SoundParamOverrideAllocRecord(sizeof(SoundParamOverride));
    // Without a record the sound plays on with no hold, and the parameter keeps its unscaled
    // value.
    if (!record) return;
    InitRecord(record, key, current);
    LinkRecord(record);
    // The key is held now: this records the value again and applies it scaled.
    api::kSetSoundParameterByName(key, static_cast<uint32_t>(current));
  }
  const OverrideEntryPtr entry = SoundParamOverrideAllocEntry(sizeof(SoundParamOverrideEntry));
  if (!entry) return;  // the record ends at the next update, restoring the value
  SetEntryArgs(entry, slot_key, instance, serial);
  PushEntry(record, entry);
}
VDK_GUEST_FUNCTION(kSoundParamOverrideStart, SoundParamOverrideStart);

int32_t SoundParamOverrideFilterSet(int32_t value, uint32_t key) {
  vdk::guest::Enter(kSoundParamOverrideFilterSet);
  const OverridePtr record = SoundParamOverrideFind(key);
  if (!record) return value;
  // The full value is kept before scaling and masking, so the later restore does not suffer from
  // either.
  record->saved_value = value;
  // With a factor of 0.5, a setting of 100 is recorded as 100 and returned as 50. With a factor of
  // 1, 300 comes back as 44, the low 8 bits; -3 at 0.5 gives -1.5, truncated to -1, returned as
  // 255.
  const float scaled = static_cast<float>(static_cast<int64_t>(value)) * *api::kSoundDuckFactor;
  const int64_t whole = vdk::ppc::ConvertToInt64TowardZero(scaled);
  return static_cast<int32_t>(static_cast<uint64_t>(whole) & 0xFFu);
}
VDK_GUEST_FUNCTION(kSoundParamOverrideFilterSet, SoundParamOverrideFilterSet);

// Hides the scaling from readers: after 100 was set and 50 applied, a get still yields 100.
int32_t SoundParamOverrideFilterGet(int32_t live, uint32_t key) {
  vdk::guest::Enter(kSoundParamOverrideFilterGet);
  const OverridePtr record = SoundParamOverrideFind(key);
  return record ? static_cast<int32_t>(record->saved_value) : live;
}
VDK_GUEST_FUNCTION(kSoundParamOverrideFilterGet, SoundParamOverrideFilterGet);

// Restores nothing; a caller that wants the recorded value applied must copy key and value out
// first, as the update does.
void SoundParamOverrideRemoveRecord(OverridePtr record) {
  vdk::guest::Enter(kSoundParamOverrideRemoveRecord);
  // Copied before PoolRecord overwrites next. The neighbours are joined around the record, while
  // its own previous word stays for IsActiveRecord.
  const uint32_t next = record->next;
  const uint32_t previous = record->previous;
  if (next != 0) At<SoundParamOverride>(next).previous = previous;
  if (previous != 0) {
    At<SoundParamOverride>(previous).next = next;
  } else {
    Lists().active = next;
  }
  PoolEntries(record);
  PoolRecord(record);
}
VDK_GUEST_FUNCTION(kSoundParamOverrideRemoveRecord, SoundParamOverrideRemoveRecord);

// Drops at most one entry per record in each call. If sounds C, B and A have all ended, three
// updates remove them in that order, and the third also releases the key and restores the value.
void SoundParamOverrideUpdate() {
  vdk::guest::Enter(kSoundParamOverrideUpdate);
  uint32_t record = Lists().active;
  for (uint32_t left = kMaxLinksWalked; record != 0; --left) {
    if (left == 0) {
      LogLoop("the active records");
      return;
    }
    const OverridePtr held(record);
    const uint32_t newest = held->entries;
    // A record can be here without entries when the entry allocation in SoundParamOverrideStart
    // failed; it skips the query and is released below.
    if (newest != 0) {
      // Only the newest sound is asked; older ones once the newer have ended.
      const SoundParamOverrideEntry& entry = At<SoundParamOverrideEntry>(newest);
      const int32_t status = api::kIsSoundIdPlaying(entry.slot_key, entry.instance, entry.serial);
      // The query ended this record: the rest of the list waits for the next update.
      if (!IsActiveRecord(record)) return;
      // The query may have changed the entries, so the one asked about is removed only if it is
      // still first. Otherwise an entry already pooled could be pooled a second time.
      if (status > kLastPlayingStatus && held->entries == newest)
        RemoveEntry(held, OverrideEntryPtr(newest));
    }
    // Read after the query, which may relink the list, and before the removal, which turns this
    // word into a pool link.
    const uint32_t next = held->next;
    if (held->entries == 0) {
      const uint32_t key = held->key;
      const int32_t saved = held->saved_value;
      // Removal precedes the set so that SoundParamOverrideFilterSet no longer finds the key and
      // passes the value through. Key and value were copied because the pooled block may be reused
      // during that call.
      SoundParamOverrideRemoveRecord(held);
      api::kSetSoundParameterByName(key, static_cast<uint32_t>(saved));  // applied unscaled now
      if (next != 0 && !IsActiveRecord(next)) return;  // the set ended the next record
    }
    record = next;
  }
}
VDK_GUEST_FUNCTION(kSoundParamOverrideUpdate, SoundParamOverrideUpdate);

void SoundParamOverrideDrainRecords() {
  vdk::guest::Enter(kSoundParamOverrideDrainRecords);
  uint32_t record = Lists().free_records;
  for (uint32_t left = kMaxLinksWalked; record != 0 && left != 0; --left) {
    // Returns entries still attached to a pooled record to their own pool before the record's
    // memory, and with it the only head leading to them, is freed.
    PoolEntries(OverridePtr(record));
    record = At<SoundParamOverride>(record).next;
  }
  DrainPool(Lists().free_records, offsetof(SoundParamOverride, next), "the free records");
}
VDK_GUEST_FUNCTION(kSoundParamOverrideDrainRecords, SoundParamOverrideDrainRecords);

// Frees pooled entries only; those attached to active records are not reached from here.
void SoundParamOverrideDrainEntries() {
  vdk::guest::Enter(kSoundParamOverrideDrainEntries);
  DrainPool(Lists().free_entries, offsetof(SoundParamOverrideEntry, next), "the free entries");
}
VDK_GUEST_FUNCTION(kSoundParamOverrideDrainEntries, SoundParamOverrideDrainEntries);

void SoundParamOverrideReleaseAll() {
  vdk::guest::Enter(kSoundParamOverrideReleaseAll);
  for (uint32_t left = kMaxLinksWalked; Lists().active != 0; --left) {
    if (left == 0) {
      LogLoop("the active records");
      Lists().active = 0;
      break;
    }
    // Each removal moves the head to the next record, which is what advances this loop.
    SoundParamOverrideRemoveRecord(OverridePtr(Lists().active));
  }
  // Records go first, because draining them can still add entries to the entry pool that the next
  // call empties.
  SoundParamOverrideDrainRecords();
  SoundParamOverrideDrainEntries();
}
VDK_GUEST_FUNCTION(kSoundParamOverrideReleaseAll, SoundParamOverrideReleaseAll);

// ---- The out-of-line members.

void SoundParamOverrideInitRecord(OverridePtr record, uint32_t key, int32_t value) {
  vdk::guest::Enter(kSoundParamOverrideInitRecord);
  InitRecord(record, key, value);
}
VDK_GUEST_FUNCTION(kSoundParamOverrideInitRecord, SoundParamOverrideInitRecord);

// Unlike SoundParamOverrideSetEntryArgs, this also clears the links, so it must not be used on an
// entry that is in a list.
void SoundParamOverrideInitEntry(OverrideEntryPtr entry, uint32_t slot_key, uint32_t instance,
                                 uint32_t serial) {
  vdk::guest::Enter(kSoundParamOverrideInitEntry);
  entry->next = 0;
  entry->previous = 0;
  SetEntryArgs(entry, slot_key, instance, serial);
}
VDK_GUEST_FUNCTION(kSoundParamOverrideInitEntry, SoundParamOverrideInitEntry);

void SoundParamOverrideSetEntryArgs(OverrideEntryPtr entry, uint32_t slot_key, uint32_t instance,
                                    uint32_t serial) {
  vdk::guest::Enter(kSoundParamOverrideSetEntryArgs);
  SetEntryArgs(entry, slot_key, instance, serial);
}
VDK_GUEST_FUNCTION(kSoundParamOverrideSetEntryArgs, SoundParamOverrideSetEntryArgs);

// Leaves links and entries untouched, so a linked record keeps its place and its holders. No check
// is made for another record with the same key.
void SoundParamOverrideSetRecordKey(OverridePtr record, uint32_t key, int32_t value) {
  vdk::guest::Enter(kSoundParamOverrideSetRecordKey);
  record->key = key;
  record->saved_value = value;
}
VDK_GUEST_FUNCTION(kSoundParamOverrideSetRecordKey, SoundParamOverrideSetRecordKey);

void SoundParamOverrideLinkRecord(OverridePtr record) {
  vdk::guest::Enter(kSoundParamOverrideLinkRecord);
  LinkRecord(record);
}
VDK_GUEST_FUNCTION(kSoundParamOverrideLinkRecord, SoundParamOverrideLinkRecord);

// Does not unlink the record from the active list or pool its entries;
// SoundParamOverrideRemoveRecord does all three.
void SoundParamOverridePoolRecord(OverridePtr record) {
  vdk::guest::Enter(kSoundParamOverridePoolRecord);
  PoolRecord(record);
}
VDK_GUEST_FUNCTION(kSoundParamOverridePoolRecord, SoundParamOverridePoolRecord);

// The record itself stays where it is. If it is active, the next update to reach it finds no
// entries and restores its value.
void SoundParamOverridePoolEntries(OverridePtr record) {
  vdk::guest::Enter(kSoundParamOverridePoolEntries);
  PoolEntries(record);
}
VDK_GUEST_FUNCTION(kSoundParamOverridePoolEntries, SoundParamOverridePoolEntries);

// Does not touch the active list, so a linked record must be unlinked first if it is to be pooled.
// Flags 1 or 3 pool it, 0 or 2 only its entries; the same address is returned either way.
OverridePtr SoundParamOverrideDeleteRecord(OverridePtr record, uint32_t flags) {
  vdk::guest::Enter(kSoundParamOverrideDeleteRecord);
  PoolEntries(record);
  if ((flags & 1u) != 0) PoolRecord(record);
  return record;
}
VDK_GUEST_FUNCTION(kSoundParamOverrideDeleteRecord, SoundParamOverrideDeleteRecord);

void SoundParamOverridePushEntry(OverridePtr record, OverrideEntryPtr entry) {
  vdk::guest::Enter(kSoundParamOverridePushEntry);
  PushEntry(record, entry);
}
VDK_GUEST_FUNCTION(kSoundParamOverridePushEntry, SoundParamOverridePushEntry);

// The entry must belong to this record: when it has no previous, the record's head is replaced by
// the entry's next.
void SoundParamOverrideRemoveEntry(OverridePtr record, OverrideEntryPtr entry) {
  vdk::guest::Enter(kSoundParamOverrideRemoveEntry);
  RemoveEntry(record, entry);
}
VDK_GUEST_FUNCTION(kSoundParamOverrideRemoveEntry, SoundParamOverrideRemoveEntry);

// The entry must be out of its record's list already, as only its next word is rewritten.
OverrideEntryPtr SoundParamOverridePoolEntry(OverrideEntryPtr entry) {
  vdk::guest::Enter(kSoundParamOverridePoolEntry);
  return PoolEntry(entry);
}
VDK_GUEST_FUNCTION(kSoundParamOverridePoolEntry, SoundParamOverridePoolEntry);

}  // namespace tavo::sound::playback
