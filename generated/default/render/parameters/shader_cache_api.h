// The compiled-shader caches: the source checksum, the two caches by name, their files (read at
// renderer start-up, written on request) and the shader objects and vertex declarations created
// from them by name into the render parameter blocks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/parameters/parameters_records.h"

namespace tavo::render::parameters {

// The two caches: one of vertex shaders, one of pixel shaders.
enum class ShaderStage : uint8_t { kVertex, kPixel };

// ---- Functions without a known guest entry. owner is the shader-system object (never read);
// ---- device the graphics device (passed on, never read).

// Fills the 256 entries of the checksum table at table (nothing for 0).
void BuildCrc32Table(uint32_t table);
// The CRC-32 of length bytes at data (initial register and final XOR all ones, most significant
// bit first); 0 for no bytes. Builds kCrc32Table first when it is not built yet.
uint32_t ComputeCrc32(uint32_t data, uint32_t length);

// Renderer start-up, before the shaders are created: loads both shader cache files of the shader
// folder under the game's data root.
void LoadShaderCachesFromDataRoot(uint32_t owner);
// Adds the records of directory's vertex cache file to the vertex cache, then those of its pixel
// cache file to the pixel cache. A missing file leaves its cache as it was.
void LoadShaderCaches(uint32_t owner, uint32_t directory);
// Writes the vertex cache and then the pixel cache, each to its cache file in directory in the
// cache's order. Each file is written beside its old one and replaces it only when every byte
// was written; a file that cannot be written leaves the old one as it was.
void SaveShaderCaches(uint32_t owner, uint32_t directory);

// Puts a copy of size bytes of microcode at microcode into the cache under name (a zero-terminated
// guest string) with the source checksum crc: a new entry, or the name's entry updated in place
// (its holders see the update). A name of kShaderNameCapacity bytes or more, which no cache file
// can hold, is not cached; nor is anything when no memory is left for the copy.
void AddVertexShaderToCache(uint32_t owner, uint32_t name, uint32_t crc, uint32_t size,
                            uint32_t microcode);
void AddPixelShaderToCache(uint32_t owner, uint32_t name, uint32_t crc, uint32_t size,
                           uint32_t microcode);

// Renderer start-up, after the caches are loaded: creates the renderer's shaders and vertex
// declarations by name into the render parameter blocks and the external vertex-shader slots.
void CreateRendererShaders(uint32_t owner, uint32_t device);

// The two steps under the names the renderer's start-up gives them.
inline void LoadRenderParameterData(uint32_t owner) { LoadShaderCachesFromDataRoot(owner); }
inline void RegisterRenderParameters(uint32_t owner, uint32_t device) {
  CreateRendererShaders(owner, device);
}

// Creates a shader from the cached microcode of name (a zero-terminated guest string) and stores
// it in the 4-byte slot (also when the device gives none). 1 when a shader was stored, 0 when
// not; a name not cached, or cached without microcode, leaves the slot as it was.
uint32_t CreateVertexShaderByName(uint32_t owner, uint32_t name, uint32_t device, uint32_t slot);
uint32_t CreatePixelShaderByName(uint32_t owner, uint32_t name, uint32_t device, uint32_t slot);

// The cached microcode of name, or 0 when the name is not cached.
uint32_t FindVertexShaderMicrocode(uint32_t owner, uint32_t name);
uint32_t FindPixelShaderMicrocode(uint32_t owner, uint32_t name);

// 1 when name is cached and the checksum of the zero-terminated source text equals its entry's,
// else 0 (nothing is computed for a name not cached).
uint32_t VertexShaderSourceMatches(uint32_t owner, uint32_t name, uint32_t source);
uint32_t PixelShaderSourceMatches(uint32_t owner, uint32_t name, uint32_t source);

// A cache's names and entries in the cache's order (bytes compared unsigned, shorter first on a
// common prefix).
struct CachedShader {
  std::string name;
  uint32_t entry;  // ShaderCacheEntry
};
std::vector<CachedShader> CachedShaders(ShaderStage stage);

// Empties both caches and frees their entries and microcode (at the end of the guest world).
void ClearShaderCaches();

}  // namespace tavo::render::parameters
