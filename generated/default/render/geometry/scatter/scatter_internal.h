// What the scatter sprite files call of each other: the point store of one draw and the passes
// over it.
#pragma once

#include <cstdint>

namespace tavo::render::geometry {

// The points one draw walks: those of the part's cache, or those just built (into a new cache,
// or into the scratch store when the material's texture scrolls). points is 0 when no store
// could be had; count never exceeds kScatterBuildCapacity.
struct ScatterPointSet {
  uint32_t points;
  uint32_t count;
};
ScatterPointSet ObtainScatterPoints(uint32_t part, uint32_t material);

// The points left after the thinning for the eye distance: count itself up to the fade start,
// fewer beyond it, never below 0.
uint32_t ThinScatterPoints(uint32_t count, float distance);

// Runs the material's passes (its frame count, at least 1) over drawn points with the variant
// its option flags choose.
void DrawScatterPasses(uint32_t material, uint32_t points, uint32_t drawn);

// The sprite batch's side of the scatter drawing: the distance from the eye to the point (three
// floats moved by the render context's draw transform), which also clears the drawn-point count,
// and that count.
float ScatterEyeDistance(uint32_t point);
void SetScatterDrawCount(uint32_t count);

// The sprites' colour word: each channel times the byte scale, truncated toward zero, combined as
// (A << 24) | (R << 16) | (G << 8) | B without masking.
uint32_t ScatterColourWord(float alpha, float red, float green, float blue);
// The billboards' near fade of an alpha by the squared view depth: none up to one, growing from
// there up to kNearFadeEnd, the alpha itself beyond.
float NearFadedAlpha(float depth_squared, float alpha);

// A sprite sheet from the material's second colour z (truncated to an integer: bits 0..7 the
// columns, 8..15 the rows, 16..23 the frames, each at least 1) and one frame's cell.
struct SpriteSheet {
  uint32_t columns;
  uint32_t rows;
  uint32_t frames;
  float cell_width;
  float cell_height;
};
struct SpriteCell {
  float left, right, top, bottom;
};
SpriteSheet SpriteSheetOf(uint32_t material);
SpriteCell SpriteSheetCell(const SpriteSheet& sheet, uint32_t frame);

// The scatter drawing after the eye distance: skipped beyond the maximum distance.
void DrawScatterSpritesAt(uint32_t part, float distance);

}  // namespace tavo::render::geometry
