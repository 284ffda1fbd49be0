// The surface geometry routines: the view transform reflected in a mirror's plane, the viewer's
// node placed at a position, and the height order of a window's corners.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "render_scene_driver_fixture.h"

namespace tavo::render::scene_driver::test {
namespace {

// Checks a view transform's reflection in a plane, the placing of a node under its parent and the
// height order of two vertices, with numbers small enough to follow by hand. The points and
// transforms are planted in guest memory, so the tests pass addresses and read the results back
// from them. SetUp also plants three float constants and a double that logs the attach call with
// the node's name.
class SurfaceGeometryTest : public SceneDriverTest {
 protected:
  void SetUp() override {
    SceneDriverTest::SetUp();
    PlantFloat(0x82005388, 1.0f);
    PlantFloat(0x8200538C, 2.0f);
    PlantFloat(0x82005390, 0.0f);
    RegisterDouble<void(uint32_t)>(0x8210EDE0, [this](uint32_t node) { Log("attach " + Name(node)); });
  }
  uint32_t Point(float x, float y, float z) {
    const uint32_t p = Alloc(12);
    PlantFloat(p, x);
    PlantFloat(p + 4, y);
    PlantFloat(p + 8, z);
    return p;
  }
  // Element i of the 4x4 matrix, which starts after the transform's kind word; elements 12 to 14
  // are the translation.
  float M(uint32_t t, int i) const { return ReadFloat(t + 4 + 4 * static_cast<uint32_t>(i)); }
};

TEST_F(SurfaceGeometryTest, AViewerInTheMirrorPlaneKeepsItsPositionAndTheNormalAxisIsNegated) {
  const uint32_t view = NewTransform(1);
  const uint32_t out = Point(9, 9, 9);
  // Source and result are the same transform, so the answer has to be right even when it
  // overwrites its own input.
  ReflectViewTransform(TransformPtr(view), TransformPtr(view), Vec3Ptr(out), Vec3Ptr(Point(0, 1, 0)),
                       Vec3Ptr(Point(4, 0, -2)));
  EXPECT_EQ(ReadFloat(out), 0.0f);
  EXPECT_EQ(ReadFloat(out + 4), 0.0f);
  EXPECT_EQ(ReadFloat(out + 8), 0.0f);
  const float want[16] = {1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(M(view, i) + 0.0f, want[i]) << i;
}

TEST_F(SurfaceGeometryTest, ACameraAboveTheMirrorIsReflectedBelowIt) {
  // The view transform of a camera at (0, 5, 0): the inverse of that placement.
  const uint32_t view = NewTransform(2, 0, -5, 0);
  const uint32_t result = NewTransform(1);
  const uint32_t out = Point(0, 0, 0);
  ReflectViewTransform(TransformPtr(view), TransformPtr(result), Vec3Ptr(out),
                       Vec3Ptr(Point(0, 1, 0)), Vec3Ptr(Point(0, 1, 0)));
  EXPECT_EQ(ReadFloat(out + 4), -3.0f) << "5 - 2 * (5 - 1)";
  EXPECT_EQ(M(result, 5), -1.0f);
  // The result maps a height y to -y - 3, so the reflected camera at y = -3 lands on 0.
  EXPECT_EQ(M(result, 13), -3.0f) << "the reflected camera, seen from itself";
  EXPECT_EQ(ReadU32(view), 2u) << "the source is left alone";
}

TEST_F(SurfaceGeometryTest, SetNodePositionMakesAnIdentityLocalATranslationUnderTheRoot) {
  const uint32_t parent = Alloc(128, "parent");
  // The parent's offset (1, 2, 3) plus the position (4, 5, 6) gives the global translation (5, 7,
  // 9) expected below.
  PlantU32(parent + kNodeGlobal, NewTransform(2, 1, 2, 3));
  const uint32_t node = Alloc(128, "viewer");
  PlantU32(node + kNodeParent, parent);
  const uint32_t local = NewTransform(1);
  PlantU32(node + kNodeLocal, local);
  const uint32_t global = NewTransform(1);
  PlantU32(node + kNodeGlobal, global);
  SetNodePosition(SceneNodePtr(node), 4, 5, 6);
  EXPECT_EQ(events_, std::vector<std::string>{"attach viewer"});
  EXPECT_EQ(ReadU32(local), 2u);
  EXPECT_EQ(M(local, 12), 4.0f);
  EXPECT_EQ(M(local, 15), 1.0f);
  EXPECT_EQ(M(global, 12), 5.0f);
  EXPECT_EQ(M(global, 13), 7.0f);
  EXPECT_EQ(M(global, 14), 9.0f);
}

TEST_F(SurfaceGeometryTest, HeightsCompareHighestFirstTruncatedTowardZero) {
  struct Case {
    float a, b;
    int32_t want;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The result is b's height minus a's, cut to an integer: 0 - 5.5 gives -5, and a gap of 0.9
  // either way counts as equal. Differences of 6e9 saturate at the int32 limits, and NaN gives the
  // lowest value.
  const Case cases[] = {{2.9f, 2.0f, 0},  {2.0f, 2.9f, 0},           {0.0f, 5.5f, 5},
                        {5.5f, 0.0f, -5}, {-3e9f, 3e9f, 2147483647}, {3e9f, -3e9f, INT32_MIN},
                        {nan, 1.0f, INT32_MIN}};
  for (const Case& c : cases) {
    EXPECT_EQ(CompareVertexHeight(Vec3Ptr(Point(0, 0, c.a)), Vec3Ptr(Point(0, 0, c.b))), c.want)
        << c.a << " " << c.b;
  }
}

}  // namespace
}  // namespace tavo::render::scene_driver::test
