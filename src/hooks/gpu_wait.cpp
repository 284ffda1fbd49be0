#include "hooks/gpu_wait.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <ctime>

#include <sched.h>

#include "hooks/env_switch.h"
#include "hooks/event_log.h"
#include <vdkglue/app_log.h>
#include "hooks/performance_counter.h"

namespace tavo::hooks {
namespace {

// Polls closer together than this (0.2 ms) belong to one run.
constexpr int64_t kRunGap = kPerformanceFrequency / 5000;
constexpr int64_t kTicksPerMicrosecond = std::max<int64_t>(kRunGap / 200, 1);
// Polls of a run that spin before the run starts to sleep.
constexpr uint32_t kFreePolls = 256;
constexpr uint32_t kFieldLimit = 0xFFFF;

constinit EnvSwitch<bool> g_spin([] { return EnvEquals("TAVO_GPU_WAIT", "spin"); });

struct GpuWaitRun {
  int64_t last_poll;  // the previous poll, or the end of the last sleep
  uint32_t hits;      // polls in the run
  int64_t run_start;
  int64_t longest_sleep;  // ticks
  uint32_t sleeps;
};
thread_local constinit GpuWaitRun tls_run{0, 0, 0, 0, 0};

std::atomic<uint64_t> g_sleep_count{0};
std::atomic<void (*)()> g_sleep_override{nullptr};

// About 0.1 ms; a sleep the host refuses becomes one yield of the processor.
void ShortSleep() {
  if (void (*sleep)() = g_sleep_override.load(std::memory_order_relaxed)) {
    sleep();
    return;
  }
  const timespec duration{0, 100'000};
  if (clock_nanosleep(CLOCK_MONOTONIC, 0, &duration, nullptr) != 0) sched_yield();
}

void ReportRun(const GpuWaitRun& run) {
  const auto micros = [](int64_t ticks) {
    return static_cast<uint64_t>(ticks / kTicksPerMicrosecond);
  };
  const uint32_t sleeps = std::min(run.sleeps, kFieldLimit);
  const auto longest =
      static_cast<uint32_t>(std::min<uint64_t>(micros(run.longest_sleep), kFieldLimit));
  WriteEvent(kEventGpuWaitRun, static_cast<uint64_t>(run.run_start),
             static_cast<uint32_t>(micros(run.last_poll - run.run_start)),
             (sleeps << 16) | longest);
}

}  // namespace

void M11GpuWaitStep(vdk::PPCContext& /*ctx*/) {
  if (g_spin.Get()) return;
  GpuWaitRun& run = tls_run;
  const int64_t now = PerformanceCounter();
  if (now - run.last_poll > kRunGap) {
    if (run.sleeps > 0) ReportRun(run);
    run.hits = 0;
    run.run_start = now;
    run.sleeps = 0;
    run.longest_sleep = 0;
  }
  run.last_poll = now;
  if (++run.hits <= kFreePolls) return;

  ShortSleep();
  const int64_t after = PerformanceCounter();
  run.last_poll = after;
  ++run.sleeps;
  run.longest_sleep = std::max(run.longest_sleep, after - now);
  const uint64_t sleeps = g_sleep_count.fetch_add(1, std::memory_order_relaxed) + 1;
  if (std::has_single_bit(sleeps)) {
    VDK_LOG_INFO(vdk::AppLog(), "M11 gpu_wait mode=timed sleeps={}", sleeps);
  }
}

namespace testing {
void ResetGpuWait() {
  g_spin.Reset();
  tls_run = GpuWaitRun{0, 0, 0, 0, 0};
  g_sleep_count.store(0);
}
void SetGpuWaitSleep(void (*sleep)()) {
  g_sleep_override.store(sleep, std::memory_order_relaxed);
}
}  // namespace testing

}  // namespace tavo::hooks
