// Shared fixture of the file codec tests: guest memory with the registered functions installed,
// a checking process heap for the C runtime's FILE records and the bit files, the data roots over
// a temporary tree with the utility drive mounted (z: and cache: are its folder), the engine
// allocator as a double on that heap (the first channel zero-filled), and the log captured to count
// fatal reports.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/files/file_system.h>
#include <vdkruntime/heap/process_heap.h>

#include "engine/memory/memory_api.h"
#include "platform/files_temp_tree.h"
#include "script/codecs/codecs_api.h"
#include "script/codecs/codecs_internal.h"
#include "support/guest_test.h"
#include "support/log_capture.h"

namespace tavo::script::codecs::test {

using Bytes = std::vector<uint8_t>;

// Guest addresses of the data the tests plant and read.
inline constexpr uint32_t kErrorTable = 0x82C8C760;        // 8-byte slots: code, module, context
inline constexpr uint32_t kErrorModuleCount = 0x82B3CC1C;  // the next module number
inline constexpr uint32_t kCodecModuleByte = 0x82CDD830;   // complemented
inline constexpr uint8_t kCodecModuleNumber = 7;           // planted as the next number

class CodecsTest : public GuestTest {
 protected:
  static constexpr uint32_t kScratch = 0x38000000;
  static constexpr uint32_t kScratchSize = 0x10000;

  void SetUp() override {
    GuestTest::SetUp();
    Commit(kScratch, kScratchSize);
    StartCheckingHeaps(4);
    vdk::files::FileSystem::Get().Configure(tree_.Roots());
    ASSERT_EQ(vdk::files::FileSystem::Get().MountUtilityDrive(), vdk::files::kStatusSuccess);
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
    PlantU8(kErrorModuleCount, kCodecModuleNumber);
    RegisterCodecModule();
  }

  void TearDown() override {
    vdk::files::FileSystem::Get().Configure({});
    StopCheckingHeaps();
    GuestTest::TearDown();
  }

  // A zero-terminated guest text in the scratch region.
  uint32_t Str(std::string_view text) {
    const uint32_t address = kScratch + next_;
    next_ += (static_cast<uint32_t>(text.size()) + 16) & ~15u;
    EXPECT_LE(next_, kScratchSize);
    PlantString(address, text);
    return address;
  }
  // The guest path of a file of the utility drive, and the file as the host sees it.
  uint32_t Path(std::string_view name) { return Str("z:\\" + std::string(name)); }
  std::string HostName(std::string_view name) const { return "cache/utility/" + std::string(name); }
  void WriteFile(std::string_view name, const Bytes& bytes) const {
    tree_.Write(HostName(name), std::string(bytes.begin(), bytes.end()));
  }
  std::optional<Bytes> ReadFile(std::string_view name) const {
    if (!tree_.Exists(HostName(name))) return std::nullopt;
    const std::string text = tree_.Read(HostName(name));
    return Bytes(text.begin(), text.end());
  }
  bool Exists(std::string_view name) const { return tree_.Exists(HostName(name)); }

  // Packs or unpacks bytes through files "in.bin" and "out.bin" with the method.
  Bytes Pack(const Bytes& input, uint32_t method) {
    WriteFile("in.bin", input);
    PackFile(Path("in.bin"), Path("out.bin"), method);
    return ReadFile("out.bin").value_or(Bytes{});
  }
  Bytes Unpack(const Bytes& packed, uint32_t method) {
    WriteFile("in.bin", packed);
    EXPECT_EQ(UnpackFile(Path("in.bin"), Path("out.bin"), method), 1u);
    return ReadFile("out.bin").value_or(Bytes{});
  }

  // Fatal reports since the test started (each raises the debug trap once), and the pending
  // record of context 0 (the codecs report under it, clearing it first).
  int FatalReports() const {
    int count = 0;
    for (const std::string& line : log_.Lines())
      count += line.find("tw/td trap hit (type 22)") != std::string::npos;
    return count;
  }
  uint16_t PendingCode() const { return ReadU16(kErrorTable); }
  uint8_t PendingModule() const { return ReadU8(kErrorTable + 2); }
  uint32_t PendingContext() const { return ReadU32(kErrorTable + 4); }

  tavo::test::TempTree tree_;
  tavo::test::LogCapture log_;
  std::vector<std::pair<uint32_t, uint32_t>> allocs_;  // size, channel flag
  std::vector<std::pair<uint32_t, uint32_t>> frees_;   // block, channel flag
  bool fail_allocs_ = false;

 private:
  uint32_t next_ = 0;
};

inline Bytes Text(std::string_view text) {
  return Bytes(text.begin(), text.end());
}

// An input and its encoding, worked out by hand.
struct GoldenCase {
  const char* name;
  Bytes input;
  Bytes encoded;
  friend std::ostream& operator<<(std::ostream& out, const GoldenCase& c) { return out << c.name; }
};

// Test names from the cases' name fields, spaces as underscores.
struct CaseName {
  template <typename Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& test_info) const {
    std::string name = test_info.param.name;
    for (char& c : name)
      if (c == ' ') c = '_';
    return name;
  }
};

// Inputs of the round trips: text-like runs with repeats (so both codecs find matches and
// dictionary hits) mixed with pseudo-random bytes, the same for every run.
inline Bytes SampleBytes(size_t size) {
  Bytes bytes(size);
  uint32_t state = 12345;
  const std::string_view phrase = "the pad state of pad one, the pad state of pad two; ";
  for (size_t i = 0; i < size; ++i) {
    state = state * 214013 + 2531011;
    const bool noise = ((i / 512) % 3) == 2;
    bytes[i] =
        noise ? static_cast<uint8_t>(state >> 16) : static_cast<uint8_t>(phrase[i % phrase.size()]);
  }
  return bytes;
}

}  // namespace tavo::script::codecs::test
