// The pooled buffer's storage replacement against forged data words: a word the storage rule
// could not have made for the recorded capacity is neither read nor given back, the buffer goes
// on with fresh storage, and sound buffers move their bytes as before.
#include <algorithm>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "game/online_pooled_buffer.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/shared_objects/buffers/pooled_allocation.h"
#include "online/shared_objects/buffers/pooled_buffer.h"

namespace {

namespace so = tavo::online::shared_objects;
namespace rt = tavo::online::core_runtime;

constexpr uint32_t kBuffer = 0x82680000;  // {table, count, data, size, capacity}
constexpr uint32_t kBytes = 0x82681000;   // bytes a sound case writes
constexpr uint32_t kCanary = 0x82690000;  // memory a forged data word points into
constexpr uint32_t kCanarySize = 0x2000;

class OnlinePooledBufferGuardTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    for (uint32_t i = 0; i < kCanarySize; ++i)
      vdk::guest::At<uint8_t>(kCanary + i) = static_cast<uint8_t>(0xA5 ^ (i * 13));
    for (uint32_t i = 0; i < 0x1000; ++i)
      vdk::guest::At<uint8_t>(kBytes + i) = static_cast<uint8_t>(i * 7 + 1);
  }
  std::vector<uint8_t> Canary() const {
    std::vector<uint8_t> bytes(kCanarySize);
    for (uint32_t i = 0; i < kCanarySize; ++i)
      bytes[i] = vdk::guest::At<uint8_t>(kCanary + i);
    return bytes;
  }
  uint32_t Data() const { return ReadU32(kBuffer + kPooledBufferData); }
  uint32_t Size() const { return ReadU32(kBuffer + kPooledBufferSize); }
  uint32_t Capacity() const { return ReadU32(kBuffer + kPooledBufferCapacity); }
};

// What a forged case plants before the call, beyond the record.
enum class Forge { kPlain, kZeroHeader, kSmallHeapBlock, kPoolBlock };

TEST_F(OnlinePooledBufferGuardTest, AForgedDataWordIsForgottenAndFreshStorageTaken) {
  struct Case {
    const char* name;
    Forge forge;
    uint32_t data;  // kPlain and kZeroHeader: the forged word
    uint32_t capacity, to;
  };
  const Case cases[] = {
      {"data with capacity 0", Forge::kPlain, kCanary + 0x100, 0, 16},
      {"pooled capacity, data outside guest memory", Forge::kPlain, kPbForeign, 300, 2000},
      {"pooled capacity, a block that would wrap past 4 GB", Forge::kPlain, 0xFFFFFE00, 300, 16},
      {"pooled capacity, memory that is no pool block", Forge::kPlain, kCanary + 0x100, 300, 600},
      {"large capacity, data outside guest memory", Forge::kPlain, kPbForeign, 2000, 16},
      {"large capacity, header naming no release hook", Forge::kPlain, kCanary + 0x100, 2000, 16},
      {"large capacity, header naming free but no heap block", Forge::kZeroHeader,
       kCanary + 0x104, 2000, 3000},
      {"large capacity past the end of guest memory", Forge::kPlain, kCanary + 0x100,
       0xFFFFF000, 16},
      {"large capacity, a heap block too small for it", Forge::kSmallHeapBlock, 0, 2000, 16},
      {"large capacity, a block of the 1,024-byte pool", Forge::kPoolBlock, 0, 2000, 4000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    uint32_t data = c.data;
    if (c.forge == Forge::kZeroHeader) PlantU32(c.data - 4, 0);
    if (c.forge == Forge::kSmallHeapBlock) data = rt::FrameworkAllocate(64, rt::AllocationCategory::kSized);
    if (c.forge == Forge::kPoolBlock) data = so::PooledBufferAllocStorage(16);
    ASSERT_NE(data, 0u);
    PlantPooledBuffer(kBuffer, data, 40, c.capacity);
    const std::vector<uint8_t> canary = Canary();

    EXPECT_TRUE(so::PooledBufferSetCapacity(kBuffer, c.to));
    EXPECT_EQ(Capacity(), c.to);
    EXPECT_NE(Data(), 0u);
    EXPECT_NE(Data(), data);
    EXPECT_EQ(Size(), 40u);
    EXPECT_EQ(Canary(), canary);

    // The fresh storage goes back soundly; the real blocks a case forged with go back by their
    // own rule (so a give-back of them by the buffer would show as a double free).
    so::PooledBufferDestroy(kBuffer);
    if (c.forge == Forge::kSmallHeapBlock) rt::FrameworkRelease(data, rt::AllocationCategory::kSized);
    if (c.forge == Forge::kPoolBlock) so::PooledBufferStorageRelease(data, 16);
  }
}

TEST_F(OnlinePooledBufferGuardTest, SoundStorageMovesItsLeadingBytesAsBefore) {
  struct Case {
    const char* name;
    uint32_t from, to;
  };
  const Case cases[] = {
      {"pooled to large", 300, 2000},   {"large to pooled", 2000, 500},
      {"large to larger", 1025, 4000},  {"pooled to none", 300, 0},
      {"none to pooled", 0, 16},        {"pooled to pooled", 16, 1024},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    so::PooledBufferCreate(kBuffer, c.from);
    ASSERT_EQ(Capacity(), c.from);
    if (c.from != 0) { ASSERT_EQ(so::PooledBufferWrite(kBuffer, kBytes, c.from, 0), 1u); }
    const uint32_t old_data = Data();

    ASSERT_TRUE(so::PooledBufferSetCapacity(kBuffer, c.to));
    EXPECT_EQ(Capacity(), c.to);
    EXPECT_EQ(Size(), c.from);
    if (c.to == 0) {
      EXPECT_EQ(Data(), 0u);
    } else {
      EXPECT_NE(Data(), old_data);
    }
    const uint32_t kept = std::min(c.from, c.to);
    for (uint32_t i = 0; i < kept; ++i)
      ASSERT_EQ(vdk::guest::At<uint8_t>(Data() + i), static_cast<uint8_t>(i * 7 + 1)) << i;
    so::PooledBufferDestroy(kBuffer);
  }
}

TEST_F(OnlinePooledBufferGuardTest, ARefusedAllocationLeavesAForgedRecordAsItWas) {
  // A capacity the allocator cannot serve: false, and the forged word neither freed nor replaced.
  PlantPooledBuffer(kBuffer, kCanary + 0x100, 40, 2000);
  const std::vector<uint8_t> canary = Canary();
  EXPECT_FALSE(so::PooledBufferSetCapacity(kBuffer, 0xFFFFFFF0));
  EXPECT_EQ(Data(), kCanary + 0x100);
  EXPECT_EQ(Capacity(), 2000u);
  EXPECT_EQ(Canary(), canary);
}

}  // namespace
