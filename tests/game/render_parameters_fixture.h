// Guest memory with a checking heap and a data root for the shader cache tests: cache files
// written in the records' format, the caches read back as records.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/files/file_system.h>
#include <vdkruntime/heap/process_heap.h>

#include "platform/files_temp_tree.h"
#include "render/parameters/parameters_api.h"
#include "support/guest_test.h"

namespace tavo::render::parameters::test {

inline constexpr uint32_t kBlocks = 0x829A3ED0;  // vertex shaders, pixel shaders, declarations
inline constexpr uint32_t kPixelTable = kBlocks + 512;
inline constexpr uint32_t kDeclarationTable = kBlocks + 1024;
inline constexpr uint32_t kExternalSlots = 0x82CDE600;
inline constexpr uint32_t kStrings = 0x822B0000;
// Planted in an out word before a call, so that a word the call left alone can be told from one
// set to 0.
inline constexpr uint32_t kOldSlot = 0xDEADBEEF;

struct Record {
  std::string name;
  uint32_t crc;
  std::string microcode;
};

// Most significant byte first, whatever the host's order: 0x00000102 gives the bytes 00 00 01 02.
inline std::string Word(uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
          static_cast<char>(v)};
}
// Both lengths count bytes and no terminator is written: the name "ab" with the microcode "xyz"
// takes 4 + 2 + 4 + 4 + 3 = 17 bytes.
inline std::string RecordBytes(const Record& r) {
  return Word(static_cast<uint32_t>(r.name.size())) + r.name + Word(r.crc) +
         Word(static_cast<uint32_t>(r.microcode.size())) + r.microcode;
}
// The records follow the header without padding. The default header is eight zero bytes; a test
// may pass another.
inline std::string CacheFile(const std::vector<Record>& records, std::string header = std::string(8, '\0')) {
  for (const Record& r : records) header += RecordBytes(r);
  return header;
}

class ShaderCacheTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    ASSERT_TRUE(vdk::heap::InitProcessHeaps(
        memory(), {.heap_size_mb = 32, .physical_size_mb = 16, .checking = true}));
    vdk::files::FileSystem::Get().Configure(tree_.Roots());
    InstallRegisteredFunctions();
  }
  void TearDown() override {
    // The caches are emptied while the heap still exists, and the heap is checked before it is
    // shut down.
    ClearShaderCaches();
    EXPECT_TRUE(vdk::heap::ProcessHeap()->Check().empty()) << "a heap block was overrun";
    // The roots point into tree_, which is destroyed after TearDown, so they are dropped here.
    vdk::files::FileSystem::Get().Configure({});
    vdk::heap::ShutdownProcessHeaps();
    GuestTest::TearDown();
  }

  // Each call takes fresh space, so earlier strings stay valid during a test. The step leaves room
  // for a terminator and keeps 16-byte alignment: 15 characters take 16 bytes, 16 take 32.
  uint32_t Str(std::string_view text) {
    const uint32_t address = kStrings + next_;
    next_ += (static_cast<uint32_t>(text.size()) + 16) & ~15u;
    PlantString(address, text);
    return address;
  }
  void WriteVertex(const std::string& content) { tree_.Write("game/shaders/vertex_shaders.cache", content); }
  void WritePixel(const std::string& content) { tree_.Write("game/shaders/pixel_shaders.cache", content); }
  // The cache files have to be written before this call.
  void Load() { LoadShaderCaches(0, Str("game:\\shaders")); }

  // The cache as records read back from guest memory.
  std::vector<Record> Cached(ShaderStage stage) const {
    std::vector<Record> records;
    for (const CachedShader& s : CachedShaders(stage)) {
      // An entry holds the crc at +0, the microcode's size at +4 and the address of its bytes at
      // +8.
      const uint32_t size = ReadU32(s.entry + 4);
      const std::vector<uint8_t> bytes = ReadBytes(ReadU32(s.entry + 8), size);
      records.push_back({s.name, ReadU32(s.entry), std::string(bytes.begin(), bytes.end())});
    }
    return records;
  }
  static uint32_t LiveBlocks() { return vdk::heap::ProcessHeap()->Stats().live_blocks; }

  tavo::test::TempTree tree_;
  uint32_t next_ = 0;
};

inline void ExpectRecords(const std::vector<Record>& got, const std::vector<Record>& want) {
  // A size mismatch leaves this function only, before the loop could index past the shorter list;
  // the calling test goes on.
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].name, want[i].name) << i;
    EXPECT_EQ(got[i].crc, want[i].crc) << i;
    EXPECT_EQ(got[i].microcode, want[i].microcode) << i;
  }
}

}  // namespace tavo::render::parameters::test
