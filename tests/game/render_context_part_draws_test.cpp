// Drawing one mesh part from its GPU geometry, checked on the device's draw log: the plain draw
// once per material pass or in its fixed pass (the ripple surface only in pass 0), strips and
// lists, nothing for a stage that is not applied; the shaded draw with the part's shader pair,
// nothing with the default vertex shader or when the pair's draw routine answers 1, the ripple
// surface's pixel shader exchange and the depth test of draw list 2.
#include <cstdint>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/log_replay.h>
#include <vdkruntime/graphics/recording.h>
#include <vdkruntime/graphics/states.h>
#include <vdkruntime/guest_memory.h>

#include "render/context/part_draws_api.h"
#include "render/geometry/geometry_api.h"
#include "render/passes/passes_api.h"
#include "render/passes/ripple/ripple_api.h"
#include "runtime/graphics_fixture.h"

namespace {

namespace g = vdk::graphics;
namespace context = tavo::render::context;

constexpr uint32_t kContextPointer = 0x82C42194;
constexpr uint32_t kDevicePointer = 0x829A45D0;
constexpr uint32_t kVertexShaders = 0x829A3ED0, kPixelShaders = 0x829A40D0;
constexpr uint32_t kStateCache = 0x82AABCD8;
constexpr uint32_t kStageCursor = 0x82AABB68;
constexpr uint32_t kDrawListGlobals = 0x82CA8000;
constexpr uint32_t kList1Active = kDrawListGlobals + 85, kList2Active = kDrawListGlobals + 86;
constexpr uint32_t kDrawNode = 0x82B91FAC;
constexpr uint32_t kContext = 0x39000000;
constexpr uint32_t kCtxMaterial = 0x5A644, kCtxTransform = 0x5A598, kCtxMeshPart = 0x5A6D4;
constexpr uint32_t kDrawRoutine = 0x82100020;

constexpr uint32_t kDefaultVertexShader = 0x5A000000, kOwnVertexShader = 0x5A000007;
constexpr uint32_t kOwnPixelShader = 0x5F000009;
constexpr uint32_t kRipplePixelShader = 0x5F000018, kRippleReplacement = 0x5F000041;
constexpr uint32_t kDeclaration = 0x5D000003;

using Draw = std::tuple<uint32_t, uint32_t, uint32_t>;  // primitive, first index, index count
constexpr uint32_t kList = g::primitive::kTriangleList, kStrip = g::primitive::kTriangleStrip;

class PartDrawsTest : public GraphicsTest {
 protected:
  static constexpr uint32_t kMaterial = kScratch + 0x3000;
  static constexpr uint32_t kPart = kScratch + 0x4000;
  static constexpr uint32_t kGeometry = kScratch + 0x4100;
  static constexpr uint32_t kFormat = kScratch + 0x4200;
  static constexpr uint32_t kPair = kScratch + 0x4300;
  static constexpr uint32_t kTransform = kScratch + 0x4400;
  static constexpr uint32_t kVertices = kScratch + 0x8000, kIndices = kScratch + 0x9000;

  void SetUp() override {
    GraphicsTest::SetUp();
    InstallRegisteredFunctions();
    Commit(kContext, 0x60000);
    PlantU32(kContextPointer, kContext);
    device_ = CreateDevice();
    PlantU32(kDevicePointer, device_);
    PlantU32(kVertexShaders, kDefaultVertexShader);
    PlantU32(kPixelShaders + 4 * 18, kRipplePixelShader);
    PlantU32(kPixelShaders + 4 * 41, kRippleReplacement);
    for (uint32_t a = kStateCache; a < kStateCache + 80; a += 4) PlantU32(a, 0xF0F0);
    // A material of one stage, mode 2, every render flag.
    PlantU32(kMaterial, 0xFFFFFFFF);
    PlantU32(kMaterial + 92, 7);  // change counter
    for (uint32_t s = 0; s < 4; ++s) PlantU8(Stage(s) + 4, 255);
    PlantU8(Stage(0) + 4, 2);
    PlantU32(kContext + kCtxMaterial, kMaterial);
    PlantU32(kStageCursor, Stage(0));
    // The part: 5 triangles of the geometry, every pass, no strips.
    PlantU32(kPart, kMaterial);
    PlantU16(kPart + 4, 5);
    PlantU32(kPart + 44, kGeometry);
    SetFixedPass(-1);
    PlantU8(kGeometry, 1);  // part geometry
    PlantU32(kGeometry + 4, 3);
    vertex_buffer_ = PlantBuffer(5, kVertices, 0x800);
    index_buffer_ = PlantBuffer(6, kIndices, 0x400);
    PlantU32(kGeometry + 12, vertex_buffer_);
    PlantU32(kGeometry + 20, kFormat);
    PlantU32(kGeometry + 24, index_buffer_);
    PlantU32(kFormat, kDeclaration);
    PlantU32(kFormat + 4, 32);
    // The draw transform: kind 5 and a matrix whose translation row is (4, 5, 6).
    PlantU32(kTransform, 5);
    PlantFloat(kTransform + 4 + 48, 4.0f);
    PlantU32(kContext + kCtxTransform, kTransform);
    RegisterDouble(tavo::render::passes::ripple::kStepAndDrawRippleSurfaceForPart,
                   [this](uint32_t part, uint32_t matrix) { ripples_.push_back({part, matrix}); });
    RegisterDouble(tavo::render::geometry::kApplyContextStateFlag, [this] { ++state_flags_; });
    g::DeviceLog(device_)->Clear();
  }

  static uint32_t Stage(uint32_t s) { return kMaterial + 104 + 72 * s; }
  // The part's last word: a pass index, or -1 for every pass.
  void SetFixedPass(int32_t pass) { PlantU32(kPart + 76, static_cast<uint32_t>(pass)); }
  // Stage s chains to the next one, which draws in mode `mode`.
  void Chain(uint32_t s, uint8_t mode) {
    PlantU8(Stage(s) + 7, 0x40);
    PlantU8(Stage(s + 1) + 4, mode);
  }
  std::vector<Draw> Draws() const {
    std::vector<Draw> out;
    for (const g::RecordedDraw& d : g::DeviceLog(device_)->draws) {
      EXPECT_EQ(d.kind, g::DrawKind::kIndexedVertices);
      EXPECT_EQ(d.base_vertex, 0);
      out.emplace_back(d.primitive, d.start, d.count);
    }
    return out;
  }

  uint32_t device_ = 0;
  uint32_t vertex_buffer_ = 0, index_buffer_ = 0;
  std::vector<std::pair<uint32_t, uint32_t>> ripples_;
  int state_flags_ = 0;
};

// Every pass until the pass sequence answers 0, or the fixed pass alone; strips and lists.
TEST_F(PartDrawsTest, ThePlainDrawRepeatsPerPassOrDrawsItsFixedPassOnce) {
  struct Case {
    const char* what;
    int32_t fixed;
    int chained;  // stages after stage 0
    uint16_t strip_flag, strip_count, list_count;
    std::vector<Draw> draws;
  };
  const std::vector<Draw> list5 = {{kList, 0, 15}};
  const Case cases[] = {
      {"one stage", -1, 0, 0, 0, 0, list5},
      {"two stages", -1, 1, 0, 0, 0, {{kList, 0, 15}, {kList, 0, 15}}},
      {"four stages", -1, 3, 0, 0, 0, {{kList, 0, 15}, {kList, 0, 15}, {kList, 0, 15}, {kList, 0, 15}}},
      // A pass sequence that would not end: the last stage claims a successor.
      {"four stages, the last chained on", -1, 4, 0, 0, 0,
       {{kList, 0, 15}, {kList, 0, 15}, {kList, 0, 15}, {kList, 0, 15}}},
      {"fixed pass 2 of three stages", 2, 2, 0, 0, 0, list5},
      {"fixed pass 0", 0, 1, 0, 0, 0, list5},
      {"a strip of none and a list of 4", -1, 0, 1, 0, 4, {{kList, 0, 12}}},
      {"a strip of 7 and a list of 2", -1, 0, 1, 7, 2, {{kStrip, 0, 7}, {kList, 7, 6}}},
      {"a strip of 7 alone, two passes", -1, 1, 1, 7, 0, {{kStrip, 0, 7}, {kStrip, 0, 7}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (uint32_t s = 0; s < 4; ++s) {
      PlantU8(Stage(s) + 7, 0);
      PlantU8(Stage(s) + 4, s == 0 ? 2 : 255);
    }
    for (int s = 0; s < c.chained; ++s) Chain(static_cast<uint32_t>(s), 2);
    PlantU32(kStageCursor, Stage(0));
    SetFixedPass(c.fixed);
    PlantU16(kPart + 52, c.strip_flag);
    PlantU16(kPart + 54, c.strip_count);
    PlantU16(kPart + 56, c.list_count);
    g::DeviceLog(device_)->Clear();
    context::DrawMeshPartPlain(kPart);
    EXPECT_EQ(Draws(), c.draws);
    // Each draw reads the part's stream and indices with no pixel shader bound.
    g::LogReplay replay(*g::DeviceLog(device_));
    for (size_t k = 0; k < c.draws.size(); ++k) {
      const g::BoundState& s = replay.At(k).state;
      EXPECT_EQ(s.streams[0].buffer, vertex_buffer_) << k;
      EXPECT_EQ(s.streams[0].stride, 32u) << k;
      EXPECT_EQ(s.indices, index_buffer_) << k;
      EXPECT_EQ(s.pixel_shader, 0u) << k;
    }
  }
}

// A part whose material has a ripple surface draws it in pass 0 with the draw transform's matrix,
// and is drawn as usual after it; a fixed pass 2 draws the part once without it.
TEST_F(PartDrawsTest, TheRippleSurfaceIsDrawnOnlyInPassZero) {
  PlantU32(Stage(0) + 8, 0x1000);
  Chain(0, 3);
  context::DrawMeshPartPlain(kPart);
  EXPECT_EQ(ripples_, (std::vector<std::pair<uint32_t, uint32_t>>{{kPart, kTransform + 4}}));
  EXPECT_EQ(Draws().size(), 2u);
  ripples_.clear();
  g::DeviceLog(device_)->Clear();
  PlantU32(kStageCursor, Stage(0));
  SetFixedPass(2);
  context::DrawMeshPartPlain(kPart);
  EXPECT_TRUE(ripples_.empty());
  EXPECT_EQ(Draws(), (std::vector<Draw>{{kList, 0, 15}}));
}

// Nothing is drawn for a first stage that is not applied, without part geometry (or with a render
// mesh holder in its cell), without a material or without an index buffer. A drawn part records
// the material's change counter.
TEST_F(PartDrawsTest, ThePlainDrawNeedsGeometryAndAnAppliedFirstStage) {
  PlantU32(kDrawNode, 0);
  context::DrawMeshPartPlain(kPart);
  EXPECT_EQ(ReadU32(kGeometry + 4), 7u);
  EXPECT_EQ(Draws().size(), 1u);
  struct Case {
    const char* what;
    uint32_t address, value;
    bool byte;
  };
  const Case cases[] = {{"stage 0 not applied", Stage(0) + 4, 255, true},
                        {"no geometry", kPart + 44, 0, false},
                        {"a render mesh holder", kGeometry, 2, true},
                        {"no material", kContext + kCtxMaterial, 0, false},
                        {"no index buffer", kGeometry + 24, 0, false},
                        {"no vertex format", kGeometry + 20, 0, false}};
  for (const Case& c : cases) {
    const uint32_t saved = c.byte ? ReadU8(c.address) : ReadU32(c.address);
    c.byte ? PlantU8(c.address, static_cast<uint8_t>(c.value)) : PlantU32(c.address, c.value);
    g::DeviceLog(device_)->Clear();
    context::DrawMeshPartPlain(kPart);
    EXPECT_TRUE(Draws().empty()) << c.what;
    c.byte ? PlantU8(c.address, static_cast<uint8_t>(saved)) : PlantU32(c.address, saved);
  }
}

class ShadedPartDrawsTest : public PartDrawsTest {
 protected:
  void SetUp() override {
    PartDrawsTest::SetUp();
    PlantU32(kPair, kOwnVertexShader);
    PlantU32(kPair + 4, kOwnPixelShader);
    PlantU32(kPart + 72, kPair);
  }
  uint32_t Cache(uint32_t offset) const { return ReadU32(kStateCache + offset); }
};

TEST_F(ShadedPartDrawsTest, ThePartDrawsOnceWithItsShadersAndDeclaration) {
  Chain(0, 2);  // a further stage does not make a second pass
  context::DrawMeshPartShaded(kPart);
  EXPECT_EQ(ReadU32(kContext + kCtxMeshPart), kPart);
  ASSERT_EQ(Draws(), (std::vector<Draw>{{kList, 0, 15}}));
  g::LogReplay replay(*g::DeviceLog(device_));
  const g::BoundState& s = replay.At(0).state;
  EXPECT_EQ(s.vertex_shader, kOwnVertexShader);
  EXPECT_EQ(s.pixel_shader, kOwnPixelShader);
  EXPECT_EQ(s.declaration, kDeclaration);
  EXPECT_EQ(s.streams[0].buffer, vertex_buffer_);
  EXPECT_EQ(s.indices, index_buffer_);
  EXPECT_EQ(Cache(64), kOwnVertexShader);
  EXPECT_EQ(Cache(68), kOwnPixelShader);
  EXPECT_EQ(state_flags_, 0);
}

// The default pair's vertex shader binds the pixel shader and draws nothing; a draw routine that
// answers 1 draws nothing; no shader pair or no index buffer draws nothing.
TEST_F(ShadedPartDrawsTest, WhatDrawsNothing) {
  PlantU32(kPair, kDefaultVertexShader);
  context::DrawMeshPartShaded(kPart);
  EXPECT_TRUE(Draws().empty());
  EXPECT_EQ(Cache(68), kOwnPixelShader);
  EXPECT_EQ(g::DeviceBoundState(device_)->pixel_shader, kOwnPixelShader);
  PlantU32(kPair, kOwnVertexShader);

  std::vector<uint32_t> asked;
  uint32_t answer = 1;
  PlantU32(kPair + 32, kDrawRoutine);
  RegisterDouble<uint32_t(uint32_t)>(kDrawRoutine, [&](uint32_t pair) {
    asked.push_back(pair);
    return answer;
  });
  PlantU32(kContext + kCtxMeshPart, 0);
  context::DrawMeshPartShaded(kPart);
  EXPECT_EQ(asked, (std::vector<uint32_t>{kPair}));
  EXPECT_TRUE(Draws().empty());
  EXPECT_EQ(ReadU32(kContext + kCtxMeshPart), kPart);
  answer = 0;
  context::DrawMeshPartShaded(kPart);
  EXPECT_EQ(Draws().size(), 1u) << "a routine answering 0 lets the part draw";
  PlantU32(kPair + 32, 0);

  for (uint32_t none : {0u, 0xFFFFFFFFu}) {
    g::DeviceLog(device_)->Clear();
    PlantU32(kGeometry + 24, none);
    context::DrawMeshPartShaded(kPart);
    EXPECT_TRUE(Draws().empty()) << none;
    PlantU32(kGeometry + 24, index_buffer_);
    PlantU32(kPart + 72, none);
    context::DrawMeshPartShaded(kPart);
    EXPECT_TRUE(Draws().empty()) << none;
    PlantU32(kPart + 72, kPair);
  }
}

// A ripple surface: pixel shader 18 becomes 41, the declaration is bound and the surface drawn
// instead of the part.
TEST_F(ShadedPartDrawsTest, ARippleSurfaceReplacesThePartsDraw) {
  PlantU32(kPair + 4, kRipplePixelShader);
  PlantU32(Stage(0) + 8, 0x1000);
  context::DrawMeshPartShaded(kPart);
  EXPECT_TRUE(Draws().empty());
  EXPECT_EQ(ripples_, (std::vector<std::pair<uint32_t, uint32_t>>{{kPart, kTransform + 4}}));
  const g::BoundState* now = g::DeviceBoundState(device_);
  EXPECT_EQ(now->pixel_shader, kRippleReplacement);
  EXPECT_EQ(now->declaration, kDeclaration);
  EXPECT_EQ(Cache(68), kRippleReplacement);
}

// Draw list 2's replay turns the depth test on after the draw when the cache shows it off; draw
// list 1's applies the context's depth-write state.
TEST_F(ShadedPartDrawsTest, TheListPassesStatesAroundTheDraw) {
  PlantU32(kStateCache + 60, 0);
  PlantU8(kList1Active, 1);
  context::DrawMeshPartShaded(kPart);
  EXPECT_EQ(state_flags_, 1);
  EXPECT_EQ(Cache(60), 0u);
  PlantU8(kList1Active, 0);
  PlantU8(kList2Active, 1);
  context::DrawMeshPartShaded(kPart);
  EXPECT_EQ(state_flags_, 1);
  EXPECT_EQ(Cache(60), 1u);
  EXPECT_EQ(g::DeviceBoundState(device_)->render_states[g::rs::kDepthEnable / 4], 1u);
  EXPECT_EQ(Draws().size(), 2u);
  PlantU8(kList2Active, 0);
}

// Addresses to nowhere (from level data) draw nothing and read nothing past guest memory: the
// part itself, its geometry, its vertex format, the current material, its shader pair; the part's
// own material to nowhere only loses its first-stage effects.
TEST_F(ShadedPartDrawsTest, AddressesToNowhereDrawNothing) {
  constexpr uint32_t kNowhere = 0x3F000000;
  ASSERT_FALSE(vdk::memory::IsGuestRangeCommitted(vdk::guest::Base(), kNowhere, 1));
  struct Case {
    const char* what;
    uint32_t address;
    int plain_draws, shaded_draws;  // -1: that draw does not read the address
  };
  const Case cases[] = {{"geometry", kPart + 44, 0, 0},
                        {"vertex format", kGeometry + 20, 0, 0},
                        {"current material", kContext + kCtxMaterial, 0, -1},
                        {"shader pair", kPart + 72, 1, 0},
                        {"part's material", kPart, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const uint32_t saved = ReadU32(c.address);
    PlantU32(c.address, kNowhere);
    for (const bool shaded : {false, true}) {
      const int expected = shaded ? c.shaded_draws : c.plain_draws;
      if (expected < 0) continue;
      g::DeviceLog(device_)->Clear();
      PlantU32(kStageCursor, Stage(0));
      shaded ? context::DrawMeshPartShaded(kPart) : context::DrawMeshPartPlain(kPart);
      EXPECT_EQ(Draws().size(), static_cast<size_t>(expected)) << shaded;
    }
    PlantU32(c.address, saved);
  }
  g::DeviceLog(device_)->Clear();
  context::DrawMeshPartPlain(kNowhere);
  context::DrawMeshPartShaded(kNowhere);
  EXPECT_TRUE(Draws().empty());
}

// Counts of 0xFFFF ask for more indices than the buffer holds: the draws are issued as the part
// says (the device keeps to the buffer) and nothing loops.
TEST_F(PartDrawsTest, HugeStripAndListCountsDrawOnce) {
  PlantU16(kPart + 52, 1);
  PlantU16(kPart + 54, 0xFFFF);
  PlantU16(kPart + 56, 0xFFFF);
  context::DrawMeshPartPlain(kPart);
  EXPECT_EQ(Draws(), (std::vector<Draw>{{kStrip, 0, 0xFFFF}, {kList, 0xFFFF, 3 * 0xFFFF}}));
  g::DeviceLog(device_)->Clear();
  PlantU16(kPart + 52, 0);
  PlantU16(kPart + 4, 0xFFFF);  // unsigned: 65,535 triangles
  context::DrawMeshPartPlain(kPart);
  EXPECT_EQ(Draws(), (std::vector<Draw>{{kList, 0, 3 * 0xFFFF}}));
}

// The mesh drawing of other code reaches the shaded draw at its guest address: the same draw as
// the direct call, and nothing for a part to nowhere (which still becomes the current part).
TEST_F(ShadedPartDrawsTest, TheShadedDrawIsReachedAtItsAddress) {
  constexpr uint32_t kShadedDraw = 0x821DB898, kNowhere = 0x3F000000;
  vdk::guest::Call<void(uint32_t)>(kShadedDraw, kPart);
  EXPECT_EQ(ReadU32(kContext + kCtxMeshPart), kPart);
  EXPECT_EQ(Draws(), (std::vector<Draw>{{kList, 0, 15}}));
  g::DeviceLog(device_)->Clear();
  vdk::guest::Call<void(uint32_t)>(kShadedDraw, kNowhere);
  EXPECT_EQ(ReadU32(kContext + kCtxMeshPart), kNowhere);
  EXPECT_TRUE(Draws().empty());
}

}  // namespace
