// The movie player's default volume.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

namespace tavo::frontend::movie {

// The volume the player gives every sound track when asked for the default: level x 206.
inline constexpr vdk::GuestPtr<vdk::be_u32> kDefaultMovieVolume{0x82B3C3A8};
inline constexpr uint32_t kMovieVolumePerLevel = 206;

}  // namespace tavo::frontend::movie
