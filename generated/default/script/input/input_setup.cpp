// The input module's set-up and shut-down, the pad slots and the queries on the sources.
#include <vdk/guest/call.h>
#include <vdk/guest/held.h>
#include <vdkruntime/crt/memory_string.h>

#include "engine/memory/input_devices.h"
#include "engine/memory/memory_api.h"
#include "engine/objects/live_records.h"
#include "script/console/console_api.h"
#include "script/errors/errors_api.h"
#include "script/input/events_api.h"
#include "script/input/input_api.h"
#include "script/input/rumble_api.h"
#include "script/input/setup_api.h"

namespace tavo::script::input {

namespace {

constexpr uint32_t kDeviceHistory = 2;     // the history count every input device is made with
// Slots 0 to 15 are scanned, although slot 16 exists: it is closed by InitPadSlots and can be
// opened, but suspending, resuming and the "any slot" queries pass over it.
constexpr uint32_t kScannedPadSlots = 16;  // the slot scans stop before slot 16
constexpr uint32_t kLastPadSlot = kPadSlotCount - 1;
// A control's state of -1 means the first frame up, so -2 leaves a reset control plainly up
// without reporting a release that never happened.
constexpr int32_t kResetState = -2;
constexpr uint32_t kClearedBytes = sizeof(InputBlock::cleared_5809);

InputBlock& Block() {
  return *kInputBlock;
}

InputSourceRecord& Source(uint32_t index) {
  return Block().sources[index];
}

bool IsSlot(uint8_t slot) {
  return slot < kPadSlotCount;
}

// No range check here: callers test IsSlot first or loop within the bounds. Slot 16 is source 18,
// the last of the 19; slot 17 would index past the array.
InputSourceRecord& Slot(uint8_t slot) {
  return Source(slot + kFirstPadSlotSource);
}

// Follows the device's state address to its flags byte, so the device must be non-zero; both
// callers check that beforehand.
bool IsUsable(uint32_t device) {
  return kDeviceActive.Get(vdk::guest::At<vdk::be_u8>(vdk::guest::At<InputDevice>(device).state));
}

// What opening a slot with a device sets, whatever device it is: the device, the default pairs,
// the cleared words and the active kind.
void OpenSlotWith(InputSourceRecord& source, uint32_t device) {
  // The control lists, the words a to d and the pad settings are not touched here. Whoever opens
  // the slot decides whether they survive the change of device.
  source.device = device;
  source.pair_a[0] = kPairLow;
  source.pair_a[1] = kPairHigh;
  source.pair_b[0] = kPairLow;
  source.pair_b[1] = kPairHigh;
  source.pair_c[0] = 0;
  source.pair_c[1] = 0;
  source.kind = kSourceActive;
  for (vdk::be_u32& value : source.values)
    value = 0;
  source.byte_setting = 0;
}

void RunInitRecord(const InputInitRecord& record) {
  // The done word is only read, never set, by this function. While it stays 0, each further call
  // runs the routine again.
  if (record.done != 0 || record.routine == 0) return;
  vdk::guest::Call<void()>(record.routine);
}

// The control table's records are the game's input binding records, the ones scripts name by
// address (the binding procedures): each is made a live binding record when the input module is
// set up. A table that does not lie whole in guest memory registers nothing.
void RegisterBindingRecords() {
  const InputBlock& block = Block();
  const uint32_t count = block.control_count;
  const uint32_t table = block.controls;
  // The whole array is checked once up front, so the loop never registers part of a table and then
  // stops.
  if (count == 0 || !vdk::guest::Holds<ControlRecord>(table, count)) return;
  for (uint32_t i = 0; i < count; ++i) {
    engine::objects::AddLiveRecord(engine::objects::LiveKind::kBinding,
                                   table + i * static_cast<uint32_t>(sizeof(ControlRecord)),
                                   sizeof(ControlRecord));
  }
}

}  // namespace

// ---- Set-up and shut-down ----------------------------------------------------------------------

void RegisterInputErrorModule() {
  vdk::guest::Enter(kRegisterInputErrorModule);
  // The number is fetched only while the byte still holds the unregistered marker, so repeated
  // calls keep the first one.
  if (*kInputModule == errors::kUnregisteredModule) *kInputModule = errors::kInitErrorRecords();
}
VDK_GUEST_FUNCTION(kRegisterInputErrorModule, RegisterInputErrorModule);

// The block is cleared first, then the device layer started, then the keyboard and the pads
// opened. When the device layer fails, the function ends with the state at kInputNotSetUp, but the
// event list and the binding records are already in place.
void InitInput(int16_t event_count, uint32_t a, uint32_t b) {
  vdk::guest::Enter<"InitInput">();
  console::ResetConsole();
  InputBlock& block = Block();
  // A list that cannot be had (a count below 1, no memory) is an empty one, so that no event is
  // written through a null address.
  uint32_t list = 0;
  if (event_count > 0) {
    const uint32_t size = static_cast<uint32_t>(event_count) * sizeof(InputEvent);
    list = engine::memory::kEngineAlloc(size, 0);
    if (list != 0) vdk::crt::Memset(list, 0, size);
  }
  block.event_count = list != 0 ? event_count : int16_t{0};
  block.events = list;
  for (vdk::be_u8& counter : block.key_hold_counters)
    counter = 0;
  // Zeroing all 19 sources also makes them closed and without a device. It has to come before the
  // keyboard and the pad slots are opened, since it would wipe what they store.
  vdk::crt::Memset(vdk::guest::AddressOf(&block.sources[0]), 0, sizeof(block.sources));
  vdk::crt::Memset(vdk::guest::AddressOf(&block.cleared_5809[0]), 0, kClearedBytes);
  block.state = kInputNotSetUp;
  RegisterBindingRecords();
  if (engine::memory::InitInputDevices(a, b) == 0) return;
  const uint32_t keyboard = engine::memory::CreateInputDevice(kKeyboardDevice, kDeviceHistory);
  if (keyboard != 0) {
    InputSourceRecord& source = Source(kKeyboardSource);
    source.device = keyboard;
    source.kind = kSourceActive;
    const DeviceDesc& desc = vdk::guest::At<DeviceDesc>(vdk::guest::At<InputDevice>(keyboard).desc);
    // The choice is made only when a keyboard device was created: a non-zero keyboard word starts
    // with the keyboard (1), zero with the pad (2).
    block.current_source_kind = desc.keyboard_word != 0 ? 1 : 2;
  }
  // Set before the slots are opened, because OpenPadSlot raises the state to kInputPadsOpen. In
  // the other order it would fall back to kInputSetUp and the per-frame update would not run the
  // devices.
  block.state = kInputSetUp;
  const uint32_t pads = InitialPadDeviceCount();
  for (uint32_t s = 0; s < pads && s < kPadSlotCount; ++s)
    OpenPadSlot(static_cast<uint8_t>(s), 0);
}

// A narrower start than InitInput: it makes no event list, opens no keyboard and leaves the slots
// closed.
void InitPadSlots(uint32_t a, uint32_t b) {
  vdk::guest::Enter(kInitPadSlots);
  RegisterBindingRecords();
  if (engine::memory::InitInputDevices(a, b) == 0) return;
  Block().state = kInputSetUp;
  for (uint8_t s = 0; s <= kLastPadSlot; ++s)
    Slot(s).kind = kSourceClosed;
  ResetPadDevices();
}
VDK_GUEST_FUNCTION(kInitPadSlots, InitPadSlots);

void ReleaseInputSources() {
  vdk::guest::Enter(kReleaseInputSources);
  // Effects are cleared while the devices are still attached, and the device layer is shut down
  // last, after every source has handed in its device.
  ClearAllEffects();
  for (InputSourceRecord& source : Block().sources) {
    engine::memory::ReleaseInputDevice(
        vdk::GuestPtr<vdk::be_u32>(vdk::guest::AddressOf(&source.device)));
  }
  engine::memory::ShutdownInputDevices();
}
VDK_GUEST_FUNCTION(kReleaseInputSources, ReleaseInputSources);

void ReleaseInputSourcesB() {
  vdk::guest::Enter<"ReleaseInputSourcesB">();
  ReleaseInputSources();
}

void ResetInput() {
  vdk::guest::Enter(kResetInput);
  // Read as a 32-bit word, so the value's bits reach each control unchanged, with no float
  // conversion on the way.
  const uint32_t default_value = vdk::guest::At<vdk::be_u32>(image::kZero.address());
  for (uint32_t i = 0; i < Block().control_count; ++i) {
    const uint32_t control = Block().controls + i * static_cast<uint32_t>(sizeof(ControlRecord));
    ControlRecord& record = vdk::guest::At<ControlRecord>(control);
    record.state = kResetState;
    vdk::guest::At<vdk::be_u32>(vdk::guest::AddressOf(&record.value)) = default_value;
  }
  for (InputSourceRecord& source : Block().sources) {
    ResetPadSettings(vdk::guest::AddressOf(&source.settings));
  }
  RunInitRecord(*kInputInitRecordA);
}
VDK_GUEST_FUNCTION(kResetInput, ResetInput);

void ResetPadSettings(uint32_t settings) {
  vdk::guest::Enter<"ResetPadSettings">();
  PadSettings& block = vdk::guest::At<PadSettings>(settings);
  // The default analog value is moved as its word.
  const uint32_t default_value = vdk::guest::At<vdk::be_u32>(image::kZero.address());
  // The three vector words are left as they are; every other field of the settings is reset.
  block.short_a = 0;
  block.short_b = 0;
  vdk::guest::At<vdk::be_u32>(vdk::guest::AddressOf(&block.float_a)) = default_value;
  vdk::guest::At<vdk::be_u32>(vdk::guest::AddressOf(&block.float_b)) = default_value;
  vdk::guest::At<vdk::be_u32>(vdk::guest::AddressOf(&block.float_c)) = default_value;
  block.word_e = 0;
}

void RunInputInitRecords() {
  vdk::guest::Enter<"RunInputInitRecords">();
  // Record A first: run once instead of entering this routine again, which would not end while
  // A's done word stays 0.
  RunInitRecord(*kInputInitRecordA);
  RunInitRecord(*kInputInitRecordB);
}

void SetInputEnabled(uint8_t enabled) {
  vdk::guest::Enter<"SetInputEnabled">();
  if (enabled == kPadReader->input_enabled) return;
  // Switching off resets the controls, because PollInput no longer updates them afterwards: one
  // held for 5 frames goes from 5 to -2 instead of staying down. Switching on resets nothing.
  if (enabled == 0) ResetInput();
  kPadReader->input_enabled = enabled;
}

uint8_t IsInputEnabled() {
  vdk::guest::Enter<"IsInputEnabled">();
  return kPadReader->input_enabled;
}

// ---- Pad slots ---------------------------------------------------------------------------------

uint32_t OpenPadSlot(uint8_t slot, uint32_t keep) {
  vdk::guest::Enter(kOpenPadSlot);
  if (!IsSlot(slot)) return 0;
  const uint32_t device = engine::memory::CreateInputDevice(kPadDevice, kDeviceHistory);
  if (device == 0) return 0;
  // A device that was created but is not active is destroyed again, and the slot keeps its earlier
  // contents.
  if (!IsUsable(device)) {
    engine::memory::DestroyInputDevice(device);
    return 0;
  }
  InputSourceRecord& source = Slot(slot);
  OpenSlotWith(source, device);
  // A non-zero keep preserves words a and b and both control lists, so a slot can be reopened
  // without losing its bindings.
  if (keep == 0) {
    source.word_a = 0;
    source.word_b = 0;
    for (vdk::be_u32& control : source.primary_controls)
      control = 0;
    for (vdk::be_u32& control : source.secondary_controls)
      control = 0;
  }
  Block().state = kInputPadsOpen;
  // One bit per slot, added to those already set: opening slot 3 adds 0x8.
  kPadReader->active_pad_slots = kPadReader->active_pad_slots | (1u << slot);
  return device;
}
VDK_GUEST_FUNCTION(kOpenPadSlot, OpenPadSlot);

// An unusable device is destroyed here and nothing is returned, so the caller can't assume its
// address is still valid. Unlike OpenPadSlot, this leaves the control lists and the active slot
// mask alone.
void AttachPadDevice(uint8_t slot, uint32_t device) {
  vdk::guest::Enter<"AttachPadDevice">();
  if (device == 0 || !IsSlot(slot)) return;
  if (!IsUsable(device)) {
    engine::memory::DestroyInputDevice(device);
    return;
  }
  OpenSlotWith(Slot(slot), device);
  Block().state = kInputPadsOpen;
}

void DeactivatePadSlot(uint8_t slot) {
  vdk::guest::Enter<"DeactivatePadSlot">();
  if (!IsSlot(slot)) return;
  // While a pad is assigned to the player, slot 0 can't be suspended; UpdateDeviceFeedback serves
  // that slot alone during this time.
  if (slot == 0 && *kPadAssignmentMask != 0) return;
  // Only the kind changes; the device itself is not disabled, as SuspendActivePads would do.
  Slot(slot).kind = kSourceSuspended;
}

void ActivatePadSlot(uint8_t slot) {
  vdk::guest::Enter<"ActivatePadSlot">();
  if (!IsSlot(slot)) return;
  Slot(slot).kind = kSourceActive;
}

void SuspendActivePads() {
  vdk::guest::Enter(kSuspendActivePads);
  for (uint8_t s = 0; s < kScannedPadSlots; ++s) {
    InputSourceRecord& source = Slot(s);
    // Closed slots stay closed, so a later resume does not turn them active.
    if (source.kind != kSourceActive) continue;
    source.kind = kSourceSuspended;
    engine::memory::DisableInputDevice(source.device);
  }
}
VDK_GUEST_FUNCTION(kSuspendActivePads, SuspendActivePads);

void ResumeSuspendedPads() {
  vdk::guest::Enter(kResumeSuspendedPads);
  for (uint8_t s = 0; s < kScannedPadSlots; ++s) {
    InputSourceRecord& source = Slot(s);
    // The kind is the only record of who suspended a slot, so those suspended by DeactivatePadSlot
    // are resumed here too.
    if (source.kind != kSourceSuspended) continue;
    source.kind = kSourceActive;
    engine::memory::EnableInputDevice(source.device);
  }
}
VDK_GUEST_FUNCTION(kResumeSuspendedPads, ResumeSuspendedPads);

void ResumeSuspendedPadsB() {
  vdk::guest::Enter<"ResumeSuspendedPadsB">();
  ResumeSuspendedPads();
}

uint32_t IsAnyPadSlotActive() {
  vdk::guest::Enter<"IsAnyPadSlotActive">();
  for (uint8_t s = 0; s < kScannedPadSlots; ++s) {
    if (Slot(s).kind == kSourceActive) return 1;
  }
  return 0;
}

uint32_t IsAnyPadSlotOpen() {
  vdk::guest::Enter<"IsAnyPadSlotOpen">();
  for (uint8_t s = 0; s < kScannedPadSlots; ++s) {
    const uint8_t kind = Slot(s).kind;
    // Suspended slots count as open, which is the difference from IsAnyPadSlotActive.
    if (kind == kSourceSuspended || kind == kSourceActive) return 1;
  }
  return 0;
}

uint8_t FindFirstActivePadSlot() {
  vdk::guest::Enter(kFindFirstActivePadSlot);
  for (uint8_t s = 0; s < kScannedPadSlots; ++s) {
    if (Slot(s).kind == kSourceActive) return s;
  }
  return kNoActivePadSlot;
}
VDK_GUEST_FUNCTION(kFindFirstActivePadSlot, FindFirstActivePadSlot);

uint32_t IsPadSlotEnabled(uint8_t slot) {
  vdk::guest::Enter<"IsPadSlotEnabled">();
  if (!IsSlot(slot)) return 0;
  // The slot must be active and also allowed by its bit: slot 3 needs 0x8 in allowed_entries.
  return Slot(slot).kind == kSourceActive && (kPadReader->allowed_entries & (1u << slot)) != 0;
}

uint32_t IsKeyboardActive() {
  vdk::guest::Enter<"IsKeyboardActive">();
  return Source(kKeyboardSource).kind == kSourceActive;
}

uint32_t IsPadSlot16Active() {
  vdk::guest::Enter<"IsPadSlot16Active">();
  return Slot(kLastPadSlot).kind == kSourceActive;
}

void UpdateDeviceFeedback(uint32_t time) {
  vdk::guest::Enter<"UpdateDeviceFeedback">();
  if (time == 0) return;
  if (*kPadAssignmentMask != 0) {
    UpdateDeviceRumble(time, Slot(0).device);
    return;
  }
  // Starts at source 1, so source 0 is never updated. The keyboard and all 17 pad slots are passed
  // on whatever their kind, with a device of 0 where none is attached.
  for (uint32_t n = kKeyboardSource; n < kSourceCount; ++n)
    UpdateDeviceRumble(time, Source(n).device);
}

}  // namespace tavo::script::input
