// The suspension table of a script instance: finding, opening, resuming, closing and releasing
// the entries of statements that go on in a later frame.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_records.h"
#include "script/interpreter/interpreter_suspension_records.h"

namespace tavo::script::interpreter {

namespace {

using TablePtr = vdk::GuestPtr<SuspensionTable>;
using EntryPtr = vdk::GuestPtr<SuspensionEntry>;

// Does not test for an instance without a table. The run loop's callers ask HasSuspensionTable
// first, and a new caller has to do the same.
TablePtr TableOf(uint32_t instance) {
  return TablePtr(vdk::GuestPtr<ScriptInstance>(instance)->suspensions);
}

// Plain pointer arithmetic with no bound test, so the index must already be known to be below
// capacity.
EntryPtr EntryAt(TablePtr table, uint32_t index) {
  return table->entries.get() + index;
}

// Writes entry i unless it lies past the table: the pending deferred-status bytes, the flag, the
// node and the rule, then clears the parameter slots.
void WriteEntry(TablePtr table, uint32_t index, uint8_t rule, uint32_t node, uint8_t in_use) {
  // The find functions answer capacity for "none", so passing such an answer on writes nothing.
  if (index >= table->capacity) return;
  const EntryPtr entry = EntryAt(table, index);
  // Both deferred bytes are taken from the globals on every write, closing ones included.
  // ResumeSuspension copies them back, so a resumed list merges its first status with what was
  // pending when the entry was opened.
  entry->saved_delay = *kDeferredDelay;
  entry->saved_status = *kDeferredStatus;
  entry->in_use = in_use;
  entry->resume_node = node;
  entry->rule = rule;
  for (auto& byte : entry->parameters)
    byte = 0;
}

// Closes every open entry of the sequence and sets the number in use to the entries still open,
// so that the table reports full only when it is. Answers the lowest node among those closed, 0
// when none was.
uint32_t ReleaseRule0Entries(TablePtr table) {
  const uint32_t capacity = table->capacity;
  uint32_t earliest = 0;
  bool closed_any = false;
  uint32_t open = 0;
  // The count is rebuilt from the flags rather than decremented. With open entries of rules 0, 2
  // and 0 at nodes 0x500, 0x600 and 0x400, the answer is 0x400 and the count becomes 1.
  for (uint32_t index = 0; index < capacity; ++index) {
    const EntryPtr entry = EntryAt(table, index);
    if (entry->in_use == 0) continue;
    if (entry->rule != 0) {
      ++open;
      continue;
    }
    // Read before WriteEntry sets the node to 0.
    const uint32_t node = entry->resume_node;
    // The flag lets the first closed entry set the minimum; compared with the initial 0 alone, no
    // node would ever be lower.
    if (!closed_any || node < earliest) earliest = node;
    closed_any = true;
    WriteEntry(table, index, 0, 0, 0);
  }
  table->in_use = static_cast<uint8_t>(open);
  return earliest;
}

}  // namespace

// Answers the lowest matching index, or capacity when there is none, so callers test the result
// against capacity and not against 0. Only the low byte of the rule counts; rule 0 stands for the
// sequence.
uint32_t FindSuspension(uint32_t instance, uint32_t rule) {
  vdk::guest::Enter(kFindSuspension);
  const TablePtr table = TableOf(instance);
  const uint32_t capacity = table->capacity;
  if (table->in_use == 0) return capacity;
  for (uint32_t index = 0; index < capacity; ++index) {
    const EntryPtr entry = EntryAt(table, index);
    if (entry->in_use != 0 && entry->rule == static_cast<uint8_t>(rule)) return index;
  }
  return capacity;
}
VDK_GUEST_FUNCTION(kFindSuspension, FindSuspension);

// Matches the node as well, which tells several open entries of one rule apart.
uint32_t FindSuspensionOfNode(uint32_t instance, uint32_t rule, uint32_t node) {
  vdk::guest::Enter(kFindSuspensionOfNode);
  const TablePtr table = TableOf(instance);
  const uint32_t capacity = table->capacity;
  if (table->in_use == 0) return capacity;
  for (uint32_t index = 0; index < capacity; ++index) {
    const EntryPtr entry = EntryAt(table, index);
    if (entry->in_use != 0 && entry->rule == static_cast<uint8_t>(rule) &&
        entry->resume_node == node) {
      return index;
    }
  }
  return capacity;
}
VDK_GUEST_FUNCTION(kFindSuspensionOfNode, FindSuspensionOfNode);

uint32_t FindFreeSuspension(uint32_t instance) {
  vdk::guest::Enter(kFindFreeSuspension);
  const TablePtr table = TableOf(instance);
  const uint32_t capacity = table->capacity;
  // A full table is recognised by the count alone, so the count has to stay in step with the
  // flags.
  if (table->in_use >= capacity) return capacity;
  for (uint32_t index = 0; index < capacity; ++index) {
    if (EntryAt(table, index)->in_use == 0) return index;
  }
  return capacity;
}
VDK_GUEST_FUNCTION(kFindFreeSuspension, FindFreeSuspension);

// Sets the flag without touching the table's count or current index; a caller that opens or closes
// an entry this way must account for the count itself. The index is cut to its low byte, so 0x103
// addresses entry 3.
void WriteSuspensionEntry(uint32_t instance, uint32_t index, uint32_t rule, uint32_t node,
                          uint32_t in_use) {
  vdk::guest::Enter(kWriteSuspensionEntry);
  WriteEntry(TableOf(instance), index & 0xFF, static_cast<uint8_t>(rule), node,
             static_cast<uint8_t>(in_use));
}
VDK_GUEST_FUNCTION(kWriteSuspensionEntry, WriteSuspensionEntry);

// Opens the slot that table->current names and does not search for a free one, so current must be
// set beforehand.
void OpenSuspension(uint32_t instance, uint32_t rule, uint32_t node) {
  vdk::guest::Enter(kOpenSuspension);
  const TablePtr table = TableOf(instance);
  const uint32_t index = table->current;
  // An entry already open keeps its node and saved status, and is not counted twice.
  if (index >= table->capacity || EntryAt(table, index)->in_use != 0) return;
  WriteEntry(table, index, static_cast<uint8_t>(rule), node, 1);
  table->in_use = static_cast<uint8_t>(table->in_use + 1);
}
VDK_GUEST_FUNCTION(kOpenSuspension, OpenSuspension);

void CloseSuspension(uint32_t instance) {
  vdk::guest::Enter(kCloseSuspension);
  const TablePtr table = TableOf(instance);
  const uint32_t index = table->current;
  // Closing a free entry would lower the count once too often, and from 0 it would wrap to 255.
  if (index >= table->capacity || EntryAt(table, index)->in_use == 0) return;
  WriteEntry(table, index, 0, 0, 0);
  table->in_use = static_cast<uint8_t>(table->in_use - 1);
}
VDK_GUEST_FUNCTION(kCloseSuspension, CloseSuspension);

// Entries of the given rule and of lower ones stay open. When rule 2 stops the rules, those of
// rule 3 and up are closed, while the sequence's entries (rule 0) remain for
// TakeOverSequenceSuspension.
void ReleaseSuspensionsAfter(uint32_t instance, uint32_t rule) {
  vdk::guest::Enter(kReleaseSuspensionsAfter);
  const TablePtr table = TableOf(instance);
  if (table->in_use == 0) return;
  const uint32_t capacity = table->capacity;
  for (uint32_t index = 0; index < capacity; ++index) {
    const EntryPtr entry = EntryAt(table, index);
    if (entry->in_use == 0 || entry->rule <= static_cast<uint8_t>(rule)) continue;
    WriteEntry(table, index, 0, 0, 0);
    table->in_use = static_cast<uint8_t>(table->in_use - 1);
  }
}
VDK_GUEST_FUNCTION(kReleaseSuspensionsAfter, ReleaseSuspensionsAfter);

// Drops the earliest node, so a caller that still needs the resume node must read it first, as
// TakeOverSequenceSuspension does.
void ReleaseRule0Suspensions(uint32_t instance) {
  vdk::guest::Enter(kReleaseRule0Suspensions);
  const TablePtr table = TableOf(instance);
  if (table->in_use == 0) return;
  ReleaseRule0Entries(table);
}
VDK_GUEST_FUNCTION(kReleaseRule0Suspensions, ReleaseRule0Suspensions);

uint32_t ReleaseRule0SuspensionsEarliest(uint32_t instance) {
  vdk::guest::Enter(kReleaseRule0SuspensionsEarliest);
  const TablePtr table = TableOf(instance);
  if (table->in_use == 0) return 0;
  return ReleaseRule0Entries(table);
}
VDK_GUEST_FUNCTION(kReleaseRule0SuspensionsEarliest, ReleaseRule0SuspensionsEarliest);

// Empties every slot but keeps the capacity and the entry array, so the table can be used again at
// once.
void ClearSuspensionTable(uint32_t instance) {
  vdk::guest::Enter(kClearSuspensionTable);
  const TablePtr table = TableOf(instance);
  table->in_use = 0;
  table->current = 0;
  const uint32_t capacity = table->capacity;
  for (uint32_t index = 0; index < capacity; ++index)
    WriteEntry(table, index, 0, 0, 0);
}
VDK_GUEST_FUNCTION(kClearSuspensionTable, ClearSuspensionTable);

// Restores the deferred status and answers the node to go on at. The entry stays open and current
// is not moved; closing is a separate step.
uint32_t ResumeSuspension(uint32_t instance, uint32_t index) {
  vdk::guest::Enter(kResumeSuspension);
  const TablePtr table = TableOf(instance);
  index &= 0xFF;
  // Leaves the deferred status untouched and answers node 0.
  if (index >= table->capacity) return 0;
  const EntryPtr entry = EntryAt(table, index);
  *kDeferredDelay = entry->saved_delay;
  *kDeferredStatus = entry->saved_status;
  return entry->resume_node;
}
VDK_GUEST_FUNCTION(kResumeSuspension, ResumeSuspension);

}  // namespace tavo::script::interpreter
