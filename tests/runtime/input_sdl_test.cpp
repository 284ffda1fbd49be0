// The input system on SDL's game controller layer, with virtual controllers plugged in and out
// while it runs: SDL's hot-plug events open them in stable slots, their state is read through
// SDL's mapping, motor speeds go to them.
#include <gtest/gtest.h>

#include <vdkruntime/input/input_system.h>

#include "support/ui_test_support.h"
#include "support/virtual_pad.h"

namespace {

using tavo::test::VirtualPad;
using vdk::input::GamepadState;

class InputSdlTest : public ::testing::Test {
 protected:
  // SDL stays initialised for the whole test, as the shell's UI keeps it, so that a virtual
  // controller outlives an input system.
  void SetUp() override {
    tavo::test::UseDummySdlDrivers();
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    input_ = std::make_unique<vdk::input::InputSystem>(vdk::input::InputOptions{});
  }
  void TearDown() override {
    input_.reset();
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  }

  GamepadState Read(uint32_t user, bool* connected = nullptr) {
    GamepadState state;
    const bool ok = input_->GetState(user, &state);
    if (connected != nullptr) *connected = ok;
    return state;
  }

  std::unique_ptr<vdk::input::InputSystem> input_;
};

TEST_F(InputSdlTest, AVirtualControllerIsReadThroughTheGameControllerMapping) {
  VirtualPad pad;
  ASSERT_TRUE(pad.attached());
  bool connected = false;
  EXPECT_EQ(Read(0, &connected), GamepadState{});  // plugged in, at rest
  EXPECT_TRUE(connected);
  pad.Button(SDL_CONTROLLER_BUTTON_A, true);
  pad.Button(SDL_CONTROLLER_BUTTON_START, true);
  pad.Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
  pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, 20000);
  pad.Axis(SDL_CONTROLLER_AXIS_LEFTY, -12000);  // SDL's up
  pad.Axis(SDL_CONTROLLER_AXIS_RIGHTX, -32768);
  pad.Axis(SDL_CONTROLLER_AXIS_RIGHTY, 32767);
  pad.Axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
  pad.Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0);  // half way: the mapping spans the full axis
  VirtualPad::Update();
  const GamepadState state = Read(0, &connected);
  ASSERT_TRUE(connected);
  EXPECT_EQ(state.buttons, 0x1000 | 0x0010 | 0x0004);
  EXPECT_EQ(state.thumb_lx, 20000);
  EXPECT_EQ(state.thumb_ly, 12000);  // the console's y grows upwards
  EXPECT_EQ(state.thumb_rx, -32768);
  EXPECT_EQ(state.thumb_ry, -32767);
  EXPECT_EQ(state.left_trigger, 255);
  EXPECT_EQ(state.right_trigger, 127);  // SDL's 16383 of 32767
  Read(1, &connected);
  EXPECT_FALSE(connected);
}

TEST_F(InputSdlTest, ControllersKeepTheirSlotsAcrossUnplugAndPlug) {
  auto first = std::make_unique<VirtualPad>();
  VirtualPad second;
  second.Button(SDL_CONTROLLER_BUTTON_Y, true);
  VirtualPad::Update();
  bool connected = false;
  EXPECT_EQ(Read(1, &connected).buttons, 0x8000);
  EXPECT_TRUE(connected);

  first.reset();  // pad 0 goes; pad 1 stays where it is
  Read(0, &connected);
  EXPECT_FALSE(connected);
  EXPECT_EQ(Read(1, &connected).buttons, 0x8000);
  EXPECT_TRUE(connected);

  VirtualPad third;  // takes the free slot 0
  third.Button(SDL_CONTROLLER_BUTTON_B, true);
  VirtualPad::Update();
  EXPECT_EQ(Read(0, &connected).buttons, 0x2000);
  EXPECT_TRUE(connected);
  EXPECT_EQ(Read(1).buttons, 0x8000);
}

TEST_F(InputSdlTest, AControllerPluggedInBeforeTheInputSystemIsFound) {
  input_.reset();
  VirtualPad pad;
  pad.Button(SDL_CONTROLLER_BUTTON_X, true);
  VirtualPad::Update();
  input_ = std::make_unique<vdk::input::InputSystem>(vdk::input::InputOptions{});
  EXPECT_EQ(Read(0).buttons, 0x4000);
}

TEST_F(InputSdlTest, MotorSpeedsGoToAConnectedControllerAndAreKept) {
  EXPECT_FALSE(input_->SetVibration(0, {100, 200}));
  EXPECT_EQ(input_->vibration(0), (vdk::input::Vibration{100, 200}));
  VirtualPad pad;
  EXPECT_TRUE(input_->SetVibration(0, {0xFF00, 0}));
  EXPECT_EQ(input_->vibration(0), (vdk::input::Vibration{0xFF00, 0}));
  EXPECT_FALSE(input_->SetVibration(vdk::input::kMaxUsers, {1, 1}));
}

TEST_F(InputSdlTest, TheScriptedSourceTakesPrecedenceOverAController) {
  VirtualPad pad;
  pad.Button(SDL_CONTROLLER_BUTTON_A, true);
  VirtualPad::Update();
  input_->ScriptState(0, GamepadState{.buttons = 0x0020});
  EXPECT_EQ(Read(0).buttons, 0x0020);
  input_->ScriptDisconnect(0);
  bool connected = true;
  Read(0, &connected);
  EXPECT_FALSE(connected);
  input_->ReleaseScript(0);
  EXPECT_EQ(Read(0, &connected).buttons, 0x1000);
  EXPECT_TRUE(connected);
}

}  // namespace
