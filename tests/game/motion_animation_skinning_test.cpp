// The skinning matrices of a channel's mesh (each bone's node relative to the channel's root node,
// times its bind transform), under both names of the routine, and its hostile inputs.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/transform/transform_api.h"
#include "motion/animation/animation_api.h"
#include "motion_animation_channel_nodes_fixture.h"

namespace tavo::test {
namespace {

namespace anim = motion::animation;
namespace xf = engine::transform;

// Guest addresses of the test's own data. The gaps leave room for the records: the four bytes from
// kExtra - 8 to kExtra - 4, which one hostile case points at, still belong to no other table here.
constexpr uint32_t kExtra = 0x82A04000;     // the frame's FrameExtraEntry records
constexpr uint32_t kRun = 0x82A04800;       // {count, first}
constexpr uint32_t kSkeleton = 0x82A04900;  // +0 bones, +4 bone count
constexpr uint32_t kBones = 0x82A04A00;     // 56 bytes each
constexpr uint32_t kMesh = 0x82A05000;
// One slot is a used byte at +0 and three 84-byte transforms: the final one at +4, the inverse at
// +88 and the relative one at +172. 4 + 3 × 84 = 256, so they fill the slot exactly.
constexpr uint32_t kBuffer = 0x82A20000;    // the skinning buffer: 256-byte slots
constexpr uint32_t kGlobals = 0x82A06000;   // the channel scene nodes' global transforms

// SetUp plants a complete three-bone scene that builds without error. A test then changes one part
// of it, calls Build and reads the slots, so a difference in a slot comes from that one change.
class SkinningTest : public AnimatedObjectTest {
 protected:
  void SetUp() override {
    AnimatedObjectTest::SetUp();
    PlantFloat(0x82005388, 1.0f);
    PlantFloat(0x82005390, 0.0f);
    PlantU32(kState + 148, kChannels);
    PlantU32(kState + 184, kExtra);
    PlantU32(0x82885F8C, kState);
    PlantU32(0x82885F88, kChannelCount);
    PlantU32(0x82CDDE00, kBuffer);
    PlantU32(kSkeleton, kBones);
    PlantU8(kSkeleton + 4, 3);
    // A channel's record word points to its node, and the node's word at +36 points to its global
    // transform. Nodes and transforms are both spaced 128 bytes apart, so channel 2 uses kPool +
    // 256 and kGlobals + 256.
    for (uint32_t c = 0; c < 3; ++c) {
      const uint32_t node = kPool + 128 * c;
      PlantU32(Channel(c), node);
      PlantU32(node + 36, kGlobals + 128 * c);
    }
    // Root (channel 0): a translation by (10, 0, 0). Channel 1: turned a quarter about z, at
    // (10, 5, 0). Channel 2: at (10, 0, 7).
    Place(0, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {10, 0, 0});
    // Vectors are rows multiplied from the left: x takes the first row, so (1, 0, 0) becomes (0,
    // 1, 0), and y takes the second, so (0, 1, 0) becomes (-1, 0, 0).
    Place(1, {0, 1, 0, -1, 0, 0, 0, 0, 1}, {10, 5, 0});
    Place(2, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {10, 0, 7});
    // Bones 0 and 2 mapped (to channels 1 and 2), bone 1 not; bind translations (1, 2, 3).
    for (uint32_t b = 0; b < 3; ++b) {
      // A bone record holds its translation at +0, nine rotation floats at +12 with no padding
      // between rows, and a 16-bit flag at +52. The rotation is the identity, so a bind moves a
      // point without turning it.
      const float rows[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
      for (int k = 0; k < 3; ++k) PlantFloat(kBones + 56 * b + 4 * k, static_cast<float>(k + 1));
      for (int k = 0; k < 9; ++k) PlantFloat(kBones + 56 * b + 12 + 4 * k, rows[k]);
      PlantU16(kBones + 56 * b + 52, b == 0 ? 1 : 0);  // invert flag
    }
    // Entries are in ascending bone order and skip bone 1, which gives one setup both mapped bones
    // and an unmapped one between them.
    PlantMap({{0, 0, 1}, {0, 2, 2}});
  }
  // Writes a transform in guest layout: a leading word, three 16-byte rows from +4 whose fourth
  // float is 0, the translation as the fourth row at +52, its 1 at +64, and four more floats from
  // +68.
  void Place(uint32_t channel, const std::vector<float>& rows, const std::vector<float>& t) {
    const uint32_t g = kGlobals + 128 * channel;
    PlantU32(g, 5);
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) PlantFloat(g + 4 + 16 * r + 4 * c, rows[3 * r + c]);
      PlantFloat(g + 4 + 16 * r + 12, 0);
    }
    for (int c = 0; c < 3; ++c) PlantFloat(g + 52 + 4 * c, t[c]);
    PlantFloat(g + 64, 1);
    for (int k = 0; k < 4; ++k) PlantFloat(g + 68 + 4 * k, 1);
  }
  struct MapEntry {
    uint16_t channel, bone, node;
  };
  // Writes the same count and first entry to the frame's state and to the run, so the run covers
  // the frame's whole table. An entry takes 8 bytes, of which the first 6 are written. Tests that
  // need a run disagreeing with the table overwrite kRun afterwards.
  void PlantMap(const std::vector<MapEntry>& map) {
    PlantU32(kState + 180, static_cast<uint32_t>(map.size()));
    for (size_t i = 0; i < map.size(); ++i) {
      PlantU16(kExtra + 8 * i, map[i].channel);
      PlantU16(kExtra + 8 * i + 2, map[i].bone);
      PlantU16(kExtra + 8 * i + 4, map[i].node);
    }
    PlantU32(kRun, static_cast<uint32_t>(map.size()));
    PlantU32(kRun + 4, kExtra);
  }
  void Build(uint32_t channel = 0) {
    anim::kDeformChannelMesh(kMesh, 0, channel, kRun, kSkeleton, 0);
  }
  static uint32_t Slot(uint32_t bone) { return kBuffer + 256 * bone; }
  // Skips the transform's leading word and returns the 16 matrix floats row by row, so elements 12
  // to 14 are the translation. The four floats after the matrix are not compared.
  std::vector<float> Matrix(uint32_t transform) {
    std::vector<float> m;
    for (int k = 0; k < 16; ++k) m.push_back(ReadFloat(transform + 4 + 4 * k));
    return m;
  }
};

TEST_F(SkinningTest, EachMappedBoneIsItsNodeRelativeToTheRootTimesItsBind) {
  Build();
  // Bone 0: relative = quarter turn at (0, 5, 0); final = bind (1, 2, 3) then relative:
  // (1, 2, 3) turned is (-2, 1, 3), plus (0, 5, 0).
  EXPECT_EQ(ReadU8(Slot(0)), 1);
  EXPECT_EQ(ReadU32(Slot(0) + 4), 5u);
  EXPECT_EQ(Matrix(Slot(0) + 4),
            (std::vector<float>{0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, -2, 6, 3, 1}));
  // The root's inverse takes (10, 0, 0) away from the node's (10, 5, 0), which leaves (0, 5, 0).
  // The inverse checked next transposes the rotation and turns (0, -5, 0) by it, which gives (-5,
  // 0, 0).
  EXPECT_EQ(Matrix(Slot(0) + 172),
            (std::vector<float>{0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 5, 0, 1}));
  // The invert flag: the relative transform's rigid inverse.
  EXPECT_EQ(Matrix(Slot(0) + 88),
            (std::vector<float>{0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, -5, 0, 0, 1}));
  // Bone 1 has no map entry: identity, unused.
  EXPECT_EQ(ReadU8(Slot(1)), 0);
  EXPECT_EQ(ReadU32(Slot(1) + 4), 1u);
  // Bone 2: relative (0, 0, 7), final (1, 2, 10).
  EXPECT_EQ(ReadU8(Slot(2)), 1);
  EXPECT_EQ(ReadFloat(Slot(2) + 56), 1.0f);  // the final transform's translation row
  EXPECT_EQ(ReadFloat(Slot(2) + 60), 2.0f);
  EXPECT_EQ(ReadFloat(Slot(2) + 64), 10.0f);
}

TEST_F(SkinningTest, RoundingTransformsGiveTheLibrarysCompositionBitForBit) {
  // None of these decimals is exact in binary, so a different order of multiplications would round
  // differently and show up in the comparison. The whole-number scene of SetUp cannot reveal that.
  Place(0, {0.6f, 0.8f, 0, -0.8f, 0.6f, 0, 0, 0, 1}, {1.1f, -2.3f, 0.7f});
  Place(1, {0.28f, 0.96f, 0, -0.96f, 0.28f, 0, 0, 0, 1}, {3.3f, 0.9f, -1.7f});
  for (int k = 0; k < 3; ++k) PlantFloat(kBones + 4 * k, 0.1f * static_cast<float>(k + 3));
  Build();
  // The same steps through the transform library on test buffers.
  constexpr uint32_t kInv = 0x82A30000, kRel = 0x82A30100, kBind = 0x82A30200, kFinal = 0x82A30300;
  // The order matters: invert the root, multiply by the node for the relative transform, then
  // multiply that by the bind. The destination is the first argument in these calls.
  xf::kInvertRigidTransform(xf::TransformPtr(kInv), xf::TransformPtr(kGlobals));
  xf::kMultiplyTransforms(xf::TransformPtr(kRel), xf::TransformPtr(kInv),
                          xf::TransformPtr(kGlobals + 128));
  PlantU32(kBind, 5);
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) PlantFloat(kBind + 4 + 16 * r + 4 * c, r == c ? 1.0f : 0.0f);
    PlantFloat(kBind + 16 + 16 * r, 0);
  }
  // The same float expression as the one planted in the bone, so both sides start from identical
  // bits: about 0.3, 0.4 and 0.5.
  for (int c = 0; c < 3; ++c) PlantFloat(kBind + 52 + 4 * c, 0.1f * static_cast<float>(c + 3));
  PlantFloat(kBind + 64, 1);
  for (int k = 0; k < 4; ++k) PlantFloat(kBind + 68 + 4 * k, 1);
  xf::kMultiplyTransforms(xf::TransformPtr(kFinal), xf::TransformPtr(kRel), xf::TransformPtr(kBind));
  EXPECT_EQ(Matrix(Slot(0) + 172), Matrix(kRel));
  EXPECT_EQ(Matrix(Slot(0) + 4), Matrix(kFinal));
  // Keeps the two matrix comparisons from passing on empty memory: +56 is the final translation's
  // x, which must have been written.
  EXPECT_NE(ReadFloat(Slot(0) + 56), 0.0f);
}

TEST_F(SkinningTest, TheBothNamesReachOneRoutine) {
  // Comparing the addresses of the two names at compile time proves that they are one object,
  // which equal results alone could not.
  static_assert(&anim::kBuildSkinMatrices == &anim::kDeformChannelMesh);
  static_assert(&anim::kFindKeyedEntries == &anim::kGetChannelDeformEntries);
  anim::kBuildSkinMatrices(kMesh, 0, 0, kRun, kSkeleton, 0);
  const std::vector<float> first = Matrix(Slot(0) + 4);
  PlantU32(Slot(0) + 4, 0);
  anim::kDeformChannelMesh(kMesh, 0, 0, kRun, kSkeleton, 0);
  EXPECT_EQ(Matrix(Slot(0) + 4), first);
  // The lookup under its other name finds the same run.
  anim::kFindKeyedEntries(0, 0x82A07000);
  EXPECT_EQ(ReadU32(0x82A07000), 2u);
  EXPECT_EQ(ReadU32(0x82A07004), kExtra);
}

TEST_F(SkinningTest, AnEntryOutOfBoneOrderIsNeverReached) {
  PlantMap({{0, 2, 2}, {0, 0, 1}});
  Build();
  EXPECT_EQ(ReadU8(Slot(0)), 0);
  EXPECT_EQ(ReadU8(Slot(1)), 0);
  EXPECT_EQ(ReadU8(Slot(2)), 0);  // the cursor stays on the first entry
}

// ---- Hostile entries

TEST_F(SkinningTest, EntriesOutsideTheFramesRunAreRefused) {
  // A marker in the first slot. Bone 0's slot is rewritten by any build that runs, mapped or not,
  // so an intact marker means the routine stopped before its first bone.
  PlantU32(Slot(0), 0xEEEEEEEE);
  // The frame has two entries. The cases are a run one entry too long, one starting inside an
  // entry, one starting before the table, and a huge count. For the last, 0xFFFFFFFF × 8 wraps to
  // -8, so an end computed in 32 bits would land back on kExtra and look valid.
  for (const auto& [count, first] : {std::pair{3u, kExtra}, std::pair{1u, kExtra + 4},
                                     std::pair{1u, kExtra - 8}, std::pair{0xFFFFFFFFu, kExtra + 8}}) {
    PlantU32(kRun, count);
    PlantU32(kRun + 4, first);
    Build();
    EXPECT_EQ(ReadU32(Slot(0)), 0xEEEEEEEEu) << count << " " << first;
  }
}

TEST_F(SkinningTest, NodeIndicesBeyondTheChannelNodesLeaveTheBoneUnused) {
  // Node index 40 makes the first entry unusable. Its bone must then look just like an unmapped
  // one, with a used byte of 0 and a leading word of 1.
  PlantMap({{0, 0, 40}, {0, 2, 2}});
  Build();
  EXPECT_EQ(ReadU8(Slot(0)), 0);
  EXPECT_EQ(ReadU32(Slot(0) + 4), 1u);
  EXPECT_EQ(ReadU8(Slot(2)), 1);  // the cursor moved past the refused entry
}

TEST_F(SkinningTest, ARootChannelWithoutASceneNodeOrBeyondTheArrayBuildsNothing) {
  PlantU32(Slot(0), 0xEEEEEEEE);
  Build(12);
  // Channel 0 keeps its place in the array but loses its scene node, so the two builds take two
  // different refusals. One marker serves both.
  PlantU32(Channel(0), 0);
  Build(0);
  EXPECT_EQ(ReadU32(Slot(0)), 0xEEEEEEEEu);
}

TEST_F(SkinningTest, TheBufferIsAllocatedOnceOnFirstUseFromThePersistentMemory) {
  // A zero buffer pointer is what triggers the allocation. SetUp plants a ready buffer so that the
  // other tests skip this path.
  PlantU32(0x82CDDE00, 0);
  std::vector<std::string> log;
  RegisterDouble<void(uint32_t)>(0x82103410, [&](uint32_t phase) {
    log.push_back("push " + std::to_string(phase));
  });
  RegisterDouble<void()>(0x82103440, [&] { log.push_back("pop"); });
  RegisterDouble<uint32_t(uint32_t, uint32_t)>(0x82189610, [&](uint32_t size, uint32_t second) {
    log.push_back("alloc " + std::to_string(size) + " " + std::to_string(second));
    return kBuffer;
  });
  Build();
  Build();
  // Two builds leave one set of calls, so the first one stored the pointer. The allocation must
  // lie between the push and the pop, and 65536 bytes are 256 slots of 256 bytes.
  EXPECT_EQ(log, (std::vector<std::string>{"push 0", "alloc 65536 0", "pop"}));
  EXPECT_EQ(ReadU8(Slot(0)), 1);
}

}  // namespace
}  // namespace tavo::test
