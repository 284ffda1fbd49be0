// The runtime tests' fixture: data roots in a fresh temporary tree, an image description whose
// mapping table holds the test entries below, synthetic console images written to the game data
// root, and the runtime under test (destroyed before the tree).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>

#include <gtest/gtest.h>

#include <vdk/ppc/image.h>
#include <vdkruntime/runtime.h>

#include "image_builder.h"
#include "platform/files_temp_tree.h"
#include "support/ui_test_support.h"

namespace tavo::test {

// Guest entries of the test image description.
inline constexpr uint32_t kReturnsEntry = 0x820E1000;     // returns 42
inline constexpr uint32_t kExitsEntry = 0x820E1010;       // ends its thread with code 7
inline constexpr uint32_t kBlocksEntry = 0x820E1020;      // waits for the gate, returns 5
inline constexpr uint32_t kNoFunctionEntry = 0x820E1030;  // served by the table, no function
inline constexpr uint32_t kSleepsEntry = 0x820E1040;      // sleeps in a kernel wait for ever
// The synthetic image reaches past the entries.
inline constexpr uint32_t kTestImageSize = 0x000E2000;

// Held by kBlocksEntry until a test opens it.
class EntryGate {
 public:
  void Reset();
  void Open();
  void WaitEntered();
  // Called by the entry.
  void EnterAndWait();

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool entered_ = false;
  bool open_ = false;
};
EntryGate& Gate();

// The game's layout with the test entries in the mapping table.
vdk::PPCImageInfo TestImageInfo();

// A stored image over the test range with its entry point at the entry.
XexImageBuilder TestImage(uint32_t entry);

class RuntimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseDummySdlDrivers();
    Gate().Reset();
    runtime_ = std::make_unique<vdk::Runtime>(tree_ / "game", tree_ / "user", tree_ / "update",
                                              tree_ / "cache", tree_ / "metadata");
  }
  void TearDown() override { runtime_.reset(); }

  vdk::Runtime& runtime() { return *runtime_; }

  void WriteGameFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream out(tree_ / "game" / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }
  // Set up with the test description, then default.xex written from the builder and loaded.
  void SetUpAndLoad(const XexImageBuilder& image) {
    ASSERT_LT(runtime_->Setup(TestImageInfo(), {}), 0x40000000u);
    WriteGameFile("default.xex", image.Build().bytes);
    ASSERT_LT(runtime_->LoadXexImage("game:\\default.xex"), 0x40000000u);
  }

  TempTree tree_;
  std::unique_ptr<vdk::Runtime> runtime_;
};

}  // namespace tavo::test
