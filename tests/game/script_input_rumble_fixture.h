// Shared fixture of the rumble tests: devices planted by hand (an InputDevice with its
// description) and held by entries of the device table, effect records read and planted at
// their literal offsets, the pad table's enabled words, and an input system whose motor speeds
// the tests read.
//
// The start parameters' constants are this port's (levels as fractions, the ceiling 1 and the
// wrap 1, the floor 0, 255 per full level, 1000 clock units per second of duration).
#pragma once

#include <cstdint>
#include <memory>

#include <gtest/gtest.h>

#include <vdkruntime/input/input_system.h>

#include "script/input/rumble_api.h"
#include "support/guest_test.h"

namespace tavo::script::input::test {

// The device table: entry k at +1504 k; effect slot i at +580 + 40 i, record j at +700 + 40 j,
// the device word at +1500.
inline constexpr uint32_t kDeviceEntries = 0x82C60840;
constexpr uint32_t DeviceEntryAt(uint32_t k) {
  return kDeviceEntries + 1504 * k;
}
constexpr uint32_t EffectSlotAt(uint32_t k, uint32_t i) {
  return DeviceEntryAt(k) + 580 + 40 * i;
}
constexpr uint32_t EffectRecordAt(uint32_t k, uint32_t j) {
  return DeviceEntryAt(k) + 700 + 40 * j;
}
// The pad table: pad k at +332 k, its enabled word at +320.
constexpr uint32_t PadEnabledAt(uint32_t k) {
  return 0x82C8E680 + 332 * k + 320;
}
inline constexpr uint32_t kRumbleMuteWord = 0x82B3C708;
inline constexpr uint32_t kVibrationSettingWord = 0x82B66900;  // controller option word 0
inline constexpr uint32_t kPadAssignment = 0x82B3C6F0;       // byte
inline constexpr uint32_t kSelectedPlace = 0x82C8E640 + 25;  // byte: the assigned pad

// Test devices: device n at 0x82A00000 + 0x100 n, its description at +0x40 (+8 the enabled byte).
constexpr uint32_t RumbleDevice(uint32_t n) {
  return 0x82A00000 + 0x100 * n;
}

// An effect record's fields: +0 hold-until, +4 start, +8 end, +12 L0, +16 A, +20 L1, +24 S,
// +28 L2, +32 R, +36 phase mask.
struct Effect {
  uint32_t hold_until = 0;
  uint32_t start = 0;
  uint32_t end = 0;
  uint8_t initial = 0;
  uint32_t attack = 0;
  uint8_t sustain_level = 0;
  int32_t sustain = 0;
  uint8_t final = 0;
  uint32_t release = 0;
  uint8_t phase_mask = 0;
  friend bool operator==(const Effect&, const Effect&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Effect& e) {
    return out << "{hold " << e.hold_until << ", start " << e.start << ", end " << e.end << ", L0 "
               << int{e.initial} << ", A " << e.attack << ", L1 " << int{e.sustain_level} << ", S "
               << e.sustain << ", L2 " << int{e.final} << ", R " << e.release << ", mask "
               << int{e.phase_mask} << "}";
  }
};

class RumbleTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    input_ = std::make_unique<vdk::input::InputSystem>(
        vdk::input::InputOptions{.sdl_controllers = false});
  }
  void TearDown() override {
    input_.reset();
    GuestTest::TearDown();
  }

  // Device n with its description's enabled byte, held by device entry `entry` (none: -1).
  uint32_t PlantDevice(uint32_t n, int32_t entry, uint8_t enabled = 1) {
    const uint32_t device = RumbleDevice(n);
    PlantU16(device, 20);
    PlantU32(device + 4, device + 0x40);
    PlantU8(device + 0x40 + 8, enabled);
    if (entry >= 0) PlantU32(DeviceEntryAt(static_cast<uint32_t>(entry)) + 1500, device);
    return device;
  }

  Effect ReadEffect(uint32_t at) const {
    return {ReadU32(at),
            ReadU32(at + 4),
            ReadU32(at + 8),
            ReadU8(at + 12),
            ReadU32(at + 16),
            ReadU8(at + 20),
            static_cast<int32_t>(ReadU32(at + 24)),
            ReadU8(at + 28),
            ReadU32(at + 32),
            ReadU8(at + 36)};
  }
  void PlantEffect(uint32_t at, const Effect& e) {
    PlantU32(at, e.hold_until);
    PlantU32(at + 4, e.start);
    PlantU32(at + 8, e.end);
    PlantU8(at + 12, e.initial);
    PlantU32(at + 16, e.attack);
    PlantU8(at + 20, e.sustain_level);
    PlantU32(at + 24, static_cast<uint32_t>(e.sustain));
    PlantU8(at + 28, e.final);
    PlantU32(at + 32, e.release);
    PlantU8(at + 36, e.phase_mask);
  }
  // Every byte of device entry k (its 1504 bytes).
  std::vector<uint8_t> EntryBytes(uint32_t k) const { return ReadBytes(DeviceEntryAt(k), 1504); }

  // Pad k connected through the scripted source, its record enabled, its motors at a marker
  // speed that a motor call replaces.
  void ConnectPad(uint32_t k) {
    input_->ScriptState(k, {});
    PlantU32(PadEnabledAt(k), 1);
    input_->SetVibration(k, kUntouched);
  }
  vdk::input::Vibration Motor(uint32_t k) const { return input_->vibration(k); }

  static constexpr vdk::input::Vibration kUntouched{0x1234, 0x4321};
  std::unique_ptr<vdk::input::InputSystem> input_;
};

}  // namespace tavo::script::input::test
