// A fresh guest memory and a heap of its own for the guest heap's tests, with byte helpers.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>

#include <gtest/gtest.h>

#include <vdk/ppc/memory.h>
#include <vdkruntime/guest_memory.h>
#include <vdkruntime/heap/guest_heap.h>

class HeapTest : public ::testing::Test {
 protected:
  static constexpr uint32_t kArenaBase = vdk::heap::kMainArenaBase;
  static constexpr uint32_t kArenaSize = 16u << 20;

  void SetUp() override {
    memory_ = vdk::memory::GuestMemory::Create();
    ASSERT_NE(memory_, nullptr);
    MakeHeap({});
  }

  // Replaces the heap (the old one goes first, so the arena can be reused).
  void MakeHeap(vdk::heap::HeapOptions options) {
    heap_.reset();
    if (options.size == 0) options.size = kArenaSize;
    heap_ = vdk::heap::GuestHeap::Create(*memory_, options);
    ASSERT_NE(heap_, nullptr);
  }

  vdk::heap::GuestHeap& heap() { return *heap_; }
  vdk::memory::GuestMemory& memory() { return *memory_; }
  uint8_t* Host(uint32_t address) const { return vdk::mem::Host(memory_->base(), address); }
  void Fill(uint32_t address, uint8_t byte, uint32_t size) {
    std::memset(Host(address), byte, size);
  }
  // True when size bytes from address all equal byte.
  bool AllAre(uint32_t address, uint8_t byte, uint32_t size) const {
    for (uint32_t i = 0; i < size; ++i) {
      if (Host(address)[i] != byte) return false;
    }
    return true;
  }

  void TearDown() override {
    heap_.reset();
    memory_.reset();
  }

 private:
  std::unique_ptr<vdk::memory::GuestMemory> memory_;
  std::unique_ptr<vdk::heap::GuestHeap> heap_;
};
