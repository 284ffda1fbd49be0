// The run-time shader compiler and constant-table query: the blob it makes (read at its literal
// offsets) becomes a shader object, the table query accepts only such blobs, refused compiles
// write 0 to every out word, and the reference-counted records free their memory at 0.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include <vdkruntime/graphics/shader_compiler.h>
#include <vdkruntime/graphics/shaders.h>
#include <vdkruntime/heap/guest_heap.h>
#include <vdkruntime/heap/process_heap.h>

#include "graphics_fixture.h"

namespace {

namespace gfx = vdk::graphics;

// Expected when an argument is missing or malformed; the out words must then stay as they were.
constexpr uint32_t kInvalidCall = 0x80070057;
// Expected when the arguments are all there but the source, entry or profile is refused; the out
// words must then read 0.
constexpr uint32_t kFailed = 0x80004005;

class ShaderCompilerTest : public GraphicsTest {
 protected:
  // Fixed guest addresses: the source has 0x1000 bytes before the entry name, the two names 0x100
  // each, and the three out words lie side by side.
  static constexpr uint32_t kText = 0x82600000;
  static constexpr uint32_t kEntry = 0x82601000;
  static constexpr uint32_t kProfile = 0x82601100;
  static constexpr uint32_t kCodeOut = 0x82601200;
  static constexpr uint32_t kErrorsOut = 0x82601204;
  static constexpr uint32_t kTableOut = 0x82601208;

  void TearDown() override {
    // Counted before the base teardown runs, so a test has to release every buffer, table and
    // shader, and free any block it allocated, before it ends.
    EXPECT_EQ(vdk::heap::ProcessHeap()->Stats().live_blocks, 0u) << "a record was not freed";
    GraphicsTest::TearDown();
  }

  uint32_t Compile(const std::string& source, const char* entry, const char* profile,
                   bool with_table = true) {
    PlantString(kText, source);
    PlantString(kEntry, entry);
    PlantString(kProfile, profile);
    // Refilled on every call, so a 0 read afterwards was written by this compile and an unchanged
    // word was not touched.
    for (uint32_t out : {kCodeOut, kErrorsOut, kTableOut})
      PlantU32(out, 0xDEADBEEF);
    // The length goes in without a terminator. Without a table the out address itself is 0, so
    // kTableOut keeps its filler.
    return gfx::CompileShader(kText, static_cast<uint32_t>(source.size()), 0, 0, kEntry, kProfile,
                              0, kCodeOut, kErrorsOut, with_table ? kTableOut : 0);
  }
};

// The space between main and its parenthesis matters: the entry search has to accept it as a
// function.
const std::string kPixelSource =
    "sampler2D tex : register(s0);\n"
    "float4 main (float2 uv : TEXCOORD0) : COLOR\n{ return tex2D(tex, uv); }\n";

TEST_F(ShaderCompilerTest, BlobKeepsSourceEntryAndProfile) {
  ASSERT_EQ(Compile(kPixelSource, "main", "ps_3_0"), 0u);
  EXPECT_EQ(ReadU32(kErrorsOut), 0u);
  const uint32_t buffer = ReadU32(kCodeOut);
  const uint32_t table = ReadU32(kTableOut);
  ASSERT_NE(buffer, 0u);
  ASSERT_NE(table, 0u);
  EXPECT_EQ(ReadU32(buffer), 1u);  // count
  const uint32_t blob = gfx::CodeBufferPointer(buffer);
  EXPECT_EQ(ReadU32(buffer + 4), blob);
  // Five header words (20 bytes), the source, then "main" (4) and "ps_3_0" (6), with no
  // terminators between or after them.
  const uint32_t size = 20 + static_cast<uint32_t>(kPixelSource.size()) + 4 + 6;
  EXPECT_EQ(gfx::CodeBufferSize(buffer), size);
  EXPECT_EQ(ReadU32(blob), 0x53484452u);  // "SHDR"
  EXPECT_EQ(ReadU32(blob + 4), 2u);       // pixel
  EXPECT_EQ(ReadU32(blob + 8), kPixelSource.size());
  EXPECT_EQ(ReadU32(blob + 12), 4u);
  EXPECT_EQ(ReadU32(blob + 16), 6u);
  // The names follow the source directly, so 10 bytes from there hold both.
  const std::vector<uint8_t> tail = ReadBytes(blob + 20 + kPixelSource.size(), 10);
  EXPECT_EQ(std::string(tail.begin(), tail.end()), "mainps_3_0");
  // The same number the blob has at +4 for a pixel profile.
  EXPECT_EQ(ReadU32(table + 4), 2u);

  // The shader object takes its own copy; the buffer can go at once.
  const uint32_t shader = gfx::CreatePixelShader(blob);
  ASSERT_NE(shader, 0u);
  // The copy spans the whole blob, header included, not just the source text.
  const gfx::Microcode copy = gfx::ShaderMicrocode(shader);
  EXPECT_EQ(copy.size, size);
  EXPECT_EQ(ReadU32(copy.address), 0x53484452u);

  // A table asked of the blob; counts up and down.
  const uint32_t asked = kTableOut + 16;
  EXPECT_EQ(gfx::GetShaderConstantTable(blob, asked), 0u);
  const uint32_t second = ReadU32(asked);
  // Each query makes a record of its own, so each one needs its own release.
  EXPECT_NE(second, table);
  // The calls return the new count. A compile hands over one reference: 2 after the add, then 1,
  // then 0.
  EXPECT_EQ(gfx::AddRefConstantTable(table), 2u);
  EXPECT_EQ(gfx::ReleaseConstantTable(table), 1u);
  EXPECT_EQ(gfx::ReleaseConstantTable(table), 0u);
  EXPECT_EQ(gfx::ReleaseConstantTable(second), 0u);
  EXPECT_EQ(gfx::AddRefCodeBuffer(buffer), 2u);
  EXPECT_EQ(gfx::ReleaseCodeBuffer(buffer), 1u);
  EXPECT_EQ(gfx::ReleaseCodeBuffer(buffer), 0u);
  // Released last, after the buffer it was made from has already reached 0.
  EXPECT_EQ(gfx::Release(shader), 0u);
}

TEST_F(ShaderCompilerTest, VertexProfileAndNoTable) {
  const std::string source =
      "float4x4 m; float4 vsmain(float4 p : POSITION) : POSITION "
      "{ return mul(p, m); }";
  ASSERT_EQ(Compile(source, "vsmain", "vs_2_0", false), 0u);
  EXPECT_EQ(ReadU32(kTableOut), 0xDEADBEEFu);  // not asked for
  const uint32_t buffer = ReadU32(kCodeOut);
  EXPECT_EQ(ReadU32(gfx::CodeBufferPointer(buffer) + 4), 1u);  // vertex
  EXPECT_EQ(gfx::ReleaseCodeBuffer(buffer), 0u);
}

TEST_F(ShaderCompilerTest, RefusedCompilesWriteZeros) {
  const struct {
    const char* name;
    std::string source;
    const char* entry;
    const char* profile;
  } cases[] = {
      {"unknown profile", kPixelSource, "main", "xs_3_0"},
      {"profile without digits", kPixelSource, "main", "ps_x_0"},
      {"long profile", kPixelSource, "main", "ps_3_0_"},
      {"no such function", kPixelSource, "main2", "ps_3_0"},
      {"name inside another word", "float4 domain(float4 p) { return p; }", "main", "ps_3_0"},
      {"name not called", "float main; float4 f() { return main; }", "main", "ps_3_0"},
      {"entry not an identifier", kPixelSource, "ma in", "ps_3_0"},
      {"empty entry", kPixelSource, "", "ps_3_0"},
      {"empty source", "", "main", "ps_3_0"},
  };
  for (const auto& c : cases) {
    // The empty source still has a nonzero address and only its length is 0, so it counts as a
    // failed compile, not a missing argument.
    EXPECT_EQ(Compile(c.source, c.entry, c.profile), kFailed) << c.name;
    EXPECT_EQ(ReadU32(kCodeOut), 0u) << c.name;
    EXPECT_EQ(ReadU32(kErrorsOut), 0u) << c.name;
    EXPECT_EQ(ReadU32(kTableOut), 0u) << c.name;
  }
  // Missing arguments write nothing.
  PlantU32(kCodeOut, 0xDEADBEEF);
  // Entry and profile still hold "main" and "ps_3_0" from the last case, which leaves the zero
  // source address as the reason for refusal.
  EXPECT_EQ(gfx::CompileShader(0, 4, 0, 0, kEntry, kProfile, 0, kCodeOut, 0, 0), kInvalidCall);
  EXPECT_EQ(gfx::CompileShader(kText, 4, 0, 0, kEntry, kProfile, 0, 0, 0, 0), kInvalidCall);
  EXPECT_EQ(ReadU32(kCodeOut), 0xDEADBEEFu);
}

TEST_F(ShaderCompilerTest, TableQueryTakesOnlyCompiledBlobs) {
  PlantU32(kTableOut, 0xDEADBEEF);
  // A heap block that is no blob, a blob whose lengths do not add up, memory that is no block.
  const uint32_t block = vdk::heap::ProcessHeap()->AllocateZeroed(1, 64);
  EXPECT_EQ(gfx::GetShaderConstantTable(block, kTableOut), kInvalidCall);
  PlantU32(block, 0x53484452);
  PlantU32(block + 4, 2);
  // 20 + 40 = 60, short of the 64-byte block; the entry and profile lengths are still 0.
  PlantU32(block + 8, 40);
  EXPECT_EQ(gfx::GetShaderConstantTable(block, kTableOut), kInvalidCall);
  PlantU32(block + 8, 44);  // 20 + 44 = 64: a blob
  // Inside the block but not at its start, and the word there is 0 rather than the tag.
  EXPECT_EQ(gfx::GetShaderConstantTable(block + 16, kTableOut), kInvalidCall);
  EXPECT_EQ(gfx::GetShaderConstantTable(0, kTableOut), kInvalidCall);
  // One look covers the four refusals above, as none of them may write the word.
  EXPECT_EQ(ReadU32(kTableOut), 0xDEADBEEFu);
  EXPECT_EQ(gfx::GetShaderConstantTable(block, kTableOut), 0u);
  EXPECT_EQ(gfx::ReleaseConstantTable(ReadU32(kTableOut)), 0u);
  // Releasing the table leaves the block to the test, and the teardown would count it as live.
  vdk::heap::ProcessHeap()->Free(block);
}

}  // namespace
