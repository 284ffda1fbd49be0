// The relighting walk on planted scene trees: lights of a light group pushed by their flag, mesh
// nodes' vertex light sets built and refilled from the renderer's lighting (a double that writes
// the work buffer), tone-limited, saved, and the transform stack balanced.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/helpers/helpers_api.h"
#include "engine_helpers_fixture.h"
#include "support/log_capture.h"

namespace {

namespace helpers = tavo::engine::helpers;

// Node i sits at kNodes + 128 * i, so the snapshot of 3 * 128 bytes in the last test covers nodes
// 0 to 2 whole.
constexpr uint32_t kNodes = 0x82600000;  // 128 bytes each
// The tests carve this block up by fixed offsets: lights from +0, list cells at +0x800, the light
// group at +0x900, the mesh from +0x1000. A bigger plant must not run into its neighbour.
constexpr uint32_t kData = 0x82610000;
constexpr uint32_t kWorkBuffer = 0x82BA1E58;
// Counted in vertices of four floats each, so the buffer holds 40000 floats or 160000 bytes.
constexpr uint32_t kWorkCapacity = 10000;

// Each test plants nodes and a mesh, runs the walk from a root, then compares what the doubles
// recorded with the vertex light set the walk hung on the mesh's payload. The doubles stand at the
// addresses the walk calls and keep their records in the members below, in call order, so the
// vectors check order as well as content.
class MeshRelightingTest : public HelpersAllocTest {
 protected:
  void SetUp() override {
    HelpersAllocTest::SetUp();
    RegisterDouble<uint32_t()>(0x822F6830, [this] { return Push(); });     // PushTransformStack
    // Both push doubles go through Push(), so depth_ counts plain and node pushes together. The
    // node is recorded even when the push is refused.
    RegisterDouble<uint32_t(uint32_t)>(0x822F74B0, [this](uint32_t node) {  // PushNodeTransform
      node_pushes_.push_back(node);
      return Push();
    });
    // A pop without a matching push fails here at once; a push without a pop shows up as a depth_
    // above 0 after the walk.
    RegisterDouble<uint32_t()>(0x822F6888, [this] {  // PopTransformStack
      EXPECT_GT(depth_, 0);
      --depth_;
      return 1u;
    });
    RegisterDouble<void()>(0x822F73F8, [this] { ++stamps_; });
    RegisterDouble<void(uint8_t)>(0x821E0000, [this](uint8_t v) { slot_fills_.push_back(v); });
    RegisterDouble<void()>(0x821E0168, [this] { calls_.push_back("clear"); });
    // Lights are named by their offset from kData, so the third light, at 0x400, reads "push
    // 1024".
    RegisterDouble<void(uint32_t, uint32_t)>(0x821E0118, [this](uint32_t, uint32_t light) {
      calls_.push_back("push " + std::to_string(light - kData));
    });
    // Hands back the whole flag byte, not just bit 0. A light with 0x02 thus answers non-zero and
    // still must not be pushed.
    RegisterDouble<uint8_t(uint32_t)>(0x821E0830, [this](uint32_t light) {
      return ReadU8(light + 177);
    });
    RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
        0x821ED2C8, [this](uint32_t mesh, uint32_t buffer, uint32_t flag) {
          EXPECT_EQ(buffer, kWorkBuffer);
          lit_.push_back({mesh, flag});
          const auto it = lighting_.find(mesh);
          // A mesh without planted lighting leaves the work buffer untouched, so whatever an
          // earlier call wrote stays readable.
          if (it == lighting_.end()) return;
          for (size_t i = 0; i < it->second.size(); ++i)
            PlantFloat(buffer + 4 * static_cast<uint32_t>(i), it->second[i]);
        });
    RegisterDouble<void(uint32_t)>(0x821EFB50, [this](uint32_t mesh) { refreshed_.push_back(mesh); });
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(0x82232948, [this](uint32_t owner, uint32_t flag) {
      saved_.push_back({owner, flag});
      return 1u;
    });
  }

  // At the limit it answers 0 and leaves depth_ alone, as a refused push takes no slot and must
  // not be popped.
  uint32_t Push() {
    if (depth_ >= stack_limit_) return 0;
    ++depth_;
    return 1;
  }

  uint32_t Node(uint32_t i, uint32_t kind, uint32_t payload) {
    const uint32_t node = kNodes + 128 * i;
    PlantU32(node, kind);
    PlantU32(node + 4, payload);
    return node;
  }
  // The first child hangs on the parent at +8 and the rest are chained through +0x14 of each
  // child. As the link lives in the child, a node can stand in one list only.
  void Children(uint32_t parent, const std::vector<uint32_t>& children) {
    PlantU32(parent + 8, children.empty() ? 0 : children[0]);
    for (size_t i = 0; i < children.size(); ++i)
      PlantU32(children[i] + 0x14, i + 1 < children.size() ? children[i + 1] : 0);
  }
  // A mesh of levels with the vertex counts and tone-limit words; its node's payload.
  uint32_t Mesh(uint32_t at, const std::vector<std::pair<uint16_t, uint32_t>>& levels) {
    const uint32_t payload = at;
    const uint32_t mesh = at + 0x10;
    const uint32_t table = at + 0x20;
    const uint32_t values = at + 0x40;
    PlantU32(payload, mesh);
    // No light set yet: the walk has to build one and store its address here, where Level() looks
    // for it.
    PlantU32(payload + 4, 0);
    PlantU32(mesh, table);
    PlantU16(table + 4, static_cast<uint16_t>(levels.size()));
    PlantU32(table + 12, values);
    for (size_t d = 0; d < levels.size(); ++d) {
      const uint32_t level = at + 0x100 + 0x100 * static_cast<uint32_t>(d);
      PlantU32(values + 4 * static_cast<uint32_t>(d), level);
      PlantU16(level + 0x24, levels[d].first);
      PlantU32(level + 0x48, levels[d].second);
    }
    return payload;
  }
  // Must keep the same spacing as Mesh(), since its result is the key into lighting_ and the value
  // expected in lit_.
  uint32_t LevelMesh(uint32_t payload, uint32_t d) { return payload + 0x100 + 0x100 * d; }
  // The set holds a level count at +0 and at +4 a pointer to 12-byte records: vertex count, colour
  // pointer, intensity pointer. Valid only once a walk has built the set.
  uint32_t Level(uint32_t payload, uint32_t d) { return ReadU32(ReadU32(payload + 4) + 4) + 12 * d; }
  // Four signed 16-bit values per vertex, with 256 standing for 1.0. Element 4 * v is the first
  // component of vertex v.
  int16_t Colour(uint32_t payload, uint32_t d, uint32_t i) {
    return static_cast<int16_t>(ReadU16(ReadU32(Level(payload, d) + 4) + 2 * i));
  }
  // One float per vertex, so i is a vertex number here and not an element number as in Colour().
  float Intensity(uint32_t payload, uint32_t d, uint32_t i) {
    return ReadFloat(ReadU32(Level(payload, d) + 8) + 4 * i);
  }

  int depth_ = 0;
  int stack_limit_ = 50;
  int stamps_ = 0;
  std::vector<uint32_t> node_pushes_;
  std::vector<uint8_t> slot_fills_;
  std::vector<std::string> calls_;
  std::vector<std::pair<uint32_t, uint32_t>> lit_;
  std::vector<uint32_t> refreshed_;
  std::vector<std::pair<uint32_t, uint32_t>> saved_;
  // Keyed by level mesh address, four floats per vertex.
  std::map<uint32_t, std::vector<float>> lighting_;
};

TEST_F(MeshRelightingTest, ALightGroupsMeshesAreBuiltRefilledAndToneLimited) {
  // Three lights; the second has bit 0 of its flag byte clear.
  const uint32_t cells = kData + 0x800;
  for (uint32_t i = 0; i < 3; ++i) {
    const uint32_t light = kData + 0x200 * i;
    PlantU8(light + 177, i == 1 ? 0x02 : 0x03);
    PlantU32(cells + 8 * i, light);
    // The third cell ends the list with 0, in step with the count of 3 planted in the group.
    PlantU32(cells + 8 * i + 4, i < 2 ? cells + 8 * (i + 1) : 0);
  }
  const uint32_t group = kData + 0x900;
  PlantU32(group + 0x0C, cells);
  PlantU16(group + 0x16, 3);
  const uint32_t payload = Mesh(kData + 0x1000, {{2, 0}, {3, 1}});
  const uint32_t root = Node(0, 0, 0);
  const uint32_t lights = Node(1, 4, group);
  const uint32_t mesh = Node(2, 0x40, payload);
  Children(root, {lights});
  Children(lights, {mesh});
  // Level 1's lighting; level 0's leaves the buffer as it is.
  lighting_[LevelMesh(payload, 1)] = {3, 1, 1, 0, 0.5f, 0.5f, 0.5f, 0.25f, -1, 2, 0.25f, 1};

  helpers::kRelightSceneTree(root, 1);

  EXPECT_EQ(depth_, 0);
  EXPECT_EQ(stamps_, 2);  // the root's call and the light group's
  EXPECT_EQ(slot_fills_, (std::vector<uint8_t>{1, 1}));
  // Light 1, at offset 512, is missing because bit 0 of its 0x02 is clear.
  EXPECT_EQ(calls_, (std::vector<std::string>{"clear", "push 0", "push 1024"}));
  EXPECT_EQ(node_pushes_, (std::vector<uint32_t>{root, lights, mesh}));
  // Level 0 is lit before level 1, yet its colours below are level 1's input times 256 (3 becomes
  // 768). Its copy is therefore taken after both lighting calls.
  EXPECT_EQ(lit_, (std::vector<std::pair<uint32_t, uint32_t>>{{LevelMesh(payload, 0), 1},
                                                              {LevelMesh(payload, 1), 1}}));
  EXPECT_EQ(refreshed_, (std::vector<uint32_t>{LevelMesh(payload, 0), LevelMesh(payload, 1)}));
  EXPECT_EQ(saved_, (std::vector<std::pair<uint32_t, uint32_t>>{{payload, 0}, {payload, 0}}));

  const uint32_t set = ReadU32(payload + 4);
  ASSERT_NE(set, 0u);
  EXPECT_EQ(ReadU16(set), 2);
  EXPECT_EQ(ReadU16(Level(payload, 0)), 2);
  EXPECT_EQ(ReadU16(Level(payload, 1)), 3);
  // Level 0 has no tone limit: it takes the work buffer as level 1's lighting left it.
  const std::vector<int16_t> level0 = {768, 256, 256, 0, 128, 128, 128, 64};
  for (uint32_t i = 0; i < 8; ++i)
    EXPECT_EQ(Colour(payload, 0, i), level0[i]) << i;
  // Without a tone limit the intensity stays at 0.5, the start value that the large-level test
  // also finds in its unlit vertices.
  EXPECT_EQ(Intensity(payload, 0, 0), 0.5f);
  EXPECT_EQ(Intensity(payload, 0, 1), 0.5f);
  // Level 1, tone-limited: (3, 1, 1) scaled to (1.5, 0.5, 0.5) with intensity 0.75; (0.5, 0.5,
  // 0.5) kept with 0.25; (-1, 2, 0.25) floored to (0, 2, 0.25), lightness 1.0 kept, 0.5.
  const std::vector<int16_t> level1 = {384, 128, 128, 0, 128, 128, 128, 64, 0, 512, 64, 256};
  for (uint32_t i = 0; i < 12; ++i)
    EXPECT_EQ(Colour(payload, 1, i), level1[i]) << i;
  EXPECT_EQ(Intensity(payload, 1, 0), 0.75f);
  EXPECT_EQ(Intensity(payload, 1, 1), 0.25f);
  EXPECT_EQ(Intensity(payload, 1, 2), 0.5f);
}

TEST_F(MeshRelightingTest, AnEmptyLightGroupStillRelightsItsChildrenAndAPlainNodeRecurses) {
  const uint32_t group = kData + 0x900;
  // The count decides, not the list head: with 0 here, the cell pointer planted next must not be
  // followed.
  PlantU16(group + 0x16, 0);
  PlantU32(group + 0x0C, kData);  // a cell the count says is not there
  const uint32_t payload = Mesh(kData + 0x1000, {{1, 0}});
  const uint32_t root = Node(0, 0, 0);
  const uint32_t middle = Node(1, 0, 0);
  const uint32_t lights = Node(2, 4, group);
  const uint32_t mesh = Node(3, 0x20, payload);
  Children(root, {middle});
  Children(middle, {lights});
  Children(lights, {mesh});
  lighting_[LevelMesh(payload, 0)] = {1, 2, 3, 4};
  helpers::kRelightSceneTree(root, 0);
  // The light slots are cleared even though no light follows.
  EXPECT_EQ(calls_, (std::vector<std::string>{"clear"}));
  EXPECT_EQ(lit_, (std::vector<std::pair<uint32_t, uint32_t>>{{LevelMesh(payload, 0), 0}}));
  EXPECT_EQ(Colour(payload, 0, 2), 768);
  EXPECT_EQ(depth_, 0);
  // Root, middle and light group make three; the mesh node adds none.
  EXPECT_EQ(stamps_, 3);
}

TEST_F(MeshRelightingTest, AFullTransformStackIsNotPoppedForPushesItRefused) {
  const uint32_t payload = Mesh(kData + 0x1000, {{1, 0}});
  const uint32_t root = Node(0, 0, 0);
  const uint32_t lights = Node(1, 4, kData + 0x900);
  const uint32_t mesh = Node(2, 0x20, payload);
  Children(root, {lights});
  Children(lights, {mesh});
  // Each limit makes the stack fill up at a different point of the three-node walk, from the very
  // first push onwards.
  for (const int limit : {0, 1, 2, 3}) {
    // Reset so that an imbalance at one limit does not spill into the next. The mesh's payload is
    // not reset between passes.
    depth_ = 0;
    stack_limit_ = limit;
    helpers::kRelightSceneTree(root, 0);
    EXPECT_EQ(depth_, 0) << limit;
  }
}

TEST_F(MeshRelightingTest, ALevelLargerThanTheWorkBufferIsRelitInTheBuffersVerticesOnly) {
  constexpr uint16_t kCount = 20000;
  const uint32_t payload = Mesh(kData + 0x1000, {{kCount, 1}});
  const uint32_t root = Node(0, 4, kData + 0x900);
  const uint32_t mesh = Node(1, 0x20, payload);
  Children(root, {mesh});
  std::vector<float> light(4 * kWorkCapacity, 0.25f);
  lighting_[LevelMesh(payload, 0)] = light;
  helpers::kRelightSceneTree(root, 1);
  // First component of vertex 9999, the last one the buffer holds: 0.25 * 256 = 64.
  EXPECT_EQ(Colour(payload, 0, 4 * (kWorkCapacity - 1)), 64);
  // The element after the buffer's last keeps its start colour and intensity.
  EXPECT_EQ(Colour(payload, 0, 4 * kWorkCapacity), 32000);
  // The start colour's fourth component is 0, unlike the 32000 of its first.
  EXPECT_EQ(Colour(payload, 0, 4 * kWorkCapacity + 3), 0);
  EXPECT_EQ(Intensity(payload, 0, kWorkCapacity), 0.5f);
  EXPECT_EQ(Colour(payload, 0, 4 * (kCount - 1)), 32000);
}

TEST_F(MeshRelightingTest, ALevelOfMoreVerticesThanASignedCountHoldsGetsNoVertices) {
  // 40000 vertices read as a signed 16-bit count is negative: the level's arrays are empty.
  const uint32_t payload = Mesh(kData + 0x1000, {{40000, 1}, {2, 0}});
  const uint32_t root = Node(0, 4, kData + 0x900);
  const uint32_t mesh = Node(1, 0x20, payload);
  Children(root, {mesh});
  lighting_[LevelMesh(payload, 1)] = {1, 1, 1, 1, 2, 2, 2, 2};
  helpers::kRelightSceneTree(root, 1);
  // 40000 - 65536 = -25536, so the stored count is 0 while the level after it is still built and
  // lit.
  EXPECT_EQ(ReadU16(Level(payload, 0)), 0);
  EXPECT_EQ(ReadU16(Level(payload, 1)), 2);
  EXPECT_EQ(Colour(payload, 1, 4), 512);
  // Nothing was written past the last block handed out.
  const std::vector<uint8_t> after = ReadBytes(next_, 4 * 4 * kWorkCapacity);
  EXPECT_EQ(after, std::vector<uint8_t>(after.size(), 0));
}

TEST_F(MeshRelightingTest, ALoopInTheSiblingLinksEndsTheWalk) {
  const uint32_t payload = Mesh(kData + 0x1000, {{1, 0}});
  const uint32_t root = Node(0, 4, kData + 0x900);
  const uint32_t mesh = Node(1, 0x20, payload);
  PlantU32(root + 8, mesh);
  PlantU32(mesh + 0x14, mesh);  // its own next sibling
  // Has to exist before the walk starts so that the walk's log lines fall within its lifetime.
  const tavo::test::LogCapture capture;
  helpers::kRelightSceneTree(root, 0);
  EXPECT_EQ(depth_, 0);
  bool logged = false;
  for (const std::string& line : capture.Lines())
    logged = logged || line.find("cut short") != std::string::npos;
  EXPECT_TRUE(logged);
}

TEST_F(MeshRelightingTest, TheNoEffectWalksChangeNothing) {
  const uint32_t payload = Mesh(kData + 0x1000, {{1, 0}});
  const uint32_t root = Node(0, 4, kData + 0x900);
  const uint32_t mesh = Node(1, 0x20, payload);
  // Gives the mesh node a child, so a walk that went below meshes would have something to reach.
  const uint32_t below = Node(2, 0, 0);
  Children(root, {mesh});
  Children(mesh, {below});
  const std::vector<uint8_t> before = ReadBytes(kNodes, 3 * 128);
  vdk::guest::Call<void(uint32_t)>(0x827CEF20, root);
  vdk::guest::Call<void(uint32_t)>(0x827CEEA0, mesh);
  vdk::guest::Call<void(uint32_t)>(0x827CEE30, root);
  EXPECT_EQ(ReadBytes(kNodes, 3 * 128), before);
  // Still 0: no light set was built, which the empty allocation list confirms.
  EXPECT_EQ(ReadU32(payload + 4), 0u);
  EXPECT_TRUE(alloc_sizes_.empty());
  EXPECT_TRUE(lit_.empty());
}

}  // namespace
