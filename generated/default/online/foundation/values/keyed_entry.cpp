// The keyed entry's members and its order.
#include "online/foundation/values/keyed_entry.h"

#include <vdk/guest/guest.h>

#include "online/foundation/values/values_records.h"

namespace tavo::online::foundation {

using vdk::guest::At;

// Reads and writes single fields of a record in guest memory and orders two records by their sort
// key. Clearing is the one operation here that writes the sort key; the setters touch just the
// word or the value.
void KeyedEntryClear(uint32_t entry) {
  vdk::guest::Enter<"KeyedEntryClear">();
  KeyedEntry& record = At<KeyedEntry>(entry);
  record.word = 0;
  record.sort_key = 0;
  record.value = 0;
}

void KeyedEntrySetWord(uint32_t entry, uint32_t word) {
  vdk::guest::Enter<"KeyedEntrySetWord">();
  At<KeyedEntry>(entry).word = word;
}

uint32_t KeyedEntryGetWord(uint32_t entry) {
  vdk::guest::Enter<"KeyedEntryGetWord">();
  return At<KeyedEntry>(entry).word;
}

void KeyedEntrySetValue(uint32_t entry, uint64_t value) {
  vdk::guest::Enter<"KeyedEntrySetValue">();
  At<KeyedEntry>(entry).value = value;
}

void KeyedEntryGetKey(uint32_t out, uint32_t entry) {
  vdk::guest::Enter<"KeyedEntryGetKey">();
  At<vdk::be_s64>(out) = static_cast<int64_t>(At<KeyedEntry>(entry).sort_key);
}

bool KeyedEntryLess(uint32_t a, uint32_t b) {
  vdk::guest::Enter<"KeyedEntryLess">();
  // The casts make the order signed: a key of all one bits is -1 and sorts below 0. Equal keys
  // give false both ways.
  return static_cast<int64_t>(At<KeyedEntry>(a).sort_key) <
         static_cast<int64_t>(At<KeyedEntry>(b).sort_key);
}

}  // namespace tavo::online::foundation
