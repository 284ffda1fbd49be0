// Entries of other subsystems that the volume setters and the effect image loader call, not yet
// declared by their owners.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "resource/image/image_api.h"

namespace tavo::engine::game {

// Movie playback (owner: frontend/movie): the movie player's volume, 0 to 127.
inline constexpr vdk::guest::Entry<0x822271D0, void(uint32_t volume)> kSetMovieVolume;

// The image front end's second and third decoders (owner: resource/image), tried after the
// first (kReadJpegFile) and before kLoadImageFile; same arguments.
inline constexpr vdk::guest::Entry<0x822AB0E0,
                                   void(uint32_t memory_source, uint32_t name,
                                        resource::image::ImagePtr image)>
    kDecodeImageB;
inline constexpr vdk::guest::Entry<0x822AAB40,
                                   void(uint32_t memory_source, uint32_t name,
                                        resource::image::ImagePtr image)>
    kDecodeImageC;

}  // namespace tavo::engine::game
