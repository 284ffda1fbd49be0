// Memory phase pushes and pops, ratios in one run: 10,000 PushMemoryPhase/PopMemoryPhase pairs
// against the same logic on host variables. The memory manager's channel selections and the
// renderer's channel setter are stand-ins on both sides (called through the function table by the
// guest side, directly by the host side), so the ratio is the cost of the phase code itself.
// - MemoryPhasePushPopSwitching: each pair pushes phase 1 from phase 0 and pops back (two phase
//   switches per pair).
// - MemoryPhasePushPopSamePhase: each pair pushes the current phase (no switch).
#include <cstdint>

#include <benchmark/benchmark.h>

#include <vdk/guest/guest.h>

#include "engine/game/game_api.h"
#include "engine/memory/memory_api.h"
#include "guest_pair_bench.h"
#include "render/core/core_api.h"

namespace {

namespace game = tavo::engine::game;
namespace memory = tavo::engine::memory;

constexpr uint32_t kPairs = 10000;

uint32_t g_selections = 0;
uint32_t g_render_channel = 0;

[[gnu::noinline]] void BenchSelect() { benchmark::DoNotOptimize(++g_selections); }
[[gnu::noinline]] uint32_t BenchPair0Id() { return 0; }
[[gnu::noinline]] uint32_t BenchPair1Id() { return 2; }
[[gnu::noinline]] void BenchRenderChannel(uint8_t channel) {
  g_render_channel = channel;
  benchmark::ClobberMemory();
}

// The phase logic on host variables.
struct HostPhases {
  uint32_t phase = 0;
  uint32_t depth = 0;
  uint32_t stack[16] = {};
  uint32_t overflows = 0;

  void Enter(uint32_t p) {
    phase = p;
    BenchSelect();
    BenchRenderChannel(static_cast<uint8_t>(p == 0 ? BenchPair0Id() : BenchPair1Id()));
  }
  void Set(uint32_t p) {
    p &= 0xFFFF;
    if (p == phase || p > 1) return;
    Enter(p);
  }
  [[gnu::noinline]] void Push(uint32_t p) {
    if (depth < 16) {
      stack[depth] = phase;
    } else {
      ++overflows;
    }
    ++depth;
    Set(p);
  }
  [[gnu::noinline]] void Pop() {
    if (depth == 0) return;
    --depth;
    if (depth < 16) Set(stack[depth]);
  }
};

void PushPopAgainstHost(benchmark::State& state, uint32_t pushed) {
  tavo::bench::GuestBenchEnvironment env;
  tavo::bench::TableOverrides overrides;
  overrides.Install(memory::kSelectChannelPair0.kAddress, vdk::guest::HostFunction<&BenchSelect>(),
                    vdk::guest::TypedHostFunction<&BenchSelect>());
  overrides.Install(memory::kSelectChannelPair1.kAddress, vdk::guest::HostFunction<&BenchSelect>(),
                    vdk::guest::TypedHostFunction<&BenchSelect>());
  overrides.Install(memory::kGetChannelPair0Id.kAddress, vdk::guest::HostFunction<&BenchPair0Id>(),
                    vdk::guest::TypedHostFunction<&BenchPair0Id>());
  overrides.Install(memory::kGetChannelPair1Id.kAddress, vdk::guest::HostFunction<&BenchPair1Id>(),
                    vdk::guest::TypedHostFunction<&BenchPair1Id>());
  overrides.Install(tavo::render::core::kSetRenderMemoryChannel.kAddress,
                    vdk::guest::HostFunction<&BenchRenderChannel>(),
                    vdk::guest::TypedHostFunction<&BenchRenderChannel>());
  tavo::bench::Put(0x82875DF8, 0);  // the current phase
  tavo::bench::Put(0x82875DFC, 0);  // the phase stack depth
  HostPhases host;
  tavo::bench::TimePair(
      state, kPairs,
      [&] {
        for (uint32_t n = 0; n < kPairs; ++n) {
          host.Push(pushed);
          host.Pop();
        }
        benchmark::DoNotOptimize(host.phase);
      },
      [&] {
        for (uint32_t n = 0; n < kPairs; ++n) {
          game::kPushMemoryPhase(pushed);
          game::kPopMemoryPhase();
        }
      },
      "host_ns", "guest_ns");
  if (tavo::bench::Get(0x82875DFC) != 0 || host.depth != 0) state.SkipWithError("unbalanced");
}

void MemoryPhasePushPopSwitching(benchmark::State& state) { PushPopAgainstHost(state, 1); }
BENCHMARK(MemoryPhasePushPopSwitching)->Iterations(200);

void MemoryPhasePushPopSamePhase(benchmark::State& state) { PushPopAgainstHost(state, 0); }
BENCHMARK(MemoryPhasePushPopSamePhase)->Iterations(200);

}  // namespace
