// The frame timer and frame pacing: the end of a frame with its present, the wait for the next
// boundary of frame periods, the slowed-presentation window after a slow frame and the adaptive
// frame-skip count with its options.
#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/crt/convert.h>
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/trap.h>

#include "engine/game/game_api.h"
#include "render/core/core_api.h"
#include "render/core/core_records.h"
#include "render/core/frame/frame_internal.h"
#include "render/core/frame/frame_records.h"
#include "render/core/frame/renderer_globals.h"
#include "render/core/views/view_records.h"

namespace tavo::render::core {
namespace {

namespace game = engine::game;

constexpr uint32_t kPerformanceCounterKind = 1;

struct ElapsedTicks {
  uint32_t low;
  uint32_t high;
};

struct TimerCount {
  vdk::be_u32 low;
  vdk::be_u32 high;
};

// Returns the 64-bit elapsed count as two 32-bit halves. Callers that test high treat a nonzero
// value as an elapsed time too long for their 32-bit arithmetic.
ElapsedTicks ReadTimer(uint32_t timer) {
  vdk::guest::StackLocal<TimerCount> count;
  game::kGetTimerElapsed(timer, count.address());
  return {count->low, count->high};
}

uint32_t ReadTickRate(uint32_t timer) {
  vdk::guest::StackLocal<vdk::be_u32> rate;
  game::kGetTimerTickRate(timer, rate.address());
  return *rate;
}

void RestartTimer(uint32_t timer) {
  game::kResetTimer(timer);
  game::kStartTimer(timer);
}

uint32_t FrameTimer() { return kFramePacing->frame_timer_id; }

uint32_t TicksPerFrame() { return static_cast<uint32_t>(kRendererStart->ticks_per_frame.get()); }

// Whole periods of p ticks that e exceeds, counted as repeated subtraction while e > p does.
uint32_t PeriodsBeyond(uint32_t e, uint32_t p) {
  if (p == 0 || e <= p) return 0;
  // Subtracting 1 keeps an exact multiple in the lower period: with p = 100, e = 200 gives 1 and e
  // = 201 gives 2.
  return (e - 1) / p;
}

// True when the zero-terminated guest text equals the keyword (an empty keyword matches nothing).
bool MatchesKeyword(uint32_t text, uint32_t keyword) {
  if (vdk::guest::At<vdk::be_u8>(keyword) == 0) return false;
  return vdk::crt::Strcmp(text, keyword) == 0;
}

}  // namespace

void InitFrameTimer() {
  vdk::guest::Enter(kInitFrameTimer);
  const auto pacing = kFramePacing;
  // The stopwatch and its tick length are set up on the first call only; later calls just close
  // the slow window and restart the timer.
  if (pacing->frame_timer_created == 0) {
    const uint32_t timer = game::kCreateTimer(kPerformanceCounterKind);
    pacing->frame_timer_id = static_cast<uint16_t>(timer);
    pacing->frame_timer_created = 1;
    const uint32_t rate = ReadTickRate(FrameTimer());
    pacing->time_per_tick = kMillisecondsPerSecond / static_cast<float>(rate);
  }
  pacing->slow_frames_left = 0;
  pacing->slow_window_active = 0;
  RestartTimer(FrameTimer());
}
VDK_GUEST_FUNCTION(kInitFrameTimer, InitFrameTimer);

uint32_t EndFrameAndPresent() {
  vdk::guest::Enter(kEndFrameAndPresent);
  kFramePacing->frame_counter += 1;
  kViewGuards->view_table_busy = 1;
  FinishFrame();
  kViewGuards->view_table_busy = 0;
  // Restarting after FinishFrame makes the next frame's elapsed time count from the end of this
  // one.
  RestartTimer(FrameTimer());
  return 1;
}
VDK_GUEST_FUNCTION(kEndFrameAndPresent, EndFrameAndPresent);

// Sleeps until the deadline rather than polling the timer in a loop: each sleep lasts the ticks
// still missing, so the wait ends at the first reading at or past the deadline, as a poll would.
void WaitForFramePeriods(uint32_t n) {
  vdk::guest::Enter<"WaitForFramePeriods">();
  const uint32_t timer = FrameTimer();
  const ElapsedTicks e = ReadTimer(timer);
  // A zero reading, or one past 32 bits, gives no usable position within a period, so there is no
  // wait.
  if (e.high != 0 || e.low == 0) return;
  const uint32_t p = TicksPerFrame();
  if (p == 0) return;
  // r is how far the current period has run, so the wait ends on a period boundary. With p = 100,
  // e.low = 250 and n = 1, r is 50, the wait is 50 and the deadline is 300.
  const uint32_t r = e.low - (e.low / p) * p;
  const uint32_t wait = n * p - r;
  // The negated comparison also returns when the product is NaN, which a plain >= test would let
  // through.
  if (!(static_cast<float>(wait) * kFramePacing->time_per_tick < kLongestFrameWaitMs)) return;
  const uint32_t deadline = e.low + wait;
  const uint32_t rate = ReadTickRate(timer);
  const RenderClock& clock = CurrentRenderClock();
  for (;;) {
    const ElapsedTicks now = ReadTimer(timer);
    if (now.high != 0 || now.low >= deadline) return;
    clock.sleep_ticks(deadline - now.low, rate);
  }
}

uint32_t UpdateSlowFrameWindow(uint32_t period_flag) {
  vdk::guest::Enter<"UpdateSlowFrameWindow">();
  const ElapsedTicks e = ReadTimer(FrameTimer());
  if (e.high != 0) return 1;
  const uint32_t p = TicksPerFrame();
  uint32_t u = 0;
  if (p == 0) {
    vdk::guest::Trap(vdk::trap::kRegisterForm);  // the division's zero check
  } else {
    // With the flag set, a started period counts as whole; otherwise the time rounds to the
    // nearest period. For p = 100 and e.low = 140 that gives 2 with the flag and 1 without.
    u = (period_flag != 0 ? e.low + p : e.low + (p >> 1)) / p;
  }
  const auto pacing = kFramePacing;
  if (u >= 2 && u <= 5) {
    pacing->slow_window_active = 1;
    const int64_t rate = vdk::ppc::ConvertToInt64TowardZero(kRendererSettings->frame_rate);
    // Each reading of 2 to 5 periods reloads the full window: a frame_rate of 60 gives 900 frames.
    pacing->slow_frames_left = static_cast<uint32_t>(rate) * 15u;
    return 1;
  }
  // Only readings of exactly one period use up the window; 0 or more than 5 leave it as it is. The
  // call that takes the last frame still returns 2.
  if (pacing->slow_window_active == 0 || u != 1) return 1;
  pacing->slow_frames_left -= 1;
  if (pacing->slow_frames_left == 0) pacing->slow_window_active = 0;
  return 2;
}

uint32_t AdvanceFrameSkip(uint8_t mode) {
  vdk::guest::Enter<"AdvanceFrameSkip">();
  const auto pacing = kFramePacing;
  if (mode == kFrameSkipUseMode) mode = pacing->frame_skip_mode;
  if (mode == kFrameSkipOff) return 0;
  // The first call has no earlier interval to measure, so it only starts the timer and skips
  // nothing.
  if (pacing->frame_skip_timer_id == 0) {
    pacing->frame_skip_timer_id = static_cast<uint16_t>(game::kCreateTimer(kPerformanceCounterKind));
    RestartTimer(pacing->frame_skip_timer_id);
    return 0;
  }
  const uint32_t timer = pacing->frame_skip_timer_id;
  const uint32_t p = TicksPerFrame();
  if (mode == 0) {
    uint32_t c = pacing->frame_skip_count;
    const uint32_t e = ReadTimer(timer).low;
    // The count grows when the elapsed time exceeds c periods and shrinks when it falls below c -
    // 2 + percent / 100 periods. With c = 3 and percent = 50, it drops to 2 below 1.5 periods.
    // Requiring c > 1 keeps the unsigned subtraction of 200 from wrapping.
    if (e > c * p && c < kFrameSkipLargest) {
      c += 1;
    } else if (c > 1 && e * 100u < p * (c * 100u + pacing->frame_skip_percent - 200u)) {
      c -= 1;
    }
    pacing->frame_skip_count = static_cast<uint8_t>(c);
  }
  game::kStopTimer(timer);
  const uint32_t u = PeriodsBeyond(ReadTimer(timer).low, p);
  const uint32_t count = pacing->frame_skip_count;
  // The comparison keeps count - u from wrapping, so the result is at least 1 here. A count of 3
  // gives 3 for u = 1, and 1 for u = 3 or 4.
  const uint32_t result = count < u ? 1 : count - u + 1;
  RestartTimer(timer);
  return result;
}

void SetFrameSkipOptions(uint32_t keyword, uint32_t mode_text, uint32_t percent_text) {
  vdk::guest::Enter<"SetFrameSkipOptions">();
  const auto pacing = kFramePacing;
  if (MatchesKeyword(keyword, kFrameSkipOffKeyword)) {
    pacing->frame_skip_mode = kFrameSkipOff;
  } else if (MatchesKeyword(keyword, kFrameSkipModeKeyword)) {
    const int32_t m = vdk::crt::Atoi(mode_text);
    // A mode outside 0 to 7 leaves the previous one in place.
    if (m >= 0 && m <= kFrameSkipLargest) pacing->frame_skip_mode = static_cast<uint8_t>(m);
  }
  // The percentage is read whichever keyword matched, even if none did.
  const int32_t percent = vdk::crt::Atoi(percent_text);
  if (percent >= 0 && percent <= 100) pacing->frame_skip_percent = static_cast<uint8_t>(percent);
}

}  // namespace tavo::render::core
