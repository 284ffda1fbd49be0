// The device call wrappers and the stencil pass presets: their device calls in order, the
// cull-mode and depth-write cache words they keep, and the device agreeing with those words
// between material applications.
#include <utility>
#include <vector>

#include <vdk/guest/guest.h>

#include "engine/helpers/helpers_api.h"
#include "render/geometry/geometry_api.h"
#include "render_geometry_state_fixture.h"

namespace tavo::render::geometry::test {
namespace {

namespace helpers = engine::helpers;

// These two guest words hold the stencil pass operations: the write pass hands the first to the
// pass setter and the switch hands over the second. The presets read them at run time, so a test
// must plant both before it calls a preset.
constexpr uint32_t kWriteOpFirst = 0x82BA1B28;
constexpr uint32_t kWriteOpSecond = 0x82BA1B24;

// The device library's state setters the presets call, by entry.
constexpr uint32_t kDepthWrite = 0x82309DE0, kStencilEnable = 0x82309E48,
                   kAlphaBlend = 0x82309710, kSourceBlend = 0x82309830,
                   kDestinationBlend = 0x823098C0, kStencilFunction = 0x82309EC0,
                   kStencilPass = 0x82309F60, kStencilFail = 0x82309EF0,
                   kStencilDepthFail = 0x82309F28, kStencilReference = 0x8230A060,
                   kCull = 0x82309600;

// One recorded setter call. The defaulted equality lets a whole vector be compared at once, which
// checks order, count, device and value together.
struct DeviceCall {
  uint32_t entry, device, value;
  bool operator==(const DeviceCall&) const = default;
};

// Puts recording doubles in place of the eleven setters, so the presets run without changing the
// device. These tests can therefore check only the calls and the cache words; agreement with real
// device state needs the plain fixture.
class StencilCallsTest : public GeometryStateTest {
 protected:
  void SetUp() override {
    GeometryStateTest::SetUp();
    for (const uint32_t entry : {kDepthWrite, kStencilEnable, kAlphaBlend, kSourceBlend,
                                 kDestinationBlend, kStencilFunction, kStencilPass, kStencilFail,
                                 kStencilDepthFail, kStencilReference, kCull}) {
      // The entry is captured by value because the loop variable is gone by the time a preset
      // calls the double.
      RegisterDouble<void(uint32_t, uint32_t)>(entry, [this, entry](uint32_t d, uint32_t v) {
        calls.push_back({entry, d, v});
      });
    }
    // Two different values, so a recorded pass operation shows which of the words was read.
    PlantU32(kWriteOpFirst, 3);
    PlantU32(kWriteOpSecond, 5);
  }
  // Hands over the recorded calls and leaves the list empty, so each expectation sees only what
  // was called since the previous one.
  std::vector<DeviceCall> Take() { return std::exchange(calls, {}); }
  std::vector<DeviceCall> calls;
};

TEST_F(StencilCallsTest, TheWritePassSetsItsStatesInOrderAndTheCounterClockwiseWinding) {
  const uint32_t d = device_;
  // Both words start away from what the pass leaves (cull 6, depth write 0), so the cull call has
  // to be made and both stores are visible.
  PlantU32(kStateCache + kCullWord, 0);
  PlantU32(kStateCache + kDepthWriteWord, 1);
  helpers::kBeginStencilWritePass();
  EXPECT_EQ(Take(), (std::vector<DeviceCall>{{kDepthWrite, d, 0},
                                             {kAlphaBlend, d, 1},
                                             {kSourceBlend, d, 0},
                                             {kDestinationBlend, d, 1},
                                             {kStencilEnable, d, 1},
                                             {kStencilFunction, d, 7},
                                             {kStencilReference, d, 1},
                                             {kStencilDepthFail, d, 0},
                                             {kStencilFail, d, 0},
                                             {kStencilPass, d, 3},
                                             {kCull, d, 6}}));
  EXPECT_EQ(CacheWord(kDepthWriteWord), 0u);
  EXPECT_EQ(CacheWord(kCullWord), 6u);
  // The winding in place: no cull call.
  helpers::kBeginStencilWritePass();
  const std::vector<DeviceCall> again = Take();
  // Eleven calls less the cull call. The depth-write word is already 0 here and its setter is
  // still called: only the cull call depends on its cache word.
  ASSERT_EQ(again.size(), 10u);
  EXPECT_EQ(again.back(), (DeviceCall{kStencilPass, d, 3}));
}

TEST_F(StencilCallsTest, TheSwitchTakesTheSecondOperationAndTheClockwiseWinding) {
  const uint32_t d = device_;
  PlantU32(kStateCache + kCullWord, 6);
  helpers::kSwitchStencilWriteOp();
  EXPECT_EQ(Take(), (std::vector<DeviceCall>{{kStencilPass, d, 5}, {kCull, d, 2}}));
  EXPECT_EQ(CacheWord(kCullWord), 2u);
  // The cull word is now 2, so the second switch makes only the pass call, which is not filtered.
  helpers::kSwitchStencilWriteOp();
  EXPECT_EQ(Take(), (std::vector<DeviceCall>{{kStencilPass, d, 5}}));
}

TEST_F(StencilCallsTest, TheEndAndTheTestPass) {
  const uint32_t d = device_;
  PlantU32(kStateCache + kCullWord, 6);
  helpers::kEndStencilWritePass();
  EXPECT_EQ(Take(), (std::vector<DeviceCall>{{kStencilEnable, d, 0}, {kDepthWrite, d, 1}}));
  EXPECT_EQ(CacheWord(kDepthWriteWord), 1u);
  // The test pass makes no stencil-enable call, so that state stays as it was before. Blending is
  // turned on for the two factor calls and is off again at the end.
  helpers::kBeginStencilTestPass();
  EXPECT_EQ(Take(), (std::vector<DeviceCall>{{kDepthWrite, d, 0},
                                             {kAlphaBlend, d, 1},
                                             {kSourceBlend, d, 0},
                                             {kDestinationBlend, d, 1},
                                             {kStencilReference, d, 1},
                                             {kStencilFunction, d, 1},
                                             {kStencilPass, d, 0},
                                             {kAlphaBlend, d, 0}}));
  EXPECT_EQ(CacheWord(kDepthWriteWord), 0u);
  EXPECT_EQ(CacheWord(kCullWord), 6u) << "the test pass leaves culling alone";
}

TEST_F(StencilCallsTest, ThePresetsReadTheDeviceWordBeforeEveryCall) {
  const uint32_t other = 0x40123400;
  // Replaces the recorder of the first call the preset makes with one that also changes the device
  // word in mid-preset. A preset that loaded the device once would send the other seven calls to
  // the old one. The new value can be any number, since the doubles only record it.
  RegisterDouble<void(uint32_t, uint32_t)>(kDepthWrite, [this, other](uint32_t d, uint32_t v) {
    calls.push_back({kDepthWrite, d, v});
    PlantU32(kDevicePointer, other);
  });
  helpers::kBeginStencilTestPass();
  const std::vector<DeviceCall> seen = Take();
  ASSERT_EQ(seen.size(), 8u);
  EXPECT_EQ(seen[0].device, device_);
  for (size_t i = 1; i < seen.size(); ++i)
    EXPECT_EQ(seen[i].device, other) << i;
}

TEST_F(GeometryStateTest, TheWrappersCallTheDevicesTableAndTheClear) {
  std::vector<DeviceCall> calls;
  constexpr uint32_t kSetter = 0x82100020;
  RegisterDouble<uint32_t(uint32_t, uint32_t)>(kSetter, [&](uint32_t d, uint32_t v) {
    calls.push_back({kSetter, d, v});
    return 77u;
  });
  PlantU32(device_ + 0x40, kSetter);  // the slot of code 0
  // The first wrapper returns the setter's own result, 77; the second makes the same kind of call
  // but answers 0 whatever the setter returned.
  EXPECT_EQ(helpers::kDeviceSetRenderState(device_, 0, 5), 77u);
  EXPECT_EQ(helpers::kDeviceSetRenderStateOk(device_, 0, 9), 0u);
  EXPECT_EQ(calls, (std::vector<DeviceCall>{{kSetter, device_, 5}, {kSetter, device_, 9}}));
  // Code 72 is the cull mode's slot, which holds 0x82309600.
  helpers::kDeviceSetRenderState(device_, 72, 6);
  EXPECT_EQ(RenderState(g::rs::kCullMode), 6u);

  // The eight arguments of the device's clear. The wrapper takes seven and supplies the last one
  // itself, as 0.
  struct Clear {
    uint32_t device, count, rects, flags, colour;
    float depth;
    uint32_t stencil, final_flags;
    bool operator==(const Clear&) const = default;
  };
  std::vector<Clear> clears;
  RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, float, uint32_t,
                          uint32_t)>(
      0x82325150, [&](uint32_t d, uint32_t n, uint32_t r, uint32_t f, uint32_t c, float z,
                      uint32_t s, uint32_t last) {
        clears.push_back({d, n, r, f, c, z, s, last});
        return 5u;
      });
  // The double answers 5, so the 0 shows that the wrapper drops the clear's result.
  EXPECT_EQ(helpers::kDeviceClear(device_, 2, kData, 0x30, 0xFF00FF00, 0.5f, 7), 0u);
  PlantFloat(kZeroFloat, 0.25f);  // passed as it is
  helpers::kClearStencilBuffer();
  EXPECT_EQ(clears, (std::vector<Clear>{{device_, 2, kData, 0x30, 0xFF00FF00, 0.5f, 7, 0},
                                        {device_, 0, 0, 0x20, 0, 0.25f, 0, 0}}));
}

// On the device itself: the presets switch the cull mode (never the alpha-test function), and
// the cache word and the device agree after each preset and each material application.
TEST_F(GeometryStateTest, BetweenMaterialApplicationsTheCullWordAndTheDeviceAgree) {
  PlantU32(kContext + 8, 0xFFFFFFFF);
  PlantU8(kCamera + 216, 1);
  PlantU32(kDesc + 8, 0);  // neither blended nor alpha tested: culling stays
  PlantU32(kDesc + 12, 1);
  PlantU32(kWriteOpFirst, 2);
  PlantU32(kWriteOpSecond, 1);
  InvalidateRenderStateCache();
  const uint32_t alpha_function = RenderState(g::rs::kAlphaFunction);
  // The cull mode is checked against a given value on both sides, but depth write only for device
  // and cache being equal; a step that needs a certain depth-write value checks it separately.
  const auto agree = [&](const char* step, uint32_t cull) {
    EXPECT_EQ(RenderState(g::rs::kCullMode), cull) << step;
    EXPECT_EQ(CacheWord(kCullWord), cull) << step;
    EXPECT_EQ(RenderState(g::rs::kDepthWriteEnable), CacheWord(kDepthWriteWord)) << step;
    EXPECT_EQ(RenderState(g::rs::kAlphaFunction), alpha_function) << step;
  };
  PlantU32(kMaterial, 0x400);  // the clockwise winding culled
  ApplyBlendDescStates(kDesc);
  agree("material", 2);
  helpers::kBeginStencilWritePass();
  agree("write pass", 6);
  EXPECT_EQ(RenderState(g::rs::kStencilEnable), 1u);
  EXPECT_EQ(RenderState(g::rs::kStencilPass), 2u);
  // The write pass left 6 and the material wants 2. Had the preset changed the device but left 2
  // in the cache word, a setter that skips equal values would leave the device at 6.
  ApplyBlendDescStates(kDesc);
  agree("material after the write pass", 2);
  helpers::kSwitchStencilWriteOp();
  agree("switch", 2);
  EXPECT_EQ(RenderState(g::rs::kStencilPass), 1u);
  // The added bit 0x80000 turns the material's cull mode from 2 to 6, so the next switch has a
  // real change to make.
  PlantU32(kMaterial, 0x80400);
  ApplyBlendDescStates(kDesc);
  agree("other winding", 6);
  helpers::kSwitchStencilWriteOp();
  agree("switch again", 2);
  helpers::kEndStencilWritePass();
  agree("end", 2);
  EXPECT_EQ(RenderState(g::rs::kStencilEnable), 0u);
  EXPECT_EQ(RenderState(g::rs::kDepthWriteEnable), 1u);
  helpers::kBeginStencilTestPass();
  agree("test pass", 2);
  EXPECT_EQ(RenderState(g::rs::kStencilFunction), 1u);
  EXPECT_EQ(RenderState(g::rs::kAlphaBlendEnable), 0u);
}

}  // namespace
}  // namespace tavo::render::geometry::test
