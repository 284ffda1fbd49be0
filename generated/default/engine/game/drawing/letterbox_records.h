// The cinematic letterbox's state: the rate, the rectangle handed to the views, and the floor
// (kLetterboxFloor, in game_records.h).
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

namespace tavo::engine::game {

// 0: no letterbox; above 0: bars moving in at that rate; -1: bars moving out. Rate 1 is the one
// a stop request ends. The subtitles show every caption while it is non-zero.
inline constexpr vdk::GuestPtr<vdk::be_s32> kLetterboxRate{0x82876194};
inline constexpr int32_t kLetterboxMovingOut = -1;

// Percentages of the view: the position pair (x always 0, y the bar height) and the size pair
// (width always 100, height the letterbox level).
struct LetterboxRectangle {
  vdk::be_s32 x;
  vdk::be_s32 y;
  vdk::be_s32 width;
  vdk::be_s32 height;
};
VDK_RECORD_SIZE(LetterboxRectangle, 16);
VDK_RECORD_OFFSET(LetterboxRectangle, width, 8);
inline constexpr vdk::GuestPtr<LetterboxRectangle> kLetterboxRectangle{0x82BF73D0};
inline constexpr int32_t kLetterboxFullLevel = 100;

// Level units per millisecond of smoothed frame time at rate 1. The step truncates towards zero,
// so a frame moves the level only when factor x milliseconds reaches 1: 0.1 moves the bars about
// one unit per frame at 60 frames a second (and the bars moving out never stall on a frame of
// 10 ms or more).
inline constexpr double kLetterboxStepFactor = 0.1;

}  // namespace tavo::engine::game
