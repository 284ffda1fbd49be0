// SoundDatabaseTest: the window streams' world (checking heap, sound allocator tracking every
// block, the open-file cache over a temporary game data root, the stream classes' tables) with
// what the database needs beside: the shared empty string, the tree's nil node, the serial
// configuration built in place, the tree lock, the class registry, a database built empty, and
// one test class ("TestSound") whose objects read their id and one word and tell the test what
// they saw.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/crt/exit.h>

#include "sound/data/data_api.h"
#include "sound/data/data_records.h"
#include "sound/framework/framework_api.h"
#include "sound/objects/sound_index_entry_api.h"
#include "sound/streams/streams_api.h"
#include "sound_data_file_writer.h"
#include "sound_streams_window_fixture.h"

namespace tavo::sound::data::test {

// The test class's name and the stored form of one of its objects: its id, then a word.
inline constexpr char kTestClass[] = "TestSound";
inline Bytes TestBody(uint64_t id, uint32_t word, bool swapped) {
  StreamBytes out(swapped);
  out.Id(id).Word(word);
  return out.bytes();
}
inline DataFileEntry TestEntry(uint64_t id, uint32_t word, bool preload, bool swapped) {
  DataFileEntry entry;
  entry.type_name = kTestClass;
  entry.id = id;
  entry.preload = preload;
  entry.body = TestBody(id, word, swapped);
  entry.leading = "unused";
  return entry;
}

class SoundDatabaseTest : public WindowStreamsTest {
 protected:
  static constexpr uint32_t kEmptyWord = 0x82837578;
  static constexpr uint32_t kNil = 0x8283757C;
  static constexpr uint32_t kConfig = 0x82887E8C;
  static constexpr uint32_t kConfigGuard = 0x82887EAC;
  static constexpr uint32_t kConfigTable = 0x8200C618;
  static constexpr uint32_t kSwapFlag = kConfig + 28;
  // The test class: its code addresses (factory, deleting destructor, read) and table.
  static constexpr uint32_t kFactory = 0x82832400;
  static constexpr uint32_t kDeleteSlot = 0x82832404;
  static constexpr uint32_t kReadSlot = 0x82832408;
  // A test object: table +0, id +4, the word it read +12.
  static constexpr uint32_t kObjectSize = 16;

  // What one test object's read saw.
  struct ObjectRead {
    uint32_t object = 0;
    uint64_t id = 0;
    uint32_t word = 0;
    uint32_t window_bytes = 0;  // the bytes its window held when the read began
    std::string scope_path;     // the load scope's path filed for the window
  };

  void SetUp() override {
    WindowStreamsTest::SetUp();
    exit_routines_ = vdk::crt::ExitListSize();
    empty_ = Scratch(16);
    PlantU8(empty_, 0);
    PlantU32(kEmptyWord, empty_);
    PlantU32(kNil + 12, 1);  // black
    PlantWords(kConfigTable, {0x82164738, 0x82164928, 0x82164790});
    streams::kSerialConfigConstruct(kConfig);
    PlantU32(kConfigGuard, 1);
    RegisterDouble(framework::kCreateSoundLock, [] { return 0x82C81000u; });
    RegisterDouble(framework::kSoundLockEnter, [](uint32_t) {});
    RegisterDouble(framework::kSoundLockLeave, [](uint32_t) {});
    RegisterTestClass();
    database_ = Scratch(sizeof(SoundDatabase));
    SoundDatabaseConstruct(vdk::GuestPtr<SoundDatabase>{database_});
  }

  void TearDown() override {
    DestroySoundDatabase(database_);
    for (const uint32_t object : live_objects_)
      framework::kSoundFree(object);
    live_objects_.clear();
    streams::kSerialConfigDestruct(kConfig);
    if (vdk::crt::ExitListSize() > exit_routines_) vdk::crt::RunExitList();
    WindowStreamsTest::TearDown();
  }

  void RegisterTestClass() {
    const uint32_t record = Scratch(sizeof(framework::SoundClassRecord));
    framework::kRegisterSoundClass(record, Text(kTestClass), kObjectSize, 1, 0, kFactory, 0);
    table_ = Scratch(16);
    PlantWords(table_, {kDeleteSlot, 0, kReadSlot, 0});
    RegisterDouble<uint32_t(uint32_t)>(kFactory, [this](uint32_t) {
      const uint32_t object = framework::kSoundAlloc(kObjectSize);
      if (object == 0) return 0u;
      PlantBytes(object, std::vector<uint8_t>(kObjectSize, 0));
      PlantU32(object, table_);
      live_objects_.insert(object);
      return object;
    });
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(kDeleteSlot,
                                                 [this](uint32_t object, uint32_t flags) {
                                                   deleted_.push_back(object);
                                                   if ((flags & 1) != 0) {
                                                     live_objects_.erase(object);
                                                     framework::kSoundFree(object);
                                                   }
                                                   return object;
                                                 });
    RegisterDouble<void(uint32_t, uint32_t)>(kReadSlot, [this](uint32_t object, uint32_t stream) {
      ObjectRead read;
      read.object = object;
      read.window_bytes = streams::SoundStreamBytesLeft(stream);
      const uint32_t scope = streams::kSerialConfigFindRecord(streams::StreamBasePart(stream));
      if (scope != 0) read.scope_path = ReadString(ReadU32(scope));
      streams::kStreamReadU64(object + 4, stream);
      streams::kStreamReadU32(stream, object + 12);
      read.id = ReadU64(object + 4);
      read.word = ReadU32(object + 12);
      reads_.push_back(read);
    });
  }

  void SetSwapped(bool swapped) { PlantU8(kSwapFlag, swapped ? 1 : 0); }

  // The file below the game data root, and the guest path the loader opens it by.
  uint32_t WriteFile(const std::string& name, const Bytes& bytes) {
    tree_.Write("game/sound/" + name, AsText(bytes));
    return Text("game:\\sound\\" + name);
  }
  // A memory stream over the bytes (a complete object in scratch), attached to the database.
  uint32_t Attach(const Bytes& bytes) {
    const uint32_t block = Scratch(static_cast<uint32_t>(bytes.size()) + 1);
    const uint32_t stream = Scratch(sizeof(streams::SoundMemoryStream));
    PlantDataFileStream(bytes, block, stream);
    At().attached_stream = stream;
    return stream;
  }
  void Detach(uint32_t stream) {
    At().attached_stream = 0;
    streams::kSoundMemoryStreamDestruct(stream);
  }

  SoundDatabase& At() { return vdk::guest::At<SoundDatabase>(database_); }
  uint32_t Table() { return database_ + offsetof(SoundDatabase, table); }
  uint32_t Preloaded() { return database_ + offsetof(SoundDatabase, preloaded); }
  uint32_t TableCount() { return At().table.tree.count; }
  uint32_t PreloadedCount() { return At().preloaded.count; }
  // The entry stored under the id, or 0.
  uint32_t Find(uint64_t id) {
    const uint32_t cell = Scratch(8);
    PlantU64(cell, id);
    return SoundResourceTableFind(Table(), cell);
  }
  uint32_t PreloadedObject(uint64_t id) {
    const uint32_t cell = Scratch(8);
    PlantU64(cell, id);
    return SoundObjectMapFind(Preloaded(), cell);
  }
  std::string EntryText(uint32_t string_word) { return ReadString(ReadU32(string_word)); }

  uint32_t database_ = 0;
  uint32_t empty_ = 0;
  uint32_t table_ = 0;
  uint32_t exit_routines_ = 0;
  std::set<uint32_t> live_objects_;
  std::vector<uint32_t> deleted_;
  std::vector<ObjectRead> reads_;
};

}  // namespace tavo::sound::data::test
