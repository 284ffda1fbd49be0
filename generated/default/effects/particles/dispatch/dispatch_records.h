// The effect dispatcher's own globals: its first-request flag and the schedule times of its
// rate-limited recipes (id 7's and the splash material are in particles_records.h).
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"

namespace tavo::effects::particles {

// 0 until the first effect request, then 1 for the rest of the run (the effect kinds' start-up
// runs once, on that request).
inline constexpr vdk::GuestPtr<vdk::be_u32> kSpawnEffectStarted{0x8288B450};

// The next emission times of the rate-limited recipes of ids 10, 26, 27 and 31, in that order
// (0.0: not yet scheduled). The level reset leaves them; it sets the reset flag instead.
struct RecipeScheduleTimes {
  vdk::be_f32 id10;
  vdk::be_f32 id26;
  vdk::be_f32 id27;
  vdk::be_f32 id31;
};
VDK_RECORD_SIZE(RecipeScheduleTimes, 16);
inline constexpr vdk::GuestPtr<RecipeScheduleTimes> kRecipeScheduleTimes{
    placed::kRecipeScheduleTimes.first};
static_assert(sizeof(RecipeScheduleTimes) <= placed::kRecipeScheduleTimes.size);

}  // namespace tavo::effects::particles
