// Slot lists, bucket arrays, the hashes and the entry record accessors.
#include "script/parser/tables/entry_lists.h"

#include <string>

#include "script/parser/recovery/errors.h"
#include "script/parser/tables/host_texts.h"
#include "script/parser/tables/memory_blocks.h"

namespace tavo::script::parser {

namespace {

constexpr uint32_t kSlotBytes = sizeof(ListSlot);
constexpr uint32_t kGrowthBytes = kSlotListGrowth * kSlotBytes;

void ZeroSlots(uint32_t first_slot_address, uint32_t count) {
  std::memset(vdk::guest::HostOf(first_slot_address), 0, count * kSlotBytes);
}

}  // namespace

uint32_t AddListSlot(vdk::GuestPtr<SlotList> list, bool clear) {
  vdk::guest::Enter<"AddListSlot">();
  SelectMemoryBlock(0);
  SlotList& header = *list;
  if (header.count == header.capacity) {
    const uint32_t capacity = header.capacity + kSlotListGrowth;
    const uint32_t old = header.slots.get().address();
    // The list takes the new array only once it exists: a failed growth leaves it as it was.
    const uint32_t slots = old != 0 ? ParserRealloc(old, capacity * kSlotBytes, kGrowthBytes)
                                    : ParserAlloc(kGrowthBytes);
    if (clear) ZeroSlots(slots + header.capacity * kSlotBytes, kSlotListGrowth);
    header.slots = vdk::GuestPtr<ListSlot>(slots);
    header.capacity = capacity;
  }
  const uint32_t index = header.count;
  header.count = index + 1;
  return index;
}

void ClearSlotList(vdk::GuestPtr<SlotList> list) {
  vdk::guest::Enter<"ClearSlotList">();
  list->slots = vdk::GuestPtr<ListSlot>();
  list->count = 0;
  list->capacity = 0;
}

void ClearBucketArray(vdk::GuestPtr<BucketArray> array) {
  vdk::guest::Enter<"ClearBucketArray">();
  for (uint32_t b = 0; b < kBucketCount; ++b)
    ClearSlotList(BucketAt(array, b));
}

void ReleaseBucketArray(vdk::GuestPtr<BucketArray> array) {
  vdk::guest::Enter<"ReleaseBucketArray">();
  for (uint32_t b = 0; b < kBucketCount; ++b)
    ReleaseSlotList(BucketAt(array, b));
}

void ReleaseSlotList(vdk::GuestPtr<SlotList> list) {
  ReleaseSlotList(list, [](uint32_t) {});
}

void ReleaseSlotListBlocks(vdk::GuestPtr<SlotList> list, MemoryBlockId first, MemoryBlockId last) {
  ReleaseSlotListBlocks(list, first, last, [](uint32_t) {});
}

uint32_t HashEntryName(uint32_t text) {
  vdk::guest::Enter<"HashEntryName">();
  uint32_t h = 0;
  // Names have no length limit: the walk ends at the terminating zero, as the name's copy does.
  // It runs on host memory one host range at a time.
  for (uint32_t address = text;;) {
    const uint64_t run = HostRunBytes(address);
    const uint8_t* host = vdk::guest::HostOf(address);
    // Characters are added as signed bytes; four at a time,
    // h * 33^4 + (c1 * 33^3 + c2 * 33^2 + c3 * 33 + c4), which is the same sum modulo 2^32 (the
    // multiply chain is a quarter as long). Each byte is looked at only after the one before it
    // was not the terminator.
    const auto character = [](uint8_t byte) {
      return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(kAsciiLower.bytes[byte])));
    };
    constexpr uint32_t k33p2 = 33 * 33;
    constexpr uint32_t k33p3 = 33 * 33 * 33;
    constexpr uint32_t k33p4 = 33u * 33 * 33 * 33;
    uint64_t i = 0;
    for (; i + 3 < run; i += 4) {
      if (host[i] == 0) return h % kBucketCount;
      const uint32_t c1 = character(host[i]);
      if (host[i + 1] == 0) return (h * 33 + c1) % kBucketCount;
      const uint32_t c2 = character(host[i + 1]);
      if (host[i + 2] == 0) return (h * k33p2 + (c1 * 33 + c2)) % kBucketCount;
      const uint32_t c3 = character(host[i + 2]);
      if (host[i + 3] == 0) return (h * k33p3 + (c1 * k33p2 + c2 * 33 + c3)) % kBucketCount;
      const uint32_t c4 = character(host[i + 3]);
      h = h * k33p4 + (c1 * k33p3 + c2 * k33p2 + c3 * 33 + c4);
    }
    for (; i < run; ++i) {
      if (host[i] == 0) return h % kBucketCount;
      h = h * 33 + character(host[i]);
    }
    address += static_cast<uint32_t>(run);
  }
}

uint32_t HashEntryValue(uint32_t value) {
  vdk::guest::Enter<"HashEntryValue">();
  return (value >> 4) % kBucketCount;
}

vdk::GuestPtr<BucketNode> AddBucketNode(uint32_t b, vdk::GuestPtr<BucketArray> array,
                                        uint32_t entry, vdk::GuestPtr<vdk::be_u32> out) {
  vdk::guest::Enter<"AddBucketNode">();
  if (b >= kBucketCount) RaiseParse(kBadBucketNumber, {}, "bucket " + std::to_string(b));
  const vdk::GuestPtr<SlotList> bucket = BucketAt(array, b);
  SelectMemoryBlock(0);
  const uint32_t index = AddListSlot(bucket, false);
  const vdk::GuestPtr<ListSlot> slot = SlotAt(bucket, index);
  slot->item = 0;  // released and empty, so that walks skip it when the node cannot be had
  slot->state = kSlotReleased;
  const MemoryBlockId block = GetRecordMemoryBlock();
  SelectMemoryBlock(block);
  const vdk::GuestPtr<BucketNode> node(ParserAlloc(sizeof(BucketNode)));
  slot->item = node.address();
  slot->state = kSlotInUse;
  node->slot_index = index;
  node->block = block;
  node->entry = entry;
  *out = index;
  return node;
}

void CompactSlotList(vdk::GuestPtr<SlotList> list,
                     void (*moved)(uint32_t item, uint32_t from, uint32_t to, void* owner),
                     void* owner) {
  vdk::guest::Enter<"CompactSlotList">();
  SlotList& header = *list;
  // Trim the released slots at the top.
  while (header.count > 0 && SlotAt(list, header.count - 1)->state == kSlotReleased)
    header.count = header.count - 1;
  // Fill each hole with the top slot.
  for (int64_t j = static_cast<int64_t>(header.count) - 1; j >= 0; --j) {
    const uint32_t to = static_cast<uint32_t>(j);
    if (SlotAt(list, to)->state != kSlotReleased) continue;
    const uint32_t from = header.count - 1;
    const ListSlot top = *SlotAt(list, from);
    *SlotAt(list, to) = top;
    header.count = from;
    if (moved != nullptr) moved(top.item, from, to, owner);
  }
  // Renumber before the shrink: should the shrink fail, every item already carries its index.
  for (uint32_t i = 0; i < header.count; ++i) {
    const uint32_t item = SlotAt(list, i)->item;
    if (item != 0) vdk::GuestPtr<ListItem>(item)->slot_index = i;
  }
  if (header.capacity != header.count) {
    SelectMemoryBlock(0);
    const uint32_t old = header.slots.get().address();
    if (header.count == 0) {
      if (old != 0) ParserFree(old);
      header.slots = vdk::GuestPtr<ListSlot>();
    } else {
      header.slots = vdk::GuestPtr<ListSlot>(ParserRealloc(old, header.count * kSlotBytes, 0));
    }
    header.capacity = header.count;
  }
}

// ---- Entry records -------------------------------------------------------------------------

namespace {

// The word a kind selects: kind 0 word 1, kind 1 word 0, kinds 2 and 3 their own; none from 4.
constexpr int kNoWord = -1;
constexpr int WordOfKind(uint8_t kind) {
  switch (kind) {
    case 0:
      return 1;
    case 1:
      return 0;
    case 2:
      return 2;
    case 3:
      return 3;
    default:
      return kNoWord;
  }
}

}  // namespace

uint32_t GetEntryWord0(vdk::GuestPtr<EntryRecord> record) {
  vdk::guest::Enter(kGetEntryWord0);
  return record->words[0];
}
VDK_GUEST_FUNCTION(kGetEntryWord0, GetEntryWord0);

uint32_t GetEntryWord1(vdk::GuestPtr<EntryRecord> record) {
  vdk::guest::Enter(kGetEntryWord1);
  return record->words[1];
}
VDK_GUEST_FUNCTION(kGetEntryWord1, GetEntryWord1);

uint32_t GetEntryWord2(vdk::GuestPtr<EntryRecord> record) {
  vdk::guest::Enter(kGetEntryWord2);
  return record->words[2];
}
VDK_GUEST_FUNCTION(kGetEntryWord2, GetEntryWord2);

uint32_t GetEntryWord3(vdk::GuestPtr<EntryRecord> record) {
  vdk::guest::Enter(kGetEntryWord3);
  return record->words[3];
}
VDK_GUEST_FUNCTION(kGetEntryWord3, GetEntryWord3);

void SetEntryWord0(vdk::GuestPtr<EntryRecord> record, uint32_t value) {
  vdk::guest::Enter<"SetEntryWord0">();
  record->words[0] = value;
}

void SetEntryWord1(vdk::GuestPtr<EntryRecord> record, uint32_t value) {
  vdk::guest::Enter<"SetEntryWord1">();
  record->words[1] = value;
}

void SetEntryWord2(vdk::GuestPtr<EntryRecord> record, uint32_t value) {
  vdk::guest::Enter<"SetEntryWord2">();
  record->words[2] = value;
}

void SetEntryWord3(vdk::GuestPtr<EntryRecord> record, uint32_t value) {
  vdk::guest::Enter<"SetEntryWord3">();
  record->words[3] = value;
}

uint32_t GetEntryWordByKind(uint32_t kind, vdk::GuestPtr<EntryRecord> record) {
  vdk::guest::Enter(kGetEntryWordByKind);
  const int word = WordOfKind(static_cast<uint8_t>(kind));
  return word == kNoWord ? 0 : static_cast<uint32_t>(record->words[word]);
}
VDK_GUEST_FUNCTION(kGetEntryWordByKind, GetEntryWordByKind);

void SetEntryWordByKind(uint32_t kind, vdk::GuestPtr<EntryRecord> record, uint32_t value) {
  vdk::guest::Enter<"SetEntryWordByKind">();
  const int word = WordOfKind(static_cast<uint8_t>(kind));
  if (word != kNoWord) record->words[word] = value;
}

}  // namespace tavo::script::parser
