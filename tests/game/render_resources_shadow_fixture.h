// A device planted as the renderer's and a constructed 1024 x 1024 shadow map, for the shadow
// map's tests.
#pragma once

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/graphics/device.h>
#include <vdkruntime/heap/allocation.h>

#include "render/resources/device_objects_api.h"
#include "runtime/graphics_fixture.h"

namespace tavo::render::resources::test {

class ShadowMapTest : public GraphicsTest {
 protected:
  static constexpr uint32_t kRenderDevice = 0x829A45D0;
  static constexpr uint32_t kShadowPassWords = 0x82CDF000;  // saved cull, file texture, shaders
  static constexpr uint32_t kViewCamera = 0x82B27EC8;       // view matrix, projection matrix
  // Map offsets: sizes, reserved value, kernels, the five handles, the current cascade.
  static constexpr uint32_t kRequestedWidth = 1024;
  static constexpr uint32_t kCurrentWidth = 1032;
  static constexpr uint32_t kReserved = 1040;
  static constexpr uint32_t kKernelA = 1120;
  static constexpr uint32_t kKernelB = 1168;
  static constexpr uint32_t kHandles = 1216;  // full colour, depth texture, depth surface, half x2
  static constexpr uint32_t kDepthTexture = 1220;
  static constexpr uint32_t kDepthSurface = 1224;
  static constexpr uint32_t kCurrentCascade = 1236;

  void SetUp() override {
    GraphicsTest::SetUp();
    InstallRegisteredFunctions();
    device_ = CreateDevice();
    PlantU32(kRenderDevice, device_);
    map_ = vdk::crt::OperatorNew(1240);
    ASSERT_NE(map_, 0u);
    ConstructCascadedShadowMap(Map(), 1024, 1024);
  }
  void TearDown() override {
    ReleaseShadowMapTargets(Map());
    vdk::crt::OperatorDelete(map_);
    GraphicsTest::TearDown();
  }

  vdk::GuestPtr<CascadedShadowMap> Map() const { return vdk::GuestPtr<CascadedShadowMap>(map_); }
  uint32_t Cascade(uint32_t c) const { return map_ + 256 * c; }
  uint32_t RenderState(uint32_t code) const { return vdk::graphics::GetRenderState(device_, code); }

  // The five target handles in record order.
  std::vector<uint32_t> Handles() const {
    std::vector<uint32_t> handles;
    for (uint32_t offset = kHandles; offset < kHandles + 20; offset += 4)
      handles.push_back(ReadU32(map_ + offset));
    return handles;
  }

  uint32_t device_ = 0;
  uint32_t map_ = 0;
};

}  // namespace tavo::render::resources::test
