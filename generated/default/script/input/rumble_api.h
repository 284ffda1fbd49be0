// Pad rumble: the effect records of every device entry (three slots and twenty records, each an
// envelope of attack, sustain and release on the caller's clock), starting and ending them, and
// the per-update evaluation that sends one motor level to the device's pad.
//
// A device argument is an InputDevice address; 0, a device whose description is disabled or one
// the device table does not hold is refused silently. Record indices are 0..19 and slot indices
// 0..2; anything else (negative values included) is refused. Times are unsigned 32-bit values of
// the caller's clock: kNotStarted as a start has not begun, kNeverEnds as an end never comes.
//
// Every argument takes the next slot whatever its type: the integers come first in all of these,
// so StartSlotEffect is (r3 time, r4 device, f1..f6) and StartSlotRamp (r3 time, r4 device,
// r5 slot, f1 level, f2 time), as the script pad wrappers call them.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

#include "frontend/menus/front_end_options_records.h"
#include "placed_globals.h"
#include "script/input/input_records.h"

namespace tavo::script::input {

inline constexpr uint32_t kNotStarted = 0xFFFFFFFF;
inline constexpr uint32_t kNeverEnds = 0xFFFFFFFF;

// The phase bits of an effect's phase mask: a level given above kRumbleLevelCeiling marks its
// phase (the bit's number is the phase, 1 attack, 2 sustain, 3 release).
enum EffectPhase : uint8_t {
  kAttackPhase = 1,
  kSustainPhase = 2,
  kReleasePhase = 3,
};

// The start parameters' constants. The image keeps them in its read-only data at addresses we
// do not know; these values give levels as fractions of full strength (a level above 1 has 1
// taken off and marks its phase) and durations in seconds on the millisecond clock PollInput
// runs the rumble with.
inline constexpr float kRumbleLevelCeiling = 1.0f;
inline constexpr float kRumbleLevelWrap = 1.0f;
inline constexpr float kRumbleFloor = 0.0f;  // the lowest level and the default duration
inline constexpr float kRumbleLevelScale = 255.0f;
inline constexpr float kRumbleTimeScale = 1000.0f;

// The rumble words of the input module's data. The mute word's address is the image's; the
// vibration setting is the front end's controller option word 0 (the options page, the pause
// menu and a load write it; the input layer only reads it). The pad that receives all rumble
// while one pad is assigned is the pad reader's selected place (PadReaderGlobals).
inline constexpr vdk::GuestPtr<vdk::be_u32> kRumbleMute{0x82B3C708};  // non-zero: all silent
inline constexpr vdk::GuestPtr<vdk::be_u32> kVibrationSetting = frontend::menus::kControllerOptionWords;

// ---- Effect records ----------------------------------------------------------------------------

// The entry of a device the rumble calls accept (non-zero, its description enabled, held by the
// device table), or -1.
int32_t RumbleEntryOf(uint32_t device);

// Zeroes the times, durations and levels; the hold-until word and the phase mask stay.
void ClearEffectRecord(uint32_t record);

// Prepares the first free record of the device (start kNotStarted, silent until
// StartDeviceEffectAt) from p1 initial level, p2 attack, p3 sustain level, p4 sustain (negative:
// endless), p5 final level, p6 release. The record index, or -1.
int32_t StartEffect(uint32_t device, float p1, float p2, float p3, float p4, float p5, float p6);
// Starts the first slot whose hold-until time is below `start` with the same parameters; its end
// is start + attack + sustain + release (wrapping), kNeverEnds for an endless sustain. The slot
// index, or -1.
int32_t StartSlotEffect(uint32_t start, uint32_t device, float p1, float p2, float p3, float p4,
                        float p5, float p6);
// A slot effect that rises from the floor to `level` over `time` (its release), then the end of
// slot `slot` set to `start`. StartSlotEffect's result, or -1 when refused.
int32_t StartSlotRamp(uint32_t start, uint32_t device, int8_t slot, float level, float time);

void ClearDeviceEffect(uint32_t device, int8_t record);
// The twenty records of the device (not its slots).
void ClearDeviceEffects(uint32_t device);
// The twenty records of every entry.
void ClearAllEffects();
// Starts record `record` at `start`; its end follows from its durations as for a slot.
void StartDeviceEffectAt(uint32_t start, uint32_t device, int8_t record);
// The end time when stored, 0 when refused.
uint32_t SetDeviceEffectEnd(uint32_t end, uint32_t device, int8_t record);

// Slot `slot` of device entry `entry` (0..19) ends at `end`: `end` when stored, -1 for slot -1,
// the slot itself for any other slot outside 0..2 (an entry outside the table stores nothing and
// answers the same).
int32_t SetEntrySlotEnd(uint32_t end, uint32_t entry, int8_t slot);
inline constexpr vdk::guest::Entry<0x82234680, void(uint32_t end, uint32_t device, int8_t slot)>
    kSetDeviceSlotEnd;
void SetDeviceSlotEnd(uint32_t end, uint32_t device, int8_t slot);
void SetEntrySlotEnds(uint32_t end, uint32_t entry);
// All three slots of a registered device (nothing for one the table does not hold).
inline constexpr vdk::guest::Entry<0x82234700, void(uint32_t end, uint32_t device)>
    kSetDeviceSlotEnds;
void SetDeviceSlotEnds(uint32_t end, uint32_t device);
// All three slots of every entry.
void SetAllSlotEnds(uint32_t end);

// ---- Evaluation and motor output ---------------------------------------------------------------

// The record's level at `now`, 0..255 (0 while muted, not started or over). An effect whose
// start lies at or after `now` is moved to start now.
uint32_t EvaluateEffect(uint32_t record, uint32_t now);
// The phase mask's bit for the phase the record is in at `now` (0 where EvaluateEffect gives 0
// for time reasons; the mute word is not consulted). Moves a future start to now as well.
uint32_t EffectPhaseFlag(uint32_t now, uint32_t record);
// Adds up the device's slots and records at `now`, sends the sum (at most 255) to its pad and
// clears the slots whose end has passed.
void UpdateDeviceRumble(uint32_t now, uint32_t device);
// Sends {level x 256, 0} to the device's pad (the assigned pad while one is assigned) when that
// pad is one of the four and enabled. `phases` (the OR of the effects' phase flags) is not used.
void SetDeviceMotor(uint32_t device, uint8_t level, uint8_t phases);
// Silences every effect; or silences them when the vibration setting is 0 and lets them play
// otherwise.
void MuteRumble();
void MuteRumbleFromSetting();

}  // namespace tavo::script::input
