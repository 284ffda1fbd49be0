// Globals of the view drawing, the overlay pass and the fatal-error loop.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

namespace tavo::engine::game {

// Set to 1 before each scene view is drawn.
inline constexpr vdk::GuestPtr<vdk::be_u32> kSceneDrawingFlag{0x82B38578};
// The most light cells one walk of a sector's light list visits (a cycle longer than a self-link
// in level data ends there).
inline constexpr uint32_t kMaxSectorLightCells = 1024;

// The fatal-error loop's request word: 1 asks the frame end to take note, 2 is its answer.
inline constexpr vdk::GuestPtr<vdk::be_u32> kEndOfFrameRequest{0x828761B8};
inline constexpr uint32_t kEndOfFrameRequested = 1;
inline constexpr uint32_t kEndOfFrameNoted = 2;
// 1 while the full-screen quad draws, else 0.
inline constexpr vdk::GuestPtr<vdk::be_u32> kFullScreenQuadBusy{0x828761B4};

}  // namespace tavo::engine::game
