// Guest memory with the process heaps (in checking mode) for the graphics resource tests: the
// layer's resources take their headers from the process heap and their memory from the physical
// heap.
#pragma once

#include <cstdint>

#include <gtest/gtest.h>

#include <vdkruntime/heap/guest_heap.h>
#include <vdkruntime/heap/process_heap.h>

#include "support/guest_test.h"

class GraphicsResourceTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // Checking heaps: red zones around every block catch a write past a header or a level.
    ASSERT_TRUE(vdk::heap::InitProcessHeaps(
        memory(), {.heap_size_mb = 64, .physical_size_mb = 128, .checking = true}));
  }
  void TearDown() override {
    EXPECT_TRUE(vdk::heap::ProcessHeap()->Check().empty()) << "a heap block was overrun";
    EXPECT_TRUE(vdk::heap::PhysicalHeap()->Check().empty()) << "a physical block was overrun";
    vdk::heap::ShutdownProcessHeaps();
    GuestTest::TearDown();
  }

  static uint32_t LivePhysicalBlocks() { return vdk::heap::PhysicalHeap()->Stats().live_blocks; }
  static uint32_t LiveHeapBlocks() { return vdk::heap::ProcessHeap()->Stats().live_blocks; }
  // A block the game owns: from the C runtime's heap or from physical memory.
  static uint32_t GameBlock(uint32_t size) { return vdk::heap::ProcessHeap()->Allocate(size); }
  static uint32_t GamePhysicalBlock(uint32_t size) {
    return vdk::heap::PhysicalHeap()->Allocate(size, 0x1000);
  }
  // Fills size bytes with a pattern of the address's low bits and a seed, and checks them back.
  void WritePattern(uint32_t address, uint32_t size, uint8_t seed) {
    for (uint32_t i = 0; i < size; i += 4)
      PlantU32(address + i, Pattern(i, seed));
  }
  bool PatternIsThere(uint32_t address, uint32_t size, uint8_t seed) const {
    for (uint32_t i = 0; i < size; i += 4) {
      if (ReadU32(address + i) != Pattern(i, seed)) return false;
    }
    return true;
  }

 private:
  static uint32_t Pattern(uint32_t offset, uint8_t seed) { return offset * 2654435761u + seed; }
};
