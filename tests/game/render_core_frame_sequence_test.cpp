// The frame steps against the graphics device's recorded log: a whole frame (end and present,
// begin, a view's clear and capture, the post-processing steps), the frame end's words and
// states, the clear colour, the blank frame and the level screen filter.
#include <gtest/gtest.h>

#include <vector>

#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/states.h>

#include "render/core/core_api.h"
#include "render_core_frame_fixture.h"
#include "runtime/graphics_fixture.h"

namespace {

using namespace frame_test;
namespace core = tavo::render::core;
namespace g = vdk::graphics;

constexpr uint32_t kContext = 0x38080000;  // the render context block, in the scratch memory
constexpr uint32_t kPauseByte = 0x82C068E8;
constexpr uint32_t kScriptPause = 0x82C07D5A;
constexpr uint32_t kLevelName = 0x82C06221;
constexpr uint32_t kNames = 0x82B7DD00;
constexpr uint32_t kRenderContextPointer = 0x82C42194;
constexpr uint32_t kContextDrawMode = kContext + 0x5A6C0;
constexpr uint32_t kContextNoiseOverride = kContext + 0x5A6C8;

class FrameSequenceTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    InstallRegisteredFunctions();
    RegisterDouble<uint32_t(uint32_t)>(kResetTimer, [](uint32_t) { return 0u; });
    RegisterDouble<uint32_t(uint32_t)>(kStartTimer, [](uint32_t) { return 0u; });
    RegisterDouble(core::kDisableObjectShaderParams, [] {});  // the scene's, before a post pass
    PlantFloat(0x82005388, 1.0f);
    PlantFloat(0x82005390, 0.0f);
    device_ = CreateDevice();
    back_buffer_ = ReadU32(device_ + 11836);
    depth_ = ReadU32(device_ + 11840);
    colour_copy_ = PlantTexture(64, 64, kArgb8, 64 * 64 * 4);
    depth_copy_ = PlantTexture(64, 64, kArgb8, 64 * 64 * 4);
    PlantU32(kRenderDevice, device_);
    PlantU32(kRendererState, 1);  // running
    PlantU32(kSurfaces + 12, back_buffer_);
    PlantU32(kSurfaces + 0, depth_);
    PlantU32(kSurfaces + 4, colour_copy_);
    PlantU32(kSurfaces + 8, depth_copy_);
    PlantU32(kRenderContextPointer, kContext);
  }

  g::FrameLog& Log() { return *g::DeviceLog(device_); }
  std::vector<g::CommandKind> Order() {
    std::vector<g::CommandKind> kinds;
    for (const g::Command& c : Log().order) kinds.push_back(c.kind);
    return kinds;
  }

  uint32_t device_ = 0, back_buffer_ = 0, depth_ = 0, colour_copy_ = 0, depth_copy_ = 0;
};

using K = g::CommandKind;

TEST_F(FrameSequenceTest, AFrameEndsPresentsBeginsClearsCapturesAndPostProcessesInOrder) {
  PlantU32(kContextDrawMode, 3);
  PlantU32(kContextNoiseOverride, 1);
  PlantU32(kScreenRectCount, 5);  // screen rectangles this frame
  PlantU32(kViewPostFlags, 0x1);       // view 0: glow requested

  EXPECT_EQ(core::kEndFrameAndPresent(), 1u);
  EXPECT_EQ(ReadU32(kContextDrawMode), 0u);
  EXPECT_EQ(ReadU32(kContextNoiseOverride), 0u);
  EXPECT_EQ(ReadU32(kFrameEnd + 4), 5u);
  EXPECT_EQ(ReadU32(kScreenRectCount), 0u);
  EXPECT_EQ(ReadU32(kFrameEnd), 1u);
  EXPECT_EQ(ReadU32(kBackBuffer), back_buffer_);
  EXPECT_EQ(ReadU32(kStateCache + 60), 1u);
  EXPECT_EQ(g::GetRenderState(device_, g::rs::kDepthEnable), 1u);

  core::kSetFrameClearColour(7, 9, 0x80102030);
  core::kPreparePostProcessFrame();
  core::kBeginFrame();
  core::kSelectViewRenderTarget(0);
  core::kClearViewBackground();
  core::kCaptureViewFrame();
  core::kRunViewPostProcessStep(0);
  core::kRunViewPostProcessStep(255);
  EXPECT_EQ(core::kEndFrameAndPresent(), 1u);

  // view 0's glow copies the frame back: one draw between the captures and the present
  EXPECT_EQ(Order(), (std::vector<K>{K::kPresent, K::kClear, K::kClear, K::kClear, K::kResolve,
                                      K::kResolve, K::kDraw, K::kPresent}));
  struct ClearCase {
    uint32_t flags, colour, target;
  };
  const ClearCase clears[] = {
      {63, 0x00302010, back_buffer_},  // the post target, with the frame's clear colour
      {63, 0, back_buffer_},           // the frame begin
      {31, 0, back_buffer_},           // the view: stencil kept
  };
  ASSERT_EQ(Log().clears.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(Log().clears[i].flags, clears[i].flags) << i;
    EXPECT_EQ(Log().clears[i].color, clears[i].colour) << i;
    EXPECT_EQ(Log().clears[i].depth, 1.0f) << i;
    EXPECT_EQ(Log().clears[i].stencil, 0u) << i;
    EXPECT_EQ(Log().clears[i].render_targets[0], clears[i].target) << i;
    EXPECT_TRUE(Log().clears[i].rects.empty()) << i;
  }
  EXPECT_EQ(Log().clears[1].depth_stencil, depth_);
  ASSERT_EQ(Log().resolves.size(), 2u);
  EXPECT_EQ(Log().resolves[0].flags, 0u);
  EXPECT_EQ(Log().resolves[0].destination, colour_copy_);
  EXPECT_EQ(Log().resolves[1].flags, 4u);
  EXPECT_EQ(Log().resolves[1].destination, depth_copy_);
  ASSERT_EQ(Log().presents.size(), 2u);
  EXPECT_EQ(Log().presents[1].frame, 2u);

  EXPECT_EQ(ReadU32(kClearColour), 0x00302010u);
  EXPECT_EQ(ReadU32(kViewPostFlags), 0x2u);  // the request became the copy stage
  EXPECT_EQ(ReadU32(kPostFrame + 0), 0u);  // bound: the frame's target again
  EXPECT_EQ(ReadU32(kPostFrame + 4), back_buffer_);
  EXPECT_EQ(ReadU32(kPostFrame + 8), colour_copy_);
  EXPECT_EQ(g::DeviceBoundState(device_)->render_targets[0], back_buffer_);
  EXPECT_EQ(ReadU32(kFrameEnd), 2u);
}

TEST_F(FrameSequenceTest, TheFrameEndWhilePausedPresentsWithoutTheFilterAndDoesNothingWhileDown) {
  PlantString(kNames, "wood_11");
  PlantU32(kFilterLists, kNames);
  PlantString(kLevelName, "wood_11");
  for (uint32_t pause : {kPauseByte, kScriptPause}) {
    PlantU8(kPauseByte, 0);
    PlantU8(kScriptPause, 0);
    PlantU8(pause, 1);
    core::kFinishFrame();
  }
  EXPECT_EQ(Order(), (std::vector<K>{K::kPresent, K::kPresent}));
  EXPECT_EQ(ReadU32(kFrameEnd), 2u);
  PlantU32(kScreenRectCount, 4);
  PlantU32(kRendererState, 2);  // starting, not running
  core::kFinishFrame();
  EXPECT_EQ(ReadU32(kScreenRectCount), 4u);
  EXPECT_EQ(ReadU32(kFrameEnd), 2u);
  EXPECT_EQ(Log().presents.size(), 2u);
  PlantU32(kRendererState, 1);
  core::kFinishFrame();
  core::kFinishFrame();
  EXPECT_EQ(ReadU32(kFrameEnd + 4), 0u);  // the second end after the first
}

TEST_F(FrameSequenceTest, TheFrameEndRestartsTheStreamedUploadsAtTheFirstSlot) {
  constexpr uint32_t kStreamRingPosition = 0x82CDF220;
  PlantU32(kStreamRingPosition, 7);
  core::kFinishFrame();
  EXPECT_EQ(ReadU32(kStreamRingPosition), 0u);
}

TEST_F(FrameSequenceTest, TheFrameEndDrawsTheLevelsFilterOverTheFrameBeforeThePresent) {
  PlantString(kNames, "wood_11");
  PlantU32(kFilterLists, kNames);
  PlantString(kLevelName, "wood_11");
  core::kFinishFrame();
  EXPECT_EQ(Order(), (std::vector<K>{K::kResolve, K::kDraw, K::kPresent}));
  EXPECT_EQ(ReadU32(kFrameEnd), 1u);
}

TEST_F(FrameSequenceTest, ViewNumbersWithoutAFlagWordReadNoWord) {
  // The words a negative view number would reach as an unsigned 16-bit index.
  PlantU32(kViewPostFlags + 4 * 0xFFFF, 0xF000);
  PlantU32(kViewPostFlags + 4 * 0xFFFE, 0xF000);
  for (const int16_t view : {int16_t{-1}, int16_t{-2}, int16_t{4}, int16_t{255}}) {
    EXPECT_EQ(core::ViewNeedsPostTarget(view), 0u) << view;
  }
  PlantU32(kPostFrame + 0, 1);  // the post target bound
  core::kSelectViewRenderTarget(-1);
  EXPECT_EQ(ReadU32(kPostFrame + 0), 0u);  // the frame's target again
}

TEST_F(FrameSequenceTest, TheViewPostStepRunsTheFirstPathItsFlagsAndTheDropsSelect) {
  constexpr uint32_t kPixelShaders = kParameterBlocks + 512;
  constexpr uint32_t kCopy = 0x4100, kFilterA = 0x4900, kShaderA = 0x5400, kGlow = 0x3900;
  PlantU32(kPixelShaders + 4 * 41, kCopy);
  PlantU32(kPixelShaders + 4 * 49, kFilterA);
  PlantU32(kPixelShaders + 4 * 54, kShaderA);
  PlantU32(kPixelShaders + 4 * 39, kGlow);
  PlantU32(kBackBuffer, back_buffer_);  // the frame's render target
  PlantU32(kPostFrame + 8, colour_copy_);  // the post paths' screen copy
  struct Case {
    int16_t view;
    uint32_t flags, spawn;
    std::vector<K> order;
    uint32_t pixel_shader;  // the last one bound; 0: none
  };
  const Case cases[] = {
      {1, 0x1100, 1, {K::kResolve, K::kDraw}, kFilterA},  // the top nibble beats the drops
      {1, 0x0104, 1, {K::kDraw}, kCopy},                  // the drops beat the shader path
      {1, 0x0104, 0, {K::kDraw}, kShaderA},               // the shader path beats the glow
      {1, 0x0004, 0, {K::kDraw}, kGlow},
      {1, 0x0000, 0, {}, 0},
      {255, 0xF000, 1, {}, 0},  // no view: only the frame's target, bound twice
  };
  for (const Case& c : cases) {
    Log().Clear();
    PlantU32(kStateCache + 68, 0);
    PlantU32(kViewPostFlags + 4, c.flags);
    PlantU32(kDropSpawnEnable, c.spawn);
    PlantU32(kPostFrame + 0, 1);
    core::kRunViewPostProcessStep(c.view);
    EXPECT_EQ(Order(), c.order) << c.flags << " " << c.spawn;
    EXPECT_EQ(ReadU32(kStateCache + 68), c.pixel_shader) << c.flags << " " << c.spawn;
    EXPECT_EQ(ReadU32(kPostFrame + 0), 0u);
    EXPECT_EQ(g::DeviceBoundState(device_)->render_targets[0], back_buffer_);
  }
}

TEST_F(FrameSequenceTest, CachedStatesAreNotSetAgain) {
  PlantU32(kStateCache + 60, 1);
  g::SetRenderState(device_, g::rs::kDepthEnable, 0);
  core::kFinishFrame();
  EXPECT_EQ(g::GetRenderState(device_, g::rs::kDepthEnable), 0u);

  PlantU32(kStateCache + 76, 7);
  g::SetRenderState(device_, g::rs::kColorWriteEnable0, 15);
  core::kSetFrameClearColour(0, 0, 0xAB120000);  // alpha and red only
  EXPECT_EQ(ReadU32(kClearColour), 0x00000012u);
  EXPECT_EQ(g::GetRenderState(device_, g::rs::kColorWriteEnable0), 15u);
  PlantU32(kStateCache + 76, 0);
  core::kResetFrameClearColour();
  EXPECT_EQ(ReadU32(kClearColour), 0u);
  EXPECT_EQ(g::GetRenderState(device_, g::rs::kColorWriteEnable0), 7u);
  EXPECT_EQ(ReadU32(kStateCache + 76), 7u);
  PlantU32(kRendererState, 0);
  core::kSetFrameClearColour(0, 0, 0x00FFFFFF);
  EXPECT_EQ(ReadU32(kClearColour), 0u);
}

// The render mode the scene frame driver sets back after a surface view: colour writes to red,
// green and blue again and the clear colour 0, whatever the view left.
TEST_F(FrameSequenceTest, TheRenderModeSetBackAfterASurfaceViewWritesColourAndClearsTheColour) {
  PlantU32(kClearColour, 0x00405060);
  PlantU32(kStateCache + 76, 15);
  g::SetRenderState(device_, g::rs::kColorWriteEnable0, 15);
  core::ResetRenderMode();
  EXPECT_EQ(ReadU32(kClearColour), 0u);
  EXPECT_EQ(g::GetRenderState(device_, g::rs::kColorWriteEnable0), 7u);
  EXPECT_EQ(ReadU32(kStateCache + 76), 7u);
}

TEST_F(FrameSequenceTest, TheViewClearTakesTheHooksColourAndTheBlankFrameClearsAll) {
  PlantU32(kClearColour, 0x00405060);
  core::SetViewClearColourHook([](uint32_t& colour) {
    colour = vdk::guest::At<vdk::be_u32>(0x829A471C);
  });
  core::kClearViewBackground();
  core::SetViewClearColourHook(nullptr);
  core::kClearViewBackground();
  EXPECT_EQ(core::kPresentBlankFrame(), 0u);
  EXPECT_EQ(Order(), (std::vector<K>{K::kClear, K::kClear, K::kClear, K::kPresent}));
  EXPECT_EQ(Log().clears[0].color, 0x00405060u);
  EXPECT_EQ(Log().clears[1].color, 0u);
  EXPECT_EQ(Log().clears[1].flags, 31u);
  EXPECT_EQ(Log().clears[2].flags, 63u);
  EXPECT_EQ(Log().clears[2].color, 0u);
}

TEST_F(FrameSequenceTest, TheScreenFilterDrawsForTheFirstListNamingTheLevelInLowerCase) {
  PlantString(kNames, "wood_11");
  PlantString(kNames + 32, "Swamp_60");
  PlantString(kNames + 64, "swamp_60");
  PlantFloat(kFilterLists + 60, 0.25f);  // strength A
  PlantFloat(kFilterLists + 64, 0.5f);   // strength B
  PlantFloat(kFilterLists + 68, 0.75f);  // strength C
  PlantDouble(kFilterLists + 80, 1.5);   // K
  PlantU32(kFilterLists + 4, kNames);       // A, slot 1
  PlantU32(kFilterLists + 40 + 8, kNames);  // B, slot 2: the same name
  PlantU32(kFilterLists + 0, kNames + 32);  // A, slot 0: capitals never match
  PlantU32(kFilterLists + 56, kNames + 64);  // C
  PlantU32(kParameterBlocks + 88, 0x1111);
  PlantU32(kParameterBlocks + 512 + 264, 0x2222);
  g::SetRenderTarget(device_, 0, back_buffer_);  // the frame drawn so far
  PlantU32(kBackBuffer, back_buffer_);
  struct Case {
    const char* level;
    uint32_t draws;
    float strength;
  };
  const Case cases[] = {
      {"WOOD_11", 1, 0.25f},  // A before B
      {"Swamp_60", 1, 0.75f},
      {"", 0, 0},
      {"wood_1", 0, 0},
  };
  for (const Case& c : cases) {
    Log().Clear();
    PlantString(kLevelName, c.level);
    core::ApplyLevelScreenFilter();
    ASSERT_EQ(Log().draws.size(), c.draws) << c.level;
    if (c.draws == 0) continue;
    EXPECT_EQ(Order(), (std::vector<K>{K::kResolve, K::kDraw}));
    EXPECT_EQ(Log().resolves[0].destination, colour_copy_);
    EXPECT_EQ(ReadFloat(device_ + 6016), c.strength);
    EXPECT_EQ(ReadFloat(device_ + 6020), static_cast<float>(1.5 - c.strength));
    EXPECT_EQ(ReadFloat(device_ + 6024), 0.0f);
    EXPECT_EQ(ReadU32(kStateCache + 64), 0x1111u);
    EXPECT_EQ(ReadU32(kStateCache + 68), 0x2222u);
    EXPECT_EQ(ReadU32(kStageCache + 32), colour_copy_);
    EXPECT_EQ(g::GetRenderState(device_, g::rs::kDepthEnable), 0u);
  }
}

TEST_F(FrameSequenceTest, PostProcessingFrameStepsFollowTheFlagWords) {
  core::kPreparePostProcessFrame();  // nothing post-processes
  EXPECT_TRUE(Log().order.empty());
  struct Case {
    uint32_t view0, view2, view0_after, view2_after;
  };
  const Case cases[] = {{0x3, 0x1, 0x6, 0x1}, {0x6, 0, 0x4, 0}, {0x4, 0, 0x4, 0}};
  for (const Case& c : cases) {
    PlantU32(kViewPostFlags, c.view0);
    PlantU32(kViewPostFlags + 8, c.view2);
    core::kPreparePostProcessFrame();
    EXPECT_EQ(ReadU32(kViewPostFlags), c.view0_after);
    EXPECT_EQ(ReadU32(kViewPostFlags + 8), c.view2_after);
  }
  EXPECT_EQ(Log().clears.size(), 3u);
  EXPECT_EQ(core::AnyViewGlowStage(), 1u);
  PlantU32(kViewPostFlags, 0x100);
  EXPECT_EQ(core::AnyViewGlowStage(), 0u);

  // A bound word other than 0 and 1 rebinds either way.
  PlantU32(kViewPostFlags, 0);
  PlantU32(kViewPostFlags + 8, 0);
  PlantU32(kViewPostFlags + 4, 0x1000);
  for (uint32_t bound : {2u, 0xFFFFFFFFu}) {
    PlantU32(kPostFrame + 0, bound);
    core::kSelectViewRenderTarget(1);
    EXPECT_EQ(ReadU32(kPostFrame + 0), 1u);
    PlantU32(kPostFrame + 0, bound);
    core::kSelectViewRenderTarget(0);
    EXPECT_EQ(ReadU32(kPostFrame + 0), 0u);
  }
  // With drops allowed to spawn every view draws into the post target.
  PlantU32(kViewPostFlags + 4, 0);
  PlantU32(kDropSpawnEnable, 1);
  for (int16_t view = 0; view < 4; ++view) {
    EXPECT_EQ(core::ViewNeedsPostTarget(view), 1u);
  }
  EXPECT_EQ(core::AnyViewPostProcessing(), 1u);
  PlantU32(kDropSpawnEnable, 0);
  EXPECT_EQ(core::AnyViewPostProcessing(), 0u);
}

}  // namespace
