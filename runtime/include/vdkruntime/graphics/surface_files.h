// The helper library's surface saver: a surface's rectangle written to a file as 32-bit colour.
//
// File formats by code: 0 BMP (24 bits, rows bottom first, the alpha dropped), 2 TGA (32 bits,
// uncompressed, rows top first), 4 DDS (32-bit ARGB, one level, which the DDS loader reads back),
// written here; 1 JPEG and 3 PNG go to the image encoder the game installs (its own writers; the
// runtime does not link the game), refused without one. Other codes and palettes are refused. The
// file is created or truncated at the guest path; a refused call (status::kInvalidCall) creates
// no file.
#pragma once

#include <cstdint>
#include <vector>

#include "vdkruntime/graphics/texture_files.h"

namespace vdk::graphics {

namespace image_file_format {
inline constexpr uint32_t kBmp = 0;
inline constexpr uint32_t kJpeg = 1;
inline constexpr uint32_t kTga = 2;
inline constexpr uint32_t kPng = 3;
inline constexpr uint32_t kDds = 4;
}  // namespace image_file_format

// Writes the picture to the guest path as a JPEG or PNG file; false when it cannot.
using ImageFileEncoder = bool (*)(uint32_t path, uint32_t file_format, const DecodedImage& image);
void SetImageFileEncoder(ImageFileEncoder encoder);

// rect: a TexelRect (resource_locks.h) or 0 for the whole surface.
uint32_t SaveSurfaceToFile(uint32_t path, uint32_t file_format, uint32_t surface, uint32_t palette,
                           uint32_t rect);

// The bytes of a file of the format holding the picture; empty for a format not written here.
std::vector<uint8_t> EncodeImageFile(uint32_t file_format, const DecodedImage& image);

}  // namespace vdk::graphics
