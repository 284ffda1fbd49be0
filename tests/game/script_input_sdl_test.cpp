// A virtual SDL game controller, plugged in during the test, drives the pad devices through the
// real path: SDL's game controller layer, the input system, the console input service, the pad
// reader, the device layer's poll and the pad update with its history.
#include "script_input_fixture.h"
#include "support/ui_test_support.h"
#include "support/virtual_pad.h"

namespace tavo::script::input::test {
namespace {

using tavo::test::VirtualPad;

class SdlPadTest : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    tavo::test::UseDummySdlDrivers();
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    input_ = std::make_unique<vdk::input::InputSystem>(vdk::input::InputOptions{});
    OpenPads();
  }
  void TearDown() override {
    InputTest::TearDown();
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  }
  // One frame of the game's input: SDL's joystick update (the event pump's), then the pads read
  // and the pad devices updated.
  static void Frame() {
    VirtualPad::Update();
    ReadPadStates(kPadTable);
    engine::memory::PollInputDevices(kPadDevice, 2);
  }
  uint32_t Buttons(uint32_t slot) const { return ReadU32(StateOf(PadDevice(slot)) + 4); }
  int32_t X(uint32_t slot) const {
    return static_cast<int32_t>(ReadU32(StateOf(PadDevice(slot)) + 12));
  }
  uint32_t PastButtons(uint32_t slot) const {
    const uint32_t device = PadDevice(slot);
    const uint16_t newest = ReadU16(device + 18);
    const uint16_t size = ReadU16(device + 16);
    return ReadU32(ReadU32(device + 24) + 12 * ((newest + size - 1) % size));
  }
};

TEST_F(SdlPadTest, AVirtualControllerDrivesPadZerosDeviceFrameByFrame) {
  auto pad = std::make_unique<VirtualPad>();
  ASSERT_TRUE(pad->attached());
  Frame();  // plugged in: pad 0 at rest
  EXPECT_EQ(Buttons(0), 0u);

  pad->Button(SDL_CONTROLLER_BUTTON_A, true);
  pad->Axis(SDL_CONTROLLER_AXIS_LEFTX, 26214);
  Frame();
  EXPECT_EQ(Buttons(0), 1u);                   // A
  EXPECT_EQ(X(0), 32767);                      // 5/4 of the stick, clamped
  EXPECT_EQ(PastButtons(0), 0u);               // the update before
  EXPECT_EQ(ReadU16(PadAt(0) + 112), 0x1000);  // newly pressed

  pad->Button(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
  Frame();
  EXPECT_EQ(Buttons(0), 1u | (1u << 10) | (1u << 20));
  EXPECT_EQ(PastButtons(0), 1u);
  EXPECT_EQ(ReadU16(PadAt(0) + 112), 0x0001);
  EXPECT_EQ(ReadU16(StateOf(PadDevice(0)) + 8), 0x0002);  // X past the threshold

  pad->Button(SDL_CONTROLLER_BUTTON_A, false);
  pad->Button(SDL_CONTROLLER_BUTTON_DPAD_UP, false);
  pad->Axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
  Frame();
  EXPECT_EQ(Buttons(0), 0u);
  EXPECT_EQ(X(0), 0);

  // Held, then unplugged: the next frame reads it released, not stuck.
  pad->Button(SDL_CONTROLLER_BUTTON_B, true);
  Frame();
  EXPECT_EQ(Buttons(0), 2u);
  pad.reset();
  Frame();
  EXPECT_EQ(Buttons(0), 0u);
  EXPECT_EQ(ReadU16(PadAt(0)), 0);

  // Plugged in again: it is pad 0 once more.
  VirtualPad again;
  Frame();
  again.Button(SDL_CONTROLLER_BUTTON_Y, true);
  Frame();
  EXPECT_EQ(Buttons(0), 8u);
  EXPECT_EQ(Buttons(1), 0u);
}

}  // namespace
}  // namespace tavo::script::input::test
