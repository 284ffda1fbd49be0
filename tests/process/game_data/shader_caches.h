// The renderer's two shader cache files in the data set: every name the renderer's shader
// creation list asks for, each with microcode in the graphics layer's compiled-shader form (the
// form its run-time compiler makes: a header, the source text, the entry name and the profile), so
// that the renderer's start-up fills every shader slot and vertex declaration of its list.
//
// The files (the renderer's own names; the folder is the data root's `shaders`):
//   shaders\vertex_shaders.cache   the vertex shaders vs01 .. vs23 and ps58
//   shaders\pixel_shaders.cache    the pixel shaders ps01 .. ps69
// A cache file: 8 zero bytes, then one record a shader in ascending name order (big-endian name
// length, the name, the source checksum, the microcode size, the microcode).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tavo::test::game_data {

inline constexpr std::string_view kShaderFolder = "shaders";
inline constexpr std::string_view kVertexShaderCacheFile = "vertex_shaders.cache";
inline constexpr std::string_view kPixelShaderCacheFile = "pixel_shaders.cache";

enum class ShaderStage : uint8_t { kVertex, kPixel };

struct CachedShader {
  std::string name;
  std::string source;          // the source text the microcode holds
  uint32_t source_crc = 0;     // CRC-32/BZIP2 of the source text
  std::vector<uint8_t> microcode;
};

// CRC-32/BZIP2 (polynomial 0x04C11DB7, not reflected, initial and final XOR all ones).
uint32_t ShaderSourceChecksum(std::string_view text);

// The names the renderer's creation list asks of a stage's cache, in ascending byte order.
std::vector<std::string> ShaderNames(ShaderStage stage);

// The stage's shaders as the data set caches them, in ascending name order.
std::vector<CachedShader> DataSetShaders(ShaderStage stage);

// The bytes of a cache file holding the shaders (in the order given).
std::vector<uint8_t> ShaderCacheFileBytes(const std::vector<CachedShader>& shaders);

// The host path of a stage's cache file, relative to the game data root.
std::string ShaderCachePath(ShaderStage stage);

// Writes both cache files under the root; false, with the reason in error, when one cannot be.
bool WriteShaderCaches(const std::filesystem::path& root, std::string* error = nullptr);

}  // namespace tavo::test::game_data
