// The point of an object's first collision item with a key, from its own list or its linked
// nodes, with doubles for the object layer's list services, the item point and the reader of
// a record's second word.
//   Object node +4 the game object (+0 its animation component, whose +0x9C heads the link
//   chain {+0 node, +8 next}), +36 its global transform. Linked node: +0 kind word (0x18 bits),
//   +48 flags (0x2 hides it), +4 game object (+4 the four-word entry the list kind selects a word
//   of: kind 0 word 1, 1 word 0, 2 word 2, 3 word 3), +36 global transform.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <vector>

#include "script_builtins_call_fixture.h"

namespace {

using tavo::test::script::BuiltinCallTest;

constexpr uint32_t kFind = 0x8225A830;
constexpr uint32_t kCount = 0x8212C5A0;
constexpr uint32_t kItemValue = 0x8212C3F8;
constexpr uint32_t kMatches = 0x8212C190;
constexpr uint32_t kUsable = 0x8212CD80;
constexpr uint32_t kItemPoint = 0x82254D70;
constexpr uint32_t kReadSecondWord = 0x82222848;
constexpr uint32_t kNode = 0x82980000;
constexpr uint32_t kGame = 0x82980100;
constexpr uint32_t kAnimation = 0x82980200;
constexpr uint32_t kGlobal = 0x82980400;
constexpr uint32_t kLinked = 0x82981000;
constexpr uint32_t kLinkedGame = 0x82981100;
constexpr uint32_t kEntry = 0x82981200;
constexpr uint32_t kLinkedGlobal = 0x82981300;
constexpr uint32_t kChain = 0x82981400;
constexpr uint32_t kPoint = 0x82982000;
constexpr uint16_t kKey = 7;

class ListedItemPointTest : public BuiltinCallTest {
 protected:
  void SetUp() override {
    BuiltinCallTest::SetUp();
    RegisterDouble<int32_t(uint8_t, uint32_t)>(kCount, [this](uint8_t kind, uint32_t) {
      return kind == 1 ? static_cast<int32_t>(own_.size()) : 0;
    });
    RegisterDouble<uint32_t(uint8_t, uint16_t, uint32_t)>(
        kItemValue, [this](uint8_t, uint16_t i, uint32_t) { return i < own_.size() ? own_[i] : 0; });
    // An item matches the key when its low byte is the key.
    RegisterDouble<uint32_t(uint32_t, uint16_t)>(
        kMatches, [](uint32_t item, uint16_t key) { return (item & 0xFF) == key ? 1u : 0u; });
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint8_t)>(
        kUsable, [this](uint32_t, uint32_t, uint8_t i) { return usable_.count(i) ? 1u : 0u; });
    // An item's point: (item >> 8, 1, 2); items with bit 31 set have none.
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(kItemPoint, [this](uint32_t item, uint32_t out) {
      if (item & 0x80000000u) return 0u;
      PlantVector(out, static_cast<float>(item >> 8), 1.0f, 2.0f);
      return 1u;
    });
    RegisterDouble<uint32_t(uint32_t)>(kReadSecondWord,
                                       [this](uint32_t record) { return ReadU32(record + 4); });
    PlantFloat(0x82005388, 1.0f);  // the image's one, which the inversion checks w against
    PlantU32(kNode + 4, kGame);
    PlantU32(kNode + 36, kGlobal);
    PlantU32(kGame, kAnimation);
    PlantU32(kAnimation + 0x9C, 0);
    PlantTransform(kGlobal, 2, 1.0f, {1.0f, 2.0f, 3.0f});
    PlantU32(kLinked, 0x8);
    PlantU32(kLinked + 48, 0);
    PlantU32(kLinked + 4, kLinkedGame);
    PlantU32(kLinked + 36, kLinkedGlobal);
    PlantU32(kLinkedGame + 4, kEntry);
    PlantTransform(kLinkedGlobal, 2, 1.0f, {10.0f, 0.0f, 0.0f});
    PlantU32(kChain, kLinked);
    PlantU32(kChain + 8, 0);
  }
  // A transform of the kind: scale s on the diagonal, the translation t.
  void PlantTransform(uint32_t at, uint32_t kind, float s, std::vector<float> t) {
    PlantU32(at, kind);
    for (uint32_t k = 0; k < 16; ++k)
      PlantFloat(at + 4 + 4 * k, (k % 5 == 0) ? (k == 15 ? 1.0f : s) : 0.0f);
    for (uint32_t k = 0; k < 3; ++k)
      PlantFloat(at + 52 + 4 * k, t[k]);
    for (uint32_t k = 0; k < 4; ++k)
      PlantFloat(at + 68 + 4 * k, k == 3 ? 1.0f : s);
  }
  std::vector<float> Find(uint8_t kind, uint8_t world) {
    PlantVector(kPoint, -9.0f, -9.0f, -9.0f);
    vdk::guest::Call<void(uint32_t, uint16_t, uint8_t, uint8_t, uint32_t)>(kFind, kNode, kKey, kind,
                                                                           world, kPoint);
    return {ReadFloat(kPoint), ReadFloat(kPoint + 4), ReadFloat(kPoint + 8)};
  }
  std::vector<uint32_t> own_;
  std::map<uint8_t, bool> usable_;
};

TEST_F(ListedItemPointTest, TheFirstUsableMatchingItemOfTheObjectsOwnList) {
  // Item 0 does not match, item 1 is not usable, item 2 has no point, item 3 is found.
  own_ = {0x0506, 0x0607, 0x80000707, 0x0807, 0x0907};
  usable_ = {{1, false}, {2, true}, {3, true}, {4, true}};
  usable_.erase(1);
  PlantU32(kAnimation + 0x9C, kChain);  // never looked at
  EXPECT_EQ(Find(1, 0), (std::vector<float>{8.0f, 1.0f, 2.0f}));  // kind 2: left as given
  EXPECT_EQ(Find(1, 1), (std::vector<float>{9.0f, 3.0f, 5.0f}));  // world: translated
  PlantTransform(kGlobal, 3, 2.0f, {1.0f, 2.0f, 3.0f});
  EXPECT_EQ(Find(1, 0), (std::vector<float>{16.0f, 2.0f, 4.0f}));  // scaled kind: scaled
}

TEST_F(ListedItemPointTest, InTheObjectsFrameOnlyTheKindsThatCarryAScaleScaleThePoint) {
  own_ = {0x0807};
  usable_ = {{0, true}};
  // Kinds 3, 4, 6 and 7 give their scale (2, 2, 2); kinds 1, 2 and 5 leave the point as it is.
  const struct {
    uint32_t kind;
    bool scaled;
  } kinds[] = {{1, false}, {2, false}, {3, true}, {4, true}, {5, false}, {6, true}, {7, true}};
  for (const auto& c : kinds) {
    PlantTransform(kGlobal, c.kind, 2.0f, {1.0f, 2.0f, 3.0f});
    const float k = c.scaled ? 2.0f : 1.0f;
    EXPECT_EQ(Find(1, 0), (std::vector<float>{8.0f * k, 1.0f * k, 2.0f * k})) << c.kind;
  }
}

TEST_F(ListedItemPointTest, TheLinkedNodesWhenTheOwnListHasNone) {
  PlantU32(kAnimation + 0x9C, kChain);
  // Entry words 0..3; list kind 0 reads word 1.
  const uint32_t words[4] = {0x0306, 0x0407, 0x0507, 0x80000607};
  for (uint32_t k = 0; k < 4; ++k)
    PlantU32(kEntry + 4 * k, words[k]);
  EXPECT_EQ(Find(0, 1), (std::vector<float>{14.0f, 1.0f, 2.0f}));  // in the linked node's world
  EXPECT_EQ(Find(0, 0), (std::vector<float>{13.0f, -1.0f, -1.0f}));  // into the object's frame
  EXPECT_EQ(Find(2, 1), (std::vector<float>{15.0f, 1.0f, 2.0f}));
  // Not found: the point stays as the caller set it.
  const std::vector<float> unset{-9.0f, -9.0f, -9.0f};
  EXPECT_EQ(Find(1, 1), unset);  // word 0 does not match
  EXPECT_EQ(Find(3, 1), unset);  // word 3 has no point
  EXPECT_EQ(Find(4, 1), unset);  // no such kind
  PlantU32(kLinked + 48, 0x2);   // a hidden node
  EXPECT_EQ(Find(0, 1), unset);
  PlantU32(kLinked + 48, 0);
  PlantU32(kLinked, 0x20);  // a node that carries no items
  EXPECT_EQ(Find(0, 1), unset);
  // A chain that loops ends.
  PlantU32(kChain + 8, kChain);
  EXPECT_EQ(Find(0, 1), unset);
}

}  // namespace
