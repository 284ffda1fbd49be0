// A virtual SDL game controller, plugged in during the test, drives control states through the
// whole per-frame update: SDL's game controller layer, the input system, the console input
// service, the pad reader, the pad devices, the input events and the control programs.
#include "script_input_controls_fixture.h"
#include "script_input_fixture.h"
#include "support/ui_test_support.h"
#include "support/virtual_pad.h"

namespace tavo::script::input::controls_test {
namespace {

using tavo::test::VirtualPad;

constexpr uint32_t kPercentScale = 0x82C96010;
constexpr uint32_t kDeadZoneHigh = 0x82C96014;
constexpr uint32_t kDeadZoneLow = 0x82C96018;
constexpr uint32_t kDeadZoneGain = 0x82C9601C;

constexpr uint32_t ProgramOf(uint32_t i) {
  return kPrograms + 0x100 * i;
}

class SdlControlsTest : public WithControls<test::InputTest> {
 protected:
  void SetUp() override {
    WithControls::SetUp();
    tavo::test::UseDummySdlDrivers();
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    input_ = std::make_unique<vdk::input::InputSystem>(vdk::input::InputOptions{});
    OpenPads();
    PlantU8(kInputEnabled, 1);
    PlantPadButtons();
    PlantFloat(kPercentScale, 100.0f);
    PlantFloat(kDeadZoneHigh, 20.0f);
    PlantFloat(kDeadZoneLow, -20.0f);
    PlantFloat(kDeadZoneGain, 1.25f);

    // 0: A held; 1: B just pressed; 2: the left stick pushed right past 90%.
    PlantControlTable(3);
    PlantProgram(ProgramOf(0), {Op(kPadHeldFor), Short(0), Short(12, 0, 255)});
    PlantProgram(ProgramOf(1), {Op(kPadJustPressed), Short(0), Short(13)});
    PlantProgram(ProgramOf(2), {Op(kAxisInRange), Short(0), Short(4), Short(90), Short(100)});
    for (uint32_t i = 0; i < 3; ++i)
      PlantControl(ControlAt(i), ProgramOf(i), -2);
  }
  void TearDown() override {
    WithControls::TearDown();
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  }
  // One frame: SDL's joystick update (the event pump's), then the game's input update.
  static void Frame() {
    VirtualPad::Update();
    kPollInput(0);
  }
  std::vector<int32_t> States() const {
    return {ControlState(ControlAt(0)), ControlState(ControlAt(1)), ControlState(ControlAt(2))};
  }
};

TEST_F(SdlControlsTest, AVirtualControllerDrivesTheControls) {
  VirtualPad pad;
  ASSERT_TRUE(pad.attached());
  Frame();
  EXPECT_EQ(States(), (std::vector<int32_t>{-3, -3, -3}));

  pad.Button(SDL_CONTROLLER_BUTTON_A, true);
  pad.Button(SDL_CONTROLLER_BUTTON_B, true);
  pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, 26214);  // 5/4 of it: the full travel
  Frame();
  EXPECT_EQ(States(), (std::vector<int32_t>{1, 1, 1}));
  EXPECT_EQ(ReadFloat(ControlAt(2) + 20), 100.0f) << "(100 - 20) x 1.25";

  Frame();
  EXPECT_EQ(States(), (std::vector<int32_t>{2, -1, 2})) << "B was pressed the frame before";

  pad.Button(SDL_CONTROLLER_BUTTON_A, false);
  pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
  Frame();
  EXPECT_EQ(States(), (std::vector<int32_t>{-1, -2, -1}));
  EXPECT_EQ(ReadFloat(ControlAt(2) + 20), 0.0f) << "out of range: the default value";
}

}  // namespace
}  // namespace tavo::script::input::controls_test
