// The level's flagged objects, the script resets under scene nodes, the main object's volume word,
// the variable text hook and the empty handler.
//   Level object list 0x82C06820: entries {+4 node, +8 next}; node +0 kind, +4 game object;
//   game object +4 descriptor, its byte +41 bit 0x04 the flag; game object +12 the script slot
//   (+0 the record the reset takes), +32 the volume component (+0 the volume, whose +4 is its
//   descriptor, +408 the word answered). Scene node +8 first child, +20 next sibling.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "script_builtins_call_fixture.h"
#include "support/log_capture.h"

namespace {

using tavo::test::script::BuiltinCallTest;
using tavo::test::script::IntArg;
using tavo::test::script::kHolder;
using tavo::test::script::TextArg;

constexpr uint32_t kCollect = 0x82261870;
constexpr uint32_t kResetSubtree = 0x822617E0;
constexpr uint32_t kResetLevel = 0x82261B40;
constexpr uint32_t kFill = 0x82261918;
constexpr uint32_t kMainWord = 0x82261A28;
constexpr uint32_t kTextHook = 0x82261A88;
constexpr uint32_t kEmpty = 0x82261D68;
constexpr uint32_t kResetRecord = 0x82250BE0;
constexpr uint32_t kLoadVariable = 0x822682C8;
constexpr uint32_t kStoreVariable = 0x822687A0;
constexpr uint32_t kLevelList = 0x82C06820;
constexpr uint32_t kMainNode = 0x82C0682C;
constexpr uint32_t kWorldRoot = 0x82C07D80;
constexpr uint32_t kInactiveRoot = 0x82C07D78;
constexpr uint32_t kEntries = 0x82962000;
constexpr uint32_t kNodes = 0x82963000;
constexpr uint32_t kObjects = 0x82966000;
constexpr uint32_t kDescriptors = 0x82968000;
constexpr uint32_t kSlots = 0x8296A000;

class LevelObjectsTest : public BuiltinCallTest {
 protected:
  void SetUp() override {
    BuiltinCallTest::SetUp();
    RegisterDouble<void(uint32_t, int32_t)>(kResetRecord, [this](uint32_t record, int32_t level) {
      resets_.push_back(record);
      EXPECT_EQ(level, 0);
    });
  }
  static uint32_t Node(uint32_t i) { return kNodes + 128 * i; }
  static uint32_t Object(uint32_t i) { return kObjects + 44 * i; }
  static uint32_t Model(uint32_t i) { return 0x82990000 + i; }
  // Plants list entries for the nodes in order: kind 2 nodes with a flagged or unflagged
  // descriptor ('F', 'u'), a node of another kind ('k'), an empty entry ('0').
  void PlantList(const std::string& kinds, bool loop = false) {
    for (uint32_t i = 0; i < kinds.size(); ++i) {
      const uint32_t entry = kEntries + 12 * i, descriptor = kDescriptors + 100 * i;
      PlantU32(entry + 4, kinds[i] == '0' ? 0 : Node(i));
      PlantU32(entry + 8, i + 1 < kinds.size() ? entry + 12 : (loop ? kEntries : 0));
      PlantU32(Node(i), kinds[i] == 'k' ? 3 : 2);
      PlantU32(Node(i) + 4, Object(i));
      PlantU32(Object(i) + 4, descriptor);
      PlantU8(descriptor + 41, kinds[i] == 'u' ? 0xFB : 0x04);
    }
    PlantU32(kLevelList, kinds.empty() ? 0 : kEntries);
  }
  std::vector<uint32_t> Collect(uint32_t& count) {
    const uint32_t out = 0x8296F000;
    for (uint32_t k = 0; k < 4; ++k)
      PlantU32(out + 4 * k, 0xEEEEEEEE);
    count = vdk::guest::Call<uint32_t(uint32_t)>(kCollect, out);
    return {ReadU32(out), ReadU32(out + 4), ReadU32(out + 8), ReadU32(out + 12)};
  }
  // A scene node i of the kind under parent (0: none), appended to the parent's children; kind 2
  // nodes get a game object, with a script slot when scripted.
  void PlantNode(uint32_t i, uint32_t kind, uint32_t parent, bool scripted = true) {
    const uint32_t node = Node(i);
    for (uint32_t k = 0; k < 32; ++k)
      PlantU32(node + 4 * k, 0);
    PlantU32(node, kind);
    PlantU32(node + 4, kind == 2 ? Object(i) : 0);
    PlantU32(Object(i) + 12, scripted ? kSlots + 12 * i : 0);
    PlantU32(kSlots + 12 * i, Model(i));
    if (parent == 0) return;
    uint32_t last = ReadU32(parent + 8);
    if (last == 0) {
      PlantU32(parent + 8, node);
      return;
    }
    while (ReadU32(last + 20) != 0)
      last = ReadU32(last + 20);
    PlantU32(last + 20, node);
  }
  std::vector<uint32_t> resets_;
};

TEST_F(LevelObjectsTest, CollectsTheFirstFourFlaggedNodesInListOrder) {
  uint32_t count = 0;
  PlantList("FuFkF0FFF");
  PlantU32(0x8296F010, 0xEEEEEEEE);  // the word after the four slots
  EXPECT_EQ(Collect(count), (std::vector<uint32_t>{Node(0), Node(2), Node(4), Node(6)}));
  EXPECT_EQ(count, 4u);
  EXPECT_EQ(ReadU32(0x8296F010), 0xEEEEEEEEu);
  PlantList("uFk");
  EXPECT_EQ(Collect(count), (std::vector<uint32_t>{Node(1), 0, 0, 0}));
  EXPECT_EQ(count, 1u);
  PlantList("");
  EXPECT_EQ(Collect(count), (std::vector<uint32_t>{0, 0, 0, 0}));
  EXPECT_EQ(count, 0u);
  // A list that loops back on itself ends.
  PlantList("uuF", true);
  EXPECT_EQ(Collect(count), (std::vector<uint32_t>{Node(2), Node(2), Node(2), Node(2)}));
  PlantList("uuu", true);
  EXPECT_EQ(Collect(count), (std::vector<uint32_t>{0, 0, 0, 0}));
  EXPECT_EQ(count, 0u);
}

TEST_F(LevelObjectsTest, ResetsTheScriptsOfTheObjectsUnderANode) {
  PlantNode(0, 0, 0);             // root
  PlantNode(1, 2, Node(0));       // an object: reset
  PlantNode(2, 0, Node(0));       // a group
  PlantNode(3, 2, Node(2));       //   an object below it: reset
  PlantNode(4, 2, Node(2), false);  //   an object without scripts
  PlantNode(5, 2, Node(4));       //     below an object: not visited
  PlantNode(6, 2, Node(1));       // below an object: not visited
  PlantNode(7, 2, Node(0));       // the last child: reset
  vdk::guest::Call<void(uint32_t)>(kResetSubtree, Node(0));
  EXPECT_EQ(resets_, (std::vector<uint32_t>{Model(1), Model(3), Model(7)}));
  resets_.clear();
  vdk::guest::Call<void(uint32_t)>(kResetSubtree, Node(4));
  vdk::guest::Call<void(uint32_t)>(kResetSubtree, Node(6));
  EXPECT_EQ(resets_, std::vector<uint32_t>{Model(6)});
  // The two level roots, the world root first.
  resets_.clear();
  PlantU32(kWorldRoot, Node(2));
  PlantU32(kInactiveRoot, Node(7));
  vdk::guest::Call<void()>(kResetLevel);
  EXPECT_EQ(resets_, (std::vector<uint32_t>{Model(3), Model(7)}));
}

TEST_F(LevelObjectsTest, ASiblingLoopEnds) {
  PlantNode(0, 0, 0);
  PlantNode(1, 2, Node(0));
  PlantNode(2, 0, Node(0));
  PlantU32(Node(2) + 20, Node(1));  // node 2's next sibling is node 1 again
  vdk::guest::Call<void(uint32_t)>(kResetSubtree, Node(0));
  EXPECT_FALSE(resets_.empty());
  EXPECT_EQ(resets_[0], Model(1));
}

TEST_F(LevelObjectsTest, ANodeThatIsItsOwnChildEndsAndSaysSo) {
  PlantNode(0, 0, 0);
  PlantNode(1, 2, Node(0));
  PlantU32(Node(0) + 8, Node(0));  // node 0's first child is node 0
  PlantU32(Node(0) + 20, Node(1));
  tavo::test::LogCapture log;
  vdk::guest::Call<void(uint32_t)>(kResetSubtree, Node(0));
  EXPECT_FALSE(resets_.empty());
  EXPECT_EQ(resets_[0], Model(1));
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_NE(log.Lines()[0].find("cut short"), std::string::npos);
}

TEST_F(LevelObjectsTest, ATreeDeeperThanTheWalkResetsTheObjectsOfItsFirstLevelsAndSaysSo) {
  // Structural node i (level i + 1) has two children: structural node i + 1, then object i.
  constexpr uint32_t kArena = 0x60000000, kLength = 5000;
  Commit(kArena, 4u << 20);
  const auto chain = [](uint32_t i) { return kArena + 128 * i; };
  const auto object_node = [](uint32_t i) { return kArena + 0x100000 + 128 * i; };
  const auto object = [](uint32_t i) { return kArena + 0x200000 + 48 * i; };
  const auto slot = [](uint32_t i) { return kArena + 0x300000 + 16 * i; };
  for (uint32_t i = 0; i < kLength; ++i) {
    PlantU32(chain(i), 0);
    PlantU32(chain(i) + 8, i + 1 < kLength ? chain(i + 1) : object_node(i));
    PlantU32(chain(i) + 20, i == 0 ? 0 : object_node(i - 1));
    PlantU32(object_node(i), 2);
    PlantU32(object_node(i) + 4, object(i));
    PlantU32(object_node(i) + 20, 0);
    PlantU32(object(i) + 12, slot(i));
    PlantU32(slot(i), Model(i));
  }
  tavo::test::LogCapture log;
  vdk::guest::Call<void(uint32_t)>(kResetSubtree, chain(0));
  // Level 4096 is the deepest entered: object 4094's node (level 4096) is reset, the children
  // of structural node 4095 (level 4096) are not; the resets come as the walk leaves each level.
  ASSERT_EQ(resets_.size(), 4095u);
  EXPECT_EQ(resets_.front(), Model(4094));
  EXPECT_EQ(resets_.back(), Model(0));
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_NE(log.Lines()[0].find("cut short"), std::string::npos);
}

TEST_F(LevelObjectsTest, TheNextSiblingIsTakenBeforeTheChildIsReset) {
  // Resetting object 1 unlinks it from its siblings; object 2 after it is reset all the same.
  PlantNode(0, 0, 0);
  PlantNode(1, 2, Node(0));
  PlantNode(2, 2, Node(0));
  RegisterDouble<void(uint32_t, int32_t)>(kResetRecord, [this](uint32_t record, int32_t) {
    resets_.push_back(record);
    if (record == Model(1)) PlantU32(Node(1) + 20, 0);
  });
  vdk::guest::Call<void(uint32_t)>(kResetSubtree, Node(0));
  EXPECT_EQ(resets_, (std::vector<uint32_t>{Model(1), Model(2)}));
}

TEST_F(LevelObjectsTest, FillsFourVariablesWithTheFlaggedObjects) {
  // Variables 1 to 4 of the owner; variable 3's read fails.
  std::vector<std::pair<uint32_t, uint32_t>> stored;
  RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
      kLoadVariable, [&](uint32_t number, uint32_t, uint32_t holder, uint32_t value) {
        EXPECT_EQ(holder, kHolder);
        PlantValue(value, 0x55, 11);
        return number == 3 ? 0u : 1u;
      });
  RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
      kStoreVariable, [&](uint32_t number, uint32_t, uint32_t, uint32_t value) {
        stored.push_back({number, ReadU32(value)});
        EXPECT_EQ(ReadU32(value + 12), 11u);
        return 1u;
      });
  const auto call = [&](uint32_t index) {
    return CallFunction(index, kFill, {IntArg(1), IntArg(2), IntArg(3), IntArg(4)});
  };
  PlantList("uFFuFFFF");
  EXPECT_EQ(call(110), AfterArgs(4));
  EXPECT_EQ(ValueWord(0), 4u);
  EXPECT_EQ(ValueType(), 6u);
  EXPECT_EQ(stored, (std::vector<std::pair<uint32_t, uint32_t>>{
                        {1, Object(1)}, {2, Object(2)}, {4, Object(5)}}));
  stored.clear();
  PlantList("u");
  EXPECT_EQ(call(110), AfterArgs(4));
  EXPECT_EQ(ValueWord(0), 0u);
  EXPECT_EQ(stored, (std::vector<std::pair<uint32_t, uint32_t>>{{1, 0}, {2, 0}, {4, 0}}));
  stored.clear();
  PlantValue(tavo::test::script::kValue, 0xAAAA, 0xDDDD);
  EXPECT_EQ(call(111), AfterArgs(0));
  EXPECT_EQ(ValueWord(0), 0xAAAAu);
  EXPECT_TRUE(stored.empty());
}

TEST_F(LevelObjectsTest, TheMainObjectsVolumeWordAndZeroWhereALinkIsMissing) {
  constexpr uint32_t kVolumeComponent = 0x82975000, kVolume = 0x82975100,
                     kVolumeDescriptor = 0x82975200;
  PlantNode(0, 2, 0);
  PlantU32(Object(0) + 32, kVolumeComponent);
  PlantU32(kVolumeComponent, kVolume);
  PlantU32(kVolume + 4, kVolumeDescriptor);
  PlantU32(kVolumeDescriptor + 408, 0x0BADF00D);
  const auto answer = [&] {
    PlantValue(tavo::test::script::kValue, 0xAAAA, 0xDDDD);
    EXPECT_EQ(CallFunction(120, kMainWord, {}), AfterArgs(0));
    EXPECT_EQ(ValueType(), 6u);
    return ValueWord(0);
  };
  PlantU32(kMainNode, Node(0));
  EXPECT_EQ(answer(), 0x0BADF00Du);
  PlantU32(Node(0), 3);  // a node that stands for no game object
  EXPECT_EQ(answer(), 0u);
  PlantU32(Node(0), 2);
  PlantU32(kVolume + 4, 0);
  EXPECT_EQ(answer(), 0u);
  PlantU32(kVolumeComponent, 0);
  EXPECT_EQ(answer(), 0u);
  PlantU32(Object(0) + 32, 0);
  EXPECT_EQ(answer(), 0u);
  PlantU32(kMainNode, 0);
  EXPECT_EQ(answer(), 0u);
}

TEST_F(LevelObjectsTest, TheTextHookAnswersMinusOneAndTheEmptyHandlerNothing) {
  PlantString(0x82976000, "text");
  EXPECT_EQ(CallFunction(121, kTextHook, {TextArg(0x82976000), IntArg(2)}), AfterArgs(2));
  EXPECT_EQ(ValueWord(0), 0xFFFFFFFFu);
  EXPECT_EQ(ValueType(), 6u);
  vdk::PPCContext& ctx = vdk::guest::Ctx();
  ctx.r3.u64 = 0x1111;
  ctx.r4.u64 = 0x2222;
  vdk::guest::Call<void()>(kEmpty);
  EXPECT_EQ(ctx.r3.u64, 0x1111u);
  EXPECT_EQ(ctx.r4.u64, 0x2222u);
}

}  // namespace
