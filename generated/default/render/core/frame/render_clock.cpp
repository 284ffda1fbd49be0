// The platform's sleeps and millisecond ticks for the frame wait and the background render
// thread, replaceable as a whole.
#include <atomic>

#include <vdkruntime/kernel/exports_threads.h>
#include <vdkruntime/kernel/threads.h>
#include <vdkruntime/kernel/time.h>

#include "render/core/frame/frame_internal.h"

namespace tavo::render::core {
namespace {

void PlatformSleep(uint32_t milliseconds) { vdk::kernel::SleepMilliseconds(milliseconds); }

// Counter ticks as 100-ns units, rounded up so that the sleep reaches the deadline.
void PlatformSleepTicks(uint32_t ticks, uint32_t tick_rate) {
  if (tick_rate == 0 || ticks == 0) return;
  const uint64_t units = (static_cast<uint64_t>(ticks) * 10'000'000u + tick_rate - 1) / tick_rate;
  vdk::kernel::DelayExecution(-static_cast<int64_t>(units));
}

uint32_t PlatformTickCount() { return vdk::kernel::TickCount(); }

constexpr RenderClock kPlatformClock{&PlatformSleep, &PlatformSleepTicks, &PlatformTickCount};
std::atomic<const RenderClock*> g_clock{&kPlatformClock};

}  // namespace

void SetRenderClock(const RenderClock* clock) {
  g_clock.store(clock != nullptr ? clock : &kPlatformClock, std::memory_order_release);
}

const RenderClock& CurrentRenderClock() { return *g_clock.load(std::memory_order_acquire); }

}  // namespace tavo::render::core
