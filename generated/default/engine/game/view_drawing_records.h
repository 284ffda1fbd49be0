// Globals and records of the view drawing, the overlay pass and the fatal-error loop.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

namespace tavo::engine::game {

// Set to 1 before each scene view is drawn.
inline constexpr vdk::GuestPtr<vdk::be_u32> kSceneDrawingFlag{0x82B38578};

// The fatal-error loop's request word: 1 asks the frame end to take note, 2 is its answer.
inline constexpr vdk::GuestPtr<vdk::be_u32> kEndOfFrameRequest{0x828761B8};
inline constexpr uint32_t kEndOfFrameRequested = 1;
inline constexpr uint32_t kEndOfFrameNoted = 2;
// 1 while the full-screen quad draws, else 0.
inline constexpr vdk::GuestPtr<vdk::be_u32> kFullScreenQuadBusy{0x828761B4};

// A sector's light list, as far as the view drawing reads it: the sector's content record (+4)
// holds the first light node (+0xC); a node holds its light (+0) and the next node (+4); a
// light's kind is the half word +8, kind 6 the ambient light with its colour (red, green, blue,
// one more float) at +0xFC.
struct SectorLightNode {
  vdk::be_u32 light;
  vdk::be_u32 next;
};
VDK_RECORD_SIZE(SectorLightNode, 8);
inline constexpr uint32_t kSectorContentOffset = 0x4;
inline constexpr uint32_t kSectorContentFirstLightOffset = 0xC;
inline constexpr uint32_t kLightKindOffset = 0x8;
inline constexpr uint32_t kLightColourOffset = 0xFC;
inline constexpr uint16_t kAmbientLightKind = 6;

}  // namespace tavo::engine::game
