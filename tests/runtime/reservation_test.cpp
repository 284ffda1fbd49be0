/*
 * Exercises the guest's load-and-reserve and store-conditional pair and the machine-state writes
 * that enter and leave the global critical region. The first group reserves a word or doubleword
 * in a small host buffer, lets another thread change it or not, then checks memory and the cr0
 * flags. The second group checks which msr bits a write changes, how regions nest, and that a held
 * region keeps other threads out. Tests share the process-wide disable count, so each Disable is
 * paired with a Restore.
 */
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <future>
#include <latch>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/ppc/memory.h>
#include <vdk/ppc/reservation.h>
#include <vdkruntime/global_critical_region.h>

namespace {

using vdk::PPCContext;
using vdk::thread::global_critical_region;
namespace ppc = vdk::ppc;
namespace mem = vdk::mem;
using namespace std::chrono_literals;

uint32_t DisableCount() {
  return global_critical_region::interrupt_disable_count().load();
}

// A few bytes of host memory stand in for guest memory: guest address a is base + a.
class ReservationTest : public testing::Test {
 protected:
  static constexpr uint32_t kWord = 0x10;
  // Aligned to 8 bytes and clear of the word at 0x10, which ends at 0x14.
  static constexpr uint32_t kDoubleword = 0x18;

  // A region left open by one test would still hold the mutex in the next, so the count is checked
  // at both ends.
  void SetUp() override { ASSERT_EQ(DisableCount(), 0u); }
  void TearDown() override { EXPECT_EQ(DisableCount(), 0u); }

  uint8_t* base() { return memory_.data(); }

  PPCContext ctx_{};

 private:
  // The alignment carries guest alignment over to the host: with base() on an 8-byte boundary,
  // guest 0x18 is one too.
  alignas(8) std::array<uint8_t, 64> memory_{};
};

// ---- Load-and-reserve and store-conditional ----

TEST_F(ReservationTest, LoadAndReserveKeepsTheRawWordAndReturnsTheValue) {
  const uint8_t bytes[4] = {0x12, 0x34, 0x56, 0x78};
  std::memcpy(base() + kWord, bytes, sizeof bytes);
  // The same four bytes read in host order: 0x78563412 on a little-endian host, while the load
  // returns 0x12345678. The reservation has to keep the first form, the one memory holds.
  uint32_t raw;
  std::memcpy(&raw, bytes, sizeof raw);

  EXPECT_EQ(ppc::LoadAndReserve32(ctx_, base(), kWord), 0x12345678u);
  EXPECT_EQ(ctx_.reserved, raw);

  mem::Store64(base(), kDoubleword, 0x0102030405060708);
  EXPECT_EQ(ppc::LoadAndReserve64(ctx_, base(), kDoubleword), 0x0102030405060708u);
  uint64_t raw64;
  std::memcpy(&raw64, base() + kDoubleword, sizeof raw64);
  EXPECT_EQ(ctx_.reserved, raw64);
}

TEST_F(ReservationTest, StoreConditionalStoresWhenTheWordIsUnchanged) {
  for (uint8_t so : {0, 1}) {
    SCOPED_TRACE(testing::Message() << "XER.so " << int{so});
    mem::Store32(base(), kWord, 41);
    ctx_.xer.so = so;
    // Seeds cr0 with the opposite of each flag expected below, so a flag the store leaves
    // untouched fails the test. With so = 1 the seed is {1, 1, 0, 0} and the result must be 0, 0,
    // 1, 1.
    ctx_.cr0 = {1, 1, 0, static_cast<uint8_t>(1 - so)};
    const uint32_t value = ppc::LoadAndReserve32(ctx_, base(), kWord);
    EXPECT_TRUE(ppc::StoreConditional32(ctx_, base(), kWord, value + 1));
    EXPECT_EQ(mem::Load32(base(), kWord), 42u);
    EXPECT_EQ(ctx_.cr0.lt, 0);
    EXPECT_EQ(ctx_.cr0.gt, 0);
    EXPECT_EQ(ctx_.cr0.eq, 1);
    EXPECT_EQ(ctx_.cr0.so, so);
  }
}

TEST_F(ReservationTest, StoreConditionalFailsAfterAnotherThreadChangedTheWord) {
  mem::Store32(base(), kWord, 0xAAAAAAAA);
  // All flags start at 1 because a failed store must clear all four; so comes out 0 since XER.so
  // is 0 in a fresh context.
  ctx_.cr0 = {1, 1, 1, 1};
  ppc::LoadAndReserve32(ctx_, base(), kWord);
  // Joining at once puts the other thread's store wholly between the reserve and the conditional
  // store, so the outcome doesn't depend on timing.
  std::thread([this] { mem::Store32(base(), kWord, 0x11111111); }).join();

  EXPECT_FALSE(ppc::StoreConditional32(ctx_, base(), kWord, 0x22222222));
  EXPECT_EQ(mem::Load32(base(), kWord), 0x11111111u);
  EXPECT_EQ(ctx_.cr0.lt, 0);
  EXPECT_EQ(ctx_.cr0.gt, 0);
  EXPECT_EQ(ctx_.cr0.eq, 0);
  EXPECT_EQ(ctx_.cr0.so, 0);
}

TEST_F(ReservationTest, DoublewordStoreConditionalComparesAllEightBytes) {
  mem::Store64(base(), kDoubleword, 0x00000001'00000002);
  const uint64_t value = ppc::LoadAndReserve64(ctx_, base(), kDoubleword);
  // Only the high word changes behind the reservation.
  std::thread([this] { mem::Store32(base(), kDoubleword, 0x00000009); }).join();
  // The low word is still 2, so a comparison of that half alone would match and overwrite the 9.
  // Guest order puts the high word first, which is why the 32-bit store at the doubleword's own
  // address changed it.
  EXPECT_FALSE(ppc::StoreConditional64(ctx_, base(), kDoubleword, value + 1));
  EXPECT_EQ(ctx_.cr0.eq, 0);
  EXPECT_EQ(mem::Load64(base(), kDoubleword), 0x00000009'00000002u);

  // A failed store needs a new reservation before the retry. This one sees 9 and 2, so adding 1
  // gives 9 and 3.
  const uint64_t again = ppc::LoadAndReserve64(ctx_, base(), kDoubleword);
  EXPECT_TRUE(ppc::StoreConditional64(ctx_, base(), kDoubleword, again + 1));
  EXPECT_EQ(ctx_.cr0.eq, 1);
  EXPECT_EQ(mem::Load64(base(), kDoubleword), 0x00000009'00000003u);
}

// The guest's atomic increment, retried until its store-conditional succeeds; threads that enter
// a region and threads that do not must never lose an update.
TEST_F(ReservationTest, ConcurrentIncrementsAreNeverLost) {
  enum class Guard { kRegion, kNone, kMixed };
  constexpr int kThreads = 4;
  constexpr int kIncrements = 5000;
  for (Guard guard : {Guard::kRegion, Guard::kNone, Guard::kMixed}) {
    SCOPED_TRACE(testing::Message() << "guard " << static_cast<int>(guard));
    mem::Store32(base(), kWord, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      // In the mixed round threads 0 and 2 enter the region and 1 and 3 don't, so the region alone
      // can't protect the word; the conditional store has to.
      const bool region = guard == Guard::kRegion || (guard == Guard::kMixed && t % 2 == 0);
      threads.emplace_back([this, region] {
        // The reservation lives in the context, so each thread needs its own; a shared one would
        // let threads overwrite each other's reserved value.
        PPCContext ctx{};
        for (int i = 0; i < kIncrements; ++i) {
          bool stored = false;
          while (!stored) {
            // Entered and left once per attempt, so a failed store also balances the count and
            // lets the other threads in before the retry.
            if (region) ppc::WriteMachineStateDisable(ctx, 0);
            const uint32_t value = ppc::LoadAndReserve32(ctx, base(), kWord);
            stored = ppc::StoreConditional32(ctx, base(), kWord, value + 1);
            if (region) ppc::WriteMachineStateRestore(ctx, ppc::kMsrInterruptEnable);
          }
        }
      });
    }
    for (std::thread& t : threads)
      t.join();
    EXPECT_EQ(mem::Load32(base(), kWord), uint32_t{kThreads * kIncrements});
  }
}

// ---- Machine state and the critical region ----

TEST_F(ReservationTest, MachineStateWritesUpdateOnlyTheTrackedBits) {
  // The result is msr with bits 0x8020 replaced by those of source. In the third row 0x1234 loses
  // 0x20 and becomes 0x1214, then gains 0x8000 for 0x9214. The last row shows that the other
  // source bits, the upper half included, are ignored.
  struct Case {
    uint32_t msr;
    uint64_t source;
    uint32_t result;
  } cases[] = {
      {0x00000000, 0x8020, 0x8020},
      {0xFFFFFFFF, 0x0000, 0xFFFF7FDF},
      {0x00001234, 0x8000, 0x00009214},
      {0x00008020, 0xFFFFFFFF'FFFF7FDF, 0x00000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.msr << " <- " << c.source);
    ctx_.msr = c.msr;
    ppc::WriteMachineStateDisable(ctx_, c.source);
    EXPECT_EQ(ctx_.msr, c.result);
    // Resets msr so that Restore is tested from the same start; the call also closes the region
    // the Disable above opened.
    ctx_.msr = c.msr;
    ppc::WriteMachineStateRestore(ctx_, c.source);
    EXPECT_EQ(ctx_.msr, c.result);
  }
}

TEST_F(ReservationTest, RegionsNestOnOneThreadAndTheCountReturnsToZero) {
  EXPECT_EQ(ppc::ReadMachineState(), ppc::kMsrInterruptEnable);
  ppc::WriteMachineStateDisable(ctx_, 0);
  EXPECT_EQ(DisableCount(), 1u);
  EXPECT_EQ(ppc::ReadMachineState(), 0u);
  ppc::WriteMachineStateDisable(ctx_, 0);
  EXPECT_EQ(DisableCount(), 2u);
  EXPECT_EQ(ppc::ReadMachineState(), 0u);
  // The inner Restore only takes the count from 2 to 1, so the machine state still reads 0;
  // interrupts read as enabled again once the outer one brings it to 0.
  ppc::WriteMachineStateRestore(ctx_, 0);
  EXPECT_EQ(DisableCount(), 1u);
  EXPECT_EQ(ppc::ReadMachineState(), 0u);
  ppc::WriteMachineStateRestore(ctx_, ppc::kMsrInterruptEnable);
  EXPECT_EQ(DisableCount(), 0u);
  EXPECT_EQ(ppc::ReadMachineState(), ppc::kMsrInterruptEnable);
}

TEST_F(ReservationTest, RegionHoldsTheGlobalMutexAgainstOtherThreads) {
  ppc::WriteMachineStateDisable(ctx_, 0);
  bool other_got_it = true;
  // The attempt has to come from a second thread, since one by the thread that holds the region
  // would prove nothing about exclusion.
  std::thread([&] {
    other_got_it = global_critical_region::mutex().try_lock();
    if (other_got_it) global_critical_region::mutex().unlock();
  }).join();
  ppc::WriteMachineStateRestore(ctx_, ppc::kMsrInterruptEnable);
  EXPECT_FALSE(other_got_it);
}

TEST_F(ReservationTest, MachineStateReadWaitsForAnotherThreadsRegion) {
  // The first latch holds the reader back until the region is entered; the second holds the region
  // open until the reader is about to read.
  std::latch entered(1);
  std::latch reader_started(1);
  std::atomic<bool> region_ended{false};
  std::thread holder([&] {
    PPCContext ctx{};
    ppc::WriteMachineStateDisable(ctx, 0);
    entered.count_down();
    reader_started.wait();
    // Gives a read that ignored the region the chance to return while it is still held.
    std::this_thread::sleep_for(20ms);
    // Set before the region is left, so a reader that the Restore lets through is certain to see
    // true.
    region_ended = true;
    ppc::WriteMachineStateRestore(ctx, ppc::kMsrInterruptEnable);
  });
  entered.wait();
  auto reader = std::async(std::launch::async, [&] {
    reader_started.count_down();
    const uint32_t state = ppc::ReadMachineState();
    return std::pair{state, region_ended.load()};
  });
  const bool finished = reader.wait_for(10s) == std::future_status::ready;
  // Joined before the assertion, because a failed ASSERT returns from the test and destroying a
  // joinable std::thread ends the process.
  holder.join();
  ASSERT_TRUE(finished) << "the machine-state read never returned";
  const auto [state, ended_before_read] = reader.get();
  EXPECT_TRUE(ended_before_read) << "the read returned while another thread held a region";
  EXPECT_EQ(state, ppc::kMsrInterruptEnable);
}

}  // namespace
