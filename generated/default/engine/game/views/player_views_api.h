// Split-screen layout and player views: the player view count and columns, the grid layout of the
// player slots' views (with the stretch and inset variants), one view parameter group, and the
// player object each view's camera follows.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::engine::game {

// The modes of SetViewParameter.
inline constexpr uint32_t kViewSizeMode = 1;             // a1, a2: size in percent
inline constexpr uint32_t kViewThousandthsMode = 2;      // a3 to a6: the inner rectangle
inline constexpr uint32_t kViewPositionMode = 3;         // a7, a8: position as given
inline constexpr uint32_t kViewPositionPerMilleMode = 4;  // a7, a8: per mille of the view's size
inline constexpr uint32_t kViewPositionPercentMode = 5;  // a7, a8: percent of the group's size

// Edits one group of fields of a copy of the chosen view's record by mode and stores it back
// (nothing for a view without a camera); the last three integers travel in the stack argument
// slots. Also ConfigurePlayerView.
inline constexpr vdk::guest::Entry<0x82110270, void(uint32_t slot, uint32_t selector, uint32_t mode,
                                                    int32_t v1, int32_t v2, int32_t v3, int32_t v4,
                                                    int32_t v5, int32_t v6, int32_t v7, int32_t v8)>
    kSetViewParameter;
inline constexpr auto kConfigurePlayerView = kSetViewParameter;
// Lays out count views in a grid of columns (a zero column count counts as 1).
inline constexpr vdk::guest::Entry<0x82110678, void(uint8_t count, uint8_t columns)>
    kLayoutPlayerViews;
// The count clamped to 1..4 and the columns to at least 1, stored, then laid out. Also
// SetViewCount.
inline constexpr vdk::guest::Entry<0x82110B78, void(uint8_t count, uint8_t split)>
    kSetPlayerViewCount;
inline constexpr auto kSetViewCount = kSetPlayerViewCount;
// Stores a changed stretch flag and lays the views out again. Also SetViewArrangement.
inline constexpr vdk::guest::Entry<0x82110BC8, void(uint8_t arrangement)> kSetViewStretch;
inline constexpr auto kSetViewArrangement = kSetViewStretch;
// Clears the player objects, lays the views out again (two views with the inset) and assigns the
// player objects.
inline constexpr vdk::guest::Entry<0x82110BF8, void()> kResetPlayerViews;
// Gives the views the objects of the player-record chain. Also ReassignViewObjects.
inline constexpr vdk::guest::Entry<0x821105F0, void()> kAssignPlayerObjects;
inline constexpr auto kReassignViewObjects = kAssignPlayerObjects;
// Makes the view's camera object follow the handle and records the handle as the view's player
// object (an index above the count, or 4, is not recorded). Also SetViewObject.
inline constexpr vdk::guest::Entry<0x82110510, void(uint8_t view, uint32_t handle)>
    kSetPlayerObject;
inline constexpr auto kSetViewObject = kSetPlayerObject;
// Sizes and places both views of the slot: two words of size and two of position, in percent.
// Also SetViewRectangle.
inline constexpr vdk::guest::Entry<0x821109F8, void(uint32_t view, uint32_t first, uint32_t second)>
    kSetViewSizeAndPosition;
inline constexpr auto kSetViewRectangle = kSetViewSizeAndPosition;
// The player view count (also GetEngineStateByteD4, GetTransitionByte, GetViewCount), the most
// player views (4) and the column count (also GetViewSplit).
inline constexpr vdk::guest::Entry<0x8210FE98, uint8_t()> kGetPlayerViewCount;
inline constexpr auto kGetViewCount = kGetPlayerViewCount;
inline constexpr vdk::guest::Entry<0x8210FEA8, uint32_t()> kGetMaxPlayerViews;
inline constexpr vdk::guest::Entry<0x8210FEB0, uint8_t()> kGetViewColumns;
inline constexpr auto kGetViewSplit = kGetViewColumns;
// 1 + the index of the view whose player object is the handle, or 0.
inline constexpr vdk::guest::Entry<0x8210FEC0, uint32_t(uint32_t handle)> kFindPlayerIndex;

}  // namespace tavo::engine::game
