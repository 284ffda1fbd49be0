// Shared fixture of the input tests: fresh guest memory with a checking process heap (a write past
// a block fails the test), the real error records and heap manager as the start-up leaves them,
// and an input system whose pads the test scripts. Addresses and offsets are the records'
// documented layout, written out as literals.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/heap/process_heap.h>
#include <vdkruntime/input/input_system.h>

#include "engine/memory/input_devices.h"
#include "engine/memory/memory_api.h"
#include "script/errors/errors_api.h"
#include "script/input/input_api.h"
#include "support/guest_test.h"

namespace tavo::script::input::test {

// The input block and its source records (record n at +4 + 292 n).
inline constexpr uint32_t kBlock = 0x82C8C7A0;
inline constexpr uint32_t kSourceSize = 292;
inline constexpr uint32_t SourceAt(uint32_t n) {
  return kBlock + 4 + kSourceSize * n;
}
// The pad table: pad k at +332 k.
inline constexpr uint32_t kPads = 0x82C8E680;
inline constexpr uint32_t kPadSize = 332;
inline constexpr uint32_t PadAt(uint32_t k) {
  return kPads + kPadSize * k;
}
// The device table: entry k at +1504 k, its device word at +1500.
inline constexpr uint32_t kEntries = 0x82C60840;
inline constexpr uint32_t kEntrySize = 1504;
inline constexpr uint32_t EntryAt(uint32_t k) {
  return kEntries + kEntrySize * k;
}
// The pad reader's words: +0 read mode, +4 START latch, +8 pad-table pointer, +12 allowed
// entries, +16 key translation table, +20 active pad slots, +25 selected place.
inline constexpr uint32_t kReader = 0x82C8E640;
inline constexpr uint32_t kReadMode = kReader;
inline constexpr uint32_t kStartLatch = kReader + 4;
inline constexpr uint32_t kAllowedEntries = kReader + 12;
// The registry: +0 module, +6 ready, +8 live devices, +16 the 20 places, +96 options, +100 status.
inline constexpr uint32_t kRegistry = 0x82C95DC0;
inline constexpr uint32_t kRegistryLive = kRegistry + 8;
inline constexpr uint32_t kRegistryPlaces = kRegistry + 16;
inline constexpr uint32_t kOptions = kRegistry + 96;
inline constexpr uint32_t kStatus = kRegistry + 100;
inline constexpr uint32_t kConnectedMask = 0x82B3C6E0;
inline constexpr uint32_t kPadsRead = 0x82B3C6E8;
inline constexpr uint32_t kAssignmentMask = 0x82B3C6F0;
// The error records: three of {u16 code, u8 module, u8, u32 context}.
inline constexpr uint32_t kErrorTable = 0x82C8C760;
// The heap manager's module number byte.
inline constexpr uint32_t kHeapModuleByte = 0x828392ED;

struct PendingError {
  uint16_t code;
  uint8_t module;
  friend bool operator==(const PendingError&, const PendingError&) = default;
  friend std::ostream& operator<<(std::ostream& out, const PendingError& e) {
    return out << "{code " << e.code << ", module " << int{e.module} << "}";
  }
};

class InputTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    ASSERT_TRUE(vdk::heap::InitProcessHeaps(
        memory(), {.heap_size_mb = 16, .physical_size_mb = 1, .checking = true}));
    InstallRegisteredFunctions();
    PlantU8(kHeapModuleByte, script::errors::kUnregisteredModule);
    PlantU8(kHeapModuleByte, script::errors::kInitErrorRecords());
    engine::memory::kInitHeapManager(10);
    input_ = std::make_unique<vdk::input::InputSystem>(
        vdk::input::InputOptions{.sdl_controllers = false});
  }

  void TearDown() override {
    input_.reset();
    if (vdk::heap::GuestHeap* heap = vdk::heap::ProcessHeap()) {
      EXPECT_TRUE(heap->Check().empty()) << "a block of the C runtime was overrun";
    }
    vdk::heap::ShutdownProcessHeaps();
    GuestTest::TearDown();
  }

  void Pad(uint32_t k, const vdk::input::GamepadState& state) { input_->ScriptState(k, state); }
  void Unplug(uint32_t k) { input_->ScriptDisconnect(k); }
  static void ReadPads() { ReadPadStates(kPadTable); }

  // The device layer set up and pad slots 0-3 opened, as the game's start-up does it.
  void OpenPads() {
    ASSERT_EQ(engine::memory::InitInputDevices(0, 0), 1u);
    ResetPadDevices();
    for (uint32_t s = 0; s < 4; ++s)
      ASSERT_NE(PadDevice(s), 0u) << s;
  }
  uint32_t PadDevice(uint32_t slot) const { return ReadU32(SourceAt(slot + 2) + 4); }
  uint32_t StateOf(uint32_t device) const { return ReadU32(device + 8); }

  std::vector<PendingError> PendingErrors() const {
    std::vector<PendingError> errors;
    for (uint32_t i = 0; i < 3; ++i) {
      const uint16_t code = ReadU16(kErrorTable + 8 * i);
      if (code != 0) errors.push_back({code, ReadU8(kErrorTable + 8 * i + 2)});
    }
    return errors;
  }

  std::unique_ptr<vdk::input::InputSystem> input_;
};

}  // namespace tavo::script::input::test
