// The frame clock's tick: the clock stopwatch's ticks since the previous tick become whole
// milliseconds of game time, the fraction carried to the next tick so that the game time does not
// drift against the counter.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/guest/trap.h>
#include <vdk/ppc/integer.h>
#include <vdkruntime/kernel/exports_time.h>
#include <vdkruntime/trap.h>

#include "engine/game/game_api.h"
#include "engine/game/game_records.h"
#include "engine/game/timing/frame_clock_records.h"
#include "engine/game/timing/stopwatch_records.h"
#include "frontend/menus/menus_api.h"

namespace tavo::engine::game {

namespace {

// ticks / rate for a rate other than 0, by one multiply with the rate's rounded-up reciprocal
// 2^64 / rate, which gives the exact quotient for every 32-bit count. The reciprocal is kept
// while the rate stays the same, so the tick does not wait on a division every frame.
uint32_t DivideByRate(uint32_t ticks, uint32_t rate) {
  thread_local uint32_t cached_rate = 0;
  thread_local uint64_t reciprocal = 0;
  if (rate != cached_rate) [[unlikely]] {
    cached_rate = rate;
    reciprocal = rate == 1 ? 0 : UINT64_MAX / rate + 1;
  }
  if (reciprocal == 0) [[unlikely]]
    return ticks;
  __extension__ using Wide = unsigned __int128;
  return static_cast<uint32_t>((static_cast<Wide>(reciprocal) * ticks) >> 64);
}

}  // namespace

void FrameClockTick() {
  vdk::guest::Enter(kFrameClockTick);
  EngineStateBlock& state = *kEngineStateBlock;

  // The local time, on the 60th tick and every 60 ticks after.
  vdk::be_u32& refresh_counter = *kLocalTimeRefreshCounter;
  const uint32_t refresh = refresh_counter + 1;
  refresh_counter = refresh;
  if (refresh >= kLocalTimeRefreshTicks) {
    vdk::kernel::GetLocalTime(kCurrentLocalTime);
    refresh_counter = 0;
  }

  state.frame_counter = state.frame_counter + 1;

  // The new count replaces the last one in place. Only the low words of the two counts take
  // part; 32-bit wrap-around gives the right delta while fewer than 2^32 ticks pass between two
  // ticks.
  const TickCount& last = *kLastElapsedCount;
  const uint32_t previous_low = last.low;
  kGetTimerElapsed(state.clock_stopwatch, kLastElapsedCount.address());
  const uint32_t delta = last.low - previous_low;

  vdk::be_u32& remainder = *kClockTickRemainder;
  const uint32_t ticks = remainder + delta;
  const uint32_t ticks_per_ms = state.ticks_per_ms;
  // A zero rate traps as the console's divide check does; the whole delta stays carried.
  uint32_t ms;
  if (ticks_per_ms == 0) [[unlikely]] {
    vdk::guest::Trap(vdk::trap::kRegisterForm);
    ms = vdk::ppc::DivideWordUnsigned(ticks, ticks_per_ms);
  } else {
    ms = DivideByRate(ticks, ticks_per_ms);
  }
  state.last_frame_ms = ms;
  remainder = ticks - ms * ticks_per_ms;
  state.game_time_ms = state.game_time_ms + ms;

  state.smoothed_frame_ms = frontend::menus::kUpdateFrameTime();

  vdk::be_u32& entropy = *kEntropyWord;
  entropy = 5 * (entropy + state.game_time_ms);

  for (uint32_t p = kFirstPhaseCounter; p < kPhaseCounterWords; ++p) {
    vdk::be_u32& counter = state.frame_phase_counters[p];
    counter = (counter == p - 1) ? 0u : counter + 1;
  }
}
VDK_GUEST_FUNCTION(kFrameClockTick, FrameClockTick);

uint32_t GetFrameCount() {
  vdk::guest::Enter(kGetFrameCount);
  return kEngineStateBlock->frame_counter;
}
VDK_GUEST_FUNCTION(kGetFrameCount, GetFrameCount);

}  // namespace tavo::engine::game
