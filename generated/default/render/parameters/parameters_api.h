// The render parameters by name: what other subsystems call. The compiled-shader caches, filled
// from the shader cache files at renderer start-up, and the shader objects and vertex
// declarations created from them by name into the render parameter blocks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <vdk/guest/entry.h>

#include "render/parameters/draw_records_api.h"
#include "render/parameters/matrix_palettes_api.h"
#include "render/parameters/mesh_emitters_api.h"
#include "render/parameters/object_shader_params_api.h"
#include "render/parameters/parameters_records.h"

namespace tavo::render::parameters {

// The two caches: one of vertex shaders, one of pixel shaders.
enum class ShaderStage : uint8_t { kVertex, kPixel };

// ---- Functions without a known guest entry. owner is the shader-system object (never read);
// ---- device the graphics device (passed on, never read).

// Renderer start-up, before the shaders are created: loads both shader cache files of the shader
// folder under the game's data root.
void LoadShaderCachesFromDataRoot(uint32_t owner);
// Adds the records of directory's vertex cache file to the vertex cache, then those of its pixel
// cache file to the pixel cache. A missing file leaves its cache as it was.
void LoadShaderCaches(uint32_t owner, uint32_t directory);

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
