// The movie's frame buffers: one 8-bit texture per plane over physical memory of our own, handed
// to the movie kit as its two frame-buffer sets, the wait that keeps decoding off a set the
// graphics processor still reads, and the cache flush of a decoded set.
#pragma once

#include <cstdint>

#include <vdk/guest/pointer.h>

#include "frontend/movie/movie_frame_records.h"

namespace tavo::frontend::movie {

// For the open movie (kMoviePlayerState->movie): prepares the subtitle records, asks the kit for
// the frame-buffer description, creates the plane textures and registers them with the kit.
// 1 with textures_ready 1; 0 with textures_ready 0 and nothing left allocated.
uint32_t PrepareMovieFrameBuffers();
// A texture for every plane the description's allocate words ask for, in each of its sets (at
// most two); buffer and pitch of each plane record and the set's plane_size and plane_texture
// filled. 0 after freeing every texture made when one cannot be made.
uint32_t CreateMovieFrameTextures(vdk::GuestPtr<MovieFrameSet> frame_set);
// A width x height texture of format over zeroed physical memory of whole pages, page aligned:
// the texture, its memory, its level-0 row pitch and the memory's size go to the four out words.
// 0 (nothing written, nothing left allocated) when the header, the texture object or the memory
// cannot be had.
uint32_t CreatePhysicalTexture(uint32_t width, uint32_t height, uint32_t format,
                               uint32_t out_texture, uint32_t out_memory, uint32_t out_pitch,
                               uint32_t out_size);
// Frees the memory and the texture of every plane that has a texture (the entries stay).
void FreeMovieFrameTextures(vdk::GuestPtr<MovieFrameSet> frame_set);
// Frees the textures while textures_ready says they exist.
void ReleaseMovieFrameBuffers();

// The set the kit decodes into next (current_set + 1 when that set exists, else 0); waits until
// the graphics processor has finished with its Y texture.
uint32_t NextMovieFrameSetIndex(vdk::GuestPtr<MovieFrameSet> frame_set);
void WaitForNextFrameBuffers(vdk::GuestPtr<MovieFrameSet> frame_set);
// Writes back the current set's planes from the data cache for the graphics processor.
void FlushMovieFramePlanes(vdk::GuestPtr<MovieFrameSet> frame_set);
// Writes back the lines of [address, address + size): here the graphics processor sees the
// processor's writes, so nothing more is done.
void FlushDataCacheRange(uint32_t address, uint32_t size);

}  // namespace tavo::frontend::movie
