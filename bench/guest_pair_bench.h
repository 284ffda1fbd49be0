// Helpers of the benchmarks that time guest functions against native baselines: guest memory
// with the image region and the function table filled from the registry (typed functions with
// their typed faces, as in the game), a process heap when
// asked for, and a bound guest thread; and the alternate timing of two bodies in one benchmark
// (both see the same machine).
#pragma once

#include <time.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include <vdk/guest/guest.h>
#include <vdk/ppc/image.h>
#include <vdkruntime/function_table.h>
#include <vdkruntime/graphics/device.h>
#include <vdkruntime/guest_memory.h>
#include <vdkruntime/guest_thread.h>
#include <vdkruntime/heap/process_heap.h>

namespace tavo::bench {

// Big-endian words and floats of guest memory, for planting scenes and reading results.
inline void Put(uint32_t a, uint32_t x) {
  vdk::guest::At<vdk::be_u32>(a) = x;
}
inline void PutF(uint32_t a, float x) {
  vdk::guest::At<vdk::be_f32>(a) = x;
}
inline uint32_t Get(uint32_t a) {
  return vdk::guest::At<vdk::be_u32>(a);
}
inline float GetF(uint32_t a) {
  return vdk::guest::At<vdk::be_f32>(a);
}

// The graphics device the benchmarks draw into, recording nothing, made from a zero-filled
// 124-byte parameter block at params (the device word written at out); 0 when none was made.
inline uint32_t CreateNullDevice(uint32_t params, uint32_t out) {
  for (uint32_t offset = 0; offset < 124; offset += 4)
    Put(params + offset, 0);
  if (vdk::graphics::CreateDevice(0, 1, 0, 1, params, out) != 0) return 0;
  const uint32_t device = Get(out);
  vdk::graphics::SetRecording(device, false);
  return device;
}

// Guest memory of one benchmark run, made fresh and dropped at its end, so that no guest state
// (game globals, heap blocks, pools, planted words) of one benchmark reaches another. Only one
// guest memory can exist at a time: one still active when an environment is made was kept by an
// earlier benchmark, whose state the new one would run on, so the run stops there and says so.
class GuestBenchEnvironment {
 public:
  // heap_size_mb 0: no process heap. The heaps made here are shut down with the environment.
  explicit GuestBenchEnvironment(uint32_t heap_size_mb = 0, uint32_t physical_size_mb = 1) {
    if (vdk::memory::GuestMemory::Active() != nullptr || vdk::heap::ProcessHeap() != nullptr) {
      std::fprintf(stderr,
                   "guest benchmark environment: a guest memory or process heap of an earlier "
                   "benchmark is still alive; each benchmark must end its own\n");
      std::abort();
    }
    owned_ = vdk::memory::GuestMemory::Create();
    memory_ = owned_.get();
    memory_->Commit(vdk::image::kImageBase, vdk::image::kImageSize);
    memory_->Commit(vdk::image::kFunctionTableBase, vdk::image::kFunctionTableSize);
    if (heap_size_mb != 0) {
      owns_heaps_ = vdk::heap::InitProcessHeaps(
          *memory_, {.heap_size_mb = heap_size_mb, .physical_size_mb = physical_size_mb});
    }
    thread_ = vdk::runtime::GuestThread::Create(*memory_);
    thread_->Bind();
    vdk::guest::Registry::Global().Install(memory_->base());
  }
  ~GuestBenchEnvironment() {
    vdk::runtime::GuestThread::Unbind();
    thread_.reset();
    if (owns_heaps_) vdk::heap::ShutdownProcessHeaps();
  }
  GuestBenchEnvironment(const GuestBenchEnvironment&) = delete;
  GuestBenchEnvironment& operator=(const GuestBenchEnvironment&) = delete;

  uint8_t* base() const { return memory_->base(); }
  vdk::PPCContext& ctx() const { return thread_->context(); }

 private:
  std::unique_ptr<vdk::memory::GuestMemory> owned_;
  vdk::memory::GuestMemory* memory_;
  std::unique_ptr<vdk::runtime::GuestThread> thread_;
  bool owns_heaps_ = false;
};

// Function-table entries a benchmark replaces with its stand-ins, put back as they were (latest
// first) when it ends.
class TableOverrides {
 public:
  TableOverrides() = default;
  ~TableOverrides() {
    uint8_t* base = vdk::memory::GuestMemory::Active()->base();
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
      vdk::runtime::WriteFunctionTable(base, it->first, it->second);
  }
  TableOverrides(const TableOverrides&) = delete;
  TableOverrides& operator=(const TableOverrides&) = delete;

  void Install(uint32_t address, vdk::GuestFunction fn, vdk::runtime::TypedFunction typed) {
    uint8_t* base = vdk::memory::GuestMemory::Active()->base();
    saved_.emplace_back(address, vdk::runtime::ReadFunctionTable(base, address));
    vdk::runtime::WriteFunctionTable(base, address, fn, typed);
  }

 private:
  std::vector<std::pair<uint32_t, vdk::GuestFunction>> saved_;
};

inline void NoReset() {}

// CPU time of the calling thread, in ns: what a side costs, whatever else the machine runs.
inline int64_t ThreadCpuNs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

// The cost of one reading of the thread's clock (the least of many back-to-back pairs), taken off
// each timed run so that short runs are not measured as the clock's own cost.
inline int64_t ThreadClockCostNs() {
  static const int64_t cost = [] {
    int64_t least = INT64_MAX;
    for (int i = 0; i < 1000; ++i) {
      const int64_t t0 = ThreadCpuNs();
      const int64_t t1 = ThreadCpuNs();
      least = std::min(least, t1 - t0);
    }
    return least;
  }();
  return cost;
}

// Pairs whose two sides gave different results in this run; the benchmark program exits with a
// failure when any did (bench_main.cpp).
inline int& DifferingPairs() {
  static int count = 0;
  return count;
}

// Marks the pair's figures void: its sides did not compute the same thing.
inline void FailPair(benchmark::State& state, const char* why) {
  ++DifferingPairs();
  std::fprintf(stderr, "a benchmark pair's two sides differ: %s\n", why);
  state.SkipWithError("the two sides' results differ");
}

// Runs first and second in alternating rounds, each once per iteration (once more before
// timing), timed by the thread's CPU time; the counters a and b are their ns per operation (ops
// operations per run) and "ratio" is b / a. reset_first and reset_second, when given, run untimed
// after each run of their side.
template <typename First, typename Second, typename ResetFirst = void (*)(),
          typename ResetSecond = void (*)()>
void TimePair(benchmark::State& state, double ops, First first, Second second, const char* a,
              const char* b, ResetFirst reset_first = &NoReset,
              ResetSecond reset_second = &NoReset) {
  const int64_t clock_cost = ThreadClockCostNs();
  int64_t ta = 0, tb = 0;
  first();
  reset_first();
  second();
  reset_second();
  for (auto _ : state) {
    const int64_t t0 = ThreadCpuNs();
    first();
    const int64_t t1 = ThreadCpuNs();
    reset_first();
    const int64_t t2 = ThreadCpuNs();
    second();
    const int64_t t3 = ThreadCpuNs();
    reset_second();
    ta += std::max<int64_t>(t1 - t0 - clock_cost, 0);
    tb += std::max<int64_t>(t3 - t2 - clock_cost, 0);
  }
  const double total = static_cast<double>(state.iterations()) * ops;
  const double a_ns = static_cast<double>(ta) / total;
  const double b_ns = static_cast<double>(tb) / total;
  state.counters[a] = a_ns;
  state.counters[b] = b_ns;
  state.counters["ratio"] = a_ns > 0 ? b_ns / a_ns : 0.0;
}

// TimePair, then same(): true when the two sides' last results agree (equal bytes, digests or
// counts). A difference voids the figures and fails the run.
template <typename First, typename Second, typename Same, typename ResetFirst = void (*)(),
          typename ResetSecond = void (*)()>
void TimeComparedPair(benchmark::State& state, double ops, First first, Second second, Same same,
                      const char* a, const char* b, ResetFirst reset_first = &NoReset,
                      ResetSecond reset_second = &NoReset) {
  TimePair(state, ops, first, second, a, b, reset_first, reset_second);
  if (!same()) FailPair(state, "results");
}

}  // namespace tavo::bench
