// Movie playback: what other subsystems call.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

namespace tavo::frontend::movie {

// The folder the image readers search (a string global of the movie code).
inline constexpr uint32_t kAssetFolderPath = 0x82C5EF64;

// The guest address of the asset folder string.
uint32_t GetAssetFolderPath();

}  // namespace tavo::frontend::movie
