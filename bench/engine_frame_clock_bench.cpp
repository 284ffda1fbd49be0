// The frame clock's tick with its stopwatch read, ratio in one run: FrameClockTick on the engine
// state block with the stopwatch service's GetTimerElapsed on a running stopwatch (the counter
// read answered by a stand-in that advances 75,000 ticks a read), the smoothing, entropy, phase
// counters and the local time every 60th tick as in the game, against the same logic on host
// variables.
#include <cstdint>

#include <benchmark/benchmark.h>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/cvar/library_flags.h>
#include <vdkruntime/kernel/time.h>

#include "engine/game/game_api.h"
#include "engine/game/game_records.h"
#include "engine/game/timing/frame_clock_records.h"
#include "engine/game/timing/stopwatch_records.h"
#include "frontend/menus/menus_records.h"
#include "guest_pair_bench.h"

namespace {

namespace game = tavo::engine::game;
using tavo::bench::GuestBenchEnvironment;
using tavo::bench::TableOverrides;

constexpr uint32_t kTicksPerPass = 1000;
constexpr uint32_t kTicksPerFrame = 75'000;
constexpr uint32_t kTicksPerMs = 50'000;

uint64_t guest_counter = 0;

void StandInReadCounter(uint32_t kind, uint32_t out) {
  if (kind != 1) return;
  guest_counter += kTicksPerFrame;
  vdk::guest::At<vdk::be_u32>(out) = static_cast<uint32_t>(guest_counter);
  vdk::guest::At<vdk::be_u32>(out + 4) = static_cast<uint32_t>(guest_counter >> 32);
}

// The clock's state on host variables, ticked by the same steps.
struct HostClock {
  // The stopwatch table: one running performance-counter stopwatch in slot 0.
  struct Stopwatch {
    uint16_t kind = 0;
    uint16_t state = 0;
    uint64_t start = 0;
    uint64_t stop = 0;
    uint64_t accumulated = 0;
  };
  Stopwatch stopwatches[16] = {{1, 2, 0, 0, 0}};
  uint16_t init_count = 1;
  uint16_t stopwatch = 0;
  uint64_t counter = 0;
  uint32_t refresh = 0;
  vdk::kernel::TimeFields local{};
  uint32_t frame_counter = 0;
  uint64_t last_count = 0;
  uint32_t remainder = 0;
  uint32_t ticks_per_ms = kTicksPerMs;
  uint32_t frame_ms = 0;
  uint32_t game_time = 0;
  uint32_t smoothed = 0;
  float scale = 0.016f;  // the engine's frame time, in seconds
  float ring[5] = {};
  uint32_t ring_index = 0;
  uint32_t samples = 0;
  uint32_t entropy = 0;
  uint32_t phases[16] = {};

  uint64_t ReadCounter(uint16_t kind) {
    if (kind == 1) counter += kTicksPerFrame;
    return counter;
  }
  // The elapsed count by the stopwatch's state, after the service's checks.
  uint32_t Elapsed(uint32_t id, uint64_t& out) {
    if (init_count == 0 || id >= 16 || stopwatches[id].state == 0 || stopwatches[id].kind > 1) {
      return 0x7FFF;
    }
    const Stopwatch& s = stopwatches[id];
    switch (s.state) {
      case 2:
        out = ReadCounter(s.kind) - s.start + s.accumulated;
        break;
      case 3:
        out = s.stop - s.start + s.accumulated;
        break;
      default:
        out = s.accumulated;
        break;
    }
    return 0;
  }

  uint32_t Smooth() {
    const auto& flags = vdk::cvar::Library();
    const float low = static_cast<float>(flags.frame_time_low_factor.Get()) * scale;
    const float high = static_cast<float>(flags.frame_time_high_factor.Get()) * low;
    const float average = static_cast<float>(flags.frame_time_average_factor.Get());
    const int32_t d = static_cast<int32_t>(frame_ms);
    int32_t c;
    if (static_cast<float>(d) < low) {
      c = vdk::ppc::ConvertToInt32TowardZero(low);
    } else {
      const int32_t h = vdk::ppc::ConvertToInt32TowardZero(high);
      c = d < h ? d : h;
    }
    if (ring_index >= 5) ring_index = 0;
    ring[ring_index] = static_cast<float>(c);
    ring_index = ring_index + 1 == 5 ? 0 : ring_index + 1;
    float result;
    if (++samples >= 5) {
      samples = 5;
      float sum = 0.0f;
      for (float v : ring) sum += v;
      result = average * sum;
    } else {
      float sum = 0.0f;
      for (uint32_t i = 0; i <= samples; ++i) sum += ring[i];
      result = sum / static_cast<float>(samples + 1);
    }
    return static_cast<uint32_t>(vdk::ppc::ConvertToInt32TowardZero(result));
  }

  void Tick() {
    if (++refresh >= 60) {
      local = vdk::kernel::TimeToFields(vdk::kernel::LocalSystemTime());
      refresh = 0;
    }
    ++frame_counter;
    const uint32_t previous_low = static_cast<uint32_t>(last_count);
    Elapsed(stopwatch, last_count);
    const uint32_t delta = static_cast<uint32_t>(last_count) - previous_low;
    const uint32_t ticks = remainder + delta;
    const uint32_t ms = ticks_per_ms == 0 ? 0 : ticks / ticks_per_ms;
    frame_ms = ms;
    remainder = ticks - ms * ticks_per_ms;
    game_time += ms;
    smoothed = Smooth();
    entropy = 5 * (entropy + game_time);
    for (uint32_t p = 2; p < 16; ++p) phases[p] = phases[p] == p - 1 ? 0 : phases[p] + 1;
  }
};

void BM_FrameClockTickVsHost(benchmark::State& state) {
  GuestBenchEnvironment env;
  TableOverrides overrides;
  overrides.Install(game::kReadCounter.kAddress, vdk::guest::HostFunction<&StandInReadCounter>(),
                    vdk::guest::TypedHostFunction<&StandInReadCounter>());
  // Stopwatch 0: the performance counter's kind, running since count 0.
  game::TimerSlot& slot = game::kTimerTable->slots[0];
  slot.kind = game::kTimerKindPerformanceCounter;
  slot.state = static_cast<uint16_t>(game::TimerState::kRunning);
  slot.start.low = 0;
  slot.start.high = 0;
  slot.accumulated.low = 0;
  slot.accumulated.high = 0;
  *game::kTimerInitCount = 1;
  // Both clocks start from zero: the clock's fields and globals and the counter.
  guest_counter = 0;
  game::EngineStateBlock& block = *game::kEngineStateBlock;
  block.frame_counter = 0;
  block.game_time_ms = 0;
  block.last_frame_ms = 0;
  for (uint32_t p = 0; p < game::kPhaseCounterWords; ++p) block.frame_phase_counters[p] = 0;
  *game::kLastElapsedCount = {};
  *game::kClockTickRemainder = 0;
  *game::kLocalTimeRefreshCounter = 0;
  *game::kEntropyWord = 0;
  *tavo::frontend::menus::kFrameTimeIndex = 0;
  *tavo::frontend::menus::kFrameTimeSamples = 0;
  for (int32_t i = 0; i < 5; ++i) tavo::frontend::menus::kFrameTimeHistory[i] = 0.0f;
  block.clock_stopwatch = 0;
  block.ticks_per_ms = kTicksPerMs;
  block.frame_time_scale = 0.016f;  // a 16 ms frame, in seconds
  HostClock host;
  tavo::bench::TimePair(
      state, kTicksPerPass,
      [&] {
        for (uint32_t i = 0; i < kTicksPerPass; ++i) host.Tick();
        benchmark::DoNotOptimize(host);
      },
      [&] {
        for (uint32_t i = 0; i < kTicksPerPass; ++i) game::kFrameClockTick();
      },
      "host_ns", "guest_ns");
  if (block.game_time_ms != host.game_time || block.smoothed_frame_ms != host.smoothed ||
      block.frame_phase_counters[15] != host.phases[15] || *game::kEntropyWord != host.entropy) {
    state.SkipWithError("the guest and host clocks differ");
  }
}
BENCHMARK(BM_FrameClockTickVsHost)->Unit(benchmark::kMicrosecond);

}  // namespace
