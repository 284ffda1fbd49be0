// Shared pieces of the kernel tests: guest words read and written atomically across threads, and
// a fixture that starts guest threads and makes sure they are gone when the test ends.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include <vdk/ppc/calls.h>
#include <vdk/ppc/memory.h>
#include <vdk/trace.h>
#include <vdkruntime/kernel/handles.h>
#include <vdkruntime/kernel/threads.h>

#include "support/guest_test.h"

namespace kernel_test {

// A 32-bit word of guest memory (host order), shared between threads.
inline std::atomic_ref<uint32_t> Word(uint8_t* base, uint32_t address) {
  return std::atomic_ref<uint32_t>(*reinterpret_cast<uint32_t*>(vdk::mem::Host(base, address)));
}

// Polls until the condition holds; false after the limit (a hung thread fails the test instead
// of hanging it).
template <typename F>
bool Eventually(F&& condition, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

// A block of guest words the workers use: +0 stop flag, +4 counter, +8.. free for tests.
inline constexpr uint32_t kBlock = 0x82600000;
inline constexpr uint32_t kStop = kBlock;
inline constexpr uint32_t kCounter = kBlock + 4;
inline constexpr uint32_t kScratch = kBlock + 8;

// Guest functions the fixture registers.
inline constexpr uint32_t kCountingLoop = 0x82100000;  // r3 = block: count until stop
inline constexpr uint32_t kCountStep = 0x82100010;     // r3 = block: counter += 1 after its hook
// Further entries free for the tests.
inline constexpr uint32_t kTestEntry = 0x82100100;

class KernelTest : public GuestTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::atomic_ref<uint32_t> word(uint32_t address) const { return Word(base(), address); }
  uint32_t counter() const { return word(kCounter).load(); }

  // Starts a guest thread at the entry with the parameter; remembered for TearDown.
  std::shared_ptr<vdk::kernel::KernelThread> Start(uint32_t entry, uint32_t parameter,
                                                   bool suspended, uint32_t stack_size = 0);
  // Sets the stop flag, resumes every started thread fully and waits for them.
  void StopAll();

 private:
  std::vector<std::shared_ptr<vdk::kernel::KernelThread>> started_;
};

}  // namespace kernel_test
