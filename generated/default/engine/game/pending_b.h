// Entries and globals of this module that other topics build; the frame step and the boot call
// them through these until they land.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

namespace tavo::engine::game {

// The display set-up's main view-group number (the argument register is ignored).
inline constexpr vdk::guest::Entry<0x828067F8, uint32_t()> kGetMainViewGroup;
// Creates the five view slots' views and cameras; returns 1.
inline constexpr vdk::guest::Entry<0x82110E88, uint32_t()> kCreateAllViewSlots;
// The overlay view pass of a view slot (the frame step passes 4).
inline constexpr vdk::guest::Entry<0x8211D578, void(uint32_t slot)> kDrawOverlayView;
// Launch option words C (the loading animation's short first delay) and D (two extra boot
// set-ups).
inline constexpr vdk::GuestPtr<vdk::be_u32> kLaunchOptionWordC{0x82837F20};
inline constexpr vdk::GuestPtr<vdk::be_u32> kLaunchOptionWordD{0x829A3E80};

}  // namespace tavo::engine::game
