// A guest memory with the process heap for the shader compile cache and the movie shaders:
// texts planted in a scratch region, heap counts to tell a compile from a cache hit, and the
// static caches cleared (with the heap found empty) after every test.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/graphics/resource.h>
#include <vdkruntime/graphics/shader_compiler.h>
#include <vdkruntime/graphics/shaders.h>
#include <vdkruntime/heap/guest_heap.h>
#include <vdkruntime/heap/process_heap.h>

#include "frontend/movie/movie_shaders_api.h"
#include "frontend/movie/shader_compile_cache_api.h"
#include "runtime/graphics_fixture.h"

namespace tavo::test {

class ShaderCacheTest : public GraphicsTest {
 protected:
  static constexpr uint32_t kSource = kScratch + 0x10000;  // up to 0x40000 + 1 bytes
  static constexpr uint32_t kSecondSource = kScratch + 0x60000;
  static constexpr uint32_t kProfile = kScratch + 0x2000;
  static constexpr uint32_t kEntryName = kScratch + 0x2100;

  void TearDown() override {
    for (uint32_t buffer : buffers_)
      vdk::graphics::ReleaseCodeBuffer(buffer);
    tavo::frontend::movie::ReleaseMovieShaders();
    tavo::frontend::movie::VertexShaderCache().Clear();
    tavo::frontend::movie::PixelShaderCache().Clear();
    ClearLocalCaches();
    EXPECT_EQ(Heap().Stats().live_blocks, 0u) << "a shader, table or buffer was not freed";
    GraphicsTest::TearDown();
  }

  // Clears the caches a test made of its own (their objects live in this test's memory).
  virtual void ClearLocalCaches() {}

  static vdk::heap::GuestHeap& Heap() { return *vdk::heap::ProcessHeap(); }
  static uint64_t Allocations() { return Heap().Stats().allocations; }

  static uint32_t ReferenceCount(uint32_t resource) {
    return vdk::GuestPtr<vdk::graphics::ResourceHeader>(resource)->reference_count;
  }

  // The blob the shader's copy holds (a 20-byte header, then the source text): its kind word
  // (1 vertex, 2 pixel) and its source text.
  uint32_t KindOf(uint32_t shader) const {
    return ReadU32(vdk::graphics::ShaderMicrocode(shader).address + 4);
  }
  std::string SourceOf(uint32_t shader) const {
    const vdk::graphics::Microcode code = vdk::graphics::ShaderMicrocode(shader);
    const std::vector<uint8_t> text = ReadBytes(code.address + 20, ReadU32(code.address + 8));
    return std::string(text.begin(), text.end());
  }

  // A compiled blob of text with entry main, as the run-time compiler makes it, and with table
  // given its constant table (the code buffer is released after the test).
  uint32_t CompiledBlob(const std::string& text, const char* profile, uint32_t* table = nullptr) {
    PlantString(kSource, text);
    PlantString(kProfile, profile);
    PlantString(kEntryName, "main");
    const uint32_t out = kScratch + 0x3000;
    EXPECT_EQ(
        vdk::graphics::CompileShader(kSource, static_cast<uint32_t>(text.size()), 0, 0, kEntryName,
                                     kProfile, 0, out, 0, table != nullptr ? out + 4 : 0),
        0u);
    const uint32_t buffer = ReadU32(out);
    if (table != nullptr) *table = ReadU32(out + 4);
    buffers_.push_back(buffer);
    return vdk::graphics::CodeBufferPointer(buffer);
  }

  // A pixel shader text whose entry function is main.
  static std::string PixelText(const std::string& body) {
    return "float4 main(float2 uv : TEXCOORD0) : COLOR { " + body + " }\n";
  }
  static std::string VertexText(const std::string& body) {
    return "float4 main(float4 p : POSITION) : POSITION { " + body + " }\n";
  }

 private:
  std::vector<uint32_t> buffers_;
};

}  // namespace tavo::test
