// The overlay pass: the second render view of a view slot, drawn after the scene views (overlay
// scene, letterbox bars, screen effects, front-end pages, full-screen tint, statistics).
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::engine::game {

// Draws the overlay view of slot s (the frame step passes 4, the full-screen slot).
inline constexpr vdk::guest::Entry<0x8211D578, void(uint32_t slot)> kDrawOverlayView;

}  // namespace tavo::engine::game
