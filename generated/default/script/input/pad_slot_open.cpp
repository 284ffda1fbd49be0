// Opening a pad slot with a new pad device.
#include "engine/memory/input_devices.h"
#include "script/input/input_api.h"

namespace tavo::script::input {

namespace {

constexpr uint32_t kPadHistorySize = 2;

}  // namespace

uint32_t OpenPadSlot(uint32_t slot, uint32_t keep) {
  vdk::guest::Enter<"OpenPadSlot">();
  if (slot >= kPadSlotCount) return 0;  // callers pass 0..16; nothing lies past slot 16
  const uint32_t device = engine::memory::CreateInputDevice(kPadDevice, kPadHistorySize);
  if (device == 0) return 0;
  const DeviceState& state = vdk::guest::At<DeviceState>(vdk::guest::At<InputDevice>(device).state);
  if (!kDeviceActive.Get(state.flags)) {
    // The new device is not yet stored in any slot, so it must be destroyed here or nothing would
    // refer to it. Both failure exits come before the first write to the source record, which
    // therefore keeps its contents.
    engine::memory::DestroyInputDevice(device);
    return 0;
  }
  InputSourceRecord& source = kInputBlock->sources[kFirstPadSlotSource + slot];
  source.device = device;
  source.pair_a[0] = -50;
  source.pair_a[1] = 50;
  source.pair_b[0] = -50;
  source.pair_b[1] = 50;
  source.pair_c[0] = 0;
  source.pair_c[1] = 0;
  source.kind = kSourceActive;
  // A nonzero keep preserves word_a, word_b and the control pairs; the byte pairs, values and
  // byte_setting are reset either way.
  if (keep == 0) {
    source.word_a = 0;
    source.word_b = 0;
  }
  for (vdk::be_u32& value : source.values)
    value = 0;
  source.byte_setting = 0;
  if (keep == 0) {
    for (vdk::be_u32& control : source.primary_controls)
      control = 0;
    for (vdk::be_u32& control : source.secondary_controls)
      control = 0;
  }
  kInputBlock->state = kInputPadsOpen;
  // The OR leaves the other slots' bits set: opening slot 3 adds 8 to the mask.
  kPadReader->active_pad_slots = kPadReader->active_pad_slots | (1u << slot);
  return device;
}

}  // namespace tavo::script::input
