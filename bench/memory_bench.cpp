// Guest memory access against native access, each pair in one run:
//
// - LoadStore32: the same 32-bit load-modify-store loop over one buffer, with native-endian host
//   accesses and through the big-endian guest accessors. The buffer's guest address is hidden
//   from the compiler, so it cannot prove the addresses lie below the physical view.
// - RandomWalk: a walk of a linked list in random order whose nodes carry a few fields. The guest
//   nodes live in guest memory with big-endian guest pointers, walked once as typed guest code does
//   (GuestPtr and big-endian fields) and once as recompiled code does (Load/Store on addresses);
//   the native nodes are the same list in host memory with host pointers. Every step's address
//   comes from the previous node, as in real guest code. Argument: the node count (1024 nodes stay
//   in the first-level cache, 16384 in the second).
// - RandomWalkPaired: the native and the typed guest walk timed alternately in one benchmark, so
//   that both see the same machine; reports guest_ns, native_ns (per node) and their ratio.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <numeric>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include <vdk/guest/guest.h>
#include <vdk/ppc/memory.h>
#include <vdkruntime/guest_memory.h>
#include <vdkruntime/guest_thread.h>

namespace {

using vdk::GuestPtr;

constexpr uint32_t kBufferAddress = 0x40000000;
constexpr uint32_t kBufferBytes = 1 << 20;  // room for the largest walk
constexpr uint32_t kWords = 16 * 1024;  // 64 KB: the loop measures access, not the memory system

// The process's guest memory with the buffer committed (borrowed when another benchmark keeps
// one, since only one can exist), and a guest thread bound to the benchmark's thread for typed
// guest code.
class GuestEnvironment {
 public:
  GuestEnvironment() {
    memory_ = vdk::memory::GuestMemory::Active();
    if (memory_ == nullptr) {
      owned_ = vdk::memory::GuestMemory::Create();
      memory_ = owned_.get();
    }
    if (memory_ == nullptr || !memory_->Commit(kBufferAddress, kBufferBytes)) return;
    thread_ = vdk::runtime::GuestThread::Create(*memory_);
    if (thread_) thread_->Bind();
  }
  ~GuestEnvironment() {
    if (thread_) vdk::runtime::GuestThread::Unbind();
  }
  GuestEnvironment(const GuestEnvironment&) = delete;
  GuestEnvironment& operator=(const GuestEnvironment&) = delete;

  bool ok() const { return thread_ != nullptr; }
  uint8_t* base() const { return memory_->base(); }

 private:
  std::unique_ptr<vdk::memory::GuestMemory> owned_;
  vdk::memory::GuestMemory* memory_ = nullptr;
  std::unique_ptr<vdk::runtime::GuestThread> thread_;
};

// An address the compiler cannot see through.
uint32_t Opaque(uint32_t address) {
  benchmark::DoNotOptimize(address);
  return address;
}

void BM_NativeLoadStore32(benchmark::State& state) {
  GuestEnvironment env;
  if (!env.ok()) return state.SkipWithError("no guest memory");
  uint8_t* words = env.base() + Opaque(kBufferAddress);
  for (auto _ : state) {
    for (uint32_t i = 0; i < kWords; ++i) {
      uint32_t value;
      std::memcpy(&value, words + i * 4, sizeof value);
      value += i;
      std::memcpy(words + i * 4, &value, sizeof value);
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kWords);
}
BENCHMARK(BM_NativeLoadStore32);

void BM_GuestLoadStore32(benchmark::State& state) {
  GuestEnvironment env;
  if (!env.ok()) return state.SkipWithError("no guest memory");
  uint8_t* base = env.base();
  const uint32_t buffer = Opaque(kBufferAddress);
  for (auto _ : state) {
    for (uint32_t i = 0; i < kWords; ++i) {
      const uint32_t address = buffer + i * 4;
      vdk::mem::Store32(base, address, vdk::mem::Load32(base, address) + i);
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kWords);
}
BENCHMARK(BM_GuestLoadStore32);

// ---- Random-order walk ------------------------------------------------------------------------

struct GuestNode {
  vdk::be_ptr<GuestNode> next;
  vdk::be_u32 key;
  vdk::be_u16 weight;
  vdk::be_u16 visits;
  vdk::Pad<4> unused;
};
VDK_RECORD_SIZE(GuestNode, 16);
constexpr uint32_t kNextOffset = 0;
constexpr uint32_t kKeyOffset = 4;
constexpr uint32_t kWeightOffset = 8;
constexpr uint32_t kVisitsOffset = 10;

struct NativeNode {
  NativeNode* next;
  uint32_t key;
  uint16_t weight;
  uint16_t visits;
};
static_assert(sizeof(NativeNode) == sizeof(GuestNode));

// The same list twice: node i of each holds the same fields, and the nodes link in one random
// cycle through all of them.
class WalkLists {
 public:
  WalkLists(uint8_t* base, uint32_t count) : native_(count) {
    std::vector<uint32_t> order(count);
    std::iota(order.begin(), order.end(), 0u);
    std::shuffle(order.begin(), order.end(), std::mt19937(20240611));
    for (uint32_t i = 0; i < count; ++i) {
      const uint32_t at = order[i];
      const uint32_t next = order[(i + 1) % count];
      const uint32_t key = at * 2654435761u;
      const auto weight = static_cast<uint16_t>(at % 7 + 1);
      native_[at] = NativeNode{&native_[next], key, weight, 0};
      const uint32_t node = kBufferAddress + at * sizeof(GuestNode);
      vdk::mem::Store32(base, node + kNextOffset, kBufferAddress + next * sizeof(GuestNode));
      vdk::mem::Store32(base, node + kKeyOffset, key);
      vdk::mem::Store16(base, node + kWeightOffset, weight);
      vdk::mem::Store16(base, node + kVisitsOffset, 0);
    }
  }

  NativeNode* native_head() { return &native_[0]; }
  static uint32_t guest_head() { return Opaque(kBufferAddress); }

 private:
  std::vector<NativeNode> native_;
};

uint64_t WalkNative(NativeNode* node, uint32_t steps) {
  uint64_t sum = 0;
  for (uint32_t i = 0; i < steps; ++i) {
    sum += uint64_t{node->key} * node->weight;
    node->visits = static_cast<uint16_t>(node->visits + 1);
    node = node->next;
  }
  return sum;
}

// As typed guest code is written.
uint64_t WalkTyped(GuestPtr<GuestNode> node, uint32_t steps) {
  uint64_t sum = 0;
  for (uint32_t i = 0; i < steps; ++i) {
    sum += uint64_t{node->key} * node->weight;
    node->visits += 1;
    node = node->next;
  }
  return sum;
}

// As recompiled code is written: every field an address and an accessor.
uint64_t WalkRaw(uint8_t* base, uint32_t node, uint32_t steps) {
  uint64_t sum = 0;
  for (uint32_t i = 0; i < steps; ++i) {
    sum += uint64_t{vdk::mem::Load32(base, node + kKeyOffset)} *
           vdk::mem::Load16(base, node + kWeightOffset);
    vdk::mem::Store16(base, node + kVisitsOffset,
                      static_cast<uint16_t>(vdk::mem::Load16(base, node + kVisitsOffset) + 1));
    node = vdk::mem::Load32(base, node + kNextOffset);
  }
  return sum;
}

enum class Walk { kNative, kTyped, kRaw };

template <Walk kind>
void BM_RandomWalk(benchmark::State& state) {
  GuestEnvironment env;
  if (!env.ok()) return state.SkipWithError("no guest memory");
  const auto count = static_cast<uint32_t>(state.range(0));
  WalkLists lists(env.base(), count);
  for (auto _ : state) {
    if constexpr (kind == Walk::kNative) {
      benchmark::DoNotOptimize(WalkNative(lists.native_head(), count));
    } else if constexpr (kind == Walk::kTyped) {
      benchmark::DoNotOptimize(WalkTyped(GuestPtr<GuestNode>(lists.guest_head()), count));
    } else {
      benchmark::DoNotOptimize(WalkRaw(env.base(), lists.guest_head(), count));
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * count);
}
BENCHMARK(BM_RandomWalk<Walk::kNative>)->Arg(1024)->Arg(16384);
BENCHMARK(BM_RandomWalk<Walk::kTyped>)->Arg(1024)->Arg(16384);
BENCHMARK(BM_RandomWalk<Walk::kRaw>)->Arg(1024)->Arg(16384);

void BM_RandomWalkPaired(benchmark::State& state) {
  GuestEnvironment env;
  if (!env.ok()) return state.SkipWithError("no guest memory");
  const auto count = static_cast<uint32_t>(state.range(0));
  WalkLists lists(env.base(), count);
  using Clock = std::chrono::steady_clock;
  Clock::duration native{};
  Clock::duration guest{};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    benchmark::DoNotOptimize(WalkNative(lists.native_head(), count));
    const auto t1 = Clock::now();
    benchmark::DoNotOptimize(WalkTyped(GuestPtr<GuestNode>(lists.guest_head()), count));
    const auto t2 = Clock::now();
    native += t1 - t0;
    guest += t2 - t1;
  }
  const double nodes = static_cast<double>(state.iterations()) * count;
  const double native_ns = std::chrono::duration<double, std::nano>(native).count() / nodes;
  const double guest_ns = std::chrono::duration<double, std::nano>(guest).count() / nodes;
  state.counters["native_ns"] = native_ns;
  state.counters["guest_ns"] = guest_ns;
  state.counters["ratio"] = guest_ns / native_ns;
}
BENCHMARK(BM_RandomWalkPaired)->Arg(1024)->Arg(16384);

}  // namespace
