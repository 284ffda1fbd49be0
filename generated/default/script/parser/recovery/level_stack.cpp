// The parse level stack.
#include "script/parser/recovery/level_stack.h"

#include <string>

#include "script/parser/recovery/errors.h"
#include "script/parser/tables/entry_lists.h"
#include "script/parser/tables/memory_blocks.h"

namespace tavo::script::parser {

namespace {

// A new zero-filled record in block 0, put into slot i (whose state stays as it is).
vdk::GuestPtr<ParseLevel> NewLevelRecord(uint32_t i) {
  // ParserAlloc takes its memory from the selected block, so block 0 has to be selected before the
  // call.
  SelectMemoryBlock(0);
  const vdk::GuestPtr<ParseLevel> record(ParserAlloc(sizeof(ParseLevel)));
  std::memset(record.get(), 0, sizeof(ParseLevel));
  SlotAt(kParseLevelStack, i)->item = record.address();
  return record;
}

}  // namespace

vdk::GuestPtr<ParseLevel> PushParseLevel() {
  vdk::guest::Enter<"PushParseLevel">();
  // The limit is tested before a slot is added, so a refused push leaves the stack as it was.
  if (kParseLevelStack->count >= kParseLevelLimit) {
    RaiseParse(kParseLevelsExhausted, {}, std::to_string(kParseLevelLimit) + " levels");
  }
  SelectMemoryBlock(0);
  const uint32_t i = AddListSlot(kParseLevelStack, true);
  const vdk::GuestPtr<ListSlot> slot = SlotAt(kParseLevelStack, i);
  vdk::GuestPtr<ParseLevel> record(slot->item);
  // A slot that was popped earlier still holds its record, which is used again; a new one is made
  // only for a slot that has none.
  if (!record) record = NewLevelRecord(i);
  record->item.slot_index = i;
  record->item.block = 0;
  slot->state = kSlotInUse;
  return record;
}

void PopParseLevel() {
  vdk::guest::Enter<"PopParseLevel">();
  SlotList& stack = *kParseLevelStack;
  if (stack.count == 0) return;
  // Only the state and the count change. The slot keeps its record's address, which is how the
  // next push at this position finds it.
  SlotAt(kParseLevelStack, stack.count - 1)->state = kSlotReleased;
  stack.count = stack.count - 1;
}

vdk::GuestPtr<ParseLevel> GetParseLevel(int32_t n) {
  vdk::guest::Enter<"GetParseLevel">();
  SlotList& stack = *kParseLevelStack;
  // With three levels entered, n = 0 gives position 2, n = 1 gives 3 and n = -2 gives 0, while n =
  // -3 gives -1 and raises. The sum is 64 bits wide so that an extreme n cannot wrap into the
  // valid range.
  const int64_t position = int64_t{stack.count} + n - 1;
  if (position < 0) RaiseParse(kBadParseLevel, {}, "level " + std::to_string(position));
  if (position >= kParseLevelLimit) {
    RaiseParse(kParseLevelsExhausted, {}, "level " + std::to_string(position));
  }
  const uint32_t i = static_cast<uint32_t>(position);
  while (i >= stack.capacity) {
    // Grow by a push at the top of the array, marked released again.
    const uint32_t count = stack.count;
    const uint32_t capacity = stack.capacity;
    // With the count raised to the capacity, the push lands just past the array and makes it grow.
    // The real count is put back afterwards, so no level counts as entered.
    stack.count = capacity;
    PushParseLevel();
    SlotAt(kParseLevelStack, capacity)->state = kSlotReleased;
    stack.count = count;
  }
  const vdk::GuestPtr<ParseLevel> record(SlotAt(kParseLevelStack, i)->item);
  // A slot inside the capacity may not have been pushed yet. It gets a record here without being
  // marked in use, so the result is not null.
  if (record) return record;
  return NewLevelRecord(i);
}

void InitParseLevelStack() {
  vdk::guest::Enter<"InitParseLevelStack">();
  ClearSlotList(kParseLevelStack);
}

void ResetParseLevelStack() {
  vdk::guest::Enter<"ResetParseLevelStack">();
  ReleaseSlotList(
      kParseLevelStack, [](uint32_t) {}, true);
}

}  // namespace tavo::script::parser
