// What the frame selection and the frame animation share: stage 0 showing a frame's texture.
#pragma once

#include <cstdint>

namespace tavo::render::geometry::animation {

// Stage 0 of the material takes the frame's texture.
void ShowFrameTexture(uint32_t material, uint32_t texture);

}  // namespace tavo::render::geometry::animation
