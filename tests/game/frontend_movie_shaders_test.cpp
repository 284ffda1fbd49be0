// The movie shaders: the three slots filled once through the static caches (plain and alpha
// pixel shaders and the quad's vertex shader), a second call compiling nothing, a slot left
// empty by a failed object creation staying empty, one left empty for want of memory filled by
// the next call, the slots' own references, and the object creation's constant-table references.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/graphics/shader_compiler.h>
#include <vdkruntime/graphics/shaders.h>

#include "frontend_movie_shader_cache_fixture.h"
#include "support/log_capture.h"

namespace {

namespace movie = tavo::frontend::movie;
namespace gfx = vdk::graphics;

// The slots: three words at the start of the module's shader globals.
constexpr uint32_t kPlainSlot = 0x82B90000;
constexpr uint32_t kAlphaSlot = 0x82B90004;
constexpr uint32_t kVertexSlot = 0x82B90008;

class MovieShadersTest : public tavo::test::ShaderCacheTest {
 protected:
  static bool Has(const std::string& text, const char* what) {
    return text.find(what) != std::string::npos;
  }
};

TEST_F(MovieShadersTest, TheThreeSlotsAreCompiledOnce) {
  EXPECT_EQ(movie::CreateMovieShaders(), 1u);
  const uint32_t plain = ReadU32(kPlainSlot);
  const uint32_t alpha = ReadU32(kAlphaSlot);
  const uint32_t vertex = ReadU32(kVertexSlot);
  ASSERT_NE(plain, 0u);
  ASSERT_NE(alpha, 0u);
  ASSERT_NE(vertex, 0u);
  EXPECT_EQ(KindOf(plain), 2u);
  EXPECT_EQ(KindOf(alpha), 2u);
  EXPECT_EQ(KindOf(vertex), 1u);
  // Samplers 0 to 2 for the plain shader, 0 to 3 for the alpha one; c0 to c3 for the quad.
  EXPECT_TRUE(Has(SourceOf(plain), "register(s2)"));
  EXPECT_FALSE(Has(SourceOf(plain), "register(s3)"));
  EXPECT_TRUE(Has(SourceOf(alpha), "register(s3)"));
  EXPECT_TRUE(Has(SourceOf(vertex), "register(c0)"));
  EXPECT_TRUE(Has(SourceOf(vertex), "TEXCOORD0"));
  EXPECT_EQ(movie::PixelShaderCache().size(), 2u);
  EXPECT_EQ(movie::VertexShaderCache().size(), 1u);
  for (uint32_t shader : {plain, alpha, vertex})
    EXPECT_EQ(ReferenceCount(shader), 2u) << "the cache's and the slot's";

  const uint64_t before = Allocations();
  EXPECT_EQ(movie::CreateMovieShaders(), 1u);
  EXPECT_EQ(Allocations(), before) << "a second call compiles nothing";
  EXPECT_EQ(ReadU32(kPlainSlot), plain);
  EXPECT_EQ(ReadU32(kAlphaSlot), alpha);
  EXPECT_EQ(ReadU32(kVertexSlot), vertex);
}

TEST_F(MovieShadersTest, ASlotLeftEmptyByAFailedCreationStaysEmpty) {
  // The plain shader's text has a null entry in the pixel cache, as after a failed creation.
  const uint32_t junk = Heap().AllocateZeroed(1, 64);
  movie::StorePixelShaderCode(movie::PixelShaderCache(),
                              movie::ShaderKeyOfText(movie::kMoviePlainPixelShaderText), junk);
  Heap().Free(junk);
  EXPECT_EQ(movie::CreateMovieShaders(), 1u);
  EXPECT_EQ(ReadU32(kPlainSlot), 0u);
  EXPECT_NE(ReadU32(kAlphaSlot), 0u);
  EXPECT_NE(ReadU32(kVertexSlot), 0u);
  EXPECT_EQ(movie::CreateMovieShaders(), 1u);
  EXPECT_EQ(ReadU32(kPlainSlot), 0u);
}

TEST_F(MovieShadersTest, ASlotLeftEmptyForWantOfMemoryIsFilledByTheNextCall) {
  std::vector<uint32_t> fillers;
  for (uint32_t size = 1u << 20; size >= 16; size /= 2) {
    while (const uint32_t block = Heap().Allocate(size))
      fillers.push_back(block);
  }
  EXPECT_EQ(movie::CreateMovieShaders(), 1u);
  EXPECT_EQ(ReadU32(kPlainSlot), 0u);
  EXPECT_EQ(ReadU32(kAlphaSlot), 0u);
  EXPECT_EQ(ReadU32(kVertexSlot), 0u);
  for (uint32_t block : fillers)
    Heap().Free(block);
  EXPECT_EQ(movie::CreateMovieShaders(), 1u);
  EXPECT_NE(ReadU32(kPlainSlot), 0u);
  EXPECT_NE(ReadU32(kAlphaSlot), 0u);
  EXPECT_NE(ReadU32(kVertexSlot), 0u);
}

TEST_F(MovieShadersTest, ReleaseDropsTheSlotsReferencesOnly) {
  movie::CreateMovieShaders();
  const uint32_t plain = ReadU32(kPlainSlot);
  const uint32_t alpha = ReadU32(kAlphaSlot);
  const uint32_t vertex = ReadU32(kVertexSlot);
  movie::ReleaseMovieShaders();
  EXPECT_EQ(ReadU32(kPlainSlot), 0u);
  EXPECT_EQ(ReadU32(kAlphaSlot), 0u);
  EXPECT_EQ(ReadU32(kVertexSlot), 0u);
  for (uint32_t shader : {plain, alpha, vertex}) {
    ASSERT_TRUE(Heap().IsLive(shader)) << "the cache still holds it";
    EXPECT_EQ(ReferenceCount(shader), 1u);
  }
  // Made again from the cache, without a compile.
  const uint64_t before = Allocations();
  movie::CreateMovieShaders();
  EXPECT_EQ(Allocations(), before + 3) << "only the three texts' copies";
  EXPECT_EQ(ReadU32(kPlainSlot), plain);
  movie::ReleaseMovieShaders();
}

TEST_F(MovieShadersTest, TheCreationTakesOneReferenceOnAGivenTable) {
  uint32_t table = 0;
  const uint32_t code = CompiledBlob(PixelText("return uv.xyxy;"), "ps_3_0", &table);

  const uint32_t with_table = movie::CreatePixelShaderObject(code, table);
  ASSERT_NE(with_table, 0u);
  EXPECT_EQ(ReadU32(table), 2u) << "one reference taken, the caller's left alone";
  const uint32_t asked = movie::CreateVertexShaderObject(code, 0);
  EXPECT_NE(asked, 0u) << "a table asked of the code";
  EXPECT_EQ(ReadU32(table), 2u);

  {
    tavo::test::LogCapture log;
    EXPECT_EQ(movie::CreatePixelShaderObject(0, table), 0u);
    EXPECT_TRUE(log.Contains("tw/td trap hit (type 22)")) << "no code is a failed assertion";
  }
  EXPECT_EQ(ReadU32(table), 2u) << "a failed creation keeps no reference";
  const uint32_t junk = Heap().AllocateZeroed(1, 64);
  EXPECT_EQ(movie::CreatePixelShaderObject(junk, 0), 0u) << "no table for code that is no blob";
  Heap().Free(junk);

  movie::DisposeShaderObject(with_table);
  EXPECT_EQ(ReadU32(table), 1u);
  EXPECT_FALSE(Heap().IsLive(with_table));
  movie::DisposeShaderObject(asked);
  gfx::ReleaseConstantTable(table);
}

}  // namespace
