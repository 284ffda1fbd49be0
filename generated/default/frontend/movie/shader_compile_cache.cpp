// The run-time shader compile cache: keys, the two caches and their compile and store entries.
#include <cstring>

#include <zlib.h>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/strings.h>
#include <vdk/guest/trap.h>
#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/shader_compiler.h>

#include "frontend/movie/movie_shaders_api.h"
#include "frontend/movie/shader_compile_cache_api.h"
#include "frontend/movie/shader_compile_cache_records.h"

namespace tavo::frontend::movie {

namespace gfx = vdk::graphics;

namespace {

// Shifted to the top byte, 9 leaves the sign bit clear, so keys made from texts are positive and
// sort after any negative key a caller stores.
constexpr uint64_t kShaderTextKeyTag = 9;

// A slot holds 0 when object creation failed, so there may be nothing to dispose of.
void DisposeCachedObject(uint32_t object) {
  if (object != 0) DisposeShaderObject(object);
}

// What differs between the two kinds: the accepted profiles and the object creation.
template <gfx::ShaderKind Kind>
struct CacheKindTraits;

template <>
struct CacheKindTraits<gfx::ShaderKind::kVertex> {
  static constexpr const char* const* kProfiles = kVertexProfiles;
  static uint32_t Create(uint32_t code, uint32_t table) {
    return CreateVertexShaderObject(code, table);
  }
};

template <>
struct CacheKindTraits<gfx::ShaderKind::kPixel> {
  static constexpr const char* const* kProfiles = kPixelProfiles;
  static uint32_t Create(uint32_t code, uint32_t table) {
    return CreatePixelShaderObject(code, table);
  }
};

// The new object is created before Set disposes of the one it replaces. The cache then owns it,
// and a creation that gave 0 is stored like any other result.
template <gfx::ShaderKind Kind>
void StoreCompiledOfKind(ShaderCache<Kind>& cache, const ShaderKey& key, uint32_t code,
                         uint32_t constant_table) {
  cache.Set(key, CacheKindTraits<Kind>::Create(code, constant_table));
}

template <gfx::ShaderKind Kind>
uint32_t CompileCachedOfKind(ShaderCache<Kind>& cache, uint32_t source, uint32_t profile,
                             uint32_t entry) {
  const std::string profile_name = vdk::guest::ReadString(profile, 16);
  if (profile_name != CacheKindTraits<Kind>::kProfiles[0] &&
      profile_name != CacheKindTraits<Kind>::kProfiles[1]) {
    vdk::guest::Trap(vdk::trap::kDebugBreak);
  }
  // One byte past the compiler's limit: a longer text is refused by the compiler, not cut.
  const std::string text = vdk::guest::ReadString(source, gfx::kMaxShaderSourceBytes + 1);
  // The key comes from the text alone. Profile and entry take no part in it, so a text already
  // cached is answered with its first object whatever profile or entry is asked for.
  const ShaderKey key = ShaderKeyOfText(text);
  // The optional tells a stored 0 from a missing entry: a text whose object creation failed is
  // answered with 0 here and not compiled again.
  if (const std::optional<uint32_t> hit = cache.FindForText(key, text)) return *hit;

  // The compiler writes its results to guest addresses, so the two words must lie on the guest
  // stack, not in host locals.
  vdk::guest::StackLocal<ShaderCompileOutputs> out;
  const uint32_t result =
      gfx::CompileShader(source, static_cast<uint32_t>(text.size()), 0, 0, entry, profile, 0,
                         out.address() + offsetof(ShaderCompileOutputs, code_buffer), 0,
                         out.address() + offsetof(ShaderCompileOutputs, constant_table));
  // Failure is the sign bit of the result: 0x80004005 is negative as a signed word and leaves
  // here, while 0 or 1 goes on. As nothing was stored, the next call with this text compiles
  // again.
  if (static_cast<int32_t>(result) < 0) return 0;
  const uint32_t buffer = out->code_buffer;
  const uint32_t table = out->constant_table;
  const uint32_t code = gfx::CodeBufferPointer(buffer);
  // After the miss above, an entry found here must carry a different text, because an entry
  // without one would have answered the lookup.
  if (!cache.Find(key)) {
    StoreCompiledOfKind(cache, key, code, table);
    // Must follow the store, which leaves the entry without a text. Without this step the entry
    // would answer any later text of equal CRC-32.
    cache.SetText(key, text);
  } else {
    // Same key, other text: the earlier text's object is not this text's shader.
    cache.SetColliding(key, text, CacheKindTraits<Kind>::Create(code, table));
  }
  // code points into this buffer, so it is released only after the object is made. The table
  // release drops the compiler's reference; the shader object holds its own.
  gfx::ReleaseCodeBuffer(buffer);
  gfx::ReleaseConstantTable(table);
  return cache.FindForText(key, text).value_or(0);
}

}  // namespace

ShaderKey ShaderKeyOfText(std::string_view text) {
  const uLong crc =
      crc32(0L, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size()));
  // The CRC is widened to 64 bits before the shift, or its upper bits would be lost. For the text
  // 123456789 the CRC-32 is CBF43926 and the key 09CBF43926000000.
  return static_cast<ShaderKey>((kShaderTextKeyTag << 56) |
                                (uint64_t{static_cast<uint32_t>(crc)} << 24));
}

template <gfx::ShaderKind Kind>
void ShaderCache<Kind>::Set(const ShaderKey& key, uint32_t object) {
  const auto hit = entries_.find(key);
  if (hit == entries_.end()) {
    entries_.emplace(key, Slot{object, std::nullopt, {}});
    return;
  }
  DisposeCachedObject(hit->second.object);
  // Colliding texts stay in the slot and keep their objects until Clear. While the slot has no
  // text, FindForText returns this object before it reaches them.
  hit->second.object = object;
  // The text made the object just replaced, not this one.
  hit->second.text.reset();
}

template <gfx::ShaderKind Kind>
void ShaderCache<Kind>::Clear() {
  // Erasing the map entries frees host memory only, so the guest objects, colliding ones included,
  // have to be disposed of first.
  for (auto& [key, slot] : entries_) {
    DisposeCachedObject(slot.object);
    slot.object = 0;
    for (Colliding& other : slot.colliding) {
      DisposeCachedObject(other.object);
      other.object = 0;
    }
  }
  entries_.clear();
}

template <gfx::ShaderKind Kind>
std::optional<uint32_t> ShaderCache<Kind>::Find(const ShaderKey& key) const {
  const auto hit = entries_.find(key);
  if (hit == entries_.end()) return std::nullopt;
  return hit->second.object;
}

template <gfx::ShaderKind Kind>
std::optional<uint32_t> ShaderCache<Kind>::FindForText(const ShaderKey& key,
                                                       std::string_view text) const {
  const auto hit = entries_.find(key);
  if (hit == entries_.end()) return std::nullopt;
  const Slot& slot = hit->second;
  if (!slot.text || *slot.text == text) return slot.object;
  for (const Colliding& other : slot.colliding) {
    if (other.text == text) return other.object;
  }
  return std::nullopt;
}

template <gfx::ShaderKind Kind>
void ShaderCache<Kind>::SetText(const ShaderKey& key, std::string_view text) {
  const auto hit = entries_.find(key);
  if (hit != entries_.end()) hit->second.text = std::string(text);
}

// Takes ownership of object on every path: it is kept, put in place of the object held for an
// equal text, or disposed of at once when the key has no entry.
template <gfx::ShaderKind Kind>
void ShaderCache<Kind>::SetColliding(const ShaderKey& key, std::string_view text, uint32_t object) {
  const auto hit = entries_.find(key);
  if (hit == entries_.end()) {
    DisposeCachedObject(object);
    return;
  }
  for (Colliding& other : hit->second.colliding) {
    if (other.text == text) {
      DisposeCachedObject(other.object);
      other.object = object;
      return;
    }
  }
  hit->second.colliding.push_back(Colliding{std::string(text), object});
}

// The member functions are defined in this source file, not in the header, so other files can link
// only against the kinds instantiated here.
template class ShaderCache<gfx::ShaderKind::kVertex>;
template class ShaderCache<gfx::ShaderKind::kPixel>;

VertexCache& VertexShaderCache() {
  static VertexCache cache;
  return cache;
}

PixelCache& PixelShaderCache() {
  static PixelCache cache;
  return cache;
}

uint32_t CompileVertexShaderCached(VertexCache& cache, uint32_t source, uint32_t profile,
                                   uint32_t entry) {
  vdk::guest::Enter<"CompileVertexShaderCached">();
  return CompileCachedOfKind(cache, source, profile, entry);
}

uint32_t CompilePixelShaderCached(PixelCache& cache, uint32_t source, uint32_t profile,
                                  uint32_t entry) {
  vdk::guest::Enter<"CompilePixelShaderCached">();
  return CompileCachedOfKind(cache, source, profile, entry);
}

// Releases neither code nor constant_table; the caller keeps its own references. The entry gets no
// text, so it answers every text that has this key.
void StoreCompiledVertexShader(VertexCache& cache, const ShaderKey& key, uint32_t code,
                               uint32_t constant_table) {
  vdk::guest::Enter<"StoreCompiledVertexShader">();
  StoreCompiledOfKind(cache, key, code, constant_table);
}

void StoreCompiledPixelShader(PixelCache& cache, const ShaderKey& key, uint32_t code,
                              uint32_t constant_table) {
  vdk::guest::Enter<"StoreCompiledPixelShader">();
  StoreCompiledOfKind(cache, key, code, constant_table);
}

// With 0 for the table, the object creation asks the compiled code itself for one, and 0 is stored
// when it has none.
void StoreVertexShaderCode(VertexCache& cache, const ShaderKey& key, uint32_t code) {
  vdk::guest::Enter<"StoreVertexShaderCode">();
  StoreCompiledOfKind(cache, key, code, 0);
}

void StorePixelShaderCode(PixelCache& cache, const ShaderKey& key, uint32_t code) {
  vdk::guest::Enter<"StorePixelShaderCode">();
  StoreCompiledOfKind(cache, key, code, 0);
}

}  // namespace tavo::frontend::movie
