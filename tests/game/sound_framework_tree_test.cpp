// The red-black tree against host ordered containers: random insert, erase, bound and range
// sequences on every key kind, the colour rules and the nil node after each step, header links,
// allocation refusals, and erases from two trees on two threads under the one tree lock.
#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/guest_thread.h>

#include "game/sound_alloc_fixture.h"
#include "sound/framework/tree/ordered_containers_api.h"
#include "sound/framework/tree/sound_tree_api.h"

namespace {

namespace fw = tavo::sound::framework;

// Literal layout: a node is left +0, parent +4, right +8, colour +12 (0 red, 1 black), element
// from +16; a tree is head +0, duplicates byte +4, count +8. The nil node is at 0x8283757C.
constexpr uint32_t kNil = 0x8283757C;
// A tree takes 12 bytes, so the two trees at 0x20 apart do not overlap.
constexpr uint32_t kTree = 0x82500000;
constexpr uint32_t kOtherTree = 0x82500020;
constexpr uint32_t kCell = 0x82500100;   // the element or key handed to the tree
constexpr uint32_t kTexts = 0x82510000;  // planted names, 32 bytes apart
constexpr uint32_t kTreeLockWord = 0x82CAD800;

// The helpers read node links straight from guest memory by their offsets, so the structure checks
// do not depend on the tree functions under test.
class SoundTreeTest : public tavo::test::SoundAllocTest {
 protected:
  void SetUp() override {
    SoundAllocTest::SetUp();
    // The colour checks ask every red node for black children, and a missing child is the nil
    // node; were it not black, each red leaf would be reported.
    PlantU32(kNil + 12, 1);  // the nil node is black in the image
  }

  uint32_t Left(uint32_t n) const { return ReadU32(n); }
  uint32_t Parent(uint32_t n) const { return ReadU32(n + 4); }
  uint32_t Right(uint32_t n) const { return ReadU32(n + 8); }
  uint32_t Colour(uint32_t n) const { return ReadU32(n + 12); }
  uint32_t Head(uint32_t tree) const { return ReadU32(tree); }
  uint32_t Count(uint32_t tree) const { return ReadU32(tree + 8); }

  // Walks the subtree checking the colour rules; returns its black height (-1 on a fault).
  int BlackHeight(uint32_t node, uint32_t parent, int depth) {
    // The nil node counts 1, a black node adds 1 and a red one adds 0. A black root with two red
    // leaves gives 1 for each leaf and 1 + 1 = 2 for the root.
    if (node == kNil) return 1;
    // Ends the descent when links loop. A red-black tree of n nodes is at most 2 * log2(n + 1)
    // deep, and 32-bit addresses hold n below 2^32, so a sound tree stays under 64.
    if (depth > 80) {
      ADD_FAILURE() << "tree deeper than any balanced tree";
      return -1;
    }
    EXPECT_EQ(Parent(node), parent) << std::hex << node;
    const uint32_t colour = Colour(node);
    EXPECT_TRUE(colour == 0 || colour == 1);
    if (colour == 0) {
      EXPECT_EQ(Colour(Left(node)), 1u) << "red node with a red left child";
      EXPECT_EQ(Colour(Right(node)), 1u) << "red node with a red right child";
    }
    const int left = BlackHeight(Left(node), node, depth + 1);
    const int right = BlackHeight(Right(node), node, depth + 1);
    EXPECT_EQ(left, right) << "black heights differ under " << std::hex << node;
    // A fault below is passed up as -1, so it is not mistaken for a height further up.
    return left < 0 || right < 0 ? -1 : left + static_cast<int>(colour);
  }

  // The structure's rules and the in-order element addresses.
  std::vector<uint32_t> CheckedInOrder(uint32_t tree) {
    // The head node is the end position and the header in one: its parent link is the root, its
    // left link the first element and its right link the last.
    const uint32_t head = Head(tree);
    // Root and head are each other's parent, so the links alone do not tell them apart; the head
    // is red while a root is black.
    EXPECT_EQ(Colour(head), 0u) << "head node red";
    EXPECT_EQ(Colour(kNil), 1u) << "nil node black";
    const uint32_t root = Parent(head);
    std::vector<uint32_t> nodes;
    // An empty tree has the nil node as its root, and its head points at itself on both sides, so
    // begin equals end.
    if (root == kNil) {
      EXPECT_EQ(Left(head), head);
      EXPECT_EQ(Right(head), head);
      EXPECT_EQ(Count(tree), 0u);
      return nodes;
    }
    EXPECT_EQ(Colour(root), 1u) << "root black";
    EXPECT_EQ(Parent(root), head);
    BlackHeight(root, head, 0);
    InOrder(root, nodes);
    // The count is kept apart from the links, so it is compared with the number of nodes that the
    // links really reach.
    EXPECT_EQ(Count(tree), nodes.size());
    if (!nodes.empty()) {
      EXPECT_EQ(Left(head), nodes.front()) << "header's left link: the leftmost";
      EXPECT_EQ(Right(head), nodes.back()) << "header's right link: the rightmost";
    }
    return nodes;
  }

  void InOrder(uint32_t node, std::vector<uint32_t>& out) {
    if (node == kNil || out.size() > 100000) return;
    InOrder(Left(node), out);
    out.push_back(node);
    InOrder(Right(node), out);
  }

  // Steps with the guest entries from begin to end, or from end back to begin.
  std::vector<uint32_t> Walk(uint32_t tree, bool backwards) {
    // Increment and decrement take the address of a word that holds a position and change it in
    // place. That word lies at kCell + 0x80, clear of the key planted at kCell.
    const uint32_t head = Head(tree);
    const uint32_t cell = kCell + 0x80;
    std::vector<uint32_t> nodes;
    if (backwards) {
      PlantU32(cell, head);
      // Going back there is no end marker before the first element, so the walk takes exactly as
      // many steps as the count says. The nodes come out last to first.
      for (uint32_t i = 0; i < Count(tree); ++i) {
        fw::kSoundTreeDecrement(cell);
        nodes.push_back(ReadU32(cell));
      }
      return nodes;
    }
    PlantU32(cell, Left(head));
    // Going forward the head ends the walk; the limit of 100000 ends it when broken links never
    // lead there.
    for (uint32_t i = 0; ReadU32(cell) != head && i < 100000; ++i) {
      nodes.push_back(ReadU32(cell));
      fw::kSoundTreeIncrement(cell);
    }
    return nodes;
  }

  uint32_t PlantName(uint32_t index, const std::string& text) {
    // A slot of 32 bytes holds at most 31 characters and the terminator. Index 2, for example,
    // lies at kTexts + 64.
    const uint32_t address = kTexts + index * 32;
    PlantString(address, text);
    return address;
  }
};

vdk::GuestPtr<fw::SoundTree> TreeAt(uint32_t address) {
  return vdk::GuestPtr<fw::SoundTree>(address);
}

// One key kind: how to plant a key at the scratch cell and how to read a node's key for the model.
struct KeyKindCase {
  const char* name;
  fw::SoundTreeDescriptor descriptor;
  bool duplicates;
};

TEST_F(SoundTreeTest, RandomSequencesMatchHostOrderedContainersOnEveryKeyKind) {
  const fw::SoundTreeDescriptor id_map{fw::SoundTreeKeyKind::kId64, 32};
  const fw::SoundTreeDescriptor swapped_id_map{fw::SoundTreeKeyKind::kId64SecondWordFirst, 32};
  const fw::SoundTreeDescriptor signed_map{fw::SoundTreeKeyKind::kSigned32, 24};
  const fw::SoundTreeDescriptor address_multiset{fw::SoundTreeKeyKind::kUnsigned32, 20};
  const fw::SoundTreeDescriptor name_set{fw::SoundTreeKeyKind::kName, 20};
  // The id map appears once without and once with duplicates: whether equal keys may stay is a
  // setting of the tree, not of the descriptor.
  const KeyKindCase cases[] = {{"id64 map", id_map, false},
                               {"signed map", signed_map, false},
                               {"address multiset", address_multiset, true},
                               {"name set", name_set, false},
                               {"id64 multimap", id_map, true},
                               {"id64 by second word map", swapped_id_map, false}};
  // Names with high bytes (0x80 and up sort after ASCII) and shared beginnings.
  const std::vector<std::string> names = {"",
                                          "a",
                                          "ab",
                                          "abc",
                                          "b",
                                          "\x80",
                                          "\xff"
                                          "a",
                                          "Z",
                                          "ba",
                                          "\x7f",
                                          "aa",
                                          "abd",
                                          "\xc3\xa9",
                                          "zz"};
  // The names are planted once and stay put: the name set in this test stores the address of the
  // text as its key, so moving a text would change keys already in the tree.
  for (uint32_t i = 0; i < names.size(); ++i)
    PlantName(i, names[i]);

  for (const KeyKindCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixed seed repeats the same sequence on every run, and a new generator for each key kind
    // makes a failure independent of the kinds before it.
    std::mt19937 random(59);
    auto tree = TreeAt(kTree);
    ASSERT_TRUE(fw::SoundTreeConstruct(tree, c.descriptor, c.duplicates));
    EXPECT_EQ(ReadU8(kTree + 4), c.duplicates ? 1 : 0);
    // The model: a multimap from the key's order value to the stored value word, in insertion
    // order among equal keys.
    std::multimap<std::string, uint32_t> model;
    // Turns a small index into a byte string whose order is the order the tree should keep for
    // this key kind. std::string compares characters as unsigned bytes, so big-endian bytes sort
    // like the unsigned number. The model then needs no comparison of its own.
    auto key_of_index = [&](uint32_t k) -> std::string {
      switch (c.descriptor.key_kind) {
        case fw::SoundTreeKeyKind::kId64:
        case fw::SoundTreeKeyKind::kId64SecondWordFirst: {
          // Ids that differ in the high word only, in the low word only, and in both.
          const uint64_t id = (uint64_t{k % 5} << 63 >> (k % 3)) | (k * 0x9E3779B1u % 97);
          // The left shift by 63 keeps only the lowest bit of k % 5. For k = 1 the high part is 1
          // << 63 >> 1 and the low part 12, so the id is 0x400000000000000C. Two indexes may give
          // the same id, which does no harm because the model works on the key text.
          std::string s(8, '\0');
          for (int b = 0; b < 8; ++b)
            s[b] = static_cast<char>(id >> (56 - 8 * b));
          // Ordered by the second word first: the order text holds it first.
          if (c.descriptor.key_kind == fw::SoundTreeKeyKind::kId64SecondWordFirst)
            return s.substr(4) + s.substr(0, 4);
          return s;
        }
        case fw::SoundTreeKeyKind::kSigned32: {
          const int32_t v = static_cast<int32_t>(k * 0x2545F491u) >> 20;
          // Flipping the sign bit makes signed order into unsigned order: -1 becomes 0x7FFFFFFF
          // and 0 becomes 0x80000000, so -1 sorts first as it should.
          const uint32_t biased = static_cast<uint32_t>(v) ^ 0x80000000u;
          std::string s(4, '\0');
          for (int b = 0; b < 4; ++b)
            s[b] = static_cast<char>(biased >> (24 - 8 * b));
          return s;
        }
        case fw::SoundTreeKeyKind::kUnsigned32: {
          // With 60 indexes and only 40 values, indexes 40 to 59 repeat the keys of 0 to 19, which
          // gives the multiset more equal keys.
          const uint32_t v = 0x82000000u + (k % 40) * 0x01000010u;
          std::string s(4, '\0');
          for (int b = 0; b < 4; ++b)
            s[b] = static_cast<char>(v >> (24 - 8 * b));
          return s;
        }
        case fw::SoundTreeKeyKind::kName:
          return names[k % names.size()];
      }
      return {};
    };
    // Plants the key of index k at the scratch cell (and a value word after it).
    auto plant_key = [&](uint32_t k, uint32_t value) {
      // Goes the other way from key_of_index: the order text is turned back into the form in which
      // the tree stores the key. The two lambdas must change together.
      const std::string key = key_of_index(k);
      switch (c.descriptor.key_kind) {
        case fw::SoundTreeKeyKind::kId64:
          PlantBytes(kCell, {reinterpret_cast<const uint8_t*>(key.data()), 8});
          PlantU32(kCell + 8, value);
          break;
        case fw::SoundTreeKeyKind::kId64SecondWordFirst: {
          // The order text starts with the second word, so its halves are swapped back to get the
          // id as it lies in memory.
          const std::string stored = key.substr(4) + key.substr(0, 4);
          PlantBytes(kCell, {reinterpret_cast<const uint8_t*>(stored.data()), 8});
          PlantU32(kCell + 8, value);
          break;
        }
        case fw::SoundTreeKeyKind::kSigned32: {
          // Each character is cast to an unsigned byte before it is joined on; a negative char
          // would otherwise set all the higher bits. The last flip of the sign bit undoes the
          // bias.
          uint32_t biased = 0;
          for (int b = 0; b < 4; ++b)
            biased = biased << 8 | static_cast<uint8_t>(key[b]);
          PlantU32(kCell, biased ^ 0x80000000u);
          PlantU32(kCell + 4, value);
          break;
        }
        case fw::SoundTreeKeyKind::kUnsigned32: {
          uint32_t v = 0;
          for (int b = 0; b < 4; ++b)
            v = v << 8 | static_cast<uint8_t>(key[b]);
          PlantU32(kCell, v);
          break;
        }
        case fw::SoundTreeKeyKind::kName:
          // The element holds the address of the text and not the text itself. The slot is the one
          // PlantName filled for this name.
          PlantU32(kCell, kTexts + (k % names.size()) * 32);
          break;
      }
    };
    // Reads the key at +16 of a node back into the same order text that key_of_index gives, so
    // tree and model can be compared as strings.
    auto node_key = [&](uint32_t node) -> std::string {
      switch (c.descriptor.key_kind) {
        case fw::SoundTreeKeyKind::kId64:
        case fw::SoundTreeKeyKind::kId64SecondWordFirst: {
          std::string s(8, '\0');
          for (int b = 0; b < 8; ++b)
            s[b] = static_cast<char>(ReadU8(node + 16 + b));
          if (c.descriptor.key_kind == fw::SoundTreeKeyKind::kId64SecondWordFirst)
            return s.substr(4) + s.substr(0, 4);
          return s;
        }
        case fw::SoundTreeKeyKind::kSigned32: {
          // Applies the same sign-bit flip as key_of_index; without it negative keys would compare
          // as the largest.
          const uint32_t biased = ReadU32(node + 16) ^ 0x80000000u;
          std::string s(4, '\0');
          for (int b = 0; b < 4; ++b)
            s[b] = static_cast<char>(biased >> (24 - 8 * b));
          return s;
        }
        case fw::SoundTreeKeyKind::kUnsigned32: {
          const uint32_t v = ReadU32(node + 16);
          std::string s(4, '\0');
          for (int b = 0; b < 4; ++b)
            s[b] = static_cast<char>(v >> (24 - 8 * b));
          return s;
        }
        case fw::SoundTreeKeyKind::kName:
          // Gets the index back from the stored address, which works only because this descriptor
          // copies no text: an address outside the planted slots would give a wrong index.
          return names[(ReadU32(node + 16) - kTexts) / 32];
      }
      return {};
    };
    const bool id_key = c.descriptor.key_kind == fw::SoundTreeKeyKind::kId64 ||
                        c.descriptor.key_kind == fw::SoundTreeKeyKind::kId64SecondWordFirst;
    const bool has_value = id_key || c.descriptor.key_kind == fw::SoundTreeKeyKind::kSigned32;
    // The value follows the key, which starts at +16: after an 8-byte id it lies at 24, after a
    // 4-byte key at 20.
    const uint32_t value_offset = id_key ? 24 : 20;
    // The ranges are small on purpose of the model: with 14 names or 60 indexes over 1500 steps,
    // inserts meet present keys and erases find something to remove.
    const uint32_t universe = c.descriptor.key_kind == fw::SoundTreeKeyKind::kName ? 14 : 60;

    for (int step = 0; step < 1500; ++step) {
      const uint32_t k = random() % universe;
      const std::string key = key_of_index(k);
      // Each step has its own value, so elements with equal keys can be told apart when their
      // order is compared.
      const uint32_t value = 0x1000 + step;
      plant_key(k, value);
      // Of ten values, 0 to 4 insert, 5 and 6 erase by key, 7 erases by position, and 8 and 9
      // query. A 7 on an empty model falls through to the queries.
      const uint32_t action = random() % 10;
      if (action < 5) {
        const auto result = fw::SoundTreeInsert(tree, c.descriptor, kCell);
        const bool present = model.count(key) != 0;
        const bool expect_inserted = c.duplicates || !present;
        ASSERT_EQ(result.inserted, expect_inserted) << step;
        if (expect_inserted) {
          // std::multimap places a new element behind those with the same key, so the tree has to
          // do so too for the values to match.
          model.emplace(key, value);  // multimap: after the equal ones
        } else {
          // A refused insert reports the element already there, and the check on its value shows
          // that it was not overwritten.
          ASSERT_EQ(node_key(result.node), key);
          if (has_value) {
            EXPECT_EQ(ReadU32(result.node + value_offset), model.find(key)->second);
          }
        }
      } else if (action < 7) {
        const uint32_t erased = fw::SoundTreeEraseKey(tree, c.descriptor, kCell);
        // Both sides return how many elements went. With duplicates this covers the whole run of
        // equal keys, and 0 stands for an absent key.
        ASSERT_EQ(erased, model.erase(key)) << step;
      } else if (action < 8 && !model.empty()) {
        // Erase by position: the first element with the key or above, the following one back.
        const uint32_t at = fw::SoundTreeLowerBound(tree, c.descriptor, kCell);
        auto it = model.lower_bound(key);
        if (it == model.end()) {
          ASSERT_EQ(at, Head(kTree));
        } else {
          // The following position comes from the erase itself, since the links of the erased node
          // can no longer be used to step on.
          const uint32_t next = fw::SoundTreeErase(tree, c.descriptor, at);
          it = model.erase(it);
          if (it == model.end())
            ASSERT_EQ(next, Head(kTree));
          else
            ASSERT_EQ(node_key(next), it->first);
        }
      } else {
        // Bounds and ranges.
        const uint32_t lower = fw::SoundTreeLowerBound(tree, c.descriptor, kCell);
        const uint32_t upper = fw::SoundTreeUpperBound(tree, c.descriptor, kCell);
        const auto range = fw::SoundTreeEqualRange(tree, c.descriptor, kCell);
        EXPECT_EQ(range.first, lower);
        EXPECT_EQ(range.last, upper);
        const auto model_lower = model.lower_bound(key);
        const auto model_upper = model.upper_bound(key);
        if (model_lower == model.end())
          EXPECT_EQ(lower, Head(kTree));
        else
          EXPECT_EQ(node_key(lower), model_lower->first);
        if (model_upper == model.end())
          EXPECT_EQ(upper, Head(kTree));
        else
          EXPECT_EQ(node_key(upper), model_upper->first);
        EXPECT_EQ(fw::SoundTreeDistance(tree, lower, upper),
                  static_cast<uint32_t>(std::distance(model_lower, model_upper)));
        // Among equal keys the find has to give the first one, the same node as the lower bound;
        // for an absent key it gives the head.
        const uint32_t found = fw::SoundTreeFind(tree, c.descriptor, kCell);
        if (model_lower == model_upper)
          EXPECT_EQ(found, Head(kTree));
        else
          EXPECT_EQ(found, lower);
      }
      // Runs after each step, queries included, so a broken link is caught at the step that made
      // it and a query that changes the tree is noticed.
      const std::vector<uint32_t> nodes = CheckedInOrder(kTree);
      ASSERT_EQ(nodes.size(), model.size()) << step;
      auto it = model.begin();
      for (uint32_t node : nodes) {
        ASSERT_EQ(node_key(node), it->first) << step;
        if (has_value) {
          ASSERT_EQ(ReadU32(node + value_offset), it->second) << step;
        }
        ++it;
      }
      // The stepping functions are tried on every hundredth step only; the order found through the
      // links is the reference for both directions.
      if (step % 100 == 0) {
        EXPECT_EQ(Walk(kTree, false), nodes);
        std::vector<uint32_t> back = Walk(kTree, true);
        std::reverse(back.begin(), back.end());
        EXPECT_EQ(back, nodes);
      }
      // An EXPECT failure does not stop the test by itself, so this return keeps one broken step
      // from being reported again by all the later ones.
      if (::testing::Test::HasFailure()) return;
    }
    fw::SoundTreeDestroy(tree, c.descriptor);
    // Destroying clears the head word and the count, so the same tree address can be constructed
    // anew for the next key kind.
    EXPECT_EQ(ReadU32(kTree), 0u);
    EXPECT_EQ(ReadU32(kTree + 8), 0u);
    EXPECT_EQ(live_blocks_.load(), 0) << "every node and the head node freed";
    // The nil node is shared by the trees, so a colour change that an erase left on it would break
    // trees built later.
    EXPECT_EQ(ReadU32(kNil + 12), 1u);
  }
}

TEST_F(SoundTreeTest, EmptyTreesAndSingleElements) {
  auto tree = TreeAt(kTree);
  const fw::SoundTreeDescriptor& map = fw::kSoundUnsignedWordMap;
  ASSERT_TRUE(fw::SoundTreeConstruct(tree, map, false));
  const uint32_t head = Head(kTree);
  EXPECT_EQ(Colour(head), 0u);
  EXPECT_EQ(Parent(head), kNil);
  EXPECT_EQ(Left(head), head);
  EXPECT_EQ(Right(head), head);
  PlantU32(kCell, 7);
  PlantU32(kCell + 4, 70);
  EXPECT_EQ(fw::SoundTreeBegin(tree), head);
  EXPECT_EQ(fw::SoundTreeLowerBound(tree, map, kCell), head);
  EXPECT_EQ(fw::SoundTreeFind(tree, map, kCell), head);
  // An empty range from end to end removes nothing and gives end back.
  EXPECT_EQ(fw::SoundTreeEraseRange(tree, map, head, head), head);
  EXPECT_EQ(Count(kTree), 0u);

  const auto first = fw::SoundTreeInsert(tree, map, kCell);
  ASSERT_TRUE(first.inserted);
  EXPECT_EQ(Parent(head), first.node);
  EXPECT_EQ(Left(head), first.node);
  EXPECT_EQ(Right(head), first.node);
  // A single element is the root, so it must have been made black.
  EXPECT_EQ(Colour(first.node), 1u);
  EXPECT_EQ(ReadU32(first.node + 16), 7u);
  EXPECT_EQ(ReadU32(first.node + 20), 70u);
  // A present key keeps its value and the count.
  PlantU32(kCell + 4, 71);
  const auto again = fw::SoundTreeInsert(tree, map, kCell);
  EXPECT_FALSE(again.inserted);
  EXPECT_EQ(again.node, first.node);
  // The second insert carried 71; the 70 shows that the map kept its first value.
  EXPECT_EQ(ReadU32(first.node + 20), 70u);
  EXPECT_EQ(Count(kTree), 1u);
  // Decrement from end gives the only element; Increment from it gives end.
  PlantU32(kCell + 0x40, head);
  fw::kSoundTreeDecrement(kCell + 0x40);
  EXPECT_EQ(ReadU32(kCell + 0x40), first.node);
  fw::kSoundTreeIncrement(kCell + 0x40);
  EXPECT_EQ(ReadU32(kCell + 0x40), head);

  // The only element went, so the following position is end, and the head must point at itself
  // again as in a fresh tree.
  EXPECT_EQ(fw::SoundTreeErase(tree, map, first.node), head);
  EXPECT_EQ(Parent(head), kNil);
  EXPECT_EQ(Left(head), head);
  EXPECT_EQ(Right(head), head);
  EXPECT_EQ(Count(kTree), 0u);
  fw::SoundTreeDestroy(tree, map);
  EXPECT_EQ(live_blocks_.load(), 0);
}

TEST_F(SoundTreeTest, ErasingAWholeTreeReleasesNodesWithoutTheLockAndOthersKeepTheirNodes) {
  auto tree = TreeAt(kTree);
  const fw::SoundTreeDescriptor& map = fw::kSoundSignedWordMap;
  ASSERT_TRUE(fw::SoundTreeConstruct(tree, map, false));
  // Remembers which node each key got, so that the checks below can tell a relinked node from one
  // whose element was moved.
  std::map<int32_t, uint32_t> nodes;
  for (int32_t k = -20; k <= 20; ++k) {
    PlantU32(kCell, static_cast<uint32_t>(k));
    PlantU32(kCell + 4, static_cast<uint32_t>(k * 3));
    nodes[k] = fw::SoundTreeInsert(tree, map, kCell).node;
  }
  // An element with two children leaves: the others stay in their nodes with their values.
  const uint32_t root = Parent(Head(kTree));
  const int32_t root_key = static_cast<int32_t>(ReadU32(root + 16));
  ASSERT_NE(Left(root), kNil);
  ASSERT_NE(Right(root), kNil);
  // The erase has to put another node in the root's place by changing links. Copying an element
  // over into the root's node would move that key to another address, and positions held by
  // callers would go wrong.
  fw::SoundTreeErase(tree, map, root);
  nodes.erase(root_key);
  const auto in_order = CheckedInOrder(kTree);
  ASSERT_EQ(in_order.size(), nodes.size());
  size_t i = 0;
  for (const auto& [key, node] : nodes) {
    EXPECT_EQ(in_order[i++], node);
    EXPECT_EQ(static_cast<int32_t>(ReadU32(node + 20)), key * 3);
  }
  // The 41 inserts did not enter the lock; the single erase did so once.
  EXPECT_EQ(lock_enters_.load(), 1);
  fw::SoundTreeClear(tree, map);
  EXPECT_EQ(lock_enters_.load(), 1) << "the whole range goes without the tree lock";
  EXPECT_EQ(Count(kTree), 0u);
  EXPECT_EQ(Parent(Head(kTree)), kNil);
  EXPECT_EQ(live_blocks_.load(), 1) << "the head node is left";
  fw::SoundTreeDestroy(tree, map);
}

TEST_F(SoundTreeTest, RefusedAllocationsLeaveTheTreeUnchanged) {
  auto tree = TreeAt(kTree);
  const fw::SoundTreeDescriptor& map = fw::kSoundUnsignedWordMap;
  // No head node: an empty tree that takes nothing.
  RefuseAllocationsAfter(0);
  // The failed construct leaves a head word of 0, and this value then serves as end: the calls
  // below answer 0 and follow no link.
  EXPECT_FALSE(fw::SoundTreeConstruct(tree, map, false));
  EXPECT_EQ(ReadU32(kTree), 0u);
  EXPECT_EQ(ReadU32(kTree + 8), 0u);
  PlantU32(kCell, 5);
  const auto refused = fw::SoundTreeInsert(tree, map, kCell);
  EXPECT_FALSE(refused.inserted);
  EXPECT_EQ(refused.node, 0u);
  EXPECT_EQ(fw::SoundTreeLowerBound(tree, map, kCell), 0u);
  EXPECT_EQ(fw::SoundTreeEraseKey(tree, map, kCell), 0u);
  fw::SoundTreeDestroy(tree, map);

  // A head node but no node for the element: nothing inserted, end reported.
  RefuseAllocationsAfter(1);
  // The one allocation allowed goes to the head node, so the first element is refused.
  ASSERT_TRUE(fw::SoundTreeConstruct(tree, map, false));
  const auto no_node = fw::SoundTreeInsert(tree, map, kCell);
  EXPECT_FALSE(no_node.inserted);
  // Here the refusal reports the real end position, unlike the 0 of a tree without a head, so a
  // caller must look at the inserted flag and not at the node.
  EXPECT_EQ(no_node.node, Head(kTree));
  EXPECT_EQ(Count(kTree), 0u);
  CheckedInOrder(kTree);
  // A value of -1 lifts the refusal. The insert that follows shows that the tree is still usable
  // after a refused one.
  RefuseAllocationsAfter(-1);
  EXPECT_TRUE(fw::SoundTreeInsert(tree, map, kCell).inserted);
  fw::SoundTreeDestroy(tree, map);
  EXPECT_EQ(live_blocks_.load(), 0);
}

// Copy and destroy functions of an element that owns a block (the first word of the value).
int g_copies = 0;
// The descriptor takes plain function addresses, which cannot capture test state, so the counters
// are globals and the test resets them on entry.
int g_destroys = 0;
// The element is the key word followed by the address of the block. The counter rises before the
// allocation, so a failed copy is counted too, and the false result tells the insert to give up.
bool CopyOwned(uint32_t element, uint32_t source) {
  ++g_copies;
  vdk::guest::At<vdk::be_u32>(element) = uint32_t{vdk::guest::At<vdk::be_u32>(source)};
  const uint32_t block = tavo::sound::framework::kSoundAlloc(8);
  vdk::guest::At<vdk::be_u32>(element + 4) = block;
  return block != 0;
}
// Frees only what the element owns; the node itself is released by the tree.
void DestroyOwned(uint32_t element) {
  ++g_destroys;
  tavo::sound::framework::kSoundFree(vdk::guest::At<vdk::be_u32>(element + 4));
}

TEST_F(SoundTreeTest, ElementsAreCopiedInAndDestroyedBeforeTheirNodesGo) {
  g_copies = g_destroys = 0;
  const fw::SoundTreeDescriptor owned{fw::SoundTreeKeyKind::kUnsigned32, 24, &CopyOwned,
                                      &DestroyOwned};
  auto tree = TreeAt(kTree);
  ASSERT_TRUE(fw::SoundTreeConstruct(tree, owned, false));
  for (uint32_t k = 0; k < 10; ++k) {
    PlantU32(kCell, k);
    ASSERT_TRUE(fw::SoundTreeInsert(tree, owned, kCell).inserted);
  }
  PlantU32(kCell, 4);
  EXPECT_EQ(fw::SoundTreeEraseKey(tree, owned, kCell), 1u);
  // A copy that fails inserts nothing and frees its node.
  RefuseAllocationsAfter(1);  // the node comes, the element's block does not
  PlantU32(kCell, 40);
  const auto failed = fw::SoundTreeInsert(tree, owned, kCell);
  EXPECT_FALSE(failed.inserted);
  // Ten inserted less one erased is nine, and the failed insert adds none.
  EXPECT_EQ(Count(kTree), 9u);
  RefuseAllocationsAfter(-1);
  fw::SoundTreeDestroy(tree, owned);
  // Ten inserts and the failed one make 11 copies. The failed element was never complete, so it is
  // not destroyed: one erased and nine released with the tree make 10.
  EXPECT_EQ(g_copies, 11);
  EXPECT_EQ(g_destroys, 10);
  EXPECT_EQ(live_blocks_.load(), 0);
}

TEST_F(SoundTreeTest, NameSetsKeepCopiesOfTheirStringsAndReleaseThemOnErase) {
  auto tree = TreeAt(kTree);
  ASSERT_TRUE(fw::SoundTreeConstruct(tree, fw::kSoundNameWordMap, false));
  // Taken after construction, so the head node is already counted in it.
  const int before = live_blocks_.load();
  const char* names[] = {"zeta", "Alpha", "beta", "alpha", "beta"};
  for (uint32_t i = 0; i < 5; ++i) {
    const uint32_t text = PlantName(i, names[i]);
    PlantU32(kCell, text);
    PlantU32(kCell + 4, 100 + i);
    const auto result = fw::SoundTreeInsert(tree, fw::kSoundNameWordMap, kCell);
    // Only the second "beta", at index 4, is refused. "Alpha" and "alpha" are different names,
    // since bytes are compared as they are.
    EXPECT_EQ(result.inserted, i != 4) << names[i];
    if (result.inserted) {
      EXPECT_NE(ReadU32(result.node + 16), text) << "the key is a copy";
      EXPECT_EQ(ReadString(ReadU32(result.node + 16), 16), names[i]);
      EXPECT_EQ(ReadU32(result.node + 20), 100 + i);
    }
  }
  std::vector<std::string> order;
  for (uint32_t node : CheckedInOrder(kTree))
    order.push_back(ReadString(ReadU32(node + 16), 16));
  EXPECT_EQ(order, (std::vector<std::string>{"Alpha", "alpha", "beta", "zeta"}));
  // The name is planted in a slot that was not used before, so the erase can succeed only by
  // comparing the texts and not their addresses.
  PlantU32(kCell, PlantName(9, "beta"));
  EXPECT_EQ(fw::SoundTreeEraseKey(tree, fw::kSoundNameWordMap, kCell), 1u);
  EXPECT_EQ(live_blocks_.load(), before + 3 * 2) << "three nodes and their texts remain";
  fw::SoundTreeDestroy(tree, fw::kSoundNameWordMap);
  EXPECT_EQ(live_blocks_.load(), 0);
}

TEST_F(SoundTreeTest, ANameWhoseTextCannotBeCopiedIsNotInserted) {
  // A refused text copy reads as the empty name; kept where the descent put "m" it would sit
  // between "a" and "z" out of order. Nothing is inserted instead; an empty name still goes in.
  for (const fw::SoundTreeDescriptor* d : {&fw::kSoundNameSet, &fw::kSoundNameWordMap}) {
    // Both descriptors copy their names, one as a set and one with a value word, so both have to
    // back out when the copy is refused.
    auto tree = TreeAt(kTree);
    ASSERT_TRUE(fw::SoundTreeConstruct(tree, *d, false));
    const char* names[] = {"a", "z"};
    for (uint32_t i = 0; i < 2; ++i) {
      PlantU32(kCell, PlantName(i, names[i]));
      ASSERT_TRUE(fw::SoundTreeInsert(tree, *d, kCell).inserted);
    }
    const int before = live_blocks_.load();
    PlantU32(kCell, PlantName(2, "m"));
    RefuseAllocationsAfter(1);  // the node comes, its text does not
    const auto refused = fw::SoundTreeInsert(tree, *d, kCell);
    RefuseAllocationsAfter(-1);
    EXPECT_FALSE(refused.inserted);
    // The refusal looks like one without a node: end is reported and the count stays at 2.
    EXPECT_EQ(refused.node, Head(kTree));
    EXPECT_EQ(Count(kTree), 2u);
    EXPECT_EQ(live_blocks_.load(), before) << "the refused node is freed";
    std::vector<std::string> order;
    for (uint32_t node : CheckedInOrder(kTree))
      order.push_back(ReadString(ReadU32(node + 16), 16));
    EXPECT_EQ(order, (std::vector<std::string>{"a", "z"}));
    // An empty name that was really asked for must not be taken for a refused copy, although both
    // read as an empty text.
    PlantU32(kCell, PlantName(3, ""));
    EXPECT_TRUE(fw::SoundTreeInsert(tree, *d, kCell).inserted);
    fw::SoundTreeDestroy(tree, *d);
    EXPECT_EQ(live_blocks_.load(), 0);
  }
}

TEST_F(SoundTreeTest, LoopingLinksEndWalksInsteadOfHanging) {
  auto tree = TreeAt(kTree);
  const fw::SoundTreeDescriptor& map = fw::kSoundUnsignedWordMap;
  ASSERT_TRUE(fw::SoundTreeConstruct(tree, map, false));
  for (uint32_t k = 0; k < 8; ++k) {
    PlantU32(kCell, k * 2);
    fw::SoundTreeInsert(tree, map, kCell);
  }
  // Corrupt: the rightmost node's right link points back at the root.
  const uint32_t head = Head(kTree);
  const uint32_t last = Right(head);
  const uint32_t root = Parent(head);
  PlantU32(last + 8, root);
  // The key is above all the planted ones (0 to 14), so the descent goes right at each node and
  // runs into the loop.
  PlantU32(kCell, 1000);
  (void)fw::SoundTreeLowerBound(tree, map, kCell);  // returns; the value does not matter
  (void)fw::SoundTreeInsert(tree, map, kCell);
  // The count sets the bound for the steps, so the distance stops at most one past it even if end
  // is never reached.
  EXPECT_LE(fw::SoundTreeDistance(tree, Left(head), head), Count(kTree) + 1);
  PlantU32(last + 8, kNil);  // mended for the release
  fw::SoundTreeDestroy(tree, map);
}

TEST_F(SoundTreeTest, ReleasingATreeWhoseLinksLoopEndsAndFreesNoNodeTwice) {
  // Corrupted links: the release must end (a loop must not make it run for ever) and must not
  // give any block back twice; what it cannot reach safely is left.
  std::map<uint32_t, int> frees;
  // Only the first free of a block really releases it, and a repeated one is just counted, so a
  // double free shows up in the map without damaging the host heap. The double replaces the
  // fixture's free and has to lower live_blocks_ itself.
  RegisterDouble(fw::kSoundFree, [&](uint32_t block) {
    if (block == 0) return;
    if (++frees[block] == 1) {
      --live_blocks_;
      vdk::crt::Free(block);
    }
  });
  struct Corruption {
    const char* what;
    uint32_t node_offset;  // link word of the chosen node
    int node;              // 0 the root, 1 the leftmost, 2 the rightmost
    int target;            // 0 the root, 1 the node itself, 2 the head, 3 its other child
  };
  const Corruption cases[] = {
      {"the rightmost's right link to the root", 8, 2, 0},
      {"the root's left link to itself", 0, 0, 1},
      {"the leftmost's left link to the head", 0, 1, 2},
      {"the root's left link to its right child", 0, 0, 3},
  };
  const fw::SoundTreeDescriptor& map = fw::kSoundUnsignedWordMap;
  for (const Corruption& c : cases) {
    SCOPED_TRACE(c.what);
    frees.clear();
    auto tree = TreeAt(kTree);
    ASSERT_TRUE(fw::SoundTreeConstruct(tree, map, false));
    for (uint32_t k = 0; k < 8; ++k) {
      PlantU32(kCell, k * 2);
      ASSERT_TRUE(fw::SoundTreeInsert(tree, map, kCell).inserted);
    }
    const uint32_t head = Head(kTree);
    // Both arrays follow the numbering in Corruption, and both are filled before the link is
    // overwritten. The first case plants the root's address at +8 of the rightmost node.
    const uint32_t chosen[] = {Parent(head), Left(head), Right(head)};
    const uint32_t node = chosen[c.node];
    const uint32_t targets[] = {Parent(head), node, head, Right(node)};
    PlantU32(node + c.node_offset, targets[c.target]);
    fw::SoundTreeDestroy(tree, map);
    // Whatever nodes were left behind, the tree itself must end up cleared.
    EXPECT_EQ(ReadU32(kTree), 0u);
    for (const auto& [block, times] : frees)
      EXPECT_EQ(times, 1) << "block " << std::hex << block << " freed twice";
    EXPECT_GE(live_blocks_.load(), 0);
    // Nodes cut off by the broken link may stay live, so the counter is reset to let the next case
    // start from zero.
    live_blocks_ = 0;
  }
}

TEST_F(SoundTreeTest, ARemovalLeavesOnlyTheTreeLockItEntered) {
  // The first lock cannot be made (no memory), the next ones can: the removal that found no lock
  // runs unlocked and must not leave a lock it never entered.
  constexpr uint32_t kLock = 0x82C00040;
  int creations = 0;
  std::map<uint32_t, int> enters;
  std::map<uint32_t, int> leaves;
  // The first request answers 0, which means no lock, and the later ones answer kLock. The value
  // is only compared and counted here.
  RegisterDouble(fw::kCreateSoundLock, [&]() -> uint32_t { return creations++ == 0 ? 0 : kLock; });
  RegisterDouble(fw::kSoundLockEnter, [&](uint32_t lock) { ++enters[lock]; });
  RegisterDouble(fw::kSoundLockLeave, [&](uint32_t lock) {
    ++leaves[lock];
    // Checked at each leave, so leaving lock 0, or leaving kLock before it was entered, fails at
    // once and not only in the totals.
    EXPECT_LE(leaves[lock], enters[lock]) << "a lock left that was not entered";
  });
  auto tree = TreeAt(kTree);
  const fw::SoundTreeDescriptor& map = fw::kSoundUnsignedWordMap;
  ASSERT_TRUE(fw::SoundTreeConstruct(tree, map, false));
  for (uint32_t k = 0; k < 4; ++k) {
    PlantU32(kCell, k);
    ASSERT_TRUE(fw::SoundTreeInsert(tree, map, kCell).inserted);
  }
  // The first erase finds no lock and runs without, the second gets kLock made and enters it, and
  // the third uses it again: two enters from three erases.
  for (uint32_t k = 0; k < 3; ++k) {
    PlantU32(kCell, k);
    EXPECT_EQ(fw::SoundTreeEraseKey(tree, map, kCell), 1u);
    CheckedInOrder(kTree);
  }
  EXPECT_EQ(enters, leaves);
  EXPECT_EQ(enters[kLock], 2);
  EXPECT_EQ(ReadU32(kTreeLockWord), kLock);
  fw::SoundTreeDestroy(tree, map);
  EXPECT_EQ(live_blocks_.load(), 0);
}

TEST_F(SoundTreeTest, ErasingEndTheNilNodeOrZeroChangesNothing) {
  auto tree = TreeAt(kTree);
  const fw::SoundTreeDescriptor& map = fw::kSoundUnsignedWordMap;
  ASSERT_TRUE(fw::SoundTreeConstruct(tree, map, false));
  for (uint32_t k = 0; k < 6; ++k) {
    PlantU32(kCell, k * 10);
    PlantU32(kCell + 4, k);
    ASSERT_TRUE(fw::SoundTreeInsert(tree, map, kCell).inserted);
  }
  const uint32_t head = Head(kTree);
  const std::vector<uint32_t> before = CheckedInOrder(kTree);
  // None of these three is an element: the end position, the nil node that stands for a missing
  // child, and a null address.
  for (uint32_t position : {head, kNil, 0u}) {
    SCOPED_TRACE(testing::Message() << std::hex << position);
    EXPECT_EQ(fw::SoundTreeErase(tree, map, position), head);
    EXPECT_EQ(Count(kTree), 6u);
    EXPECT_EQ(CheckedInOrder(kTree), before);
  }
  EXPECT_EQ(live_blocks_.load(), 7) << "the head node and six nodes";
  // The position is turned away before the lock is asked for, so such an erase does not hold up
  // other threads.
  EXPECT_EQ(lock_enters_.load(), 0);
  fw::SoundTreeDestroy(tree, map);
  EXPECT_EQ(live_blocks_.load(), 0);
}

TEST_F(SoundTreeTest, ErasesFromTwoTreesOnTwoThreadsTakeTheTreeLockOneAtATime) {
  const fw::SoundTreeDescriptor& map = fw::kSoundIdWordMap;
  // The trees are separate, so the threads share no elements; what they do share is the nil node
  // and the one lock.
  const uint32_t trees[2] = {kTree, kOtherTree};
  for (uint32_t t : trees)
    ASSERT_TRUE(fw::SoundTreeConstruct(TreeAt(t), map, false));
  constexpr uint32_t kKeys = 400;
  std::unique_ptr<vdk::runtime::GuestThread> workers[2];
  for (auto& worker : workers) {
    worker = vdk::runtime::GuestThread::Create(memory());
    ASSERT_NE(worker, nullptr);
  }
  auto work = [&](int me) {
    // Each host thread needs a guest thread of its own bound before it touches guest memory
    // through the tree calls, and lets it go again at the end.
    workers[me]->Bind();
    // Each thread builds its keys in its own cell, 0x40 apart, so neither overwrites a key the
    // other is about to pass.
    const uint32_t scratch = kCell + 0x200 + 0x40 * me;
    auto tree = TreeAt(trees[me]);
    for (int round = 0; round < 5; ++round) {
      for (uint32_t k = 0; k < kKeys; ++k) {
        vdk::guest::At<vdk::be_u32>(scratch) = k % 3;
        // 7919 and 400 have no common factor, so k * 7919 % 400 takes each value from 0 to 399
        // once: the 400 keys of a round are distinct and arrive in scattered order.
        vdk::guest::At<vdk::be_u32>(scratch + 4) = k * 7919 % kKeys;
        fw::SoundTreeInsert(tree, map, scratch);
      }
      // Lookups on the tree while the other thread erases.
      for (uint32_t k = 0; k < kKeys; k += 2) {
        vdk::guest::At<vdk::be_u32>(scratch) = k % 3;
        vdk::guest::At<vdk::be_u32>(scratch + 4) = k * 7919 % kKeys;
        fw::SoundTreeEraseKey(tree, map, scratch);
      }
      // The other 200 elements go one at a time by position, each step using the position the
      // erase returned. Clearing the tree in one call would not enter the lock and the count below
      // would not hold.
      uint32_t node = fw::SoundTreeBegin(tree);
      while (node != fw::SoundTreeEnd(tree))
        node = fw::SoundTreeErase(tree, map, node);
    }
    vdk::runtime::GuestThread::Unbind();
  };
  std::thread a(work, 0);
  std::thread b(work, 1);
  a.join();
  b.join();
  // Binds the fixture's guest thread again before this thread goes back to guest calls.
  thread().Bind();
  EXPECT_EQ(most_inside_.load(), 1) << "two removals were inside the tree lock at once";
  // Each round removes all 400 elements singly, 200 by key and 200 by position, so two threads
  // with five rounds enter the lock 4000 times.
  EXPECT_EQ(lock_enters_.load(), static_cast<int>(2 * 5 * kKeys));
  // Both threads may come to the first erase together, yet only one lock may be made; two locks
  // would no longer keep the removals apart.
  EXPECT_EQ(locks_made_, 1);
  EXPECT_NE(ReadU32(kTreeLockWord), 0u);
  for (uint32_t t : trees) {
    EXPECT_EQ(Count(t), 0u);
    CheckedInOrder(t);
    fw::SoundTreeDestroy(TreeAt(t), map);
  }
  EXPECT_EQ(ReadU32(kNil + 12), 1u);
}

}  // namespace
