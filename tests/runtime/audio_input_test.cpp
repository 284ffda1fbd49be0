/*
 * Runs the audio and input systems on SDL's dummy drivers, so neither test needs a sound device or
 * window. Each test selects the drivers before creating its system, then checks it through its
 * public calls.
 */
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/audio/sdl_audio_system.h>
#include <vdkruntime/input/input_system.h>

#include "support/ui_test_support.h"

namespace {

TEST(SdlAudioSystem, CreatesOnTheDummyDriverAndTakesSamples) {
  tavo::test::UseDummySdlDrivers();
  auto audio = vdk::audio::sdl::SDLAudioSystem::Create(nullptr);
  ASSERT_NE(audio, nullptr);
  EXPECT_EQ(audio->name(), "sdl");
  audio->Pause();  // nothing drains the queue while paused
  // 256 whole frames, so the sample count is a multiple of the channel count.
  const std::vector<float> frame(256 * vdk::audio::AudioSystem::kChannels, 0.25f);
  EXPECT_TRUE(audio->Submit(frame));
  EXPECT_EQ(audio->queued_bytes(), frame.size() * sizeof(float));
  // A sample count that splits a frame is refused.
  EXPECT_FALSE(audio->Submit(std::vector<float>(3, 0.0f)));
  audio->Resume();
}

TEST(InputSystem, KeyboardIsControllerZeroAndTheActiveCallbackGatesIt) {
  tavo::test::UseDummySdlDrivers();
  auto input = vdk::input::CreateDefaultInputSystem(true);
  ASSERT_NE(input, nullptr);
  vdk::input::GamepadState state;
  // Set beforehand so that the zero below proves GetState wrote the state.
  state.buttons = 0xFFFF;
  // No window attached: connected, neutral.
  EXPECT_TRUE(input->GetState(0, &state));
  EXPECT_EQ(state.buttons, 0);
  EXPECT_FALSE(input->GetState(1, &state));
  EXPECT_FALSE(input->GetState(vdk::input::kMaxUsers, &state));
  EXPECT_FALSE(input->GetState(0, nullptr));

  bool active = false;
  // Captured by reference: the later write to active shows without setting the callback again.
  input->SetActiveCallback([&] { return active; });
  EXPECT_FALSE(input->IsActive());
  active = true;
  EXPECT_TRUE(input->IsActive());

  auto no_keyboard = vdk::input::CreateDefaultInputSystem(false);
  EXPECT_FALSE(no_keyboard->GetState(0, &state));
}

}  // namespace
