// Shared fixture of the subtitle tests: guest memory with the registered functions and checking
// heaps, the data roots over a temporary tree with the writable drive Z mounted, path slot 0 as
// "z:\" (a double of the data path buffer), the engine allocator over the process heap, and an
// empty subtitle table. The subtitle file is "data\subtitles.dat" below slot 0.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/files/file_system.h>
#include <vdkruntime/heap/process_heap.h>

#include "engine/memory/memory_api.h"
#include "frontend/movie/movie_api.h"
#include "frontend/movie/subtitle_api.h"
#include "platform/files_temp_tree.h"
#include "support/guest_test.h"

namespace tavo::frontend::movie::test {

using Bytes = std::vector<uint8_t>;

inline constexpr uint32_t kGetDataPathBufferAt = 0x82226B10;
inline constexpr uint32_t kEngineAllocAt = 0x82189610;
inline constexpr uint32_t kEngineFreeAt = 0x82189958;
inline constexpr const char* kSubtitleFile = "cache/utility/data/subtitles.dat";

// The name hash of the text script parser: h = h * 33 + c over the name's characters (signed,
// A to Z lowered), modulo 50.
inline uint32_t NameKey(std::string_view name) {
  uint32_t h = 0;
  for (const char c : name) {
    const int8_t s = static_cast<int8_t>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    h = h * 33 + static_cast<uint32_t>(static_cast<int32_t>(s));
  }
  return h % 50;
}

class SubtitleTest : public GuestTest {
 protected:
  static constexpr uint32_t kScratch = 0x38000000;
  static constexpr uint32_t kScratchSize = 0x100000;

  void SetUp() override {
    GuestTest::SetUp();
    Commit(kScratch, kScratchSize);
    StartCheckingHeaps(16, 1);
    vdk::files::FileSystem::Get().Configure(tree_.Roots());
    ASSERT_EQ(vdk::files::FileSystem::Get().MountUtilityDrive(), vdk::files::kStatusSuccess);
    std::filesystem::create_directories(tree_ / "cache/utility/data");
    InstallRegisteredFunctions();
    ForgetSubtitleTable();
    data_path_ = Str("z:\\");
    RegisterDouble<uint32_t()>(kGetDataPathBufferAt, [this] { return data_path_; });
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(kEngineAllocAt,
                                                 [this](uint32_t size, uint32_t use_second) {
                                                   ++allocs_;
                                                   vdk::heap::GuestHeap& heap =
                                                       *vdk::heap::ProcessHeap();
                                                   return use_second == 0
                                                              ? heap.AllocateZeroed(1, size)
                                                              : heap.Allocate(size);
                                                 });
    RegisterDouble<void(vdk::GuestPtr<vdk::be_u32>, uint32_t)>(
        kEngineFreeAt, [this](vdk::GuestPtr<vdk::be_u32> ref, uint32_t) {
          ++frees_;
          vdk::heap::ProcessHeap()->Free(*ref);
          *ref = 0;
        });
  }

  void TearDown() override {
    ForgetSubtitleTable();
    vdk::files::FileSystem::Get().Configure({});
    StopCheckingHeaps();
    GuestTest::TearDown();
  }

  // Bytes (and one zero) in the scratch region, 16-byte aligned.
  uint32_t Str(std::string_view text) {
    const uint32_t address = kScratch + next_;
    next_ += (static_cast<uint32_t>(text.size()) + 1 + 15) & ~15u;
    EXPECT_LE(next_, kScratchSize);
    PlantString(address, text);
    return address;
  }
  // Five field texts for AddSubtitleRow: field 0 unread.
  uint32_t Fields(std::string_view name, std::string_view start, std::string_view end,
                  std::string_view line) {
    const uint32_t fields = Str(std::string(20, 'f'));
    PlantU32(fields, 0);
    PlantU32(fields + 4, Str(name));
    PlantU32(fields + 8, Str(start));
    PlantU32(fields + 12, Str(end));
    PlantU32(fields + 16, Str(line));
    return fields;
  }

  void WriteFile(const Bytes& bytes) const {
    tree_.Write(kSubtitleFile, std::string(bytes.begin(), bytes.end()));
  }
  Bytes ReadFile() const {
    const std::string text = tree_.Read(kSubtitleFile);
    return Bytes(text.begin(), text.end());
  }

  // The text found, "" for none.
  std::string Found(uint32_t key, uint32_t time_ms, uint32_t track) {
    const uint32_t text = FindSubtitleText(key, time_ms, track);
    return text == 0 ? std::string() : "=" + ReadString(text);
  }

  static void Put16(Bytes& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
  }
  static void Put32(Bytes& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
      out.push_back(static_cast<uint8_t>(value >> shift));
  }
  // A file record: track, three reserved bytes, key, start, end, text index (little-endian).
  static void PutRecord(Bytes& out, uint8_t track, uint32_t key, uint32_t start, uint32_t end,
                        uint32_t text) {
    out.push_back(track);
    out.insert(out.end(), {0xAA, 0xBB, 0xCC});
    Put32(out, key);
    Put32(out, start);
    Put32(out, end);
    Put32(out, text);
  }
  static void PutText(Bytes& out, std::string_view text) {
    Put16(out, static_cast<uint32_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
  }

  tavo::test::TempTree tree_;
  uint32_t data_path_ = 0;
  int allocs_ = 0;
  int frees_ = 0;

 private:
  uint32_t next_ = 0;
};

}  // namespace tavo::frontend::movie::test
