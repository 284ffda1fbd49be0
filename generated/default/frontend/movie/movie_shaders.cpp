// The movie shaders: their creation through the compile cache, their release, and the shader
// objects the cache stores after a compile.
#include <map>
#include <string_view>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/strings.h>
#include <vdk/guest/trap.h>
#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/resource.h>
#include <vdkruntime/graphics/shader_compiler.h>
#include <vdkruntime/graphics/shaders.h>
#include <vdkruntime/heap/allocation.h>

#include "frontend/movie/movie_shaders_api.h"
#include "frontend/movie/shader_compile_cache_api.h"
#include "frontend/movie/shader_compile_cache_records.h"

namespace tavo::frontend::movie {

namespace gfx = vdk::graphics;

namespace {

// The constant table each shader object made here holds a reference on, by object.
std::map<uint32_t, uint32_t>& HeldConstantTables() {
  // Keyed by the shader object's guest address. MakeShaderObjectOfKind adds an entry once both the
  // shader and its table exist, and DisposeShaderObject takes it out again.
  static std::map<uint32_t, uint32_t> tables;
  return tables;
}

// Makes the shader and pairs it with exactly one constant table reference: an added one when the
// caller passes a table, or the one obtained from the code when it passes 0. The caller's own
// reference is left alone. Every failure gives back what was taken and returns 0.
uint32_t MakeShaderObjectOfKind(gfx::ShaderKind kind, uint32_t code, uint32_t constant_table) {
  if (code == 0) vdk::guest::Trap(vdk::trap::kDebugBreak);
  uint32_t table = 0;
  if (constant_table != 0) {
    gfx::AddRefConstantTable(constant_table);
    table = constant_table;
  }
  const uint32_t shader = kind == gfx::ShaderKind::kVertex ? gfx::CreateVertexShader(code)
                                                           : gfx::CreatePixelShader(code);
  if (constant_table == 0) {
    vdk::guest::StackLocal<vdk::be_u32> asked;
    // A negative result means failure. No table reference was obtained then, so only the shader
    // has to be given back.
    if (static_cast<int32_t>(gfx::GetShaderConstantTable(code, asked.address())) < 0) {
      if (shader != 0) gfx::Release(shader);
      return 0;
    }
    table = *asked;
  }
  // Tested after the table step, because by now a table reference is held on either path and must
  // be dropped when there is no shader to own it.
  if (shader == 0) {
    gfx::ReleaseConstantTable(table);
    return 0;
  }
  HeldConstantTables()[shader] = table;
  return shader;
}

// The texts a compile reads, as one guest block: source, profile and entry, each with its zero.
struct MovieShaderCompileTexts {
  // The only address to free; the other three point inside this block. 0 means the allocation
  // failed.
  uint32_t block = 0;
  uint32_t source = 0;
  uint32_t profile = 0;
  uint32_t entry = 0;
};

// The three extra bytes are the terminators. For a source of 10 characters and a profile of 6, the
// profile starts at offset 11 and the entry name at 18. The caller frees the block.
MovieShaderCompileTexts CopyMovieShaderCompileTexts(std::string_view source,
                                                    std::string_view profile) {
  const std::string_view entry = kMovieShaderEntry;
  const uint32_t size = static_cast<uint32_t>(source.size() + profile.size() + entry.size() + 3);
  MovieShaderCompileTexts texts;
  texts.block = vdk::crt::Malloc(size);
  if (texts.block == 0) return texts;
  texts.source = texts.block;
  texts.profile = texts.source + static_cast<uint32_t>(source.size()) + 1;
  texts.entry = texts.profile + static_cast<uint32_t>(profile.size()) + 1;
  vdk::guest::WriteString(texts.source, source, source.size() + 1);
  vdk::guest::WriteString(texts.profile, profile, profile.size() + 1);
  vdk::guest::WriteString(texts.entry, entry, entry.size() + 1);
  return texts;
}

// Compiles text into slot through cache when the slot is empty; the slot takes a reference.
template <typename Cache, typename Compile>
void FillMovieShaderSlot(vdk::be_u32& slot, Cache& cache, std::string_view text,
                         const char* profile, Compile compile) {
  // A filled slot is kept, so calling CreateMovieShaders again neither compiles twice nor adds a
  // second reference. A slot left at 0 by a failure is tried again.
  if (slot != 0) return;
  const MovieShaderCompileTexts texts = CopyMovieShaderCompileTexts(text, profile);
  if (texts.block == 0) return;
  const uint32_t shader = compile(cache, texts.source, texts.profile, texts.entry);
  // The texts must stay allocated until the compile has returned, since it is given their
  // addresses.
  vdk::crt::Free(texts.block);
  // The cache keeps its own reference and disposes of it; the slot's is released by
  // ReleaseMovieShaders.
  if (shader != 0) gfx::AddRef(shader);
  slot = shader;
}

}  // namespace

// Returns 1 even if a compile or an allocation failed; a slot that is still 0 is the only sign of
// a missing shader.
uint32_t CreateMovieShaders() {
  vdk::guest::Enter<"CreateMovieShaders">();
  MovieShaderSet& set = *kMovieShaderSet;
  FillMovieShaderSlot(set.plain_pixel_shader, PixelShaderCache(), kMoviePlainPixelShaderText,
                      kPixelProfiles[0], CompilePixelShaderCached);
  FillMovieShaderSlot(set.alpha_pixel_shader, PixelShaderCache(), kMovieAlphaPixelShaderText,
                      kPixelProfiles[0], CompilePixelShaderCached);
  FillMovieShaderSlot(set.vertex_shader, VertexShaderCache(), kMovieVertexShaderText,
                      kVertexProfiles[0], CompileVertexShaderCached);
  return 1;
}

// Drops the slots' references only. Constant table references stay recorded until
// DisposeShaderObject runs for the object. Clearing each slot makes a second call harmless and
// lets CreateMovieShaders fill it again.
void ReleaseMovieShaders() {
  vdk::guest::Enter<"ReleaseMovieShaders">();
  MovieShaderSet& set = *kMovieShaderSet;
  for (vdk::be_u32* slot : {&set.plain_pixel_shader, &set.alpha_pixel_shader, &set.vertex_shader}) {
    if (*slot == 0) continue;
    gfx::Release(*slot);
    *slot = 0;
  }
}

uint32_t CreatePixelShaderObject(uint32_t code, uint32_t constant_table) {
  vdk::guest::Enter<"CreatePixelShaderObject">();
  return MakeShaderObjectOfKind(gfx::ShaderKind::kPixel, code, constant_table);
}

uint32_t CreateVertexShaderObject(uint32_t code, uint32_t constant_table) {
  vdk::guest::Enter<"CreateVertexShaderObject">();
  return MakeShaderObjectOfKind(gfx::ShaderKind::kVertex, code, constant_table);
}

// Counterpart of the two create functions. An object without a recorded table is just released.
void DisposeShaderObject(uint32_t shader) {
  vdk::guest::Enter<"DisposeShaderObject">();
  if (shader == 0) return;
  std::map<uint32_t, uint32_t>& tables = HeldConstantTables();
  if (const auto held = tables.find(shader); held != tables.end()) {
    gfx::ReleaseConstantTable(held->second);
    // The entry goes before the shader is released, so a later object created at the same address
    // cannot be matched with a table reference that was already given back.
    tables.erase(held);
  }
  gfx::Release(shader);
}

}  // namespace tavo::frontend::movie
