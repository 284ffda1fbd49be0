// Each level's texture: a DDS file of one level, as the level's texture loader reads it from the
// texture directory (a DXT1 file for level 1, a 32-bit colour file with alpha for level 2).
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace tavo::test::game_data {

struct TextureAsset {
  std::vector<uint8_t> file;
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t format = 0;  // the texture format the file loads as
  std::vector<uint8_t> pixels;  // level 0's bytes as the file holds them
};

// Level 1: 64 x 64 DXT1 blocks of one green and blue block; level 2: 32 x 32 texels of
// 0xFF2040C0. Another level number gives an empty asset.
TextureAsset BuildLevelTexture(uint32_t level);
// The file kinds the renderer's texture reader takes: four-character codes DXT1 and DXT5, and
// 32-bit colour with and without alpha.
enum class TextureFileKind : uint8_t { kDxt1, kDxt5, kArgb, kXrgb };
// A one-level file of the kind and size (each side a multiple of 4): every DXT block the same
// (colour 0 the 16-bit colour `colour565`, its alpha block opaque), every 32-bit texel `texel`.
TextureAsset BuildTextureAsset(TextureFileKind kind, uint32_t width, uint32_t height,
                               uint16_t colour565, uint32_t texel);

// Writes the level's texture file; false when it cannot.
bool WriteLevelTexture(const std::filesystem::path& file, uint32_t level,
                       TextureAsset* written = nullptr);

}  // namespace tavo::test::game_data
