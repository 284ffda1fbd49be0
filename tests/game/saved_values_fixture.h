// Shared fixture of the saved-value registry tests: the registry set up as at module start-up,
// the real error records, and doubles for the memory manager's entries (a bump allocator over a
// region of its own, the current first channel, the level's channel pair).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/memory/memory_api.h"
#include "engine/transform/saved_values_api.h"
#include "engine/transform/saved_values_internal.h"
#include "engine/transform/saved_values_records.h"
#include "script/errors/errors_api.h"
#include "support/guest_test.h"
#include "support/log_capture.h"

namespace tavo::engine::transform::test {

inline constexpr uint32_t kArena = 0x40000000;  // where the allocator double hands out blocks
inline constexpr uint32_t kArenaSize = 0x10000;
inline constexpr uint32_t kOwners = 0x82B00000;  // the saved variables
inline constexpr uint8_t kLevelChannel = 2;

class SavedValuesTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    Commit(kArena, kArenaSize);
    InstallRegisteredFunctions();
    RegisterDouble(memory::kEngineAlloc, [this](uint32_t size, uint32_t use_second) {
      allocations_.push_back({size, use_second});
      if (out_of_memory_) return 0u;
      const uint32_t block = next_block_;
      next_block_ += (size + 15) & ~15u;
      return block;
    });
    RegisterDouble(memory::kGetFirstChannel, [this] { return first_channel_; });
    RegisterDouble(memory::kGetChannelPair1Id, [] { return uint32_t{kLevelChannel}; });
    *kSavedValueModule = script::errors::kUnregisteredModule;  // as the data segment holds it
    script::errors::kInitErrorRecords();                       // an earlier module: number 0
    kInitSavedValueRegistry();
  }

  uint8_t Module() const { return *kSavedValueModule; }
  uint16_t PendingCode() const { return script::errors::kGetErrorCode(Module(), 0); }
  int TrapLines() const {
    int count = 0;
    for (const std::string& line : log_.Lines()) {
      count += line.find("tw/td trap hit (type 22)") != std::string::npos;
    }
    return count;
  }

  vdk::GuestPtr<SavedValueEntry> Head() const { return kSavedValueRegistry->head; }
  vdk::GuestPtr<SavedValueEntry> Tail() const { return kSavedValueRegistry->tail; }
  // The owners of the entries from head to tail.
  std::vector<uint32_t> Owners() const {
    std::vector<uint32_t> owners;
    for (auto entry = Head(); entry; entry = entry->next)
      owners.push_back(entry->owner);
    return owners;
  }

  std::vector<std::pair<uint32_t, uint32_t>> allocations_;  // {size, use_second}
  bool out_of_memory_ = false;
  uint8_t first_channel_ = 0;
  uint32_t next_block_ = kArena;
  tavo::test::LogCapture log_;
};

}  // namespace tavo::engine::transform::test
