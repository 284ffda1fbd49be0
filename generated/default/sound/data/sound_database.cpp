// The sound database: a sound data file's header and table of contents read into the database,
// the preloaded resources created, one entry's object created from its window of the data.
#include <atomic>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/exit.h>
#include <vdkruntime/log_once.h>
#include <vdkruntime/logging.h>

#include "sound/data/batch_preload_api.h"
#include "sound/data/database_containers_api.h"
#include "sound/data/database_objects_api.h"
#include "sound/data/sound_database_api.h"
#include "sound/framework/classes/class_registry_api.h"
#include "sound/framework/objects/identified_objects_api.h"
#include "sound/framework/ids/sound_ids_api.h"
#include "sound/framework/memory/sound_memory_api.h"
#include "sound/framework/strings/sound_string_api.h"
#include "sound/objects/sound_index_entry_api.h"
#include "sound/streams/serial_config_api.h"
#include "sound/streams/stream_base_api.h"
#include "sound/streams/stream_scalars_api.h"
#include "sound/streams/stream_strings_api.h"
#include "sound/streams/sub_stream_api.h"

namespace tavo::sound::data {

namespace fw = framework;
namespace st = streams;
using vdk::guest::At;

namespace {

// The engine's seek origins.
constexpr uint32_t kSeekFromStart = 0;
constexpr uint32_t kSeekFromPosition = 2;

SoundDatabase& Database(uint32_t database) {
  return At<SoundDatabase>(database);
}
uint32_t TableOf(uint32_t database) {
  return SoundDatabaseTableOf(vdk::GuestPtr<SoundDatabase>(database));
}
uint32_t PreloadedOf(uint32_t database) {
  return SoundDatabasePreloadedOf(vdk::GuestPtr<SoundDatabase>(database));
}

// The preload list, destroyed with its scope.
class PreloadList {
 public:
  PreloadList() { built_ = SoundEntryListConstruct(list_.address()); }
  ~PreloadList() { SoundEntryListDestroy(list_.address()); }
  PreloadList(const PreloadList&) = delete;
  PreloadList& operator=(const PreloadList&) = delete;
  bool built() const { return built_; }
  uint32_t address() const { return list_.address(); }

 private:
  vdk::guest::StackLocal<SoundEntryList> list_;
  bool built_ = false;
};

void RefuseDataFile(uint32_t path, const char* why) {
  VDK_LOG_WARN(fw::SoundLog(), "sound data file {}: {}; nothing of it is loaded",
               vdk::guest::ReadString(path, 260), why);
}

// The header: the header block skipped, the format version and the entry count read. False
// when the header is refused (the reason logged).
struct DataFileHeader {
  uint32_t version = 0;
  uint32_t entry_count = 0;
};
bool ReadDataFileHeader(uint32_t stream, uint32_t path, DataFileHeader& header) {
  const uint32_t header_size = st::ReadStreamU32(stream);
  if (st::StreamFailed(stream)) {
    RefuseDataFile(path, "the header is cut short");
    return false;
  }
  // The rest of the header block is skipped; a size below the size word itself would move
  // backwards, a size past the data would leave nothing to read.
  if (header_size < 4 || header_size - 4 > st::SoundStreamBytesLeft(stream)) {
    RefuseDataFile(path, header_size < 4 ? "its header size is below 4"
                                         : "its header size runs past the end of the data");
    return false;
  }
  st::StreamSeek(stream, static_cast<int32_t>(header_size - 4), kSeekFromPosition);
  st::ReadStreamU32(stream);  // not used
  header.version = st::ReadStreamU32(stream);
  header.entry_count = st::ReadStreamU32(stream);
  if (st::StreamFailed(stream)) {
    RefuseDataFile(path, "the header is cut short");
    return false;
  }
  // Nodes are reserved for every entry before the first is read: a count the bytes left cannot
  // hold is corrupt.
  if (header.entry_count >
      st::SoundStreamBytesLeft(stream) / SoundResourceEntryMinimumBytes(header.version)) {
    RefuseDataFile(path, "its entry count is more than the data can hold");
    return false;
  }
  return true;
}

// Reads the entry records into the table and the preload list (the preloaded ones at its
// front, so that it runs in the reverse of file order). A record cut short ends the table; the
// entries before it stay.
void ReadTableOfContents(uint32_t database, uint32_t stream, uint32_t path, uint32_t count,
                         uint32_t preload_list) {
  vdk::guest::StackLocal<SoundResourceEntry> entry;
  for (uint32_t i = 0; i < count; ++i) {
    objects::kSoundIndexEntryInit(entry.address());
    objects::kSoundIndexEntryRead(entry.address(), stream);
    if (st::StreamFailed(stream)) {
      SoundResourceEntryDestroy(entry.address());
      VDK_LOG_WARN(fw::SoundLog(),
                   "sound data file {}: the table of contents is cut short after {} of {} "
                   "entries",
                   vdk::guest::ReadString(path, 260), i, count);
      return;
    }
    SoundResourceEntrySetFilePath(entry.address(), path);
    if (entry->preload != 0) SoundEntryListPushFront(preload_list, entry.address());
    // The entry moves into the table; a duplicate id keeps the entry already there.
    SoundResourceTableInsertTaking(TableOf(database), entry.address());
    SoundResourceEntryDestroy(entry.address());
  }
}

// Creates the preloaded resources and records each under the id it carries. An object whose id
// is already recorded is destroyed (nobody could take it).
void CreatePreloadedObjects(uint32_t database, uint32_t stream, uint32_t path,
                            uint32_t preload_list) {
  const uint32_t head = At<SoundEntryList>(preload_list).head;
  uint32_t node = SoundEntryListBegin(preload_list);
  for (uint32_t left = At<SoundEntryList>(preload_list).count; node != head && left != 0; --left) {
    const uint32_t object = ReadSoundObjectFromEntry(stream, SoundEntryListEntryOf(node), path);
    if (object != 0 &&
        !SoundObjectMapInsert(PreloadedOf(database), object + kSoundResourceObjectIdOffset, object))
      fw::kDataObjectDelete(object, 1);
    node = At<SoundEntryListNode>(node).next;
  }
}

}  // namespace

uint32_t GlobalSoundDatabase() {
  const uint32_t guard = *kGlobalSoundDatabaseGuard;
  if ((guard & 1) != 0) return kGlobalSoundDatabase.address();
  *kGlobalSoundDatabaseGuard = guard | 1;
  SoundDatabaseConstruct(kGlobalSoundDatabase);
  vdk::crt::Atexit(kGlobalSoundDatabaseAtExit.kAddress);
  return kGlobalSoundDatabase.address();
}

void GlobalSoundDatabaseAtExit() {
  vdk::guest::Enter(kGlobalSoundDatabaseAtExit);
  DestroySoundDatabase(kGlobalSoundDatabase.address());
}
VDK_GUEST_FUNCTION(kGlobalSoundDatabaseAtExit, GlobalSoundDatabaseAtExit);

uint8_t LoadSoundDatabase(uint32_t database, uint32_t path) {
  vdk::guest::Enter<"LoadSoundDatabase">();
  LocalSoundFileStream file;
  uint32_t stream = Database(database).attached_stream;
  if (stream == 0) {
    if (!file.Open(path)) return 0;
    stream = file.address();
  }
  // The load judges only its own reads.
  st::ClearStreamFailure(stream);

  DataFileHeader header;
  if (!ReadDataFileHeader(stream, path, header)) return 0;
  PreloadList preload;
  if (!preload.built() || (header.entry_count != 0 &&
                           !SoundResourceTableReserve(TableOf(database), header.entry_count))) {
    RefuseDataFile(path, "there is no memory for its table of contents");
    return 0;
  }
  *kSoundDataFormatVersion = header.version;
  ReadTableOfContents(database, stream, path, header.entry_count, preload.address());
  CreatePreloadedObjects(database, stream, path, preload.address());
  return 1;
}

void DestroySoundDatabase(uint32_t database) {
  vdk::guest::Enter<"DestroySoundDatabase">();
  Database(database).table_pointer = kSoundDatabaseTable;
  SoundObjectMapDestroy(PreloadedOf(database));
  DestroySoundResourceTable(TableOf(database));
}

uint32_t ReadSoundObjectFromEntry(uint32_t stream, uint32_t entry, uint32_t scope_path) {
  const SoundResourceEntry& e = At<SoundResourceEntry>(entry);
  const uint32_t offset = e.data_offset;
  const int64_t length = st::SoundStreamLength(stream);
  if (length < 0 || offset > length) {
    VDK_LOG_WARN_ONCE(fw::SoundLog(),
                      "sound data: the data of {} lies past the end of its file; not loaded",
                      fw::SoundStringText(fw::SoundStringPtr{vdk::guest::AddressOf(&e.name)}, 64));
    return 0;
  }
  // The window never reaches past the data the stream holds.
  const uint32_t room = static_cast<uint32_t>(length - offset);
  const uint32_t size = e.data_size < room ? static_cast<uint32_t>(e.data_size) : room;
  st::StreamSeek(stream, static_cast<int32_t>(offset), kSeekFromStart);

  vdk::guest::StackLocal<st::SoundSubStream> window;
  st::kSoundSubStreamConstruct(window.address(), stream, size, 1);
  const uint32_t window_base = window.address() + st::kSoundSubStreamBasePart;
  vdk::guest::StackLocal<st::SerialConfigRecord> scope;
  st::kSerialConfigRecordConstruct(scope.address(), 0, scope_path, window_base,
                                   static_cast<uint32_t>(st::StreamTell(stream)));
  vdk::guest::StackLocal<fw::SoundString> leading;
  fw::SoundStringInitEmpty(fw::SoundStringPtr{leading.address()});
  st::kStreamReadString(window.address(), leading.address());

  const uint32_t type_name = e.name.text;
  uint32_t object = fw::kSoundCreateObjectByClassName(fw::kGetSoundClassRegistry(), type_name);
  if (object == 0) {
    VDK_LOG_WARN(
        fw::SoundLog(), "sound data file {}: no class {} for the resource {}",
        fw::SoundStringText(fw::SoundStringPtr{vdk::guest::AddressOf(&e.extra_string)}, 260),
        vdk::guest::ReadString(type_name, 260),
        vdk::guest::ReadString(fw::FormatSoundId(vdk::GuestPtr<fw::SoundId>{entry}), 20));
  } else {
    const uint64_t fresh_id = At<vdk::be_u64>(object + kSoundResourceObjectIdOffset);
    kSoundResourceObjectRead(object, window.address());
    // Data that ends before the object's id leaves it the fresh id its construction gave it,
    // an id nobody asks for: no bank would ever own (or free) it. It is not the entry's object.
    if (st::StreamFailed(window.address()) &&
        At<vdk::be_u64>(object + kSoundResourceObjectIdOffset) == fresh_id) {
      VDK_LOG_WARN(
          fw::SoundLog(), "sound data file {}: the data of the resource {} ends before its id",
          fw::SoundStringText(fw::SoundStringPtr{vdk::guest::AddressOf(&e.extra_string)}, 260),
          vdk::guest::ReadString(fw::FormatSoundId(vdk::GuestPtr<fw::SoundId>{entry}), 20));
      fw::kDataObjectDelete(object, 1);
      object = 0;
    }
  }

  fw::kSoundStringRelease(fw::SoundStringPtr{leading.address()});
  st::kSerialConfigRecordDestruct(scope.address());
  st::kSoundStreamBaseDestruct(window_base);
  return object;
}

}  // namespace tavo::sound::data
