// The input module's set-up and shut-down, the pad slots (opening, suspending, resuming), the
// enable switch of the per-frame control update and the reset between levels, and the small
// queries on the sources.
//
// A pad slot s is source record s + 2. Slot arguments are bytes the callers give as 0..16; a
// slot outside that range is refused (a query answers 0, an operation changes nothing).
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"
#include "script/input/input_records.h"

namespace tavo::script::input {

// A record of the image run once by the input set-up: a done word and the address of an init
// routine.
struct InputInitRecord {
  vdk::Pad<4> unused_0;
  vdk::be_u32 done;  // non-zero: the routine is not run
  vdk::Pad<4> unused_8;
  vdk::be_u32 routine;  // guest code address, 0: none
};
VDK_RECORD_SIZE(InputInitRecord, 16);
VDK_RECORD_OFFSET(InputInitRecord, done, 4);
VDK_RECORD_OFFSET(InputInitRecord, routine, 12);

// The two init records: the image's, at addresses we do not know, so placed by this port in the
// image's uninitialised data beside the rumble words (placed_globals.h; zero-filled: a routine of
// 0 runs nothing).
inline constexpr vdk::GuestPtr<InputInitRecord> kInputInitRecordA{placed::kInputInitRecordA.first};
inline constexpr vdk::GuestPtr<InputInitRecord> kInputInitRecordB{placed::kInputInitRecordB.first};
static_assert(sizeof(InputInitRecord) <= placed::kInputInitRecordA.size &&
              sizeof(InputInitRecord) <= placed::kInputInitRecordB.size);

// The pair bytes a slot gets when it is opened.
inline constexpr int8_t kPairLow = -50;
inline constexpr int8_t kPairHigh = 50;

// ---- Set-up and shut-down ----------------------------------------------------------------------

// Gives the input module its error module number when it has none.
inline constexpr vdk::guest::Entry<0x8229BC68, void()> kRegisterInputErrorModule;
void RegisterInputErrorModule();
// The whole set-up: the console reset, an event list of event_count entries, the counters and
// source records cleared, the device layer set up with (a, b), the keyboard as source 1. Nothing
// beyond the clearing when the device layer cannot be set up.
void InitInput(int16_t event_count, uint32_t a, uint32_t b);
// The device layer set up with (a, b), then every pad slot closed and pad slots 0-3 opened.
inline constexpr vdk::guest::Entry<0x822969A8, void(uint32_t a, uint32_t b)> kInitPadSlots;
void InitPadSlots(uint32_t a, uint32_t b);
// Every effect cleared, every source's device released (its word cleared), the device layer shut
// down. The kind bytes stay.
inline constexpr vdk::guest::Entry<0x82297880, void()> kReleaseInputSources;
void ReleaseInputSources();
void ReleaseInputSourcesB();
// Between levels: every control reset (state -2, the default analog value), every source's pad
// settings reset, init record A run when it is not done.
inline constexpr vdk::guest::Entry<0x82296A88, void()> kResetInput;
void ResetInput();
// Shorts and word E to 0, the three floats to the default analog value; the vector stays.
void ResetPadSettings(uint32_t settings);
// Runs init record A's routine when it is not done, then B's.
void RunInputInitRecords();
// Stores the switch; a change to 0 resets the input first.
void SetInputEnabled(uint8_t enabled);
uint8_t IsInputEnabled();

// ---- Pad slots ---------------------------------------------------------------------------------

// Creates a pad device and opens the slot with it (default pairs, cleared words; the words +92,
// +96 and the control pairs kept when `keep` is non-zero): the device, or 0 when none could be
// made or it is not usable.
inline constexpr vdk::guest::Entry<0x822967F0, uint32_t(uint8_t slot, uint32_t keep)> kOpenPadSlot;
uint32_t OpenPadSlot(uint8_t slot, uint32_t keep);
// Opens the slot with a device made elsewhere (destroyed instead when not usable).
void AttachPadDevice(uint8_t slot, uint32_t device);
// Suspended; slot 0 stays as it is while one pad is assigned.
void DeactivatePadSlot(uint8_t slot);
void ActivatePadSlot(uint8_t slot);
// Slots 0-15: the active ones suspended with their devices, and back.
inline constexpr vdk::guest::Entry<0x82296E80, void()> kSuspendActivePads;
void SuspendActivePads();
inline constexpr vdk::guest::Entry<0x82296ED0, void()> kResumeSuspendedPads;
void ResumeSuspendedPads();
void ResumeSuspendedPadsB();
// Queries over slots 0-15 (slot 16 only by IsPadSlot16Active).
uint32_t IsAnyPadSlotActive();
uint32_t IsAnyPadSlotOpen();
inline constexpr uint8_t kNoActivePadSlot = 255;
// Also FindActivePadSlot.
inline constexpr vdk::guest::Entry<0x822981C0, uint8_t()> kFindFirstActivePadSlot;
uint8_t FindFirstActivePadSlot();
// Active and its device entry allowed.
uint32_t IsPadSlotEnabled(uint8_t slot);
uint32_t IsKeyboardActive();
uint32_t IsPadSlot16Active();
// The rumble update at effect time `time` (0: none): the assigned pad's slot 0 alone while one
// pad is assigned, else every source 1..18.
void UpdateDeviceFeedback(uint32_t time);

}  // namespace tavo::script::input
