// The game clock around the frame clock's stopwatch: set-up, restart at a level start, stop,
// pause and resume, and the smoothed frame time.
#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdk/ppc/integer.h>
#include <vdkruntime/cvar/library_flags.h>
#include <vdkruntime/logging.h>

#include "engine/game/game_api.h"
#include "engine/game/game_records.h"
#include "engine/game/timing/frame_clock_records.h"
#include "engine/game/timing/stopwatch_records.h"
#include "frontend/menus/menus_api.h"
#include "frontend/menus/menus_records.h"
#include "render/collision/ticks_records.h"

namespace tavo::frontend::menus {
namespace {

namespace game = engine::game;

constexpr uint32_t kPerformanceCounterKind = 1;
constexpr uint32_t kMillisecondsPerSecond = 1000;

vdk::LogCategoryId ClockLog() {
  static const vdk::LogCategoryId id = vdk::RegisterLogCategory("game");
  return id;
}

// Ticks to whole milliseconds. The engine sets a nonzero rate before any level runs; a rate of 0
// (a counter slower than 1000 ticks a second) counts as 1 tick per millisecond, said once.
uint32_t TicksToMilliseconds(uint32_t ticks, uint32_t ticks_per_ms) {
  if (ticks_per_ms == 0) {
    if (*kZeroTickRateSaid == 0) {
      *kZeroTickRateSaid = 1;
      VDK_LOG_WARN(ClockLog(), "game clock: 0 ticks per millisecond; counted as 1");
    }
    ticks_per_ms = 1;
  }
  return vdk::ppc::DivideWordUnsigned(ticks, ticks_per_ms);
}

// True while the stopwatch's slot is still taken by a performance-counter stopwatch (a shutdown
// of the service frees every slot).
bool IsLiveClockStopwatch(uint32_t timer) {
  if (timer >= game::kTimerCount) return false;
  const game::TimerSlot& slot = game::kTimerTable->slots[timer];
  return slot.state != static_cast<uint16_t>(game::TimerState::kFree) &&
         slot.kind == game::kTimerKindPerformanceCounter;
}

}  // namespace

// Every boot runs this; the stopwatch an earlier call made is kept while it lives, so boots never
// use up the stopwatch service's slots.
void ClockInit() {
  vdk::guest::Enter(kClockInit);
  game::EngineStateBlock& state = *game::kEngineStateBlock;
  game::kInitTimers();
  const uint32_t made = *kClockStopwatchMade;
  uint32_t timer = made - 1;
  if (made == 0 || !IsLiveClockStopwatch(timer)) {
    timer = game::kCreateTimer(kPerformanceCounterKind);
    *kClockStopwatchMade = timer == game::kTimerServiceFailed ? 0u : timer + 1;
  }
  state.clock_stopwatch = static_cast<uint16_t>(timer);
  state.ticks_per_ms = game::kGetTickRateForKind(kPerformanceCounterKind) / kMillisecondsPerSecond;
}
VDK_GUEST_FUNCTION(kClockInit, ClockInit);

uint32_t UpdateFrameTime() {
  vdk::guest::Enter(kUpdateFrameTime);
  const game::EngineStateBlock& state = *game::kEngineStateBlock;
  const vdk::cvar::LibraryFlags& flags = vdk::cvar::Library();
  const float low_factor = static_cast<float>(flags.frame_time_low_factor.Get());
  const float high_factor = static_cast<float>(flags.frame_time_high_factor.Get());
  const float average_factor = static_cast<float>(flags.frame_time_average_factor.Get());

  const float scale = state.frame_time_scale;
  const float low = low_factor * scale;
  const float high = high_factor * low;
  const int32_t frame_ms = static_cast<int32_t>(static_cast<uint32_t>(state.last_frame_ms));
  int32_t sample;
  if (static_cast<float>(frame_ms) < low) {
    sample = vdk::ppc::ConvertToInt32TowardZero(low);
  } else {
    const int32_t upper = vdk::ppc::ConvertToInt32TowardZero(high);
    sample = frame_ms < upper ? frame_ms : upper;
  }

  // A write position outside the ring (never written so) restarts it rather than writing past.
  // The ring's five entries lie at one fixed address: they are read once into locals, the new
  // sample put in its place, and the sums taken from the locals.
  vdk::be_u32& index_word = *kFrameTimeIndex;
  vdk::be_u32& samples_word = *kFrameTimeSamples;
  vdk::be_f32* const ring = kFrameTimeHistory.get();
  float entries[kFrameTimeRingSize];
  for (uint32_t i = 0; i < kFrameTimeRingSize; ++i) entries[i] = ring[i];
  uint32_t index = index_word;
  if (index >= kFrameTimeRingSize) index = 0;
  entries[index] = static_cast<float>(sample);
  ring[index] = entries[index];
  const uint32_t samples = samples_word + 1;
  samples_word = samples;
  index_word = (index + 1 == kFrameTimeRingSize) ? 0u : index + 1;

  // The sums start from entry 0 rather than from 0 + entry 0: only the sign of a zero sum can
  // differ, and the truncation to an integer gives 0 for both.
  float result;
  if (samples >= kFrameTimeRingSize) {
    samples_word = kFrameTimeRingSize;
    float sum = entries[0];
    for (uint32_t i = 1; i < kFrameTimeRingSize; ++i) sum += entries[i];
    result = average_factor * sum;
  } else {
    // Entries 0 to n, entry n not written yet: the first frames average in one zero entry.
    float sum = entries[0];
    for (uint32_t i = 1; i <= samples; ++i) sum += entries[i];
    result = sum / static_cast<float>(samples + 1);
  }
  return static_cast<uint32_t>(vdk::ppc::ConvertToInt32TowardZero(result));
}
VDK_GUEST_FUNCTION(kUpdateFrameTime, UpdateFrameTime);

void ResetGameClock() {
  vdk::guest::Enter(kResetGameClock);
  game::EngineStateBlock& state = *game::kEngineStateBlock;
  const uint32_t timer = state.clock_stopwatch;
  game::kResetTimer(timer);
  game::kStartTimer(timer);
  vdk::guest::StackLocal<render::collision::TickCount> count;
  game::kGetTimerElapsed(timer, count.address());
  *game::kLastElapsedCount = *count;
  state.game_time_ms = TicksToMilliseconds(count->low, state.ticks_per_ms);
  state.smoothed_frame_ms = UpdateFrameTime();
  state.frame_counter = 1;
  state.frame_phase_counters[0] = 1;
  for (uint32_t p = 1; p < game::kPhaseCounterWords; ++p) state.frame_phase_counters[p] = 0;
}
VDK_GUEST_FUNCTION(kResetGameClock, ResetGameClock);

void StopGameClockTimer() {
  vdk::guest::Enter(kStopGameClockTimer);
  game::kStopTimer(game::kEngineStateBlock->clock_stopwatch);
}
VDK_GUEST_FUNCTION(kStopGameClockTimer, StopGameClockTimer);

void PauseGameClock() {
  vdk::guest::Enter(kPauseGameClock);
  game::EngineStateBlock& state = *game::kEngineStateBlock;
  vdk::guest::StackLocal<render::collision::TickCount> count;
  game::kGetTimerElapsed(state.clock_stopwatch, count.address());
  *game::kPausedElapsedCount = *count;
  const uint32_t since = count->low - game::kLastElapsedCount->low;
  state.paused_game_time_ms = state.game_time_ms + TicksToMilliseconds(since, state.ticks_per_ms);
  *kClockStampPaused = *kClockStampNow;
}
VDK_GUEST_FUNCTION(kPauseGameClock, PauseGameClock);

// The stopwatch continues from the paused count, so a pause never shows as one long frame.
void ResumeGameClock() {
  vdk::guest::Enter(kResumeGameClock);
  game::EngineStateBlock& state = *game::kEngineStateBlock;
  *game::kLastElapsedCount = *game::kPausedElapsedCount;
  state.game_time_ms = state.paused_game_time_ms;
  const uint32_t timer = state.clock_stopwatch;
  game::kHoldTimer(timer, game::kLastElapsedCount.address());
  game::kStartTimer(timer);
}
VDK_GUEST_FUNCTION(kResumeGameClock, ResumeGameClock);

}  // namespace tavo::frontend::menus
