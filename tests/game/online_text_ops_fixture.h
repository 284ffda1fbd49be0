// OnlineTextOpsTest: the framework allocator's hooks recorded (FrameworkHooksTest) and small
// readers of the framework's strings, for the text operation tests.
#pragma once

#include <cstdint>
#include <string>

#include "game/online_allocation_hooks.h"
#include "online/online_methods.h"

class OnlineTextOpsTest : public FrameworkHooksTest {
 protected:
  // Entries 760 to 767 of subsystem 45's block belong to no group: free for test doubles.
  static constexpr uint32_t kAllocHook = tavo::online::MethodBlockOf(45).Address(760);
  static constexpr uint32_t kReleaseHook = tavo::online::MethodBlockOf(45).Address(761);

  void SetUp() override {
    FrameworkHooksTest::SetUp();
    RegisterHooks(kAllocHook, kReleaseHook);
    InstallHooks();
  }

  // Allocations of category 9 since the last Forget().
  size_t TextAllocations() const { return CountAllocs(9); }
  size_t CountAllocs(uint32_t category) const {
    size_t n = 0;
    for (const auto& call : allocs_)
      if (std::get<4>(call) == category) ++n;
    return n;
  }
  void Forget() {
    allocs_.clear();
    releases_.clear();
  }

  // The characters of the FrameworkString at `string` (empty for null) and its block's count
  // word.
  std::string TextOf(uint32_t string) const {
    const uint32_t chars = ReadU32(string);
    return chars == 0 ? std::string() : ReadString(chars);
  }
  uint32_t CountWordOf(uint32_t string) const { return ReadU32(ReadU32(string) - 4); }
};
