// Code addresses the end-to-end runs' console image and title agree on: a stretch of the code
// range that no registered function lies in. The image's tables hold them where the game's
// functions have no entry address of their own; the title (or the binding of the image's slots)
// puts the functions there.
#pragma once

#include <cstdint>

namespace tavo::test::e2e {

// The slots of method tables whose functions register at their table and slot: one address
// each, handed out upwards from here by the image writer.
inline constexpr uint32_t kSlotCodeStart = 0x82411000;
inline constexpr uint32_t kSlotCodeEnd = 0x82411800;
// The level data loader's four name builders (the table at 0x8283DDA8 holds them by data kind):
// the fixed name, the one-name format, the two-name format and the folder-name format.
inline constexpr uint32_t kFixedNameBuilder = 0x82411800;
inline constexpr uint32_t kOneNameBuilder = 0x82411804;
inline constexpr uint32_t kTwoNameBuilder = 0x82411808;
inline constexpr uint32_t kFolderNameBuilder = 0x8241180C;
// The image's frame-end routine (FrameEndCallback): the per-frame input poll, which no other step
// of a level's frame makes, so that the level scripts' pad tests see each frame's pads.
inline constexpr uint32_t kFrameEndInputPoll = 0x82411810;

}  // namespace tavo::test::e2e
