// The loading screen: its one vertex array, the selected image's rectangle and its three textures.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"

namespace tavo::render::core {

// A vertex of the loading screen's rectangles (36 bytes): position, colour and two coordinate
// pairs, the second not written (the layout of the loading pipeline's vertex declaration).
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

inline constexpr uint32_t kLoadingQuadVertices = 4;
inline constexpr uint32_t kLoadingQuadIndexCount = 6;
// Two triangles over the four vertices.
inline constexpr uint16_t kLoadingQuadIndices[kLoadingQuadIndexCount] = {0, 1, 2, 0, 2, 3};

// The low and high corner of the full-screen rectangle and of the texture coordinates (also the
// progress bounds and the clear depth), and the z and w of every vertex.
inline constexpr float kLoadingCornerLow = 0.0f;
inline constexpr float kLoadingCornerHigh = 1.0f;
inline constexpr float kLoadingVertexW = 1.0f;
inline constexpr uint32_t kLoadingVertexColour = 0xFFFFFFFF;
// Pixels to drawing units (the 1280 x 720 screen to the corners' 0 to 1).
inline constexpr float kLoadingPixelScaleX = 1.0f / 1280.0f;
inline constexpr float kLoadingPixelScaleY = 1.0f / 720.0f;
// An explicit progress value is a percentage.
inline constexpr float kLoadingProgressScale = 0.01f;
// The progress bar: its left, top and bottom edge and a full bar's right edge in drawing units;
// its right edge in pixels is progress x slope + offset.
inline constexpr float kBarLeft = 0.125f;
inline constexpr float kBarTop = 0.8125f;
inline constexpr float kBarBottom = 0.84375f;
inline constexpr float kBarFullRight = 0.875f;
inline constexpr float kBarSlope = 960.0f;
inline constexpr float kBarOffset = 160.0f;
// The tinted bar: opacity fraction to alpha, and the length in pixels of its shaded right edge.
inline constexpr float kTintOpacityScale = 255.0f;
inline constexpr float kTintedBarEdgeLength = 16.0f;

// The shader-table slots of the loading pipeline: the vertex shader with its declaration (the
// layout of LoadingVertex), the pixel shader of the textured rectangles and that of the tinted
// bar.
inline constexpr uint32_t kLoadingVertexShaderSlot = 4;
inline constexpr uint32_t kLoadingPixelShaderSlot = 41;
inline constexpr uint32_t kTintedBarPixelShaderSlot = 55;

// The loading screen's state. Not placed by the console image's known data: placed by this port
// (placed_globals.h).
struct LoadingScreenState {
  LoadingVertex vertices[4];  // 0 low x low y, 1 high x low y, 2 high x high y, 3 low x high y
  LoadingRect image_rect;
  vdk::be_u32 image_texture;
  vdk::be_u32 background_texture;
  vdk::be_u32 bar_texture;
  vdk::be_u16 indices[kLoadingQuadIndexCount];  // the draws' index list
};
VDK_RECORD_SIZE(LoadingScreenState, 184);
VDK_RECORD_OFFSET(LoadingScreenState, image_rect, 144);
VDK_RECORD_OFFSET(LoadingScreenState, image_texture, 160);
VDK_RECORD_OFFSET(LoadingScreenState, indices, 172);
static_assert(sizeof(LoadingScreenState) <= placed::kLoadingScreenState.size);
inline constexpr vdk::GuestPtr<LoadingScreenState> kLoadingScreen{
    placed::kLoadingScreenState.first};

}  // namespace tavo::render::core
