// Upkeep of the script file group: compaction, per-block release and reset of the script file list
// and buckets, each file's section lists and the search directory list.
#include "script/parser/files/script_file_group.h"

#include <cstddef>

#include <vdk/guest/guest.h>

#include "script/parser/files/script_files.h"
#include "script/parser/recovery/errors.h"
#include "script/parser/tables/entry_lists.h"
#include "script/parser/tables/listed_items.h"
#include "script/parser/tables/memory_blocks.h"

namespace tavo::script::parser {
namespace {

using vdk::GuestPtr;

constexpr uint32_t kReleaseCloseLine = 1222;

GuestPtr<SlotList> BucketOf(GuestPtr<BucketArray> array, uint32_t bucket) {
  return array.Field(&BucketArray::buckets).As<SlotList>() + static_cast<int32_t>(bucket);
}

// The shrink step alone: the slot array cut to the count in block 0 (freed when the count is 0).
// Released slots keep their places.
void ShrinkSlotArray(GuestPtr<SlotList> list) {
  if (list->capacity == list->count) return;
  SelectMemoryBlock(0);
  if (list->count == 0) {
    if (list->slots) ParserFree(list->slots.get().address());
    list->slots = GuestPtr<ListSlot>();
  } else {
    list->slots =
        GuestPtr<ListSlot>(ParserRealloc(list->slots.get().address(), list->count * 8, 0));
  }
  list->capacity = list->count;
}

}  // namespace

void CompactScriptFileTables() {
  vdk::guest::Enter<"CompactScriptFileTables">();
  CompactSlotList(kScriptFileList);
  CompactBucketsKeepingNodeIndices(
      kScriptFileBuckets, kScriptFileList,
      {offsetof(ScriptFile, bucket), offsetof(ScriptFile, node_index)});
  const GuestPtr<SlotList> files = kScriptFileList;
  for (uint32_t i = 0; i < files->count; ++i) {
    const uint32_t item = SlotAt(files, i)->item;
    if (item == 0) continue;
    const GuestPtr<ScriptFile> file(item);
    ShrinkSlotArray(file.Field(&ScriptFile::sections));
    for (uint32_t b = 0; b < kBucketCount; ++b) {
      ShrinkSlotArray(BucketOf(file.Field(&ScriptFile::section_buckets), b));
    }
  }
  CompactSlotList(kSearchDirectoryList);
}

// A released file is closed and its stream and sections released whatever its block, so that
// nothing of it outlives the release even when its record is only forgotten.
void ReleaseScriptFileBlocks(MemoryBlockId first, MemoryBlockId last) {
  vdk::guest::Enter<"ReleaseScriptFileBlocks">();
  const GuestPtr<SlotList> files = kScriptFileList;
  WalkLiveSlots(files, [&](uint32_t index, uint32_t item) {
    const MemoryBlockId block = ItemBlock(item);
    if (block < first || block > last) return false;
    SlotAt(files, index)->state = kSlotReleased;
    const GuestPtr<ScriptFile> file(item);
    const GuestPtr<ScriptStream> stream = file.Field(&ScriptFile::stream);
    CloseScriptFileHandle(stream, kReleaseCloseLine);
    ReleaseScriptStream(stream);
    ReleaseScriptFileContents(file);
    if (!IsMemoryBlockSetUp(block)) {
      SelectMemoryBlock(block);
      ParserFree(item);
    }
    ReleaseSlot(files, index);
    return false;
  });
  for (uint32_t b = 0; b < kBucketCount; ++b) {
    ReleaseSlotListBlocks(BucketOf(kScriptFileBuckets, b), first, last);
  }
  ReleaseSlotListBlocks(kSearchDirectoryList, first, last);
}

void ResetScriptFileTables() {
  vdk::guest::Enter<"ResetScriptFileTables">();
  CloseAllScriptFiles();
  ReleaseSlotList(kScriptFileList,
                  [](uint32_t item) { ReleaseScriptFileContents(GuestPtr<ScriptFile>(item)); });
  ReleaseSlotList(kSearchDirectoryList);
  ReleaseBucketArray(kScriptFileBuckets);
}

}  // namespace tavo::script::parser
