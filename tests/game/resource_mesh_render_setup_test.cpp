// The current render set-up entry: the object the split pass draws into (the renderer's shadow
// map in the frame surface globals) gets its device set-up, which the recorder shows as the
// depth-only states and a depth clear of the object's depth surface (its word +1224); without an
// object nothing is done.
#include <cstdint>

#include <gtest/gtest.h>

#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/recording.h>
#include <vdkruntime/graphics/states.h>

#include "render/core/device/device_records.h"
#include "resource/mesh/mesh_api.h"
#include "resource_mesh_device_fixture.h"

namespace {

namespace g = vdk::graphics;
namespace mesh = tavo::resource::mesh;

class RenderSetupTest : public MeshDeviceTest {
 protected:
  static constexpr uint32_t kSetup = kCallerData + 0x1000;  // a 1240-byte render object

  void SetUp() override {
    MeshDeviceTest::SetUp();
    cell_ = vdk::guest::AddressOf(&tavo::render::core::kFrameSurfaceGlobals->aux_render_target);
  }
  void TearDown() override {
    PlantU32(cell_, 0);
    MeshDeviceTest::TearDown();
  }
  uint32_t cell_ = 0;
};

TEST_F(RenderSetupTest, TheCurrentObjectGetsTheDepthOnlySetUp) {
  g::GetDepthStencilSurface(device_, kOut);
  const uint32_t depth = ReadU32(kOut);
  ASSERT_NE(depth, 0u);
  g::SetDepthStencilSurface(device_, 0);
  g::Release(depth);
  PlantU32(kSetup + 1224, depth);
  PlantU32(cell_, kSetup);
  g::SetRenderState(device_, g::rs::kCullMode, 2);
  g::SetRenderState(device_, g::rs::kAlphaBlendEnable, 1);
  g::DeviceLog(device_)->Clear();
  mesh::ApplyCurrentRenderSetup();
  const g::FrameLog& log = *g::DeviceLog(device_);
  ASSERT_EQ(log.clears.size(), 1u);
  EXPECT_EQ(log.clears[0].flags, g::clear::kDepth);
  EXPECT_EQ(log.clears[0].depth_stencil, depth);
  EXPECT_EQ(log.clears[0].render_targets[0], 0u);
  EXPECT_EQ(log.clears[0].depth, 1.0f);
  const struct {
    uint32_t code, value;
  } states[] = {{g::rs::kColorWriteEnable0, 0}, {g::rs::kDepthWriteEnable, 1},
                {g::rs::kDepthEnable, 1},       {g::rs::kDepthFunction, 3},
                {g::rs::kAlphaBlendEnable, 0},  {g::rs::kAlphaTestEnable, 0},
                {g::rs::kCullMode, 0}};
  for (const auto& s : states)
    EXPECT_EQ(g::GetRenderState(device_, s.code), s.value) << s.code;
}

TEST_F(RenderSetupTest, WithoutAnObjectNothingIsDone) {
  PlantU32(cell_, 0);
  g::SetRenderState(device_, g::rs::kDepthWriteEnable, 0);
  g::DeviceLog(device_)->Clear();
  mesh::ApplyCurrentRenderSetup();
  EXPECT_TRUE(g::DeviceLog(device_)->order.empty());
  EXPECT_EQ(g::GetRenderState(device_, g::rs::kDepthWriteEnable), 0u);
}

}  // namespace
