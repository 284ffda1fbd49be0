// The sound database's operations on many ids or the whole table: construction, batch
// preloading grouped by file, emptying and merging the table, the closure of an id or a list.

#include <cstddef>

#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/log_once.h>

#include "sound/data/batch_preload_api.h"
#include "sound/data/database_containers_api.h"
#include "sound/data/database_objects_api.h"
#include "sound/data/sound_database_api.h"
#include "sound/framework/framework_api.h"
#include "sound/objects/sound_index_entry_api.h"
#include "sound/streams/streams_api.h"

namespace tavo::sound::data {
namespace {

namespace fw = framework;
using vdk::GuestPtr;
using vdk::guest::At;

constexpr uint32_t kIdBytes = sizeof(fw::SoundId);

bool IsPreloaded(GuestPtr<SoundDatabase> database, uint32_t id) {
  const uint32_t preloaded = SoundDatabasePreloadedOf(database);
  return SoundObjectMapFindNode(preloaded, id) !=
         fw::SoundTreeEnd(GuestPtr<fw::SoundTree>{preloaded});
}

bool SamePath(uint32_t a, uint32_t b) {
  return a == b || vdk::crt::Strcmp(a, b) == 0;
}

// The work map of one batch: the queued entries by file path (equal paths in queue order),
// destroyed with the scope.
class EntriesByPath {
 public:
  EntriesByPath() { built_ = SoundEntriesByPathConstruct(map_.address(), true); }
  ~EntriesByPath() {
    if (built_) SoundEntriesByPathDestroy(map_.address());
  }
  EntriesByPath(const EntriesByPath&) = delete;
  EntriesByPath& operator=(const EntriesByPath&) = delete;

  bool built() const { return built_; }
  uint32_t address() const { return map_.address(); }
  GuestPtr<fw::SoundTree> tree() const { return GuestPtr<fw::SoundTree>{map_.address()}; }

 private:
  vdk::guest::StackLocal<SoundEntriesByPath> map_;
  bool built_ = false;
};

// Queues a copy of the table entry of every listed id that is in the table and not preloaded.
void QueueEntries(GuestPtr<SoundDatabase> database, uint32_t ids, uint32_t count,
                  const EntriesByPath& queue) {
  const uint32_t table = SoundDatabaseTableOf(database);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t id = ids + i * kIdBytes;
    if (IsPreloaded(database, id)) continue;
    const uint32_t entry = SoundResourceTableFind(table, id);
    if (entry == 0) continue;
    SoundEntriesByPathInsert(queue.address(), SoundResourceEntryFilePath(entry), entry);
  }
}

}  // namespace

GuestPtr<SoundDatabase> SoundDatabaseConstruct(GuestPtr<SoundDatabase> database) {
  vdk::guest::Enter<"SoundDatabaseConstruct">();
  database->table_pointer = kSoundDatabaseTable;
  SoundResourceTableConstruct(SoundDatabaseTableOf(database));
  database->attached_stream = 0;
  SoundObjectMapConstruct(SoundDatabasePreloadedOf(database));
  return database;
}

uint32_t PreloadSoundObjectsCounted(GuestPtr<SoundDatabase> database, GuestPtr<fw::SoundId> ids,
                                    uint32_t count) {
  vdk::guest::Enter<"PreloadSoundObjects">();
  EntriesByPath queue;
  if (!queue.built()) return 0;
  QueueEntries(database, ids.address(), count, queue);
  const uint32_t end = fw::SoundTreeEnd(queue.tree());
  if (fw::SoundTreeBegin(queue.tree()) == end) return 0;

  // One file open at a time: the queue holds the entries of each file together.
  LocalSoundFileStream file;
  const uint32_t attached = database->attached_stream;
  uint32_t current_path = 0;
  uint32_t recorded = 0;
  const uint32_t queued = queue.tree()->count;
  uint32_t node = fw::SoundTreeBegin(queue.tree());
  for (uint32_t step = 0; node != end && step < queued; ++step, node = fw::SoundTreeNext(node)) {
    const uint32_t entry = SoundEntriesByPathEntryOf(node);
    const uint32_t path = At<vdk::be_u32>(SoundEntriesByPathKeyOf(node));
    uint32_t stream = attached;
    if (attached != 0) {
      if (current_path == 0) current_path = path;
    } else {
      if (current_path == 0 || !SamePath(current_path, path)) {
        current_path = path;
        if (!file.Open(path)) {
          // The rest of the batch waits for a later call.
          VDK_LOG_WARN_ONCE(fw::SoundLog(),
                            "sound data: {} cannot be opened; its resources and "
                            "those of later files are not preloaded",
                            vdk::guest::ReadString(path, 260));
          break;
        }
      }
      stream = file.address();
    }
    // An id requested twice is read once: its first object is already recorded.
    if (IsPreloaded(database, entry + offsetof(SoundResourceEntry, id))) continue;
    const uint32_t object = ReadSoundObjectFromEntry(stream, entry, current_path);
    if (object == 0) continue;
    // Recorded under the id the object carries (after its table pointer); an object whose id
    // is already recorded has no holder and is destroyed.
    if (SoundObjectMapInsert(SoundDatabasePreloadedOf(database),
                             object + kSoundResourceObjectIdOffset, object)) {
      ++recorded;
    } else {
      fw::kDataObjectDelete(object, 1);
    }
  }
  return recorded;
}

void PreloadSoundObjects(GuestPtr<SoundDatabase> database, GuestPtr<fw::SoundId> ids,
                         uint32_t count) {
  PreloadSoundObjectsCounted(database, ids, count);
}

void ClearSoundResourceTable(GuestPtr<SoundDatabase> database) {
  vdk::guest::Enter<"ClearSoundResourceTable">();
  SoundResourceTableClear(SoundDatabaseTableOf(database));
  SoundResourceTableReleaseChunks(SoundDatabaseTableOf(database));
}

void MergeSoundResourceTable(GuestPtr<SoundDatabase> database, GuestPtr<SoundResourceTable> other) {
  vdk::guest::Enter<"MergeSoundResourceTable">();
  const uint32_t table = SoundDatabaseTableOf(database);
  // Merging the table into itself changes nothing (and an entry assigned to itself would lose
  // its dependencies).
  if (other.address() == table) return;
  const GuestPtr<fw::SoundTree> tree{
      static_cast<uint32_t>(other.address() + offsetof(SoundResourceTable, tree))};
  const uint32_t end = fw::SoundTreeEnd(tree);
  const uint32_t elements = tree->count;
  // Nodes for the new ids first, in one chunk.
  uint32_t absent = 0;
  uint32_t node = fw::SoundTreeBegin(tree);
  for (uint32_t step = 0; node != end && step < elements; ++step, node = fw::SoundTreeNext(node)) {
    if (SoundResourceTableFind(table, fw::SoundTreeElement(node)) == 0) ++absent;
  }
  if (absent != 0) SoundResourceTableReserve(table, absent);
  node = fw::SoundTreeBegin(tree);
  for (uint32_t step = 0; node != end && step < elements; ++step, node = fw::SoundTreeNext(node)) {
    const uint32_t entry = SoundResourceTableEntryOf(node);
    const uint32_t present = SoundResourceTableFind(table, fw::SoundTreeElement(node));
    if (present == 0) {
      SoundResourceTableInsert(table, entry);
    } else {
      objects::kSoundIndexEntryAssign(present, entry);
    }
  }
}

bool CollectSoundClosure(GuestPtr<SoundDatabase> database, GuestPtr<fw::SoundId> id,
                         GuestPtr<fw::SoundId> ids, GuestPtr<vdk::be_u32> count_cell) {
  vdk::guest::Enter<"CollectSoundClosure">();
  const uint32_t capacity = *count_cell;
  *count_cell = 0;
  return CollectSoundDependencies(database, id, ids, count_cell, capacity);
}

bool CollectSoundClosureForList(GuestPtr<SoundDatabase> database, GuestPtr<fw::SoundId> list,
                                uint32_t list_length, GuestPtr<fw::SoundId> ids,
                                GuestPtr<vdk::be_u32> count_cell) {
  vdk::guest::Enter<"CollectSoundClosureForList">();
  const uint32_t capacity = *count_cell;
  *count_cell = 0;
  for (uint32_t i = 0; i < list_length; ++i) {
    if (!CollectSoundDependencies(database, list + i, ids, count_cell, capacity)) return false;
    if (*count_cell > capacity) return true;
  }
  return true;
}

}  // namespace tavo::sound::data
