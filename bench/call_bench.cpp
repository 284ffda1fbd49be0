// What a call costs by each route against a direct typed C++ call (the baseline) in the same run:
// a typed call through the function table by guest address, and a register-convention call of
// the adapter's pointer. Counters: ns a call of each side, "ratio" route / direct.
#include <cstdint>
#include <memory>

#include <benchmark/benchmark.h>

#include <vdk/guest/guest.h>
#include <vdkruntime/function_table.h>
#include <vdkruntime/guest_memory.h>
#include <vdkruntime/guest_thread.h>

#include "guest_pair_bench.h"

namespace {

inline constexpr vdk::guest::Entry<0x82100000, uint32_t(uint32_t, uint32_t)> kCombine;

[[gnu::noinline]] uint32_t Combine(uint32_t a, uint32_t b) {
  vdk::guest::Enter(kCombine);
  return a * 3 + b;
}

// Guest memory with the function table and a guest thread bound to the benchmark's thread, for
// one benchmark. Borrows the process's guest memory when another benchmark keeps one (only one can
// exist), and otherwise creates one and drops it afterwards.
class GuestEnvironment {
 public:
  GuestEnvironment() {
    memory_ = vdk::memory::GuestMemory::Active();
    if (memory_ == nullptr) {
      owned_ = vdk::memory::GuestMemory::Create();
      memory_ = owned_.get();
    }
    memory_->Commit(vdk::image::kFunctionTableBase, vdk::image::kFunctionTableSize);
    thread_ = vdk::runtime::GuestThread::Create(*memory_);
    thread_->Bind();
    vdk::runtime::WriteFunctionTable(base(), kCombine.kAddress, vdk::guest::HostFunction<&Combine>(),
                                     vdk::guest::TypedHostFunction<&Combine>());
  }
  ~GuestEnvironment() {
    vdk::runtime::WriteFunctionTable(base(), kCombine.kAddress, nullptr);
    thread_.reset();
  }
  GuestEnvironment(const GuestEnvironment&) = delete;
  GuestEnvironment& operator=(const GuestEnvironment&) = delete;

  uint8_t* base() const { return memory_->base(); }
  vdk::PPCContext& ctx() const { return thread_->context(); }

 private:
  std::unique_ptr<vdk::memory::GuestMemory> owned_;
  vdk::memory::GuestMemory* memory_;
  std::unique_ptr<vdk::runtime::GuestThread> thread_;
};

constexpr uint32_t kCallsPerRun = 1000;

// The direct call's chain of results: each call's result is the next one's argument.
uint32_t DirectChain(uint32_t a) {
  for (uint32_t i = 0; i < kCallsPerRun; ++i) {
    benchmark::DoNotOptimize(a);
    a = Combine(a, 7);
  }
  return a;
}

// Each route against the direct call in one run, kCallsPerRun chained calls a side a round; both
// chains start at 1 and run as many calls, so their last values are equal.
template <typename Route>
void AgainstDirect(benchmark::State& state, Route route) {
  uint32_t direct = 1, routed = 1;
  tavo::bench::TimeComparedPair(
      state, kCallsPerRun, [&] { direct = DirectChain(direct); },
      [&] { routed = route(routed); }, [&] { return direct == routed; }, "direct_ns",
      "route_ns");
}

void BM_CallThroughTable(benchmark::State& state) {
  GuestEnvironment env;
  AgainstDirect(state, [](uint32_t a) {
    for (uint32_t i = 0; i < kCallsPerRun; ++i) {
      benchmark::DoNotOptimize(a);
      a = kCombine(a, 7);
    }
    return a;
  });
}
BENCHMARK(BM_CallThroughTable);

void BM_CallRegisterConvention(benchmark::State& state) {
  GuestEnvironment env;
  vdk::PPCContext& ctx = env.ctx();
  uint8_t* base = env.base();
  vdk::GuestFunction fn = vdk::runtime::ReadFunctionTable(base, kCombine.kAddress);
  benchmark::DoNotOptimize(fn);
  AgainstDirect(state, [&](uint32_t a) {
    for (uint32_t i = 0; i < kCallsPerRun; ++i) {
      benchmark::DoNotOptimize(a);
      ctx.r3.u64 = a;
      ctx.r4.u64 = 7;
      fn(ctx, base);
      a = ctx.r3.u32;
    }
    return a;
  });
}
BENCHMARK(BM_CallRegisterConvention);

}  // namespace
