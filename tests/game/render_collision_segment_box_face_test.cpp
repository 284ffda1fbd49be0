// The segment entering a box: the faces tried in outcode-bit order at their planes, the entry
// face's image normal copied out, and the outputs left as the rules say on each refusal.
#include <gtest/gtest.h>

#include "render/collision/collision_api.h"
#include "render_collision_primitive_fixture.h"

namespace tavo::render::collision::test {
namespace {

constexpr uint32_t kNormals = 0x8283D638;  // six vec3, x min, x max, y min, y max, z min, z max
// Planted normals that tell the faces apart.
constexpr Vec kFaceNormal[6] = {{-1, 0, 0}, {1, 0, 0},  {0, -1, 0},
                                {0, 1, 0},  {0, 0, -1}, {0, 0, 1}};

class SegmentBoxFaceTest : public CollisionPrimitiveTest {
 protected:
  void SetUp() override {
    CollisionPrimitiveTest::SetUp();
    for (uint32_t f = 0; f < 6; ++f)
      for (uint32_t k = 0; k < 3; ++k)
        PlantFloat(kNormals + 12 * f + 4 * k, kFaceNormal[f][k] * 10.0f + static_cast<float>(f));
  }
  uint32_t Run(const Vec& s, const Vec& e, const Vec& d, const Vec& min, const Vec& max) {
    PlantVec(kP0, s);
    PlantVec(kP1, e);
    PlantVec(kP2, d);
    PlantVec(kP3, min);
    PlantVec(kP4, max);
    return kIntersectSegmentBoxFace(kP0, kP1, kP2, kP3, kP4, kOutT, kOutPoint, kOutNormal);
  }
  void PlantVec(uint32_t at, const Vec& v) {
    for (uint32_t k = 0; k < 3; ++k)
      PlantFloat(at + 4 * k, v[k]);
  }
  Vec ReadVec(uint32_t at) { return {ReadFloat(at), ReadFloat(at + 4), ReadFloat(at + 8)}; }
  Vec PlantedNormal(int face) {
    Vec v;
    for (int k = 0; k < 3; ++k)
      v[k] = kFaceNormal[face][k] * 10.0f + static_cast<float>(face);
    return v;
  }
};

struct EntryCase {
  const char* name;
  Vec s, e, d, min, max;
  float t;
  Vec point;
  int face;
};

TEST_F(SegmentBoxFaceTest, EntersThroughTheFirstFaceWhoseRectangleHoldsTheCrossing) {
  const Vec lo{0, 0, 0}, hi{2, 2, 2};
  const EntryCase cases[] = {
      {"x min face", {-1, 1, 1}, {1, 1, 1}, {2, 0, 0}, lo, hi, 0.5f, {0, 1, 1}, 0},
      {"x max face", {3, 1, 1}, {1, 1, 1}, {-2, 0, 0}, lo, hi, 0.5f, {2, 1, 1}, 1},
      {"y max face", {1, 3, 0.5f}, {1, 1, 0.5f}, {0, -2, 0}, lo, hi, 0.5f, {1, 2, 0.5f}, 3},
      {"z min face",
       {1.5f, 0.5f, -3},
       {1.5f, 0.5f, 1},
       {0, 0, 4},
       lo,
       hi,
       0.75f,
       {1.5f, 0.5f, 0},
       4},
      {"ends on the face", {-2, 1, 1}, {0, 1, 1}, {2, 0, 0}, lo, hi, 1.0f, {0, 1, 1}, 0},
      // Through the edge x = 0, y = 0: both faces qualify, x comes first.
      {"edge", {-1, -1, 1}, {1, 1, 1}, {2, 2, 0}, lo, hi, 0.5f, {0, 0, 1}, 0},
      {"corner", {-1, -1, -1}, {1, 1, 1}, {2, 2, 2}, lo, hi, 0.5f, {0, 0, 0}, 0},
      // Beyond y min and x min, x plane crossed above the face: the y min face takes it.
      {"second face", {-1, -1, 1}, {3, 1, 1}, {4, 2, 0}, lo, hi, 0.5f, {1, 0, 1}, 2},
      // A flat box is a rectangle met from the side the start lies on.
      {"flat from below",
       {1, 1, 0},
       {1, 1, 2},
       {0, 0, 2},
       {0, 0, 1},
       {2, 2, 1},
       0.5f,
       {1, 1, 1},
       4},
      {"flat from above",
       {1, 1, 2},
       {1, 1, 0},
       {0, 0, -2},
       {0, 0, 1},
       {2, 2, 1},
       0.5f,
       {1, 1, 1},
       5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResetOutputs();
    EXPECT_EQ(Run(c.s, c.e, c.d, c.min, c.max), 1u);
    EXPECT_EQ(Bits(ReadFloat(kOutT)), Bits(c.t));
    EXPECT_EQ(ReadVec(kOutPoint), c.point);
    EXPECT_EQ(ReadVec(kOutNormal), PlantedNormal(c.face));
  }
}

TEST_F(SegmentBoxFaceTest, RefusalsBeforeAnyFaceLeaveEveryOutputUntouched) {
  const Vec lo{0, 0, 0}, hi{2, 2, 2};
  const struct {
    const char* name;
    Vec s, e;
  } cases[] = {
      {"start inside, leaving", {1, 1, 1}, {5, 1, 1}},
      {"start on the surface", {0, 1, 1}, {-3, 1, 1}},
      {"start on a corner", {2, 2, 2}, {-1, -1, -1}},
      {"both beyond x max", {3, 1, 1}, {5, -1, 3}},
      {"both beyond z min", {1, 1, -1}, {5, 5, -0.5f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResetOutputs();
    const Vec d{c.e[0] - c.s[0], c.e[1] - c.s[1], c.e[2] - c.s[2]};
    EXPECT_EQ(Run(c.s, c.e, d, lo, hi), 0u);
    for (uint32_t cell : {kOutT, kOutPoint, kOutPoint + 4, kOutPoint + 8, kOutNormal,
                          kOutNormal + 4, kOutNormal + 8})
      EXPECT_EQ(ReadU32(cell), kUntouched);
  }
}

TEST_F(SegmentBoxFaceTest, AMissKeepsTheLastFaceTriedAndNoNormal) {
  // Beyond faces x min and y min, passing above the box's corner: x min crosses at y = 3, y min
  // at x = -1.
  ResetOutputs();
  EXPECT_EQ(Run({-1.5f, -1.5f, 1}, {0.5f, 4.5f, 1}, {2, 6, 0}, {0, 0, 0}, {2, 2, 2}), 0u);
  EXPECT_EQ(Bits(ReadFloat(kOutT)), Bits(0.25f));
  EXPECT_EQ(ReadVec(kOutPoint), (Vec{-1.0f, 0.0f, 1.0f}));
  EXPECT_EQ(ReadU32(kOutNormal), kUntouched);
}

TEST_F(SegmentBoxFaceTest, ThePlaneCoordinateIsTheCornersAndTheOthersAreFused) {
  // The minimum corner's x = -0.0 is copied bit for bit; y = S.y + D.y*t with one rounding.
  ResetOutputs();
  const float t = 1.0f / 3.0f;
  const float sy = 0.1f, dy = 1.0f / 7.0f;
  EXPECT_EQ(Run({-1, sy, 1}, {2, sy + dy, 1}, {3, dy, 0}, {-0.0f, 0, 0}, {2, 2, 2}), 1u);
  EXPECT_EQ(Bits(ReadFloat(kOutT)), Bits(t));
  EXPECT_EQ(ReadU32(kOutPoint), 0x80000000u);
  EXPECT_EQ(Bits(ReadFloat(kOutPoint + 4)), Bits(Fused(dy, t, sy)));
  EXPECT_EQ(ReadVec(kOutNormal), PlantedNormal(0));
}

}  // namespace
}  // namespace tavo::render::collision::test
