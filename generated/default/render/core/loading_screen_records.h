// The loading screen: its one vertex array, the selected image's rectangle and its three textures.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"

namespace tavo::render::core {

// A vertex of the loading screen's rectangles (36 bytes).
struct LoadingVertex {
  vdk::be_f32 x;
  vdk::be_f32 y;
  vdk::be_f32 z;
  vdk::be_f32 w;
  vdk::be_u32 colour;
  vdk::be_f32 u;
  vdk::be_f32 v;
  vdk::Pad<8> unused_28;
};
VDK_RECORD_SIZE(LoadingVertex, 36);
VDK_RECORD_OFFSET(LoadingVertex, colour, 16);
VDK_RECORD_OFFSET(LoadingVertex, u, 20);

// A rectangle in pixels.
struct LoadingRect {
  vdk::be_f32 x;
  vdk::be_f32 y;
  vdk::be_f32 width;
  vdk::be_f32 height;
};
VDK_RECORD_SIZE(LoadingRect, 16);

// The number of loading-screen image sets.
inline constexpr uint32_t kLoadingImageSets = 5;

// The loading screen's state. Not placed by the console image's known data: placed by this port
// (placed_globals.h).
struct LoadingScreenState {
  LoadingVertex vertices[4];  // 0 low x low y, 1 high x low y, 2 high x high y, 3 low x high y
  LoadingRect image_rect;
  vdk::be_u32 image_texture;
  vdk::be_u32 background_texture;
  vdk::be_u32 bar_texture;
};
VDK_RECORD_SIZE(LoadingScreenState, 172);
VDK_RECORD_OFFSET(LoadingScreenState, image_rect, 144);
VDK_RECORD_OFFSET(LoadingScreenState, image_texture, 160);
static_assert(sizeof(LoadingScreenState) <= placed::kLoadingScreenState.size);
inline constexpr vdk::GuestPtr<LoadingScreenState> kLoadingScreen{
    placed::kLoadingScreenState.first};

}  // namespace tavo::render::core
