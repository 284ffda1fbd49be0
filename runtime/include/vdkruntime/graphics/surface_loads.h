// The helper library's surface loads: a rectangle of texels from memory or from another surface
// scaled into a rectangle of a surface, converted to the surface's format on the way.
//
// Source and destination formats are those of texel_codec.h (32-, 16- and 8-bit colour, DXT1,
// DXT5); a source whose format code has the tiled bit is read in the tiled order at its pitch.
// Filters (the low byte of the filter word): 1 (none) and 2 (point) take the nearest source
// texel, every other value (3 linear, 4 triangle, 5 box, the default 0xFFFFFFFF) interpolates
// linearly between texel centres, clamped at the source rectangle's edges. A non-zero colour key
// turns every source texel equal to it (0xAARRGGBB) into transparent black before filtering.
// A destination block that the rectangle covers only in part (DXT) keeps its other texels.
//
// Destinations: a texture's level surface (its memory, tiled or linear) or a tile-memory surface
// (through its lock, as 32-bit rows). Palettes are not supported (a palette argument must be 0).
//
// Every rectangle must lie inside its surface (or, for memory, inside the parent size when one is
// given) and the source must fit below 0xFFFFFFFF; a refused load returns status::kInvalidCall
// and writes nothing.
#pragma once

#include <cstdint>
#include <optional>

#include "vdkruntime/graphics/texture_files.h"

namespace vdk::graphics {

namespace load_filter {
inline constexpr uint32_t kNone = 1;
inline constexpr uint32_t kPoint = 2;
inline constexpr uint32_t kLinear = 3;
inline constexpr uint32_t kDefault = 0xFFFFFFFF;
}  // namespace load_filter

// dest_rect and source_rect are TexelRect records (resource_locks.h) or 0 for the whole surface
// (the source rectangle is required for memory). packed and the parent size describe the source
// memory: a parent size of 0 means the source rectangle's own extent.
uint32_t LoadSurfaceFromMemory(uint32_t dest_surface, uint32_t dest_palette, uint32_t dest_rect,
                               uint32_t source, uint32_t source_format, uint32_t source_pitch,
                               uint32_t source_palette, uint32_t source_rect, uint32_t packed,
                               uint32_t source_parent_width, uint32_t source_parent_height,
                               uint32_t filter, uint32_t colour_key);

uint32_t LoadSurfaceFromSurface(uint32_t dest_surface, uint32_t dest_palette, uint32_t dest_rect,
                                uint32_t source_surface, uint32_t source_palette,
                                uint32_t source_rect, uint32_t filter, uint32_t colour_key);

// The texels of a surface's rectangle (TexelRect, 0 for the whole surface) as 32-bit colour, for
// the savers; nothing for anything that is no surface of a known format or a bad rectangle.
std::optional<DecodedImage> ReadSurfaceColours(uint32_t surface, uint32_t rect);

}  // namespace vdk::graphics
