// Level-of-detail drawing: the level whose distance band holds the camera distance, the boundaries
// of the bands, the object draw-distance limit and the single-level rule, the colours published
// for the chosen level, the member without the camera, and the node's colour sets.
#include <bit>
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "engine/helpers/helpers_api.h"
#include "render/context/context_api.h"
#include "runtime/graphics_fixture.h"

namespace {

namespace context = tavo::render::context;

constexpr uint32_t kContextPointer = 0x82C42194;
constexpr uint32_t kContext = 0x39000000;
constexpr uint32_t kObjectParams = kContext + 0x5A6B0;
constexpr uint32_t kObjectParamsFlag = kContext + 0x5A6B8;
constexpr uint32_t kSecondColours = kContext + 0x5A588;
constexpr uint32_t kCurrentVertexColours = 0x82C3EBD4;
constexpr uint32_t kSceneTransform = 0x82C44A70;  // the current scene transform word
constexpr uint32_t kUnlimited = 0x82CA9000;

class LodDrawingTest : public GraphicsTest {
 protected:
  static constexpr uint32_t kView = kScratch + 0x2000;
  static constexpr uint32_t kCell = kScratch + 0x2100;
  static constexpr uint32_t kCamera = kScratch + 0x2200;
  static constexpr uint32_t kScene = kScratch + 0x2400;
  static constexpr uint32_t kTable = kScratch + 0x2500;
  static constexpr uint32_t kKeys = kScratch + 0x2600;
  static constexpr uint32_t kValues = kScratch + 0x2700;
  static constexpr uint32_t kVariants = kScratch + 0x2800;
  static constexpr uint32_t kPoint = kScratch + 0x2900;
  static constexpr uint32_t kParams = kScratch + 0x2A00;
  static constexpr uint32_t kSet = kScratch + 0x2B00;
  static constexpr uint32_t kSetLevels = kScratch + 0x2C00;
  static constexpr uint32_t kFlags = 0x80000404;

  struct Submission {
    uint32_t view, mesh, flags, colours, weights;
  };

  void SetUp() override {
    GraphicsTest::SetUp();
    InstallRegisteredFunctions();
    Commit(kContext, 0x60000);
    PlantU32(kContextPointer, kContext);
    PlantU32(kObjectParamsFlag, 0);
    PlantU32(kObjectParams, 0);
    PlantFloat(kUnlimited, 1000.0f);
    PlantU32(kView + 104, kCell);
    PlantU32(kCell, kCamera);
    PlantTranslation(kCamera + 4, 0.0f, 0.0f, 0.0f);
    PlantTranslation(kScene, 0.0f, 0.0f, 0.0f);
    PlantU32(kSceneTransform, kScene);
    PlantTable({0.0f, 10.0f, 20.0f}, {0x41000000, 0x41000100, 0x41000200});
    RegisterDouble(context::kDrawMeshInstance, [this](uint32_t view, uint32_t mesh,
                                                      uint32_t flags) {
      submitted_.push_back(
          {view, mesh, flags, ReadU32(kCurrentVertexColours), ReadU32(kSecondColours)});
    });
  }

  // A translation-only transform (kind 2).
  void PlantTranslation(uint32_t at, float x, float y, float z) {
    for (uint32_t i = 0; i < 84; i += 4)
      PlantU32(at + i, 0);
    PlantU32(at, 2);
    for (uint32_t i = 0; i < 4; ++i)
      PlantFloat(at + 4 + 20 * i, 1.0f);
    PlantFloat(at + 52, x);
    PlantFloat(at + 56, y);
    PlantFloat(at + 60, z);
  }

  void PlantTable(std::vector<float> keys, std::vector<uint32_t> values) {
    PlantU32(kTable, 0);
    PlantU16(kTable + 4, static_cast<uint16_t>(keys.size()));
    PlantU16(kTable + 6, 0);
    PlantU32(kTable + 8, kKeys);
    PlantU32(kTable + 12, kValues);
    PlantU32(kTable + 16, kVariants);
    PlantU32(kTable + 20, 0);
    for (uint32_t i = 0; i < keys.size(); ++i) {
      PlantFloat(kKeys + 4 * i, keys[i]);
      PlantU32(kValues + 4 * i, values[i]);
    }
  }

  void PlantPoint(float x, float y, float z) {
    PlantFloat(kPoint, x);
    PlantFloat(kPoint + 4, y);
    PlantFloat(kPoint + 8, z);
  }

  // Object shader parameters on, with the block's draw distance (word 2).
  void EnableLimit(float draw_distance) {
    PlantU32(kObjectParamsFlag, 1);
    PlantU32(kObjectParams, kParams);
    PlantFloat(kParams + 8, draw_distance);
  }

  // A colour set of n levels: level i's colours at 0x42000000 + i, weights at 0x43000000 + i.
  void PlantColourSet(uint16_t levels) {
    PlantU16(kSet, levels);
    PlantU32(kSet + 4, kSetLevels);
    for (uint32_t i = 0; i < levels; ++i) {
      PlantU32(kSetLevels + 12 * i, 16u << 16);
      PlantU32(kSetLevels + 12 * i + 4, 0x42000000 + i);
      PlantU32(kSetLevels + 12 * i + 8, 0x43000000 + i);
    }
  }

  // The mesh submitted by one call at distance d along the camera's z axis, 0 when none.
  uint32_t MeshAt(float d) {
    PlantTranslation(kCamera + 4, 0.0f, 0.0f, d);
    submitted_.clear();
    context::kDrawLevelModel(kView, kTable, kPoint, kFlags, 0);
    if (submitted_.empty()) return 0;
    EXPECT_EQ(submitted_.size(), 1u);
    EXPECT_EQ(submitted_[0].view, kView);
    EXPECT_EQ(submitted_[0].flags, kFlags);
    return submitted_[0].mesh;
  }

  std::vector<Submission> submitted_;
};

TEST_F(LodDrawingTest, EachDistanceSelectsTheLastLevelWhoseBandHasBegun) {
  PlantPoint(0.0f, 0.0f, 0.0f);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float distance;
    uint32_t mesh;
  };
  const Case cases[] = {
      {0.0f, 0x41000000}, {9.99f, 0x41000000},  {10.0f, 0x41000100}, {19.99f, 0x41000100},
      {20.0f, 0x41000200}, {1000.0f, 0x41000200}, {nan, 0x41000200},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MeshAt(c.distance), c.mesh) << c.distance;
}

TEST_F(LodDrawingTest, OutOfOrderAndNaNKeysStopAtTheFirstKeyAboveTheDistance) {
  PlantPoint(0.0f, 0.0f, 0.0f);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    std::vector<float> keys;
    float distance;
    uint32_t mesh;
  };
  const Case cases[] = {
      {{0.0f, 20.0f, 10.0f}, 15.0f, 0x41000000},  // key 1 above: key 2 is never reached
      {{0.0f, 20.0f, 10.0f}, 25.0f, 0x41000200},
      {{0.0f, nan, 20.0f}, 5.0f, 0x41000100},     // a NaN key is not above any distance
      {{0.0f, nan, 20.0f}, 30.0f, 0x41000200},
      {{nan, 10.0f, 20.0f}, 5.0f, 0x41000000},    // key 0 is never read
      {{0.0f, -5.0f, -1.0f}, 0.0f, 0x41000200},
  };
  for (const Case& c : cases) {
    PlantTable(c.keys, {0x41000000, 0x41000100, 0x41000200});
    EXPECT_EQ(MeshAt(c.distance), c.mesh) << c.keys[1] << " " << c.keys[2] << " " << c.distance;
  }
}

TEST_F(LodDrawingTest, TheDistanceIsTakenAfterTheSceneAndTheCameraTransforms) {
  // The point (3, 0, 0) under a scene translation of (0, 4, 0): 5 from the camera's origin, then
  // the camera moves it by (0, 0, 12): 13.
  PlantTable({0.0f, 13.0f}, {0x41000000, 0x41000100});
  PlantPoint(3.0f, 0.0f, 0.0f);
  PlantTranslation(kScene, 0.0f, 4.0f, 0.0f);
  EXPECT_EQ(MeshAt(12.0f), 0x41000100u);
  PlantTable({0.0f, 13.5f}, {0x41000000, 0x41000100});
  EXPECT_EQ(MeshAt(12.0f), 0x41000000u);
}

// The length of (x, y, z) rounded as x * x, then y * y and z * z each fused in, then the root:
// 0x42B18F53 here, where squares rounded one by one give the next float up.
TEST_F(LodDrawingTest, TheDistanceIsTheFusedSumOfSquaresInSinglePrecision) {
  PlantFloat(kPoint, std::bit_cast<float>(0x4298EE74u));
  PlantFloat(kPoint + 4, std::bit_cast<float>(0x3F9AB01Bu));
  PlantFloat(kPoint + 8, std::bit_cast<float>(0x42345F92u));
  PlantTranslation(kCamera + 4, 0.0f, 0.0f, 0.0f);
  const struct {
    uint32_t key;
    uint32_t level;
  } cases[] = {{0x42B18F53u, 1}, {0x42B18F54u, 0}};
  for (const auto& c : cases) {
    PlantTable({0.0f, std::bit_cast<float>(c.key)}, {0x41000000, 0x41000100});
    submitted_.clear();
    context::kDrawLevelModel(kView, kTable, kPoint, kFlags, 0);
    ASSERT_EQ(submitted_.size(), 1u);
    EXPECT_EQ(submitted_[0].mesh, 0x41000000u + 0x100 * c.level) << std::hex << c.key;
  }
}

TEST_F(LodDrawingTest, TheObjectDrawDistanceEndsDrawingAtItsValue) {
  PlantPoint(0.0f, 0.0f, 0.0f);
  struct Case {
    std::vector<float> keys;
    float limit;  // NaN: parameters off; negative: on without a block
    float distance;
    uint32_t mesh;
  };
  const float off = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {{0.0f}, 50.0f, 49.5f, 0x41000000},
      {{0.0f}, 50.0f, 50.0f, 0},
      {{0.0f}, 50.0f, 70.0f, 0},
      {{0.0f, 10.0f, 20.0f}, 15.0f, 10.0f, 0x41000100},
      {{0.0f, 10.0f, 20.0f}, 15.0f, 15.0f, 0},
      // On without a block: as with the parameters off.
      {{0.0f, 10.0f, 20.0f}, -1.0f, 500.0f, 0x41000200},
      {{0.0f}, -1.0f, 500.0f, 0x41000000},
      {{0.0f, 10.0f, 20.0f}, off, 500.0f, 0x41000200},
  };
  for (const Case& c : cases) {
    PlantTable(c.keys, {0x41000000, 0x41000100, 0x41000200});
    PlantU32(kObjectParamsFlag, 0);
    PlantU32(kObjectParams, 0);
    if (c.limit == c.limit) {
      EnableLimit(c.limit);
      if (c.limit < 0.0f) PlantU32(kObjectParams, 0);
    }
    PlantU32(kCurrentVertexColours, 0x5555);
    PlantU32(kSecondColours, 0x6666);
    EXPECT_EQ(MeshAt(c.distance), c.mesh) << c.keys.size() << " " << c.limit << " " << c.distance;
    EXPECT_EQ(ReadU32(kCurrentVertexColours), 0u);
    EXPECT_EQ(ReadU32(kSecondColours), 0u);
  }
}

TEST_F(LodDrawingTest, AOneLevelTableIsDrawnWithoutADistanceUnlessTheLimitBinds) {
  PlantTable({0.0f}, {0x41000000});
  PlantU32(kSceneTransform, 0);  // a measured distance would find no scene transform
  context::kDrawLevelModel(kView, kTable, kPoint, kFlags, 0);
  ASSERT_EQ(submitted_.size(), 1u);
  EXPECT_EQ(submitted_[0].mesh, 0x41000000u);
  EnableLimit(1000.0f);  // at the unlimited value
  context::kDrawLevelModel(kView, kTable, kPoint, kFlags, 0);
  EXPECT_EQ(submitted_.size(), 2u);
  EnableLimit(999.0f);  // below it: measured, and no scene transform to measure with
  context::kDrawLevelModel(kView, kTable, kPoint, kFlags, 0);
  EXPECT_EQ(submitted_.size(), 2u);
}

TEST_F(LodDrawingTest, TheChosenLevelPublishesItsColoursEvenWhenItDrawsNothing) {
  PlantPoint(0.0f, 0.0f, 0.0f);
  PlantTranslation(kCamera + 4, 0.0f, 0.0f, 15.0f);
  PlantColourSet(3);
  context::kDrawLevelModel(kView, kTable, kPoint, kFlags, kSet);
  ASSERT_EQ(submitted_.size(), 1u);
  EXPECT_EQ(submitted_[0].colours, 0x42000001u);
  EXPECT_EQ(submitted_[0].weights, 0x43000001u);
  // Level 1 without a mesh: nothing submitted, its colours stay published.
  PlantU32(kValues + 4, 0);
  context::kDrawLevelModel(kView, kTable, kPoint, kFlags, kSet);
  EXPECT_EQ(submitted_.size(), 1u);
  EXPECT_EQ(ReadU32(kCurrentVertexColours), 0x42000001u);
  EXPECT_EQ(ReadU32(kSecondColours), 0x43000001u);
  // A set with fewer levels than the chosen one publishes none.
  PlantU32(kValues + 4, 0x41000100);
  PlantColourSet(1);
  context::kDrawLevelModel(kView, kTable, kPoint, kFlags, kSet);
  ASSERT_EQ(submitted_.size(), 2u);
  EXPECT_EQ(submitted_[1].colours, 0u);
  EXPECT_EQ(submitted_[1].weights, 0u);
}

TEST_F(LodDrawingTest, AnEmptyOrNegativeTableDrawsNothingAndClearsTheColours) {
  for (uint16_t count : {uint16_t{0}, uint16_t{0x8000}, uint16_t{0xFFFF}}) {
    PlantU16(kTable + 4, count);
    PlantU32(kCurrentVertexColours, 0x5555);
    context::kDrawLevelModel(kView, kTable, kPoint, kFlags, kSet);
    context::kDrawLevelModelAtPoint(kView, kTable, kPoint, kFlags);
    EXPECT_TRUE(submitted_.empty()) << count;
    EXPECT_EQ(ReadU32(kCurrentVertexColours), 0u);
  }
}

TEST_F(LodDrawingTest, TheOtherMembersChooseByTheirOwnDistance) {
  PlantPoint(10.0f, 0.0f, 0.0f);
  PlantTranslation(kCamera + 4, 0.0f, 0.0f, 100.0f);  // moves the point to 100.5 from the eye
  PlantColourSet(3);
  EnableLimit(5.0f);
  // Without the camera: distance 10, and no object limit.
  context::kDrawLevelModelAtPoint(kView, kTable, kPoint, kFlags);
  // The camera distance with the object limit: not drawn.
  context::kDrawLevelModelInRadius(kView, kTable, kPoint, 0x1234, kFlags, 3.0f);
  PlantU32(kObjectParamsFlag, 0);
  context::kDrawLevelModelInRadius(kView, kTable, kPoint, 0x1234, kFlags, 3.0f);
  context::kDrawLevelModelTagged(kView, kTable, kPoint, kFlags, kSet, 0xFFFF);
  ASSERT_EQ(submitted_.size(), 3u);
  EXPECT_EQ(submitted_[0].mesh, 0x41000100u);
  EXPECT_EQ(submitted_[0].colours, 0u);
  EXPECT_EQ(submitted_[1].mesh, 0x41000200u);
  EXPECT_EQ(submitted_[1].flags, kFlags);
  EXPECT_EQ(submitted_[1].colours, 0u);
  EXPECT_EQ(submitted_[2].mesh, 0x41000200u);
  EXPECT_EQ(submitted_[2].flags, kFlags);
  EXPECT_EQ(submitted_[2].colours, 0x42000002u);
  EXPECT_EQ(submitted_[2].weights, 0x43000002u);
}

TEST_F(LodDrawingTest, TheNodeColourSetsAreBoundedByTheTablesCount) {
  PlantU32(kTable + 20, 2);
  PlantU32(kVariants, 0x44000000);
  PlantU32(kVariants + 4, 0x44000100);
  EXPECT_EQ(context::kGetLevelVariant(kTable, 1), 0x44000100u);
  EXPECT_EQ(context::kGetLevelVariant(kTable, 2), 0u);
  EXPECT_EQ(context::kGetLevelVariant(kTable, 255), 0u);
  std::vector<std::vector<uint32_t>> blends;
  RegisterDouble(tavo::engine::helpers::kBlendVertexLightSets,
                 [&](uint32_t a, uint32_t b, int16_t level, float weight) -> uint32_t {
                   blends.push_back({a, b, static_cast<uint32_t>(level)});
                   EXPECT_EQ(weight, 0.25f);
                   return 0x45000000;
                 });
  EXPECT_EQ(context::kBlendLevelVariants(kTable, 1, 0, 7, 0.25f), 0x45000000u);
  EXPECT_EQ(context::kBlendLevelVariants(kTable, 2, 0, 0, 0.25f), 0u);
  EXPECT_EQ(context::kBlendLevelVariants(kTable, 0, 2, 0, 0.25f), 0u);
  ASSERT_EQ(blends.size(), 1u);
  EXPECT_EQ(blends[0], (std::vector<uint32_t>{0x44000100, 0x44000000, 0}));
}

// The colour set's level count is unsigned: a count of 0x8000 and more holds every level.
TEST_F(LodDrawingTest, AColourSetOfMoreThan32767LevelsPublishesTheChosenLevel) {
  PlantPoint(0.0f, 0.0f, 0.0f);
  PlantTranslation(kCamera + 4, 0.0f, 0.0f, 15.0f);
  for (uint16_t levels : {uint16_t{0x8000}, uint16_t{0xFFFF}}) {
    PlantColourSet(3);
    PlantU16(kSet, levels);
    submitted_.clear();
    context::kDrawLevelModel(kView, kTable, kPoint, kFlags, kSet);
    ASSERT_EQ(submitted_.size(), 1u);
    EXPECT_EQ(submitted_[0].colours, 0x42000001u) << levels;
    EXPECT_EQ(submitted_[0].weights, 0x43000001u) << levels;
  }
}

TEST_F(LodDrawingTest, MissingViewsCamerasTablesAndColourLevelsDrawOrPublishNothing) {
  PlantPoint(0.0f, 0.0f, 0.0f);
  PlantColourSet(3);
  PlantU32(kSet + 4, 0);  // a set without its levels array
  PlantTranslation(kCamera + 4, 0.0f, 0.0f, 15.0f);
  context::kDrawLevelModel(kView, kTable, kPoint, kFlags, kSet);
  ASSERT_EQ(submitted_.size(), 1u);
  EXPECT_EQ(submitted_[0].mesh, 0x41000100u);
  EXPECT_EQ(submitted_[0].colours, 0u);
  EXPECT_EQ(submitted_[0].weights, 0u);
  PlantColourSet(3);
  context::kDrawLevelModel(0, kTable, kPoint, kFlags, kSet);  // no view
  context::kDrawLevelModel(kView, 0, kPoint, kFlags, kSet);   // no table
  context::kDrawLevelModelAtPoint(kView, 0, kPoint, kFlags);
  PlantU32(kCell, 0);                                         // a cell without a camera
  context::kDrawLevelModel(kView, kTable, kPoint, kFlags, kSet);
  PlantU32(kView + 104, 0);                                   // no cell
  context::kDrawLevelModelInRadius(kView, kTable, kPoint, 0, kFlags, 1.0f);
  EXPECT_EQ(submitted_.size(), 1u);
  EXPECT_EQ(ReadU32(kCurrentVertexColours), 0u);
  EXPECT_EQ(context::kGetLevelVariant(0, 0), 0u);
  EXPECT_EQ(context::kBlendLevelVariants(0, 0, 0, 0, 0.5f), 0u);
  // Without a camera the member that needs none still draws.
  context::kDrawLevelModelAtPoint(0, kTable, kPoint, kFlags);
  EXPECT_EQ(submitted_.size(), 2u);
}

}  // namespace
