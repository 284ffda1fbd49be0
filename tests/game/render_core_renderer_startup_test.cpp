// Renderer start-up and shutdown: the render context's allocation and first values, the one-time
// set-up, the render device started and released, the frame period, the state changes and the
// context's draw mode; the render parameters' constants written at the first start.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/graphics/device.h>
#include <vdkruntime/heap/allocation.h>
#include <vdkruntime/heap/process_heap.h>

#include "engine/game/game_api.h"
#include "engine/memory/memory_api.h"
#include "engine/transform/transform_api.h"
#include "frontend/movie/movie_api.h"
#include "render/context/context_api.h"
#include "render/core/core_api.h"
#include "render/passes/passes_api.h"
#include "render/geometry/geometry_api.h"
#include "support/guest_test.h"

namespace {

namespace core = tavo::render::core;

constexpr uint32_t kContextPointer = 0x82C42194;
constexpr uint32_t kState = 0x82B7D010;          // then the first-start word, ticks per frame, the
constexpr uint32_t kTicksPerFrame = 0x82B7D018;  // default material
constexpr uint32_t kDefaultMaterial = 0x82B7D01C;
constexpr uint32_t kSettings = 0x82B7D030;
constexpr uint32_t kEngineFrameDuration = 0x82C062DC;  // the engine state block's +0xBC
constexpr uint32_t kContext = 0x38000000;   // 0x5A6E8 bytes
constexpr uint32_t kMaterial = 0x82620000;  // 392 bytes
constexpr uint32_t kTickRate = 50000000;
constexpr uint32_t kAllocationChannels = 0x82C3C400;     // 1024 words, free: 0xC0DE0005
constexpr uint32_t kAllocationResources = 0x82C3C400 + 0x1020;
constexpr uint32_t kAllocationFillIndex = 0x82B82400;  // the render objects' first word
constexpr uint32_t kTransformStack = 0x82B82500;       // 100 transforms of 84 bytes, the depth
constexpr uint32_t kCurrentTransform = 0x82C44A70;
constexpr uint32_t kDeviceCell = 0x829A45D0;
constexpr uint32_t kPoolsEnabled = 0x829A3E90;
constexpr uint32_t kDrawListBytes = 219220;

class RenderCoreStartupTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // The render device's start-up runs on the graphics device stand-in and the process heaps.
    ASSERT_TRUE(vdk::heap::InitProcessHeaps(
        memory(), {.heap_size_mb = 64, .physical_size_mb = 112, .checking = true}));
    Commit(kContext, 0x60000);
    PlantU32(kPoolsEnabled, 1);
    // The second channel's block is not cleared: every word starts as garbage.
    for (uint32_t i = 0x5A600; i < 0x5A6F0; i += 4)
      PlantU32(kContext + i, 0xA5A5A5A5);
    InstallRegisteredFunctions();
    PlantFloat(0x82005390, 0.0f);
    RegisterDouble(tavo::engine::memory::kEngineAlloc, [this](uint32_t size, uint32_t second) {
      allocations_.push_back({size, second});
      if (size != 0x5A6E8) return vdk::crt::Malloc(size);  // the device start-up's draw lists
      return kContext;
    });
    // The device start-up's callees of other subsystems.
    RegisterDouble(tavo::engine::game::kPushMemoryPhase, [](uint32_t) {});
    RegisterDouble(tavo::engine::game::kPopMemoryPhase, [] {});
    RegisterDouble(tavo::render::context::kResetDrawLists, [] {});
    RegisterDouble(tavo::render::passes::kCreateImmediateBuffers, [] {});
    RegisterDouble(core::kStartBackgroundRenderThread, [] {});
    RegisterDouble(core::kSendBackgroundRenderCommand, [](uint32_t, uint32_t) {});
    RegisterDouble(tavo::frontend::movie::kCopyDataRootPath, [this](uint32_t buffer) {
      PlantString(buffer, "game:\\");  // no shader cache there
      return buffer;
    });
    RegisterDouble(tavo::render::geometry::kCreateMaterial, [this](uint32_t out) {
      ++materials_;
      PlantU32(out, kMaterial);
    });
    RegisterDouble(tavo::render::geometry::kInitSceneBlendTables, [this] { ++blend_tables_; });
    RegisterDouble(tavo::engine::game::kGetTickRateForKind,
                   [](uint32_t kind) { return kind == 1 ? kTickRate : 0u; });
    RegisterDouble(tavo::engine::transform::kSetTransformIdentity,
                   [this](tavo::engine::transform::TransformPtr) { ++identities_; });
  }

  void TearDown() override {
    const uint32_t device = ReadU32(kDeviceCell);
    while (device != 0 && vdk::graphics::DeviceLog(device) != nullptr &&
           vdk::graphics::ReleaseDevice(device) != 0) {
    }
    EXPECT_TRUE(vdk::heap::ProcessHeap()->Check().empty());
    vdk::heap::ShutdownProcessHeaps();
    GuestTest::TearDown();
  }

  std::vector<std::pair<uint32_t, uint32_t>> allocations_;
  int materials_ = 0;
  int blend_tables_ = 0;
  int identities_ = 0;
};

TEST_F(RenderCoreStartupTest, TheFirstStartAllocatesTheContextOneWordLongerAndSetsItsWords) {
  for (const uint32_t entry : {0u, 1023u}) {
    PlantU32(kAllocationChannels + 4 * entry, 3);
    PlantU32(kAllocationResources + 4 * entry, 0x1234);
  }
  PlantU32(kAllocationFillIndex, 7);
  core::kInitRenderer();
  // The render allocation list: every entry free, filled from the first.
  for (const uint32_t entry : {0u, 1023u}) {
    EXPECT_EQ(ReadU32(kAllocationChannels + 4 * entry), 0xC0DE0005u) << entry;
    EXPECT_EQ(ReadU32(kAllocationResources + 4 * entry), 0u) << entry;
  }
  EXPECT_EQ(ReadU32(kAllocationFillIndex), 0u);
  // The transform stack: 100 identities, one in use, the first on top.
  EXPECT_EQ(identities_, 100);
  EXPECT_EQ(ReadU32(kTransformStack + 100 * 84), 1u);
  EXPECT_EQ(ReadU32(kCurrentTransform), kTransformStack);
  // The context, then the device start-up's three draw lists.
  ASSERT_EQ(allocations_, (std::vector<std::pair<uint32_t, uint32_t>>{
                              {0x5A6E8, 1}, {kDrawListBytes, 1}, {kDrawListBytes, 1},
                              {kDrawListBytes, 1}}));
  EXPECT_EQ(ReadU32(kContextPointer), kContext);
  EXPECT_EQ(ReadU32(kContext + 16), 0xFFFFFFFFu);
  for (const uint32_t word : {0x5A6B0u, 0x5A6B4u, 0x5A6B8u, 0x5A6C0u, 0x5A6C4u, 0x5A6C8u})
    EXPECT_EQ(ReadU32(kContext + word), 0u) << std::hex << word;
  EXPECT_EQ(ReadFloat(kContext + 0x5A6CC), 0.0f);
  for (const uint32_t word : {0x5A664u, 0x5A668u, 0x5A66Cu})  // the three draw lists, cleared
    EXPECT_NE(ReadU32(kContext + word), 0u) << std::hex << word;
  // The device was started at the display's size; its refresh rate is the target frame rate.
  const uint32_t device = ReadU32(kDeviceCell);
  ASSERT_NE(device, 0u);
  ASSERT_NE(vdk::graphics::DeviceLog(device), nullptr);
  EXPECT_EQ(vdk::graphics::DeviceLog(device)->presents.size(), 1u);  // the black frame
  EXPECT_EQ(ReadU32(device + 11796 + 8), 1280u);  // the viewport's width and height
  EXPECT_EQ(ReadU32(device + 11796 + 12), 720u);
  // The word past the state: read by the flag-mark refresh, it shows no marks.
  EXPECT_EQ(ReadU32(kContext + 0x5A6E4), 0u);
  EXPECT_EQ(ReadU32(kContext + 0x5A6BC), 0xA5A5A5A5u);  // not the start-up's
  EXPECT_EQ(ReadU32(kDefaultMaterial), kMaterial);
  EXPECT_EQ(ReadU8(kMaterial + 104 + 4), 2);  // stage 0 blend mode
  EXPECT_EQ(blend_tables_, 1);
  EXPECT_EQ(ReadFloat(0x82CDFCE0), 1.0f);  // the sequence time scale: durations as given
  EXPECT_EQ(ReadFloat(kSettings + 56), 60.0f);
  EXPECT_EQ(ReadU32(kTicksPerFrame), 833333u);  // 50,000,000 / 60, truncated
  // The engine clock's frame duration: ticks per frame / tick rate, as floats.
  EXPECT_EQ(ReadFloat(kEngineFrameDuration), 833333.0f / 50000000.0f);
  EXPECT_EQ(ReadU32(kState), 1u);
}

TEST_F(RenderCoreStartupTest, StartUpAndShutdownOnlyInTheirStates) {
  core::kShutdownRenderer();  // down: nothing
  EXPECT_EQ(ReadU32(kState), 0u);
  EXPECT_EQ(ReadU32(kDeviceCell), 0u);
  core::kInitRenderer();
  const uint32_t device = ReadU32(kDeviceCell);
  ASSERT_NE(device, 0u);
  PlantU32(kContext + 0x5A664, 0x1234);
  core::kInitRenderer();  // running: nothing
  EXPECT_EQ(ReadU32(kContext + 0x5A664), 0x1234u);
  EXPECT_EQ(allocations_.size(), 4u);  // the context and the three draw lists
  EXPECT_NE(vdk::graphics::DeviceLog(device), nullptr);
  PlantU32(kContext + 0x5A664, 0);
  core::kShutdownRenderer();
  EXPECT_EQ(ReadU32(kState), 0u);
  EXPECT_EQ(vdk::graphics::DeviceLog(device), nullptr);  // the device was released
  PlantU32(kContext + 16, 5);
  PlantU32(kContext + 0x5A668, 0x1234);
  core::kInitRenderer();  // again: the same context and material, the draw lists made anew
  ASSERT_EQ(allocations_.size(), 7u);
  for (size_t i = 4; i < 7; ++i)
    EXPECT_EQ(allocations_[i], (std::pair<uint32_t, uint32_t>{kDrawListBytes, 1})) << i;
  EXPECT_EQ(materials_, 1);
  EXPECT_EQ(blend_tables_, 1);
  EXPECT_EQ(ReadFloat(0x82CDFCE0), 1.0f);  // the sequence time scale: durations as given
  EXPECT_EQ(identities_, 100);
  EXPECT_EQ(ReadU32(kContext + 16), 5u);
  EXPECT_NE(ReadU32(kContext + 0x5A668), 0x1234u);
  EXPECT_EQ(ReadU32(kDefaultMaterial), kMaterial);
  EXPECT_NE(ReadU32(kDeviceCell), 0u);
  EXPECT_EQ(ReadU32(kState), 1u);
  PlantU32(kState, 2);  // starting
  core::kShutdownRenderer();
  EXPECT_EQ(ReadU32(kState), 2u);
}

TEST_F(RenderCoreStartupTest, TheDrawModeAndTheExtraTexture) {
  core::kInitRenderer();
  const struct { uint32_t on, mode; } cases[] = {{5, 3}, {0, 0}, {1, 3}, {0xFFFFFFFF, 3}};
  for (const auto& c : cases) {
    core::kSetAlternateDrawMode(c.on);
    EXPECT_EQ(ReadU32(kContext + 0x5A6C0), c.mode) << c.on;
  }
  core::SetContextExtraTexture(0x82630000);
  EXPECT_EQ(ReadU32(kContext + 0x5A58C), 0x82630000u);
}

TEST_F(RenderCoreStartupTest, TheExtraTextureIsLoadedInPhaseTwoAndKept) {
  constexpr uint32_t kSavedCopy = kState + 16;
  constexpr uint32_t kName = 0x82620400, kDataPath = 0x82620500, kScratch = 0x82620600;
  PlantU32(kContextPointer, kContext);
  PlantU32(kSavedCopy, 0x1234);
  PlantString(kName, "tex\\extra.dds");
  PlantString(kDataPath, "game:\\data");
  PlantString(kScratch, "z:");
  RegisterDouble(tavo::frontend::movie::kGetDataPathBuffer, [] { return kDataPath; });
  RegisterDouble(tavo::render::passes::kGetRenderScratchBuffer, [] { return kScratch; });
  RegisterDouble(tavo::engine::game::kGetAltChannelMode, [] { return 0u; });
  core::kSetRenderMemoryChannel(2);
  // Made already: the load finds it.
  const uint32_t record = core::CreateNamedRenderTexture(kName, 16, 16);
  ASSERT_NE(record, 0u);
  std::vector<std::string> calls;
  RegisterDouble(tavo::engine::game::kEnterMemoryPhase2, [&] { calls.push_back("phase 2"); });
  RegisterDouble(tavo::engine::game::kEnterMemoryPhase1, [&] {
    calls.push_back("phase 1 with " + std::to_string(ReadU32(kContext + 0x5A58C)));
  });
  core::LoadContextExtraTexture(kName);
  EXPECT_EQ(ReadU32(kContext + 0x5A58C), record);
  EXPECT_EQ(ReadU32(kSavedCopy), record);
  EXPECT_EQ(calls, (std::vector<std::string>{"phase 2", "phase 1 with " + std::to_string(record)}));
}

}  // namespace

namespace {

// The first start writes the render parameters' constants: the emitters' fifteen floats (all
// positive: spreads, bases, rates and scales) and their marker text, and the five flicker floats.
TEST_F(RenderCoreStartupTest, TheFirstStartWritesTheRenderParameterConstants) {
  constexpr uint32_t kFlicker = 0x82CAA110, kEmitter = 0x82CAA140, kMarker = 0x82CAA190;
  core::kInitRenderer();
  for (uint32_t i = 0; i < 15; ++i) EXPECT_GT(ReadFloat(kEmitter + 4 * i), 0.0f) << i;
  EXPECT_FLOAT_EQ(ReadFloat(kEmitter + 56), 0.001f);  // engine milliseconds to seconds
  EXPECT_FALSE(ReadString(kMarker).empty());
  for (uint32_t i = 0; i < 5; ++i) EXPECT_GT(ReadFloat(kFlicker + 4 * i), 0.0f) << i;
}

}  // namespace
