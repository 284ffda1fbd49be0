// Small routines between the animation code and the sound engine.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::motion::animation {

// The C runtime's random number r (0 to 32767) times n, modulo 2^32, divided by 32767: 0 to n
// (n itself only for r = 32767) while n is at most 131076. Also: RandomScaled.
inline constexpr vdk::guest::Entry<0x82140800, uint32_t(uint32_t n)> kRandomScaled;
uint32_t RandomUpTo(uint32_t n);
// 0: a method that answers nothing.
uint32_t ReturnZero();
// The sound engine's step of the teardown at quit: the audio output stopped (the mixer thread
// stopped and waited for, the audio engine's voice and engine released, the pump's lock freed);
// answers 3, which its one caller does not read.
inline constexpr vdk::guest::Entry<0x82140D80, uint32_t()> kShutDownSoundStep;
uint32_t ShutDownSoundStep();

}  // namespace tavo::motion::animation
