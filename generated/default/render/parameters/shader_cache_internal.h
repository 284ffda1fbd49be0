// Inside the render parameters: the cache operations the cache file reader fills the caches with.
#pragma once

#include <cstdint>
#include <string>

#include "render/parameters/parameters_api.h"

namespace tavo::render::parameters {

// Frees a ShaderCacheEntry and its microcode block (nothing for 0).
void FreeShaderCacheEntry(uint32_t entry);

// Makes entry the cache's entry for name; an earlier entry of the name is freed.
void SetCachedShader(ShaderStage stage, const std::string& name, uint32_t entry);

}  // namespace tavo::render::parameters
