// WindowStreamsTest: guest memory with the process heaps in checking mode, the registered
// functions in the function table, the stream classes' tables of the console image planted, a
// temporary game data root holding one data file, and doubles for the sound allocator and the
// open-file cache (a cache that keeps every released record and hands it out again by path).
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/files/file_system.h>
#include <vdkruntime/files/stdio.h>
#include <vdkruntime/heap/process_heap.h>

#include "platform/files_temp_tree.h"
#include "sound/framework/memory/sound_memory_api.h"
#include "sound/streams/file_cache_api.h"
#include "sound/streams/file_stream_api.h"
#include "sound/streams/stream_base_api.h"
#include "support/guest_test.h"

class WindowStreamsTest : public GuestTest {
 protected:
  // The planted data file: byte i is (i * 7 + 3) & 0xFF.
  static constexpr uint32_t kFileSize = 256;
  static constexpr char kDataPath[] = "game:\\sound\\Data.bin";
  static constexpr char kMissingPath[] = "game:\\sound\\missing.bin";

  static constexpr uint32_t kScratch = 0x38000000;  // below the heap arenas
  static constexpr uint32_t kScratchSize = 0x10000;
  static constexpr uint32_t kReadMode = 0x82005D78;  // the image's binary read mode text

  static uint8_t FileByte(uint32_t offset) { return static_cast<uint8_t>(offset * 7 + 3); }
  static std::vector<uint8_t> FileBytes(uint32_t offset, uint32_t count) {
    std::vector<uint8_t> bytes(count);
    for (uint32_t i = 0; i < count; ++i)
      bytes[i] = FileByte(offset + i);
    return bytes;
  }

  void SetUp() override {
    GuestTest::SetUp();
    Commit(kScratch, kScratchSize);
    StartCheckingHeaps(4);
    std::string content;
    for (uint32_t i = 0; i < kFileSize; ++i)
      content.push_back(static_cast<char>(FileByte(i)));
    tree_.Write("game/sound/data.bin", content);
    vdk::files::FileSystem::Get().Configure(tree_.Roots());
    InstallRegisteredFunctions();
    PlantStreamTables();
    PlantString(kReadMode, "rb");
    RegisterAllocatorDoubles();
    RegisterCacheDoubles();
  }
  void TearDown() override {
    for (const uint32_t record : released_) {
      vdk::files::Fclose(ReadU32(record + 12));
      Free(record);
    }
    EXPECT_TRUE(live_blocks_.empty()) << "sound blocks left: " << live_blocks_.size();
    StopCheckingHeaps();
    vdk::files::FileSystem::Get().Configure({});
    GuestTest::TearDown();
  }

  // The base tables (slot 0 delete, 1 tell, 2 seek), primary tables (0 write, 1 read) and
  // virtual-base offset tables of the file stream, the sub-stream and the memory stream.
  void PlantStreamTables() {
    PlantWords(0x8200C1D8, {0x82160298, 0x82160288, 0x82160678});
    PlantWords(0x8200C1E4, {0, 0x821604E8});
    PlantWords(0x8200C1EC, {0, 24});
    PlantWords(0x8200CC58, {0x8216A918, 0x8216A8F8, 0x8216A908});
    PlantWords(0x8200CC64, {0, 0x8216A5B0});
    PlantWords(0x8200CC6C, {0, 24});
    PlantWords(0x8200B418, {0x82154128, 0x82154108, 0x82154118});
    PlantWords(0x8200B424, {0x82154138, 0x82153FD8});
    PlantWords(0x8200B42C, {0, 20});
  }
  void PlantWords(uint32_t address, std::initializer_list<uint32_t> words) {
    for (const uint32_t word : words) {
      PlantU32(address, word);
      address += 4;
    }
  }

  // Guest bytes of the scratch region, 16-byte aligned, filled with 0xCD.
  uint32_t Scratch(uint32_t size) {
    const uint32_t address = kScratch + scratch_used_;
    scratch_used_ += (size + 15) & ~15u;
    EXPECT_LE(scratch_used_, kScratchSize);
    PlantBytes(address, std::vector<uint8_t>(size, 0xCD));
    return address;
  }
  uint32_t Text(const std::string& text) {
    const uint32_t address = Scratch(static_cast<uint32_t>(text.size()) + 1);
    PlantString(address, text);
    return address;
  }

  // kSoundAlloc and kSoundFree on the process heap, every live block tracked; kSoundMemCopy.
  void RegisterAllocatorDoubles() {
    RegisterDouble(tavo::sound::framework::kSoundMemCopy,
                   [](uint32_t destination, uint32_t source, uint32_t size) {
                     vdk::crt::Memmove(destination, source, size);
                   });
    RegisterDouble(tavo::sound::framework::kSoundAlloc, [this](uint32_t size) {
      const uint32_t block = vdk::heap::ProcessHeap()->Allocate(size);
      if (block != 0) live_blocks_.insert(block);
      return block;
    });
    RegisterDouble(tavo::sound::framework::kSoundFree, [this](uint32_t block) {
      freed_.push_back(block);
      Free(block);
    });
  }
  void Free(uint32_t block) {
    if (block == 0) return;
    EXPECT_EQ(live_blocks_.erase(block), 1u) << "not a live sound block: " << block;
    vdk::heap::ProcessHeap()->Free(block);
  }

  // The open-file cache: a released record is kept (fresh 0, its file where it was left) and
  // handed out again for the same path; capacity without bound. Records: next +0, path +4, mode
  // +8, FILE +12, fresh byte +16.
  void RegisterCacheDoubles() {
    namespace streams = tavo::sound::streams;
    RegisterDouble(streams::kSoundFileCacheOpen, [this](uint32_t path, uint32_t mode) {
      ++cache_opens_;
      EXPECT_EQ(mode, kReadMode);
      const std::string name = ReadString(path);
      for (size_t i = released_.size(); i-- > 0;) {  // the newest first
        const uint32_t record = released_[i];
        if (record_paths_[record] == name) {
          released_.erase(released_.begin() + static_cast<std::ptrdiff_t>(i));
          return streams::CachedFilePtr(record);
        }
      }
      const uint32_t file = vdk::files::Fopen(path, mode);
      if (file == 0) return streams::CachedFilePtr(0);
      const uint32_t record = tavo::sound::framework::kSoundAlloc(20);
      PlantBytes(record, std::vector<uint8_t>(20, 0));
      PlantU32(record + 12, file);
      PlantU8(record + 16, 1);
      record_paths_[record] = name;
      return streams::CachedFilePtr(record);
    });
    RegisterDouble(streams::kSoundFileCacheRelease, [this](streams::CachedFilePtr record) {
      ++cache_releases_;
      PlantU8(record.address() + 16, 0);
      released_.push_back(record.address());
    });
  }

  // A file stream over [start, start + length) of the file at the path, built as a complete
  // object; a stream opened whole with SoundFileStreamOpen.
  uint32_t FileStream(const std::string& path, uint32_t start, uint32_t length) {
    const uint32_t stream = Scratch(32);
    tavo::sound::streams::kSoundFileStreamConstruct(stream, Text(path), start, length, 1);
    return stream;
  }
  uint32_t WholeFileStream(const std::string& path) {
    const uint32_t stream = Scratch(32);
    tavo::sound::streams::kSoundFileStreamConstruct(stream, 0, 0, 0, 1);
    EXPECT_EQ(tavo::sound::streams::SoundFileStreamOpen(stream, Text(path)), 1u);
    return stream;
  }
  // Destroys a stream kept in a frame: its destructor, then the base part's.
  void DestroyFileStream(uint32_t stream) {
    tavo::sound::streams::kSoundFileStreamDestruct(stream + 28);
    tavo::sound::streams::kSoundStreamBaseDestruct(stream + 28);
  }

  tavo::test::TempTree tree_;
  std::set<uint32_t> live_blocks_;
  std::vector<uint32_t> freed_;
  std::vector<uint32_t> released_;  // in release order
  std::map<uint32_t, std::string> record_paths_;
  int cache_opens_ = 0;
  int cache_releases_ = 0;
  uint32_t scratch_used_ = 0;
};
