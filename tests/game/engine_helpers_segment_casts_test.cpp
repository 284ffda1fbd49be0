// Segment casts carried into the current scene frame, and spheres classified against a render
// view's camera (near, far with its fade band, the side planes, the incoming code).
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "engine/helpers/helpers_api.h"
#include "engine/transform/transform_api.h"
#include "render_collision_mesh_fixture.h"

namespace tavo::engine::helpers {
namespace {

constexpr uint32_t kSceneTransformCell = 0x82C44A70;
// The band scale is the reciprocal of the band width; the fixture plants 10 and 0.1, and the two
// must be changed together.
constexpr uint32_t kFar = 0x82B3CC80, kBand = 0x8283DD98, kBandScale = 0x8283DD9C;
// Written by the classification, as a second result beside the returned code.
constexpr uint32_t kFade = 0x8283DDA0;

// The cast hands its segment to a mesh query, here a double with chosen hits, and then rewrites
// the returned points through the transform found via kSceneTransformCell. That frame is a plain
// move by (1, 2, 3), so expected points can be added up by hand.
class SegmentCastTest : public CollisionMeshTest {
 protected:
  void SetUp() override {
    CollisionMeshTest::SetUp();
    frame_ = Take(96);
    transform::kSetTransformIdentity(transform::TransformPtr(frame_));
    PlantFloat(frame_ + 0x54, 1.0f);
    PlantFloat(frame_ + 0x58, 2.0f);
    PlantFloat(frame_ + 0x5C, 3.0f);
    transform::kTranslateTransform(transform::TransformPtr(frame_),
                                   transform::Vector3Ptr(frame_ + 0x54));
    PlantU32(kSceneTransformCell, frame_);
  }
  // The mesh query's double: writes the hits (points) and their count, answers found.
  void Query(uint32_t address, std::vector<std::vector<float>> hits, uint32_t found) {
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, int32_t, uint32_t, uint32_t)>(
        address, [this, hits, found](uint32_t start, uint32_t end, uint32_t delta, uint32_t mesh,
                                     int32_t capacity, uint32_t count, uint32_t list) {
          calls_.push_back({ReadFloat(end), ReadFloat(end + 4), ReadFloat(end + 8)});
          EXPECT_EQ(capacity, 3);
          EXPECT_EQ(mesh, 0x1234u);
          (void)start;
          (void)delta;
          for (size_t i = 0; i < hits.size(); ++i)
            for (int k = 0; k < 3; ++k)
              PlantFloat(list + static_cast<uint32_t>(24 * i + 4 * k), hits[i][k]);
          PlantU16(count, static_cast<uint16_t>(hits.size()));
          return found;
        });
  }
  uint32_t frame_ = 0;
  std::vector<std::vector<float>> calls_;
};

TEST_F(SegmentCastTest, HitsAreCarriedIntoTheSceneFrameWithTheirDistances) {
  // The record of 80 bytes is 8 bytes of header plus three hits of 24, matching the capacity of 3
  // the double expects.
  const uint32_t start = Take(12), delta = Take(12), out = Take(80);
  PlantVertices(start, {{0, 0, 0}});
  PlantVertices(delta, {{10, 0, 0}});
  Query(0x8228C040, {{3, 0, 0}, {0, 4, 0}}, 1);
  // Planted non-zero, so that the 0 read back proves the cast wrote this word.
  PlantU32(out, 0xFFFFFFFF);
  EXPECT_EQ(kCastSegmentWorld(start, delta, 0x1234, out), 1u);
  // The query sees start + delta before the frame's move; with the move it would be (11, 2, 3).
  EXPECT_EQ(calls_, (std::vector<std::vector<float>>{{10, 0, 0}}));  // the end point
  EXPECT_EQ(ReadU32(out), 0u);
  EXPECT_EQ(ReadU16(out + 4), 2u);
  EXPECT_EQ(ReadFloat(out + 8), 4.0f);  // (3, 0, 0) moved by (1, 2, 3)
  EXPECT_EQ(ReadFloat(out + 12), 2.0f);
  // From (4, 2, 3) to the moved start is 3. Measured from the unmoved start (0, 0, 0) it would be
  // about 5.39.
  EXPECT_EQ(ReadFloat(out + 20), 3.0f);  // 3 from the moved start (1, 2, 3)
  // The second hit begins at +8 + 24 = +32: (0, 4, 0) moves to (1, 6, 3), at distance 4.
  EXPECT_EQ(ReadFloat(out + 32 + 4), 6.0f);
  EXPECT_EQ(ReadFloat(out + 32 + 12), 4.0f);
  // Found with no hits: still 1, with count 0.
  Query(0x8228C7B0, {}, 1);
  EXPECT_EQ(kCastSegmentWorldUnfiltered(start, delta, 0x1234, out), 1u);
  EXPECT_EQ(ReadU16(out + 4), 0u);
  // Nothing found: 0, the record as the query left it.
  Query(0x8228C040, {}, 0);
  PlantU32(out, 0xABCD);
  EXPECT_EQ(kCastSegmentWorld(start, delta, 0x1234, out), 0u);
  EXPECT_EQ(ReadU32(out), 0xABCDu);
}

// The camera has an identity transform, so a centre's z is its depth and x and y compare directly
// with the side planes at 10. The view reaches the camera through an extra pointer cell.
class ViewSphereTest : public CollisionMeshTest {
 protected:
  void SetUp() override {
    CollisionMeshTest::SetUp();
    view_ = Take(0x70);
    camera_ = Take(0xD0);
    const uint32_t cell = Take(4);
    PlantU32(view_ + 0x68, cell);
    PlantU32(cell, camera_);
    transform::kSetTransformIdentity(transform::TransformPtr(camera_ + 4));
    PlantFloat(camera_ + 0x60, 1.0f);  // near distance
    // Four side planes x <= 10, -x <= 10, y <= 10, -y <= 10: (a, b, c) and d.
    const uint32_t planes[4][4] = {{0x9C, 0xA0, 0xA4, 0x98},
                                   {0x8C, 0x90, 0x94, 0xA8},
                                   {0xAC, 0xB0, 0xB4, 0xB8},
                                   {0xBC, 0xC0, 0xC4, 0xC8}};
    const float normals[4][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
    for (int p = 0; p < 4; ++p) {
      for (int k = 0; k < 3; ++k) PlantFloat(camera_ + planes[p][k], normals[p][k]);
      PlantFloat(camera_ + planes[p][3], 10.0f);
    }
    PlantFloat(kFar, 100.0f);
    PlantFloat(kBand, 10.0f);
    PlantFloat(kBandScale, 0.1f);
  }
  uint32_t Classify(std::vector<float> centre, uint32_t code, float r) {
    const uint32_t at = Take(12);
    PlantVertices(at, {centre});
    // A value no classification yields, so a fade still at -7 afterwards means the sphere was
    // rejected before the factor was written.
    PlantFloat(kFade, -7.0f);
    return kClassifySphereInView(render::spatial::ViewPtr(view_), at, 0, code, r);
  }
  uint32_t view_ = 0, camera_ = 0;
};

TEST_F(ViewSphereTest, CodesAgainstTheirHandComputedAnswers) {
  struct Case {
    const char* name;
    std::vector<float> centre;
    uint32_t code;
    float r;
    uint32_t expected;
    float fade;
  };
  // A set bit means wholly inside that limit: 0x10 near, 0x20 far with its band, 0x01 the plane x
  // <= 10. Every accepted sphere also has 0x40, and 0 means outside. In the band, the near edge at
  // 96 - 1 = 95 is 5 short of the far distance, and 5 * 0.1 = 0.5. The sphere beyond the side
  // plane still has fade 1, so the far test comes before the side planes.
  const std::vector<Case> cases = {
      {"well inside", {0, 0, 50}, 0, 1, 0x7F, 1.0f},
      {"near edge exactly at the near distance", {0, 0, 2}, 0, 1, 0x6F, 1.0f},
      {"in front of the near distance", {0, 0, -1}, 0, 1, 0, -7.0f},
      {"beyond the far distance", {0, 0, 102}, 0, 1, 0, -7.0f},
      {"in the fade band", {0, 0, 96}, 0, 1, 0x5F, 0.5f},
      {"across a side plane", {10, 0, 50}, 0, 1, 0x7E, 1.0f},
      {"outside a side plane", {12, 0, 50}, 0, 1, 0, 1.0f},
      {"all bits in: nothing tested", {500, 0, -500}, 0x3F, 1, 0x7F, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Classify(c.centre, c.code, c.r), c.expected);
    EXPECT_FLOAT_EQ(ReadFloat(kFade), c.fade);
  }
  // A far distance of 0 switches the test off, so a centre at z = 1000 is accepted with the far
  // bit set.
  PlantFloat(kFar, 0.0f);  // no far test: the fade factor is 1
  EXPECT_EQ(Classify({0, 0, 1000}, 0, 1), 0x7Fu);
  EXPECT_EQ(ReadFloat(kFade), 1.0f);
}

TEST_F(ViewSphereTest, ANodeSphereIsPlacedByItsTransformAndScaled) {
  const uint32_t node = Take(96), centre = Take(12);
  transform::kSetTransformIdentity(transform::TransformPtr(node));
  PlantVertices(node + 0x54, {{0, 0, 50}});
  transform::kTranslateTransform(transform::TransformPtr(node), transform::Vector3Ptr(node + 0x54));
  // With the plane at x = 10, radius 0.5 ends at 9.5 and is wholly inside; radius 2 spans 7 to 11
  // and crosses it, which clears bit 0.
  PlantVertices(centre, {{9, 0, 0}});  // (9, 0, 50) after the node's transform
  EXPECT_EQ(kClassifyNodeSphereInView(render::spatial::ViewPtr(view_), centre, 0, node, 0, 0.5f),
            0x7Fu);
  EXPECT_EQ(kClassifyNodeSphereInView(render::spatial::ViewPtr(view_), centre, 0, node, 0, 2.0f),
            0x7Eu);
}

}  // namespace
}  // namespace tavo::engine::helpers
