// Steps shared by the named-entry operations and the named-entry files (not public): a node
// slot's release, the lookup without a recovery context of its own, and the making of an entry
// that is taken back whole when an error unwinds through it.
#pragma once

#include <cstdint>

#include <vdk/guest/pointer.h>

#include "script/parser/named/entries.h"
#include "script/parser/tables/memory_blocks.h"

namespace tavo::script::parser {

// Releases slot index of a bucket (an index past its count is ignored) and frees its node.
void ReleaseNodeSlot(vdk::GuestPtr<SlotList> bucket, uint32_t index);
// FindNamedEntry's body.
NamedEntryPtr LookUpNamedEntry(NamedEntryTablePtr table, uint32_t name);
// Adds the entry's node to value bucket b. The entry reads as in no value bucket until the node
// is there, so a failed allocation leaves it consistent.
void LinkValueNode(NamedEntryTablePtr table, NamedEntryPtr entry, uint32_t b);

// One entry being made: its slot, its record, its value node, its name copy and last its name
// node. Run(steps) takes back whatever was made when an error unwinds through steps, so that the
// table never holds an entry without its name node.
class NamedEntryBuild {
 public:
  explicit NamedEntryBuild(NamedEntryTablePtr table) : table_(table) {}
  NamedEntryBuild(const NamedEntryBuild&) = delete;
  NamedEntryBuild& operator=(const NamedEntryBuild&) = delete;

  // A name copy made before the entry, freed in its block if the entry is not completed; once
  // stored in the entry (SetName), the entry owns it.
  void HoldName(uint32_t name, MemoryBlockId block);
  // A new slot of the table's entries and a zero-filled record in the record block.
  NamedEntryPtr Allocate();
  void SetName(uint32_t name);
  void LinkValue(uint32_t b) { LinkValueNode(table_, entry_, b); }
  // Adds the name node: the entry is complete.
  NamedEntryPtr LinkName(uint32_t b);

  template <typename Steps>
  NamedEntryPtr Run(Steps&& steps) {
    try {
      return steps();
    } catch (...) {
      Undo();
      throw;
    }
  }

 private:
  void Undo();

  NamedEntryTablePtr table_;
  NamedEntryPtr entry_;
  uint32_t index_ = 0;
  bool slot_added_ = false;
  uint32_t held_name_ = 0;
  MemoryBlockId held_name_block_ = 0;
};

}  // namespace tavo::script::parser
