// The C runtime's memcpy on guest memory against the host's memcpy: the same two committed guest
// buffers and the same sizes, once through vdk::crt::Memcpy (guest addresses, split checks, the
// current guest thread's memory) and once with std::memcpy on their host locations. Compare the
// bytes-per-second figures of each size.
#include <cstdint>
#include <cstring>
#include <memory>

#include <benchmark/benchmark.h>

#include <vdk/ppc/memory.h>
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/guest_memory.h>
#include <vdkruntime/guest_thread.h>

namespace {

constexpr uint32_t kSource = 0x50000000;
constexpr uint32_t kDestination = 0x51000000;
constexpr uint32_t kMaxBytes = 1u << 20;

// Guest memory with the two buffers and a bound guest thread. Borrows the process's guest memory
// when another benchmark keeps one (only one can exist).
class CrtEnvironment {
 public:
  CrtEnvironment() {
    memory_ = vdk::memory::GuestMemory::Active();
    if (memory_ == nullptr) {
      owned_ = vdk::memory::GuestMemory::Create();
      memory_ = owned_.get();
    }
    if (memory_ == nullptr) return;
    memory_->Commit(kSource, kMaxBytes);
    memory_->Commit(kDestination, kMaxBytes);
    thread_ = vdk::runtime::GuestThread::Create(*memory_);
    if (thread_ != nullptr) thread_->Bind();
  }
  ~CrtEnvironment() {
    if (thread_ != nullptr) vdk::runtime::GuestThread::Unbind();
  }
  CrtEnvironment(const CrtEnvironment&) = delete;
  CrtEnvironment& operator=(const CrtEnvironment&) = delete;

  bool ok() const { return thread_ != nullptr; }
  uint8_t* Host(uint32_t address) const { return vdk::mem::Host(memory_->base(), address); }

 private:
  std::unique_ptr<vdk::memory::GuestMemory> owned_;
  vdk::memory::GuestMemory* memory_;
  std::unique_ptr<vdk::runtime::GuestThread> thread_;
};

void BM_HostMemcpy(benchmark::State& state) {
  CrtEnvironment env;
  if (!env.ok()) return state.SkipWithError("no guest memory");
  const auto size = static_cast<size_t>(state.range(0));
  uint8_t* dst = env.Host(kDestination);
  const uint8_t* src = env.Host(kSource);
  for (auto _ : state) {
    std::memcpy(dst, src, size);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}
BENCHMARK(BM_HostMemcpy)->Arg(16)->Arg(256)->Arg(4096)->Arg(65536)->Arg(kMaxBytes);

void BM_GuestMemcpy(benchmark::State& state) {
  CrtEnvironment env;
  if (!env.ok()) return state.SkipWithError("no guest memory");
  const auto size = static_cast<uint32_t>(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(vdk::crt::Memcpy(kDestination, kSource, size));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}
BENCHMARK(BM_GuestMemcpy)->Arg(16)->Arg(256)->Arg(4096)->Arg(65536)->Arg(kMaxBytes);

}  // namespace
