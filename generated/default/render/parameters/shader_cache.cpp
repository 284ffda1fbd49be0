// The compiled-shader caches: name to ShaderCacheEntry, one map for vertex and one for pixel
// shaders, the shaders created by name from them, the source checks and the run-time additions.
#include <map>
#include <string>

#include <vdk/guest/guest.h>
#include <vdk/guest/strings.h>
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/graphics/shaders.h>
#include <vdkruntime/heap/allocation.h>

#include "render/parameters/shader_cache_api.h"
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

uint32_t SourceMatches(ShaderStage stage, uint32_t name, uint32_t source) {
  const uint32_t entry = Lookup(stage, name);
  if (entry == 0) return 0;
  const uint32_t crc = ComputeCrc32(source, vdk::crt::Strlen(source));
  return crc == vdk::GuestPtr<ShaderCacheEntry>(entry)->source_crc ? 1 : 0;
}

// The copy is made before the entry is touched, so that an entry keeps its old microcode when no
// memory is left for the new one.
void AddToCache(ShaderStage stage, uint32_t name, uint32_t crc, uint32_t size,
                uint32_t microcode) {
  const std::string key = vdk::guest::ReadString(name, kShaderNameCapacity);
  if (key.size() >= kShaderNameCapacity) return;
  const uint32_t copy = vdk::crt::Malloc(size);
  if (copy == 0 && size != 0) return;
  vdk::crt::Memcpy(copy, microcode, size);
  ShaderCache& cache = CacheOf(stage);
  const auto hit = cache.find(key);
  if (hit != cache.end()) {
    // Updated in place: holders of the entry see the new microcode.
    const vdk::GuestPtr<ShaderCacheEntry> entry(hit->second);
    vdk::crt::Free(entry->microcode);
    entry->microcode = copy;
    entry->source_crc = crc;
    entry->microcode_size = size;
    return;
  }
  const uint32_t entry = vdk::crt::Malloc(sizeof(ShaderCacheEntry));
  if (entry == 0) {
    vdk::crt::Free(copy);
    return;
  }
  const vdk::GuestPtr<ShaderCacheEntry> record(entry);
  record->source_crc = crc;
  record->microcode_size = size;
  record->microcode = copy;
  cache.emplace(key, entry);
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

uint32_t VertexShaderSourceMatches(uint32_t /*owner*/, uint32_t name, uint32_t source) {
  vdk::guest::Enter<"VertexShaderSourceMatches">();
  return SourceMatches(ShaderStage::kVertex, name, source);
}

uint32_t PixelShaderSourceMatches(uint32_t /*owner*/, uint32_t name, uint32_t source) {
  vdk::guest::Enter<"PixelShaderSourceMatches">();
  return SourceMatches(ShaderStage::kPixel, name, source);
}

void AddVertexShaderToCache(uint32_t /*owner*/, uint32_t name, uint32_t crc, uint32_t size,
                            uint32_t microcode) {
  vdk::guest::Enter<"AddVertexShaderToCache">();
  AddToCache(ShaderStage::kVertex, name, crc, size, microcode);
}

void AddPixelShaderToCache(uint32_t /*owner*/, uint32_t name, uint32_t crc, uint32_t size,
                           uint32_t microcode) {
  vdk::guest::Enter<"AddPixelShaderToCache">();
  AddToCache(ShaderStage::kPixel, name, crc, size, microcode);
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
