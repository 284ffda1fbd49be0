// An uncontended console critical section (enter and leave on its guest record) against a host
// mutex's lock and unlock, the baseline, in the same run.
#include <memory>
#include <mutex>

#include <benchmark/benchmark.h>

#include <vdk/ppc/image.h>
#include <vdkruntime/guest_memory.h>
#include <vdkruntime/guest_thread.h>
#include <vdkruntime/kernel/objects_critical_section.h>
#include <vdkruntime/kernel/threads.h>

namespace {

void BM_HostMutexLockUnlock(benchmark::State& state) {
  std::mutex mutex;
  for (auto _ : state) {
    mutex.lock();
    benchmark::ClobberMemory();
    mutex.unlock();
  }
}
BENCHMARK(BM_HostMutexLockUnlock);

void BM_CriticalSectionEnterLeave(benchmark::State& state) {
  auto memory = vdk::memory::GuestMemory::Create();
  if (!memory || !memory->Commit(vdk::image::kImageBase, vdk::image::kImageSize)) {
    state.SkipWithError("no guest memory");
    return;
  }
  auto thread = vdk::runtime::GuestThread::Create(*memory);
  thread->Bind();
  constexpr uint32_t kSection = 0x82600000;
  vdk::kernel::InitializeCriticalSection(kSection);
  vdk::kernel::CurrentThreadId();  // the thread object exists before timing starts
  for (auto _ : state) {
    vdk::kernel::EnterCriticalSection(kSection);
    benchmark::ClobberMemory();
    vdk::kernel::LeaveCriticalSection(kSection);
  }
  thread.reset();
}
BENCHMARK(BM_CriticalSectionEnterLeave);

}  // namespace
