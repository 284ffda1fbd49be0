/*
 * Builds one-level DDS files in memory and can store a level's file on disk. Each builder starts
 * the file with a DDS header, gathers the pixel bytes in a vector of their own and appends them to
 * the header at the end, so a caller gets both the whole file and the bare pixels. An asset with
 * no file bytes is the refusal of a level or size, and the writer relies on that.
 */
#include "game_data/asset_texture.h"

#include <iterator>

#include "game_data/asset_files.h"
#include "support/dds_file_builder.h"

namespace tavo::test::game_data {

namespace {

// The linear formats DDS files load as: DXT1 blocks, 32-bit ARGB texels.
constexpr uint32_t kFormatDxt1Linear = 0x1A200052;
constexpr uint32_t kFormatArgb8Linear = 0x18280086;
constexpr uint32_t kFormatXrgb8Linear = 0x28280086;
constexpr uint32_t kFormatDxt5Linear = 0x1A200054;

// A DXT1 block, little-endian: colour 0 green (0x07E0), colour 1 blue (0x001F), every texel
// colour 0.
constexpr uint8_t kDxt1Block[8] = {0xE0, 0x07, 0x1F, 0x00, 0x00, 0x00, 0x00, 0x00};
constexpr uint32_t kArgbTexel = 0xFF2040C0;

}  // namespace

TextureAsset BuildLevelTexture(uint32_t level) {
  TextureAsset texture;
  if (level == 1) {
    texture.width = 64;
    texture.height = 64;
    texture.format = kFormatDxt1Linear;
    texture.file = tavo::test::DdsHeader(texture.width, texture.height, "DXT1", 1);
    // A DXT1 block covers 4 x 4 texels, so 64 x 64 texels take 16 * 16 = 256 blocks of 8 bytes,
    // 2,048 bytes in all.
    for (uint32_t block = 0; block < (texture.width / 4) * (texture.height / 4); ++block)
      texture.pixels.insert(texture.pixels.end(), std::begin(kDxt1Block), std::end(kDxt1Block));
  } else if (level == 2) {
    texture.width = 32;
    texture.height = 32;
    texture.format = kFormatArgb8Linear;
    texture.file = tavo::test::DdsRgb32Header(texture.width, texture.height, true, 1);
    for (uint32_t texel = 0; texel < texture.width * texture.height; ++texel) {
      // Shifting sends the low byte out first whatever the host's byte order: 0xFF2040C0 is stored
      // as C0 40 20 FF.
      for (int b = 0; b < 4; ++b) texture.pixels.push_back(static_cast<uint8_t>(kArgbTexel >> (8 * b)));
    }
  } else {
    return {};
  }
  texture.file.insert(texture.file.end(), texture.pixels.begin(), texture.pixels.end());
  return texture;
}

TextureAsset BuildTextureAsset(TextureFileKind kind, uint32_t width, uint32_t height,
                               uint16_t colour565, uint32_t texel) {
  TextureAsset texture;
  // Zero needs its own test because 0 % 4 is 0. The multiple of 4 is asked of the 32-bit kinds
  // too, though only the block kinds divide by it.
  if (width == 0 || height == 0 || width % 4 != 0 || height % 4 != 0) return {};
  texture.width = width;
  texture.height = height;
  const uint32_t blocks = (width / 4) * (height / 4);
  // A colour block, little-endian: colour 0 and colour 1 (its inverse), every texel colour 0.
  const uint8_t colour_block[8] = {static_cast<uint8_t>(colour565),
                                   static_cast<uint8_t>(colour565 >> 8),
                                   static_cast<uint8_t>(~colour565),
                                   static_cast<uint8_t>(~colour565 >> 8), 0, 0, 0, 0};
  // An alpha block: both alphas 255, every texel alpha 0.
  const uint8_t alpha_block[8] = {0xFF, 0xFF, 0, 0, 0, 0, 0, 0};
  switch (kind) {
    case TextureFileKind::kDxt1:
    case TextureFileKind::kDxt5: {
      const bool dxt5 = kind == TextureFileKind::kDxt5;
      texture.format = dxt5 ? kFormatDxt5Linear : kFormatDxt1Linear;
      texture.file = tavo::test::DdsHeader(width, height, dxt5 ? "DXT5" : "DXT1", 1);
      for (uint32_t block = 0; block < blocks; ++block) {
        // A DXT5 block is 16 bytes with its alpha half first, so this insert has to come before
        // the colour half.
        if (dxt5) texture.pixels.insert(texture.pixels.end(), std::begin(alpha_block), std::end(alpha_block));
        // The zero selector bits pick colour 0 whichever of the two colours is larger, so the
        // inverse colour does not show.
        texture.pixels.insert(texture.pixels.end(), std::begin(colour_block), std::end(colour_block));
      }
      break;
    }
    case TextureFileKind::kArgb:
    case TextureFileKind::kXrgb: {
      const bool alpha = kind == TextureFileKind::kArgb;
      texture.format = alpha ? kFormatArgb8Linear : kFormatXrgb8Linear;
      texture.file = tavo::test::DdsRgb32Header(width, height, alpha, 1);
      for (uint32_t t = 0; t < width * height; ++t) {
        // The top byte is stored for the kind without alpha as well; only the header and the
        // format tell the two kinds apart.
        for (int b = 0; b < 4; ++b) texture.pixels.push_back(static_cast<uint8_t>(texel >> (8 * b)));
      }
      break;
    }
  }
  texture.file.insert(texture.file.end(), texture.pixels.begin(), texture.pixels.end());
  return texture;
}

bool WriteLevelTexture(const std::filesystem::path& file, uint32_t level, TextureAsset* written) {
  TextureAsset texture = BuildLevelTexture(level);
  // Catches a level number without a texture before anything is written.
  if (texture.file.empty()) return false;
  if (!WriteAssetFile(file, texture.file)) return false;
  // The move comes last because it empties the local asset, whose bytes the write needs; on
  // failure the caller's asset is left as it was.
  if (written != nullptr) *written = std::move(texture);
  return true;
}

}  // namespace tavo::test::game_data
