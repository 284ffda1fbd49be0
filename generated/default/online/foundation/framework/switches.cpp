// Range hooks, the framework setting, handle hooks, the current value, the latch and the
// framework's platform calls.
#include "online/foundation/framework/switches.h"

#include <atomic>
#include <mutex>

#include <vdk/guest/guest.h>
#include <vdk/guest/trap.h>
#include <vdkruntime/heap/allocation.h>
#include <vdkruntime/kernel/exports_threads.h>
#include <vdkruntime/kernel/objects_critical_section.h>
#include <vdkruntime/logging.h>
#include <vdkruntime/trap.h>

#include "online/foundation/framework/state.h"

namespace tavo::online::foundation {
namespace {

using vdk::guest::At;

// Each of these words is atomic on its own, but nothing ties two of them together: a reader
// running alongside SetHandleHooks can see the new acquire hook with the old release hook.
std::atomic<uint32_t> g_range_hook_a{0};
std::atomic<uint32_t> g_range_hook_b{0};
std::atomic<uint32_t> g_setting_default{0};
std::atomic<uint32_t> g_setting{0};
std::atomic<uint32_t> g_acquire_hook{0};
std::atomic<uint32_t> g_release_hook{0};
std::atomic<uint8_t> g_latch_switch{0};
std::atomic<uint8_t> g_latch{0};
// The current value's guest word, made on first use.
std::mutex g_current_value_mutex;
uint32_t g_current_value_block = 0;

void ResetSwitches() {
  g_range_hook_a.store(0);
  g_range_hook_b.store(0);
  g_setting_default.store(0);
  g_setting.store(0);
  g_acquire_hook.store(0);
  g_release_hook.store(0);
  g_latch_switch.store(0);
  g_latch.store(0);
  // This mutex is the one GetCurrentValueBlock holds while it makes the block, so the block is
  // never forgotten halfway through its creation. With the word back at 0, the next use allocates
  // a new one.
  std::lock_guard lock(g_current_value_mutex);
  g_current_value_block = 0;  // the old block was the old guest memory's
}
// The bool exists only so that its initializer registers the reset during static initialization.
// The list behind OnFrameworkReset is a function-local static, so it is built on demand whichever
// source file initializes first.
[[maybe_unused]] const bool g_registered = OnFrameworkReset(&ResetSwitches);

uint32_t Within(uint32_t hook, uint32_t object) {
  if (hook == 0) return 0;
  const uint32_t value = vdk::guest::Call<uint32_t(uint32_t)>(hook, object);
  // The bounds are read after the hook returns, so a change the hook makes to them counts. Both
  // ends are excluded: with words 10 and 20, an answer of 11 to 19 gives 1, while 10 or 20 gives
  // 0. Equal or reversed bounds give 0 for every answer.
  const uint32_t low = At<vdk::be_u32>(object + 4);
  const uint32_t high = At<vdk::be_u32>(object + 8);
  return low < value && value < high ? 1 : 0;
}

}  // namespace

uint32_t GetRangeHookA() {
  return g_range_hook_a.load();
}
uint32_t GetRangeHookB() {
  return g_range_hook_b.load();
}
void SetRangeHookA(uint32_t function) {
  g_range_hook_a.store(function);
}
void SetRangeHookB(uint32_t function) {
  g_range_hook_b.store(function);
}

uint32_t RangeHookAWithin(uint32_t object) {
  vdk::guest::Enter<"RangeHookAWithin">();
  return Within(g_range_hook_a.load(), object);
}

uint32_t RangeHookBWithin(uint32_t object) {
  vdk::guest::Enter<"RangeHookBWithin">();
  return Within(g_range_hook_b.load(), object);
}

uint32_t GetFrameworkSetting() {
  return g_setting.load();
}
void SetFrameworkSetting(uint32_t value) {
  g_setting.store(value);
}
void ResetFrameworkSetting() {
  // The default is copied at this moment. If it goes from 0 to 5, the setting stays as it was
  // until this runs, and later changes of the default again leave it alone.
  g_setting.store(g_setting_default.load());
}
void SetFrameworkSettingDefault(uint32_t value) {
  g_setting_default.store(value);
}

void SetHandleHooks(uint32_t acquire, uint32_t release) {
  g_acquire_hook.store(acquire);
  g_release_hook.store(release);
}

uint32_t HookedHandleInit(uint32_t object, uint32_t value) {
  vdk::guest::Enter<"HookedHandleInit">();
  At<vdk::be_u32>(object) = value;
  // The hook is loaded once into a local, so the test for 0 and the call use the same address even
  // if SetHandleHooks runs in between.
  if (const uint32_t hook = g_acquire_hook.load(); hook != 0) {
    vdk::guest::Call<void(uint32_t)>(hook, value);
  }
  return object;
}

void HookedHandleRelease(uint32_t object) {
  vdk::guest::Enter<"HookedHandleRelease">();
  if (const uint32_t hook = g_release_hook.load(); hook != 0) {
    vdk::guest::Call<void(uint32_t)>(hook, At<vdk::be_u32>(object).get());
  }
}

uint32_t GetCurrentValueBlock() {
  std::lock_guard lock(g_current_value_mutex);
  if (g_current_value_block == 0) {
    // A refused allocation leaves the word at 0, so a later call tries again.
    g_current_value_block = vdk::crt::Malloc(4);
    if (g_current_value_block == 0) {
      VDK_LOG_CRITICAL(OnlineLog(), "no guest memory for the framework's current value");
      return 0;
    }
    At<vdk::be_u32>(g_current_value_block) = 0;
  }
  return g_current_value_block;
}

// Pairs with RestoreCurrentValue: with a current value of 3, a swap to 7 leaves 3 in out, and
// restoring from out brings 3 back. Without a block, out is not written.
void SwapCurrentValue(uint32_t out, uint32_t new_value) {
  vdk::guest::Enter<"SwapCurrentValue">();
  const uint32_t block = GetCurrentValueBlock();
  if (block == 0) return;
  At<vdk::be_u32>(out) = At<vdk::be_u32>(block).get();
  At<vdk::be_u32>(block) = new_value;
}

void RestoreCurrentValue(uint32_t saved) {
  vdk::guest::Enter<"RestoreCurrentValue">();
  const uint32_t block = GetCurrentValueBlock();
  if (block != 0) At<vdk::be_u32>(block) = At<vdk::be_u32>(saved).get();
}

uint8_t GetLatch() {
  return g_latch.load();
}
void SetLatchIfEnabled() {
  // Clearing the switch does not clear the latch: once it is 1, only ResetSwitches sets it back to
  // 0.
  if (g_latch_switch.load() != 0) g_latch.store(1);
}
void SetLatchSwitch(uint8_t value) {
  g_latch_switch.store(value);
}

void FrameworkDebugBreak() {
  vdk::guest::Enter<"FrameworkDebugBreak">();
  vdk::guest::Trap(vdk::trap::kDebugBreak);
}

void FrameworkSleep(uint32_t milliseconds) {
  vdk::guest::Enter<"FrameworkSleep">();
  vdk::kernel::Sleep(milliseconds);
}

uint32_t FrameworkCurrentThreadId() {
  return vdk::kernel::GetCurrentThreadId();
}

void ThreadSetAffinity(uint32_t object, uint32_t mask) {
  vdk::guest::Enter<"ThreadSetAffinity">();
  const uint32_t record = At<vdk::be_u32>(object + 12);
  const uint32_t handle = At<vdk::be_u32>(record);
  // Gives the call somewhere to write its output; the word is not read afterwards.
  vdk::guest::StackLocal<vdk::be_u32> previous;
  vdk::kernel::KeSetAffinityThread(handle, mask, vdk::GuestPtr<vdk::be_u32>(previous.address()));
}

// Enter and leave each read the object's first word afresh, so it must not change between them, or
// the leave would go to another critical section.
void CriticalSectionEnter(uint32_t object) {
  vdk::guest::Enter<"CriticalSectionEnter">();
  vdk::kernel::EnterCriticalSection(At<vdk::be_u32>(object));
}

void CriticalSectionLeave(uint32_t object) {
  vdk::guest::Enter<"CriticalSectionLeave">();
  vdk::kernel::LeaveCriticalSection(At<vdk::be_u32>(object));
}

}  // namespace tavo::online::foundation
