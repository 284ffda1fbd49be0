// The owner of the storage dialogs and of the pads: the player who opens the front end takes pad
// slot 0 (the slot the input layer serves alone while one pad is assigned: its rumble, the slot
// a deactivation leaves active, the slot the front end's pad calls name) with the pad device of
// the device table's entry of that user, and every device's pending buttons are forgotten; a
// level load hands slot 0 its earlier device back while the device table still holds it.
//
// The device table's words come from guest data: a device or a state word that does not name
// committed guest memory is passed over, never written through.
#include <cstddef>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>

#include "frontend/menus/menus_api.h"
#include "frontend/menus/storage_api.h"
#include "script/input/input_records.h"

namespace tavo::frontend::menus {
namespace {

namespace input = script::input;

// Users past the ownership byte's bits own no bit.
constexpr uint32_t kOwnershipBits = 8;

input::InputSourceRecord& PadSlot0() {
  return input::kInputBlock->sources[input::kFirstPadSlotSource];
}

// Clears the button mask of the entry's device state, when the entry names a device whose state
// lies in guest memory.
void ForgetPendingButtons(uint32_t device) {
  if (!vdk::guest::Holds<input::InputDevice>(device)) return;
  const uint32_t state = vdk::guest::At<input::InputDevice>(device).state;
  constexpr uint32_t kThrough = offsetof(input::DeviceState, buttons) + sizeof(vdk::be_u32);
  if (!vdk::guest::HoldsBytes(state, kThrough)) return;
  vdk::guest::At<input::DeviceState>(state).buttons = 0u;
}

// True when an entry of the device table holds the device: a kept device that was destroyed since
// (the input sources released and set up again) is not handed back.
bool InDeviceTable(uint32_t device) {
  for (const input::DeviceEntry& entry : input::kDeviceTable->entries) {
    if (entry.device == device) return true;
  }
  return false;
}

}  // namespace

void BindActiveUser() {
  vdk::guest::Enter<"BindActiveUser">();
  const vdk::GuestPtr<StorageState> st = kStorageState;
  const uint8_t user = st->profile_user;
  st->save_messages_enabled = 1;
  if (user < kOwnershipBits) *input::kPadAssignmentMask |= static_cast<uint8_t>(1u << user);
  input::InputSourceRecord& slot = PadSlot0();
  st->stored_pad_word = uint32_t{slot.device};
  // A user without a table entry keeps slot 0's device.
  if (user < input::kDeviceEntryCount)
    slot.device = uint32_t{input::kDeviceTable->entries[user].device};
  st->active_user = user;
  slot.kind = input::kSourceActive;
  for (const input::DeviceEntry& entry : input::kDeviceTable->entries) {
    const uint32_t device = entry.device;
    if (device != 0) ForgetPendingButtons(device);
  }
}

uint32_t ResetStorageUsers() {
  vdk::guest::Enter(kResetStorageUsers);
  const vdk::GuestPtr<StorageState> st = kStorageState;
  *input::kPadAssignmentMask = 0;
  st->active_user = 0;
  st->profile_user = 0;
  const uint32_t stored = st->stored_pad_word;
  if (stored != 0 && InDeviceTable(stored)) PadSlot0().device = stored;
  st->saving_declined = 0;
  return 0;
}
VDK_GUEST_FUNCTION(kResetStorageUsers, ResetStorageUsers);

}  // namespace tavo::frontend::menus
