// Shared fixture of the texture pack, pool and dump tests: guest memory with the registered
// functions, checking heaps (with room for the 0x4500000-byte texture block), the data roots over
// a temporary tree with the utility drive mounted, doubles for the engine allocator and the fatal
// data-error screen, an empty render allocation list, and texture records planted at their
// literal offsets.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/files/file_system.h>
#include <vdkruntime/heap/process_heap.h>

#include "engine/game/game_api.h"
#include "engine/memory/memory_api.h"
#include "frontend/movie/movie_api.h"
#include "platform/files_temp_tree.h"
#include "support/guest_test.h"

namespace tavo::render::geometry::test {

using Bytes = std::vector<uint8_t>;

inline constexpr uint32_t kListChannels = 0x82C3C400;
inline constexpr uint32_t kListResources = 0x82C3D420;
inline constexpr uint32_t kFreeMarker = 0xC0DE0005;

// The pool words: the channel arena's base and cursors, the texture block's, the shared flag.
inline constexpr uint32_t kChannelPoolBase = 0x82CDFC00;
inline constexpr uint32_t kChannelCursors = kChannelPoolBase + 4;
inline constexpr uint32_t kTextureBlockBase = kChannelPoolBase + 20;
inline constexpr uint32_t kTextureCursors = kChannelPoolBase + 24;
inline constexpr uint32_t kSharedPackLoaded = kChannelPoolBase + 40;

// TextureRecord fields.
inline constexpr uint32_t kFormatAt = 0, kLoadedAt = 4, kTextureAt = 16, kHeightAt = 24,
                          kWidthAt = 26, kFullHeightAt = 28, kFullWidthAt = 30, kLevelsAt = 52,
                          kNameAt = 74, kRecordBytes = 336;

class TexturePackTest : public GuestTest {
 protected:
  static constexpr uint32_t kScratch = 0x38000000;
  static constexpr uint32_t kScratchSize = 0x100000;

  void SetUp() override {
    GuestTest::SetUp();
    Commit(kScratch, kScratchSize);
    StartCheckingHeaps(64, 96);
    vdk::files::FileSystem::Get().Configure(tree_.Roots());
    ASSERT_EQ(vdk::files::FileSystem::Get().MountUtilityDrive(), vdk::files::kStatusSuccess);
    InstallRegisteredFunctions();
    RegisterDouble(engine::memory::kEngineAlloc, [this](uint32_t size, uint32_t use_second) {
      ++allocs_;
      vdk::heap::GuestHeap& heap = *vdk::heap::ProcessHeap();
      return use_second == 0 ? heap.AllocateZeroed(1, size) : heap.Allocate(size);
    });
    RegisterDouble(engine::memory::kEngineFree, [this](vdk::GuestPtr<vdk::be_u32> ref, uint32_t) {
      ++frees_;
      vdk::heap::ProcessHeap()->Free(*ref);
      *ref = 0;
    });
    RegisterDouble(engine::game::kShowFatalFileError, [this](uint32_t) { ++fatal_errors_; });
    data_path_ = Str("game:\\release");
    RegisterDouble(frontend::movie::kGetDataPathBuffer, [this] { return data_path_; });
    for (uint32_t i = 0; i < 1024; ++i) {
      PlantU32(kListChannels + 4 * i, kFreeMarker);
      PlantU32(kListResources + 4 * i, 0);
    }
  }

  void TearDown() override {
    vdk::files::FileSystem::Get().Configure({});
    StopCheckingHeaps();
    GuestTest::TearDown();
  }

  // Bytes (and `zeros` more zero bytes) in the scratch region, 16-byte aligned.
  uint32_t Block(const Bytes& bytes, uint32_t zeros = 0) {
    const uint32_t address = kScratch + next_;
    next_ += (static_cast<uint32_t>(bytes.size()) + zeros + 15) & ~15u;
    EXPECT_LE(next_, kScratchSize);
    PlantBytes(address, bytes);
    for (uint32_t i = 0; i < zeros; ++i)
      PlantU8(address + static_cast<uint32_t>(bytes.size()) + i, 0);
    return address;
  }
  uint32_t Str(std::string_view text) { return Block(Bytes(text.begin(), text.end()), 1); }

  // A zeroed texture record with its name, format, sizes (the source size too) and levels.
  uint32_t NewTexture(const std::string& name, uint32_t format, uint16_t width, uint16_t height,
                      uint32_t levels = 1) {
    const uint32_t t = Block(Bytes(kRecordBytes, 0));
    PlantU32(t + kFormatAt, format);
    PlantU16(t + kWidthAt, width);
    PlantU16(t + kHeightAt, height);
    PlantU16(t + kFullWidthAt, width);
    PlantU16(t + kFullHeightAt, height);
    PlantU32(t + kLevelsAt, levels);
    PlantString(t + kNameAt, name);
    return t;
  }
  void List(uint32_t entry, uint32_t channel, uint32_t record) {
    PlantU32(kListChannels + 4 * entry, channel);
    PlantU32(kListResources + 4 * entry, record);
  }

  // Host files: "game/..." the read-only drive D, "cache/utility/..." the writable drive Z.
  void WriteHost(const std::string& relative, const Bytes& bytes) const {
    tree_.Write(relative, std::string(bytes.begin(), bytes.end()));
  }
  Bytes ReadHost(const std::string& relative) const {
    const std::string text = tree_.Read(relative);
    return Bytes(text.begin(), text.end());
  }
  bool HostExists(const std::string& relative) const { return tree_.Exists(relative); }

  static void PutU32(Bytes& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
      out.push_back(static_cast<uint8_t>(value >> shift));
  }
  static uint32_t GetU32(const Bytes& in, size_t at) {
    return static_cast<uint32_t>(in[at]) << 24 | static_cast<uint32_t>(in[at + 1]) << 16 |
           static_cast<uint32_t>(in[at + 2]) << 8 | in[at + 3];
  }

  tavo::test::TempTree tree_;
  uint32_t data_path_ = 0;
  int allocs_ = 0;
  int frees_ = 0;
  int fatal_errors_ = 0;

 private:
  uint32_t next_ = 0;
};

}  // namespace tavo::render::geometry::test
