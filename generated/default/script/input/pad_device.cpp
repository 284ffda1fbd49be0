// Pad devices: each update refreshes the device's state from its pad (or random numbers in the
// input test mode), derives the direction bits and pushes the history ring.
#include <vdk/ppc/fpu.h>
#include <vdkruntime/crt/random.h>

#include "engine/memory/input_devices.h"
#include "script/input/input_api.h"

namespace tavo::script::input {

namespace {

// Bits 0 and 2 of the input test flags together feed pads random input.
constexpr uint32_t kRandomInputFlags = 5;
// The random input's factors. The image keeps them in its read-only data at addresses we do not
// know; their roles fix them: a rand() result to a fraction below 1, the fraction to a decision
// byte, the fraction to a 32-bit button mask.
constexpr float kRandFraction = 1.0f / 32768.0f;
constexpr float kDecisionScale = 256.0f;
constexpr float kButtonMaskScale = 4294967296.0f;
constexpr uint32_t kChangeAbove = 125;  // a decision byte above: a new random value
constexpr uint32_t kZeroAbove = 122;    // above this (and not above 125): 0

DeviceState& StateOf(vdk::GuestPtr<InputDevice> device) {
  return vdk::guest::At<DeviceState>(device->state);
}

DeviceDesc& DescOf(vdk::GuestPtr<InputDevice> device) {
  return vdk::guest::At<DeviceDesc>(device->desc);
}

// (5 x value) / 4 truncated, then clamped to +-maximum as the pad update does: a positive result
// above the maximum becomes it, a result of 0 or below under its negation becomes that.
int32_t ScaleAxis(int32_t value, int32_t maximum) {
  const int32_t scaled = static_cast<int32_t>(int64_t{5} * value / 4);
  if (scaled > 0) return scaled > maximum ? maximum : scaled;
  return int64_t{scaled} < -int64_t{maximum} ? -maximum : scaled;
}

float RandomFraction() {
  return static_cast<float>(vdk::crt::Rand()) * kRandFraction;
}

}  // namespace

uint32_t UpdatePadDevice(vdk::GuestPtr<InputDevice> device, uint32_t pad) {
  vdk::guest::Enter<"UpdatePadDevice">();
  const uint32_t flags = engine::memory::GetInputOptions();
  const uint32_t result = (flags & kRandomInputFlags) == kRandomInputFlags
                              ? GenerateRandomDeviceState(device)
                              : FillDeviceStateFromPad(device, pad);
  if ((result & 0xFFFF) != 0) {
    DeriveDirectionBits(device);
    PushDeviceHistory(device);
  }
  return result;
}

uint32_t FillDeviceStateFromPad(vdk::GuestPtr<InputDevice> device, uint32_t pad) {
  vdk::guest::Enter<"FillDeviceStateFromPad">();
  DeviceState& state = StateOf(device);
  if (!kDeviceActive.Get(state.flags)) return 0;
  if (FindDeviceEntry(device.address()) == kDeviceEntryCount) {
    engine::memory::ReportInputError(engine::memory::kInputNotRegistered);
    return 0;
  }
  // Only the four pads have records: a device at a later place has no pad to read.
  if (pad >= kPadCount) return 0;
  const PadRecord& record = kPadTable->pads[pad];
  const int32_t maximum = DescOf(device).axes[0].maximum;
  state.x = ScaleAxis(int16_t{record.left_x}, maximum);
  state.y = ScaleAxis(-int32_t{int16_t{record.left_y}}, maximum);
  const auto offset = static_cast<int32_t>(pad * sizeof(PadRecord));
  state.pad_offset_a = offset;
  state.pad_offset_b = offset;
  state.z = int16_t{record.right_x};
  state.w = -int32_t{int16_t{record.right_y}};
  uint32_t buttons = 0;
  for (uint32_t i = 0; i < kPadFlagCount; ++i) {
    if (record.flags[i] != 0) buttons |= 1u << i;
  }
  const uint32_t word = record.buttons;
  buttons |= (word << 12) & 0xF0000;
  buttons |= (word & 0xF) << 20;
  state.buttons = buttons;
  return 1;
}

uint32_t GenerateRandomDeviceState(vdk::GuestPtr<InputDevice> device) {
  vdk::guest::Enter<"GenerateRandomDeviceState">();
  DeviceState& state = StateOf(device);
  state.flags = static_cast<uint8_t>((state.flags & ~6) | 2);
  const int32_t maximum = DescOf(device).axes[0].maximum;
  const double span = static_cast<float>(2 * int64_t{maximum});
  const double low = static_cast<float>(maximum);
  vdk::be_s32* axes[] = {&state.x, &state.y, &state.z, &state.pad_offset_a, &state.pad_offset_b,
                         &state.w};
  const auto decision = [] {
    const float scaled = RandomFraction() * kDecisionScale;
    return static_cast<uint32_t>(vdk::ppc::ConvertToInt32TowardZero(scaled)) & 0xFF;
  };
  for (vdk::be_s32* axis : axes) {
    const uint32_t d = decision();
    if (d > kChangeAbove) {
      *axis = vdk::ppc::ConvertToInt32TowardZero(
          vdk::ppc::MultiplySubtractSingle(RandomFraction(), span, low));
    } else if (d > kZeroAbove) {
      *axis = 0;
    }
  }
  const uint32_t d = decision();
  if (d > kChangeAbove) {
    const float scaled = RandomFraction() * kButtonMaskScale;
    state.buttons = static_cast<uint32_t>(vdk::ppc::ConvertToInt64TowardZero(scaled));
  } else if (d > kZeroAbove) {
    state.buttons = 0;
  }
  return 1;
}

void DeriveDirectionBits(vdk::GuestPtr<InputDevice> device) {
  vdk::guest::Enter<"DeriveDirectionBits">();
  DeviceState& state = StateOf(device);
  const DeviceDesc& desc = DescOf(device);
  const int64_t x = state.x;
  const int64_t y = state.y;
  const int64_t z = state.z;
  const int64_t tx = desc.axes[0].threshold;
  const int64_t ty = desc.axes[1].threshold;
  const int64_t tz = desc.axes[2].threshold;
  uint16_t bits = 0;
  if (x < -tx) {
    bits |= kDirectionXNegative;
  } else if (x > tx) {
    bits |= kDirectionXPositive;
  }
  if (y > ty) {
    bits |= kDirectionYPositive;
  } else if (y < -ty) {
    bits |= kDirectionYNegative;
  }
  if (z < -tz) {
    bits |= kDirectionZNegative;
  } else if (z > tz) {
    bits |= kDirectionZPositive;
  }
  state.directions = bits;
}

void PushDeviceHistory(vdk::GuestPtr<InputDevice> device) {
  vdk::guest::Enter<"PushDeviceHistory">();
  const uint16_t size = device->history_size;
  // A ring without entries keeps nothing.
  if (size == 0 || device->history == 0) return;
  const uint16_t fill = device->history_fill;
  uint16_t index = 0;  // the first push writes entry 0 and leaves the index
  if (fill != 0) {
    index = static_cast<uint16_t>(device->history_newest + 1);
    if (index >= size) index = 0;  // also brings a damaged index back into the ring
    device->history_newest = index;
    if (fill < size) device->history_fill = static_cast<uint16_t>(fill + 1);
  } else {
    device->history_fill = 1;
  }
  const DeviceState& state = StateOf(device);
  HistoryEntry& entry = vdk::guest::At<HistoryEntry>(device->history + 12u * index);
  entry.buttons = state.buttons;
  entry.directions = state.directions;
  entry.stamp = device->stamp;
}

}  // namespace tavo::script::input
