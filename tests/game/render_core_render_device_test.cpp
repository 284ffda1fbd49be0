// The render device's start-up and shutdown through the graphics device: the state the device is
// left in, the black frame, the objects made in their order, and a second start-up after a
// shutdown that allocates nothing new.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/states.h>
#include <vdkruntime/heap/allocation.h>
#include <vdkruntime/heap/process_heap.h>

#include "engine/game/game_api.h"
#include "engine/memory/memory_api.h"
#include "frontend/movie/movie_api.h"
#include "render/context/context_api.h"
#include "render/core/core_api.h"
#include "render/passes/passes_api.h"
#include "support/guest_test.h"

namespace tavo::render::core::test {
namespace {

namespace g = vdk::graphics;

constexpr uint32_t kDeviceCell = 0x829A45D0;
constexpr uint32_t kPoolsEnabled = 0x829A3E90;
constexpr uint32_t kContextCell = 0x82C42194;
constexpr uint32_t kContext = 0x38000000;
constexpr uint32_t kDrawLists = kContext + 0x5A664;
constexpr uint32_t kDrawListBytes = 219220;
constexpr uint32_t kFrameRate = 0x82B7D030 + 56;  // the renderer settings' target frame rate
constexpr uint32_t kVertexPools = 0x82B82000;     // header base, data base, ...
constexpr uint32_t kDevice = 0x82B82040;          // width, height, back buffer, tile cursor
constexpr uint32_t kSurfaces = 0x82B82080;        // depth surface, two copies, start surface
constexpr uint32_t kShadowMap = kSurfaces + 116;
constexpr uint32_t kStateCache = 0x82AABCD8;
constexpr uint32_t kStageCache = 0x82AABB70;
constexpr uint32_t kDropSpawnEnable = 0x82B7F300 + 1204;
constexpr uint32_t kDropTexture = 0x82B7F300 + 1208;
constexpr uint32_t kObjects = 0x82B82400;  // fill index, current transform, scratch
constexpr uint32_t kScreenFilterInstance = 0x82B385DC;
constexpr uint32_t kIndexPools = 0x82B82440;
constexpr uint32_t kScreenEffect = 0x82B27F90;
constexpr uint32_t kGlowEffect = 0x82B3C20C;  // the screen quad effect
constexpr uint32_t kDeviceViewport = 11796;

class RenderDeviceTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    ASSERT_TRUE(vdk::heap::InitProcessHeaps(
        memory(), {.heap_size_mb = 64, .physical_size_mb = 112, .checking = true}));
    Commit(kContext, 0x60000);
    PlantU32(kContextCell, kContext);
    PlantU32(kPoolsEnabled, 1);
    InstallRegisteredFunctions();
    RegisterDouble(engine::game::kPushMemoryPhase,
                   [this](uint32_t phase) { calls_.push_back("push " + std::to_string(phase)); });
    RegisterDouble(engine::game::kPopMemoryPhase, [this]() { calls_.push_back("pop"); });
    RegisterDouble(engine::memory::kEngineAlloc, [this](uint32_t size, uint32_t second) {
      calls_.push_back("alloc " + std::to_string(size) + " " + std::to_string(second));
      return vdk::crt::Malloc(size);
    });
    RegisterDouble(context::kResetDrawLists, [this]() { calls_.push_back("reset lists"); });
    RegisterDouble(passes::kCreateImmediateBuffers,
                   [this]() { calls_.push_back("immediate buffers"); });
    RegisterDouble(kStartBackgroundRenderThread, [this]() {
      const g::FrameLog* log = g::DeviceLog(ReadU32(kDeviceCell));
      calls_.push_back("thread after " + std::to_string(log ? log->presents.size() : 99) +
                       " presents");
    });
    RegisterDouble(kSendBackgroundRenderCommand, [this](uint32_t command, uint32_t value) {
      calls_.push_back("command " + std::to_string(command) + " " + std::to_string(value));
    });
    // The shader caches' folder: no cache file is there, so no shader is made.
    RegisterDouble(frontend::movie::kCopyDataRootPath, [this](uint32_t buffer) {
      calls_.push_back("data root");
      PlantString(buffer, "game:\\");
      return buffer;
    });
  }
  void TearDown() override {
    const uint32_t device = ReadU32(kDeviceCell);
    while (device != 0 && g::DeviceLog(device) != nullptr && g::ReleaseDevice(device) != 0) {
    }
    EXPECT_TRUE(vdk::heap::ProcessHeap()->Check().empty());
    vdk::heap::ShutdownProcessHeaps();
    GuestTest::TearDown();
  }

  void Start() { StartRenderDevice(0xFFFFFFFF, 1, 1280, 720, 32); }

  std::vector<std::string> calls_;
};

TEST_F(RenderDeviceTest, StartUpLeavesTheDeviceInTheRenderersStateWithOneBlackFrame) {
  PlantU32(kDropSpawnEnable, 1);
  Start();
  EXPECT_EQ(ReadU32(kDropSpawnEnable), 0u);  // the screen drops may not spawn after start-up
  EXPECT_NE(ReadU32(kDropTexture), 0u);      // the screen drops' offset texture was made
  const uint32_t device = ReadU32(kDeviceCell);
  ASSERT_NE(device, 0u);
  EXPECT_EQ(calls_, (std::vector<std::string>{
                        "push 0", "alloc 219220 1", "alloc 219220 1", "alloc 219220 1",
                        "reset lists", "thread after 1 presents", "command 8 0",
                        "data root", "immediate buffers", "pop"}));
  // The black frame: one clear of every target, depth and stencil, then the present.
  const g::FrameLog* log = g::DeviceLog(device);
  ASSERT_NE(log, nullptr);
  ASSERT_EQ(log->clears.size(), 1u);
  EXPECT_TRUE(log->clears[0].rects.empty());
  EXPECT_EQ(log->clears[0].flags, 63u);
  EXPECT_EQ(log->clears[0].color, 0u);
  EXPECT_EQ(log->clears[0].depth, 1.0f);
  EXPECT_EQ(log->clears[0].stencil, 0u);
  ASSERT_EQ(log->presents.size(), 1u);
  ASSERT_EQ(log->order.size(), 2u);
  EXPECT_EQ(log->order[0].kind, g::CommandKind::kClear);
  EXPECT_EQ(log->order[1].kind, g::CommandKind::kPresent);
  // The states.
  struct State {
    uint32_t code, value;
  };
  const State states[] = {{g::rs::kDepthEnable, 1},      {g::rs::kDepthFunction, 3},
                          {g::rs::kAlphaTestEnable, 0},  {g::rs::kAlphaFunction, 6},
                          {g::rs::kAlphaReference, 192}};
  for (const State& s : states)
    EXPECT_EQ(g::GetRenderState(device, s.code), s.value) << s.code;
  for (uint32_t s = 0; s < 4; ++s) {
    for (const uint32_t code : {g::ss::kMinFilter, g::ss::kMagFilter, g::ss::kMipFilter})
      EXPECT_EQ(g::GetSamplerState(device, s, code), 1u) << s << " " << code;
  }
  EXPECT_EQ(g::DeviceBoundState(device)->pixel_shader, 0u);
  // The viewport of the start-up's size, the depth range 0 to 1.
  EXPECT_EQ(ReadU32(device + kDeviceViewport), 0u);
  EXPECT_EQ(ReadU32(device + kDeviceViewport + 4), 0u);
  EXPECT_EQ(ReadU32(device + kDeviceViewport + 8), 1280u);
  EXPECT_EQ(ReadU32(device + kDeviceViewport + 12), 720u);
  EXPECT_EQ(ReadFloat(device + kDeviceViewport + 16), 0.0f);
  EXPECT_EQ(ReadFloat(device + kDeviceViewport + 20), 1.0f);
  // The caches: zero but the depth-enable entry.
  for (uint32_t offset = 0; offset < 80; offset += 4)
    EXPECT_EQ(ReadU32(kStateCache + offset), offset == 60 ? 1u : 0u) << offset;
  for (uint32_t offset = 0; offset < 288; offset += 4)
    EXPECT_EQ(ReadU32(kStageCache + offset), 0u) << offset;
  // The size given, the refresh rate as the target frame rate.
  EXPECT_EQ(ReadU32(kDevice), 1280u);
  EXPECT_EQ(ReadU32(kDevice + 4), 720u);
  EXPECT_EQ(ReadFloat(kFrameRate), 60.0f);
  // The draw lists are allocated and cleared.
  for (uint32_t i = 0; i < 3; ++i) {
    const uint32_t list = ReadU32(kDrawLists + 4 * i);
    ASSERT_NE(list, 0u);
    EXPECT_EQ(ReadU32(list), 0u);
    EXPECT_EQ(ReadU32(list + kDrawListBytes - 4), 0u);
  }
}

TEST_F(RenderDeviceTest, StartUpMakesTheDeviceBoundObjectsAndPlacesTheSurfacesInTileMemory) {
  PlantFloat(0x82009990, 0.375f);  // the glow's amount and variation in the image
  PlantFloat(0x82009AA4, 0.125f);
  Start();
  const uint32_t back_buffer = ReadU32(kDevice + 8);
  EXPECT_NE(back_buffer, 0u);
  // 720 tiles of the back buffer, 184 of the scratch buffers' half-size surface (640 x 360),
  // 720 of the frame's depth surface, which starts at tile 904.
  EXPECT_EQ(ReadU32(kDevice + 12), 720u + 184u + 720u);
  const uint32_t depth = ReadU32(kSurfaces);
  ASSERT_NE(depth, 0u);
  EXPECT_EQ(ReadU32(depth + 28), 904u);
  EXPECT_NE(ReadU32(kSurfaces + 4), 0u);
  EXPECT_NE(ReadU32(kSurfaces + 8), 0u);
  EXPECT_EQ(ReadU32(kSurfaces + 12), back_buffer);
  // The full-screen quad's first vertex: (x1, y1, 0, 1, 1, 0).
  EXPECT_EQ(ReadFloat(kSurfaces + 16 + 8), 0.0f);
  EXPECT_EQ(ReadFloat(kSurfaces + 16 + 12), 1.0f);
  EXPECT_EQ(ReadFloat(kSurfaces + 16 + 16), 1.0f);
  EXPECT_EQ(ReadFloat(kSurfaces + 16 + 20), 0.0f);
  EXPECT_NE(ReadU32(kSurfaces + 112), 0u);  // the declaration
  const uint32_t shadow = ReadU32(kShadowMap);
  ASSERT_NE(shadow, 0u);
  EXPECT_EQ(ReadU32(shadow + 1024), 1024u);  // requested and current sizes
  EXPECT_EQ(ReadU32(shadow + 1032), 1024u);
  EXPECT_NE(ReadU32(shadow + 1220), 0u);  // the depth texture
  // The scratch buffers: surface A is the back buffer.
  const uint32_t scratch = ReadU32(kObjects + 8);
  ASSERT_NE(scratch, 0u);
  EXPECT_EQ(ReadU32(scratch), ReadU32(kDeviceCell));
  EXPECT_EQ(ReadU32(scratch + 12), back_buffer);
  // The screen filter with its 96-byte quad, the effect objects.
  const uint32_t filter = ReadU32(kScreenFilterInstance);
  ASSERT_NE(filter, 0u);
  const uint32_t quad = ReadU32(filter + 72);
  ASSERT_NE(quad, 0u);
  EXPECT_EQ(ReadU32(quad + 20), 96u);
  EXPECT_NE(ReadU32(kScreenEffect), 0u);
  EXPECT_EQ(ReadU32(ReadU32(kScreenEffect) + 8) >> 24, 0u);  // off
  const uint32_t glow = ReadU32(kGlowEffect);
  ASSERT_NE(glow, 0u);
  EXPECT_EQ(ReadFloat(glow), 0.375f);
  EXPECT_EQ(ReadFloat(glow + 4), 0.125f);
  for (uint32_t offset = 8; offset < 60; offset += 4)
    EXPECT_EQ(ReadU32(glow + offset), 0u) << offset;
  ASSERT_NE(ReadU32(glow + 60), 0u);
  EXPECT_EQ(ReadU32(ReadU32(glow + 60) + 20), 192u);  // two strips of four 24-byte vertices
  // The buffer pools.
  EXPECT_EQ(ReadU32(kVertexPools), 0x41F40000u);
  EXPECT_EQ(ReadU32(kVertexPools + 4), 0xC4000000u);
  EXPECT_NE(ReadU32(kIndexPools), 0u);
  EXPECT_NE(ReadU32(kIndexPools + 4), 0u);
}

TEST_F(RenderDeviceTest, ShutdownTakesTheObjectsDownAndASecondStartUpAllocatesNothingNew) {
  Start();
  const uint32_t first_device = ReadU32(kDeviceCell);
  const auto heap = vdk::heap::ProcessHeap()->Stats();
  const auto physical = vdk::heap::PhysicalHeap()->Stats();
  std::vector<uint32_t> kept;
  for (const uint32_t cell : {kDrawLists, kDrawLists + 4, kDrawLists + 8, kVertexPools,
                              kVertexPools + 4, kIndexPools, kIndexPools + 4, kSurfaces,
                              kSurfaces + 4, kSurfaces + 8, kShadowMap})
    kept.push_back(ReadU32(cell));
  // A texture left on stage 1 is unbound.
  PlantU32(kStageCache + 36 + 32, ReadU32(kSurfaces + 4));

  EXPECT_EQ(RunRendererTeardown(), 1u);
  EXPECT_EQ(g::DeviceLog(first_device), nullptr);  // released: the device is gone
  for (const uint32_t cell : {kObjects + 8, kScreenFilterInstance, kScreenEffect, kGlowEffect})
    EXPECT_EQ(ReadU32(cell), 0u) << std::hex << cell;
  EXPECT_EQ(ReadU32(kStageCache + 36 + 32), 0u);

  calls_.clear();
  Start();
  EXPECT_EQ(calls_, (std::vector<std::string>{"push 0", "reset lists", "thread after 1 presents",
                                              "command 8 0", "data root", "immediate buffers",
                                              "pop"}));
  std::vector<uint32_t> again;
  for (const uint32_t cell : {kDrawLists, kDrawLists + 4, kDrawLists + 8, kVertexPools,
                              kVertexPools + 4, kIndexPools, kIndexPools + 4, kSurfaces,
                              kSurfaces + 4, kSurfaces + 8, kShadowMap})
    again.push_back(ReadU32(cell));
  EXPECT_EQ(again, kept);
  EXPECT_EQ(vdk::heap::ProcessHeap()->Stats().live_blocks, heap.live_blocks);
  EXPECT_EQ(vdk::heap::ProcessHeap()->Stats().live_bytes, heap.live_bytes);
  EXPECT_EQ(vdk::heap::PhysicalHeap()->Stats().live_blocks, physical.live_blocks);
  EXPECT_EQ(vdk::heap::PhysicalHeap()->Stats().live_bytes, physical.live_bytes);
  EXPECT_EQ(ReadU32(kDevice + 12), 720u + 184u + 720u);  // the same tiles again
}

TEST_F(RenderDeviceTest, TheFullScreenQuadIsSixIndicesOverFourVertices) {
  Start();
  const uint32_t device = ReadU32(kDeviceCell);
  DrawFullScreenQuad();
  const g::FrameLog* log = g::DeviceLog(device);
  ASSERT_NE(log, nullptr);
  ASSERT_EQ(log->draws.size(), 1u);
  EXPECT_EQ(log->draws[0].primitive, 4u);  // a triangle list
  EXPECT_EQ(log->draws[0].count, 6u);
  EXPECT_EQ(log->draws[0].vertex_bytes, 4u * 24u);
  EXPECT_EQ(log->draws[0].index_bytes, 12u);
  EXPECT_EQ(g::DeviceBoundState(device)->declaration, ReadU32(kSurfaces + 112));
}

TEST_F(RenderDeviceTest, RestoringTheFrameWritesTheDepthCopyAndInModeZeroTheColourCopy) {
  constexpr uint32_t kShaderTables = 0x829A3ED0;  // blocks A, B and C of 512 bytes
  Start();
  const uint32_t device = ReadU32(kDeviceCell);
  const uint32_t depth_copy = ReadU32(kSurfaces + 8);
  const uint32_t colour_copy = ReadU32(kSurfaces + 4);
  for (const uint32_t mode : {0u, 1u, 7u}) {
    const uint32_t other = 0x5A5A5A5A;
    PlantU32(kStageCache + 36 + 32, other);  // sampler 1 records another texture
    g::SetRenderState(device, g::rs::kDepthFunction, 6);
    g::SetRenderState(device, g::rs::kColorWriteEnable0, 3);
    const size_t draws = g::DeviceLog(device)->draws.size();
    RestoreFrameFromCopies(mode);
    const g::FrameLog* log = g::DeviceLog(device);
    const g::RecordedClear& clear = log->clears.back();
    EXPECT_EQ(clear.flags, 0x30u) << mode;  // depth and stencil only
    EXPECT_EQ(clear.depth, 1.0f) << mode;
    ASSERT_EQ(log->draws.size(), draws + 1) << mode;
    EXPECT_EQ(log->draws.back().count, 6u) << mode;
    EXPECT_EQ(ReadU32(kStageCache + 32), depth_copy) << mode;
    EXPECT_EQ(ReadU32(kStageCache + 36 + 32), mode == 0 ? colour_copy : other) << mode;
    const uint32_t pixel_shader = ReadU32(kShaderTables + 512 + (mode == 0 ? 276 : 252));
    EXPECT_EQ(ReadU32(kStateCache + 64), ReadU32(kShaderTables + 88)) << mode;
    EXPECT_EQ(ReadU32(kStateCache + 68), pixel_shader) << mode;
    EXPECT_EQ(g::DeviceBoundState(device)->depth_stencil, ReadU32(kSurfaces)) << mode;
    EXPECT_EQ(g::GetRenderState(device, g::rs::kDepthFunction), 3u) << mode;
    EXPECT_EQ(g::GetRenderState(device, g::rs::kColorWriteEnable0), 0xFu) << mode;
    EXPECT_EQ(g::GetRenderState(device, g::rs::kDepthEnable), 1u) << mode;
  }
}

TEST_F(RenderDeviceTest, CreationSizesAndTheFormatFallback) {
  // The size given is kept; a later creation without it takes the kept size for a size of 0.
  EXPECT_EQ(CreateRenderDevice(0, 1, 640, 480), 0u);
  EXPECT_EQ(ReadU32(kDevice), 640u);
  EXPECT_EQ(ReadU32(kDevice + 4), 480u);
  // ceil(640 / 80) x ceil(480 / 16) tiles of the back buffer, 60 of the scratch buffers' 320 x 240
  // surface, 720 of the frame's depth surface.
  EXPECT_EQ(ReadU32(kDevice + 12), 8u * 30u + 60u + 720u);
  EXPECT_EQ(ShutdownRenderDevice(), 1u);
  EXPECT_EQ(CreateRenderDevice(0, 0, 0, 0), 0u);
  const uint32_t back_buffer = ReadU32(kDevice + 8);
  EXPECT_EQ(ReadU32(back_buffer + 20), 640u);  // the surface's width and height
  EXPECT_EQ(ReadU32(back_buffer + 24), 480u);
  EXPECT_EQ(ShutdownRenderDevice(), 1u);
  RendererSetupHook();
}

}  // namespace
}  // namespace tavo::render::core::test
