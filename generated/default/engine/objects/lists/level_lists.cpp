// The three level-data lists whose anchors the level-data loader copies from the level file:
// cleared before loading, looked up by position and (list A) by name.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/objects/objects_pool_api.h"
#include "engine/objects/objects_pool_records.h"

namespace tavo::engine::objects {

namespace {

using vdk::guest::At;

vdk::GuestPtr<LevelListEntry> ListEntry(uint32_t address) {
  return vdk::GuestPtr<LevelListEntry>(address);
}

uint32_t FirstEntry(uint32_t list) {
  return kLevelListBlock[static_cast<int32_t>(list * kLevelListAnchorWords)];
}

// The entry at the position, 0 when the list ends before it.
uint32_t EntryAt(uint32_t list, uint32_t position) {
  uint32_t entry = FirstEntry(list);
  for (uint32_t i = 0; i < position && entry != 0; ++i)
    entry = ListEntry(entry)->next;
  return entry;
}

uint8_t Lower(uint8_t c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<uint8_t>(c - 'A' + 'a') : c;
}

// Two zero-terminated guest texts equal with the letters A..Z taken as a..z.
bool SameNameAnyCase(uint32_t a, uint32_t b) {
  for (;; ++a, ++b) {
    const uint8_t ca = Lower(At<vdk::be_u8>(a));
    if (ca != Lower(At<vdk::be_u8>(b))) return false;
    if (ca == 0) return true;
  }
}

}  // namespace

void ClearLevelLists() {
  vdk::guest::Enter(kClearLevelLists);
  for (uint32_t i = 0; i < kLevelLists * kLevelListAnchorWords; ++i)
    kLevelListBlock[static_cast<int32_t>(i)] = 0;
}
VDK_GUEST_FUNCTION(kClearLevelLists, ClearLevelLists);

// A later entry of the same name wins; an entry without a name matches nothing.
int32_t FindLevelListAIndex(uint32_t name) {
  vdk::guest::Enter(kFindLevelListAIndex);
  int32_t found = -1;
  int32_t position = 0;
  for (uint32_t entry = FirstEntry(0); entry != 0; entry = ListEntry(entry)->next, ++position) {
    const uint32_t entry_name = ListEntry(entry)->value;
    if (entry_name != 0 && name != 0 && SameNameAnyCase(name, entry_name)) found = position;
  }
  return found;
}
VDK_GUEST_FUNCTION(kFindLevelListAIndex, FindLevelListAIndex);

uint32_t GetLevelListAValue(uint32_t position) {
  vdk::guest::Enter(kGetLevelListAValue);
  const uint32_t entry = EntryAt(0, position);
  return entry == 0 ? 0 : static_cast<uint32_t>(ListEntry(entry)->value);
}
VDK_GUEST_FUNCTION(kGetLevelListAValue, GetLevelListAValue);

uint32_t GetLevelListBValue(uint32_t position) {
  vdk::guest::Enter(kGetLevelListBValue);
  const uint32_t entry = EntryAt(1, position);
  return entry == 0 ? 0 : static_cast<uint32_t>(ListEntry(entry)->value);
}
VDK_GUEST_FUNCTION(kGetLevelListBValue, GetLevelListBValue);

uint8_t GetLevelListCAttribute(uint32_t position) {
  vdk::guest::Enter(kGetLevelListCAttribute);
  const uint32_t entry = EntryAt(2, position);
  return entry == 0 ? 0 : static_cast<uint8_t>(ListEntry(entry)->attribute);
}
VDK_GUEST_FUNCTION(kGetLevelListCAttribute, GetLevelListCAttribute);

}  // namespace tavo::engine::objects
