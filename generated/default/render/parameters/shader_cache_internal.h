// Inside the render parameters: the cache operations the cache file reader fills the caches with,
// and the shader folder's paths the cache files and the include files share.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "render/parameters/shader_cache_api.h"

namespace tavo::render::parameters {

// Frees a ShaderCacheEntry and its microcode block (nothing for 0).
void FreeShaderCacheEntry(uint32_t entry);

// Makes entry the cache's entry for name; an earlier entry of the name is freed.
void SetCachedShader(ShaderStage stage, const std::string& name, uint32_t entry);

// The shader folder below the data root. The data-root text ends without a separator (its
// readers all append theirs), so the suffix starts with one.
inline constexpr char kShaderFolderSuffix[] = "\\shaders";

// directory, a backslash and name: the one join of the cache file paths and the include paths.
std::string JoinShaderPath(std::string_view directory, std::string_view name);

// The data root followed by kShaderFolderSuffix; empty when it is 256 characters or longer.
std::string ShaderFolderPath();

}  // namespace tavo::render::parameters
