// The compiled-shader caches: name to ShaderCacheEntry, one map for vertex and one for pixel
// shaders, and the shaders created by name from them.
#include <map>
#include <string>

#include <vdk/guest/guest.h>
#include <vdk/guest/strings.h>
#include <vdkruntime/graphics/shaders.h>
#include <vdkruntime/heap/allocation.h>

#include "render/parameters/parameters_api.h"
#include "render/parameters/shader_cache_internal.h"

namespace tavo::render::parameters {

namespace {

// std::string orders its bytes as unsigned values, a prefix before the longer name.
using ShaderCache = std::map<std::string, uint32_t, std::less<>>;

ShaderCache& CacheOf(ShaderStage stage) {
  static ShaderCache vertex;
  static ShaderCache pixel;
  return stage == ShaderStage::kVertex ? vertex : pixel;
}

// The entry of the zero-terminated guest name, or 0.
uint32_t Lookup(ShaderStage stage, uint32_t name) {
  const ShaderCache& cache = CacheOf(stage);
  const auto hit = cache.find(vdk::guest::ReadString(name, kShaderNameCapacity));
  return hit != cache.end() ? hit->second : 0;
}

uint32_t CreateByName(ShaderStage stage, uint32_t name, uint32_t slot) {
  const uint32_t entry = Lookup(stage, name);
  if (entry == 0) return 0;
  const uint32_t microcode = vdk::GuestPtr<ShaderCacheEntry>(entry)->microcode;
  if (microcode == 0) return 0;
  const uint32_t shader = stage == ShaderStage::kVertex ? vdk::graphics::CreateVertexShader(microcode)
                                                        : vdk::graphics::CreatePixelShader(microcode);
  vdk::guest::At<vdk::be_u32>(slot) = shader;
  return shader != 0 ? 1 : 0;
}

}  // namespace

void FreeShaderCacheEntry(uint32_t entry) {
  if (entry == 0) return;
  vdk::crt::Free(vdk::GuestPtr<ShaderCacheEntry>(entry)->microcode);
  vdk::crt::Free(entry);
}

void SetCachedShader(ShaderStage stage, const std::string& name, uint32_t entry) {
  uint32_t& held = CacheOf(stage)[name];
  // The earlier entry of the name has no other holder: shaders keep copies of their microcode.
  FreeShaderCacheEntry(held);
  held = entry;
}

uint32_t CreateVertexShaderByName(uint32_t /*owner*/, uint32_t name, uint32_t /*device*/,
                                  uint32_t slot) {
  vdk::guest::Enter<"CreateVertexShaderByName">();
  return CreateByName(ShaderStage::kVertex, name, slot);
}

uint32_t CreatePixelShaderByName(uint32_t /*owner*/, uint32_t name, uint32_t /*device*/,
                                 uint32_t slot) {
  vdk::guest::Enter<"CreatePixelShaderByName">();
  return CreateByName(ShaderStage::kPixel, name, slot);
}

uint32_t FindVertexShaderMicrocode(uint32_t /*owner*/, uint32_t name) {
  vdk::guest::Enter<"FindVertexShaderMicrocode">();
  const uint32_t entry = Lookup(ShaderStage::kVertex, name);
  return entry != 0 ? uint32_t{vdk::GuestPtr<ShaderCacheEntry>(entry)->microcode} : 0;
}

uint32_t FindPixelShaderMicrocode(uint32_t /*owner*/, uint32_t name) {
  vdk::guest::Enter<"FindPixelShaderMicrocode">();
  const uint32_t entry = Lookup(ShaderStage::kPixel, name);
  return entry != 0 ? uint32_t{vdk::GuestPtr<ShaderCacheEntry>(entry)->microcode} : 0;
}

std::vector<CachedShader> CachedShaders(ShaderStage stage) {
  std::vector<CachedShader> shaders;
  for (const auto& [name, entry] : CacheOf(stage)) shaders.push_back({name, entry});
  return shaders;
}

void ClearShaderCaches() {
  for (const ShaderStage stage : {ShaderStage::kVertex, ShaderStage::kPixel}) {
    for (const auto& [name, entry] : CacheOf(stage)) FreeShaderCacheEntry(entry);
    CacheOf(stage).clear();
  }
}

}  // namespace tavo::render::parameters
