// OnlineRecordsTest: FrameworkHooksTest with the allocator's hooks installed, so a case sees the
// category of every allocation and release, and helpers for FrameworkString fields.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/online_allocation_hooks.h"
#include "online/online_methods.h"
#include "online/strings/text/framework_string.h"

class OnlineRecordsTest : public FrameworkHooksTest {
 protected:
  static constexpr uint32_t kAllocHook = tavo::online::MethodBlockOf(45).Address(700);
  static constexpr uint32_t kReleaseHook = kAllocHook + 4;
  // Texts the cases plant, 256 bytes apart.
  static constexpr uint32_t kTexts = 0x82680000;

  void SetUp() override {
    FrameworkHooksTest::SetUp();
    RegisterHooks(kAllocHook, kReleaseHook);
    InstallHooks();
  }

  // The C text `text` planted at the n-th text place.
  uint32_t Text(uint32_t n, std::string_view text) {
    const uint32_t address = kTexts + 256 * n;
    PlantString(address, text);
    return address;
  }
  // A FrameworkString field at `field` holding a framework copy of `text`.
  void MakeString(uint32_t field, uint32_t n, std::string_view text) {
    tavo::online::strings::DuplicateString(field, Text(n, text));
  }
  uint32_t Chars(uint32_t field) const { return ReadU32(field); }
  std::string Str(uint32_t field) const {
    return Chars(field) == 0 ? std::string("<null>") : ReadString(Chars(field));
  }
  // The pointers released with `category` since the last ForgetCalls.
  std::vector<uint32_t> Released(uint32_t category) const {
    std::vector<uint32_t> pointers;
    for (const auto& [block, pointer, each] : releases_)
      if (each == category) pointers.push_back(pointer);
    return pointers;
  }
  size_t ReleaseCount() const { return releases_.size(); }
  void ForgetCalls() {
    allocs_.clear();
    releases_.clear();
  }
};
