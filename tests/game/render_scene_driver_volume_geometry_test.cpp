// Volume geometry: boxes fitted to the meshes below volume nodes (unset corners only, world
// space, the mesh kinds, 0x8000 vertices), and the seams between linked volumes (coincident
// normals smoothed, deep level-of-detail vertices welded at the weld distance, 200 partners, a
// seam chain that loops).
#include <cmath>

#include "render_scene_driver_volume_fixture.h"

namespace tavo::render::scene_driver::test {
namespace {

// Exercises two operations on planted scene trees: fitting a volume's box to the meshes below it,
// and evening out the vertices that linked volumes share. The box tests start from a volume with
// unset corners, add mesh nodes under it, run the fit and read both corners back. The seam tests
// use two sibling volumes, link them, run the smoothing and read normals or positions from the
// meshes. Meshes, normals and links have to be planted before the call, since each result is read
// straight after it.
class BoundsFitTest : public VolumeTest {
 protected:
  void SetUp() override {
    VolumeTest::SetUp();
    root_ = PlantNode(0, 1, 0);
    // Both corners start as the unset constants, the only values the fit replaces. A test that
    // needs an authored corner overwrites it afterwards.
    node_ = PlantVolumeNode(root_, {kUnsetMin, kUnsetMin, kUnsetMin},
                            {kUnsetMax, kUnsetMax, kUnsetMax});
  }
  // Compares exactly, which works because the expected corners are small whole numbers or the
  // unset constants themselves.
  void ExpectBox(Vec lo, Vec hi) {
    const Vec a = ReadVec(VolumeOf(node_) + kMin), b = ReadVec(VolumeOf(node_) + kMax);
    EXPECT_EQ(a.x, lo.x);
    EXPECT_EQ(a.y, lo.y);
    EXPECT_EQ(a.z, lo.z);
    EXPECT_EQ(b.x, hi.x);
    EXPECT_EQ(b.y, hi.y);
    EXPECT_EQ(b.z, hi.z);
  }
  uint32_t root_ = 0, node_ = 0;
};

TEST_F(BoundsFitTest, UnsetBoxTakesTheMeshExtent) {
  PlantNode(node_, 1024, PlantMesh({{0, 0, 0}, {2, 4, 6}}));
  // Called on the parent, so this also covers finding the volume among the root's children; the
  // other tests fit the volume node directly.
  FitChildVolumeBounds(SceneNodePtr(root_));
  ExpectBox({0, 0, 0}, {2, 4, 6});
}

TEST_F(BoundsFitTest, AuthoredBoxIsKept) {
  PlantVec(VolumeOf(node_) + kMin, {1, 1, 1});
  PlantVec(VolumeOf(node_) + kMax, {2, 2, 2});
  PlantNode(node_, 1024, PlantMesh({{0, 0, 0}, {5, 5, 5}}));
  FitVolumeBounds(SceneNodePtr(node_));
  ExpectBox({1, 1, 1}, {2, 2, 2});
}

// Each corner is decided on its own: the mesh reaches down to 0, yet the authored minimum stays at
// 1, while the unset maximum becomes (5,6,7).
TEST_F(BoundsFitTest, OnlyTheUnsetMaximumIsReplaced) {
  PlantVec(VolumeOf(node_) + kMin, {1, 1, 1});
  PlantNode(node_, 1024, PlantMesh({{0, 0, 0}, {5, 6, 7}}));
  FitVolumeBounds(SceneNodePtr(node_));
  ExpectBox({1, 1, 1}, {5, 6, 7});
}

TEST_F(BoundsFitTest, NoGeometryKeepsTheUnsetConstants) {
  FitVolumeBounds(SceneNodePtr(node_));
  ExpectBox({kUnsetMin, kUnsetMin, kUnsetMin}, {kUnsetMax, kUnsetMax, kUnsetMax});
}

TEST_F(BoundsFitTest, MeshKindsByType) {
  // If this node counted, the minimum x would be -100 instead of 0.
  PlantNode(node_, 16, PlantMesh({{-100, 0, 0}}));  // not geometry
  // The three level-of-detail kinds each supply the extent of one axis: type 8 gives x = 1, type
  // 32 gives y = 2 and type 64 gives z = 3. A kind that was skipped would leave its axis at 0.
  PlantNode(node_, 8, PlantLodPayload(PlantMesh({{1, 0, 0}}), false));
  PlantNode(node_, 32, PlantLodPayload(PlantMesh({{0, 2, 0}}), true));
  PlantNode(node_, 64, PlantLodPayload(PlantMesh({{0, 0, 3}}), true));
  FitVolumeBounds(SceneNodePtr(node_));
  ExpectBox({0, 0, 0}, {1, 2, 3});
}

TEST_F(BoundsFitTest, VerticesInWorldSpace) {
  const uint32_t child = PlantNode(node_, 1024, PlantMesh({{0, 0, 0}, {1, 1, 1}}));
  // The mesh spans 0 to 1 in x, and the translation of 10 makes that 10 to 11; y and z do not
  // move.
  PlantU32(child + kGlobal, PlantTransform(2, {10, 0, 0}));
  FitVolumeBounds(SceneNodePtr(node_));
  ExpectBox({10, 0, 0}, {11, 1, 1});
}

// A vertex count of 0x8000 or more reads as negative: the mesh contributes nothing.
TEST_F(BoundsFitTest, MeshOf0x8000VerticesContributesNothing) {
  // Its one vertex lies at the origin, so reading even that vertex would pull the fitted minimum
  // from 3 down to 0.
  const uint32_t big = PlantMesh({{0, 0, 0}});
  PlantU16(big + kVertexCount, 0x8000);
  PlantNode(node_, 1024, big);
  // A second, valid mesh after the rejected one shows that the walk carries on with the next
  // sibling.
  const uint32_t ok = PlantMesh({{3, 3, 3}});
  PlantNode(node_, 1024, ok);
  FitVolumeBounds(SceneNodePtr(node_));
  ExpectBox({3, 3, 3}, {3, 3, 3});
}

TEST_F(BoundsFitTest, LargestPositiveCountIsWalkedWhole) {
  // 0x7FFF is 32767, the largest positive signed 16-bit count. Only the last vertex, index 0x7FFE,
  // stands out, so a walk that stopped one short would give a maximum of (1,1,1).
  std::vector<Vec> vertices(0x7FFF, Vec{1, 1, 1});
  vertices[0x7FFE] = {9, 8, 7};
  PlantNode(node_, 1024, PlantMesh(vertices));
  FitVolumeBounds(SceneNodePtr(node_));
  ExpectBox({1, 1, 1}, {9, 8, 7});
}

// ---- Seams -------------------------------------------------------------------------------------

class SeamTest : public VolumeTest {
 protected:
  void SetUp() override {
    VolumeTest::SetUp();
    root_ = PlantNode(0, 1, 0);
    a_ = PlantVolumeNode(root_, {0, 0, 0}, {1, 1, 1});
    b_ = PlantVolumeNode(root_, {0, 0, 0}, {1, 1, 1});
  }
  uint32_t root_ = 0, a_ = 0, b_ = 0;
};

// Allows the few units of rounding that EXPECT_FLOAT_EQ accepts, because smoothed normals have
// been through a square root and a division.
void ExpectNear(const Vec& v, const Vec& w) {
  EXPECT_FLOAT_EQ(v.x, w.x);
  EXPECT_FLOAT_EQ(v.y, w.y);
  EXPECT_FLOAT_EQ(v.z, w.z);
}

// Mesh A: triangle (0,0,0) (1,0,0) (0,1,0): normal (0,0,1). Mesh B: (0,0,0) (0,0,1) (1,0,0):
// (0,0,1) x (1,0,0) = (0,1,0). Their shared vertex 0 gets (0,1,1)/sqrt 2.
TEST_F(SeamTest, CoincidentPlainVerticesShareOneUnitNormal) {
  const uint32_t ma = PlantMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{{0, 1, 2}}});
  const uint32_t mb = PlantMesh({{0, 0, 0}, {0, 0, 1}, {1, 0, 0}}, {{{0, 1, 2}}});
  // The stored normals must differ, since a pair with equal normals is left alone.
  SetNormal(ma, 0, {0, 0, 1});
  SetNormal(mb, 0, {0, 1, 0});
  PlantNode(a_, 1024, ma);
  PlantNode(b_, 1024, mb);
  PlantSeams(a_, {b_});
  PlantU32(kScratch, 0);
  // Checks the triangle normal of B's vertex by itself first, so a wrong smoothed result can be
  // told apart from a wrong input to it.
  ComputeVertexNormal(Vec3Ptr(kScratch), 0, spatial::MeshPtr(mb));
  ExpectNear(ReadVec(kScratch), {0, 1, 0});
  SmoothVolumeSeams(SceneNodePtr(a_));
  const float h = 1.0f / std::sqrt(2.0f);
  ExpectNear(Normal(ma, 0), {0, h, h});
  ExpectNear(Normal(mb, 0), {0, h, h});
  // The other shared position (1,0,0) is vertex 1 of A and 2 of B, with equal (zero) normals.
  EXPECT_EQ(Normal(ma, 1).z, 0.0f);
}

TEST_F(SeamTest, IdenticalNormalsAreLeftAlone) {
  const uint32_t ma = PlantMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{{0, 1, 2}}});
  const uint32_t mb = PlantMesh({{0, 0, 0}}, {});
  // Smoothing would replace this with a unit normal built from A's triangle, (0,0,1). The length
  // of 0.5 surviving shows that the pair was neither recomputed nor normalised.
  SetNormal(ma, 0, {0.5f, 0, 0});
  SetNormal(mb, 0, {0.5f, 0, 0});
  PlantNode(a_, 1024, ma);
  PlantNode(b_, 1024, mb);
  PlantSeams(a_, {b_});
  SmoothVolumeSeams(SceneNodePtr(a_));
  EXPECT_EQ(Normal(ma, 0).x, 0.5f);
}

// Opposite triangle normals sum to zero: written unnormalised.
TEST_F(SeamTest, ZeroSumIsWrittenAsZero) {
  const uint32_t ma = PlantMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{{0, 1, 2}}});
  // The same corners as A in the opposite winding: A's triangle gives (0,0,1) and this one
  // (0,0,-1).
  const uint32_t mb = PlantMesh({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}, {{{0, 1, 2}}});
  // Makes the two stored normals differ, so the pair is not skipped as identical, and a missing
  // write would leave x at 1.
  SetNormal(ma, 0, {1, 0, 0});
  PlantNode(a_, 1024, ma);
  PlantNode(b_, 1024, mb);
  PlantSeams(a_, {b_});
  SmoothVolumeSeams(SceneNodePtr(a_));
  ExpectNear(Normal(ma, 0), {0, 0, 0});
  ExpectNear(Normal(mb, 0), {0, 0, 0});
}

// All three meshes have a vertex at the origin with a different normal, but one is plain, one deep
// and one shallow. If plain and deep were matched, both would end up as (0,1,1)/sqrt 2.
TEST_F(SeamTest, ClassesAreNotMixed) {
  const uint32_t plain = PlantMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{{0, 1, 2}}});
  const uint32_t deep = PlantMesh({{0, 0, 0}, {0, 0, 1}, {1, 0, 0}}, {{{0, 1, 2}}});
  const uint32_t shallow = PlantMesh({{0, 0, 0}, {0, 0, 1}, {1, 0, 0}}, {{{0, 1, 2}}});
  SetNormal(plain, 0, {0, 0, 1});
  SetNormal(deep, 0, {0, 1, 0});
  SetNormal(shallow, 0, {1, 0, 0});
  PlantNode(a_, 1024, plain);
  PlantNode(b_, 32, PlantLodPayload(deep, true));
  PlantNode(b_, 8, PlantLodPayload(shallow, false));
  PlantSeams(a_, {b_});
  SmoothVolumeSeams(SceneNodePtr(a_));
  ExpectNear(Normal(plain, 0), {0, 0, 1});
  ExpectNear(Normal(deep, 0), {0, 1, 0});
  ExpectNear(Normal(shallow, 0), {1, 0, 0});
}

// The weld distance is 1/64 (squared 1/4096, exact in single precision).
struct WeldCase {
  float x, y, z;  // A's vertex; B's is at the origin
  bool welded;
};

class WeldDistanceTest : public SeamTest, public ::testing::WithParamInterface<WeldCase> {};

TEST_P(WeldDistanceTest, WeldedOnlyStrictlyInside) {
  const WeldCase& c = GetParam();
  const uint32_t ma = PlantMesh({{c.x, c.y, c.z}});
  const uint32_t mb = PlantMesh({{0, 0, 0}});
  PlantNode(a_, 64, PlantLodPayload(ma, true));
  PlantNode(b_, 96, PlantLodPayload(mb, true));  // bit 32 and bit 64: deep too
  PlantSeams(a_, {b_});
  SmoothVolumeSeams(SceneNodePtr(a_));
  // A is the volume being smoothed, so its vertex moves onto the partner's, here the origin.
  const Vec moved = Position(ma, 0);
  EXPECT_EQ(moved.x, c.welded ? 0.0f : c.x);
  EXPECT_EQ(moved.y, c.welded ? 0.0f : c.y);
  EXPECT_EQ(moved.z, c.welded ? 0.0f : c.z);
}

// The closest float below the limit. Paired with exactly 1/64, it pins the comparison as strictly
// less than.
const float kJustBelowWeld = std::nextafter(1.0f / 64.0f, 0.0f);
// The two diagonal cases show that the straight-line distance counts, not each axis: 0.01 twice
// gives 0.0002, below 1/4096 (about 0.000244), while 0.012 twice gives 0.000288, above it, though
// 0.012 alone is less than 1/64.
INSTANTIATE_TEST_SUITE_P(
    Cases, WeldDistanceTest,
    ::testing::Values(WeldCase{kJustBelowWeld, 0, 0, true}, WeldCase{1.0f / 64, 0, 0, false},
                      WeldCase{0, 1.0f / 64, 0, false}, WeldCase{0, 0, kJustBelowWeld, true},
                      WeldCase{0.01f, 0.01f, 0, true}, WeldCase{0.012f, 0.012f, 0, false},
                      WeldCase{0, 0, 0.02f, false}));

// 200 partners within the weld distance: the vertex is moved onto each in turn (ending on the
// last), and only the first 199 share its normal.
TEST_F(SeamTest, TwoHundredPartnersMoveButOnly199Count) {
  const uint32_t ma = PlantMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{{0, 1, 2}}});
  PlantNode(a_, 32, PlantLodPayload(ma, true));
  std::vector<uint32_t> partners;
  for (int k = 0; k < 200; ++k) {
    // Cycles through 0, 0.001 and 0.002, all inside the weld distance. The last partner, k = 199,
    // has 0.001, which differs from both A's start and the 199th partner's 0, so the final
    // position tells which partner came last.
    const float x = 0.001f * static_cast<float>(k % 3);
    const uint32_t m = PlantMesh({{x, 0, 0}, {x, 0, 1}, {x + 1, 0, 0}}, {{{0, 1, 2}}});
    PlantNode(b_, 32, PlantLodPayload(m, true));
    partners.push_back(m);
  }
  PlantSeams(a_, {b_});
  SmoothVolumeSeams(SceneNodePtr(a_));
  EXPECT_EQ(Position(ma, 0).x, Position(partners.back(), 0).x);
  // A's triangle, from its moved corner (0.001,0,0): (0,0,0.999); 199 partner triangles (0,1,0).
  const float az = 1.0f - 0.001f;
  // A's share enters the sum at its raw length of 0.999, not as a unit vector: (0, 199, 0.999) is
  // normalised once at the end, giving a z of about 0.00502.
  const float len = std::sqrt(199.0f * 199.0f + az * az);
  const Vec expected{0, 199.0f / len, az / len};
  ExpectNear(Normal(ma, 0), expected);
  ExpectNear(Normal(partners[198], 0), expected);
  EXPECT_EQ(Normal(partners[199], 0).y, 0.0f);  // the 200th keeps its own
}

TEST_F(SeamTest, NoLinksChangesNothingAndSelfLinkEndsTheChain) {
  const uint32_t ma = PlantMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{{0, 1, 2}}});
  const uint32_t mb = PlantMesh({{0, 0, 0}, {0, 0, 1}, {1, 0, 0}}, {{{0, 1, 2}}});
  SetNormal(mb, 0, {0, 1, 0});
  PlantNode(a_, 1024, ma);
  PlantNode(b_, 1024, mb);
  SmoothVolumeSeams(SceneNodePtr(a_));
  ExpectNear(Normal(ma, 0), {0, 0, 0});
  const std::vector<uint32_t> links = PlantSeams(a_, {b_});
  // Offset 8 of a link holds the next link. This link still names b_, so visiting it would turn
  // A's normal into (0,1,1)/sqrt 2.
  PlantU32(links[0] + 8, links[0]);  // points to itself: not visited
  SmoothVolumeSeams(SceneNodePtr(a_));
  ExpectNear(Normal(ma, 0), {0, 0, 0});
}

// A chain that comes back to an earlier link ends there: each link is used once.
TEST_F(SeamTest, LoopingSeamChainEnds) {
  const uint32_t ma = PlantMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{{0, 1, 2}}});
  const uint32_t mb = PlantMesh({{0, 0, 0}, {0, 0, 1}, {1, 0, 0}}, {{{0, 1, 2}}});
  SetNormal(mb, 0, {0, 1, 0});
  PlantNode(a_, 1024, ma);
  PlantNode(b_, 1024, mb);
  const std::vector<uint32_t> links = PlantSeams(a_, {b_, root_});
  // The chain now runs first, second, first. Neither link points to itself, so a check for
  // self-links alone would not end it.
  PlantU32(links[1] + 8, links[0]);
  SmoothVolumeSeams(SceneNodePtr(a_));
  const float h = 1.0f / std::sqrt(2.0f);
  ExpectNear(Normal(ma, 0), {0, h, h});
}

TEST_F(SeamTest, ChildSmoothingVisitsEveryVolume) {
  const uint32_t ma = PlantMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{{0, 1, 2}}});
  const uint32_t mb = PlantMesh({{0, 0, 0}, {0, 0, 1}, {1, 0, 0}}, {{{0, 1, 2}}});
  SetNormal(mb, 0, {0, 1, 0});
  PlantNode(a_, 1024, ma);
  PlantNode(b_, 1024, mb);
  // The link belongs to the second child and a_ has none, so A's normal changes only if the pass
  // gets as far as b_.
  PlantSeams(b_, {a_});
  SmoothChildVolumeSeams(SceneNodePtr(root_));
  const float h = 1.0f / std::sqrt(2.0f);
  ExpectNear(Normal(ma, 0), {0, h, h});
}

}  // namespace
}  // namespace tavo::render::scene_driver::test
