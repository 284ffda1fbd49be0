// The text macro list and the named triple list: one SlotList each of fixed-size items that own
// nothing, created, found by name (ignoring the case of A to Z) and deleted alike, released per
// memory block, compacted and reset with the parser's other tables.
#include "script/parser/named/lists.h"

#include <cstddef>
#include <string>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/memory_string.h>

#include "script/parser/recovery/errors.h"
#include "script/parser/tables/entry_lists.h"
#include "script/parser/tables/memory_blocks.h"
#include "script/parser/tables/text_match.h"

namespace tavo::script::parser {
namespace {

using vdk::GuestPtr;

// How much of a refused text the error's location shows.
constexpr size_t kShownTextLength = 64;

// Refuses a text that does not fit a field of capacity bytes with its terminator, before
// anything is allocated or written.
void CheckFits(uint32_t text, uint32_t capacity, std::string_view what) {
  if (vdk::crt::Strnlen(text, capacity) < capacity) return;
  RaiseParse(kLinePartTooLong,
             std::string(what) + " " + vdk::guest::ReadString(text, kShownTextLength),
             "longer than " + std::to_string(capacity - 1) + " characters");
}

// A zero-terminated text that fits (CheckFits) into a field.
void CopyText(uint32_t field, uint32_t text) {
  vdk::crt::Memcpy(field, text, vdk::crt::Strlen(text) + 1);
}

// A new slot at the top of the list holding a new item of size bytes allocated in block, with
// its slot index and block written. The slot reads released and empty until the item is there,
// so that walks skip it when the allocation fails.
uint32_t AddListItem(GuestPtr<SlotList> list, uint32_t size, MemoryBlockId block) {
  SelectMemoryBlock(0);
  const uint32_t index = AddListSlot(list, false);
  const GuestPtr<ListSlot> slot = SlotAt(list, index);
  slot->item = 0;
  slot->state = kSlotReleased;
  SelectMemoryBlock(block);
  const uint32_t item = ParserAlloc(size);
  slot->item = item;
  slot->state = kSlotInUse;
  const GuestPtr<ListItem> header(item);
  header->slot_index = index;
  header->block = block;
  return item;
}

// The first item, by the live walk, whose name (at name_offset) equals name.
uint32_t FindItemByName(GuestPtr<SlotList> list, uint32_t name_offset, uint32_t name) {
  uint32_t found = 0;
  WalkLiveSlots(list, [&](uint32_t, uint32_t item) {
    if (!NamesEqualIgnoringCase(item + name_offset, name)) return false;
    found = item;
    return true;
  });
  return found;
}

// Releases the item's slot and frees the item in its block. An item its recorded slot does not
// hold (deleted already, or of another list) is left alone.
void DeleteItem(GuestPtr<SlotList> list, uint32_t item) {
  const uint32_t index = GuestPtr<ListItem>(item)->slot_index;
  if (index >= list->count || SlotAt(list, index)->item != item) return;
  SlotAt(list, index)->state = kSlotReleased;
  SelectMemoryBlock(ItemBlock(item));
  ParserFree(item);
  ReleaseSlot(list, index);
}

}  // namespace

// ---- Text macros --------------------------------------------------------------------------------

void InitTextMacroList() {
  vdk::guest::Enter<"InitTextMacroList">();
  ClearSlotList(kTextMacroList);
}

void ResetTextMacroList() {
  vdk::guest::Enter<"ResetTextMacroList">();
  ReleaseSlotList(kTextMacroList);
}

void ReleaseTextMacroBlocks(MemoryBlockId first, MemoryBlockId last) {
  vdk::guest::Enter<"ReleaseTextMacroBlocks">();
  ReleaseSlotListBlocks(kTextMacroList, first, last);
}

void CompactTextMacroList() {
  vdk::guest::Enter<"CompactTextMacroList">();
  CompactSlotList(kTextMacroList);
}

GuestPtr<TextMacro> CreateTextMacro(uint32_t name, uint32_t text) {
  vdk::guest::Enter<"CreateTextMacro">();
  CheckFits(name, kTextMacroNameSize, "text macro name");
  CheckFits(text, kTextMacroTextSize, "text of text macro");
  const GuestPtr<TextMacro> macro(
      AddListItem(kTextMacroList, sizeof(TextMacro), GetRecordMemoryBlock()));
  CopyText(macro.Field(&TextMacro::name).address(), name);
  CopyText(macro.Field(&TextMacro::text).address(), text);
  return macro;
}

GuestPtr<TextMacro> FindTextMacro(uint32_t name) {
  vdk::guest::Enter<"FindTextMacro">();
  return GuestPtr<TextMacro>(FindItemByName(kTextMacroList, offsetof(TextMacro, name), name));
}

void DeleteTextMacro(GuestPtr<TextMacro> macro) {
  vdk::guest::Enter<"DeleteTextMacro">();
  DeleteItem(kTextMacroList, macro.address());
}

uint32_t SetTextMacro(uint32_t name, uint32_t text) {
  vdk::guest::Enter<"SetTextMacro">();
  return RunRecoverable(uint32_t{1}, [&]() -> uint32_t {
    const GuestPtr<TextMacro> macro = FindTextMacro(name);
    if (!macro) return CreateTextMacro(name, text).address();
    CheckFits(text, kTextMacroTextSize, "text of text macro");
    CopyText(macro.Field(&TextMacro::text).address(), text);
    return macro.address();
  });
}

GuestPtr<TextMacro> LookupTextMacro(uint32_t name) {
  vdk::guest::Enter<"LookupTextMacro">();
  return RunRecoverable(GuestPtr<TextMacro>(), [&] { return FindTextMacro(name); });
}

void DeleteTextMacros(uint32_t pattern, uint8_t mode) {
  vdk::guest::Enter<"DeleteTextMacros">();
  RunRecoverable([&] {
    WalkLiveSlots(kTextMacroList, [&](uint32_t, uint32_t item) {
      if (NameMatchSelects(item + offsetof(TextMacro, name), pattern, mode)) {
        DeleteTextMacro(GuestPtr<TextMacro>(item));
      }
      return false;
    });
  });
}

// ---- Named triples ------------------------------------------------------------------------------

void InitNamedTripleList() {
  vdk::guest::Enter<"InitNamedTripleList">();
  ClearSlotList(kNamedTripleList);
}

void ResetNamedTripleList() {
  vdk::guest::Enter<"ResetNamedTripleList">();
  ReleaseSlotList(kNamedTripleList);
}

void ReleaseNamedTripleBlocks(MemoryBlockId first, MemoryBlockId last) {
  vdk::guest::Enter<"ReleaseNamedTripleBlocks">();
  ReleaseSlotListBlocks(kNamedTripleList, first, last);
}

void CompactNamedTripleList() {
  vdk::guest::Enter<"CompactNamedTripleList">();
  CompactSlotList(kNamedTripleList);
}

// The record block reads 0 while the triple is made; an error raised meanwhile leaves it 0.
GuestPtr<NamedTriple> CreateNamedTriple(uint32_t name, uint32_t value0, uint32_t value1,
                                        uint32_t value2) {
  vdk::guest::Enter<"CreateNamedTriple">();
  CheckFits(name, kNamedTripleNameSize, "named triple name");
  const MemoryBlockId saved = GetRecordMemoryBlock();
  SetRecordMemoryBlock(0);
  const GuestPtr<NamedTriple> triple(
      AddListItem(kNamedTripleList, sizeof(NamedTriple), GetRecordMemoryBlock()));
  CopyText(triple.Field(&NamedTriple::name).address(), name);
  triple->value0 = value0;
  triple->value1 = value1;
  triple->value2 = value2;
  SetRecordMemoryBlock(saved);
  return triple;
}

GuestPtr<NamedTriple> FindNamedTriple(uint32_t name) {
  vdk::guest::Enter<"FindNamedTriple">();
  return GuestPtr<NamedTriple>(FindItemByName(kNamedTripleList, offsetof(NamedTriple, name), name));
}

void DeleteNamedTriple(GuestPtr<NamedTriple> triple) {
  vdk::guest::Enter<"DeleteNamedTriple">();
  DeleteItem(kNamedTripleList, triple.address());
}

}  // namespace tavo::script::parser
