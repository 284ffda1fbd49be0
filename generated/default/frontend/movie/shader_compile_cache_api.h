// The run-time shader compile cache: vertex and pixel shaders compiled from HLSL source texts by
// the graphics layer's run-time compiler, kept in two caches (one per shader kind) under a key
// made from the CRC-32 of the text, so that a text is compiled once per run. Also the entries
// that store already compiled code under a key the caller chooses.
//
// The caches live in host memory; the objects they hold are the graphics layer's shader objects
// (guest addresses), which a cache owns and disposes of when an entry is replaced or cleared.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <vdkruntime/graphics/shader_compiler.h>

namespace tavo::frontend::movie {

// 9 in bits 63..56, the text's CRC-32 in bits 55..24, zero below; keys handed to the store
// entries may be any value. The map orders keys as signed values.
using ShaderKey = int64_t;

// The key of a source text: zlib's CRC-32 (started from 0) over its bytes, without the zero.
ShaderKey ShaderKeyOfText(std::string_view text);

// One cache of shader objects of one kind, ordered by key. Each entry made by a compile also
// keeps its source text: a later text whose CRC-32 is the same but whose bytes differ is compiled
// on its own and kept beside the first under the same key, never answered with the first's object.
template <vdk::graphics::ShaderKind Kind>
class ShaderCache {
 public:
  ShaderCache() = default;
  // Frees the host map only. The objects live in guest memory, which may be gone when a static
  // cache is destroyed at exit: Clear disposes of them while it is there.
  ~ShaderCache() = default;
  ShaderCache(const ShaderCache&) = delete;
  ShaderCache& operator=(const ShaderCache&) = delete;

  // Inserts the entry, or disposes of the key's object and stores object (0 allowed) in its place.
  void Set(const ShaderKey& key, uint32_t object);
  // Disposes of every object (ascending key order) and removes every entry.
  void Clear();

  // The object stored under key (0 included); nothing when the key has no entry.
  std::optional<uint32_t> Find(const ShaderKey& key) const;
  // The object made for text under key: the key's object when the entry has no text (stored by a
  // caller) or the same text; the object of an equal colliding text; else nothing.
  std::optional<uint32_t> FindForText(const ShaderKey& key, std::string_view text) const;
  // Records text as the source of the key's object (after a compile stored it with Set).
  void SetText(const ShaderKey& key, std::string_view text);
  // Keeps object for text, whose key equals an entry made for another text.
  void SetColliding(const ShaderKey& key, std::string_view text, uint32_t object);

  // Entries (keys).
  size_t size() const { return entries_.size(); }

 private:
  struct Colliding {
    std::string text;
    uint32_t object = 0;
  };
  struct Slot {
    uint32_t object = 0;
    std::optional<std::string> text;  // none for an object a caller stored
    std::vector<Colliding> colliding;
  };
  std::map<ShaderKey, Slot> entries_;
};

using VertexCache = ShaderCache<vdk::graphics::ShaderKind::kVertex>;
using PixelCache = ShaderCache<vdk::graphics::ShaderKind::kPixel>;

// The two static caches (empty until the first compile or store).
VertexCache& VertexShaderCache();
PixelCache& PixelShaderCache();

// source, profile and entry are zero-terminated guest texts. The cached object for the source
// text (0 included) or, on a miss, the text compiled (no macros, no include handler, flags 0),
// made into a shader object and stored. A failed compile stores nothing and returns 0; a failed
// object creation stores 0 under the key. A profile other than the kind's two accepted names
// raises the debug trap of a failed assertion and is compiled all the same.
uint32_t CompileVertexShaderCached(VertexCache& cache, uint32_t source, uint32_t profile,
                                   uint32_t entry);
uint32_t CompilePixelShaderCached(PixelCache& cache, uint32_t source, uint32_t profile,
                                  uint32_t entry);

// Makes a shader object of code (compiled code, not 0) and constant_table (0: none) and stores
// it, 0 included, under key with Set.
void StoreCompiledVertexShader(VertexCache& cache, const ShaderKey& key, uint32_t code,
                               uint32_t constant_table);
void StoreCompiledPixelShader(PixelCache& cache, const ShaderKey& key, uint32_t code,
                              uint32_t constant_table);
// The same without a constant table.
void StoreVertexShaderCode(VertexCache& cache, const ShaderKey& key, uint32_t code);
void StorePixelShaderCode(PixelCache& cache, const ShaderKey& key, uint32_t code);

}  // namespace tavo::frontend::movie
