// The helper library's texture loaders: a texture made from an image file, or from a whole file
// image in guest memory, with the size, levels and format the file gives.
//
// DDS files (dds.h) are read here and keep their blocks and levels: DXT1 and DXT5 files become
// linear DXT textures, 32-bit files linear ARGB or XRGB ones. Every other file (TGA, BMP, PNG,
// JPEG) goes to the image decoder, which the game installs, since those readers are the game's
// own (the runtime does not link the game): it turns the file into 32-bit colour, and the result
// is a one-level linear ARGB texture. Without a decoder such files are refused.
//
// A refused file (or an empty one) writes nothing to texture_out and creates nothing; the result is
// then status::kInvalidCall (unreadable or refused file) or status::kOutOfMemory (no texture could
// be made). The device argument is not read: the layer has one device.
#pragma once

#include <cstdint>
#include <vector>

namespace vdk::graphics {

// The largest file the loaders take (a 4096 x 4096 DDS of 32-bit texels with its chain fits).
inline constexpr uint32_t kMaxTextureFileBytes = 96u << 20;

// A decoded picture: rows top first, each texel 0xAARRGGBB.
struct DecodedImage {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint32_t> argb;
};

// Decodes the file image of size bytes at guest address data; false when it cannot. A decoded
// image must hold width x height texels of at most kMaxTextureSize each way.
using ImageFileDecoder = bool (*)(uint32_t data, uint32_t size, DecodedImage& out);
void SetImageFileDecoder(ImageFileDecoder decoder);

// path: a zero-terminated guest path (game:\...). texture_out: the word that receives the new
// texture. 0 on success.
uint32_t CreateTextureFromFile(uint32_t device, uint32_t path, uint32_t texture_out);
uint32_t CreateTextureFromFileInMemory(uint32_t device, uint32_t data, uint32_t size,
                                       uint32_t texture_out);

// Writes a decoded picture into a new linear ARGB texture of one level; 0 when it cannot.
uint32_t CreateTextureFromImage(const DecodedImage& image);

}  // namespace vdk::graphics
