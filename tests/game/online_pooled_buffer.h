// Byte buffers (the framework's reference-counted PooledBuffer) planted at a test's own
// addresses: the base class and a count of 1 (the test's reference, never dropped, so nothing is
// freed), then data, size and capacity. And OnlinePooledBufferTest, the fixture of the buffer's
// own tests.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include <vdk/guest/guest.h>

#include "game/online_allocation_hooks.h"
#include "online/collections/fixed_block_pools.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/online_methods.h"
#include "online/shared_objects/buffers/pooled_allocation.h"
#include "online/shared_objects/buffers/pooled_buffer.h"

inline constexpr uint32_t kPooledBufferData = 8, kPooledBufferSize = 12, kPooledBufferCapacity = 16;

inline void PlantPooledBuffer(uint32_t buffer, uint32_t data, uint32_t size, uint32_t capacity,
                              std::span<const uint8_t> bytes = {}) {
  tavo::online::foundation::RefCountedInit(buffer);
  vdk::guest::At<vdk::be_u32>(buffer + kPooledBufferData) = data;
  vdk::guest::At<vdk::be_u32>(buffer + kPooledBufferSize) = size;
  vdk::guest::At<vdk::be_u32>(buffer + kPooledBufferCapacity) = capacity;
  for (size_t i = 0; i < bytes.size(); ++i) {
    vdk::guest::At<uint8_t>(data + static_cast<uint32_t>(i)) = bytes[i];
  }
}

// The buffer's reference count.
inline uint32_t ReferenceCount(uint32_t buffer) {
  return vdk::guest::At<vdk::be_u32>(buffer + 4);
}

// Entries 760 and 761 of the core runtime's block belong to no group: the allocator hooks' doubles.
inline constexpr uint32_t kPbAllocHook = tavo::online::MethodBlockOf(43).Address(760);
inline constexpr uint32_t kPbReleaseHook = kPbAllocHook + 4;

inline constexpr uint32_t kPbBuffer = 0x82680000;   // {table, count, data, size, capacity}
inline constexpr uint32_t kPbBytes = 0x82681000;    // source bytes planted by the cases
inline constexpr uint32_t kPbOut = 0x82682000;      // read destinations
inline constexpr uint32_t kPbForeign = 0x9F000000;  // no guest memory here

// OnlinePooledBufferTest: the allocator's hooks recorded (category-1 requests are large storage),
// the storage pool made before a case counts, and the pattern i x 7 + 1 planted at kPbBytes.
class OnlinePooledBufferTest : public FrameworkHooksTest {
 protected:
  void SetUp() override {
    FrameworkHooksTest::SetUp();
    RegisterHooks(kPbAllocHook, kPbReleaseHook);
    InstallHooks();
    // The storage pool's first chunk is made before the cases count anything.
    namespace so = tavo::online::shared_objects;
    so::PooledBufferStorageRelease(so::PooledBufferAllocStorage(1), 1);
    allocs_.clear();
    releases_.clear();
    for (uint32_t i = 0; i < 0x1000; ++i)
      PlantU8(kPbBytes + i, static_cast<uint8_t>(i * 7 + 1));
  }
  void TearDown() override {
    tavo::online::collections::DestroyFixedBlockPools();
    FrameworkHooksTest::TearDown();
  }

  uint32_t Data() { return ReadU32(kPbBuffer + kPooledBufferData); }
  uint32_t Size() { return ReadU32(kPbBuffer + kPooledBufferSize); }
  uint32_t Capacity() { return ReadU32(kPbBuffer + kPooledBufferCapacity); }
  uint32_t FreePoolBlocks() {
    return ReadU32(ReadU32(tavo::online::collections::PooledBufferStoragePool()));
  }
  // The sizes asked of the allocator with category 1 (large storage).
  std::vector<uint32_t> LargeAllocations() const {
    std::vector<uint32_t> sizes;
    for (const auto& [total, size, file, line, category] : allocs_)
      if (category == 1) sizes.push_back(size);
    return sizes;
  }
  size_t LargeReleases() const {
    size_t n = 0;
    for (const auto& [block, pointer, category] : releases_)
      n += category == 1;
    return n;
  }
  using Bytes = std::vector<uint8_t>;
  // A buffer of `capacity` whose storage holds the planted pattern in its first `filled` bytes.
  void Make(uint32_t capacity, uint32_t size, uint32_t filled) {
    tavo::online::shared_objects::PooledBufferCreate(kPbBuffer, capacity);
    for (uint32_t i = 0; i < filled; ++i)
      PlantU8(Data() + i, ReadU8(kPbBytes + i));
    PlantU32(kPbBuffer + kPooledBufferSize, size);
    allocs_.clear();
    releases_.clear();
  }
};
