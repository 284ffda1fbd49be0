// The run-time shader compile cache: its keys for known texts, one compile per text whatever the
// profile and entry names, one cache per kind, failures stored or not as their kind asks, Set
// replacing and disposing, Clear, the profile assertion, and two texts of one CRC-32 kept apart.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#include <vdkruntime/graphics/shader_compiler.h>
#include <vdkruntime/graphics/shaders.h>

#include "frontend_movie_shader_cache_fixture.h"
#include "support/log_capture.h"

namespace {

namespace movie = tavo::frontend::movie;
namespace gfx = vdk::graphics;

class ShaderCompileCacheTest : public tavo::test::ShaderCacheTest {
 protected:
  void ClearLocalCaches() override {
    vertex_.Clear();
    pixel_.Clear();
  }

  uint32_t CompilePixel(const std::string& text, const char* profile = "ps_3_0",
                        const char* entry = "main", uint32_t at = kSource) {
    PlantString(at, text);
    PlantString(kProfile, profile);
    PlantString(kEntryName, entry);
    return movie::CompilePixelShaderCached(pixel_, at, kProfile, kEntryName);
  }
  uint32_t CompileVertex(const std::string& text, const char* profile = "vs_3_0",
                         const char* entry = "main") {
    PlantString(kSource, text);
    PlantString(kProfile, profile);
    PlantString(kEntryName, entry);
    return movie::CompileVertexShaderCached(vertex_, kSource, kProfile, kEntryName);
  }

  movie::VertexCache vertex_;
  movie::PixelCache pixel_;
};

TEST_F(ShaderCompileCacheTest, KeysOfKnownTextsWhateverTheProfileAndEntry) {
  EXPECT_EQ(static_cast<uint64_t>(movie::ShaderKeyOfText("abc")), 0x09352441C2000000u);
  EXPECT_EQ(static_cast<uint64_t>(movie::ShaderKeyOfText("")), 0x0900000000000000u);

  // Objects stored under the two keys answer the two texts; neither text could compile, so an
  // answer is the stored object found by the key.
  const uint32_t abc = CompiledBlob(PixelText("return uv.xyxy;"), "ps_3_0");
  movie::StorePixelShaderCode(pixel_, static_cast<int64_t>(0x09352441C2000000), abc);
  movie::StorePixelShaderCode(pixel_, static_cast<int64_t>(0x0900000000000000), abc);
  const uint32_t under_abc = *pixel_.Find(static_cast<int64_t>(0x09352441C2000000));
  const uint32_t under_empty = *pixel_.Find(static_cast<int64_t>(0x0900000000000000));
  ASSERT_NE(under_abc, 0u);
  ASSERT_NE(under_empty, 0u);
  const struct {
    const char* text;
    const char* profile;
    const char* entry;
    uint32_t expected;
  } cases[] = {
      {"abc", "ps_3_0", "main", under_abc},
      {"abc", "ps_2_0", "other", under_abc},
      {"", "ps_3_0", "main", under_empty},
      {"", "ps_2_0", "x", under_empty},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CompilePixel(c.text, c.profile, c.entry), c.expected) << c.text << " " << c.profile;
  }
  EXPECT_EQ(pixel_.size(), 2u);
}

TEST_F(ShaderCompileCacheTest, ATextIsCompiledOncePerKind) {
  const std::string text = PixelText("return uv.xyxy;");
  const uint64_t before = Allocations();
  const uint32_t first = CompilePixel(text);
  ASSERT_NE(first, 0u);
  EXPECT_GT(Allocations(), before) << "the first call compiles";
  EXPECT_EQ(SourceOf(first), text);

  const uint64_t compiled = Allocations();
  // The same text again, with the other accepted profile, with another entry name.
  EXPECT_EQ(CompilePixel(text), first);
  EXPECT_EQ(CompilePixel(text, "ps_2_0"), first);
  EXPECT_EQ(CompilePixel(text, "ps_3_0", "other"), first);
  EXPECT_EQ(Allocations(), compiled) << "a cached text is not compiled again";
  EXPECT_EQ(pixel_.size(), 1u);

  // The vertex cache knows nothing of it: the same text is compiled once for that kind too.
  const uint32_t as_vertex = CompileVertex(text);
  ASSERT_NE(as_vertex, 0u);
  EXPECT_NE(as_vertex, first);
  EXPECT_GT(Allocations(), compiled);
  const uint64_t both = Allocations();
  EXPECT_EQ(CompileVertex(text, "vs_2_0"), as_vertex);
  EXPECT_EQ(Allocations(), both);
  EXPECT_EQ(vertex_.size(), 1u);
  EXPECT_EQ(ReferenceCount(first), 1u);
}

TEST_F(ShaderCompileCacheTest, AFailedCompileStoresNothingAndTheNextCallCompiles) {
  const std::string text = PixelText("return uv.xyxy;");
  EXPECT_EQ(CompilePixel(text, "ps_3_0", "nothere"), 0u);
  EXPECT_EQ(pixel_.size(), 0u);
  EXPECT_NE(CompilePixel(text), 0u) << "nothing was kept for the failed compile";
  EXPECT_EQ(pixel_.size(), 1u);

  // The compiler takes texts of up to 0x40000 bytes: a longer one is refused whole, never
  // compiled or keyed as its first 0x40000 bytes.
  const std::string head = PixelText("return uv.xyxy;") + "//";
  const std::string longest = head + std::string(0x40000 - head.size(), 'x');
  pixel_.Clear();
  EXPECT_EQ(CompilePixel(longest + "x"), 0u);
  EXPECT_EQ(pixel_.size(), 0u);
  EXPECT_NE(CompilePixel(longest), 0u);
  EXPECT_EQ(pixel_.size(), 1u);
}

TEST_F(ShaderCompileCacheTest, AFailedObjectCreationIsStoredAsNull) {
  // The compile's blob fits in the heap; the shader's copy of it does not.
  const std::string text = PixelText("return uv.xyxy; /*" + std::string(200000, 'x') + "*/");
  // A filler block leaves room for about one and a half copies (the heap's checking mode adds
  // its own margins, so the filler is sized by what is left after it).
  const uint64_t room = Heap().Stats().largest_free;
  int64_t left = 300000;
  uint32_t filler = 0;
  for (int attempt = 0; attempt < 8; ++attempt) {
    filler = Heap().Allocate(static_cast<uint32_t>(room - static_cast<uint64_t>(left)));
    ASSERT_NE(filler, 0u);
    const int64_t free = static_cast<int64_t>(Heap().Stats().largest_free);
    if (free > 260000 && free < 340000) break;
    Heap().Free(filler);
    filler = 0;
    left += 300000 - free;
  }
  ASSERT_NE(filler, 0u) << "no filler leaves the room asked for";
  EXPECT_EQ(CompilePixel(text), 0u);
  ASSERT_TRUE(pixel_.Find(movie::ShaderKeyOfText(text)).has_value()) << "the null is stored";
  EXPECT_EQ(*pixel_.Find(movie::ShaderKeyOfText(text)), 0u);
  Heap().Free(filler);

  const uint64_t before = Allocations();
  EXPECT_EQ(CompilePixel(text), 0u);
  EXPECT_EQ(Allocations(), before) << "a null entry answers without a compile";
}

TEST_F(ShaderCompileCacheTest, TheStoreEntriesMakeObjectsWithOrWithoutATable) {
  uint32_t table = 0;
  const uint32_t with_table = CompiledBlob(PixelText("return uv.xyxy;"), "ps_3_0", &table);
  const uint32_t without = CompiledBlob(VertexText("return p;"), "vs_3_0");
  const int64_t kA = 0x0000000000000001, kB = -5;
  movie::StoreCompiledPixelShader(pixel_, kA, with_table, table);
  EXPECT_EQ(ReadU32(table), 2u) << "the object's creation takes a reference on the given table";
  movie::StoreVertexShaderCode(vertex_, kB, without);
  ASSERT_NE(*pixel_.Find(kA), 0u);
  ASSERT_NE(*vertex_.Find(kB), 0u);
  EXPECT_EQ(ReadU32(*vertex_.Find(kB) + 0) & 0xF, 8u) << "a vertex shader";

  // Code that is no compiled blob gets no constant table: the object is given up, 0 stored.
  const uint32_t junk = Heap().AllocateZeroed(1, 64);
  movie::StorePixelShaderCode(pixel_, kB, junk);
  ASSERT_TRUE(pixel_.Find(kB).has_value());
  EXPECT_EQ(*pixel_.Find(kB), 0u);
  Heap().Free(junk);
  gfx::ReleaseConstantTable(table);
}

TEST_F(ShaderCompileCacheTest, SetReplacesAndDisposesAndClearEmpties) {
  const uint32_t blob = CompiledBlob(PixelText("return uv.xyxy;"), "ps_3_0");
  const int64_t key = 0x0912345678000000;
  movie::StorePixelShaderCode(pixel_, key, blob);
  const uint32_t old = *pixel_.Find(key);
  movie::StorePixelShaderCode(pixel_, key, blob);
  const uint32_t replacement = *pixel_.Find(key);
  EXPECT_NE(replacement, old);
  EXPECT_FALSE(Heap().IsLive(old)) << "the replaced object is disposed of";
  EXPECT_EQ(pixel_.size(), 1u);
  pixel_.Set(key, 0);
  EXPECT_FALSE(Heap().IsLive(replacement));
  EXPECT_EQ(pixel_.size(), 1u);

  movie::PixelCache empty;
  empty.Clear();
  EXPECT_EQ(empty.size(), 0u);

  const std::string text = PixelText("return uv.yxyx;");
  const uint32_t compiled = CompilePixel(text);
  ASSERT_NE(compiled, 0u);
  pixel_.Clear();
  EXPECT_EQ(pixel_.size(), 0u);
  EXPECT_FALSE(Heap().IsLive(compiled));
  const uint64_t before = Allocations();
  EXPECT_NE(CompilePixel(text), 0u);
  EXPECT_GT(Allocations(), before) << "after a clear the text is compiled again";
}

TEST_F(ShaderCompileCacheTest, AProfileOutsideTheKindsPairTrapsAndIsCompiledAllTheSame) {
  const std::string text = PixelText("return uv.xyxy;");
  const struct {
    const char* profile;
    bool traps;
    bool made;
  } cases[] = {
      {"ps_3_0", false, true},
      {"ps_2_0", false, true},
      {"ps_1_1", true, true},  // the compiler knows it
      {"xs_3_0", true, false},
  };
  for (const auto& c : cases) {
    pixel_.Clear();
    tavo::test::LogCapture log;
    const uint32_t shader = CompilePixel(text, c.profile);
    EXPECT_EQ(log.Contains("tw/td trap hit (type 22)"), c.traps) << c.profile;
    EXPECT_EQ(shader != 0, c.made) << c.profile;
  }
  vertex_.Clear();
  tavo::test::LogCapture log;
  EXPECT_NE(CompileVertex(VertexText("return p;"), "vs_2_0"), 0u);
  EXPECT_FALSE(log.Contains("tw/td trap hit"));
  EXPECT_NE(CompileVertex(VertexText("return p.yxzw;"), "ps_3_0"), 0u);
  EXPECT_TRUE(log.Contains("tw/td trap hit (type 22)"));
}

// Four bytes that, appended to prefix, give the text the CRC-32 target (no byte zero, or the
// text would end early; nullopt then).
std::optional<std::string> WithCrc(const std::string& prefix, uint32_t target) {
  const z_crc_t* table = get_crc_table();
  std::array<uint8_t, 256> by_top{};
  for (uint32_t j = 0; j < 256; ++j)
    by_top[table[j] >> 24] = static_cast<uint8_t>(j);
  std::array<uint8_t, 4> index{};
  uint32_t state = target ^ 0xFFFFFFFFu;
  for (int k = 3; k >= 0; --k) {
    index[k] = by_top[state >> 24];
    state = (state ^ table[index[k]]) << 8;
  }
  uint32_t forward = static_cast<uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(prefix.data()),
                                                 static_cast<uInt>(prefix.size()))) ^
                     0xFFFFFFFFu;
  std::string text = prefix;
  for (int k = 0; k < 4; ++k) {
    const uint8_t byte = static_cast<uint8_t>((forward ^ index[k]) & 0xFF);
    if (byte == 0) return std::nullopt;
    text.push_back(static_cast<char>(byte));
    forward = (forward >> 8) ^ table[index[k]];
  }
  return text;
}

TEST_F(ShaderCompileCacheTest, TwoTextsOfOneCrcGetTheirOwnShaders) {
  const std::string first = PixelText("return uv.xyxy;");
  const uint32_t target = static_cast<uint32_t>(
      crc32(0L, reinterpret_cast<const Bytef*>(first.data()), static_cast<uInt>(first.size())));
  std::optional<std::string> second;
  for (std::string pad; !second; pad += ' ')
    second = WithCrc(PixelText("return uv.yyyy;") + pad + "//", target);
  ASSERT_NE(*second, first);
  ASSERT_EQ(movie::ShaderKeyOfText(*second), movie::ShaderKeyOfText(first));

  const uint32_t a = CompilePixel(first);
  const uint32_t b = CompilePixel(*second, "ps_3_0", "main", kSecondSource);
  ASSERT_NE(a, 0u);
  ASSERT_NE(b, 0u);
  EXPECT_NE(b, a) << "the second text is not answered with the first's shader";
  EXPECT_EQ(SourceOf(a), first);
  EXPECT_EQ(SourceOf(b), *second);
  EXPECT_EQ(pixel_.size(), 1u) << "the key is the same";

  const uint64_t before = Allocations();
  EXPECT_EQ(CompilePixel(first), a);
  EXPECT_EQ(CompilePixel(*second, "ps_2_0", "main", kSecondSource), b);
  EXPECT_EQ(Allocations(), before) << "each text is compiled once";
}

}  // namespace
