// Finding saved values and writing them back to their owners.
#include <vdkruntime/crt/memory_string.h>

#include "engine/transform/saved_values_api.h"
#include "engine/transform/saved_values_internal.h"

namespace tavo::engine::transform {

namespace {

using EntryPtr = vdk::GuestPtr<SavedValueEntry>;

SavedKind KindOf(const SavedValueEntry& entry) {
  return static_cast<SavedKind>(entry.kind_and_key & kSavedKindMask);
}

}  // namespace

// The saved value's address (the copy's for a block), 0 when there is none. Callers copy the
// value back themselves.
uint32_t FindSavedValue(uint32_t owner, uint32_t tag) {
  vdk::guest::Enter(kFindSavedValue);
  const EntryPtr entry = LookupSavedValue(owner, MakeSavedValueKey(tag));
  if (!entry) return 0;
  switch (KindOf(*entry)) {
    case SavedKind::kByte:
    case SavedKind::kHalfWord:
    case SavedKind::kWord:
    case SavedKind::kDoubleWord:
    case SavedKind::kPoolPointer:
    case SavedKind::kBitField:
      return entry.address() + offsetof(SavedValueEntry, value);
    case SavedKind::kBlock:
      return ValueAs<SavedBlock>(entry)->copy;
  }
  return 0;
}
VDK_GUEST_FUNCTION(kFindSavedValue, FindSavedValue);

uint32_t RestoreSavedValue(vdk::GuestPtr<SavedValueEntry> entry) {
  vdk::guest::Enter<"RestoreSavedValue">();
  const uint32_t owner = entry->owner;
  const uint32_t value = entry.address() + offsetof(SavedValueEntry, value);
  switch (KindOf(*entry)) {
    case SavedKind::kByte:
      vdk::crt::Memcpy(owner, value, 1);
      return 1;
    case SavedKind::kHalfWord:
      vdk::crt::Memcpy(owner, value, 2);
      return 1;
    case SavedKind::kDoubleWord:
      vdk::crt::Memcpy(owner, value, 8);
      return 1;
    case SavedKind::kWord:
    case SavedKind::kPoolPointer:
      // A pool pointer goes back as saved: the offset from its pool's start.
      vdk::crt::Memcpy(owner, value, 4);
      return 1;
    case SavedKind::kBlock: {
      const SavedBlock& block = *ValueAs<SavedBlock>(entry);
      // A block whose copy could not be had has length 0 and nothing to write.
      if (block.copy != 0) vdk::crt::Memcpy(owner, block.copy, block.length);
      return 1;
    }
    case SavedKind::kBitField: {
      // Only sets the saved bits: mask bits that were clear when saved stay as they are.
      const uint8_t bits = ValueAs<SavedBits>(entry)->bits;
      vdk::be_u8& byte = vdk::guest::At<vdk::be_u8>(owner);
      byte = static_cast<uint8_t>((byte & ~bits) | bits);
      return 1;
    }
  }
  return 0;
}

uint32_t RestoreSavedValuesByTag(uint16_t mask) {
  vdk::guest::Enter(kRestoreSavedValuesByTag);
  for (EntryPtr entry = kSavedValueRegistry->head; entry; entry = entry->next) {
    if ((entry->kind_and_key & mask) == mask) RestoreSavedValue(entry);
  }
  return 1;
}
VDK_GUEST_FUNCTION(kRestoreSavedValuesByTag, RestoreSavedValuesByTag);

// The tag is compared with the stored key as given, without deriving a key from it.
uint32_t RestoreOneSavedValue(uint32_t owner, uint32_t tag) {
  vdk::guest::Enter<"RestoreOneSavedValue">();
  const EntryPtr entry = LookupSavedValue(owner, tag);
  if (!entry) return 0;
  RestoreSavedValue(entry);
  return 1;
}

}  // namespace tavo::engine::transform
