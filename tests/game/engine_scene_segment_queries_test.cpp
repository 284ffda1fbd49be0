// The segment queries over a planted scene of 300 nodes against exhaustive answers (every node's
// mesh tested, no volume pruning), and their rules one by one.
#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "engine/scene/scene_queries_api.h"
#include "engine_scene_query_fixture.h"
#include "motion/animation/animation_api.h"

namespace tavo::engine::scene::test {
namespace {

const std::vector<Triangle> kWall = {{{{0, -2, -2}, {0, 2, -2}, {0, 2, 2}}},
                                     {{{0, -2, -2}, {0, 2, 2}, {0, -2, 2}}}};
const TransformValue kIdentity = MakeTransform(1, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0},
                                               {1, 1, 1, 1});
TransformValue At(Vec t) { return MakeTransform(2, {1, 0, 0, 0, 1, 0, 0, 0, 1}, t, {1, 1, 1, 1}); }

struct Planted {
  uint32_t node;
  int parent;
  uint32_t kind;
  uint32_t mesh;
  uint32_t flags;
  std::vector<int> children;
};

class SegmentQueryTest : public QueryTest {
 protected:
  // A scene of count nodes below a plain root (index 0): parents drawn among the earlier nodes,
  // owner kinds 8, 32, 2 (with meshes), 1 and 512 (without), translations along x from 0 to 100,
  // translation-only, rotated and scaled globals, enclosing sphere or box volumes (visual and
  // collision alike) and flag 0x200 on every node with a volume.
  void PlantScene(int count, uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> along(0.0f, 100.0f), across(-3.0f, 3.0f),
        corner(-2.0f, 2.0f), unit(0.0f, 1.0f);
    scene_.clear();
    scene_.push_back({PlantNode(1, 0, kIdentity, 0), -1, 1, 0, 0, {}});
    for (int i = 1; i < count; ++i) {
      const int parent = static_cast<int>(random() % static_cast<uint32_t>(i));
      const float pick = unit(random);
      const uint32_t kind = pick < 0.4f ? 8 : pick < 0.55f ? 32 : pick < 0.7f ? 2
                                                         : pick < 0.9f ? 1 : 512;
      uint32_t mesh = 0;
      if (kind == 8 || kind == 32 || kind == 2) {
        std::vector<Triangle> tris = kWall;
        tris.push_back({{{corner(random), corner(random), corner(random)},
                         {corner(random), corner(random), corner(random)},
                         {corner(random), corner(random), corner(random)}}});
        mesh = PlantMesh(tris, 0x100 + static_cast<uint32_t>(i));
      }
      const Vec t{along(random), across(random), across(random)};
      const float shape = unit(random);
      TransformValue global = At(t);
      uint32_t flags = kNodeFlagTranslationOnly;
      if (shape < 0.2f) {  // 90 degrees about x
        global = MakeTransform(5, {1, 0, 0, 0, 0, 1, 0, -1, 0}, t, {1, 1, 1, 1});
        flags = 0;
      } else if (shape < 0.35f) {  // the same with scale 2
        global = MakeTransform(6, {2, 0, 0, 0, 0, 2, 0, -2, 0}, t, {2, 2, 2, 1});
        flags = 0;
      } else if (shape < 0.45f) {  // 90 degrees about z
        global = MakeTransform(5, {0, 1, 0, -1, 0, 0, 0, 0, 1}, t, {1, 1, 1, 1});
        flags = 0;
      }
      if (mesh != 0) {
        flags |= kNodeFlagDescendHits | kNodeFlagDescendView;
        uint32_t volume;
        if (unit(random) < 0.5f) {
          flags |= kNodeFlagBoxVolumes;
          volume = PlantBox({-8.5f, -8.5f, -8.5f}, {8.5f, 8.5f, 8.5f});
        } else {
          volume = PlantSphere({0, 0, 0}, 4.0f);
        }
        scene_.push_back({0, parent, kind, mesh, flags, {}});
        scene_.back().node = PlantNode(kind, mesh, global, flags);
        PlantU32(scene_.back().node + kVisual, volume);
        PlantU32(scene_.back().node + kCollision, volume);
      } else {
        scene_.push_back({PlantNode(kind, 0, global, flags), parent, kind, 0, flags, {}});
      }
      Link(scene_[parent].node, scene_.back().node);
      scene_[parent].children.push_back(i);
    }
  }

  // Pre-order of the planted subtree of index, leaving out (as the hit collection does) the
  // subtrees of game-object nodes below it when objects is false.
  void PreOrder(int index, bool objects, bool top, std::vector<int>& out) const {
    if (!top && !objects && scene_[index].kind == 2) return;
    out.push_back(index);
    for (int c : scene_[index].children)
      PreOrder(c, objects, false, out);
  }

  // The node-space segment of a planted node into cells s and d, as the queries carry it.
  void ToNodeSpace(const Planted& p, Vec s, Vec d, uint32_t ns, uint32_t nd) {
    const uint32_t global = Global(p.node);
    if (p.flags & kNodeFlagTranslationOnly) {
      const Vec t = ReadVector(global + 52);
      PlantVector(ns, {s[0] - t[0], s[1] - t[1], s[2] - t[2]});
      PlantVector(nd, d);
      return;
    }
    if (inverse_ == 0) inverse_ = Allocate(84);
    const uint32_t inverse = inverse_;
    transform::InvertTransform(TransformPtr(inverse), TransformPtr(global));
    PlantVector(ns, s);
    PlantVector(nd, d);
    transform::TransformPoint(Vec3Ptr(ns), TransformPtr(inverse), Vec3Ptr(ns));
    transform::TransformDirection(Vec3Ptr(nd), TransformPtr(inverse), Vec3Ptr(nd));
  }

  struct Nearest {
    uint32_t count = 0, node = 0, mesh = 0;
    std::vector<uint8_t> hits;
    Vec direction{};
  };
  // Every mesh of the subtree tested in pre-order with the segment shortened after each accepted
  // hit; a hit is accepted first, or when strictly nearer.
  Nearest BruteNearest(int root, Vec s, Vec d) {
    Nearest best;
    best.direction = d;
    std::vector<int> order;
    PreOrder(root, true, true, order);
    if (cells_of_brute_ == 0) cells_of_brute_ = Allocate(112);
    const uint32_t ns = cells_of_brute_, nd = ns + 16, list = ns + 32;
    for (int i : order) {
      const Planted& p = scene_[i];
      if (p.mesh == 0 || p.kind == 512 || p.kind == 1) continue;
      ToNodeSpace(p, s, best.direction, ns, nd);
      if (MeshHits(ns, nd, p.mesh, list, Global(p.node)) == 0) continue;
      const float distance = ReadFloat(list + 20);
      if (best.count == 0 || distance < best_distance_) {
        best.count = 1;
        best.node = p.node;
        best.mesh = p.mesh;
        best.hits = ReadBytes(list, 80);
        best_distance_ = distance;
        const Vec point = ReadVector(list + 8);
        best.direction = {point[0] - s[0], point[1] - s[1], point[2] - s[2]};
      }
    }
    return best;
  }

  // The meshes the hit collection finds below root, in visiting order, at most 50.
  std::vector<uint32_t> BruteCollect(int root, Vec s, Vec d) {
    std::vector<uint32_t> found;
    std::vector<int> order;
    PreOrder(root, false, true, order);
    if (cells_of_brute_ == 0) cells_of_brute_ = Allocate(112);
    const uint32_t ns = cells_of_brute_, nd = ns + 16, list = ns + 32;
    for (int i : order) {
      const Planted& p = scene_[i];
      if (p.mesh == 0 || p.kind == 8 || p.kind == 16 || p.kind == 512 || p.kind == 1) continue;
      ToNodeSpace(p, s, d, ns, nd);
      if (MeshHits(ns, nd, p.mesh, list, Global(p.node)) != 0 && found.size() < 50)
        found.push_back(p.mesh);
    }
    return found;
  }

  std::vector<std::pair<Vec, Vec>> Segments(uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> across(-4.0f, 4.0f), inside(0.0f, 100.0f);
    std::vector<std::pair<Vec, Vec>> out;
    for (int k = 0; k < 40; ++k)  // along the scene
      out.push_back({{-10.0f, across(random), across(random)},
                     {120.0f, across(random), across(random)}});
    for (int k = 0; k < 20; ++k)  // short ones inside it
      out.push_back({{inside(random), across(random), across(random)},
                     {10.0f * across(random), across(random), across(random)}});
    return out;
  }

  // A wall below the planted node of index parent, at the translation.
  void AddWall(int parent, Vec t) {
    const uint32_t mesh = PlantMesh(kWall);
    const uint32_t flags = kNodeFlagTranslationOnly | kNodeFlagDescendHits | kNodeFlagDescendView;
    scene_.push_back({PlantNode(32, mesh, At(t), flags), parent, 32, mesh, flags, {}});
    Link(scene_[parent].node, scene_.back().node);
    scene_[parent].children.push_back(static_cast<int>(scene_.size()) - 1);
  }

  std::vector<Planted> scene_;
  float best_distance_ = 0.0f;
  uint32_t inverse_ = 0;
  uint32_t cells_of_brute_ = 0;
};

TEST_F(SegmentQueryTest, NearestHitOverThreeHundredNodesMatchesTheExhaustiveAnswerBitForBit) {
  PlantScene(300, 7);
  const uint32_t start = Allocate(12), direction = Allocate(12), result = Allocate(92);
  int hits = 0;
  for (const auto& [s, d] : Segments(11)) {
    const Nearest expected = BruteNearest(0, s, d);
    PlantVector(start, s);
    PlantVector(direction, d);
    PlantBytes(result, std::vector<uint8_t>(92, 0xEE));
    const uint32_t depth = ReadU32(kStackDepth);
    const uint32_t found = kFindNearestSegmentHit(Vec3Ptr(start), Vec3Ptr(direction),
                                                  N(scene_[0].node), NearestHitPtr(result));
    ASSERT_EQ(found, expected.count);
    EXPECT_EQ(ReadU32(kStackDepth), depth);
    for (int c = 0; c < 3; ++c)
      EXPECT_EQ(Bits(ReadFloat(direction + 4 * c)), Bits(expected.direction[c]));
    if (found == 0) {
      EXPECT_EQ(ReadU32(result), 0xEEEEEEEEu);  // not written without a hit
      continue;
    }
    ++hits;
    EXPECT_EQ(ReadU32(result + 0), expected.node);
    EXPECT_EQ(ReadU32(result + 4), 0u);
    EXPECT_EQ(ReadU32(result + 8), expected.mesh);
    // The list's word, count and the hits it holds (the slots past the count are not written).
    const size_t used = 8 + 24 * static_cast<size_t>(ReadU16(result + 16));
    EXPECT_EQ(ReadBytes(result + 12, used),
              std::vector<uint8_t>(expected.hits.begin(), expected.hits.begin() + used));
  }
  EXPECT_GT(hits, 40);  // the scene is dense enough that most segments hit
}

TEST_F(SegmentQueryTest, CollectionAndFirstHitOverThreeHundredNodesMatchTheExhaustiveAnswer) {
  PlantScene(240, 5);
  for (int k = 0; k < 60; ++k)  // a row of walls along y = z = 0, more than 50 on one line
    AddWall(k % 2 == 0 ? 0 : static_cast<int>(scene_.size()) - 1, {1.5f * k, 0, 0});
  const uint32_t start = Allocate(12), direction = Allocate(12), out = Allocate(4 * 60),
                 count = Allocate(4);
  bool capped = false;
  std::vector<std::pair<Vec, Vec>> segments = Segments(13);
  segments.push_back({{-10.0f, 0.5f, 0.25f}, {120.0f, 0, 0}});
  for (const auto& [s, d] : segments) {
    const std::vector<uint32_t> expected = BruteCollect(0, s, d);
    capped = capped || expected.size() == 50;
    PlantVector(start, s);
    PlantVector(direction, d);
    PlantBytes(out, std::vector<uint8_t>(240, 0xEE));
    EXPECT_EQ(kCollectSegmentHitsInSubtree(Vec3Ptr(start), Vec3Ptr(direction), N(scene_[0].node),
                                           1, vdk::GuestPtr<vdk::be_u32>(out),
                                           vdk::GuestPtr<vdk::be_u16>(count)),
              3u);
    ASSERT_EQ(ReadU16(count), expected.size());
    for (size_t k = 0; k < expected.size(); ++k)
      EXPECT_EQ(ReadU32(out + 4 * static_cast<uint32_t>(k)), expected[k]) << k;
    EXPECT_EQ(ReadU32(out + 4 * static_cast<uint32_t>(expected.size())), 0xEEEEEEEEu);
    for (int c = 0; c < 3; ++c)  // never shortened
      EXPECT_EQ(Bits(ReadFloat(direction + 4 * c)), Bits(d[c]));

    const uint32_t first = kCollectSegmentHitsInSubtree(
        Vec3Ptr(start), Vec3Ptr(direction), N(scene_[0].node), 0,
        vdk::GuestPtr<vdk::be_u32>(out), vdk::GuestPtr<vdk::be_u16>(count));
    EXPECT_EQ(first, expected.empty() ? 0u : 1u);
    EXPECT_EQ(ReadU32(out), expected.empty() ? 0u : expected[0]);
    EXPECT_EQ(ReadU16(count), 0u);  // the root's own mesh is never hit: its count stays 0
    EXPECT_EQ(kSegmentHitsScene(Vec3Ptr(start), Vec3Ptr(direction), N(scene_[0].node)),
              expected.empty() ? 0u : 1u);
  }
  EXPECT_TRUE(capped);  // some segment meets more than 50 meshes
}

// ---- The nearest-hit rules ----------------------------------------------------------------------

class NearestRuleTest : public QueryTest {
 protected:
  uint32_t Find(uint32_t root, Vec s, Vec d) {
    start_ = PlantVec(s);
    direction_ = PlantVec(d);
    result_ = Allocate(92);
    return kFindNearestSegmentHit(Vec3Ptr(start_), Vec3Ptr(direction_), N(root),
                                  NearestHitPtr(result_));
  }
  uint32_t HitNode() const { return ReadU32(result_); }
  uint32_t start_ = 0, direction_ = 0, result_ = 0;
};

TEST_F(NearestRuleTest, TheNearerOfTwoMeshesWinsWhicheverIsVisitedFirstAndTiesKeepTheFirst) {
  const uint32_t root = PlantNode(1, 0, kIdentity, 0);
  const uint32_t far = PlantNode(32, PlantMesh(kWall), At({10, 0, 0}), kNodeFlagTranslationOnly);
  const uint32_t near = PlantNode(32, PlantMesh(kWall), At({5, 0, 0}), kNodeFlagTranslationOnly);
  const uint32_t tie = PlantNode(32, PlantMesh(kWall), At({5, 0, 0}), kNodeFlagTranslationOnly);
  Link(root, far);
  Link(root, near);
  Link(root, tie);
  ASSERT_EQ(Find(root, {0, 0.5f, 0.5f}, {20, 0, 0}), 1u);
  EXPECT_EQ(HitNode(), near);
  EXPECT_EQ(ReadFloat(result_ + 32), 5.0f);
  EXPECT_EQ(ReadVector(direction_), (Vec{5, 0, 0}));  // ends at the hit
}

// A chain deeper than the 50-slot transform stack: the nodes the full stack refuses are left
// out (their hits could not be measured through their transforms) and the walk pops only what
// it pushed, so the caller's stack is as it was.
TEST_F(NearestRuleTest, AChainDeeperThanTheTransformStackLeavesTheStackAsItWas) {
  struct Case {
    uint32_t wall_depth;  // of the one node with a mesh, the root at 1
    uint32_t found;
  } cases[] = {{10, 1}, {48, 1}, {49, 0}, {70, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wall_depth);
    const uint32_t root = PlantNode(1, 0, kIdentity, 0);
    uint32_t parent = root, wall = 0;
    for (uint32_t level = 2; level <= 80; ++level) {
      const bool here = level == c.wall_depth;
      const uint32_t node = here ? PlantNode(32, PlantMesh(kWall), At({5, 0, 0}),
                                             kNodeFlagTranslationOnly)
                                 : PlantNode(1, 0, kIdentity, 0);
      if (here) wall = node;
      Link(parent, node);
      parent = node;
    }
    const uint32_t depth = ReadU32(kStackDepth);
    EXPECT_EQ(Find(root, {0, 0.5f, 0.5f}, {20, 0, 0}), c.found);
    EXPECT_EQ(ReadU32(kStackDepth), depth);
    if (c.found) { EXPECT_EQ(HitNode(), wall); }
  }
}

TEST_F(NearestRuleTest, SkippedNodesExcludedNodesAndTheDescendFlag) {
  struct Case {
    const char* name;
    uint32_t kind, flags, mask;
    uint8_t include_hidden;
    uint32_t parent_volume;  // 0: none; 1: a sphere the segment misses
    bool child_hit;
  };
  const Case cases[] = {
      {"plain", 1, 0, 0, 0, 0, true},
      {"flag 0x1 hides the subtree", 1, 0x1, 0, 0, 0, false},
      {"unless the include byte is 1", 1, 0x1, 0, 1, 0, true},
      {"the mask excludes a plain node", 1, 0x80, 0x80, 0, 0, false},
      {"but never a game object", 2, 0x80, 0x80, 0, 0, true},
      {"a missed volume stops the walk", 1, 0, 0, 0, 1, false},
      {"unless flag 0x200 is set", 1, 0x200, 0, 0, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const uint32_t parent = PlantNode(c.kind, 0, kIdentity, c.flags);
    if (c.parent_volume) PlantU32(parent + kCollision, PlantSphere({0, 50, 0}, 1.0f));
    const uint32_t child = PlantNode(32, PlantMesh(kWall), At({5, 0, 0}), kNodeFlagTranslationOnly);
    Link(parent, child);
    PlantU32(kExclusionMask, c.mask);
    PlantU8(kIncludeHidden, c.include_hidden);
    EXPECT_EQ(Find(parent, {0, 0, 0}, {10, 0.5f, 0.5f}), c.child_hit ? 1u : 0u);
    if (c.child_hit) { EXPECT_EQ(HitNode(), child); }
  }
}

TEST_F(NearestRuleTest, ABoxVolumeOfARotatedNodeMovesByTheTranslationOnly) {
  // The node turns 90 degrees about z; its box [1, 2] x [-1, 1] x [-1, 1] stays axis-aligned at
  // the translation (10, 0, 0): the segment along x through (11.5, 0, 0) meets it, one through
  // the rotated place (10, 1.5, 0) does not.
  for (const bool through_box : {true, false}) {
    const uint32_t node = PlantNode(1, 0, MakeTransform(5, {0, 1, 0, -1, 0, 0, 0, 0, 1},
                                                        {10, 0, 0}, {1, 1, 1, 1}),
                                    kNodeFlagBoxVolumes);
    PlantU32(node + kCollision, PlantBox({1, -1, -1}, {2, 1, 1}));
    const uint32_t child = PlantNode(32, PlantMesh(kWall), At({50, 0, 0}), kNodeFlagTranslationOnly);
    Link(node, child);
    const Vec s = through_box ? Vec{11.5f, 0.5f, 0} : Vec{10, 1.5f, 0};
    EXPECT_EQ(Find(node, s, {60, 0, 0}), through_box ? 1u : 0u);
  }
}

TEST_F(NearestRuleTest, ModelNodesAndGameObjectsGiveTheirMeshesOtherKindsNone) {
  const Triangle wall0 = kWall[0];
  struct Case {
    uint32_t kind;
    bool hit;
  } cases[] = {{8, true}, {16, true}, {32, true}, {64, true}, {2, true},
               {512, false}, {1024, false}, {1, false}, {4, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    channels_.clear();
    const uint32_t node = PlantNode(c.kind, PlantMesh({wall0}), At({5, 0, 0}),
                                    kNodeFlagTranslationOnly);
    EXPECT_EQ(Find(node, {0, 1, -1}, {10, 0, 0}), c.hit ? 1u : 0u);
    if (c.kind == 2) { EXPECT_EQ(channels_, std::vector<uint32_t>{3}); }
  }
}

// ---- The hit's normal and material --------------------------------------------------------------

class SegmentTraceTest : public QueryTest {
 protected:
  void SetUp() override {
    QueryTest::SetUp();
    point_ = Allocate(12);
    normal_ = Allocate(12);
    node_ = Allocate(4);
    material_ = Allocate(4);
    PlantU32(material_, 0x5EED);
  }
  uint32_t Trace(uint32_t root, Vec s, Vec d, bool material = true) {
    return kTraceSceneSegment(Vec3Ptr(PlantVec(s)), Vec3Ptr(PlantVec(d)), N(root), Vec3Ptr(point_),
                              Vec3Ptr(normal_), vdk::GuestPtr<vdk::be_u32>(node_),
                              vdk::GuestPtr<vdk::be_u32>(material ? material_ : 0));
  }
  uint32_t point_ = 0, normal_ = 0, node_ = 0, material_ = 0;
};

TEST_F(SegmentTraceTest, ATriangleHitGivesTheWorldFaceNormalMadeUnitAndThePartMaterial) {
  const uint32_t mesh = PlantMesh({kWall[0]}, 0xABCD);
  const uint32_t normals = Allocate(12);
  PlantVector(normals, {-3, 0, 0});
  PlantU32(ReadU32(ReadU32(mesh + 16)) + 8, normals);
  // Turned 90 degrees about z: node x becomes world y.
  const uint32_t node = PlantNode(32, mesh, MakeTransform(5, {0, 1, 0, -1, 0, 0, 0, 0, 1},
                                                          {0, 5, 0}, {1, 1, 1, 1}), 0);
  ASSERT_EQ(Trace(node, {-1, 0, -1}, {0, 10, 0}), 1u);
  EXPECT_EQ(ReadU32(node_), node);
  EXPECT_EQ(ReadVector(point_), (Vec{-1, 5, -1}));
  EXPECT_EQ(ReadVector(normal_), (Vec{0, -1, 0}));
  EXPECT_EQ(ReadU32(material_), 0xABCDu);
}

TEST_F(SegmentTraceTest, WithoutAMaterialCellNoMaterialIsLookedUpAndAnEmptyPartKeepsTheOldValue) {
  const uint32_t mesh = PlantMesh({kWall[0]}, 0xABCD);
  const uint32_t node = PlantNode(32, mesh, At({5, 0, 0}), kNodeFlagTranslationOnly);
  ASSERT_EQ(Trace(node, {0, 1, -1}, {10, 0, 0}, false), 1u);
  EXPECT_EQ(ReadU32(material_), 0x5EEDu);
  EXPECT_EQ(ReadVector(normal_), (Vec{0, 0, 0}));  // a part without face normals
  PlantU32(ReadU32(ReadU32(mesh + 16)), 0);  // the part's first word
  ASSERT_EQ(Trace(node, {0, 1, -1}, {10, 0, 0}), 1u);
  EXPECT_EQ(ReadU32(material_), 0x5EEDu);
}

TEST_F(SegmentTraceTest, AZeroLengthFaceNormalGivesTheZeroVectorNotADivisionByZero) {
  const uint32_t mesh = PlantMesh({kWall[0]});
  PlantU32(ReadU32(ReadU32(mesh + 16)) + 8, PlantVec({0, 0, 0}));
  const uint32_t node = PlantNode(32, mesh, At({5, 0, 0}), kNodeFlagTranslationOnly);
  ASSERT_EQ(Trace(node, {0, 1, -1}, {10, 0, 0}), 1u);
  for (int c = 0; c < 3; ++c)
    EXPECT_EQ(ReadU32(normal_ + 4 * c), 0u);  // +0.0, not a NaN
}

// The hit's part is a sphere part: the normal points from the element's centre vertex (carried to
// world space) to the hit point. The stand-in mesh test reports part 0 element 0; the mesh's part
// 0 is replaced after the hit by planting a double that reports the sphere part instead.
class SpherePartTraceTest : public SegmentTraceTest {
 protected:
  // A mesh with a triangle part 0 and a sphere part 1 (one element, centre vertex 0).
  uint32_t PlantMixedMesh() {
    const uint32_t mesh = PlantMesh({kWall[0]});
    const uint32_t kinds = Allocate(8), parts = Allocate(16);
    PlantU16(kinds, 1);
    PlantU16(kinds + 2, 7);
    PlantU32(parts, ReadU32(ReadU32(mesh + 16)));
    const uint32_t sphere_part = Allocate(8), element = Allocate(12);
    PlantU32(sphere_part, element);
    PlantU16(sphere_part + 4, 1);
    PlantU16(element + 8, 0);  // centre: vertex 0 = (0, -2, -2)
    PlantU32(parts + 4, sphere_part);
    PlantU32(mesh + 12, kinds);
    PlantU32(mesh + 16, parts);
    PlantU16(mesh + 2, 2);
    return mesh;
  }
  // The mesh test reports the hit on the given part and element.
  void ReportHitOn(uint16_t part, uint16_t element) {
    RegisterDouble(kSegmentHitsMesh, [this, part, element](uint32_t s, uint32_t d, uint32_t mesh,
                                                          uint32_t list) {
      const uint32_t r = MeshHits(s, d, mesh, list,
                                  ReadU32(kCurrentScene));
      PlantU16(list + 24, part);
      PlantU16(list + 26, element);
      return r;
    });
  }
};

TEST_F(SpherePartTraceTest, ASpherePartHitPointsAwayFromItsCentreVertex) {
  const uint32_t mesh = PlantMixedMesh();
  const uint32_t node = PlantNode(32, mesh, At({5, 0, 0}), kNodeFlagTranslationOnly);
  ReportHitOn(1, 0);
  ASSERT_EQ(Trace(node, {0, 1, -1}, {10, 0, 0}), 1u);
  // Hit (5, 1, -1), centre (5, -2, -2): (0, 3, 1) / sqrt(10).
  const float scale = 1.0f / std::sqrt(10.0f);
  EXPECT_EQ(ReadVector(normal_), (Vec{0, 3 * scale, 1 * scale}));
}

TEST_F(SpherePartTraceTest, IndicesTheMeshDoesNotHoldGiveTheZeroNormalAndNoMaterial) {
  // Each case plants, just past the mesh's arrays, what an unchecked read would take for a sphere
  // part with an element whose centre is a vertex: the normal would not be zero.
  struct Case {
    const char* name;
    uint16_t part, element, part_count, element_count, vertex_count;
  } cases[] = {
      {"part past the part count", 2, 0, 2, 1, 3},
      {"element past the element count", 1, 1, 2, 1, 3},
      {"centre vertex past the vertex count", 1, 0, 2, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const uint32_t mesh = PlantMixedMesh();
    // A third part kind and record past the part count; a second element past the element count.
    const uint32_t kinds = ReadU32(mesh + 12), parts = ReadU32(mesh + 16);
    PlantU16(kinds + 4, 7);
    PlantU32(parts + 8, ReadU32(parts + 4));
    const uint32_t elements = Allocate(24);
    PlantU16(elements + 8, 0);
    PlantU16(elements + 20, 0);
    PlantU32(ReadU32(parts + 4), elements);
    PlantU16(ReadU32(parts + 4) + 4, c.element_count);
    PlantU16(mesh + 2, c.part_count);
    PlantU16(mesh + 0, c.vertex_count);
    PlantU32(material_, 0x5EED);
    const uint32_t node = PlantNode(32, mesh, At({5, 0, 0}), kNodeFlagTranslationOnly);
    ReportHitOn(c.part, c.element);
    ASSERT_EQ(Trace(node, {0, 1, -1}, {10, 0, 0}), 1u);
    EXPECT_EQ(ReadVector(normal_), (Vec{0, 0, 0}));
    if (c.part >= c.part_count) { EXPECT_EQ(ReadU32(material_), 0x5EEDu); }
  }
}

// ---- The hit collection's rules -----------------------------------------------------------------

class CollectRuleTest : public QueryTest {
 protected:
  uint32_t Collect(uint32_t root, uint8_t mode, Vec s = {0, 1, -1}, Vec d = {100, 0, 0}) {
    out_ = Allocate(4 * 50);
    count_ = Allocate(4);
    PlantU16(count_, 0xEEEE);
    return kCollectSegmentHitsInSubtree(Vec3Ptr(PlantVec(s)), Vec3Ptr(PlantVec(d)), N(root), mode,
                                        vdk::GuestPtr<vdk::be_u32>(out_),
                                        vdk::GuestPtr<vdk::be_u16>(count_));
  }
  uint32_t out_ = 0, count_ = 0;
};

TEST_F(CollectRuleTest, AGameObjectRootIsTestedButGameObjectsBelowAndModelNodesNever) {
  const uint32_t root_mesh = PlantMesh({kWall[0]});
  const uint32_t root = PlantNode(2, root_mesh, At({5, 0, 0}), kNodeFlagTranslationOnly);
  const uint32_t model = PlantNode(8, PlantMesh({kWall[0]}), At({10, 0, 0}),
                                   kNodeFlagTranslationOnly);
  const uint32_t below_model_mesh = PlantMesh({kWall[0]});
  const uint32_t below_model = PlantNode(32, below_model_mesh, At({15, 0, 0}),
                                         kNodeFlagTranslationOnly);
  const uint32_t object = PlantNode(2, PlantMesh({kWall[0]}), At({20, 0, 0}),
                                    kNodeFlagTranslationOnly);
  const uint32_t below_object = PlantNode(32, PlantMesh({kWall[0]}), At({25, 0, 0}),
                                          kNodeFlagTranslationOnly);
  Link(root, model);
  Link(model, below_model);
  Link(root, object);
  Link(object, below_object);
  EXPECT_EQ(Collect(root, 1), 3u);
  ASSERT_EQ(ReadU16(count_), 2u);
  EXPECT_EQ(ReadU32(out_), root_mesh);
  EXPECT_EQ(ReadU32(out_ + 4), below_model_mesh);
}

TEST_F(CollectRuleTest, FirstHitAnswersAndTheLeftOutRoot) {
  const uint32_t mesh = PlantMesh({kWall[0]});
  {
    SCOPED_TRACE("the mesh test hits the root");
    const uint32_t root = PlantNode(32, mesh, At({5, 0, 0}), kNodeFlagTranslationOnly);
    EXPECT_EQ(Collect(root, 0), 1u);
    EXPECT_EQ(ReadU32(out_), mesh);
    EXPECT_EQ(ReadU16(count_), 1u);
  }
  {
    SCOPED_TRACE("only the second test hits");
    const uint32_t root = PlantNode(32, mesh, At({5, 0, 0}), kNodeFlagTranslationOnly);
    parts_hits_[mesh] = 1;
    EXPECT_EQ(Collect(root, 0, {0, 50, 0}), 2u);
    EXPECT_EQ(ReadU32(out_), mesh);
    parts_hits_.clear();
  }
  {
    SCOPED_TRACE("nothing: out word and count 0");
    const uint32_t root = PlantNode(32, mesh, At({5, 0, 0}), kNodeFlagTranslationOnly);
    PlantU32(out_, 0xEEEEEEEE);
    EXPECT_EQ(Collect(root, 0, {0, 50, 0}), 0u);
    EXPECT_EQ(ReadU32(out_), 0u);
    EXPECT_EQ(ReadU16(count_), 0u);
  }
  {
    SCOPED_TRACE("flags 0x1 and 0x2 leave the root out in both modes");
    const uint32_t root = PlantNode(32, mesh, At({5, 0, 0}), kNodeFlagTranslationOnly | 0x3);
    EXPECT_EQ(Collect(root, 0), 0u);
    EXPECT_EQ(Collect(root, 1), 0u);
    EXPECT_EQ(ReadU16(count_), 0u);
  }
  {
    SCOPED_TRACE("flag 0x1 alone does not");
    const uint32_t root = PlantNode(32, mesh, At({5, 0, 0}), kNodeFlagTranslationOnly | 0x1);
    EXPECT_EQ(Collect(root, 1), 3u);
    EXPECT_EQ(ReadU16(count_), 1u);
  }
}

// ---- Line of sight --------------------------------------------------------------------------------

class LineOfSightTest : public QueryTest {
 protected:
  // The view slot object chain to root R and R's list of further roots.
  void PlantView(uint32_t root, const std::vector<uint32_t>& roots, bool self_linked_first) {
    const uint32_t object = Allocate(8), first = Allocate(36), second = Allocate(4);
    PlantU32(object + 4, first);
    PlantU32(first + 32, second);
    PlantU32(second, root);
    const uint32_t holder = Allocate(40);
    PlantU32(root + kOwner, holder);
    uint32_t link = holder + 36, first_element = 0;
    for (size_t k = 0; k < roots.size(); ++k) {
      const uint32_t element = Allocate(12);
      if (k == 0) first_element = element;
      PlantU32(element + 4, roots[k]);
      PlantU32(link, element);
      link = element + 8;
    }
    if (self_linked_first) PlantU32(first_element + 8, first_element);
    PlantU8(kViewSlot, 2);
    RegisterDouble(motion::animation::kGetViewSlotObject, [object](uint32_t slot) {
      return slot == 2 ? object : 0u;
    });
  }
  uint32_t Blocked() {
    const uint32_t viewer = Allocate(84), target = Allocate(84);
    PlantTransform(viewer, At({0, -1, 1}));  // the inverse places the viewer at (0, 1, -1)
    PlantTransform(target, At({100, 1, -1}));
    return kSegmentBlockedInView(TransformPtr(viewer), TransformPtr(target));
  }
  uint32_t Wall(float x) {
    return PlantNode(32, PlantMesh({kWall[0]}), At({x, 0, 0}), kNodeFlagTranslationOnly);
  }
  uint32_t Empty() { return PlantNode(1, 0, kIdentity, 0); }
};

TEST_F(LineOfSightTest, AHitInTheRootOrAnyListedRootBlocksAndASelfLinkEndsTheList) {
  struct Case {
    const char* name;
    int wall_at;  // -1: none; 0: in R; 1, 2: in the listed roots
    bool self_linked_first;
    uint32_t expected;
  } cases[] = {
      {"nothing between", -1, false, 0},
      {"in R", 0, false, 1},
      {"in the second listed root", 2, false, 1},
      {"in the first, which links to itself", 1, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint32_t> roots(3);
    for (int k = 0; k < 3; ++k) {
      roots[k] = Empty();
      if (c.wall_at == k) Link(roots[k], Wall(10.0f + 10.0f * k));
    }
    PlantView(roots[0], {roots[1], roots[2]}, c.self_linked_first);
    EXPECT_EQ(Blocked(), c.expected);
  }
}

}  // namespace
}  // namespace tavo::engine::scene::test
