// Texel blocks of the formats the helper library loads and saves, to and from 32-bit colour
// (0xAARRGGBB), in the console's memory order.
//
// Memory order by texel kind (texture_layout.h): 32-bit texels are big-endian words (ARGB
// 0x18280xxx and XRGB 0x28280xxx read A R G B, with XRGB's alpha read as 255; ABGR 0x1A200xxx
// reads A B G R), 16-bit texels big-endian words (5-6-5; 1-5-5-5 with alpha in 0x1828xxxx
// formats, opaque in others; 4-4-4-4), 8-bit single-channel texels grey, and DXT1 and DXT5 blocks
// in their usual layout with every 16-bit word big-endian.
//
// The encoders are deterministic: a DXT block's colour end points are the texels of lowest and
// highest luminance (r 2 + g 5 + b, first found on ties), in 5-6-5, each texel takes the nearest
// of the palette (squared distance, the lowest index on ties); DXT1 blocks with a texel of alpha
// below 128 use the three-colour palette with index 3 transparent, DXT5 alpha takes the
// eight-value palette between the block's lowest and highest alpha.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "vdkruntime/graphics/texture_layout.h"

namespace vdk::graphics {

using TexelBlockColours = std::array<uint32_t, 16>;  // up to 4 x 4, row by row

// Whether this module reads and writes the format (kind, channel order).
bool TexelFormatSupported(uint32_t format);

// Decodes one block (block.bytes bytes at bytes) into its block.width x block.height texels.
void DecodeTexelBlock(uint32_t format, const uint8_t* bytes, TexelBlockColours& out);
// Encodes block.width x block.height texels into one block.
void EncodeTexelBlock(uint32_t format, const TexelBlockColours& texels, uint8_t* bytes);

}  // namespace vdk::graphics
