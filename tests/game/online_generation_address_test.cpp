// The per-generation guest address: made once in a framework generation, made again after a
// framework reset, a refused make not kept; threads asking at once make it once.
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/foundation/framework/generation_address.h"

namespace {

namespace foundation = tavo::online::foundation;

using GenerationAddressTest = OnlineTest;

// The maker gives a different address on each call, so two equal results show that the second came
// from the cell and not from another make.
TEST_F(GenerationAddressTest, TheAddressIsMadeOncePerGeneration) {
  const foundation::GenerationAddress cell;
  uint32_t makes = 0;
  const auto make = [&] { return 0x82600000u + 0x100 * ++makes; };
  EXPECT_EQ(cell.Get(make), 0x82600100u);
  EXPECT_EQ(cell.Get(make), 0x82600100u);
  EXPECT_EQ(makes, 1u);

  // The reset alone starts a new generation; the cell itself is left as it was. The next Get is
  // the second make, 0x82600000 + 0x100 * 2 = 0x82600200.
  foundation::ResetFrameworkState();
  EXPECT_EQ(cell.Get(make), 0x82600200u);
  EXPECT_EQ(cell.Get(make), 0x82600200u);
  EXPECT_EQ(makes, 2u);
}

TEST_F(GenerationAddressTest, ARefusedMakeIsTriedAgain) {
  const foundation::GenerationAddress cell;
  uint32_t makes = 0;
  // Zero is the refusal. Call 1 returns 0, call 2 makes 0x82600400, and the third Get is served
  // from the cell, so makes stays at 2.
  const auto refused_once = [&] { return ++makes == 1 ? 0u : 0x82600400u; };
  EXPECT_EQ(cell.Get(refused_once), 0u);
  EXPECT_EQ(cell.Get(refused_once), 0x82600400u);
  EXPECT_EQ(cell.Get(refused_once), 0x82600400u);
  EXPECT_EQ(makes, 2u);
}

TEST_F(GenerationAddressTest, ThreadsAskingAtOnceMakeItOnce) {
  const foundation::GenerationAddress cell;
  std::atomic<uint32_t> makes{0};
  const auto make = [&] {
    makes.fetch_add(1);
    // Yielding inside the make gives the other threads a chance to arrive before the address is
    // kept.
    std::this_thread::yield();
    return 0x82600800u;
  };
  std::vector<uint32_t> seen(8, 0);
  std::vector<std::thread> threads;
  // Each thread writes its own element, and t is captured by value because the loop goes on
  // changing it.
  for (uint32_t t = 0; t < seen.size(); ++t)
    threads.emplace_back([&, t] { seen[t] = cell.Get(make); });
  for (std::thread& thread : threads)
    thread.join();
  EXPECT_EQ(makes.load(), 1u);
  for (const uint32_t address : seen)
    EXPECT_EQ(address, 0x82600800u);
}

}  // namespace
