// Scene node entries of the game module: placing a node at a point under the world root, the
// translation of a transform and a point with its fourth component, the flag bits 0x880 over a
// subtree, and the one-load accessors at each of their entries.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/game/game_api.h"
#include "support/guest_test.h"

namespace {

namespace game = tavo::engine::game;

constexpr uint32_t kOne = 0x82005388;
constexpr uint32_t kTransform = 0x82400000;
constexpr uint32_t kPoint = 0x82400100;
constexpr uint32_t kOut = 0x82400200;

class EngineNodesSceneTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    PlantFloat(kOne, 1.0f);
  }
  void PlantTransform(uint32_t t, uint32_t kind) {
    PlantU32(t, kind);
    for (uint32_t k = 0; k < 16; ++k) PlantFloat(t + 4 + 4 * k, k % 5 == 0 ? 1.0f : 0.0f);
    PlantFloat(t + 64, 7.0f);  // rewritten with the image's 1.0
  }
  // A node: +0 type word, +4 object record, +8 first child, +20 next sibling, +28 parent,
  // +32 local, +36 global, +0x2C mask word.
  void PlantNode(uint32_t node, uint32_t type, uint32_t first_child, uint32_t next_sibling,
                 uint32_t mask) {
    PlantU32(node, type);
    PlantU32(node + 8, first_child);
    PlantU32(node + 20, next_sibling);
    PlantU32(node + 0x2C, mask);
  }
};

TEST_F(EngineNodesSceneTest, TranslationMakesIdentityATranslationAndKeepsOtherKinds) {
  struct Case {
    uint32_t kind_before, kind_after;
  };
  for (const Case c : {Case{1, 2}, Case{2, 2}, Case{5, 5}, Case{8, 8}}) {
    SCOPED_TRACE(c.kind_before);
    PlantTransform(kTransform, c.kind_before);
    PlantFloat(kPoint, 1.5f);
    PlantFloat(kPoint + 4, -2.0f);
    PlantU32(kPoint + 8, 0x7F800001);  // a signalling NaN is moved as its word
    game::kSetTransformTranslation(kTransform, kPoint);
    EXPECT_EQ(ReadU32(kTransform), c.kind_after);
    EXPECT_EQ(ReadFloat(kTransform + 52), 1.5f);
    EXPECT_EQ(ReadFloat(kTransform + 56), -2.0f);
    EXPECT_EQ(ReadU32(kTransform + 60), 0x7F800001u);
    EXPECT_EQ(ReadFloat(kTransform + 64), 1.0f);
    EXPECT_EQ(ReadFloat(kTransform + 4), 1.0f);  // the rotation rows stay
    EXPECT_EQ(ReadFloat(kTransform + 48), 0.0f);
  }
}

TEST_F(EngineNodesSceneTest, HomogeneousPointEndsInTheImagesOne) {
  PlantFloat(kPoint, 3.0f);
  PlantFloat(kPoint + 4, 4.0f);
  PlantFloat(kPoint + 8, -5.0f);
  PlantU32(kOut + 12, 0xDEADBEEF);
  PlantU32(kOut + 16, 0x12345678);
  game::kMakeHomogeneousPoint(kOut, kPoint);
  EXPECT_EQ(ReadFloat(kOut), 3.0f);
  EXPECT_EQ(ReadFloat(kOut + 4), 4.0f);
  EXPECT_EQ(ReadFloat(kOut + 8), -5.0f);
  EXPECT_EQ(ReadFloat(kOut + 12), 1.0f);
  EXPECT_EQ(ReadU32(kOut + 16), 0x12345678u);
}

TEST_F(EngineNodesSceneTest, PlaceNodeAttachesThenTranslatesThenComposes) {
  constexpr uint32_t kNode = 0x82410000, kRoot = 0x82411000;
  constexpr uint32_t kLocal = 0x82412000, kGlobal = 0x82413000, kRootGlobal = 0x82414000;
  PlantU32(kNode + 32, kLocal);
  PlantU32(kNode + 36, kGlobal);
  PlantU32(kRoot + 36, kRootGlobal);
  PlantTransform(kLocal, 1);
  std::vector<std::string> calls;
  RegisterDouble<void(uint32_t)>(0x8210EDE0, [&](uint32_t node) {
    calls.push_back("attach");
    EXPECT_EQ(node, kNode);
    PlantU32(kNode + 28, kRoot);
  });
  RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
      0x8221CBA0, [&](uint32_t out, uint32_t outer, uint32_t inner) {
        calls.push_back("multiply");
        EXPECT_EQ(out, kGlobal);
        EXPECT_EQ(outer, kRootGlobal);
        EXPECT_EQ(inner, kLocal);
        EXPECT_EQ(ReadU32(kLocal), 2u);
        EXPECT_EQ(ReadFloat(kLocal + 52), 10.0f);
      });
  game::kPlaceNodeAtRootPoint(kNode, 10.0f, 20.5f, -30.0f);
  EXPECT_EQ(calls, (std::vector<std::string>{"attach", "multiply"}));
  EXPECT_EQ(ReadFloat(kLocal + 56), 20.5f);
  EXPECT_EQ(ReadFloat(kLocal + 60), -30.0f);
  EXPECT_EQ(ReadFloat(kLocal + 64), 1.0f);
}

// Root (type 4) > A (type 1) > B (type 2, object record > owner record +0xF8); root > C (type 6)
// > D (type 0).
TEST_F(EngineNodesSceneTest, SubtreeFlagsByMode) {
  constexpr uint32_t kRoot = 0x82420000, kA = 0x82420100, kB = 0x82420200, kC = 0x82420300,
                     kD = 0x82420400, kObject = 0x82420500, kOwner = 0x82420600;
  struct Case {
    uint32_t mode, start, after;  // root, B, C and the owner word; A and D keep 0x0881
  };
  const Case cases[] = {
      {0, 0x1081, 0x1881},
      {1, 0x1881, 0x1001},
      {2, 0x1881, 0x1881},
      {0x100, 0x1081, 0x1881},  // the low byte is the mode
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    PlantNode(kRoot, 4, kA, 0, c.start);
    PlantNode(kA, 1, kB, kC, 0x0881);
    PlantNode(kB, 2, 0, 0, c.start);
    PlantNode(kC, 6, kD, 0, c.start);
    PlantNode(kD, 0, 0, 0, 0x0881);
    PlantU32(kB + 4, kObject);
    PlantU32(kObject, kOwner);
    PlantU32(kOwner + 0xF8, c.start);
    game::kSetSubtreeFlags(kRoot, c.mode);
    EXPECT_EQ(ReadU32(kRoot + 0x2C), c.after);
    EXPECT_EQ(ReadU32(kA + 0x2C), 0x0881u);
    EXPECT_EQ(ReadU32(kB + 0x2C), c.after);
    EXPECT_EQ(ReadU32(kC + 0x2C), c.after);
    EXPECT_EQ(ReadU32(kD + 0x2C), 0x0881u);
    EXPECT_EQ(ReadU32(kOwner + 0xF8), c.after);
  }
}

// An object node without an object record, or whose record points nowhere, still gets its own
// mask word changed; a sibling list that loops ends the walk.
TEST_F(EngineNodesSceneTest, SubtreeFlagsSurviveMissingRecordsAndLoops) {
  constexpr uint32_t kRoot = 0x82430000, kA = 0x82430100, kB = 0x82430200;
  PlantNode(kRoot, 2, kA, 0, 0);
  PlantU32(kRoot + 4, 0);
  PlantNode(kA, 2, 0, kB, 0);
  PlantU32(kA + 4, 0x82430300);  // its first word is 0
  PlantNode(kB, 4, 0, kA, 0);    // B's next sibling is A again
  game::kSetSubtreeFlags(kRoot, 0);
  EXPECT_EQ(ReadU32(kRoot + 0x2C), 0x880u);
  EXPECT_EQ(ReadU32(kA + 0x2C), 0x880u);
  EXPECT_EQ(ReadU32(kB + 0x2C), 0x880u);
}

TEST_F(EngineNodesSceneTest, AccessorsAnswerTheirFieldAtEveryEntry) {
  constexpr uint32_t kNode = 0x82440000;
  for (uint32_t k = 0; k < 0x80; k += 4) PlantU32(kNode + k, 0xA0000000 + k);
  PlantU8(kNode + 0x7E, 0x5C);
  struct Case {
    uint32_t entry, expected;
  };
  const Case cases[] = {
      {0x82102B98, 0xA0000000}, {0x82103A98, 0xA0000000}, {0x82102BA0, 0xA0000004},
      {0x82103AA0, 0xA0000004}, {0x821039C0, 0xA0000008}, {0x821029F0, 0xA000001C},
      {0x821039B8, 0xA000001C}, {0x82103AB0, 0xA0000020}, {0x82102BA8, 0xA0000024},
      {0x82103AA8, 0xA0000024}, {0x82102BB0, 0xA000002C}, {0x821029E8, kNode + 52},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.entry);
    EXPECT_EQ((vdk::guest::Call<uint32_t(uint32_t)>(c.entry, kNode)), c.expected);
  }
  EXPECT_EQ((vdk::guest::Call<uint8_t(uint32_t)>(0x82102BC0, kNode)), 0x5C);
}

TEST_F(EngineNodesSceneTest, SetNodeMaskWordStoresTheWordOnly) {
  constexpr uint32_t kNode = 0x82450000;
  PlantU32(kNode + 0x28, 0x11);
  PlantU32(kNode + 0x30, 0x22);
  game::kSetNodeMaskWord(kNode, 0xCAFEF00D);
  EXPECT_EQ(ReadU32(kNode + 0x2C), 0xCAFEF00Du);
  EXPECT_EQ(ReadU32(kNode + 0x28), 0x11u);
  EXPECT_EQ(ReadU32(kNode + 0x30), 0x22u);
}

}  // namespace
