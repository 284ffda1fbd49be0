// The movie frame draw's records and values: the quad's vertex constants and vertex, and the
// fixed values of the placement, the blending and the device states the draw sets.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"

namespace tavo::frontend::movie {

// The vertex shader's constants c0 to c3, four floats each. The quad's positions are pixels of
// the 1280 x 720 target with y counted upwards (the plane's first row, v 0, is the top); c0 to c2
// map them to the clip space's x, y and z, and c3.w is the opacity the draw writes each time.
struct MovieVertexConstants {
  vdk::be_f32 c[4][4];
};
VDK_RECORD_SIZE(MovieVertexConstants, 64);

// In the last 64 bytes of the frame globals (the frame set lies below).
inline constexpr uint32_t kMovieVertexConstantsAddress =
    placed::kMovieFrameGlobals.first + placed::kMovieFrameGlobals.size - 64;
inline constexpr vdk::GuestPtr<MovieVertexConstants> kMovieVertexConstants{
    kMovieVertexConstantsAddress};
static_assert(kMovieVertexConstantsAddress == 0x82B907C0);

// The target the movie is scaled to (the screen the subtitle records describe).
inline constexpr float kMovieTargetWidth = 1280.0f;
inline constexpr float kMovieTargetHeight = 720.0f;

// The constants' values (the image's data; their address is not known). c3.w is overwritten.
inline constexpr float kMovieVertexConstantValues[4][4] = {
    {2.0f / kMovieTargetWidth, 0.0f, 0.0f, -1.0f},
    {0.0f, 2.0f / kMovieTargetHeight, 0.0f, -1.0f},
    {0.0f, 0.0f, 1.0f, 0.0f},
    {0.0f, 0.0f, 0.0f, 1.0f},
};

// Blending is switched on for an opaque movie only above this opacity, so a movie drawn fully
// opaque is drawn without blending.
inline constexpr float kMovieBlendThreshold = 1.0f;

// A vertex of the quad: position x, y, z, then the texture coordinates u, v.
struct MovieQuadVertex {
  vdk::be_f32 x, y, z, u, v;
};
VDK_RECORD_SIZE(MovieQuadVertex, 20);

// The quad as a triangle strip: top left, top right, bottom left, bottom right of the picture.
struct MovieQuad {
  MovieQuadVertex vertices[4];
};
VDK_RECORD_SIZE(MovieQuad, 80);

inline constexpr uint32_t kMovieVertexFormat = 0x102;  // position and one two-float coordinate
inline constexpr uint32_t kMovieSamplers = 4;          // Y, cR, cB, A

// Device values the draw uses.
inline constexpr uint32_t kFilterLinear = 1;
inline constexpr uint32_t kAddressClampToEdge = 2;
inline constexpr uint32_t kCullNone = 0;
inline constexpr uint32_t kBlendSourceAlpha = 6;
inline constexpr uint32_t kBlendInverseSourceAlpha = 7;
inline constexpr uint32_t kClearTargetsOnly = 0xF;  // the colour of the render targets

// The longest the draw waits for its frame to be due, in 1 ms sleeps (a kit that never reports
// the frame due cannot hold the player for longer).
inline constexpr uint32_t kMaxFrameWaitRounds = 1000;

}  // namespace tavo::frontend::movie
