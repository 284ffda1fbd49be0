// Drawing a movie frame: the decoded planes as one quad through the movie shaders, the subtitle
// over it, the wait for the frame's time and the present.
#pragma once

#include <cstdint>

#include <vdk/guest/pointer.h>

#include "frontend/movie/movie_frame_records.h"

namespace tavo::frontend::movie {

// Draws the player's open movie from its frame set, scaled to the target width and centred
// vertically, draws the subtitle, waits until the frame is due and presents it.
void DrawMovieFrame();

// Draws the current set of the frame set as a width x height quad at (x, y) scaled by
// (scale_x, scale_y): planes on samplers 0 to 3, the movie shaders, c3.w the opacity; textures
// unbound after.
void DrawMovieQuad(vdk::GuestPtr<MovieFrameSet> frame_set, int32_t width, int32_t height, float x,
                   float y, float scale_x, float scale_y, float opacity);

}  // namespace tavo::frontend::movie
