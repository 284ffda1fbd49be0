// Shared fixture of the object layer's small-service tests: the registered functions installed,
// a bump allocator at the engine allocator's address (zeroed blocks from kHeap up, each call
// recorded) and an engine free that records the block and channel and clears the caller's cell.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/memory/memory_api.h"
#include "support/guest_test.h"

namespace tavo::engine::objects::test {

inline constexpr uint32_t kHeap = 0x82400000;
inline constexpr uint32_t kHeapEnd = 0x82800000;

struct Allocation {
  uint32_t size;
  uint32_t use_second;
  bool operator==(const Allocation&) const = default;
};
struct Release {
  uint32_t block;
  uint32_t use_second;
  bool operator==(const Release&) const = default;
};

class ObjectServicesTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    RegisterDouble(memory::kEngineAlloc, [this](uint32_t size, uint32_t use_second) {
      allocations_.push_back({size, use_second});
      return Allocate(size);
    });
    RegisterDouble<void(uint32_t, uint32_t)>(memory::kEngineFree.kAddress,
                                             [this](uint32_t cell, uint32_t use_second) {
                                               releases_.push_back({ReadU32(cell), use_second});
                                               PlantU32(cell, 0);
                                             });
  }

  // A zeroed block of the test heap, 16-byte aligned, filled with a marker first so that a
  // routine that must clear words is seen doing it.
  uint32_t Allocate(uint32_t size, uint8_t fill = 0) {
    const uint32_t block = next_;
    next_ += (size + 15u) & ~15u;
    EXPECT_LE(next_, kHeapEnd);
    PlantBytes(block, std::vector<uint8_t>(size, fill));
    return block;
  }

  std::vector<Allocation> allocations_;
  std::vector<Release> releases_;

 private:
  uint32_t next_ = kHeap;
};

}  // namespace tavo::engine::objects::test
