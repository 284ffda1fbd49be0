// A guest memory with the process heaps for the graphics layer's tests, and helpers that plant
// device parameters, textures and buffers at their documented offsets.
#pragma once

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/resource.h>
#include <vdkruntime/heap/console_memory.h>
#include <vdkruntime/heap/process_heap.h>

#include "support/guest_test.h"

// Device record offsets, the layout the game's code uses.
namespace graphics_record {
inline constexpr uint32_t kVertexPending = 0;
inline constexpr uint32_t kPixelPending = 8;
inline constexpr uint32_t kRenderPending = 16;
inline constexpr uint32_t kFetchPending = 24;
inline constexpr uint32_t kRenderSetters = 64;
inline constexpr uint32_t kSamplerSetters = 468;
inline constexpr uint32_t kRenderGetters = 548;
inline constexpr uint32_t kSamplerGetters = 952;
inline constexpr uint32_t kFetch = 1152;
inline constexpr uint32_t kVertexConstants = 1920;
inline constexpr uint32_t kPixelConstants = 6016;
inline constexpr uint32_t kRenderValues = 10112;
inline constexpr uint32_t kSamplerValues = 10516;
inline constexpr uint32_t kFrameCounter = 11832;
}  // namespace graphics_record

class GraphicsTest : public GuestTest {
 protected:
  static constexpr uint32_t kScratch = 0x38000000;
  static constexpr uint32_t kScratchSize = 0x100000;
  static constexpr uint32_t kParams = kScratch;         // 124-byte presentation parameters
  static constexpr uint32_t kOut = kScratch + 0x200;    // result words
  static constexpr uint32_t kData = kScratch + 0x1000;  // caller data (constants, rectangles)
  static constexpr uint32_t kArgb8 = 0x18280186;
  static constexpr uint32_t kArgb8Linear = 0x18280086;
  static constexpr uint32_t kD24S8 = 0x2D200196;

  void SetUp() override {
    GuestTest::SetUp();
    Commit(kScratch, kScratchSize);
    StartCheckingHeaps(16, 16);
  }

  void TearDown() override {
    for (uint32_t device : devices_) {
      while (vdk::graphics::DeviceLog(device) != nullptr && vdk::graphics::ReleaseDevice(device)) {
      }
    }
    StopCheckingHeaps(/*expect_no_reports=*/false);
    GuestTest::TearDown();
  }

  void PlantParameters(uint32_t width, uint32_t height, uint32_t format, bool depth,
                       uint32_t depth_format = kD24S8) {
    for (uint32_t offset = 0; offset < 124; offset += 4)
      PlantU32(kParams + offset, 0);
    PlantU32(kParams + 0, width);
    PlantU32(kParams + 4, height);
    PlantU32(kParams + 8, format);
    PlantU32(kParams + 12, 1);
    PlantU32(kParams + 24, 2);
    PlantU32(kParams + 36, depth ? 1 : 0);
    PlantU32(kParams + 40, depth_format);
    PlantU32(kParams + 52, 1);
  }

  // A viewport record: x, y, width, height, then the depth range as floats.
  void PlantViewport(uint32_t at, uint32_t x, uint32_t y, uint32_t width, uint32_t height,
                     float min_z, float max_z) {
    PlantU32(at + 0, x);
    PlantU32(at + 4, y);
    PlantU32(at + 8, width);
    PlantU32(at + 12, height);
    PlantFloat(at + 16, min_z);
    PlantFloat(at + 20, max_z);
  }

  // A 1280 x 720 device with an automatic depth-stencil surface.
  uint32_t CreateDevice(uint32_t width = 1280, uint32_t height = 720, bool depth = true) {
    PlantParameters(width, height, kArgb8, depth);
    EXPECT_EQ(vdk::graphics::CreateDevice(0, 1, 0, 1, kParams, kOut), 0u);
    const uint32_t device = ReadU32(kOut);
    devices_.push_back(device);
    return device;
  }

  // A texture header (52 bytes) over physical memory (bit 6 of its first word) for a one-level
  // linear texture: kind, addressing and pitch word 0, base and format word 1, size word 2,
  // level count word 5, the format code at +40 and the pitch at +48.
  uint32_t PlantTexture(uint32_t width, uint32_t height, uint32_t format, uint32_t bytes) {
    const uint32_t data = vdk::heap::AllocatePhysical(bytes, 0, 0, 0x1000, true);
    EXPECT_NE(data, 0u);
    const uint32_t header = vdk::heap::ProcessHeap()->AllocateZeroed(1, 52);
    PlantU32(header + 0, 0x41);  // a texture whose data lies in physical memory
    PlantU32(header + 4, 1);
    PlantU32(header + 16, 2);
    PlantU32(header + 20, (data - 0xC0000000) | (format & 0x3F));
    PlantU32(header + 24, (width - 1) | ((height - 1) << 13));
    PlantU32(header + 36, 0);
    PlantU32(header + 40, format);
    PlantU32(header + 48, 0);
    texture_data_.push_back(data);
    return header;
  }
  uint32_t TextureData(uint32_t index) const { return texture_data_[index]; }

  // A vertex buffer (type 5) or index buffer (type 6, 16-bit) header over data at an address.
  uint32_t PlantBuffer(uint32_t type, uint32_t data, uint32_t size, uint16_t index_format = 1) {
    const uint32_t header = vdk::heap::ProcessHeap()->AllocateZeroed(1, 32);
    PlantU32(header + 0, type);
    PlantU32(header + 4, 1);
    PlantU32(header + 16, data);
    PlantU32(header + 20, size);
    PlantU16(header + 28, index_format);
    return header;
  }

  std::vector<uint32_t> devices_;
  std::vector<uint32_t> texture_data_;
};
