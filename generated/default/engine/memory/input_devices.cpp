// The input device registry: devices made from the registry's heap and registered by the place
// number the input module attaches them at.
#include "engine/memory/input_devices.h"

#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/crt/random.h>
#include <vdkruntime/crt/time.h>

#include "engine/memory/memory_internal.h"
#include "script/errors/errors_api.h"
#include "script/input/input_api.h"

namespace tavo::engine::memory {

namespace errors = script::errors;
namespace input = script::input;

namespace {

// The three words every report passes and the facility does not use.
constexpr uint32_t kUnusedA = 0xFFFFFFFF;
constexpr uint32_t kUnusedB = 255;
constexpr uint32_t kUnusedC = 255;
// InputAlloc and InputFree both point this allocator slot at the registry's heap again before they
// use it, so neither depends on what the slot named before.
constexpr uint8_t kRegistrySlot = 0;
constexpr uint8_t kRegistryHeapPools = 4;

InputRegistry& Registry() {
  return *kInputRegistry;
}

bool Ready() {
  return Registry().ready != 0;
}

// The place of the device in the table; kInputPlaces when it has none.
uint32_t PlaceOf(uint32_t device) {
  // An empty place holds 0, so a search for device 0 would find the first empty place instead of
  // failing. Callers must rule out 0 first, as Registered and DestroyInputDevice do.
  for (uint32_t place = 0; place < kInputPlaces; ++place) {
    if (Registry().devices[place] == device) return place;
  }
  return kInputPlaces;
}

bool Registered(uint32_t device) {
  return Ready() && device != 0 && PlaceOf(device) != kInputPlaces;
}

vdk::GuestPtr<input::InputDevice> Device(uint32_t device) {
  return vdk::GuestPtr<input::InputDevice>(device);
}

// The heap manager's pending report of context 0, which its allocator raises on running out.
uint16_t HeapReport() {
  return errors::kGetErrorCode(*kHeapModule, 0);
}

// Frees what a device's record names (the blocks not yet made are 0) and the record.
void FreeDevice(uint32_t device) {
  // The record goes last because the addresses of its three blocks are read from it.
  const vdk::GuestPtr<input::InputDevice> record = Device(device);
  if (const uint32_t b = record->state; b != 0) InputFree(b);
  if (const uint32_t a = record->desc; a != 0) InputFree(a);
  if (const uint32_t elements = record->history; elements != 0) InputFree(elements);
  InputFree(device);
}

// A cleared block of the registry's heap into the field; false when there is none.
bool AllocCleared(vdk::be_u32& field, uint32_t size) {
  if (size == 0) {  // no elements: no array, and no failure
    field = 0;
    return true;
  }
  const uint32_t block = InputAlloc(size);
  // Stored even when it is 0, so that FreeDevice skips this field after a failure.
  field = block;
  if (block == 0) return false;
  vdk::crt::Memset(block, 0, size);
  return true;
}

// Only the low byte of the switch counts: 0x100 clears the bit, 0x101 sets it.
void SetOptionBit(uint32_t bit, uint32_t on) {
  const uint32_t options = Registry().options;
  Registry().options = (on & 0xFF) != 0 ? options | bit : options & ~bit;
}

}  // namespace

InputDeviceBlocks InputBlocksOfKind(uint16_t kind) {
  // CreateInputDevice allocates by these sizes and ResetInputDevice clears by them, so both must
  // get the same answer for a kind. Both take a zero first size as the sign of an unsupported
  // kind.
  switch (kind) {
    case input::kDeviceKind18:
      return {108, 64, 8};
    case input::kKeyboardDevice:
      return {12, 556, 24};
    case input::kPadDevice:
      return {108, 44, 12};
    default:
      return {0, 0, 0};
  }
}

uint32_t InputAlloc(uint32_t size) {
  vdk::guest::Enter<"InputAlloc">();
  // Only a missing block is a failure: a report of context 0 may be another module's, pending
  // from before, and must neither fail a good allocation nor be withdrawn by it.
  const bool reported_before = HeapReport() != 0;
  SetAllocSlot(Registry().module, kGeneralPool, kRegistrySlot);
  const uint32_t block = SlotAlloc(size, kRegistrySlot);
  if (block != 0 || size == 0) return block;  // nothing asked for is no failure
  // A heap report that appeared during this call is withdrawn and replaced by the registry's own
  // error, so one failure does not leave two reports. One that was already pending stays.
  if (!reported_before && HeapReport() != 0) errors::kClearError(0);
  ReportInputError(kInputNoMemory);
  return 0;
}

void InputFree(uint32_t block) {
  vdk::guest::Enter<"InputFree">();
  // Same rule as in InputAlloc, except that a report raised by the free is withdrawn with no input
  // error in its place.
  const bool reported_before = HeapReport() != 0;
  SetAllocSlot(Registry().module, kGeneralPool, kRegistrySlot);
  SlotFree(block, kRegistrySlot);
  if (!reported_before && HeapReport() != 0) errors::kClearError(0);
}

void ReportInputError(uint16_t code) {
  vdk::guest::Enter<"ReportInputError">();
  errors::kRaiseError(kInputFatalBelow, Registry().module, 0, code, kUnusedA, kUnusedB, kUnusedC,
                      0);
}

uint32_t InitInputDevices(uint32_t /*first*/, uint32_t /*second*/) {
  vdk::guest::Enter<"InitInputDevices">();
  InputRegistry& registry = Registry();
  if (registry.ready != 0) return 1;
  // The registry's words start as zeros: the first set-up numbers the module whatever its byte
  // holds (0xFF in a data segment that initialises it).
  if (registry.first_setup_done == 0) {
    registry.module = errors::kInitErrorRecords();
    registry.first_setup_done = 1;
  }
  if (registry.heap_created == 0) {
    CreateHeap(registry.module, kRegistryHeapPools);
    registry.heap_created = 1;
  }
  for (vdk::be_u32& device : registry.devices)
    device = 0;
  // On failure ready stays 0, so the registry refuses work and a later call tries again, skipping
  // the steps already flagged as done.
  if (input::InitPadInput() == 0) return 0;
  registry.ready = 1;
  // This reseeds the C runtime's rand, so each completed set-up restarts the sequence for other
  // users of it too.
  vdk::crt::Srand(vdk::crt::Time(0));
  registry.live_count = 0;
  return 1;
}

void ShutdownInputDevices() {
  vdk::guest::Enter<"ShutdownInputDevices">();
  InputRegistry& registry = Registry();
  if (registry.ready != 0) {
    input::DisableFirstPad();
    // ready must still be 1 during this loop, because DestroyInputDevice refuses to work without
    // it. It is cleared only after the last device is gone.
    for (uint32_t place = 0; place < kInputPlaces; ++place) {
      if (const uint32_t device = registry.devices[place]; device != 0) DestroyInputDevice(device);
    }
    input::FinishControllers();
  }
  registry.ready = 0;
}

uint32_t IsInputReady() {
  vdk::guest::Enter<"IsInputReady">();
  if (Ready()) return 1;
  ReportInputError(kInputNotReady);
  return 0;
}

uint32_t CreateInputDevice(uint32_t kind, uint32_t count) {
  vdk::guest::Enter<"CreateInputDevice">();
  if (!Ready()) {
    ReportInputError(kInputNotReady);
    return 0;
  }
  InputRegistry& registry = Registry();
  if (registry.live_count >= kInputPlaces) {
    ReportInputError(kInputRegistryFull);
    return 0;
  }
  const uint32_t device = InputAlloc(sizeof(input::InputDevice));
  if (device == 0) return 0;  // reported by InputAlloc
  const vdk::GuestPtr<input::InputDevice> record = Device(device);
  vdk::crt::Memset(device, 0, sizeof(input::InputDevice));
  // The kind is cut to 16 bits before it is looked up, so 65554 is taken as 18. PollInputDevices
  // cuts its argument the same way.
  record->kind = static_cast<uint16_t>(kind);
  const InputDeviceBlocks blocks = InputBlocksOfKind(record->kind);
  if (blocks.a == 0) {
    InputFree(device);
    return 0;
  }
  // Also cut to 16 bits: 65536 gives no history and 65537 gives one element. The largest history,
  // 65535 elements of 24 bytes, is 1572840 bytes, so the size below cannot overflow.
  const uint16_t elements = static_cast<uint16_t>(count);
  // The chain stops at the first block that cannot be had. The later fields are still 0 from the
  // clearing above, so FreeDevice releases just what was made.
  if (!AllocCleared(record->desc, blocks.a) || !AllocCleared(record->state, blocks.b) ||
      !AllocCleared(record->history, uint32_t{elements} * blocks.element)) {
    FreeDevice(device);
    return 0;
  }
  record->history_size = elements;
  record->history_newest = 0;
  record->history_fill = 0;
  record->stamp = 0;
  // The input module chooses the place. It is checked before it indexes the table, and a refused
  // device is freed without being counted.
  const int32_t place = input::AttachInputDevice(record);
  if (place < 0 || place >= static_cast<int32_t>(kInputPlaces)) {
    FreeDevice(device);
    return 0;
  }
  registry.live_count = static_cast<uint16_t>(registry.live_count + 1);
  // The table entry must be written before EnableInputDevice, which looks the device up there and
  // would otherwise leave it disabled.
  registry.devices[place] = device;
  EnableInputDevice(device);
  return device;
}

uint32_t DestroyInputDevice(uint32_t device) {
  vdk::guest::Enter<"DestroyInputDevice">();
  if (!Ready()) {
    ReportInputError(kInputNotReady);
    return 0;
  }
  const uint32_t place = device == 0 ? kInputPlaces : PlaceOf(device);
  if (place == kInputPlaces) {
    ReportInputError(kInputNotRegistered);
    return 0;
  }
  // Detached while its record and blocks still exist, since the input module is handed the record.
  input::DetachInputDevice(Device(device));
  InputRegistry& registry = Registry();
  registry.devices[place] = 0;
  FreeDevice(device);
  registry.live_count = static_cast<uint16_t>(registry.live_count - 1);
  return 1;
}

uint32_t ReleaseInputDevice(vdk::GuestPtr<vdk::be_u32> cell) {
  vdk::guest::Enter<"ReleaseInputDevice">();
  if (!Ready()) return 0;
  // The result is not looked at: a device that is not registered raises error 7, yet the cell is
  // cleared and the answer is 1. When the registry is not ready, the cell is left alone and no
  // error is raised.
  DestroyInputDevice(*cell);
  *cell = 0;
  return 1;
}

// Does not look the device up in the table, so the caller must pass an existing device's record.
// Its kind, blocks and history size are kept. A pad with 8 history elements has 108, 44 and 96
// bytes cleared.
void ResetInputDevice(uint32_t device) {
  vdk::guest::Enter<"ResetInputDevice">();
  if (!Ready() || device == 0) return;
  const vdk::GuestPtr<input::InputDevice> record = Device(device);
  const InputDeviceBlocks blocks = InputBlocksOfKind(record->kind);
  if (blocks.a == 0) return;
  vdk::crt::Memset(record->desc, 0, blocks.a);
  // The flags lie at the start of this block, so the enabled and polled bits are cleared too, and
  // PollInputDevices passes over the device until they are set again.
  vdk::crt::Memset(record->state, 0, blocks.b);
  vdk::crt::Memset(record->history, 0, uint32_t{record->history_size} * blocks.element);
  record->history_newest = 0;
  record->history_fill = 0;
  record->stamp = 0;
}

uint32_t IsInputDeviceRegistered(uint32_t device) {
  vdk::guest::Enter<"IsInputDeviceRegistered">();
  return Registered(device) ? 1 : 0;
}

uint32_t ClearInputDeviceWord(uint32_t device) {
  vdk::guest::Enter<"ClearInputDeviceWord">();
  if (!Ready() || device == 0) return 0;
  // Only readiness and a nonzero address are checked, not the table, so the address must be one
  // that can be written.
  vdk::guest::At<vdk::be_u32>(device) = 0;
  return 1;
}

uint32_t EnableInputDevice(uint32_t device) {
  vdk::guest::Enter<"EnableInputDevice">();
  if (!Registered(device)) return 0;
  vdk::be_u8& flags = vdk::guest::At<vdk::be_u8>(Device(device)->state);
  // The other flags are kept: 0x01 becomes 0x11, and DisableInputDevice turns it back into 0x01.
  flags = static_cast<uint8_t>(flags | kInputEnabled);
  return 1;
}

uint32_t DisableInputDevice(uint32_t device) {
  vdk::guest::Enter<"DisableInputDevice">();
  if (!Registered(device)) return 0;
  vdk::be_u8& flags = vdk::guest::At<vdk::be_u8>(Device(device)->state);
  flags = static_cast<uint8_t>(flags & ~kInputEnabled);
  return 1;
}

uint32_t PollInputDevices(uint32_t kind, uint32_t /*mode*/) {
  vdk::guest::Enter<"PollInputDevices">();
  if (!Ready()) {
    ReportInputError(kInputNotReady);
    return 0;
  }
  const InputRegistry& registry = Registry();
  // With a nonzero assignment mask, only the device at the pad reader's selected place is updated;
  // otherwise each enabled and polled device of the kind is.
  const bool single = *input::kPadAssignmentMask != 0;
  const uint32_t selected = input::kPadReader->selected_place;
  uint32_t result = 1;
  for (uint32_t place = 0; place < kInputPlaces; ++place) {
    const uint32_t device = registry.devices[place];
    if (device == 0) continue;
    const vdk::GuestPtr<input::InputDevice> record = Device(device);
    if (record->kind != static_cast<uint16_t>(kind)) continue;
    const uint8_t flags = vdk::guest::At<vdk::be_u8>(record->state);
    if ((flags & kInputEnabled) == 0) continue;
    if ((flags & kInputPolled) != 0 && (!single || place == selected)) {
      // A bitwise AND that starts from 1, so only bit 0 of each result counts, and one even result
      // makes the answer 0. The remaining devices are still updated.
      result &= input::RunDeviceUpdate(record, place);
    }
    // Withdraws the registry's pending report after each enabled device of the kind, even one that
    // was not updated, so it does not carry over to the next device.
    if (errors::kGetErrorCode(registry.module, 0) != 0) errors::kClearError(0);
  }
  return result;
}

uint32_t GetInputOptions() {
  vdk::guest::Enter<"GetInputOptions">();
  return Registry().options;
}

void SetInputOptions(uint32_t value) {
  vdk::guest::Enter<"SetInputOptions">();
  // Replaces the whole word, while the four calls below change one bit each. From 5,
  // SetInputOption1(1) gives 7, and SetInputOption0(0) then gives 6.
  Registry().options = value;
}

void SetInputOption0(uint32_t on) {
  vdk::guest::Enter<"SetInputOption0">();
  SetOptionBit(1, on);
}

void SetInputOption1(uint32_t on) {
  vdk::guest::Enter<"SetInputOption1">();
  SetOptionBit(2, on);
}

void SetInputOption2(uint32_t on) {
  vdk::guest::Enter<"SetInputOption2">();
  SetOptionBit(4, on);
}

void SetInputOption3(uint32_t on) {
  vdk::guest::Enter<"SetInputOption3">();
  SetOptionBit(8, on);
}

uint32_t GetInputStatusWord() {
  vdk::guest::Enter<"GetInputStatusWord">();
  return Registry().status;
}

uint32_t InputTime(uint32_t out) {
  vdk::guest::Enter<"InputTime">();
  // Needs no set-up registry, unlike the device calls.
  return vdk::crt::Time(out);
}

void InputDevicesIdle() {
  vdk::guest::Enter<"InputDevicesIdle">();
}

}  // namespace tavo::engine::memory
