// PNG images decoded from a byte range in memory (libpng's simplified reader).
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "desktop/rgba_image.h"

namespace tavo::desktop {

// The whole image as RGBA; nothing when the data is corrupt or ends early, or when either side
// exceeds max_side (checked before any pixel memory is allocated).
std::optional<RgbaImage> DecodePng(std::span<const uint8_t> bytes, uint32_t max_side);

}  // namespace tavo::desktop
