// The five view slots: each a primary and a secondary renderer view sharing one camera; their
// creation at boot, the cameras' default pose, re-applying the cameras, one camera value, swapping
// two players' views and releasing the players' secondary views at quit.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::engine::game {

// The table selector of the view operations: 1 chooses a slot's primary view, any other value its
// secondary view.
inline constexpr uint32_t kPrimaryViewTable = 1;
inline constexpr uint32_t kSecondaryViewTable = 0;

// Creates slots 0 to 4 (each with its camera word cleared first, so each gets a new camera);
// returns 1.
inline constexpr vdk::guest::Entry<0x82110E88, uint32_t()> kCreateAllViewSlots;
inline constexpr vdk::guest::EntrySet<kCreateAllViewSlots, 0x82110EE8> kCreateAllViewSlotsEntries;
// Creates the slot's secondary view, the slot's camera when it has none, and its primary view
// (fatal error 40 when the renderer cannot create or bind a view).
inline constexpr vdk::guest::Entry<0x82110D10, void(uint8_t slot)> kCreateViewSlot;
// Creates the slot's primary view from the new-view values, without a camera.
inline constexpr vdk::guest::Entry<0x82110048, void(uint8_t slot)> kInitPrimaryView;
// Creates the slot's camera (lens kind 103, the image's lens and plane values, the default pose)
// and stores it through the secondary view's camera cell.
inline constexpr vdk::guest::Entry<0x82110C70, void(uint8_t slot)> kCreateViewCamera;
// Sets the camera's transform to the default pose.
inline constexpr vdk::guest::Entry<0x82110A98, void(uint32_t camera)> kResetCameraPose;
// Gives each active player view's primary view its stored primary camera word.
inline constexpr vdk::guest::Entry<0x821101E8, void()> kApplyPlayerCameras;
// Re-applies the camera of the primary and then the secondary view of each active player slot.
inline constexpr vdk::guest::Entry<0x82110468, void()> kReapplyViewCameras;
// Sets the lens factor of the chosen view's camera and applies it (nothing without a camera).
// Also SetPlayerViewScale.
inline constexpr vdk::guest::Entry<0x821103F8, void(uint32_t slot, uint32_t selector, float zoom)>
    kSetViewCameraValue;
inline constexpr auto kSetPlayerViewScale = kSetViewCameraValue;
// Exchanges the records of two views of one table (nothing when either has no camera); each view
// is then computed once more with the camera it had before.
inline constexpr vdk::guest::Entry<0x8210FF30, void(uint32_t selector, uint8_t a, uint8_t b)>
    kSwapViewPair;
// Swaps two players' views (secondary, then primary) when both are active and differ. Also
// SwapViews.
inline constexpr vdk::guest::Entry<0x82110570, void(uint8_t first, uint8_t second)>
    kSwapPlayerViews;
inline constexpr auto kSwapViews = kSwapPlayerViews;
// Releases the secondary views of slots 0 to 3, whatever the player count.
inline constexpr vdk::guest::Entry<0x82110180, void()> kReleaseSecondaryViews;
// The same routine at its second entry, which the level end calls.
inline constexpr vdk::guest::Entry<0x82110B70, void()> kReleaseSecondaryViewsEntry;
inline constexpr vdk::guest::EntrySet<kReleaseSecondaryViews, kReleaseSecondaryViewsEntry>
    kReleaseSecondaryViewsEntries;

}  // namespace tavo::engine::game
