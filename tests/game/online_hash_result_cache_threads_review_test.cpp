// The hash result cache shared by two threads: stores of distinct keys all kept, and stores and
// lookups of one shared key never answer a result stored with another input.
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_calls_fixture.h"
#include "game/online_guest_threads.h"
#include "online/connection_manager/hashing/hash_result_cache.h"
#include "online/core_runtime/numbers/byte_array.h"
#include "online/shared_objects/buffers/pooled_buffer.h"

namespace {

namespace on = tavo::online;
namespace cm = tavo::online::connection_manager;
namespace so = tavo::online::shared_objects;

// Runs two guest threads that store into one cache and look up at once what they stored. Each
// thread has keys of its own and also fights over one shared key, where a lookup may miss but must
// not return a result that belongs to another input. Mismatches and unexpected misses are counted
// in atomics and checked after both threads have ended, along with the entry counts.
constexpr uint32_t kCache = 0x82790000;
constexpr uint32_t kStaging = 0x82791000;  // per thread, 0x100 apart: input, result, out, bytes
constexpr uint32_t kInputCount = 4, kResultCount = 12;  // the two maps' counts
constexpr uint32_t kSharedKey = 1000;
constexpr uint32_t kPerThread = 200;

class OnlineHashResultCacheThreadsTest : public OnlineCallsTest {
 protected:
  template <typename Work>
  void OnTwoThreads(Work work) {
    RunOnTwoGuestThreads(work);
  }
};

TEST_F(OnlineHashResultCacheThreadsTest, TwoThreadsStoreAndLookUpWithoutTornEntries) {
  ASSERT_TRUE(cm::HashResultCacheInit(kCache));
  std::atomic<uint32_t> torn{0}, misses_own{0};
  OnTwoThreads([&](uint32_t t) {
    // Each thread stages in its own 0x100 bytes, so the cache is the only guest data the two share
    // here.
    const uint32_t input = kStaging + 0x100 * t, result = input + 0x20, out = input + 0x40,
                   bytes = input + 0x60;
    for (uint32_t i = 0; i < kPerThread; ++i) {
      const uint8_t b = static_cast<uint8_t>(i);
      // The result follows from the input, so a mixed pair can be recognised: thread 1 at i = 5
      // stores {1, 5, 5, 5} with {2, 6, 6, 6}.
      const std::vector<uint8_t> in{static_cast<uint8_t>(t), b, b, b};
      const std::vector<uint8_t> res{static_cast<uint8_t>(t + 1), static_cast<uint8_t>(b + 1),
                                     static_cast<uint8_t>(b + 1), static_cast<uint8_t>(b + 1)};
      PlantBytes(bytes, in);
      so::PooledBufferCreate(input, 64);
      so::PooledBufferWrite(input, bytes, 4, so::kPooledBufferAppend);
      PlantBytes(bytes, res);
      on::core_runtime::ByteArrayFromBytes(result, bytes, 4);
      // Thread 0 takes the even keys and thread 1 the odd ones. The highest is 2 * 199 + 1 = 399,
      // below the shared key 1000.
      for (const uint32_t key : {2 * i + t, kSharedKey}) {
        cm::StoreHashResult(kCache, key, input, result);
        on::core_runtime::ByteArrayInit(out);
        if (cm::LookupHashResult(kCache, key, input, out)) {
          const uint32_t first = ReadU32(out + 8);
          if (ReadBytes(first, ReadU32(out + 12) - first) != res) torn.fetch_add(1);
        } else if (key != kSharedKey) {
          misses_own.fetch_add(1);  // nobody else stores this key
        }
        on::core_runtime::ByteArrayDestroy(out);
      }
      on::core_runtime::ByteArrayDestroy(result);
      so::PooledBufferDestroy(input);
    }
  });
  EXPECT_EQ(torn.load(), 0u);
  EXPECT_EQ(misses_own.load(), 0u);
  // 200 keys from each thread plus the shared one: 401 entries.
  EXPECT_EQ(ReadU32(kCache + kInputCount), 2 * kPerThread + 1);
  EXPECT_EQ(ReadU32(kCache + kResultCount), 2 * kPerThread + 1);
  cm::HashResultCacheDestroy(kCache);
}

}  // namespace
