// The frame of a benchmark that runs the online framework with a live root: a second host thread
// (so glibc locks as in the game), the guest memory and heaps, the framework's process-wide state
// forgotten at the start and again at the end (before the memory goes), and the framework root of
// the calling thread's instance acquired. A benchmark makes one first and skips when it says why:
//   tavo::bench::OnlineRootBench framework;
//   if (const char* reason = framework.SkipReason()) return state.SkipWithError(reason);
#pragma once

#include <cstdint>
#include <optional>

#include "guest_pair_bench.h"
#include "idle_host_thread.h"
#include "online/client_proxies/client_proxies_endpoint_records.h"
#include "online/client_proxies/hosts/protocol_host_tables.h"
#include "online/connection_manager/framework/framework_root.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/state.h"

namespace tavo::bench {

class OnlineRootBench {
 public:
  explicit OnlineRootBench(uint32_t heap_size_mb = 256) {
    if (!IdleHostThread::Effective()) {
      reason_ = "the process still counts as one thread";
      return;
    }
    env_.emplace(heap_size_mb);
    tavo::online::foundation::ResetFrameworkState();
    if (tavo::online::connection_manager::AcquireFrameworkRoot() == 0) reason_ = "no framework root";
  }
  ~OnlineRootBench() {
    if (env_.has_value()) tavo::online::foundation::ResetFrameworkState();
  }
  OnlineRootBench(const OnlineRootBench&) = delete;
  OnlineRootBench& operator=(const OnlineRootBench&) = delete;

  // Why the benchmark cannot run (nullptr: it can).
  const char* SkipReason() const { return reason_; }

  // A framework object block (kept until the framework state is reset).
  static uint32_t Allocate(uint32_t size) {
    return tavo::online::core_runtime::FrameworkAllocate(
        size, tavo::online::core_runtime::AllocationCategory::kObject);
  }
  // A framework protocol host of instance 0 with no reply delegate, for local delivery.
  static uint32_t NewProtocolHost() {
    namespace cp = tavo::online::client_proxies;
    const uint32_t host = Allocate(sizeof(cp::FrameworkProtocolHostRecord));
    cp::ConstructFrameworkProtocolHost(host, 0);
    return host;
  }

 private:
  IdleHostThread second_;
  std::optional<GuestBenchEnvironment> env_;
  const char* reason_ = nullptr;
};

}  // namespace tavo::bench
