// A graphics device behind the renderer's device word, a render context with an object transform
// and a material of four stages, the camera matrices and the console image's constants, for the
// tests of the vertex-shader constant uploads and the object constant block.
#pragma once

#include <array>
#include <cstdint>

#include <gtest/gtest.h>

#include <vdkruntime/graphics/device.h>

#include "runtime/graphics_fixture.h"

namespace tavo::resource::mesh::test {

namespace g = vdk::graphics;

using Vec4 = std::array<float, 4>;
using Mat4 = std::array<Vec4, 4>;

class VertexConstantsTest : public GraphicsTest {
 protected:
  static constexpr uint32_t kDevicePointer = 0x829A45D0;
  static constexpr uint32_t kContextPointer = 0x82C42194;
  static constexpr uint32_t kViewMatrix = 0x82B27EC8;
  static constexpr uint32_t kProjectionMatrix = 0x82B27F08;
  static constexpr uint32_t kCurrentStage = 0x82AABB68;
  static constexpr uint32_t kCurrentView = 0x82AABD7C;
  static constexpr uint32_t kStageMatrix = 0x82838270;
  static constexpr uint32_t kActiveLights = 0x82C3BE20;
  static constexpr uint32_t kActiveLightDepth = 0x82C3C010;
  static constexpr uint32_t kOne = 0x82005388, kTwo = 0x8200538C, kZero = 0x82005390,
                            kHalf = 0x820056A8, kEnvironmentK2 = 0x8200F3F4;

  static constexpr uint32_t kContext = 0x39000000;
  static constexpr uint32_t kMaterial = kScratch + 0x90000;
  static constexpr uint32_t kTransform = kScratch + 0x91000;  // 84-byte record, matrix at +4
  static constexpr uint32_t kWorld = kScratch + 0x91100;      // a bare 4x4 matrix
  static constexpr uint32_t kLights = kScratch + 0x92000;     // 272 bytes each
  static constexpr uint32_t kView = kScratch + 0x94000;
  static constexpr uint32_t kCameraCell = kScratch + 0x94100;
  static constexpr uint32_t kCamera = kScratch + 0x94200;

  void SetUp() override {
    GraphicsTest::SetUp();
    InstallRegisteredFunctions();
    device_ = CreateDevice();
    PlantU32(kDevicePointer, device_);
    Commit(kContext, 0x60000);
    PlantU32(kContextPointer, kContext);
    PlantU32(kContext + 0x5A598, kTransform);
    PlantU32(kContext + 0x5A644, kMaterial);
    PlantFloat(kZero, 0.0f);
    PlantFloat(kOne, 1.0f);
    PlantFloat(kTwo, 2.0f);
    PlantFloat(kHalf, 0.5f);
    PlantFloat(kEnvironmentK2, 0.75f);
    PlantMatrix(kViewMatrix, Identity());
    PlantMatrix(kProjectionMatrix, Identity());
    PlantMatrix(kTransform + 4, Identity());
    PlantU32(kMaterial + 100, 4);
  }

  static Mat4 Identity() { return {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}}; }
  static uint32_t Stage(uint32_t n) { return kMaterial + 104 + 72 * n; }
  static uint32_t Light(uint32_t n) { return kLights + 272 * n; }

  void PlantVec4(uint32_t at, const Vec4& v) {
    for (uint32_t k = 0; k < 4; ++k)
      PlantFloat(at + 4 * k, v[k]);
  }
  Vec4 ReadVec4(uint32_t at) const {
    return {ReadFloat(at), ReadFloat(at + 4), ReadFloat(at + 8), ReadFloat(at + 12)};
  }
  void PlantMatrix(uint32_t at, const Mat4& m) {
    for (uint32_t r = 0; r < 4; ++r)
      PlantVec4(at + 16 * r, m[r]);
  }
  // A stage's coordinate mode and its two motion values.
  void PlantStage(uint32_t n, uint8_t mode, float u, float v) {
    PlantU8(Stage(n) + 6, mode);
    PlantFloat(Stage(n) + 44, u);
    PlantFloat(Stage(n) + 48, v);
  }
  void SetViewport(uint32_t x, uint32_t y, uint32_t width, uint32_t height) {
    PlantViewport(kData, x, y, width, height, 0.0f, 1.0f);
    g::SetViewport(device_, kData);
  }

  // Device constant register r and the pending mask.
  Vec4 Register(uint32_t r) const {
    return ReadVec4(device_ + graphics_record::kVertexConstants + 16 * r);
  }
  void PlantRegister(uint32_t r, const Vec4& v) {
    PlantVec4(device_ + graphics_record::kVertexConstants + 16 * r, v);
  }
  // Every register from first to last holds sentinel, the pending mask cleared.
  void FillRegisters(uint32_t first, uint32_t last, const Vec4& sentinel) {
    for (uint32_t r = first; r <= last; ++r)
      PlantRegister(r, sentinel);
    ClearPending();
  }
  uint64_t Pending() const { return ReadU64(device_ + graphics_record::kVertexPending); }
  void ClearPending() { PlantU64(device_ + graphics_record::kVertexPending, 0); }
  static uint64_t Group(uint32_t n) { return uint64_t{1} << (63 - n); }

  // A light of a kind with its colour, outer range and transform rows 2 and 3.
  void PlantLight(uint32_t n, uint16_t kind, const Vec4& colour, float range, const Vec4& direction,
                  const Vec4& position) {
    const uint32_t light = Light(n);
    for (uint32_t offset = 0; offset < 272; offset += 4)
      PlantU32(light + offset, 0);
    PlantU16(light + 8, kind);
    PlantFloat(light + 12, range);
    PlantVec4(light + 84, direction);
    PlantVec4(light + 100, position);
    PlantVec4(light + 156, colour);
  }
  void SetActiveLights(int32_t depth, uint32_t lights) {
    for (uint32_t i = 0; i < lights; ++i)
      PlantU32(kActiveLights + 4 * i, Light(i));
    PlantU32(kActiveLightDepth, static_cast<uint32_t>(depth));
  }

  uint32_t device_ = 0;
};

inline constexpr Vec4 kSentinel = {9.0f, 9.0f, 9.0f, 9.0f};

}  // namespace tavo::resource::mesh::test
