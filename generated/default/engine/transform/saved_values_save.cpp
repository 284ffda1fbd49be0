// Saving values: one entry per owner and key, overwritten in place when saved again.
#include <vdkruntime/crt/memory_string.h>

#include "engine/memory/memory_api.h"
#include "engine/transform/saved_values_api.h"
#include "engine/transform/saved_values_internal.h"
// The pool search has no guest entry of its own to call through.
#include "engine/memory/memory_api.h"

namespace tavo::engine::transform {

namespace {

using EntryPtr = vdk::GuestPtr<SavedValueEntry>;

// Puts a new entry in the list: bit fields after the tail, everything else before the head.
void Link(EntryPtr entry, SavedKind kind) {
  SavedValueRegistry& registry = *kSavedValueRegistry;
  if (!registry.head.get()) {
    registry.head = entry;
    registry.tail = entry;
  } else if (kind == SavedKind::kBitField) {
    registry.tail->next = entry;
    registry.tail = entry;
  } else {
    entry->next = registry.head;
    registry.head = entry;
  }
}

// The block's copy, allocated on first save with the length rounded up to 16 bytes. An entry that
// held another kind of value before has no copy: its value bytes are not an address. 0 when no
// memory is left, or for a length so near 4 GB that the rounding would wrap.
uint32_t BlockCopy(SavedBlock& block, uint32_t length, bool was_block) {
  if (was_block && block.copy != 0) return block.copy;
  block.copy = 0;
  block.length = 0;
  constexpr uint32_t kLargestLength = 0xFFFFFFF0u;
  const uint32_t copy = length > kLargestLength ? 0 : memory::kEngineAlloc((length + 15) & ~15u, 1);
  if (copy == 0) {
    RaiseSavedValueError(kSavedValueNoMemory);
    return 0;
  }
  block.copy = copy;
  block.length = length;
  return copy;
}

}  // namespace

uint32_t SaveValue(uint32_t owner, uint32_t size, SavedKind kind, uint32_t tag) {
  vdk::guest::Enter<"SaveValue">();
  const uint16_t key = MakeSavedValueKey(tag);
  EntryPtr entry = LookupSavedValue(owner, key);
  if (!entry) {
    entry = NewSavedValueEntry();
    if (!entry) return 0;  // reported as out of memory; nothing is saved
    Link(entry, kind);
  }
  const bool was_block =
      (entry->kind_and_key & kSavedKindMask) == static_cast<uint16_t>(SavedKind::kBlock);
  entry->owner = owner;
  entry->kind_and_key = static_cast<uint16_t>(static_cast<uint16_t>(kind) | key);
  const uint32_t value = entry.address() + offsetof(SavedValueEntry, value);
  switch (kind) {
    case SavedKind::kByte:
    case SavedKind::kHalfWord:
    case SavedKind::kWord:
    case SavedKind::kDoubleWord:
      vdk::crt::Memcpy(value, owner, size);
      break;
    case SavedKind::kBlock: {
      SavedBlock& block = *ValueAs<SavedBlock>(entry);
      const uint32_t copy = BlockCopy(block, size, was_block);
      if (copy == 0) return 0;
      if (block.length != size) {
        RaiseSavedValueError(kSavedValueBlockLength);  // the earlier copy stays as it was
      } else {
        vdk::crt::Memcpy(copy, owner, size);
      }
      break;
    }
    case SavedKind::kPoolPointer: {
      SavedPoolPointer& saved = *ValueAs<SavedPoolPointer>(entry);
      const uint32_t pointer = vdk::guest::At<vdk::be_u32>(owner);
      if (pointer == 0) {
        saved.word = 0;
        saved.pool_id = memory::kNoPool;
      } else {
        const memory::BlockPool pool = memory::LocateBlockPool(pointer);
        saved.pool_id = pool.id;
        saved.word = pool.found() ? pointer - pool.start : pointer;
      }
      break;
    }
    case SavedKind::kBitField: {
      SavedBits& saved = *ValueAs<SavedBits>(entry);
      const auto mask = static_cast<uint8_t>(size);
      saved.lowest_bit = LowestSetBit(mask);
      saved.bits = vdk::guest::At<vdk::be_u8>(owner) & mask;
      break;
    }
    default:
      return 0;
  }
  return 1;
}

uint32_t SaveByteValue(uint32_t owner, uint32_t tag) {
  vdk::guest::Enter(kSaveByteValue);
  return SaveValue(owner, 1, SavedKind::kByte, tag);
}
VDK_GUEST_FUNCTION(kSaveByteValue, SaveByteValue);

uint32_t SaveHalfWordValue(uint32_t owner, uint32_t tag) {
  vdk::guest::Enter<"SaveHalfWordValue">();
  return SaveValue(owner, 2, SavedKind::kHalfWord, tag);
}

uint32_t SaveWordValue(uint32_t owner, uint32_t tag) {
  vdk::guest::Enter(kSaveWordValue);
  return SaveValue(owner, 4, SavedKind::kWord, tag);
}
VDK_GUEST_FUNCTION(kSaveWordValue, SaveWordValue);

uint32_t SaveDoubleWordValue(uint32_t owner, uint32_t tag) {
  vdk::guest::Enter<"SaveDoubleWordValue">();
  return SaveValue(owner, 8, SavedKind::kDoubleWord, tag);
}

uint32_t SaveBlockValue(uint32_t owner, uint32_t length, uint32_t tag) {
  vdk::guest::Enter(kSaveBlockValue);
  return SaveValue(owner, length, SavedKind::kBlock, tag);
}
VDK_GUEST_FUNCTION(kSaveBlockValue, SaveBlockValue);

uint32_t SaveTwelveByteBlock(uint32_t owner, uint32_t tag) {
  vdk::guest::Enter(kSaveTwelveByteBlock);
  return SaveValue(owner, 12, SavedKind::kBlock, tag);
}
VDK_GUEST_FUNCTION(kSaveTwelveByteBlock, SaveTwelveByteBlock);

uint32_t SaveThirtySixByteBlock(uint32_t owner, uint32_t tag) {
  vdk::guest::Enter<"SaveThirtySixByteBlock">();
  return SaveValue(owner, 36, SavedKind::kBlock, tag);
}

uint32_t SavePoolPointerValue(uint32_t owner, uint32_t tag) {
  vdk::guest::Enter(kSavePoolPointerValue);
  return SaveValue(owner, 8, SavedKind::kPoolPointer, tag);
}
VDK_GUEST_FUNCTION(kSavePoolPointerValue, SavePoolPointerValue);

uint32_t SaveBitFieldValue(uint32_t owner, uint32_t mask, uint32_t tag) {
  vdk::guest::Enter(kSaveBitFieldValue);
  return SaveValue(owner, mask & 0xFF, SavedKind::kBitField, tag);
}
VDK_GUEST_FUNCTION(kSaveBitFieldValue, SaveBitFieldValue);

// 0 to 7, or 10 when no bit is set.
uint8_t LowestSetBit(uint8_t byte) {
  vdk::guest::Enter<"LowestSetBit">();
  for (uint8_t bit = 0; bit < 8; ++bit) {
    if (byte & (1u << bit)) return bit;
  }
  return 10;
}

}  // namespace tavo::engine::transform
