// Rumble evaluation: each effect's envelope at the current time, their sum as one motor level
// sent to the device's pad, and the mute word.
#include <vdk/guest/frame.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/input/input_exports.h>

#include "script/input/input_api.h"
#include "script/input/rumble_api.h"

namespace tavo::script::input {

namespace {

constexpr uint32_t kMaxMotorLevel = 255;

// Steps every evaluation shares: a start at or after `now` (one not prepared) moves to `now`;
// then whether the effect is playing at all.
bool IsPlaying(EffectRecord& effect, uint32_t now) {
  uint32_t start = effect.start;
  if (start >= now && start != kNotStarted) {
    effect.start = now;
    start = now;
  }
  if (start == 0 || start == kNotStarted) return false;
  const uint32_t end = effect.end;
  return end != 0 && end > now;
}

// The phase bounds on the caller's clock (32-bit sums).
uint32_t AttackEnd(const EffectRecord& effect) {
  return effect.start + effect.attack;
}
uint32_t SustainEnd(const EffectRecord& effect) {
  return AttackEnd(effect) + static_cast<uint32_t>(int32_t{effect.sustain});
}

EffectPhase PhaseAt(const EffectRecord& effect, uint32_t now) {
  if (now <= AttackEnd(effect)) return kAttackPhase;
  if (effect.sustain < 0 || now <= SustainEnd(effect)) return kSustainPhase;
  return kReleasePhase;
}

// from + (to - from) x (now - t0) / (t1 - t0), every time and level taken as a single first; the
// integer part's low 8 bits (a zero span's NaN gives 0).
uint32_t Ramp(uint8_t from, uint8_t to, uint32_t now, uint32_t t0, uint32_t t1) {
  const float low = from;
  const float high = to;
  const float elapsed = static_cast<float>(now) - static_cast<float>(t0);
  const float span = static_cast<float>(t1) - static_cast<float>(t0);
  const float level = low + (high - low) * elapsed / span;
  return static_cast<uint8_t>(vdk::ppc::ConvertToInt32TowardZero(level));
}

}  // namespace

uint32_t EvaluateEffect(uint32_t record, uint32_t now) {
  vdk::guest::Enter<"EvaluateEffect">();
  if (*kRumbleMute != 0) return 0;
  EffectRecord& effect = vdk::guest::At<EffectRecord>(record);
  if (!IsPlaying(effect, now)) return 0;
  switch (PhaseAt(effect, now)) {
    case kAttackPhase:
      return Ramp(effect.initial_level, effect.sustain_level, now, effect.start, AttackEnd(effect));
    case kSustainPhase:
      return effect.sustain_level;
    case kReleasePhase:
      break;
  }
  return Ramp(effect.sustain_level, effect.final_level, now, SustainEnd(effect), effect.end);
}

uint32_t EffectPhaseFlag(uint32_t now, uint32_t record) {
  vdk::guest::Enter<"EffectPhaseFlag">();
  EffectRecord& effect = vdk::guest::At<EffectRecord>(record);
  if (!IsPlaying(effect, now)) return 0;
  return (effect.phase_mask >> PhaseAt(effect, now)) & 1u;
}

void UpdateDeviceRumble(uint32_t now, uint32_t device) {
  vdk::guest::Enter<"UpdateDeviceRumble">();
  const int32_t index = RumbleEntryOf(device);
  if (index < 0) return;
  DeviceEntry& entry = kDeviceTable->entries[index];
  int16_t sum = 0;  // 23 effects of at most 255 each
  uint8_t phases = 0;
  const auto add = [&](EffectRecord& effect) {
    const uint32_t address = vdk::guest::AddressOf(&effect);
    phases = static_cast<uint8_t>(phases | EffectPhaseFlag(now, address));
    sum = static_cast<int16_t>(sum + EvaluateEffect(address, now));
  };
  for (EffectRecord& slot : entry.slots)
    add(slot);
  for (EffectRecord& effect : entry.records)
    add(effect);
  const auto level = static_cast<uint8_t>(
      sum >= static_cast<int16_t>(kMaxMotorLevel) ? kMaxMotorLevel : static_cast<uint32_t>(sum));
  SetDeviceMotor(device, level, phases);
  for (EffectRecord& slot : entry.slots) {
    if (slot.end < now && slot.start != 0) ClearEffectRecord(vdk::guest::AddressOf(&slot));
  }
}

void SetDeviceMotor(uint32_t device, uint8_t level, uint8_t /*phases*/) {
  vdk::guest::Enter<"SetDeviceMotor">();
  const uint32_t pad =
      *kPadAssignmentMask != 0 ? uint32_t{kPadReader->selected_place} : FindDeviceEntry(device);
  if (pad >= kPadCount) return;  // an unregistered device or an entry without a pad
  if (kPadTable->pads[pad].enabled == 0) return;
  const vdk::guest::StackLocal<vdk::input::VibrationRecord> message;
  message->left = static_cast<uint16_t>(level << 8);
  message->right = 0;
  vdk::input::XamInputSetState(pad, message.ptr());
}

void MuteRumble() {
  vdk::guest::Enter<"MuteRumble">();
  *kRumbleMute = 1;
}

void MuteRumbleFromSetting() {
  vdk::guest::Enter<"MuteRumbleFromSetting">();
  *kRumbleMute = *kVibrationSetting == 0 ? 1 : 0;
}

}  // namespace tavo::script::input
