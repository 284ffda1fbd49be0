#include "game_data/asset_texture.h"

#include <iterator>

#include "game_data/asset_files.h"
#include "support/dds_file_builder.h"

namespace tavo::test::game_data {

namespace {

// The linear formats DDS files load as: DXT1 blocks, 32-bit ARGB texels.
constexpr uint32_t kFormatDxt1Linear = 0x1A200052;
constexpr uint32_t kFormatArgb8Linear = 0x18280086;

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
    for (uint32_t block = 0; block < (texture.width / 4) * (texture.height / 4); ++block)
      texture.pixels.insert(texture.pixels.end(), std::begin(kDxt1Block), std::end(kDxt1Block));
  } else if (level == 2) {
    texture.width = 32;
    texture.height = 32;
    texture.format = kFormatArgb8Linear;
    texture.file = tavo::test::DdsRgb32Header(texture.width, texture.height, true, 1);
    for (uint32_t texel = 0; texel < texture.width * texture.height; ++texel) {
      for (int b = 0; b < 4; ++b) texture.pixels.push_back(static_cast<uint8_t>(kArgbTexel >> (8 * b)));
    }
  } else {
    return {};
  }
  texture.file.insert(texture.file.end(), texture.pixels.begin(), texture.pixels.end());
  return texture;
}

bool WriteLevelTexture(const std::filesystem::path& file, uint32_t level, TextureAsset* written) {
  TextureAsset texture = BuildLevelTexture(level);
  if (texture.file.empty()) return false;
  if (!WriteAssetFile(file, texture.file)) return false;
  if (written != nullptr) *written = std::move(texture);
  return true;
}

}  // namespace tavo::test::game_data
