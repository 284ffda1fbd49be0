// The object state record (kind 4): creation with the default block's constants, the block
// copies, the reset by mode and the runtime reset, the trail and axes, the reload of the current
// block, the flagged-node search, the sample histories and their averages, and the faded nodes.
// Record: +0/+4/+8/+0xC default, current, initial and saved blocks, +0x10..+0x70 run-time values
// (+0x60 a word), +0x74/+0x75/+0x76 flags, +0x78 history A, +0xD8 history B, +0x138 weights,
// +0x158/+0x164/+0x170 vectors C, D, E, +0x17C byte, +0x180 ten fade entries (+0 node, +4 saved
// mask, +8 saved level, +0xC level, +0x10 fading out), +0x248 count, +0x24C lowest level, +0x250
// rate, +0x256 camera hold. Block: +0x68 target node, +0x74 word, +0x78 and +0x79 bytes.
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/objects/objects_component_api.h"
#include "engine_objects_component_fixture.h"

namespace tavo::engine::objects::test {
namespace {

using State = vdk::GuestPtr<ObjectStateRecord>;
using Vec = vdk::GuestPtr<transform::Vector3>;

inline constexpr uint32_t kOneConstant = 0x82005388;
inline constexpr uint32_t kMinusOneConstant = 0x82005DBC;
inline constexpr uint32_t kFullLevel = 0x82005DB8;
inline constexpr uint32_t kWeightConstant = 0x820093C4;
inline constexpr uint32_t kLowestConstant = 0x820093B4;
inline constexpr uint32_t kHoldByte = 0x82C06095;
inline constexpr uint32_t kFrameTime = 0x82C062D4;
inline constexpr uint32_t kAppendNode = 0x82122BD8;
inline constexpr uint32_t kDistinguished = 0x82131318;
inline constexpr uint32_t kRecordNode = 0x82131310;

class ObjectStateTest : public ComponentTest {
 protected:
  void SetUp() override {
    ComponentTest::SetUp();
    PlantFloat(kOneConstant, 1.0f);
    PlantFloat(kMinusOneConstant, -1.0f);
    PlantFloat(kFullLevel, 255.0f);
    PlantFloat(kWeightConstant, 0.25f);
    RegisterDouble<void(uint32_t)>(kAppendNode, [this](uint32_t n) { Note("append " + Hex(n)); });
    RegisterDouble<uint32_t()>(kDistinguished, [this] { return distinguished_; });
    RegisterDouble<uint32_t(uint32_t)>(kRecordNode, [this](uint32_t r) { return ReadU32(r + 4); });
  }
  // An object with a descriptor and a record whose four blocks are allocated.
  uint32_t MakeObject() {
    object_ = NewObject();
    const uint32_t descriptor = Allocate(100);
    PlantU32(object_ + 4, descriptor);
    record_ = Allocate(600);
    PlantU32(object_ + 16, record_);
    for (uint32_t i = 0; i < 4; ++i)
      PlantU32(record_ + 4 * i, Allocate(124));
    return object_;
  }
  uint32_t BlockAt(uint32_t index) { return ReadU32(record_ + 4 * index); }
  // A game-object node whose state's default block is flagged (or not) with word +0x74 0.
  uint32_t NodeWithState(bool flagged) {
    MakeObject();
    PlantU8(BlockAt(0) + 0x79, flagged ? 1 : 0);
    PlantU32(BlockAt(0) + 0x74, 0);
    return NewObjectNode(object_);
  }
  // A node with a global transform whose translation is (x, y, z).
  uint32_t NodeAt(float x, float y, float z) {
    const uint32_t node = Allocate(128);
    const uint32_t global = Allocate(84);
    PlantU32(node + 36, global);
    PlantFloat(global + 0x34, x);
    PlantFloat(global + 0x38, y);
    PlantFloat(global + 0x3C, z);
    return node;
  }
  State record() const { return State(record_); }

  uint32_t object_ = 0;
  uint32_t record_ = 0;
  uint32_t distinguished_ = 0;
};

TEST_F(ObjectStateTest, CreationFillsTheDefaultBlockFromTheImageConstants) {
  // Each constant a distinct value, so that every parameter shows which one it took.
  const std::vector<std::pair<uint32_t, float>> constants = {
      {0x82005390, 0.0f}, {0x820093C0, 3.0f},  {0x8200538C, 2.0f},      {0x820091D4, 5.0f},
      {0x8200913C, 6.0f}, {0x82005388, 1.0f},  {0x820093BC, 7.0f},      {0x8200539C, 8.0f},
      {0x820093B8, 9.0f}, {0x820092CC, 10.0f}, {kLowestConstant, 11.0f}};
  for (const auto& [address, value] : constants)
    PlantFloat(address, value);
  const uint32_t object = NewObject();
  kCreateObjectStateRecord(vdk::GuestPtr<GameObject>(object));
  record_ = ReadU32(object + 16);
  ASSERT_NE(record_, 0u);
  EXPECT_EQ(allocations_, (std::vector<std::pair<uint32_t, uint32_t>>{
                              {600, 0}, {124, 0}, {124, 0}, {124, 0}, {124, 0}}));
  const float expected[26] = {0, 0, 0, 0, 0, 0, 3, 3, 2, 5, 0, 0, 0,
                              0, 6, 1, 0, 7, 1, 0, 6, 1, 0, 8, 9, 10};
  const uint32_t d = BlockAt(0);
  for (uint32_t i = 0; i < 26; ++i)
    EXPECT_EQ(ReadFloat(d + 4 * i), expected[i]) << i;
  EXPECT_EQ(ReadU32(d + 0x68), 0u);
  EXPECT_EQ(ReadU32(d + 0x74), 0xFFFFFFFFu);
  EXPECT_EQ(ReadU8(d + 0x78), 0xFF);
  EXPECT_EQ(ReadU8(d + 0x79), 0);
  for (uint32_t b = 1; b < 4; ++b)
    EXPECT_EQ(ReadBytes(BlockAt(b), 124), std::vector<uint8_t>(124, 0));
  for (uint32_t i = 0; i < 10; ++i)
    EXPECT_EQ(ReadFloat(record_ + 0x180 + 20 * i + 12), 255.0f);
  EXPECT_EQ(ReadFloat(record_ + 0x24C), 11.0f);
  EXPECT_EQ(ReadFloat(record_ + 0x250), 1.0f);

  kCreateObjectStateRecord(vdk::GuestPtr<GameObject>(object));
  EXPECT_EQ(ReadU32(object + 16), record_);
  EXPECT_EQ(log_, (Log{"clear 0", "error 13"}));
}

TEST_F(ObjectStateTest, BlockCopies) {
  MakeObject();
  for (uint32_t i = 0; i < 31; ++i)
    PlantU32(BlockAt(1) + 4 * i, 0x100 + i);
  kSaveObjectStateCopy(record());
  EXPECT_EQ(ReadBytes(BlockAt(3), 124), ReadBytes(BlockAt(1), 124));
  EXPECT_EQ(ReadU8(record_ + 0x74), 0x01);
  PlantU32(BlockAt(1), 0xAAAA);
  kSaveObjectStateCopy(record());  // taken already
  EXPECT_EQ(ReadU32(BlockAt(3)), 0x100u);

  kSaveInitialObjectState(record());
  EXPECT_EQ(ReadU32(BlockAt(2)), 0xAAAAu);
  EXPECT_EQ(ReadU8(record_ + 0x75), 0x02);
  PlantU32(BlockAt(1), 0xBBBB);
  kSaveInitialObjectState(record());
  EXPECT_EQ(ReadU32(BlockAt(2)), 0xAAAAu);
  kResetSavedFromInitial(record());
  EXPECT_EQ(ReadBytes(BlockAt(3), 124), ReadBytes(BlockAt(2), 124));
}

TEST_F(ObjectStateTest, ResetByMode) {
  const uint32_t main_node = NodeAt(1, 2, 3);
  const uint32_t main_record = Allocate(20);
  PlantU32(main_record + 4, main_node);
  distinguished_ = main_record;
  for (uint32_t mode : {0u, 1u, 3u, 5u, 6u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(mode);
    log_.clear();
    MakeObject();
    const uint32_t node = Allocate(128);
    PlantU32(ReadU32(object_ + 4) + 0x0C, node);
    PlantU8(record_ + 0x74, 0x03);
    PlantU8(record_ + 0x17C, 0);
    kResetObjectStateRecord(vdk::GuestPtr<GameObject>(object_), mode);
    const bool resets = mode >= 1 && mode <= 5;
    EXPECT_EQ(ReadU32(BlockAt(0) + 0x68), resets ? main_node : 0u);
    EXPECT_EQ(ReadU8(record_ + 0x17C), resets ? 1 : 0);
    EXPECT_EQ(ReadU8(record_ + 0x74), resets ? 0x02 : 0x03);  // the reload's bit
    EXPECT_EQ(log_, mode == 1 ? Log{"append " + Hex(node)} : Log{});
  }
  // Mode 1 without a node reports 16 and goes on with the reset.
  log_.clear();
  MakeObject();
  kResetObjectStateRecord(vdk::GuestPtr<GameObject>(object_), 1);
  EXPECT_EQ(log_, (Log{"clear 0", "error 16"}));
  EXPECT_EQ(ReadU8(record_ + 0x17C), 1);
}

// The main player record's node word comes from level data: the reset takes it as the default
// block's pivot reference only when it names a whole scene node whose global transform lies in
// the game's memory; else the block has no pivot (every rig step reads the pivot's transform).
TEST_F(ObjectStateTest, AMainPlayerNodeWithoutAPlacedNodeGivesNoPivotReference) {
  const uint32_t main_record = Allocate(20);
  distinguished_ = main_record;
  const uint32_t unplaced = Allocate(128);  // its global transform word 0
  const uint32_t past_memory = Allocate(128);
  PlantU32(past_memory + 36, 0x00100000);  // low memory the guest never commits
  struct Case {
    const char* name;
    uint32_t node;
    bool pivot;
  };
  for (const Case& c : {Case{"placed", NodeAt(4, 5, 6), true},
                        Case{"no global transform", unplaced, false},
                        Case{"a global transform outside memory", past_memory, false},
                        Case{"a node outside memory", 0x00100000, false},
                        Case{"a node across the end of memory", 0xFFFFFFC0, false}}) {
    SCOPED_TRACE(c.name);
    MakeObject();
    PlantU32(ReadU32(object_ + 4) + 0x0C, Allocate(128));
    PlantU32(BlockAt(0) + 0x68, 0x12345678);
    PlantU32(main_record + 4, c.node);
    kResetObjectStateRecord(vdk::GuestPtr<GameObject>(object_), 3);
    EXPECT_EQ(ReadU32(BlockAt(0) + 0x68), c.pivot ? c.node : 0u);
  }
}

TEST_F(ObjectStateTest, RuntimeResetClearsValuesUnlessHeld) {
  MakeObject();
  PlantFloat(0x82005390, -0.0f);  // the image's zero, written as it is
  for (uint32_t off = 0x10; off < 0x78; off += 4)
    PlantU32(record_ + off, 0x12345678);
  PlantU8(kHoldByte, 1);
  kResetObjectState(record());
  EXPECT_EQ(ReadU32(record_ + 0x10), 0x12345678u);
  PlantU8(kHoldByte, 0);
  kResetObjectState(record());
  for (uint32_t off = 0x10; off < 0x74; off += 4)
    EXPECT_EQ(ReadU32(record_ + off), off == 0x60 ? 0u : 0x80000000u) << off;
  EXPECT_EQ(ReadU8(record_ + 0x74), 0x02);
  EXPECT_EQ(ReadU8(record_ + 0x75), 0);
  EXPECT_EQ(ReadU8(record_ + 0x76), 0);
  EXPECT_EQ(ReadU8(record_ + 0x17C), 1);
}

TEST_F(ObjectStateTest, TrailAndAxes) {
  MakeObject();
  for (uint32_t off = 0x78; off < 0x17C; off += 4)
    PlantU32(record_ + off, 0x11111111);
  kResetStateTrail(record());  // the saved block has no node
  EXPECT_EQ(ReadU32(record_ + 0x78), 0x11111111u);
  PlantU32(BlockAt(3) + 0x68, NodeAt(1, 2, 3));
  kResetStateTrail(record());
  for (uint32_t off = 0x78; off < 0x158; off += 4)
    EXPECT_EQ(ReadU32(record_ + off), 0u) << off;
  const float axes[9] = {0, -1, 0, -1, 0, 0, 0, 0, -1};
  for (uint32_t i = 0; i < 9; ++i)
    EXPECT_EQ(ReadFloat(record_ + 0x158 + 4 * i), axes[i]) << i;

  kInitStateTrail(record());
  for (uint32_t i = 0; i < 8; ++i) {
    EXPECT_EQ(ReadFloat(record_ + 0x138 + 4 * i), 0.25f);
    EXPECT_EQ(ReadFloat(record_ + 0xD8 + 12 * i + 8), 3.0f);
    EXPECT_EQ(ReadFloat(record_ + 0x78 + 12 * i), 0.0f);
  }
  PlantFloat(record_ + 0xD8, 9.0f);
  kInitStateTrail(record());  // weights are set now: nothing changes
  EXPECT_EQ(ReadFloat(record_ + 0xD8), 9.0f);
}

TEST_F(ObjectStateTest, ReloadKeepsTheCurrentNodeWhileHeld) {
  MakeObject();
  for (uint32_t i = 0; i < 31; ++i)
    PlantU32(BlockAt(0) + 4 * i, 0x200 + i);
  PlantU32(BlockAt(1) + 0x68, 0x82777000);
  PlantU8(kHoldByte, 1);
  kReloadCurrentStateBlock(record());
  EXPECT_EQ(ReadU32(BlockAt(1)), 0x200u);
  EXPECT_EQ(ReadU32(BlockAt(1) + 0x68), 0x82777000u);
  PlantU8(kHoldByte, 0);
  kReloadCurrentStateBlock(record());
  EXPECT_EQ(ReadBytes(BlockAt(1), 124), ReadBytes(BlockAt(0), 124));
  EXPECT_EQ(ReadU8(record_ + 0x74), 0x02);
}

TEST_F(ObjectStateTest, FlaggedNodeSearchPrefersTheDeepestFirstListed) {
  const uint32_t parent = NodeWithState(true);
  const uint32_t first = NodeWithState(false);
  const uint32_t second = NodeWithState(true);
  const uint32_t grandchild = NodeWithState(true);
  PlantU32(parent + 8, first);
  PlantU32(first + 20, second);
  PlantU32(second + 8, grandchild);
  EXPECT_EQ(kFindFlaggedStateNode(vdk::GuestPtr<scene::SceneNode>(parent)), grandchild);
  PlantU32(ReadU32(ReadU32(ReadU32(grandchild + 4) + 16)) + 0x74, 0xFFFFFFFF);
  EXPECT_EQ(kFindFlaggedStateNode(vdk::GuestPtr<scene::SceneNode>(parent)), second);
  PlantU32(second, 1);  // not a game object node
  EXPECT_EQ(kFindFlaggedStateNode(vdk::GuestPtr<scene::SceneNode>(parent)), parent);
  EXPECT_EQ(kFindFlaggedStateNode(vdk::GuestPtr<scene::SceneNode>(first)), 0u);
}

// Links from level data or scripts that loop: the search ends, and what it can reach it finds.
TEST_F(ObjectStateTest, FlaggedNodeSearchEndsOnChildAndSiblingLoops) {
  const uint32_t parent = NodeWithState(false);
  const uint32_t a = NodeWithState(false);
  const uint32_t b = NodeWithState(true);
  using Node = vdk::GuestPtr<scene::SceneNode>;
  PlantU32(parent + 8, a);
  PlantU32(a + 8, a);  // a is its own first child: the recursion never reaches a leaf
  EXPECT_EQ(kFindFlaggedStateNode(Node(parent)), 0u);
  PlantU32(a + 8, parent);  // a child loop of two
  EXPECT_EQ(kFindFlaggedStateNode(Node(parent)), 0u);
  PlantU32(a + 8, 0);
  PlantU32(a + 20, a);  // a is its own next sibling
  EXPECT_EQ(kFindFlaggedStateNode(Node(parent)), 0u);
  PlantU32(a + 20, b);  // a, b, a, b ...: the flagged b is found
  PlantU32(b + 20, a);
  EXPECT_EQ(kFindFlaggedStateNode(Node(parent)), b);
  PlantU8(ReadU32(ReadU32(ReadU32(b + 4) + 16)) + 0x79, 0);  // none flagged: the loop ends
  EXPECT_EQ(kFindFlaggedStateNode(Node(parent)), 0u);
}

TEST_F(ObjectStateTest, PushesDropTheOldestSample) {
  MakeObject();
  const uint32_t v = Allocate(12);
  for (uint32_t n = 1; n <= 9; ++n) {
    PlantFloat(v, static_cast<float>(n));
    PlantFloat(v + 4, 0.5f);
    PlantFloat(v + 8, -1.0f);
    kPushPositionSample(record(), Vec(v));
    kPushWeightSample(record(), static_cast<float>(10 * n));
  }
  for (uint32_t i = 0; i < 8; ++i) {
    EXPECT_EQ(ReadFloat(record_ + 0xD8 + 12 * i), static_cast<float>(i + 2));
    EXPECT_EQ(ReadFloat(record_ + 0x138 + 4 * i), static_cast<float>(10 * (i + 2)));
  }
}

TEST_F(ObjectStateTest, AveragesOverTheWeightWindow) {
  MakeObject();
  PlantU32(BlockAt(3) + 0x68, NodeAt(1, 2, 3));
  const uint32_t out = Allocate(12);
  // history A: entry 0 (2, 4, 6) weight 2; entry 1 zero vector; entry 2 (1, 1, 1) weight 0;
  // entry 3 (4, 0, 0) weight 1; the rest weight 0.
  const float a[4][3] = {{2, 4, 6}, {0, -0.0f, 0}, {1, 1, 1}, {4, 0, 0}};
  const float w[4] = {2, 5, 0, 1};
  for (uint32_t i = 0; i < 4; ++i) {
    for (uint32_t k = 0; k < 3; ++k)
      PlantFloat(record_ + 0x78 + 12 * i + 4 * k, a[i][k]);
    PlantFloat(record_ + 0x138 + 4 * i, w[i]);
  }
  kAverageHistoryA(record(), Vec(out), 1.0f);  // the first usable sample fills the window
  EXPECT_EQ(ReadFloat(out), 2.0f);
  EXPECT_EQ(ReadFloat(out + 4), 4.0f);
  EXPECT_EQ(ReadFloat(out + 8), 6.0f);
  // A window the first weight reaches exactly (and one no sum compares with) stops there too.
  for (const float window : {2.0f, std::numeric_limits<float>::quiet_NaN()}) {
    kAverageHistoryA(record(), Vec(out), window);
    EXPECT_EQ(ReadFloat(out), 2.0f) << window;
    EXPECT_EQ(ReadFloat(out + 8), 6.0f) << window;
  }
  kAverageHistoryA(record(), Vec(out), 100.0f);  // (2,4,6)*2 + (4,0,0)*1 over 3
  EXPECT_EQ(ReadFloat(out), 8.0f * (1.0f / 3.0f));
  EXPECT_EQ(ReadFloat(out + 4), 8.0f * (1.0f / 3.0f));
  EXPECT_EQ(ReadFloat(out + 8), 12.0f * (1.0f / 3.0f));
  // History B all zero vectors: (0, 0, 0).
  kAverageHistoryB(record(), Vec(out), 100.0f);
  EXPECT_EQ(ReadFloat(out), 0.0f);
  // All weights zero: re-seeded, then history B averages the node's position.
  for (uint32_t i = 0; i < 8; ++i)
    PlantFloat(record_ + 0x138 + 4 * i, 0.0f);
  kAverageHistoryB(record(), Vec(out), 100.0f);
  EXPECT_EQ(ReadFloat(out), 1.0f);
  EXPECT_EQ(ReadFloat(out + 4), 2.0f);
  EXPECT_EQ(ReadFloat(out + 8), 3.0f);
}

TEST_F(ObjectStateTest, FadedNodesDuringTheViewsDrawing) {
  MakeObject();
  PlantFloat(record_ + 0x24C, 40.0f);  // lowest level
  PlantFloat(record_ + 0x250, 10.0f);  // per time unit
  PlantU32(kFrameTime, 3);             // step 30
  struct Entry {
    float level;
    uint8_t out;
  };
  const Entry entries[3] = {{100.0f, 1}, {60.0f, 1}, {240.0f, 0}};
  uint32_t nodes[3];
  for (uint32_t i = 0; i < 3; ++i) {
    nodes[i] = Allocate(128);
    PlantU32(nodes[i] + 0x2C, 0xFF);
    PlantFloat(nodes[i] + 0x48, 200.0f + static_cast<float>(i));
    const uint32_t e = record_ + 0x180 + 20 * i;
    PlantU32(e, nodes[i]);
    PlantFloat(e + 12, entries[i].level);
    PlantU8(e + 16, entries[i].out);
  }
  PlantU16(record_ + 0x248, 3);
  kApplyFadeEntries(record());
  EXPECT_EQ(ReadFloat(record_ + 0x180 + 12), 70.0f);
  EXPECT_EQ(ReadFloat(record_ + 0x194 + 12), 40.0f);
  EXPECT_EQ(ReadFloat(nodes[0] + 0x48), 70.0f);
  EXPECT_EQ(ReadU32(nodes[0] + 0x2C), 0xF7u);
  EXPECT_EQ(ReadU32(record_ + 0x180 + 4), 0xFFu);
  EXPECT_EQ(ReadFloat(record_ + 0x180 + 8), 200.0f);
  // The third reached the full level: freed, its node left alone.
  EXPECT_EQ(ReadU32(record_ + 0x1A8), 0u);
  EXPECT_EQ(ReadFloat(record_ + 0x1A8 + 12), 255.0f);
  EXPECT_EQ(ReadFloat(nodes[2] + 0x48), 202.0f);
  kRestoreFadedNodes(record());
  EXPECT_EQ(ReadFloat(nodes[0] + 0x48), 200.0f);
  EXPECT_EQ(ReadU32(nodes[1] + 0x2C), 0xFFu);
  EXPECT_EQ(ReadU16(record_ + 0x248), 3);

  kReleaseFadeEntries(record());
  EXPECT_EQ(ReadU8(record_ + 0x180 + 16), 0);
  EXPECT_EQ(ReadU8(record_ + 0x194 + 16), 0);
  // A count past the ten entries processes the ten.
  PlantU16(record_ + 0x248, 300);
  kApplyFadeEntries(record());
  kRestoreFadedNodes(record());
  kResetFadeEntries(record());
  EXPECT_EQ(ReadU16(record_ + 0x248), 0);
  EXPECT_EQ(ReadU32(record_ + 0x180), 0u);
}

TEST_F(ObjectStateTest, AnEntryBackAtTheFullLevelEndsTheFadePass) {
  MakeObject();
  PlantFloat(record_ + 0x24C, 40.0f);
  PlantFloat(record_ + 0x250, 10.0f);
  PlantU32(kFrameTime, 3);  // step 30
  const uint32_t first = Allocate(128), second = Allocate(128);
  PlantU32(second + 0x2C, 0xFF);
  PlantFloat(second + 0x48, 123.0f);
  PlantU32(record_ + 0x180, first);
  PlantFloat(record_ + 0x180 + 12, 250.0f);  // fading in: reaches 255 this frame
  PlantU32(record_ + 0x194, second);
  PlantFloat(record_ + 0x194 + 12, 100.0f);  // fading out, after it
  PlantU8(record_ + 0x194 + 16, 1);
  PlantU16(record_ + 0x248, 2);
  kApplyFadeEntries(record());
  EXPECT_EQ(ReadU32(record_ + 0x180), 0u);
  EXPECT_EQ(ReadFloat(record_ + 0x180 + 12), 255.0f);
  // The later entry waits for the next frame: its level and its node are as they were.
  EXPECT_EQ(ReadFloat(record_ + 0x194 + 12), 100.0f);
  EXPECT_EQ(ReadU32(second + 0x2C), 0xFFu);
  EXPECT_EQ(ReadFloat(second + 0x48), 123.0f);
  kApplyFadeEntries(record());
  EXPECT_EQ(ReadFloat(record_ + 0x194 + 12), 70.0f);
  EXPECT_EQ(ReadFloat(second + 0x48), 70.0f);
}

TEST_F(ObjectStateTest, SmallAccessors) {
  MakeObject();
  const uint32_t v = Allocate(36);
  for (uint32_t i = 0; i < 3; ++i)
    PlantFloat(v + 4 * i, 1.5f + static_cast<float>(i));
  kSetStateVectorD(record(), Vec(v));
  EXPECT_EQ(ReadFloat(record_ + 0x164), 1.5f);
  PlantFloat(record_ + 0x158, 7.0f);
  PlantFloat(record_ + 0x170 + 8, 9.0f);
  const uint32_t c = Allocate(12), d = Allocate(12), e = Allocate(12);
  kGetStateVectors(record(), Vec(c), Vec(d), Vec(e));
  EXPECT_EQ(ReadFloat(c), 7.0f);
  EXPECT_EQ(ReadFloat(d + 8), 3.5f);
  EXPECT_EQ(ReadFloat(e + 8), 9.0f);
  kSetStateByte255(record(), 4);
  kSetCameraCallbackHold(record(), 5);
  EXPECT_EQ(ReadU8(record_ + 0x255), 4);
  EXPECT_EQ(ReadU8(record_ + 0x256), 5);
  const vdk::GuestPtr<ObjectStateBlock> block(BlockAt(0));
  kSetStateBlockTarget(block, 0x82123456);
  EXPECT_EQ(ReadU32(BlockAt(0) + 0x68), 0x82123456u);
  PlantU8(BlockAt(0) + 0x78, 0x9A);
  EXPECT_EQ(kGetStateBlockByte78(block), 0x9A);
  const vdk::GuestPtr<vdk::be_u32> words(v);
  kSetStateWord2C(words, 0x2C2C);
  EXPECT_EQ(ReadU32(v + 0x2C), 0x2C2Cu);
}

}  // namespace
}  // namespace tavo::engine::objects::test
