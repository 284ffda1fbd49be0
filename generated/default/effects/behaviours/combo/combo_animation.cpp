// The combo window's frame (slot 3): number 1's row slides, the selector's meter drains while the
// digit wheels roll towards the score like an odometer, the level rises with the chain time, the
// row bounces, and at level 3 number 1's label blinks over a backdrop with a pulsing margin. The
// host's diagnostic hook runs once the suspension test has passed.
#include <cmath>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "effects/behaviours/base/plumbing_api.h"
#include "effects/behaviours/combo/combo_api.h"
#include "effects/behaviours/combo/combo_internal.h"
#include "effects/behaviours/combo/combo_records.h"
#include "effects/behaviours/vectors/vectors_api.h"
#include "effects/particles/particles_records.h"
#include "hooks/combo_window.h"
#include "image_constants.h"

namespace tavo::effects::behaviours {
namespace {

using vdk::GuestPtr;
using vdk::ppc::MultiplyAddSingle;
using vdk::ppc::NegativeMultiplySubtractSingle;

float F(const vdk::be_f32& value) {
  return value;
}

// v truncated toward zero to 64 bits, the low word kept.
int32_t TruncLow(float v) {
  return static_cast<int32_t>(static_cast<uint32_t>(vdk::ppc::ConvertToInt64TowardZero(v)));
}

// The cosine of step j: the sine table's entry (128 - j) mod 512 (0.0 while no table is named).
float CosineStep(int32_t j) { return EffectSineEntry(128u - static_cast<uint32_t>(j)); }

// Number 1's row: the timed slides 1 -> 2 and 3 -> 0.
void SlideRow() {
  const int32_t state = *kComboState;
  if (state != 1 && state != 3) {
    *kComboTimer = *image::kZero;
    return;
  }
  float timer = *kComboTimer + *particles::kEffectFrameDelta;
  *kComboTimer = timer;
  const float duration = *kComboDuration;
  if (!(timer < duration)) {
    timer = duration;
    *kComboTimer = timer;
    if (state == 1) {
      *kComboState = 2;
    } else {
      *kComboState = 0;
      kComboFlags[1] = 0;
    }
  }
  const GuestPtr<ComboRowOffsets> rows = kComboRowOffsets;
  const float from = state == 1 ? F(rows->hidden.y) : F(rows->shown.y);
  const float to = state == 1 ? F(rows->shown.y) : F(rows->hidden.y);
  const float p = *kComboDurationInverse * timer;
  const float rest = *image::kOne - p;
  rows->current.y = static_cast<float>(MultiplyAddSingle(rest, from, p * to));
}

// The wheels of one selector roll by q (up when positive, down when negative): each wheel rolls
// at most as far as every wheel below it and wraps past 9 (up) or below 0 (down) only once per
// whole step of the ticker, its carry going to the next wheel.
void RollWheels(GuestPtr<ComboScoreBehaviour> self, uint32_t s, float q) {
  const bool up = q > *image::kZero;
  const int32_t whole = self->ticker_whole;
  const bool may_wrap = up ? whole != self->up_wrap_ticker : whole != self->down_wrap_ticker;
  const float wrap = *image::kImageFloat91D4;
  bool wrapped = false;
  float carry = *image::kZero;
  for (uint32_t k = 0; k < kComboDigitCount; ++k) {
    const auto i = static_cast<int32_t>(kComboDigitCount * s + k);
    float pending = kComboRollPending[i];
    float shown = kComboRollDisplay[i];
    if (k >= 1) pending = up ? pending + carry : pending - carry;
    if (up ? pending < q : pending > q) q = pending;
    pending = pending - q;
    shown = shown + q;
    carry = *image::kZero;
    if (up && shown > *image::kImageFloat9D88 && may_wrap) {
      const float scaled = (shown + *image::kOne) * *image::kImageFloat56A4;
      const auto n = static_cast<float>(TruncLow(scaled));
      shown = static_cast<float>(NegativeMultiplySubtractSingle(n, wrap, shown));
      carry = n;
      wrapped = true;
    } else if (!up && shown < *image::kZero && may_wrap) {
      const float scaled = (wrap - shown) * *image::kImageFloat56A4;
      const auto n = static_cast<float>(TruncLow(scaled));
      shown = static_cast<float>(MultiplyAddSingle(n, wrap, shown));
      carry = n;
      wrapped = true;
    }
    kComboRollPending[i] = pending;
    kComboRollDisplay[i] = shown;
  }
  if (!wrapped) return;
  if (up) {
    self->up_wrap_ticker = whole;
  } else {
    self->down_wrap_ticker = whole;
  }
}

// The meter drains by the frame; the combo ends when it is used up (the wheels then show the
// score), else the wheels roll. False when the meter was idle.
bool DrainMeter(GuestPtr<ComboScoreBehaviour> self, uint32_t s) {
  const auto i = static_cast<int32_t>(s);
  const float dt = *particles::kEffectFrameDelta;
  float meter = kComboMeter[i];
  if (meter == *image::kZero) {
    self->level = 0;
    kComboBounce[i] = *image::kZero;
    if (kComboMeter[1 - i] == *image::kZero) *kComboChainTime = *image::kZero;
    if (s == 1) {
      *kComboLabelIndex = 1;
      *kComboLabelBlinkTimer = *image::kZero;
    }
    return false;
  }
  meter = meter - dt;
  kComboMeter[i] = meter;
  if (!(meter > *image::kZero)) {
    kComboMeter[i] = *image::kZero;
    kComboScalarSum[i] = *image::kZero;
    kComboRollRate[i] = *image::kZero;
    for (uint32_t k = 0; k < kComboDigitCount; ++k) {
      const auto d = static_cast<int32_t>(kComboDigitCount * s + k);
      kComboRollPending[d] = *image::kZero;
      kComboRollDisplay[d] = static_cast<float>(static_cast<int32_t>(kComboScoreDigits[d]));
    }
    kComboBounce[i] = *image::kZero;
    return true;
  }
  const float q = kComboRollRate[i] * dt;
  kComboScalarSum[i] = kComboScalarSum[i] - q;
  const float ticker = self->ticker + q;
  self->ticker = ticker;
  self->ticker_whole = TruncLow(ticker);
  if (q > *image::kZero || q < *image::kZero) RollWheels(self, s, q);
  return true;
}

// The level rises past the two chain-time thresholds; the row bounces with the level's period.
void LevelAndBounce(GuestPtr<ComboScoreBehaviour> self, uint32_t s) {
  const float chain = *kComboChainTime;
  if (chain > kComboLevelThreshold[0]) self->level = 2;
  if (chain > kComboLevelThreshold[1]) self->level = 3;
  *kComboChainTime = chain + *particles::kEffectFrameDelta;

  // A level beyond the tables' four entries reads the last one.
  const uint32_t level = static_cast<uint32_t>(static_cast<int32_t>(self->level));
  const auto l = static_cast<int32_t>(level < kComboLevelCount ? level : kComboLevelCount - 1);
  const float meter = kComboMeter[static_cast<int32_t>(s)];
  const float frequency = self->bounce_frequency;
  const auto whole = static_cast<float>(TruncLow(meter * frequency));
  const float rest =
      static_cast<float>(NegativeMultiplySubtractSingle(whole, kComboBouncePeriods[l], meter));
  const float phase = rest * frequency;
  const int32_t j = vdk::ppc::ConvertToInt32TowardZero(phase * *image::kImageFloatFA98);
  kComboBounce[static_cast<int32_t>(s)] = CosineStep(j) * kComboBounceAmplitude[l];
}

// Level 3 on selector 1: the label blinks, the backdrop's margin pulses.
void BlinkAndBackdrop(GuestPtr<ComboScoreBehaviour> self) {
  const float dt = *particles::kEffectFrameDelta;
  const float period = *image::kImageFloat56A4;
  if (!(*kComboLabelBlinkTimer < period)) {
    *kComboLabelBlinkTimer = *kComboLabelBlinkTimer - period;
    *kComboLabelIndex = *kComboLabelIndex ^ 3;
  }
  *kComboLabelBlinkTimer = *kComboLabelBlinkTimer + dt;
  const float phase = static_cast<float>(MultiplyAddSingle(dt, *image::kTwo, *kComboBackdropPhase));
  *kComboBackdropPhase = phase;
  const int32_t j =
      vdk::ppc::ConvertToInt32TowardZero(phase * *image::kImageFloat91D4 * *image::kImageFloatFA98);
  const float margin = CosineStep(j) * *kComboBackdropMargin;
  const float w = std::fabs(margin);
  const float x = self->base.position.x;
  const float y = self->base.position.y;
  const GuestPtr<ComboScreenRect> rect = kComboBackdropRect;
  rect->left = x - w;
  rect->top = y - w;
  rect->right = (x + *kComboPanelWidth) + w;
  rect->bottom = ((y + kComboLabelSize->y) + kComboRowOffsets->current.y) + w;
}

// Selector 1's label wobble: the velocity joins the row's bounce and turns back, decaying.
void Wobble(GuestPtr<ComboScoreBehaviour> self) {
  const float velocity = self->wobble_velocity;
  kComboBounce[1] = kComboBounce[1] + velocity;
  self->wobble_velocity = static_cast<float>(-(double{velocity} * *kComboWobbleDecay));
}

}  // namespace

void UpdateComboScore(uint32_t object) {
  vdk::guest::Enter(kUpdateComboScore);
  if (*kComboSuspended != 0 || !HoldsBehaviourBytes(object, sizeof(ComboScoreBehaviour))) return;
  {
    const uint32_t object_word = object;
    tavo::hooks::ComboDiagnostic(&object_word);
  }
  const GuestPtr<ComboScoreBehaviour> self = Combo(object);
  const uint32_t s = ComboSelectorOf(object);
  if (s == 1) SlideRow();
  if (DrainMeter(self, s)) {
    LevelAndBounce(self, s);
    if (s == 1 && static_cast<uint32_t>(static_cast<int32_t>(self->level)) >= 3)
      BlinkAndBackdrop(self);
  }
  if (s == 1) Wobble(self);
}
VDK_GUEST_FUNCTION(kUpdateComboScore, UpdateComboScore);

}  // namespace tavo::effects::behaviours
