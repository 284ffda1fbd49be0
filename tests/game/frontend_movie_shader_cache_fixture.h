// A guest memory with the process heap for the shader compile cache and the movie shaders:
// texts planted in a scratch region, heap counts to tell a compile from a cache hit, and the
// static caches cleared (with the heap found empty) after every test.
#pragma once

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include <vdkruntime/graphics/resource.h>
#include <vdkruntime/heap/guest_heap.h>
#include <vdkruntime/heap/process_heap.h>

#include "frontend/movie/movie_shaders_api.h"
#include "frontend/movie/shader_compile_cache_api.h"
#include "runtime/graphics_fixture.h"

namespace tavo::test {

class ShaderCacheTest : public GraphicsTest {
 protected:
  static constexpr uint32_t kSource = kScratch + 0x10000;   // up to 0x40000 + 1 bytes
  static constexpr uint32_t kSecondSource = kScratch + 0x60000;
  static constexpr uint32_t kProfile = kScratch + 0x2000;
  static constexpr uint32_t kEntryName = kScratch + 0x2100;

  void TearDown() override {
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

  // A pixel shader text whose entry function is main.
  static std::string PixelText(const std::string& body) {
    return "float4 main(float2 uv : TEXCOORD0) : COLOR { " + body + " }\n";
  }
  static std::string VertexText(const std::string& body) {
    return "float4 main(float4 p : POSITION) : POSITION { " + body + " }\n";
  }
};

}  // namespace tavo::test
