// The renderer's small operations: the additive blend-mode setter (stage 0's blend mode only, at
// its entry), the empty image hook, the level-0 lock of a texture and the unlock that clears the
// caller's word, the surface copy's result and the fixed answer.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/graphics/textures.h>

#include "render/geometry/geometry_api.h"
#include "runtime/graphics_fixture.h"
#include "support/empty_entry_test.h"

namespace tavo::render::geometry {
namespace {

namespace g = vdk::graphics;

constexpr uint32_t kMaterial = 0x38010000;
constexpr uint32_t kCell = 0x38011000;

class SmallOperationsTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    InstallRegisteredFunctions();
  }
};

TEST_F(SmallOperationsTest, TheAdditiveSetterChangesOnlyStageZerosBlendMode) {
  for (uint32_t i = 0; i < 392; ++i)
    PlantU8(kMaterial + i, static_cast<uint8_t>(i * 7 + 3));
  const std::vector<uint8_t> before = ReadBytes(kMaterial, 392);
  kSetMaterialBlendMode11(kMaterial);
  std::vector<uint8_t> after = ReadBytes(kMaterial, 392);
  EXPECT_EQ(after[104 + 4], 11u);  // stage 0 (+104), its blend mode byte (+4)
  after[104 + 4] = before[104 + 4];
  EXPECT_EQ(after, before);
}

TEST_F(SmallOperationsTest, TheLevelZeroLockAndTheClearingUnlock) {
  const uint32_t texture = g::CreateTexture(64, 64, 1, 1, 0, kArgb8, 0, 3);
  ASSERT_NE(texture, 0u);
  PlantU32(kCell, 0xEEEEEEEE);
  const uint32_t bits = LockTextureLevel0(texture, kCell);
  EXPECT_EQ(bits, g::LevelAddress(texture, 0));
  EXPECT_EQ(ReadU32(kCell), ReadU32(texture + 48));  // the level's pitch
  const uint32_t surface = g::GetSurfaceLevel(texture, 0);
  EXPECT_EQ(ReadU32(surface + 12), 1u);  // locked
  PlantU32(kCell, bits);
  UnlockSurfaceAndClear(surface, kCell);
  EXPECT_EQ(ReadU32(kCell), 0u);
  EXPECT_EQ(ReadU32(surface + 12), 0u);

  // The copy's result is the load's: success between two surfaces, the error for none.
  const uint32_t other = g::CreateTexture(64, 64, 1, 1, 0, kArgb8, 0, 3);
  EXPECT_EQ(CopySurfaceRegion(g::GetSurfaceLevel(other, 0), 0, surface, 0), 0u);
  EXPECT_NE(CopySurfaceRegion(0, 0, surface, 0), 0u);
  EXPECT_EQ(AlwaysSucceed(), 1u);
}

using SmallOperationHooksTest = EmptyEntryTest;

TEST_F(SmallOperationHooksTest, TheImageHookReturnsAtOnce) {
  ExpectReturnsAtOnce({0x821D2110});
  kEmptyImageHook(1, 2, 3, 4, 5, 6, 7, 0);
  EmptyFrameHookA();
  EmptyFrameHookB();
  EmptyStartupHook();
  EmptyTableHook();
  SUCCEED();
}

}  // namespace
}  // namespace tavo::render::geometry
