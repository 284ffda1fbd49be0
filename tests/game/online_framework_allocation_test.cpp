// Allocation with an explicit category and the length-prefixed array blocks: the first call makes
// the framework allocator, the caller's category, file and line reach the allocation hook, a block
// goes back through the release function its header names, and an array block carries its byte
// count in the word in front of it (category 9).
#include <cstdint>
#include <tuple>

#include <gtest/gtest.h>

#include "game/online_allocation_hooks.h"
#include "online/call_handlers/utilities/framework_allocation.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/state.h"
#include "online/online_methods.h"
#include "online/strings/text/framework_string.h"

namespace {

namespace ch = tavo::online::call_handlers;
namespace core = tavo::online::core_runtime;
namespace str = tavo::online::strings;

constexpr uint32_t kAllocHook =
    tavo::online::MethodRun(53, tavo::online::MethodGroup::kSmallMembers).Address(60);
constexpr uint32_t kReleaseHook = kAllocHook + 4;
constexpr uint32_t kFile = 0x82000100;

using FrameworkAllocationTest = FrameworkHooksTest;

TEST_F(FrameworkAllocationTest, TheFirstCallMakesTheAllocator) {
  enum class First { kCategory, kSource, kFree, kArray };
  for (const First first : {First::kCategory, First::kSource, First::kFree, First::kArray}) {
    SCOPED_TRACE(static_cast<int>(first));
    tavo::online::foundation::ResetFrameworkState();
    ASSERT_EQ(core::FrameworkAllocatorInstance(), 0u);
    uint32_t block = 0;
    switch (first) {
      case First::kCategory: block = ch::AllocateWithCategory(24, 7); break;
      case First::kSource: block = ch::AllocateWithSource(24, kFile, 12, 7); break;
      case First::kFree: ch::FreeWithCategory(0, 7); break;
      case First::kArray: block = str::NewCountedArray8(24, 0, 0); break;
    }
    EXPECT_NE(core::FrameworkAllocatorInstance(), 0u);
    if (first == First::kArray) {
      ASSERT_NE(block, 0u);
      str::FreeCountedArray(block);
    } else if (block != 0) {
      ch::FreeWithCategory(block, 7);
    }
  }
}

TEST_F(FrameworkAllocationTest, TheCallersCategoryFileAndLineReachTheHooks) {
  RegisterHooks(kAllocHook, kReleaseHook);
  InstallHooks();
  const uint32_t plain = ch::AllocateWithCategory(10, 7);
  const uint32_t sourced = ch::AllocateWithSource(10, kFile, 77, 9);
  ASSERT_NE(plain, 0u);
  ASSERT_NE(sourced, 0u);
  ASSERT_EQ(allocs_.size(), 2u);
  EXPECT_EQ(std::get<1>(allocs_[0]), 10u);
  EXPECT_EQ(std::get<2>(allocs_[0]), 0u);  // no source file
  EXPECT_EQ(std::get<3>(allocs_[0]), 0u);
  EXPECT_EQ(std::get<4>(allocs_[0]), 7u);
  EXPECT_EQ(std::get<2>(allocs_[1]), kFile);
  EXPECT_EQ(std::get<3>(allocs_[1]), 77u);
  EXPECT_EQ(std::get<4>(allocs_[1]), 9u);

  ch::FreeWithCategory(plain, 7);
  ch::FreeWithCategory(sourced, 9);
  ch::FreeWithCategory(0, 7);  // ignored
  ASSERT_EQ(releases_.size(), 2u);
  EXPECT_EQ(std::get<1>(releases_[0]), plain);
  EXPECT_EQ(std::get<2>(releases_[0]), 7u);
  EXPECT_EQ(std::get<1>(releases_[1]), sourced);

  refuse_ = true;
  EXPECT_EQ(ch::AllocateWithCategory(10, 7), 0u);
}

TEST_F(FrameworkAllocationTest, ArrayBlocksCarryTheirByteCount) {
  RegisterHooks(kAllocHook, kReleaseHook);
  InstallHooks();
  const uint32_t empty = str::NewCountedArray8(0, kFile, 3);
  ASSERT_NE(empty, 0u);
  EXPECT_EQ(ReadU32(empty - 4), 0u);
  const uint32_t text = str::NewCountedArray8(5 + 1, kFile, 4);  // a string of length 5
  ASSERT_NE(text, 0u);
  EXPECT_EQ(ReadU32(text - 4), 6u);
  ASSERT_EQ(allocs_.size(), 2u);
  EXPECT_EQ(std::get<1>(allocs_[0]), 4u);  // the count word and no bytes
  EXPECT_EQ(std::get<1>(allocs_[1]), 10u);
  EXPECT_EQ(std::get<4>(allocs_[1]), 9u);
  EXPECT_EQ(std::get<3>(allocs_[1]), 4u);

  str::FreeCountedArray(empty);
  str::FreeCountedArray(text);
  str::FreeCountedArray(0);  // nothing
  ASSERT_EQ(releases_.size(), 2u);
  EXPECT_EQ(std::get<1>(releases_[0]), empty - 4);  // the whole block, from its count word
  EXPECT_EQ(std::get<2>(releases_[0]), 9u);

  refuse_ = true;
  EXPECT_EQ(str::NewCountedArray8(8, 0, 0), 0u);
}

}  // namespace
