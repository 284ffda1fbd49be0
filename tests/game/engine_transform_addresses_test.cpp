// Transform functions that other subsystems reach by guest address under names of their own:
// called through the function table at the literal address, as the console image's code calls
// them.
#include <vdk/guest/call.h>

#include "engine_transform_fixture.h"

namespace tavo::engine::transform::test {
namespace {

using AddressTest = TransformTest;
using ThreePointers = void(uint32_t, uint32_t, uint32_t);
using TwoPointers = void(uint32_t, uint32_t);

// 0x8221ACE8 (also called MultiplyVectorByMatrix3x3): out = v x the upper-left 3x3; out may be v.
TEST_F(AddressTest, DirectionByMatrixAtItsAddress) {
  const float m[16] = {0, 1, 0, 5, -1, 0, 0, 5, 0, 0, 2, 5, 9, 9, 9, 9};
  PlantFloats(kScratch, m, 16);
  PlantVector(kInner, {1, 2, 3});
  vdk::guest::Call<ThreePointers>(0x8221ACE8, kOut, kScratch, kInner);
  EXPECT_EQ(ReadVector(kOut), (std::array<float, 3>{-2, 1, 6}));
  vdk::guest::Call<ThreePointers>(0x8221ACE8, kInner, kScratch, kInner);
  EXPECT_EQ(ReadVector(kInner), (std::array<float, 3>{-2, 1, 6}));
}

// 0x822215F0 (also called ApplyTransformScale) multiplies the scale; 0x82222070 replaces it.
TEST_F(AddressTest, ScaleMultipliesAndSetScaleReplacesAtTheirAddresses) {
  const TransformValue scaled =
      MakeTransform(4, {2, 0, 0, 0, 3, 0, 0, 0, 4}, {1, 2, 3}, {2, 3, 4, 1});
  PlantVector(kScratch, {2, 1, 0.5f});

  PlantTransform(kOut, scaled);
  vdk::guest::Call<TwoPointers>(0x822215F0, kOut, kScratch);
  EXPECT_TRUE(SameTransform(
      ReadTransform(kOut), MakeTransform(4, {4, 0, 0, 0, 3, 0, 0, 0, 2}, {1, 2, 3}, {4, 3, 2, 1})));

  PlantTransform(kOut, scaled);
  vdk::guest::Call<TwoPointers>(0x82222070, kOut, kScratch);
  EXPECT_TRUE(SameTransform(ReadTransform(kOut), MakeTransform(4, {2, 0, 0, 0, 1, 0, 0, 0, 0.5f},
                                                               {1, 2, 3}, {2, 1, 0.5f, 1})));
}

}  // namespace
}  // namespace tavo::engine::transform::test
