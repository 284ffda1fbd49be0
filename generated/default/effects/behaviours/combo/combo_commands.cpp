// The combo window's commands: every spawn of id 28 or 29 sets the base fields, may re-lay the
// window out and change the slide duration, runs the action (reset, show, hide, suspend, resume),
// feeds the meter, adds the delta to the five-digit score and to the units wheel, and sets the
// combo level. Also the score reset and the handle accessors.
#include <cstdint>
#include <limits>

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

// The decimal digits of n, units first.
void DigitsOf(uint32_t n, int32_t (&digits)[kComboDigitCount]) {
  for (uint32_t k = 0; k < kComboDigitCount; ++k) {
    digits[k] = static_cast<int32_t>(n % 10);
    n /= 10;
  }
}

// Adds (sign 1) or subtracts (sign -1) the digits to the selector's score, with carry or borrow
// between the digits and none out of the top one. The sums wrap as the console's words do, whatever
// the digits hold.
void AddToScore(uint32_t s, const int32_t (&digits)[kComboDigitCount], int32_t sign) {
  uint32_t carry = 0;
  for (uint32_t k = 0; k < kComboDigitCount; ++k) {
    vdk::be_s32& digit = kComboScoreDigits[static_cast<int32_t>(kComboDigitCount * s + k)];
    const auto was = static_cast<uint32_t>(static_cast<int32_t>(digit));
    const auto added = static_cast<uint32_t>(digits[k]);
    int32_t value = 0;
    if (sign > 0) {
      value = static_cast<int32_t>(was + added + carry);
      carry = 0;
      if (value >= 10) {
        value -= 10;
        carry = 1;
      }
    } else {
      value = static_cast<int32_t>(was - added - carry);
      carry = 0;
      if (value < 0) {
        value = static_cast<int32_t>(static_cast<uint32_t>(value) + 10u);
        carry = 1;
      }
    }
    digit = value;
  }
}

// Row 1 moved at once: the duration becomes 0.0, the flag, the state and the row are set, and the
// label wobble starts with velocity.
void MoveRowAtOnce(uint32_t object, bool show) {
  const GuestPtr<ComboRowOffsets> rows = kComboRowOffsets;
  *kComboDuration = *image::kZero;
  if (show) {
    *kComboState = 2;
    rows->current.y = rows->shown.y;
    kComboFlags[1] = 1;
    Combo(object)->wobble_velocity = *image::kOne;
  } else {
    kComboFlags[1] = 0;
    *kComboState = 0;
    rows->current.y = rows->hidden.y;
    Combo(object)->wobble_velocity = *image::kMinusOne;
  }
}

bool AtOnce() {
  return *kComboDuration == *image::kMinusOne;
}

void Show(uint32_t object, uint32_t s) {
  if (s == 0) {
    kComboFlags[0] = 1;
    return;
  }
  if (*kComboState == 3) {
    if (AtOnce()) {
      MoveRowAtOnce(object, true);
    } else {
      *kComboState = 1;
      *kComboTimer = *kComboDuration - *kComboTimer;
    }
    return;
  }
  if (kComboFlags[1] != 0) return;
  if (AtOnce()) {
    MoveRowAtOnce(object, true);
  } else {
    *kComboState = 1;
  }
}

void Hide(uint32_t object, uint32_t s) {
  if (s == 0) {
    kComboFlags[0] = 0;
    return;
  }
  if (*kComboState == 1) {
    if (AtOnce()) {
      MoveRowAtOnce(object, false);
    } else {
      *kComboState = 3;
      *kComboTimer = *kComboDuration - *kComboTimer;
    }
    return;
  }
  if (kComboFlags[1] != 1) return;
  if (AtOnce()) {
    MoveRowAtOnce(object, false);
  } else {
    *kComboState = 3;
  }
}

void RunAction(uint32_t object, uint32_t s, float action) {
  if (action == *image::kOne) {
    ResetComboScore(object);
  } else if (action == *image::kZero) {
    Show(object, s);
  } else if (action == *image::kTwo) {
    Hide(object, s);
  } else if (action == *image::kImageFloat9398) {
    *kComboSuspended = *kComboSuspended == 1 ? 0 : 1;
  } else if (action == *image::kImageFloat9390) {
    *kComboSuspended = 0;
  }
}

// A non-zero delta feeds the selector's meter, capped at 1.0, and the roll rate.
void FeedMeter(uint32_t s, float x) {
  const auto i = static_cast<int32_t>(s);
  kComboScalarSum[i] = kComboScalarSum[i] + x;
  float meter = kComboMeter[i] + *image::kHalf;
  if (meter > *image::kOne) meter = *image::kOne;
  kComboMeter[i] = meter;
  kComboMeterPeak[i] = meter;
  kComboRollRate[i] = kComboScalarSum[i] / kComboMeterPeak[i];
}

// The delta's magnitude, truncated (low 32 bits of the 64-bit conversion), goes to +0x2C..+0x3C
// and into the score.
void AddDelta(uint32_t object, uint32_t s, float x) {
  const float zero = *image::kZero;
  if (!(x > zero) && !(x < zero)) return;
  const float magnitude = x > zero ? x : -x;
  const auto n = static_cast<uint32_t>(vdk::ppc::ConvertToInt64TowardZero(magnitude));
  int32_t digits[kComboDigitCount];
  DigitsOf(n, digits);
  for (uint32_t k = 0; k < kComboDigitCount; ++k)
    Combo(object)->delta_digits[k] = digits[k];
  AddToScore(s, digits, x > zero ? 1 : -1);
}

// The combo level from the meter: 1 with the first level's bounce frequency while a combo runs.
void SetLevel(uint32_t object, uint32_t s) {
  const GuestPtr<ComboScoreBehaviour> self = Combo(object);
  const int32_t f = kComboMeter[static_cast<int32_t>(s)] != *image::kZero ? 1 : 0;
  self->level = f;
  self->bounce_frequency = f == 1 ? *image::kOne / kComboBouncePeriods[1] : *image::kOne;
  const double period = static_cast<float>(kComboBouncePeriods[f]);
  self->scaled_bounce_period = static_cast<float>(period * *image::kImageDouble9278);
}

ComboCommand NoCommand() {
  ComboCommand none{};
  none.action = std::numeric_limits<float>::quiet_NaN();  // equal to no action code
  none.duration = *image::kZero;
  return none;
}

}  // namespace

uint32_t ComboSelectorOf(uint32_t object) {
  const uint32_t s = Combo(object)->selector;
  return s < kComboSelectorCount ? s : 0;
}

void ResetComboScore(uint32_t object) {
  vdk::guest::Enter(kResetComboScore);
  Combo(object)->ticker_whole = 0;
  const uint32_t s = ComboSelectorOf(object);
  for (uint32_t k = 0; k < kComboDigitCount; ++k) {
    const auto i = static_cast<int32_t>(kComboDigitCount * s + k);
    kComboScoreDigits[i] = 0;
    kComboRollDisplay[i] = *image::kZero;
    kComboRollPending[i] = *image::kZero;
  }
}
VDK_GUEST_FUNCTION(kResetComboScore, ResetComboScore);

uint32_t GetComboHandle(uint32_t index) {
  vdk::guest::Enter(kGetComboHandle);
  return kComboHandles[static_cast<int32_t>(index < kComboHandleCount ? index : 0)];
}
VDK_GUEST_FUNCTION(kGetComboHandle, GetComboHandle);

void AssignComboSelector(uint32_t object, uint32_t selector, uint32_t handle) {
  vdk::guest::Enter(kAssignComboSelector);
  const uint32_t s = selector < kComboSelectorCount ? selector : 0;
  Combo(object)->selector = s;
  kComboHandles[static_cast<int32_t>(s)] = handle;
}
VDK_GUEST_FUNCTION(kAssignComboSelector, AssignComboSelector);

void ApplyComboCommand(uint32_t object, uint32_t position, uint32_t second, uint32_t material,
                       float scalar) {
  vdk::guest::Enter(kApplyComboCommand);
  if (!HoldsBehaviourBytes(object, sizeof(ComboScoreBehaviour))) return;
  const GuestPtr<ComboScoreBehaviour> self = Combo(object);
  // A vector naming no guest memory (0 among others) reads as zeros: the window at the origin, no
  // new width.
  const GuestVector read = ReadVectorOrZero(position);
  Vector3 place{};
  place.x = read.x;
  place.y = read.y;
  place.z = read.z;
  self->base.finished = 0;
  self->base.position = place;
  self->base.scale = *image::kOne;
  self->base.material = material;
  self->base.start_time = *particles::kEffectTime;

  if (*particles::kEffectParameterActive != 0) {
    const auto params = particles::kEffectParameterBlock;
    for (int32_t k = 1; k < 4; ++k)
      kComboBounceAmplitude[k] = params[k - 1];
    kComboLevelThreshold[0] = params[4];
    kComboLevelThreshold[1] = params[5];
  }

  const uint32_t s = ComboSelectorOf(object);
  if (self->first_command != 0) {
    ResetComboScore(object);
    self->first_command = 0;
    kComboBounce[static_cast<int32_t>(s)] = *image::kZero;
  }

  const float width = place.z;
  if (width != *image::kZero && width != *kComboLayoutWidth) ComputeComboLayout(object, width);

  // A command naming no guest memory (0 among others) keeps the duration and runs no action (nor
  // the set-score one).
  const ComboCommand command = second != 0 && vdk::guest::Holds<ComboCommand>(second)
                                   ? vdk::guest::At<ComboCommand>(second)
                                   : NoCommand();
  // The host may turn the loaded duration into another one; the one it leaves is used.
  double duration = static_cast<float>(command.duration);
  {
    const uint32_t object_word = object;
    const uint32_t command_word = second;
    const double scalar_value = scalar;
    tavo::hooks::ComboTimedCloseTest(&object_word, &command_word, &duration, &scalar_value);
  }
  const float current = *kComboDuration;
  if (duration != *image::kZero && duration != current) {
    *kComboDuration = static_cast<float>(duration);
    *kComboDurationInverse = static_cast<float>(static_cast<float>(*image::kOne) / duration);
  }

  const float action = command.action;
  RunAction(object, s, action);

  const bool set_score = action == *image::kImageFloat5DCC;
  if (set_score) {
    for (uint32_t k = 0; k < kComboDigitCount; ++k)
      kComboScoreDigits[static_cast<int32_t>(kComboDigitCount * s + k)] = 0;
  } else if (scalar != *image::kZero) {
    FeedMeter(s, scalar);
  }
  AddDelta(object, s, scalar);
  if (!set_score) {
    const auto units = static_cast<int32_t>(kComboDigitCount * s);
    kComboRollPending[units] = kComboRollPending[units] + scalar;
  }
  SetLevel(object, s);
}
VDK_GUEST_FUNCTION(kApplyComboCommand, ApplyComboCommand);

}  // namespace tavo::effects::behaviours
