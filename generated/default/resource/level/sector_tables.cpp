// The sector tables: per sector thirteen 20-byte elements and, for each element in use, one word
// in the array of its element index; read from the level snapshot (sectors 1 to 4) and from each
// sector's own file. Streams come from level data: a stream is read only when all of it lies
// inside its block, and sector numbers stay inside the 100-entry tables.
#include <cstdint>
#include <string>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/strings.h>
#include <vdkruntime/crt/memory_string.h>

#include "engine/helpers/helpers_api.h"
#include "engine/helpers/helpers_records.h"
#include "engine/objects/lists/engine_lists_records.h"
#include "engine/objects/objects_services_api.h"
#include "engine/objects/objects_services_records.h"
#include "resource/level/data_files_internal.h"
#include "resource/level/level_api.h"
#include "resource/level/level_internal.h"
#include "sound/api/sound_api.h"

namespace tavo::resource::level {

namespace {

uint32_t ElementAddress(uint32_t sector, uint32_t element) {
  return kSectorEntryTable + sector * kSectorEntrySize + element * kSectorElementSize;
}

vdk::be_u32& ArrayWord(uint32_t element, uint32_t sector) {
  return vdk::guest::At<vdk::be_u32>(kSectorArrayOfElement0 - kSectorArrayStride * element +
                                     4 * sector);
}

// An element is in use when its word +8 is not 0.
constexpr uint32_t kInUseWord = 8;
// Items of the engine state's object list visited at most: more than a level holds, so a looping
// list ends.
constexpr uint32_t kMaxObjectWalk = 0x100000;
// An item's flag bit 0: its object came with its sector.
constexpr uint8_t kCameWithSector = 0x01;
// Room for the sector name: its prefix and a byte's decimal digits.
constexpr uint32_t kSectorNameBytes = 16;

// True when an item of the object list can be read (the list is level data).
bool ItemReadable(uint32_t item) {
  return Followable(item, sizeof(engine::objects::TaggedListItem));
}

}  // namespace

bool ParseSectorTables(vdk::GuestPtr<vdk::be_u32> cursor, uint32_t end, uint32_t first,
                       uint32_t count) {
  vdk::guest::Enter<"ParseSectorTables">();
  if (count == 0) return true;
  if (first >= kSectorCount || count > kSectorCount - first) {
    VDK_LOG_ERROR(DataFilesLog(), "sector tables {} to {} refused: the tables hold sectors 0 to {}",
                  first, uint64_t{first} + count - 1, kSectorCount - 1);
    return false;
  }
  const uint32_t position = *cursor;
  const uint64_t elements_bytes = uint64_t{count} * kSectorEntrySize;
  // The whole stream first: the elements, then one word per element in use.
  bool fits = position <= end && elements_bytes <= end - position;
  uint64_t words = 0;
  for (uint32_t i = 0; fits && i < count * kSectorElements; ++i) {
    if (vdk::guest::At<vdk::be_u32>(position + i * kSectorElementSize + kInUseWord) != 0) ++words;
  }
  if (!fits || elements_bytes + 4 * words > end - position) {
    VDK_LOG_ERROR(DataFilesLog(), "sector tables {} to {} refused: the stream at {:08X} runs past "
                  "its block's end {:08X}", first, first + count - 1, position, end);
    return false;
  }
  vdk::crt::Memmove(ElementAddress(first, 0), position, static_cast<uint32_t>(elements_bytes));
  uint32_t at = position + static_cast<uint32_t>(elements_bytes);
  for (uint32_t n = first; n < first + count; ++n) {
    for (uint32_t j = 0; j < kSectorElements; ++j) {
      if (vdk::guest::At<vdk::be_u32>(ElementAddress(n, j) + kInUseWord) == 0) continue;
      ArrayWord(j, n) = vdk::guest::At<vdk::be_u32>(at).get();
      at += 4;
    }
  }
  *cursor = at;
  return true;
}

void LoadSectorFile(uint32_t name, uint32_t n) {
  vdk::guest::Enter<"LoadSectorFile">();
  n &= 0xFF;
  if (n >= kSectorCount) {
    VDK_LOG_ERROR(DataFilesLog(), "sector file of sector {} refused: the tables hold sectors 0 to {}",
                  n, kSectorCount - 1);
    return;
  }
  const int32_t slot = static_cast<int32_t>(kFirstSectorKind + n);
  const bool had_file = engine::helpers::kModuleBaseTable[slot] != 0;
  const uint32_t block = LoadDataFileOfKind(kFirstSectorKind + n, name);
  // A file that opened took the place of the sector's file from before; when it is refused the
  // sector's tables, which may point into the file that went, are cleared too.
  const auto refuse = [&] {
    if (had_file && engine::helpers::kModuleBaseTable[slot] == 0) ClearObjectDataSlots(n, 1);
  };
  if (block == 0) {
    refuse();
    return;
  }
  const uint32_t end = engine::helpers::FindLoadedBlock(block).end;
  vdk::guest::StackLocal<vdk::be_u32> position;
  *position = block + kSectorFileHeader;
  if (end - block < kSectorFileHeader || !ParseSectorTables(position.ptr(), end, n, 1)) {
    // Nothing refers to a file whose tables were refused.
    engine::helpers::ReleaseBlockSlot(kFirstSectorKind + n);
    refuse();
    return;
  }
  *kSectorFileBlock = block;
}

void ClearObjectDataSlots(uint32_t first, uint32_t count) {
  vdk::guest::Enter<"ClearObjectDataSlots">();
  if (first >= kSectorCount) return;
  if (count > kSectorCount - first) count = kSectorCount - first;
  for (uint32_t j = 0; j < kSectorElements; ++j) {
    for (uint32_t n = first; n < first + count; ++n)
      ArrayWord(j, n) = 0;
  }
  for (uint32_t n = first; n < first + count; ++n) {
    for (uint32_t j = 0; j < kSectorElements; ++j)
      vdk::guest::At<vdk::be_u32>(ElementAddress(n, j) + kInUseWord) = 0;
  }
}

void UnloadSector(uint32_t n) {
  vdk::guest::Enter<"UnloadSector">();
  if (n >= kSectorCount) return;
  ClearObjectDataSlots(n, 1);
  engine::helpers::ReleaseBlockSlot(kFirstSectorKind + n);
}

void UnloadObjectSectors() {
  vdk::guest::Enter(kUnloadLevelData);
  UnloadObjectSoundBanks();
  uint32_t item = engine::objects::kTaggedList->first;
  for (uint32_t steps = 0; item != 0 && steps < kMaxObjectWalk; ++steps) {
    const vdk::GuestPtr<engine::objects::TaggedListItem> object(item);
    const uint32_t n = object->sector;
    if ((object->flags & kCameWithSector) != 0 && n < kSectorCount && ArrayWord(0, n) != 0)
      UnloadSector(n);
    // Read once the item is handled.
    item = object->links.next;
  }
}
VDK_GUEST_FUNCTION(kUnloadLevelData, UnloadObjectSectors);

void LoadObjectSectorFiles() {
  vdk::guest::Enter<"LoadObjectSectorFiles">();
  // The sector numbers the level's objects ask for, each once.
  engine::objects::kClearModelKindSet();
  uint32_t item = engine::objects::kTaggedList->first;
  for (uint32_t steps = 0; item != 0 && ItemReadable(item) && steps < kMaxObjectWalk; ++steps) {
    const vdk::GuestPtr<engine::objects::TaggedListItem> object(item);
    if ((object->flags & kCameWithSector) != 0) {
      engine::objects::kAddModelKindOf(vdk::GuestPtr<engine::objects::ModelIndexHolder>(item));
    }
    item = object->links.next;
  }
  vdk::guest::StackFrame frame(kSectorNameBytes);
  const uint32_t name = frame.locals();
  item = engine::objects::kTaggedList->first;
  for (uint32_t steps = 0; item != 0 && ItemReadable(item) && steps < kMaxObjectWalk; ++steps) {
    const vdk::GuestPtr<engine::objects::TaggedListItem> object(item);
    const uint32_t slot = object->sector;
    if ((object->flags & kCameWithSector) != 0 && slot < kSectorCount && ArrayWord(0, slot) == 0) {
      const int32_t index =
          vdk::guest::At<engine::objects::ModelIndexHolder>(item).model_index;
      const uint8_t number = static_cast<uint8_t>(engine::objects::kModelKindAt(index));
      if (engine::objects::kModelKindSetContains(number) != 0) {
        vdk::guest::WriteString(name, kSectorNamePrefix + std::to_string(number), kSectorNameBytes);
        LoadSectorFile(name, slot);
        sound::api::kLoadSoundBankList(FormatSoundSetName(number));
      }
    }
    // Read once the item is handled.
    item = object->links.next;
  }
}

}  // namespace tavo::resource::level
