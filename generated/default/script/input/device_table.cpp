// The device table: attaching input devices to its entries, binding and activating them,
// detaching; the device update routines every device's routine word names.
#include <vdk/guest/adapter.h>
#include <vdk/guest/call.h>
#include <vdkruntime/indirect.h>

#include "engine/memory/input_devices.h"
#include "script/input/input_api.h"
#include "script/input/rumble_api.h"
#include "script/input/setup_api.h"

namespace tavo::script::input {

namespace {

constexpr int32_t kDefaultAxisMaximum = 32767;
constexpr int32_t kDefaultAxisThreshold = 16000;
constexpr uint32_t kPadEntries = 4;  // entries 0-3 are pads 0-3

uint32_t NoUpdate(vdk::GuestPtr<InputDevice> /*device*/, uint32_t /*place*/) {
  vdk::guest::Enter<"NoDeviceUpdate">();
  return 0;
}

// The update routines have no address in the console image: the runtime's resolver serves them
// at their host routine addresses.
const bool kRoutinesRegistered = [] {
  vdk::runtime::RegisterExtraFunction(kPadUpdateRoutine,
                                      vdk::guest::HostFunction<&UpdatePadDevice>());
  vdk::runtime::RegisterExtraFunction(kKeyboardUpdateRoutine,
                                      vdk::guest::HostFunction<&UpdateKeyboardDevice>());
  vdk::runtime::RegisterExtraFunction(kNoUpdateRoutine, vdk::guest::HostFunction<&NoUpdate>());
  return true;
}();

bool Allowed(uint32_t entry) {
  return (kPadReader->allowed_entries & (1u << entry)) != 0;
}

vdk::be_u8& StateFlags(vdk::GuestPtr<InputDevice> device) {
  return vdk::guest::At<vdk::be_u8>(device->state);
}

// How many axis records the device's description holds: a pad's all eight, a keyboard's (12
// bytes) none, so the pad layout is kept without writing past a shorter description.
uint32_t AxisRecordsOf(vdk::GuestPtr<InputDevice> device) {
  const uint32_t size = engine::memory::InputBlocksOfKind(device->kind).a;
  const uint32_t fit = size > offsetof(DeviceDesc, axes)
                           ? (size - offsetof(DeviceDesc, axes)) / sizeof(AxisRecord)
                           : 0;
  return fit < kAxisCount ? fit : kAxisCount;
}

}  // namespace

uint32_t UpdateRoutineFor(uint16_t kind) {
  switch (kind) {
    case kPadDevice:
      return kPadUpdateRoutine;
    case kKeyboardDevice:
      return kKeyboardUpdateRoutine;
    default:
      return kNoUpdateRoutine;
  }
}

uint32_t RunDeviceUpdate(vdk::GuestPtr<InputDevice> device, uint32_t place) {
  (void)kRoutinesRegistered;
  const uint32_t routine = device->update_routine;
  // The host routines directly (the resolver would find the same functions); anything else is a
  // guest routine.
  switch (routine) {
    case 0:
      return 0;
    case kPadUpdateRoutine:
      return UpdatePadDevice(device, place);
    case kKeyboardUpdateRoutine:
      return UpdateKeyboardDevice(device, place);
    default:
      return vdk::guest::Call<uint32_t(vdk::GuestPtr<InputDevice>, uint32_t)>(routine, device,
                                                                              place);
  }
}

uint32_t FindDeviceEntry(uint32_t device) {
  const DeviceTable& table = *kDeviceTable;
  for (uint32_t k = 0; k < kDeviceEntryCount; ++k) {
    if (table.entries[k].device == device) return k;
  }
  return kDeviceEntryCount;
}

int32_t AttachInputDevice(vdk::GuestPtr<InputDevice> device) {
  vdk::guest::Enter<"AttachInputDevice">();
  DeviceTable& table = *kDeviceTable;
  uint32_t k = 0;
  while (k < kDeviceEntryCount && (table.entries[k].device != 0 || !Allowed(k)))
    ++k;
  if (k == kDeviceEntryCount) return -1;
  table.entries[k].device = device.address();
  // Each kind gets its own update: the pad update would write stick words over a keyboard's key
  // array.
  device->update_routine = UpdateRoutineFor(device->kind);
  if (BindInputDevice(device) == 0) {
    engine::memory::ReportInputError(engine::memory::kInputAttachFailed);
    return -1;  // the entry keeps the device
  }
  kDeviceAttached.Set(StateFlags(device), true);
  return static_cast<int32_t>(k);
}

uint32_t BindInputDevice(vdk::GuestPtr<InputDevice> device) {
  vdk::guest::Enter<"BindInputDevice">();
  if (FindDeviceEntry(device.address()) == kDeviceEntryCount) return 0;
  if (ActivateInputDevice(device) == 0) return 0;
  DeviceDesc& desc = vdk::guest::At<DeviceDesc>(device->desc);
  const uint32_t axes = AxisRecordsOf(device);
  uint32_t mask = desc.axis_mask;
  for (uint32_t i = 0; i < axes; ++i) {
    desc.axes[i].base = 0;
    desc.axes[i].maximum = kDefaultAxisMaximum;
    desc.axes[i].threshold = kDefaultAxisThreshold;
    mask |= 1u << i;
  }
  desc.axis_mask = mask;
  return 1;
}

uint32_t ActivateInputDevice(vdk::GuestPtr<InputDevice> device) {
  vdk::guest::Enter<"ActivateInputDevice">();
  const uint32_t k = FindDeviceEntry(device.address());
  if (k == kDeviceEntryCount) return 0;
  if (Allowed(k)) {
    kDeviceActive.Set(StateFlags(device), true);
    if (k < kPadEntries) {
      vdk::guest::At<DeviceDesc>(device->desc).enabled = 1;
      DeviceEntry& entry = kDeviceTable->entries[k];
      for (EffectRecord& slot : entry.slots)
        ClearEffectRecord(vdk::guest::AddressOf(&slot));
      for (EffectRecord& record : entry.records)
        ClearEffectRecord(vdk::guest::AddressOf(&record));
    }
  }
  return 1;
}

uint32_t DetachInputDevice(vdk::GuestPtr<InputDevice> device) {
  vdk::guest::Enter<"DetachInputDevice">();
  const uint32_t k = FindDeviceEntry(device.address());
  if (k == kDeviceEntryCount) return 0;
  kDeviceTable->entries[k] = DeviceEntry{};
  return 1;
}

void ResetPadDevices() {
  vdk::guest::Enter<"ResetPadDevices">();
  kPadReader->allowed_entries = 15;
  for (uint32_t s = 0; s < kPadEntries; ++s)
    OpenPadSlot(s, 0);
}

uint32_t ReinitPadDevice(uint32_t slot) {
  vdk::guest::Enter<"ReinitPadDevice">();
  return OpenPadSlot(static_cast<uint8_t>(slot), 2);
}

uint32_t InitialPadDeviceCount() {
  vdk::guest::Enter<"InitialPadDeviceCount">();
  return 0;
}

uint32_t DeviceCreationHook() {
  vdk::guest::Enter<"DeviceCreationHook">();
  return 0;
}

void FinishControllers() {
  vdk::guest::Enter<"FinishControllers">();
}

}  // namespace tavo::script::input
