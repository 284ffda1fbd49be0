// The frame clock's tick: the clock stopwatch's ticks since the previous tick become whole
// milliseconds of game time, the fraction carried to the next tick so that the game time does not
// drift against the counter.
#include <vdk/guest/guest.h>
#include <vdk/guest/trap.h>
#include <vdk/ppc/integer.h>
#include <vdkruntime/kernel/exports_time.h>
#include <vdkruntime/trap.h>

#include "engine/game/game_api.h"
#include "engine/game/game_records.h"
#include "frontend/menus/menus_api.h"

namespace tavo::engine::game {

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
  if (ticks_per_ms == 0) [[unlikely]]
    vdk::guest::Trap(vdk::trap::kRegisterForm);
  const uint32_t ms = vdk::ppc::DivideWordUnsigned(ticks, ticks_per_ms);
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
