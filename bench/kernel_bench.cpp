// An uncontended console critical section (enter and leave on its guest record) against a host
// mutex's lock and unlock, the baseline, in the same run. Both are a pair of out-of-line calls
// around the same compiler barrier; the section's record is checked before and after timing, so
// the figure is that of real enters and leaves by the owner (not of refused calls).
//
// glibc takes and releases a mutex without atomic instructions while the process has one thread
// only, which the game never does; so both benchmarks run with a second (idle) host thread alive,
// and the mutex pays for the atomic operations a console critical section always does.
#include <future>
#include <memory>
#include <mutex>
#include <thread>

#include <benchmark/benchmark.h>
#include <sys/single_threaded.h>

#include <vdk/ppc/image.h>
#include <vdk/ppc/memory.h>
#include <vdkruntime/guest_memory.h>
#include <vdkruntime/guest_thread.h>
#include <vdkruntime/kernel/objects_critical_section.h>
#include <vdkruntime/kernel/threads.h>

namespace {

// A host thread that waits, doing nothing, while it lives.
class IdleHostThread {
 public:
  IdleHostThread() : thread_([done = done_.get_future()] { done.wait(); }) {}
  ~IdleHostThread() {
    done_.set_value();
    thread_.join();
  }
  IdleHostThread(const IdleHostThread&) = delete;
  IdleHostThread& operator=(const IdleHostThread&) = delete;

 private:
  std::promise<void> done_;
  std::thread thread_;
};

void BM_HostMutexLockUnlock(benchmark::State& state) {
  IdleHostThread second;
  if (__libc_single_threaded) return state.SkipWithError("the process still counts as one thread");
  std::mutex mutex;
  for (auto _ : state) {
    mutex.lock();
    benchmark::ClobberMemory();
    mutex.unlock();
  }
}
BENCHMARK(BM_HostMutexLockUnlock);

void BM_CriticalSectionEnterLeave(benchmark::State& state) {
  IdleHostThread second;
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
  for (auto _ : state) {
    vdk::kernel::EnterCriticalSection(kSection);
    benchmark::ClobberMemory();
    vdk::kernel::LeaveCriticalSection(kSection);
  }
  if (record.lock_count != -1 || record.owner != 0u) state.SkipWithError("section left held");
  thread.reset();
}
BENCHMARK(BM_CriticalSectionEnterLeave);

}  // namespace
