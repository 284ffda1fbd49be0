// The renderer's scene settings, set and read through their guest entries.
#include <cstdint>

#include <gtest/gtest.h>

#include "render/geometry/geometry_api.h"
#include "support/guest_test.h"

namespace {

namespace geometry = tavo::render::geometry;

// Sets renderer scene values through their guest entries and then reads the guest memory words
// directly, so each test pins both the address and the stored bits. The registered functions must
// be installed before an entry is called.
class SceneSettingsTest : public GuestTest {
 protected:
  static constexpr uint32_t kVector = 0x82600000;

  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
  }
};

TEST_F(SceneSettingsTest, FlagBytesAreStoredApartAndFlagAReadsBack) {
  geometry::kSetSceneFlagA(0x5A);
  geometry::kSetSceneFlagB(0xC3);
  EXPECT_EQ(ReadU8(0x82C3EE8C), 0x5Au);
  EXPECT_EQ(ReadU8(0x82C3EE8D), 0xC3u);
  EXPECT_EQ(geometry::kGetSceneFlagA(), 0x5A);
}

TEST_F(SceneSettingsTest, BlendTriplesGoToTheirOwnWords) {
  geometry::kSetSceneTripleTarget(1, -2, 3);
  geometry::kSetSceneTripleStart(-4, 5, 0x7FFFFFFF);
  EXPECT_EQ(ReadU32(0x82C3EE70), 1u);
  // Negative integers are stored in two's complement: -2 becomes 0xFFFFFFFE.
  EXPECT_EQ(ReadU32(0x82C3EE74), 0xFFFFFFFEu);
  EXPECT_EQ(ReadU32(0x82C3EE78), 3u);
  EXPECT_EQ(ReadU32(0x82C3EC30), 0xFFFFFFFCu);
  EXPECT_EQ(ReadU32(0x82C3EC34), 5u);
  EXPECT_EQ(ReadU32(0x82C3EC38), 0x7FFFFFFFu);
}

TEST_F(SceneSettingsTest, SceneVectorIsCopiedWordForWord) {
  PlantU32(kVector, 0x3F800000);
  PlantU32(kVector + 4, 0x7FA00001);  // a signalling NaN keeps its bits
  PlantU32(kVector + 8, 0xC0000000);
  // This word follows the three of the vector (0x82C3EEA0 + 12). It must keep 0x99, which shows
  // that the copy stops after 12 bytes.
  PlantU32(0x82C3EEAC, 0x99);
  geometry::kSetSceneVector(kVector);
  EXPECT_EQ(ReadU32(0x82C3EEA0), 0x3F800000u);
  EXPECT_EQ(ReadU32(0x82C3EEA4), 0x7FA00001u);
  EXPECT_EQ(ReadU32(0x82C3EEA8), 0xC0000000u);
  EXPECT_EQ(ReadU32(0x82C3EEAC), 0x99u);
}

// All the values are exact in binary, so they can be compared for equality without a tolerance.
TEST_F(SceneSettingsTest, FloatsAreStoredAsSingles) {
  geometry::kRendererFloatSetter(0.75f);
  geometry::kStoreSceneFloatTriple(1.5f, -2.0f, 0.125f);
  EXPECT_EQ(ReadFloat(0x82B13DD0), 0.75f);
  EXPECT_EQ(ReadFloat(0x828382C0), 1.5f);
  EXPECT_EQ(ReadFloat(0x828382C4), -2.0f);
  EXPECT_EQ(ReadFloat(0x828382C8), 0.125f);
}

}  // namespace
