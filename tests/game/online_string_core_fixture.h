// OnlineStringCoreTest: the framework allocator's hooks recorded (FrameworkHooksTest) at two
// addresses of the text run, for the string, counted-array, splitting and list cases.
#pragma once

#include <cstdint>
#include <string>

#include "game/online_allocation_hooks.h"
#include "online/online_methods.h"

class OnlineStringCoreTest : public FrameworkHooksTest {
 protected:
  static constexpr uint32_t kAllocHook =
      tavo::online::MethodRun(44, tavo::online::MethodGroup::kText).Address(62);
  static constexpr uint32_t kReleaseHook =
      tavo::online::MethodRun(44, tavo::online::MethodGroup::kText).Address(63);

  void SetUp() override {
    FrameworkHooksTest::SetUp();
    RegisterHooks(kAllocHook, kReleaseHook);
    InstallHooks();
  }

  // The characters of the string word at `string`, and the count word in front of them.
  uint32_t Chars(uint32_t string) { return ReadU32(string); }
  uint32_t Count(uint32_t chars) { return ReadU32(chars - 4); }
  // The text of a counted block, read no further than its count.
  std::string BlockText(uint32_t chars) { return ReadString(chars, Count(chars)); }
  // True when the counted block holds a terminator within its count.
  bool Terminated(uint32_t chars) {
    const uint32_t count = Count(chars);
    for (uint32_t i = 0; i < count; ++i)
      if (ReadU8(chars + i) == 0) return true;
    return false;
  }
  // The category of the last allocation and of the last release, and the released pointer.
  uint32_t LastAllocCategory() { return std::get<4>(allocs_.back()); }
  uint32_t LastReleaseCategory() { return std::get<2>(releases_.back()); }
  uint32_t LastReleasedPointer() { return std::get<1>(releases_.back()); }
};
