// The registry's list: set-up, keys, look-up, new entries and unlinking.
#include "engine/memory/memory_api.h"
#include "engine/transform/saved_values_api.h"
#include "engine/transform/saved_values_internal.h"
#include "script/errors/errors_api.h"

namespace tavo::engine::transform {

namespace {

using EntryPtr = vdk::GuestPtr<SavedValueEntry>;

uint16_t KeyOf(const SavedValueEntry& entry) {
  return entry.kind_and_key & kSavedKeyMask;
}

// Unlinks entry, whose predecessor is previous (null for the head), keeping head and tail right.
void Unlink(EntryPtr previous, EntryPtr entry) {
  SavedValueRegistry& registry = *kSavedValueRegistry;
  if (previous) {
    previous->next = entry->next;
  } else {
    registry.head = entry->next;
  }
  if (registry.tail.get() == entry) registry.tail = previous;
}

}  // namespace

void InitSavedValueRegistry() {
  vdk::guest::Enter(kInitSavedValueRegistry);
  if (*kSavedValueModule == script::errors::kUnregisteredModule) {
    *kSavedValueModule = script::errors::kInitErrorRecords();
  }
  ClearSavedValueRegistry();
}
VDK_GUEST_FUNCTION(kInitSavedValueRegistry, InitSavedValueRegistry);

// Forgets every entry without freeing any: they belong to their channels.
void ClearSavedValueRegistry() {
  vdk::guest::Enter<"ClearSavedValueRegistry">();
  kSavedValueRegistry->head = EntryPtr();
  kSavedValueRegistry->tail = EntryPtr();
}

// The tag's low 10 bits, with bit 0x04 added for the 0x40 and 0x80 groups and bit 0x08 for the
// 0x100 and 0x200 groups.
uint16_t MakeSavedValueKey(uint32_t tag) {
  vdk::guest::Enter<"MakeSavedValueKey">();
  auto key = static_cast<uint16_t>(tag & kSavedKeyMask);
  if (((key & 0x40) && (key & 0x80)) || ((key & 0x100) && (key & 0x200))) {
    RaiseSavedValueError(kSavedValueBadTag);
  }
  if (key & (0x40 | 0x80)) key |= 0x04;
  if (key & (0x100 | 0x200)) key |= 0x08;
  if ((key & (0x80 | 0x200)) && (key & (0x02 | 0x10 | 0x20))) {
    RaiseSavedValueError(kSavedValueKeyConflict);
  }
  return key;
}

vdk::GuestPtr<SavedValueEntry> LookupSavedValue(uint32_t owner, uint32_t key) {
  vdk::guest::Enter<"LookupSavedValue">();
  for (EntryPtr entry = kSavedValueRegistry->head; entry; entry = entry->next) {
    if (entry->owner == owner && KeyOf(*entry) == key) return entry;
  }
  return EntryPtr();
}

// A cleared entry from the current second channel, stamped with the current first channel.
vdk::GuestPtr<SavedValueEntry> NewSavedValueEntry() {
  vdk::guest::Enter<"NewSavedValueEntry">();
  const EntryPtr entry(memory::kEngineAlloc(sizeof(SavedValueEntry), 1));
  if (!entry) {
    RaiseSavedValueError(kSavedValueNoMemory);
    return entry;
  }
  *entry = SavedValueEntry{};
  entry->channel = memory::kGetFirstChannel();
  return entry;
}

// Unlinks the first entry of owner and the tag's key; neither it nor its copy is freed.
uint32_t DropSavedValue(uint32_t owner, uint32_t tag) {
  vdk::guest::Enter(kDropSavedValue);
  const uint16_t key = MakeSavedValueKey(tag);
  EntryPtr previous;
  for (EntryPtr entry = kSavedValueRegistry->head; entry; previous = entry, entry = entry->next) {
    if (entry->owner == owner && KeyOf(*entry) == key) {
      Unlink(previous, entry);
      return 1;
    }
  }
  return 0;
}
VDK_GUEST_FUNCTION(kDropSavedValue, DropSavedValue);

void RemoveSavedValuesOfChannel(uint8_t channel) {
  vdk::guest::Enter<"RemoveSavedValuesOfChannel">();
  EntryPtr previous;
  for (EntryPtr entry = kSavedValueRegistry->head; entry;) {
    const EntryPtr next = entry->next;
    if (entry->channel == channel) {
      Unlink(previous, entry);
    } else {
      previous = entry;
    }
    entry = next;
  }
}

// Run before the level's channels are released, so no entry points into their memory.
void PurgeLevelSavedValues() {
  vdk::guest::Enter(kPurgeLevelSavedValues);
  RemoveSavedValuesOfChannel(static_cast<uint8_t>(memory::kGetChannelPair1Id()));
}
VDK_GUEST_FUNCTION(kPurgeLevelSavedValues, PurgeLevelSavedValues);

void SavedValueRegistryNoOp() {
  vdk::guest::Enter<"SavedValueRegistryNoOp">();
}

}  // namespace tavo::engine::transform
