// The renderer's small routines: the mip chain sum, low-bit masks, the word sort, the cached
// flag, the device queries, the resource memory blocks in memory phase 0, and the effect light
// pool.
//   Utility words at 0x82CDEE00: flag valid, flag value, word A, word B.
//   Effect lights: 12 lights of 272 bytes at 0x82B385E0, the count at 0x82B392A0 and the frame
//   at 0x82B392A4; the effects frame stamp at 0x82C1D540. Light fields: enabled +0, kind +8,
//   outer range +12, transform +48 (its translation at +52 + 48), colour +156, flags +177.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "engine/game/game_api.h"
#include "engine/memory/memory_api.h"
#include "engine/transform/transform_api.h"
#include "render/context/context_api.h"
#include "render/resources/device_objects_api.h"
#include "render/resources/effect_lights_api.h"
#include "support/guest_test.h"

namespace tavo::render::resources::test {
namespace {

constexpr uint32_t kUtilityWords = 0x82CDEE00;
constexpr uint32_t kLights = 0x82B385E0;
constexpr uint32_t kLightCount = 0x82B392A0;
constexpr uint32_t kLightFrame = 0x82B392A4;
constexpr uint32_t kFrameStamp = 0x82C1D540;
constexpr uint32_t kScratch = 0x82B84000;

using SmallRoutines = GuestTest;

TEST_F(SmallRoutines, MipChainSums) {
  struct Case {
    int8_t bytes, levels;
    int32_t width, height, size;
  };
  for (const Case c : {Case{2, 1, 64, 32, 4096}, Case{1, 3, 8, 8, 84}, Case{1, 4, 4, 1, 8},
                       Case{4, 0, 64, 64, 0}, Case{4, -1, 64, 64, 0}})
    EXPECT_EQ(MipChainSize(c.bytes, c.levels, c.width, c.height), c.size) << int{c.levels};
}

TEST_F(SmallRoutines, LowBits) {
  EXPECT_EQ(LowestSetBitIndex(0x80000000u), 31u);
  EXPECT_EQ(LowestSetBitIndex(12), 2u);
  EXPECT_EQ(LowestSetBitIndex(0), 0u);
  struct Case {
    int32_t count;
    uint32_t mask;
  };
  for (const Case c : {Case{0, 0}, Case{1, 1}, Case{8, 0xFF}, Case{31, 0x7FFFFFFF},
                       Case{32, 0xFFFFFFFF}, Case{33, 0}, Case{-1, 0}})
    EXPECT_EQ(LowBitMask(c.count), c.mask) << c.count;
  EXPECT_EQ(LowBitMaskWidth(0xFF), 8u);
  EXPECT_EQ(LowBitMaskWidth(0xF0), 0u);
  EXPECT_EQ(LowBitMaskWidth(0xFFFFFFFF), 32u);
  EXPECT_EQ(LowBitMaskWidth(0), 0u);
}

TEST_F(SmallRoutines, WordsSortUnsigned) {
  const uint32_t words[5] = {0xFFFFFFFF, 7, 1, 0x80000000, 7};
  for (uint32_t i = 0; i < 5; ++i) PlantU32(kScratch + 4 * i, words[i]);
  PlantU32(kScratch + 20, 0);  // past the count
  SortWordsAscending(vdk::GuestPtr<vdk::be_u32>(kScratch), 5);
  const uint32_t sorted[6] = {1, 7, 7, 0x80000000, 0xFFFFFFFF, 0};
  for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(ReadU32(kScratch + 4 * i), sorted[i]) << i;
  SortWordsAscending(vdk::GuestPtr<vdk::be_u32>(kScratch + 16), 1);
  EXPECT_EQ(ReadU32(kScratch + 16), 0xFFFFFFFFu);
}

TEST_F(SmallRoutines, TheFlagIsReadOnce) {
  PlantU32(kScratch + 36 * 4, 0x80);
  EXPECT_EQ(ReadCachedFlag(kScratch), 1u);
  PlantU32(kScratch + 36 * 4, 0);
  EXPECT_EQ(ReadCachedFlag(kScratch), 1u);
  EXPECT_EQ(ReadU32(kUtilityWords), 1u);
  PlantU32(kUtilityWords + 8, 5);
  PlantU32(kUtilityWords + 12, 6);
  EXPECT_EQ(ClearUtilityWords(), 0u);
  EXPECT_EQ(ReadU32(kUtilityWords + 8), 0u);
  EXPECT_EQ(ReadU32(kUtilityWords + 12), 0u);
  EXPECT_EQ(ReturnOneB(), 1u);
  EXPECT_EQ(ReturnZeroB(), 0u);
}

TEST_F(SmallRoutines, ResourceBlocksLiveInPhaseZero) {
  InstallRegisteredFunctions();
  std::vector<uint32_t> phases = {2};
  std::vector<std::vector<uint32_t>> calls;  // {phase, size or freed block, selector}
  RegisterDouble(engine::game::kPushPhaseForResource,
                 [&](uint32_t resource) { phases.push_back(resource == 0 ? 0 : 9); });
  RegisterDouble(engine::game::kPopMemoryPhase, [&] { phases.pop_back(); });
  RegisterDouble(engine::memory::kEngineAlloc, [&](uint32_t size, uint32_t second) {
    calls.push_back({phases.back(), size, second});
    return 0x82600000u;
  });
  RegisterDouble(engine::memory::kEngineFree,
                 [&](vdk::GuestPtr<vdk::be_u32> ref, uint32_t second) {
                   calls.push_back({phases.back(), uint32_t{*ref}, second});
                   *ref = 0;
                 });
  for (const uint32_t current : {1u, 2u}) {
    phases = {current};
    calls.clear();
    EXPECT_EQ(AllocResourceBlock(48), 0x82600000u);
    FreeResourceBlock(0x82600000u);
    EXPECT_EQ(phases, std::vector<uint32_t>{current});
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], (std::vector<uint32_t>{0, 48, 1}));
    EXPECT_EQ(calls[1], (std::vector<uint32_t>{0, 0x82600000u, 1}));
  }
}

class EffectLights : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    PlantFloat(0x82005388, 1.0f);  // the image's one and zero
    PlantFloat(0x82005390, 0.0f);
    RegisterDouble(context::kSetLightTransform, [this](uint32_t light, uint32_t transform) {
      PlantBytes(light + 48, ReadBytes(transform, 84));
    });
    RegisterDouble(context::kPushActiveLight,
                   [this](uint32_t, uint32_t light) { pushed_.push_back(light); });
  }
  // A light at (i, 2i, 3i) with colour (i, i + 1, i + 2, i + 3) and range 10i.
  void Add(uint32_t i) {
    const uint32_t position = kScratch, colour = kScratch + 16;
    for (uint32_t k = 0; k < 3; ++k) PlantFloat(position + 4 * k, float(i * (k + 1)));
    for (uint32_t k = 0; k < 4; ++k) PlantFloat(colour + 4 * k, float(i + k));
    kAddEffectLight(0, engine::transform::Vector3Ptr(position),
                    vdk::GuestPtr<vdk::be_f32>(colour), 10.0f * float(i));
  }
  void ExpectLight(uint32_t slot, uint32_t i) const {
    const uint32_t light = kLights + 272 * slot;
    EXPECT_EQ(ReadU8(light), 1u);
    EXPECT_EQ(ReadU16(light + 8), 8u);
    EXPECT_EQ(ReadFloat(light + 12), 10.0f * float(i));
    for (uint32_t k = 0; k < 3; ++k) EXPECT_EQ(ReadFloat(light + 48 + 52 + 4 * k), float(i * (k + 1)));
    for (uint32_t k = 0; k < 4; ++k) EXPECT_EQ(ReadFloat(light + 156 + 4 * k), float(i + k));
    EXPECT_EQ(ReadU8(light + 177), 3u);
  }
  std::vector<uint32_t> pushed_;
};

TEST_F(EffectLights, ThirteenInAFrameKeepTheFirstTwelve) {
  PlantU32(kFrameStamp, 7);
  for (uint32_t i = 1; i <= 13; ++i) Add(i);
  EXPECT_EQ(ReadU32(kLightCount), 12u);
  EXPECT_EQ(ReadU32(kLightFrame), 7u);
  for (uint32_t slot = 0; slot < 12; ++slot) ExpectLight(slot, slot + 1);
  EXPECT_EQ(ReadU8(kLights + 272 * 12), 0u);  // nothing written past the pool
  PushEffectLights(0);
  ASSERT_EQ(pushed_.size(), 12u);
  for (uint32_t slot = 0; slot < 12; ++slot) EXPECT_EQ(pushed_[slot], kLights + 272 * slot);
}

TEST_F(EffectLights, ANewFrameEmptiesThePoolAndKeepsUnwrittenFields) {
  PlantU32(kFrameStamp, 1);
  Add(1);
  Add(2);
  PlantU8(kLights + 176, 0x5A);  // a field the pool does not write
  PlantU32(kFrameStamp, 2);
  PushEffectLights(0);  // no light yet this frame: last frame's two
  EXPECT_EQ(pushed_.size(), 2u);
  Add(3);
  EXPECT_EQ(ReadU32(kLightCount), 1u);
  ExpectLight(0, 3);
  EXPECT_EQ(ReadU8(kLights + 176), 0x5Au);
  pushed_.clear();
  PushEffectLights(0);
  EXPECT_EQ(pushed_, std::vector<uint32_t>{kLights});
}

TEST_F(SmallRoutines, TextureFormatsAreAskedOfTheDevice) {
  EXPECT_EQ(IsTextureFormatSupported(0x18280186), 1u);  // 32-bit colour with alpha
  EXPECT_EQ(IsTextureFormatSupported(0xFFFFFFFF), 0u);
  EXPECT_EQ(QueryDeviceCaps(), 0u);
}

TEST_F(SmallRoutines, TheEmptyHookIsRegistered) {
  InstallRegisteredFunctions();
  kEmptyEffectDrawHook();
}

}  // namespace
}  // namespace tavo::render::resources::test
