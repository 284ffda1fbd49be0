// The input module's pad reader, device table and device updates: what other subsystems call.
// None of these has a known entry in the console image, so they are plain functions; the device
// update routines, whose addresses live in every InputDevice, are reached through host routine
// addresses (below).
#pragma once

#include <cstdint>

#include <vdk/guest/pointer.h>

#include "script/input/input_records.h"

namespace tavo::script::input {

// ---- Searches of the input block ----------------------------------------------------------------

// The code the key translation table gives the key (the first entry whose key matches), or the
// key itself when no entry does or there is no table.
uint16_t TranslateKeyCode(int16_t key);
// The last console command whose name equals the text ignoring case (A..Z against a..z only);
// 0 when none does.
uint32_t FindConsoleCommand(uint32_t text);

// ---- The pad reader ---------------------------------------------------------------------------

// Queries every enabled pad of the table and unpacks its state (or runs the START gate), then
// writes the pad reader's log line.
void ReadPadStates(vdk::GuestPtr<PadTable> table);
// Clears the four records, enables them and reads the capabilities; stores the table's address in
// the cell when it is not 0. Returns 0.
uint32_t InitPadTable(uint32_t table_cell);
// InitPadTable with the pad-table pointer word; 1. The device layer calls it at set-up (as its
// controller set-up, whose two values it ignores).
uint32_t InitPadInput();
// Takes pad 0 out of the reads; 0. The device layer's controller stop.
uint32_t DisableFirstPad();
// 1 to 4 for the lowest of bits 0-3 set in the connected-pad mask, else the mask itself.
uint32_t GetFirstConnectedPad();
// Stores the mask with bits 0-3 reversed (0xFF stays 0xFF) and returns the stored byte.
uint8_t SetPadAssignmentMask(uint8_t mask);
// The pad status word (the device layer's status word).
uint32_t GetPadStatusWord();
// The pad word at 0x82B3C6EC that scripts read back.
uint32_t GetPadWordA();
// Other names of the pad reader's queries.
inline constexpr auto& GetFirstActivePad = GetFirstConnectedPad;
inline constexpr auto& SetPadSettingByte = SetPadAssignmentMask;

// ---- The device table -------------------------------------------------------------------------

// The first entry whose device is the given one; kDeviceEntryCount when none is.
uint32_t FindDeviceEntry(uint32_t device);
// Takes the first free allowed entry, installs the device's update routine and binds it: the
// entry index, or -1 (no entry, or the bind failed: input error 8).
int32_t AttachInputDevice(vdk::GuestPtr<InputDevice> device);
// Activates the device and gives it the default axis records: 1, or 0 when not registered.
uint32_t BindInputDevice(vdk::GuestPtr<InputDevice> device);
// Marks the device active when its entry is allowed (a pad entry also gets its effects cleared
// and rumble enabled): 1 when registered, 0 when not.
uint32_t ActivateInputDevice(vdk::GuestPtr<InputDevice> device);
// Clears the device's entry with its effects: 1, or 0 when not registered.
uint32_t DetachInputDevice(vdk::GuestPtr<InputDevice> device);
// Allows entries 0-3 and opens pad slots 0-3.
void ResetPadDevices();
// Opens pad slot s again, keeping its words: what the slot set-up returns.
uint32_t ReinitPadDevice(uint32_t slot);
// How many pad devices the input set-up creates itself: none.
uint32_t InitialPadDeviceCount();
// The device layer's creation path asks this; 0.
uint32_t DeviceCreationHook();
// The device layer's controller finish step at shut-down: nothing.
void FinishControllers();

// ---- Device updates ---------------------------------------------------------------------------

// The routine a device's update_routine word holds, called as update(device, place): these
// addresses lie outside the function table's range and are served by the runtime's indirect-call
// resolver, so a call through the word reaches them like any guest routine.
inline constexpr uint32_t kPadUpdateRoutine = 0x00001000;
inline constexpr uint32_t kKeyboardUpdateRoutine = 0x00001004;
inline constexpr uint32_t kNoUpdateRoutine = 0x00001008;  // answers 0
// The routine AttachInputDevice installs for a device of the kind.
uint32_t UpdateRoutineFor(uint16_t kind);
// Calls the device's update routine with (device, place); 0 when it has none.
uint32_t RunDeviceUpdate(vdk::GuestPtr<InputDevice> device, uint32_t place);

// A pad device's update: fills the state from pad `pad` (or random input in the test mode), then
// derives the direction bits and pushes the history. The fill step's result (1 filled, 0 not).
uint32_t UpdatePadDevice(vdk::GuestPtr<InputDevice> device, uint32_t pad);
uint32_t FillDeviceStateFromPad(vdk::GuestPtr<InputDevice> device, uint32_t pad);
uint32_t GenerateRandomDeviceState(vdk::GuestPtr<InputDevice> device);
void DeriveDirectionBits(vdk::GuestPtr<InputDevice> device);
void PushDeviceHistory(vdk::GuestPtr<InputDevice> device);

// The keyboard device's update: the current key array becomes the previous one, the keyboard's
// key events since the last update are applied to the new current one and the character typed
// last is kept. 1 when the device is active, else 0 (nothing changes).
uint32_t UpdateKeyboardDevice(vdk::GuestPtr<InputDevice> device, uint32_t place);

}  // namespace tavo::script::input
