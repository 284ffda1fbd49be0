// Shared fixture of the image front end's tests: guest memory with the registered functions
// installed, a checking process heap behind the engine allocator's double (calls recorded), the
// console image's strings planted, the data roots over a temporary tree with the utility drive
// mounted, and the error reports recorded by doubles.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/files/file_system.h>
#include <vdkruntime/heap/process_heap.h>

#include "engine/memory/memory_api.h"
#include "platform/files_temp_tree.h"
#include "resource/image/image_api.h"
#include "script/errors/errors_api.h"
#include "support/guest_test.h"

namespace tavo::resource::image::test {

using Bytes = std::vector<uint8_t>;

// The console image's strings as the tests plant them.
inline constexpr uint32_t kFolderNameFormat = 0x82010240;
inline constexpr uint32_t kNameFormat = 0x8200545C;
inline constexpr uint32_t kReadMode = 0x82005D78;
inline constexpr uint32_t kWriteMode = 0x820097A8;
inline constexpr uint32_t kExpandOption = 0x8201666C;
inline constexpr uint32_t kErrorModuleByte = 0x8283E415;
inline constexpr uint32_t kReportingSwitch = 0x82CA087C;

struct RaisedError {
  uint16_t fatal_below;
  uint8_t module;
  uint32_t context;
  uint16_t code;
  uint32_t a, b, c;
  std::string message;
  bool operator==(const RaisedError&) const = default;
};

class ImageTest : public GuestTest {
 protected:
  static constexpr uint32_t kScratch = 0x38000000;
  static constexpr uint32_t kScratchSize = 0x100000;

  void SetUp() override {
    GuestTest::SetUp();
    Commit(kScratch, kScratchSize);
    StartCheckingHeaps(96);
    vdk::files::FileSystem::Get().Configure(tree_.Roots());
    ASSERT_EQ(vdk::files::FileSystem::Get().MountUtilityDrive(), vdk::files::kStatusSuccess);
    PlantString(kFolderNameFormat, "%s\\%s");
    PlantString(kNameFormat, "%s");
    PlantString(kReadMode, "rb");
    PlantString(kWriteMode, "wb");
    PlantString(kExpandOption, "-expandtga");
    PlantU8(kErrorModuleByte, 0x2A);
    PlantU8(kReportingSwitch, 0xFF);
    InstallRegisteredFunctions();
    RegisterDouble(engine::memory::kEngineAlloc, [this](uint32_t size, uint32_t use_second) {
      allocs_.push_back({size, use_second});
      if (fail_allocs_) return 0u;
      vdk::heap::GuestHeap& heap = *vdk::heap::ProcessHeap();
      return use_second == 0 ? heap.AllocateZeroed(1, size) : heap.Allocate(size);
    });
    RegisterDouble(engine::memory::kEngineFree,
                   [this](vdk::GuestPtr<vdk::be_u32> ref, uint32_t use_second) {
                     frees_.push_back({ref->get(), use_second});
                     vdk::heap::ProcessHeap()->Free(*ref);
                     *ref = 0;
                   });
    RegisterDouble(script::errors::kRaiseError,
                   [this](uint16_t fatal_below, uint8_t module, uint32_t context, uint16_t code,
                          uint32_t a, uint32_t b, uint32_t c, uint32_t extra) {
                     raised_.push_back({fatal_below, module, context, code, a, b, c,
                                        extra != 0 ? vdk::guest::ReadString(extra, 300) : ""});
                   });
    RegisterDouble(script::errors::kClearError,
                   [this](uint32_t context) { cleared_.push_back(context); });
  }

  void TearDown() override {
    vdk::files::FileSystem::Get().Configure({});
    StopCheckingHeaps();
    GuestTest::TearDown();
  }

  // A zero-terminated guest text in the scratch region.
  uint32_t Str(std::string_view text) { return Block(Bytes(text.begin(), text.end()), 1); }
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
  // A zeroed 24-byte image record in the scratch region.
  ImagePtr NewRecord() { return ImagePtr(Block(Bytes(24, 0))); }

  // Files of the utility drive: their guest folder is "z:".
  void WriteFile(std::string_view name, const Bytes& bytes) const {
    tree_.Write(HostName(name), std::string(bytes.begin(), bytes.end()));
  }
  std::optional<Bytes> ReadFile(std::string_view name) const {
    if (!tree_.Exists(HostName(name))) return std::nullopt;
    const std::string text = tree_.Read(HostName(name));
    return Bytes(text.begin(), text.end());
  }
  static std::string HostName(std::string_view name) {
    return "cache/utility/" + std::string(name);
  }

  // Fields of an image record at their literal offsets.
  struct Fields {
    uint32_t pixels, word4;
    uint8_t levels, bpp, top_down, byte11;
    uint32_t width, height, format;
  };
  Fields RecordOf(ImagePtr image) const {
    const uint32_t a = image.address();
    return {ReadU32(a),     ReadU32(a + 4),  ReadU8(a + 8),   ReadU8(a + 9),  ReadU8(a + 10),
            ReadU8(a + 11), ReadU32(a + 12), ReadU32(a + 16), ReadU32(a + 20)};
  }
  Bytes PixelsOf(ImagePtr image, size_t count) const {
    return ReadBytes(ReadU32(image.address()), count);
  }

  tavo::test::TempTree tree_;
  std::vector<std::pair<uint32_t, uint32_t>> allocs_;  // size, channel flag
  std::vector<std::pair<uint32_t, uint32_t>> frees_;   // block, channel flag
  std::vector<RaisedError> raised_;
  std::vector<uint32_t> cleared_;
  bool fail_allocs_ = false;

 private:
  uint32_t next_ = 0;
};

}  // namespace tavo::resource::image::test
