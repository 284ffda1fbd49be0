// SoundDataObjectsTest: the window streams' guest memory (checking heaps, the stream tables, a
// game data root, a sound allocator that tracks every live block, a recording open-file cache)
// with what the sound database needs around it: the shared empty string, the tree's nil node and
// lock, the serial configuration built in place, the sound language at its default, a database
// built in scratch memory, and one probe class made by name: its objects read the 64-bit id that
// follows the resource's leading string and record what they read, from which file (the load
// scope's path) and through which window length.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "game/sound_streams_window_fixture.h"
#include "sound/data/batch_preload_api.h"
#include "sound/data/database_containers_api.h"
#include "sound/data/database_objects_api.h"
#include "sound/data/sound_database_api.h"
#include "sound/framework/classes/class_registry_api.h"
#include "sound/framework/objects/identified_objects_api.h"
#include "sound/framework/memory/sound_locks_api.h"
#include "sound/framework/strings/sound_string_api.h"
#include "sound/objects/localized_id_lists_api.h"
#include "sound/objects/sound_index_entry_api.h"
#include "sound/streams/memory_stream_api.h"
#include "sound/streams/serial_config_api.h"
#include "sound/streams/stream_scalars_api.h"
#include "sound/streams/sub_stream_records.h"

namespace tavo::sound::data::test {

// One table entry as the data file's reader leaves it.
struct EntryFields {
  uint64_t id = 0;
  std::string path;
  uint32_t offset = 0;
  uint32_t size = 0;
  std::vector<uint64_t> common;
  std::vector<std::pair<uint32_t, std::vector<uint64_t>>> languages;  // (code, ids)
  std::string type = "ProbeSound";
};

// The resources of one data file: each a leading string and a 64-bit id, back to back after
// 16 bytes of header.
class ResourceFile {
 public:
  // Appends a resource carrying the id; its entry's offset and size.
  std::pair<uint32_t, uint32_t> Add(uint64_t id) {
    const auto offset = static_cast<uint32_t>(bytes_.size());
    for (const uint8_t b : std::initializer_list<uint8_t>{0, 0, 0, 4, 'n', 'a', 'm', 'e'})
      bytes_.push_back(b);
    for (int shift = 56; shift >= 0; shift -= 8)
      bytes_.push_back(static_cast<uint8_t>(id >> shift));
    return {offset, static_cast<uint32_t>(bytes_.size()) - offset};
  }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_ = std::string(16, 'h');
};

class SoundDataObjectsTest : public WindowStreamsTest {
 protected:
  static constexpr uint32_t kEmptyWord = 0x82837578;
  static constexpr uint32_t kNil = 0x8283757C;
  static constexpr uint32_t kConfig = 0x82887E8C;
  static constexpr uint32_t kConfigGuard = 0x82887EAC;
  static constexpr uint32_t kConfigTable = 0x8200C618;
  static constexpr uint32_t kInvalidId = 0x828879A0;
  static constexpr uint32_t kLanguageGuard = 0x82887F78;
  static constexpr uint32_t kClassRegistry = 0x82C80000;
  static constexpr uint32_t kProbeTable = 0x82C80100;
  static constexpr uint32_t kProbeDeleteSlot = 0x82170200;
  static constexpr uint32_t kProbeReadSlot = 0x82170210;
  static constexpr char kProbeClass[] = "ProbeSound";
  static constexpr uint32_t kEnglish = 0x656E2020;
  static constexpr uint32_t kFrench = 0x66722020;

  // What one probe object read.
  struct Read {
    uint32_t object;
    uint64_t id;
    std::string scope_path;
    uint32_t window_length;
  };

  void SetUp() override {
    WindowStreamsTest::SetUp();
    namespace fw = tavo::sound::framework;
    const uint32_t empty = Scratch(16);
    PlantU8(empty, 0);
    PlantU32(kEmptyWord, empty);
    PlantU32(kNil + 12, 1);  // black
    PlantU64(kInvalidId, 0xFFFFFFFF00000000ull);
    PlantU32(kLanguageGuard, 0);
    RegisterDouble(fw::kCreateSoundLock, [] { return 0x82C81000u; });
    RegisterDouble(fw::kSoundLockEnter, [](uint32_t) {});
    RegisterDouble(fw::kSoundLockLeave, [](uint32_t) {});
    PlantWords(kConfigTable, {0x82164738, 0x82164928, 0x82164790});
    tavo::sound::streams::kSerialConfigConstruct(kConfig);
    PlantU32(kConfigGuard, 1);
    RegisterProbeClass();
    database_ = vdk::GuestPtr<SoundDatabase>(Scratch(sizeof(SoundDatabase)));
    SoundDatabaseConstruct(database_);
    entry_ = Scratch(64);
    text_ = Scratch(256);
    dependency_ids_ = Scratch(8 * 512);
    ranges_ = Scratch(12 * 8);
    cell_ = vdk::GuestPtr<vdk::be_u32>(Scratch(16));
  }
  void TearDown() override {
    DestroySoundDatabase(database_.address());
    for (const uint32_t object : std::set<uint32_t>(live_objects_))
      DeleteObject(object);
    tavo::sound::streams::kSerialConfigDestruct(kConfig);
    WindowStreamsTest::TearDown();
  }

  // ---- The probe class.
  void RegisterProbeClass() {
    namespace fw = tavo::sound::framework;
    namespace streams = tavo::sound::streams;
    RegisterDouble(fw::kGetSoundClassRegistry, [] { return kClassRegistry; });
    RegisterDouble(fw::kSoundCreateObjectByClassName,
                   [this](uint32_t registry, uint32_t name) -> uint32_t {
                     EXPECT_EQ(registry, kClassRegistry);
                     if (ReadString(name) != kProbeClass) return 0;
                     const uint32_t object = fw::kSoundAlloc(16);
                     PlantU32(object, kProbeTable);
                     PlantU64(object + 4, 0);
                     PlantU32(object + 12, 0);
                     live_objects_.insert(object);
                     return object;
                   });
    PlantWords(kProbeTable, {kProbeDeleteSlot, 0, kProbeReadSlot});
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(kProbeDeleteSlot,
                                                 [this](uint32_t object, uint32_t flags) {
                                                   live_objects_.erase(object);
                                                   if ((flags & 1) != 0) fw::kSoundFree(object);
                                                   return object;
                                                 });
    RegisterDouble<void(uint32_t, uint32_t)>(
        kProbeReadSlot, [this](uint32_t object, uint32_t stream) {
          const uint32_t scope = streams::kSerialConfigFindRecord(streams::StreamBasePart(stream));
          Read read{object, 0, scope == 0 ? "" : ReadString(ReadU32(scope)),
                    ReadU32(stream + offsetof(streams::SoundSubStream, length))};
          streams::kStreamReadU64(object + 4, stream);
          read.id = ReadU64(object + 4);
          reads_.push_back(read);
        });
  }
  void DeleteObject(uint32_t object) { tavo::sound::framework::kDataObjectDelete(object, 1); }
  bool ObjectLive(uint32_t object) const { return live_objects_.count(object) != 0; }

  // ---- Files and entries.
  static std::string GuestPath(const std::string& name) { return "game:\\sound\\" + name; }
  void WriteFile(const std::string& name, const ResourceFile& file) {
    tree_.Write("game/sound/" + name, file.bytes());
  }
  // An entry of the file for the id whose resource the file holds.
  EntryFields EntryIn(const std::string& name, ResourceFile& file, uint64_t id) {
    EntryFields fields;
    fields.id = id;
    fields.path = GuestPath(name);
    std::tie(fields.offset, fields.size) = file.Add(id);
    return fields;
  }
  // Entries with no data (the closure never reads it).
  static EntryFields Node(uint64_t id, std::vector<uint64_t> common = {}) {
    EntryFields fields;
    fields.id = id;
    fields.path = GuestPath("none.bin");
    fields.common = std::move(common);
    return fields;
  }

  uint32_t Table() const { return database_.address() + offsetof(SoundDatabase, table); }
  uint32_t Preloaded() const { return database_.address() + offsetof(SoundDatabase, preloaded); }
  uint32_t PreloadedCount() const { return ReadU32(Preloaded() + 8); }
  uint32_t TableCount() const { return ReadU32(Table() + 8); }

  // Builds each entry in scratch (the index entry's construction, fields at their offsets,
  // the dependency list filled) and inserts it into the database's table.
  void AddEntries(const std::vector<EntryFields>& entries) { AddEntriesTo(database_, entries); }
  void AddEntriesTo(vdk::GuestPtr<SoundDatabase> database,
                    const std::vector<EntryFields>& entries) {
    namespace fw = tavo::sound::framework;
    const uint32_t table = database.address() + offsetof(SoundDatabase, table);
    ASSERT_TRUE(SoundResourceTableReserve(table, static_cast<uint32_t>(entries.size())));
    for (const EntryFields& fields : entries) {
      tavo::sound::objects::kSoundIndexEntryInit(entry_);
      PlantU64(entry_ + 0, fields.id);
      PlantU32(entry_ + 8, fields.offset);
      PlantU32(entry_ + 16, fields.size);
      PlantString(text_, fields.type);
      fw::kSoundStringAssign(fw::SoundStringPtr(entry_ + 36), text_);
      PlantString(text_, fields.path);
      SoundResourceEntrySetFilePath(entry_, text_);
      std::vector<uint64_t> ids = fields.common;
      uint32_t range = 0;
      for (const auto& [code, run] : fields.languages) {
        PlantU32(ranges_ + 12 * range, code);
        PlantU32(ranges_ + 12 * range + 4, static_cast<uint32_t>(run.size()));
        PlantU32(ranges_ + 12 * range + 8, static_cast<uint32_t>(ids.size()));
        ids.insert(ids.end(), run.begin(), run.end());
        ++range;
      }
      ASSERT_LE(ids.size(), 512u);
      for (size_t i = 0; i < ids.size(); ++i)
        PlantU64(dependency_ids_ + 8 * static_cast<uint32_t>(i), ids[i]);
      tavo::sound::objects::kSoundLocalizedIdListSet(
          entry_ + 20, static_cast<uint32_t>(fields.common.size()), range, range == 0 ? 0 : ranges_,
          ids.empty() ? 0 : dependency_ids_);
      SoundResourceTableInsert(table, entry_);
      SoundResourceEntryDestroy(entry_);
    }
  }

  // A guest array of ids (in scratch).
  vdk::GuestPtr<tavo::sound::framework::SoundId> Ids(const std::vector<uint64_t>& ids) {
    const uint32_t array = Scratch(static_cast<uint32_t>(8 * ids.size() + 8));
    for (size_t i = 0; i < ids.size(); ++i)
      PlantU64(array + 8 * static_cast<uint32_t>(i), ids[i]);
    return vdk::GuestPtr<tavo::sound::framework::SoundId>(array);
  }
  vdk::GuestPtr<tavo::sound::framework::SoundId> Id(uint64_t id) { return Ids({id}); }
  std::vector<uint64_t> IdsAt(uint32_t array, uint32_t count) const {
    std::vector<uint64_t> ids;
    for (uint32_t i = 0; i < count; ++i)
      ids.push_back(ReadU64(array + 8 * i));
    return ids;
  }
  std::vector<uint64_t> ReadIds() const {
    std::vector<uint64_t> ids;
    for (const Read& read : reads_)
      ids.push_back(read.id);
    return ids;
  }

  void SetLanguage(uint32_t code) {
    namespace objects = tavo::sound::objects;
    objects::kSoundLanguageSettingSet(objects::kGetSoundLanguageSetting(), code);
  }

  // A memory stream over the file's bytes, attached to the database.
  uint32_t AttachMemoryStream(const ResourceFile& file) {
    const auto size = static_cast<uint32_t>(file.bytes().size());
    const uint32_t block = Scratch(size);
    PlantBytes(block, std::vector<uint8_t>(file.bytes().begin(), file.bytes().end()));
    const uint32_t stream = Scratch(28);
    tavo::sound::streams::kSoundMemoryStreamConstruct(stream, block, size, 1);
    database_->attached_stream = stream;
    return stream;
  }

  vdk::GuestPtr<SoundDatabase> database_;
  uint32_t entry_ = 0;
  uint32_t text_ = 0;
  uint32_t dependency_ids_ = 0;
  uint32_t ranges_ = 0;
  vdk::GuestPtr<vdk::be_u32> cell_;
  std::vector<Read> reads_;
  std::set<uint32_t> live_objects_;
};

}  // namespace tavo::sound::data::test
