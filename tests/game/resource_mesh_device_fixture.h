// A graphics test with the renderer's device: a 64 x 32 device (with a depth-stencil surface) in
// the renderer's device word 0x829A45D0, the registered functions installed.
#pragma once

#include <cstdint>

#include "runtime/graphics_fixture.h"

class MeshDeviceTest : public GraphicsTest {
 protected:
  static constexpr uint32_t kDevicePointer = 0x829A45D0;
  static constexpr uint32_t kCallerData = kData;  // the fixture's caller data

  void SetUp() override {
    GraphicsTest::SetUp();
    InstallRegisteredFunctions();
    device_ = CreateDevice(64, 32);
    PlantU32(kDevicePointer, device_);
  }
  void TearDown() override {
    PlantU32(kDevicePointer, 0);
    GraphicsTest::TearDown();
  }

  uint32_t device_ = 0;
};
