// Shared fixture of the engine memory tests: fresh guest memory with a process heap in checking
// mode behind the C runtime's malloc (a write past a pool's block fails the test), the real
// module numbering of the error records, doubles that record every
// error report and debug text, and the heap manager set up as the game's start-up does it.
#pragma once

#include <chrono>
#include <cstdint>
#include <ostream>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/heap/process_heap.h>

#include "engine/memory/memory_api.h"
#include "engine/memory/memory_internal.h"
#include "engine/memory/memory_records.h"
#include "script/errors/errors_api.h"
#include "support/guest_test.h"

namespace tavo::engine::memory::test {

// Waits (yielding) until done() holds; false when it has not within the bound. The default
// bound only keeps a fault from hanging a test that waits on another thread; no timing is
// asserted.
template <typename Done>
bool WaitUntil(Done done, std::chrono::milliseconds bound = std::chrono::seconds(20)) {
  const auto give_up = std::chrono::steady_clock::now() + bound;
  while (!done()) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::yield();
  }
  return true;
}

struct Report {
  uint16_t fatal_below;
  uint8_t module;
  uint16_t code;
  friend bool operator==(const Report&, const Report&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Report& r) {
    return out << "{fatal below " << r.fatal_below << ", module " << int{r.module} << ", code "
               << r.code << "}";
  }
};

// Heap numbers the start-up issues: the heap manager's module first, the engine memory's second.
inline constexpr uint8_t kHeapModuleNumber = 0;
inline constexpr uint8_t kEngineModuleNumber = 1;
inline constexpr uint8_t kTestHeap = 2;  // a heap of a further module

class EngineMemoryTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    ASSERT_TRUE(vdk::heap::InitProcessHeaps(
        memory(), {.heap_size_mb = 96, .physical_size_mb = 1, .checking = true}));
    InstallRegisteredFunctions();
    RegisterDouble(script::errors::kRaiseError,
                   [this](uint16_t fatal_below, uint8_t module, uint32_t context, uint16_t code,
                          uint32_t a, uint32_t b, uint32_t c, uint32_t extra) {
                     EXPECT_EQ(context, 0u);
                     EXPECT_EQ((std::vector<uint32_t>{a, b, c, extra}),
                               (std::vector<uint32_t>{0xFFFFFFFF, 255, 255, 0}));
                     reports_.push_back({fatal_below, module, code});
                   });
    RegisterDouble(script::errors::kClearError, [this](uint32_t context) {
      EXPECT_EQ(context, 0u);
      ++clears_;
    });
    RegisterDouble(script::errors::kDebugOutputString, [this](uint32_t) { ++debug_texts_; });
    // The data segment's module number bytes, then the game's start-up order.
    *kHeapModule = script::errors::kUnregisteredModule;
    *kEngineModule = script::errors::kUnregisteredModule;
    *kHeapModule = script::errors::kInitErrorRecords();
    kInitHeapManager(10);
  }

  void TearDown() override {
    if (vdk::heap::GuestHeap* heap = vdk::heap::ProcessHeap()) {
      EXPECT_TRUE(heap->Check().empty()) << "a block of the C runtime was overrun";
    }
    vdk::heap::ShutdownProcessHeaps();
    GuestTest::TearDown();
  }

  // Every report since the last call.
  std::vector<Report> TakeReports() { return std::exchange(reports_, {}); }
  static Report HeapReport(uint16_t code) { return {kHeapFatalBelow, kHeapModuleNumber, code}; }
  static Report EngineReport(uint16_t code) {
    return {kEngineFatalBelow, kEngineModuleNumber, code};
  }

  // A heap of one pool in the given slot, as modules with heaps of their own set it up.
  vdk::GuestPtr<PoolRecord> MakePool(uint32_t size, uint8_t flags, uint32_t alignment = 4,
                                     uint8_t slot = 1) {
    CreateHeap(kTestHeap, 1);
    CreatePool(0, kTestHeap, HeapRecords(kTestHeap), size, alignment, flags);
    SetAllocSlot(kTestHeap, 0, slot);
    return PoolRecordOf(kTestHeap, 0);
  }

  // A free-list pool's free chunks, as {offset from start, words}, in list order.
  struct Chunk {
    uint32_t offset;
    uint32_t words;
    friend bool operator==(const Chunk&, const Chunk&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Chunk& c) {
      return out << "{+" << c.offset << ", " << c.words << " words}";
    }
  };
  static std::vector<Chunk> FreeChunks(vdk::GuestPtr<PoolRecord> pool) {
    std::vector<Chunk> chunks;
    for (uint32_t c = pool->first_free; c != 0 && chunks.size() < 64; c = ChunkAt(c)->next)
      chunks.push_back({c - pool->start, ChunkAt(c)->words});
    return chunks;
  }
  static uint32_t HeaderWords(uint32_t block) { return ChunkAt(block - 4)->words; }

  // Engine memory as the module initialisation leaves it: channels 0, 1 and 8 of the given
  // sizes, pair 0 selected.
  void StartEngineMemory(uint32_t first = 0x1000, uint32_t second = 0x1000,
                         uint32_t eighth = 0x1000) {
    kInitEngineMemory();
    kSetupChannel0(first);
    kSelectChannelPair0();
    kSetupChannel1(second);
    kSetupChannel8(eighth);
  }

  std::vector<Report> reports_;
  int clears_ = 0;
  int debug_texts_ = 0;
};

}  // namespace tavo::engine::memory::test
