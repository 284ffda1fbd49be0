// An uncontended console critical section (enter and leave on its guest record) against a host
// mutex's lock and unlock, the baseline, timed alternately in one run (TimePair): "ratio" is the
// section's time over the mutex's. Both are a pair of out-of-line calls around the same compiler
// barrier; the section's record is checked before and after timing, so the figure is that of real
// enters and leaves by the owner (not of refused calls). Both run with a second host thread alive
// (idle_host_thread.h), so that the mutex pays for the atomic operations a console critical section
// always does.
#include <memory>
#include <mutex>

#include <benchmark/benchmark.h>

#include <vdk/ppc/image.h>
#include <vdk/ppc/memory.h>
#include <vdkruntime/guest_memory.h>
#include <vdkruntime/guest_thread.h>
#include <vdkruntime/kernel/objects_critical_section.h>
#include <vdkruntime/kernel/threads.h>

#include "guest_pair_bench.h"
#include "idle_host_thread.h"

namespace {

constexpr int kPairs = 1000;  // enter-leave pairs per timed run of each side

void BM_CriticalSectionEnterLeave(benchmark::State& state) {
  tavo::bench::IdleHostThread second;
  if (!second.Effective()) return state.SkipWithError("the process still counts as one thread");
  auto memory = vdk::memory::GuestMemory::Create();
  if (!memory || !memory->Commit(vdk::image::kImageBase, vdk::image::kImageSize)) {
    state.SkipWithError("no guest memory");
    return;
  }
  auto thread = vdk::runtime::GuestThread::Create(*memory);
  thread->Bind();
  constexpr uint32_t kSection = 0x82600000;
  const auto& record = *reinterpret_cast<const vdk::kernel::CriticalSectionRecord*>(
      vdk::mem::Host(memory->base(), kSection));
  vdk::kernel::InitializeCriticalSection(kSection);
  // The thread object exists before timing starts, and an enter really takes the section.
  vdk::kernel::EnterCriticalSection(kSection);
  const bool entered = record.owner == vdk::kernel::CurrentThreadId() && record.recursion == 1 &&
                       record.lock_count == 0;
  vdk::kernel::LeaveCriticalSection(kSection);
  if (!entered || record.lock_count != -1) return state.SkipWithError("section not entered");
  std::mutex mutex;
  tavo::bench::TimePair(
      state, kPairs,
      [&] {
        for (int i = 0; i < kPairs; ++i) {
          mutex.lock();
          benchmark::ClobberMemory();
          mutex.unlock();
        }
      },
      [] {
        for (int i = 0; i < kPairs; ++i) {
          vdk::kernel::EnterCriticalSection(kSection);
          benchmark::ClobberMemory();
          vdk::kernel::LeaveCriticalSection(kSection);
        }
      },
      "mutex_ns", "section_ns");
  if (record.lock_count != -1 || record.owner != 0u) state.SkipWithError("section left held");
  thread.reset();
}
BENCHMARK(BM_CriticalSectionEnterLeave);

}  // namespace
