// FrameworkHooksTest: OnlineTest with test doubles for the framework allocator's two hooks, which
// record every call. The allocation double takes its block from the guest heap and fills it with
// 0xAA (so zero filling shows); the release double gives the block back to the guest heap. The
// records are taken under a lock, so cases that allocate on several threads may use them.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <tuple>
#include <vector>

#include <vdkruntime/heap/allocation.h>

#include "game/online_fixture.h"
#include "online/core_runtime/allocation/framework_allocator.h"

class FrameworkHooksTest : public OnlineTest {
 public:
  // What the allocation hook was asked: total size, requested size, file, line, category.
  using AllocCall = std::tuple<uint32_t, uint32_t, uint32_t, uint32_t, uint32_t>;
  // What the release hook was asked: block, pointer, category.
  using ReleaseCall = std::tuple<uint32_t, uint32_t, uint32_t>;

 protected:

  // Registers the doubles at the two addresses (entries the tests may use).
  void RegisterHooks(uint32_t alloc_hook, uint32_t release_hook) {
    alloc_hook_ = alloc_hook;
    release_hook_ = release_hook;
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        alloc_hook,
        [this](uint32_t total, uint32_t size, uint32_t file, uint32_t line, uint32_t category) {
          {
            const std::lock_guard held(calls_lock_);
            allocs_.emplace_back(total, size, file, line, category);
          }
          if (refuse_) return 0u;
          const uint32_t block = vdk::crt::Malloc(total);
          if (block == 0) return 0u;
          for (uint32_t i = 0; i < total; ++i)
            PlantU8(block + i, 0xAA);
          return block;
        });
    RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
        release_hook, [this](uint32_t block, uint32_t pointer, uint32_t category) {
          {
            const std::lock_guard held(calls_lock_);
            releases_.emplace_back(block, pointer, category);
          }
          if (before_release_) before_release_(pointer);
          vdk::crt::Free(block);
        });
  }
  // Makes the doubles the allocator's hooks and the allocator object (so that later calls
  // record only what the case does).
  void InstallHooks() {
    tavo::online::core_runtime::SetFrameworkAllocHook(alloc_hook_);
    tavo::online::core_runtime::SetFrameworkReleaseHook(release_hook_);
    tavo::online::core_runtime::CurrentFrameworkAllocator();
    allocs_.clear();
  }

  // Guards allocs_ and releases_ while other threads may allocate.
  std::mutex calls_lock_;
  std::vector<AllocCall> allocs_;
  std::vector<ReleaseCall> releases_;
  // The allocation double answers 0 while set.
  bool refuse_ = false;
  // Sees each released pointer before its block goes back.
  std::function<void(uint32_t pointer)> before_release_;

 private:
  uint32_t alloc_hook_ = 0;
  uint32_t release_hook_ = 0;
};
