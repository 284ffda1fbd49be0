// Input events over scripted frames through the real path: pad states and keystrokes of the input
// system, the pad reader, the device layer's poll of the pad devices, the keyboard device's
// update, the devices' history rings read by the history readers, then the event update.
#include <vector>

#include <vdkruntime/input/input_system.h>

#include "script/input/events_api.h"
#include "script/input/setup_api.h"
#include "script_input_controls_fixture.h"
#include "script_input_fixture.h"

namespace tavo::script::input::controls_test {
namespace {

using vdk::input::GamepadState;
using vdk::input::Keystroke;

constexpr uint32_t kEvents = 0x82600000;
constexpr uint16_t kKeyQ = 0x51;
constexpr uint16_t kPadA = 0x1000;  // flag 0: the device's button bit 0, code 12 here

struct Frame {
  const char* what;
  uint16_t pad0;                      // pad 0's buttons
  std::vector<Keystroke> keystrokes;  // queued before the frame
  std::vector<uint8_t> states;        // the events' states, newest first (all four)
  std::vector<uint8_t> holds;
  uint8_t a_counter;  // pad slot 0's counter of code 12
  uint8_t q_counter;
};

class EventsThroughDevicesTest : public WithControls<test::InputTest> {
 protected:
  void SetUp() override {
    WithControls::SetUp();
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(0x82189610, [](uint32_t, uint32_t) {
      return kEvents;  // the event list's block
    });
    ASSERT_EQ(engine::memory::InitInputDevices(0, 0), 1u);
    PlantU32(test::kAllowedEntries, 0x10);  // the keyboard takes entry 4
    InitInput(4, 0, 0);
    keyboard_ = ReadU32(SourceAddress(1) + 4);
    ASSERT_NE(keyboard_, 0u);
    PlantU8(kCurrentSourceKind, 1);
    ResetPadDevices();  // pads 0-3 in entries 0-3
    ASSERT_EQ(ReadU8(kBlock), 2);
    PlantScanKeys({kKeyQ});
    // Button k < 32: the device's bit k, code 12 + k; the others never all down.
    for (uint32_t k = 0; k < 63; ++k) {
      PlantButtonMask(k, k < 32 ? 1u << k : 0xFFFFFFFF);
      PlantButtonCode(k, static_cast<uint16_t>(12 + k));
    }
  }

  void RunFrame(const Frame& f) {
    for (const Keystroke& k : f.keystrokes)
      input_->PushKeystroke(k);
    Pad(0, GamepadState{.buttons = f.pad0});
    ReadPads();
    engine::memory::PollInputDevices(kPadDevice, 2);
    RunDeviceUpdate(vdk::GuestPtr<InputDevice>(keyboard_), 0);
    UpdateInputEvents();
  }

  uint32_t keyboard_ = 0;
};

TEST_F(EventsThroughDevicesTest, APadPressAKeyPressAndTheirReleases) {
  const Keystroke q_down{kKeyQ, 'q', vdk::input::kKeyDown};
  const Keystroke q_up{kKeyQ, 0, vdk::input::kKeyUp};
  // Sources: 2 pad slot 0, 1 the keyboard.
  const Frame frames[] = {
      {"A pressed", kPadA, {}, {2, 0, 0, 0}, {1, 0, 0, 0}, 1, 1},
      {"A held", kPadA, {}, {2, 0, 0, 0}, {2, 0, 0, 0}, 2, 2},
      // The key press is recorded and the pads are not scanned: A's release goes uncounted.
      {"A released, Q pressed", 0, {q_down}, {2, 1, 0, 0}, {1, 2, 0, 0}, 2, 1},
      {"Q held", 0, {}, {2, 0, 0, 0}, {2, 2, 0, 0}, 3, 2},
      {"Q released", 0, {q_up}, {1, 0, 0, 0}, {2, 2, 0, 0}, 4, 1},
      {"nothing", 0, {}, {0, 0, 0, 0}, {2, 2, 0, 0}, 5, 2},
      {"A again", kPadA, {}, {2, 0, 0, 0}, {1, 2, 2, 0}, 1, 3},
  };
  const std::vector<uint8_t> sources[] = {{2, 0, 0, 0}, {2, 0, 0, 0}, {1, 2, 0, 0}, {1, 2, 0, 0},
                                          {1, 2, 0, 0}, {1, 2, 0, 0}, {2, 1, 2, 0}};
  for (size_t i = 0; i < std::size(frames); ++i) {
    const Frame& f = frames[i];
    SCOPED_TRACE(f.what);
    RunFrame(f);
    std::vector<uint8_t> states, holds, got_sources;
    for (uint32_t e = 0; e < 4; ++e) {
      states.push_back(ReadU8(kEvents + 6 * e));
      got_sources.push_back(ReadU8(kEvents + 6 * e + 1));
      holds.push_back(ReadU8(kEvents + 6 * e + 2));
    }
    EXPECT_EQ(got_sources, sources[i]);
    EXPECT_EQ(states, f.states);
    EXPECT_EQ(holds, f.holds);
    EXPECT_EQ(ReadU8(PadCounterAddress(0, 12)), f.a_counter);
    EXPECT_EQ(ReadU8(kKeyCounters + kKeyQ), f.q_counter);
  }
  EXPECT_EQ(ReadU16(kEvents + 4), 12);
  EXPECT_EQ(ReadU16(kEvents + 6 + 4), kKeyQ);
}

}  // namespace
}  // namespace tavo::script::input::controls_test
