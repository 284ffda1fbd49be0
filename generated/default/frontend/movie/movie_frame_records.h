// The movie's frame buffers: per set the plane sizes and textures, then the kit's frame-buffer
// description, and the word that tells the textures exist. One static record in the movie frame
// block (its last 64 bytes hold the frame draw's vertex constants).
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>
#include <vdkruntime/movie/movie_kit.h>

#include "placed_globals.h"

namespace tavo::frontend::movie {

inline constexpr uint32_t kMoviePlaneCount = vdk::movie::kPlaneCount;
inline constexpr uint32_t kMovieFrameSetCount = vdk::movie::kMaxFrameBufferSets;

// One frame-buffer set's planes, in the order Y, cR, cB, A.
struct MovieFramePlanes {
  vdk::be_u32 plane_size[kMoviePlaneCount];     // bytes of each plane's memory (0: no plane)
  vdk::be_u32 plane_texture[kMoviePlaneCount];  // texture header of each plane (0: none)
};
VDK_RECORD_SIZE(MovieFramePlanes, 32);

struct MovieFrameSet {
  MovieFramePlanes sets[kMovieFrameSetCount];  // +0
  vdk::movie::MovieFrameBuffers buffers;       // +64 filled by the kit, buffer and pitch by us
};
VDK_RECORD_OFFSET(MovieFrameSet, buffers, 64);
VDK_RECORD_SIZE(MovieFrameSet, 184);

struct MovieFrameWords {
  MovieFrameSet frames;       // +0
  vdk::be_u32 textures_ready;  // +184 1 while the textures exist and are registered with the kit
};
VDK_RECORD_OFFSET(MovieFrameWords, textures_ready, 184);
VDK_RECORD_SIZE(MovieFrameWords, 188);
static_assert(sizeof(MovieFrameWords) <= placed::kMovieFrameGlobals.size - 64);

inline constexpr vdk::GuestPtr<MovieFrameWords> kMovieFrameWords{placed::kMovieFrameGlobals.first};
inline constexpr vdk::GuestPtr<MovieFrameSet> kMovieFrameSet{placed::kMovieFrameGlobals.first};

// The plane textures' format: one 8-bit channel, rows one after the other at the row pitch.
inline constexpr uint32_t kMoviePlaneFormat = 0x28000002;
// Plane memory is taken in whole pages of this size, on a boundary of it.
inline constexpr uint32_t kMoviePlanePage = 4096;

}  // namespace tavo::frontend::movie
