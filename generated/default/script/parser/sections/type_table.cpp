// The section type table: a slot list kept in ascending order of the names (compared ignoring the
// case of A to Z, unsigned bytes otherwise), searched by halving the range.
#include "script/parser/sections/type_table.h"

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/memory_string.h>

#include "script/parser/recovery/errors.h"
#include "script/parser/tables/entry_lists.h"
#include "script/parser/tables/memory_blocks.h"
#include "script/parser/tables/text_match.h"

namespace tavo::script::parser {
namespace {

using vdk::GuestPtr;

// Source lines of the table's raising statements.
constexpr uint32_t kConflictLine = 188;

GuestPtr<ListSlot> TypeSlot(int32_t index) {
  return SlotAt(kSectionTypeList, static_cast<uint32_t>(index));
}

bool InUse(int32_t index) {
  const GuestPtr<ListSlot> slot = TypeSlot(index);
  return slot->state == kSlotInUse && slot->item != 0;
}

GuestPtr<SectionType> TypeAt(int32_t index) {
  return GuestPtr<SectionType>(TypeSlot(index)->item);
}

uint32_t NameOf(GuestPtr<SectionType> type) {
  return type.Field(&SectionType::name).address();
}

// The probe of a range: mid when in use, else the first slot in use above it (up to hi), else the
// first below it (down to lo); -1 when no slot of the range is in use.
int32_t Probe(int32_t lo, int32_t hi) {
  const int32_t mid = lo + (hi - lo) / 2;
  if (InUse(mid)) return mid;
  for (int32_t i = mid + 1; i <= hi; ++i) {
    if (InUse(i)) return i;
  }
  for (int32_t i = mid - 1; i >= lo; --i) {
    if (InUse(i)) return i;
  }
  return -1;
}

// The slot of the entry for mode among the run of entries named like the entry at p (entries of one
// name lie next to each other, released slots between them aside), or -1.
int32_t FindModeInRun(uint32_t key, int32_t p, uint8_t mode) {
  const int32_t count = static_cast<int32_t>(kSectionTypeList->count);
  for (int32_t step : {-1, 1}) {
    for (int32_t i = p + step; i >= 0 && i < count; i += step) {
      if (!InUse(i)) continue;
      const GuestPtr<SectionType> type = TypeAt(i);
      if (vdk::crt::Stricmp(key, NameOf(type)) != 0) break;
      if (type->mode == mode) return i;
    }
  }
  return -1;
}

// The halving search. With allow_suffix, a mode-0 search that fails for a dotted key is tried once
// more with the key's part from its last dot on. A search that ends on a released part of the table
// tries the suffix as well (the result must not depend on where released slots lie).
SectionTypeSearch Search(uint32_t key, uint8_t wanted, bool report, bool allow_suffix) {
  bool suffix_tried = !allow_suffix || wanted != 0;
  int32_t lo = 0;
  int32_t hi = static_cast<int32_t>(kSectionTypeList->count) - 1;
  // Applies the suffix step when it may: returns false when it does not apply.
  const auto try_suffix = [&]() {
    if (suffix_tried) return false;
    suffix_tried = true;
    const uint32_t dot = vdk::crt::Strrchr(key, '.');
    if (dot == 0) return false;
    key = dot;
    lo = 0;
    hi = static_cast<int32_t>(kSectionTypeList->count) - 1;
    return true;
  };
  for (;;) {
    const int32_t p = hi < lo ? -1 : Probe(lo, hi);
    if (p < 0) {
      if (try_suffix()) continue;
      return {false, lo};  // inserting at lo keeps the order: nothing of lo..hi is in use
    }
    const int32_t order = vdk::crt::Stricmp(key, NameOf(TypeAt(p)));
    if (order == 0) {
      if (TypeAt(p)->mode == wanted) return {true, p};
      const int32_t other = FindModeInRun(key, p, wanted);
      if (other >= 0) return {true, other};
      if (try_suffix()) continue;
      return {false, p};
    }
    if (order > 0) {
      if (p == hi) {
        if (try_suffix()) continue;
        return {false, report ? p + 1 : -1};
      }
      lo = p + 1;
    } else {
      if (p == lo) {
        if (try_suffix()) continue;
        return {false, report ? p : -1};
      }
      hi = p - 1;
    }
  }
}

// Grows the slot array by 100 slots in block 0 (the new slots cleared); a failure raises with the
// list unchanged.
void GrowTypeSlots() {
  const GuestPtr<SlotList> list = kSectionTypeList;
  SelectMemoryBlock(0);
  const uint32_t capacity = list->capacity + kSectionTypeGrowth;
  const uint32_t bytes = kSectionTypeGrowth * sizeof(ListSlot);
  uint32_t slots;
  if (!list->slots) {
    slots = ParserAlloc(capacity * sizeof(ListSlot));
  } else {
    slots = ParserRealloc(list->slots.get().address(), capacity * sizeof(ListSlot), bytes);
  }
  vdk::crt::Memset(slots + list->capacity * sizeof(ListSlot), 0, bytes);
  list->slots = GuestPtr<ListSlot>(slots);
  list->capacity = capacity;
}

// Takes slot position out of the table: the slots after it move down by one place.
void RemoveTypeSlot(int32_t position) {
  const GuestPtr<SlotList> list = kSectionTypeList;
  const uint32_t count = list->count;
  const uint32_t at = static_cast<uint32_t>(position);
  vdk::crt::Memmove(TypeSlot(position).address(), TypeSlot(position + 1).address(),
                    (count - at - 1) * sizeof(ListSlot));
  list->count = count - 1;
}

}  // namespace

void InitSectionTypeList() {
  vdk::guest::Enter<"InitSectionTypeList">();
  ClearSlotList(kSectionTypeList);
}

void ResetSectionTypeList() {
  vdk::guest::Enter<"ResetSectionTypeList">();
  ReleaseSlotList(kSectionTypeList);
}

void ReleaseSectionTypeBlocks(MemoryBlockId first, MemoryBlockId last) {
  vdk::guest::Enter<"ReleaseSectionTypeBlocks">();
  ReleaseSlotListBlocks(kSectionTypeList, first, last);
}

std::string SectionTypeText(uint32_t name) {
  vdk::guest::Enter<"SectionTypeText">();
  return "section type \"" + vdk::guest::ReadString(name, kSectionTypeNameSize) + "\"";
}

SectionTypeSearch SearchSectionTypes(uint32_t name, uint8_t wanted_mode, bool report) {
  vdk::guest::Enter<"SearchSectionTypes">();
  return Search(name, wanted_mode, report, true);
}

GuestPtr<SectionType> FindSectionType(uint32_t name, uint8_t mode) {
  vdk::guest::Enter<"FindSectionType">();
  const SectionTypeSearch search = SearchSectionTypes(name, mode, false);
  return search.found ? TypeAt(search.position) : GuestPtr<SectionType>();
}

// Locates the entry itself (its name under its own mode, then the slot that holds it), so that the
// entry asked for is the one taken out whatever its mode.
void UnlistSectionType(GuestPtr<SectionType> entry) {
  vdk::guest::Enter<"UnlistSectionType">();
  const SectionTypeSearch search = Search(NameOf(entry), entry->mode, false, false);
  int32_t position = search.found && TypeAt(search.position) == entry ? search.position : -1;
  if (position < 0) {
    const int32_t count = static_cast<int32_t>(kSectionTypeList->count);
    for (int32_t i = 0; i < count && position < 0; ++i) {
      if (TypeSlot(i)->item == entry.address()) position = i;
    }
  }
  if (position >= 0) RemoveTypeSlot(position);
}

// The name's own place is searched without the suffix step, so that a dotted name lands (and is
// found registered) under its own name, not under the suffix's. The slot array grows and the entry
// is allocated before any slot moves, so a failure leaves the table as it was.
void RegisterSectionType(uint32_t name, uint32_t handler, uint8_t mode) {
  vdk::guest::Enter<"RegisterSectionType">();
  RunRecoverable([&] {
    if (vdk::crt::Strnlen(name, kSectionTypeNameSize) >= kSectionTypeNameSize) {
      RaiseParse(kLinePartTooLong, SectionTypeText(name));
    }
    const GuestPtr<SlotList> list = kSectionTypeList;
    int32_t position = 0;
    if (list->slots) {
      const SectionTypeSearch search = Search(name, mode, true, false);
      if (search.found) {
        if (TypeAt(search.position)->handler != handler) {
          RaiseParse(kSectionTypeConflict, SourceLine(kConflictLine), SectionTypeText(name));
        }
        return;
      }
      position = search.position;
    }
    if (list->count == list->capacity) GrowTypeSlots();
    const MemoryBlockId block = GetRecordMemoryBlock();
    SelectMemoryBlock(block);
    const GuestPtr<SectionType> entry(ParserAlloc(sizeof(SectionType)));
    const uint32_t count = list->count;
    const uint32_t at = static_cast<uint32_t>(position);
    if (at < count) {
      vdk::crt::Memmove(TypeSlot(position + 1).address(), TypeSlot(position).address(),
                        (count - at) * sizeof(ListSlot));
    }
    list->count = count + 1;
    TypeSlot(position)->item = entry.address();
    TypeSlot(position)->state = kSlotInUse;
    entry->item.slot_index = at;
    entry->item.block = block;
    entry->handler = handler;
    entry->mode = mode;
    vdk::crt::Strcpy(NameOf(entry), name);
  });
}

GuestPtr<SectionType> LookupSectionType(uint32_t name, uint8_t mode) {
  vdk::guest::Enter<"LookupSectionType">();
  return RunRecoverable(GuestPtr<SectionType>(), [&] { return FindSectionType(name, mode); });
}

// The entry selected is taken out at its own slot; the walk stays on that slot, which then holds
// the entry that followed.
void RemoveSectionTypes(uint32_t pattern, uint8_t mode, uint8_t match_mode) {
  vdk::guest::Enter<"RemoveSectionTypes">();
  RunRecoverable([&] {
    const GuestPtr<SlotList> list = kSectionTypeList;
    uint32_t i = 0;
    while (i < list->count) {
      const GuestPtr<ListSlot> slot = SlotAt(list, i);
      if (slot->state == kSlotReleased) {
        ++i;
        continue;
      }
      if (slot->item == 0) return;
      const GuestPtr<SectionType> type(slot->item);
      if (type->mode == mode && NameMatchSelects(NameOf(type), pattern, match_mode)) {
        RemoveTypeSlot(static_cast<int32_t>(i));
      } else {
        ++i;
      }
    }
  });
}

}  // namespace tavo::script::parser
