// The cinematic letterbox: start and stop requests, and the per-view step that moves the level
// between 100 (the full picture) and the floor and gives every scene view the band.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "engine/game/drawing/letterbox_records.h"
#include "engine/game/engine_state_records.h"
#include "engine/game/game_api.h"
#include "engine/game/game_records.h"

namespace tavo::engine::game {
namespace {

inline constexpr int32_t kSteadyRate = 1;

}  // namespace

// A nonzero rate starts the bars moving in from the full picture, unless they already move in at
// rate 1; 0 turns rate 1 into moving out (a letterbox started at another rate stays).
void StartLetterbox(uint32_t rate_word) {
  vdk::guest::Enter(kStartLetterbox);
  const auto rate = static_cast<int32_t>(rate_word);
  if (rate != 0) {
    if (*kLetterboxRate == kSteadyRate) return;
    *kLetterboxRate = rate;
    kLetterboxRectangle->x = 0;
    kLetterboxRectangle->y = 0;
    kLetterboxRectangle->width = kLetterboxFullLevel;
    kLetterboxRectangle->height = kLetterboxFullLevel;
    return;
  }
  if (*kLetterboxRate == kSteadyRate) *kLetterboxRate = kLetterboxMovingOut;
}
VDK_GUEST_FUNCTION(kStartLetterbox, StartLetterbox);

void LetterboxStep() {
  vdk::guest::Enter(kLetterboxStep);
  const int32_t rate = *kLetterboxRate;
  if (rate == 0) return;
  const int32_t level = kLetterboxRectangle->height;
  const uint32_t ms = *EngineStateField<vdk::be_u32>(offsetof(EngineStateBlock, smoothed_frame_ms));
  const double moved = static_cast<double>(level) -
                       kLetterboxStepFactor * static_cast<double>(ms) * static_cast<double>(rate);
  const int32_t floor = *kLetterboxFloor;
  int32_t next = vdk::ppc::ConvertToInt32TowardZero(moved);
  if (next < floor) next = floor;
  if (next > kLetterboxFullLevel) next = kLetterboxFullLevel;
  kLetterboxRectangle->height = next;
  int32_t bar = (kLetterboxFullLevel - next) / 2;
  const int32_t floor_bar = (kLetterboxFullLevel - floor) / 2;
  if (floor_bar < bar) bar = floor_bar;
  kLetterboxRectangle->y = bar;
  const uint32_t rectangle = kLetterboxRectangle.address();
  kSetViewSizeAndPosition(0, rectangle + offsetof(LetterboxRectangle, width), rectangle);
  if (*kLetterboxRate == kLetterboxMovingOut && kLetterboxRectangle->height == kLetterboxFullLevel)
    *kLetterboxRate = 0;
}
VDK_GUEST_FUNCTION(kLetterboxStep, LetterboxStep);

}  // namespace tavo::engine::game
