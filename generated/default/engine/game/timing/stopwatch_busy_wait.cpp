// The entry module's busy wait on a stopwatch of its own: the image's wait factor times the
// stopwatch's tick rate. The stopwatch is released afterwards, so repeated waits never use up
// the sixteen slots.
#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "engine/game/game_api.h"
#include "engine/game/game_records.h"
#include "engine/game/timing/stopwatch_records.h"
#include "image_constants.h"

namespace tavo::engine::game {

// The sound layer's hooks around the wait are empty and are not called.
void WaitStopwatchTicks() {
  vdk::guest::Enter(kWaitStopwatchTicks);
  const uint32_t timer = kCreateTimer(kTimerKindPerformanceCounter);
  if (timer == kTimerServiceFailed) return;
  {
    vdk::guest::StackLocal<vdk::be_u32> rate;
    kGetTimerTickRate(timer, rate.address());
    const float ticks = static_cast<float>(static_cast<uint32_t>(*rate)) * *image::kImageFloat539C;
    const uint32_t target = static_cast<uint32_t>(vdk::ppc::ConvertToInt64TowardZero(ticks));
    kStartTimer(timer);
    vdk::guest::StackLocal<TickCount> elapsed;
    // Once the count passes 2^32 ticks it is above every target, even one the low word alone
    // could never exceed; a stopwatch that can no longer be read ends the wait too.
    do {
      if (kGetTimerElapsed(timer, elapsed.address()) == kTimerServiceFailed) break;
    } while (!(static_cast<uint32_t>(elapsed->low) > target) && elapsed->high == 0u);
  }
  kDestroyTimer(timer);
}
VDK_GUEST_FUNCTION(kWaitStopwatchTicks, WaitStopwatchTicks);

}  // namespace tavo::engine::game
