// Keyed lists: the header and its nodes under both sets of routines (the keyed node lists' +16
// flags and +24 value, the keyed value lists' +16 value and +24 extra word), first key wins,
// both copies of each word, the release of nodes and lists on the script heap, a refused
// allocation, and one list driven by both sets at random against a host model.
#include <cstdint>
#include <random>
#include <vector>

#include "node_graphs_fixture.h"
#include "script/vectors/vectors_api.h"

namespace tavo::test::script {
namespace {

namespace vectors = ::tavo::script::vectors;

// Drives the keyed list routines on lists in simulated guest memory and checks the raw node words
// rather than trusting the getters alone. Most tests build a list through the fixture class, add
// entries with the set routine, then read nodes back by address at fixed offsets. The fixture's
// allocation records show whether blocks were leaked, wrongly freed or taken off the script heap.
// The closing random test mirrors each operation in a host vector and compares the whole list
// after every step. The address here receives the getters' output, so tests plant a known word in
// it first when they need to see that a failed get wrote nothing.
inline constexpr uint32_t kOut = 0x82941000;

class KeyedListsTest : public NodeGraphsTest {
 protected:
  // The check is EXPECT_NE because a fatal ASSERT returns without a value, which gtest allows only
  // in functions returning void. After a failure the test therefore carries on with list 0.
  uint32_t NewList() {
    const uint32_t list = vectors::kCreateKeyedList();
    EXPECT_NE(list, 0u);
    return list;
  }
  vdk::GuestPtr<vdk::be_u32> Out() { return vdk::GuestPtr<vdk::be_u32>(kOut); }
};

TEST_F(KeyedListsTest, CreateAllocatesAClearedHeaderOnTheScriptHeap) {
  const uint32_t list = NewList();
  EXPECT_EQ(sizes_, (std::vector<std::pair<uint32_t, uint32_t>>{{12, 1}}));
  EXPECT_EQ(off_heap_allocations_, 0);
  EXPECT_EQ(phase_depth_, 0);
  EXPECT_EQ(First(list), 0u);
  EXPECT_EQ(Last(list), 0u);
  EXPECT_EQ(Count(list), 0u);
  RefuseAfter(0);
  EXPECT_EQ(vectors::kCreateKeyedList(), 0u);
}

TEST_F(KeyedListsTest, EntriesKeepBothCopiesAndTheFirstKeyWins) {
  const uint32_t list = NewList();
  // The third argument lands in the words at +24 and +28 and the fourth in those at +16 and +20,
  // so 0x50 is the extra word and 0x500 the value.
  vectors::kSetKeyedValue(list, 5, 0x50, 0x500);
  vectors::kSetKeyedValue(list, 6, 0x60, 0x600);
  const std::vector<uint32_t> nodes = Nodes(list);
  // Fatal because the test indexes nodes[0] and nodes[1] below.
  ASSERT_EQ(nodes.size(), 2u);
  EXPECT_EQ(sizes_.back(), (std::pair<uint32_t, uint32_t>{32, 1}));
  const uint32_t a = nodes[0];
  EXPECT_EQ(Key(a), 5u);
  EXPECT_EQ(Word(a, 16), 0x500u);
  EXPECT_EQ(Word(a, 20), 0x500u);
  EXPECT_EQ(Word(a, 24), 0x50u);
  EXPECT_EQ(Word(a, 28), 0x50u);
  // Setting an existing key overwrites both copies in place.
  vectors::kSetKeyedValue(list, 5, 0x51, 0x501);
  EXPECT_EQ(Nodes(list), nodes);
  EXPECT_EQ(Word(a, 20), 0x501u);
  EXPECT_EQ(Word(a, 28), 0x51u);
  // A second node of key 5 (linked by hand after the first) is never reached.
  const uint32_t b = nodes[1];
  // The key sits at +12, so both nodes now answer to key 5 and only list order decides which one a
  // lookup finds.
  PlantU32(b + 12, 5);
  // Unlike the full set, this writes only the current word at +24: the copy at +28 keeps 0x51 from
  // the earlier overwrite, and the second node keeps 0x60.
  EXPECT_EQ(vectors::kSetKeyedNodeValue(list, 5, 0x77), 0);
  EXPECT_EQ(Word(a, 24), 0x77u);
  EXPECT_EQ(Word(a, 28), 0x51u);
  EXPECT_EQ(Word(b, 24), 0x60u);
  EXPECT_EQ(vectors::kGetKeyedValue(list, 5, Out()), 0);
  EXPECT_EQ(ReadU32(kOut), 0x501u);
  EXPECT_EQ(vectors::kGetKeyedNodeValue(list, 5, Out()), 0);
  EXPECT_EQ(ReadU32(kOut), 0x77u);
}

TEST_F(KeyedListsTest, MissingListsKeysAndNodesAnswerTheirFailures) {
  const uint32_t list = NewList();
  // With key 0 really present, the key 0 failures below come from the lookups refusing that key,
  // not from an empty list.
  vectors::kSetKeyedValue(list, 0, 1, 2);  // the set accepts key 0
  ASSERT_EQ(Count(list), 1u);
  PlantU32(kOut, 0xABCD);
  struct Case {
    const char* name;
    int32_t result;
  };
  // The calls run while this array is being initialised, in order and before any check, so the
  // single read of the output word afterwards covers all the failed gets together.
  const Case cases[] = {
      {"get value, key 0", vectors::kGetKeyedValue(list, 0, Out())},
      {"get value, list 0", vectors::kGetKeyedValue(0, 3, Out())},
      {"get value, no key", vectors::kGetKeyedValue(list, 3, Out())},
      {"get node value, key 0", vectors::kGetKeyedNodeValue(list, 0, Out())},
      {"get node value, list 0", vectors::kGetKeyedNodeValue(0, 3, Out())},
      {"set node value, key 0", vectors::kSetKeyedNodeValue(list, 0, 9)},
      {"set node value, no key", vectors::kSetKeyedNodeValue(list, 3, 9)},
      {"modify, key 0", vectors::kModifyKeyedValue(list, 0, 9, 1)},
      {"modify, list 0", vectors::kModifyKeyedValue(0, 3, 9, 1)},
      {"reset node 0", vectors::kResetKeyedNodeValue(0, 9)},
  };
  for (const Case& c : cases) EXPECT_EQ(c.result, -1) << c.name;
  EXPECT_EQ(ReadU32(kOut), 0xABCDu);
  const uint32_t entry = First(list);
  // The failed set and modify calls on key 0 must not have reached this entry, which still holds
  // value 2 and extra 1.
  EXPECT_EQ(Word(entry, 16), 2u);
  EXPECT_EQ(Word(entry, 24), 1u);
  EXPECT_EQ(vectors::kGetKeyedNodeFlags(0), 0u);
  // The two node getters differ on node 0: the flags getter answers 0, this one all ones.
  EXPECT_EQ(vectors::kGetEntryExtra(0), 0xFFFFFFFFu);
  EXPECT_EQ(vectors::kGetKeyedNodeFlags(entry), 2u);
  EXPECT_EQ(vectors::kGetEntryExtra(entry), 1u);
  EXPECT_EQ(vectors::SetEntryValue(0, 1), -1);
  vectors::kSetKeyedValue(0, 1, 2, 3);  // nothing
  vectors::kRemoveKeyedValue(0, 1);     // nothing
}

TEST_F(KeyedListsTest, ResetAndSetEntryValueWriteBothCopiesAndAnswerWhetherZero) {
  const uint32_t list = NewList();
  vectors::kSetKeyedValue(list, 1, 10, 20);
  const uint32_t node = First(list);
  // The answer tells whether the word written was zero, not whether the call succeeded: 1 for 0, 0
  // for 7. A null node gives -1 instead.
  EXPECT_EQ(vectors::kResetKeyedNodeValue(node, 0), 1);
  EXPECT_EQ(Word(node, 24), 0u);
  EXPECT_EQ(Word(node, 28), 0u);
  EXPECT_EQ(vectors::kResetKeyedNodeValue(node, 7), 0);
  EXPECT_EQ(Word(node, 24), 7u);
  EXPECT_EQ(Word(node, 28), 7u);
  EXPECT_EQ(Word(node, 16), 20u);
  EXPECT_EQ(vectors::SetEntryValue(node, 0), 1);
  EXPECT_EQ(vectors::SetEntryValue(node, 9), 0);
  EXPECT_EQ(Word(node, 16), 9u);
  EXPECT_EQ(Word(node, 20), 9u);
  EXPECT_EQ(Word(node, 24), 7u);
}

TEST_F(KeyedListsTest, ModifyChangesOnlyTheCurrentValueByOperation) {
  struct Case {
    uint32_t operation;
    uint32_t expected;
  };
  // Each case starts from 0x0F0 with operand 0xF03. Operations 0 and 2 OR them to 0xFF3, and 1 and
  // 3 replace the value with 0xF03. Operation 4 clears the operand's bits, none of which are set
  // in 0x0F0, and 5 stores 0. Other operations leave the value alone yet still answer 0.
  const Case cases[] = {{0, 0xFF3}, {1, 0xF03}, {2, 0xFF3}, {3, 0xF03},
                        {4, 0x0F0}, {5, 0},     {6, 0x0F0}, {0xFFFFFFFF, 0x0F0}};
  for (const Case& c : cases) {
    const uint32_t list = NewList();
    vectors::kSetKeyedValue(list, 4, 0xEE, 0x0F0);
    EXPECT_EQ(vectors::kModifyKeyedValue(list, 4, 0xF03, c.operation), 0) << c.operation;
    const uint32_t node = First(list);
    EXPECT_EQ(Word(node, 16), c.expected) << c.operation;
    EXPECT_EQ(Word(node, 20), 0x0F0u) << c.operation;
    EXPECT_EQ(Word(node, 24), 0xEEu) << c.operation;
    EXPECT_EQ(vectors::kModifyKeyedValue(list, 5, 1, 1), -1);
    // Destroying the list in every round lets the one block count after the loop cover all the
    // cases.
    vectors::kDestroyKeyedList(list);
  }
  EXPECT_EQ(LiveBlocks(), 0u);
}

TEST_F(KeyedListsTest, RemovingAndDestroyingUnlinkAndFreeEveryNode) {
  const uint32_t list = NewList();
  vectors::kSetKeyedValue(list, 1, 0, 0);
  vectors::kRemoveKeyedValue(list, 1);
  // Removing the only node has to clear both the first and the last link, or a later append would
  // attach to a freed node.
  EXPECT_EQ(First(list), 0u);
  EXPECT_EQ(Last(list), 0u);
  EXPECT_EQ(Count(list), 0u);
  EXPECT_EQ(LiveBlocks(), 1u);
  for (uint32_t k = 1; k <= 5; ++k) vectors::kSetKeyedValue(list, k, k, k);
  vectors::kRemoveKeyedValue(list, 3);
  vectors::kRemoveKeyedValue(list, 9);  // a missing key changes nothing
  std::vector<uint32_t> keys;
  for (uint32_t n : Nodes(list)) keys.push_back(Key(n));
  EXPECT_EQ(keys, (std::vector<uint32_t>{1, 2, 4, 5}));
  // Four remaining nodes plus the header.
  EXPECT_EQ(LiveBlocks(), 5u);
  vectors::kDestroyKeyedList(list);
  EXPECT_EQ(LiveBlocks(), 0u);
  EXPECT_EQ(bad_frees_, 0);
  EXPECT_EQ(phase_depth_, 0);
  // A null list only brackets the script heap.
  const size_t pushes = phases_.size();
  vectors::kDestroyKeyedList(0);
  EXPECT_EQ(phases_.size(), pushes);
  EXPECT_EQ(phase_depth_, 0);
}

TEST_F(KeyedListsTest, DestroyingAListWhoseLinksLoopFreesEachNodeOnce) {
  const uint32_t list = NewList();
  for (uint32_t k = 1; k <= 3; ++k) vectors::kSetKeyedValue(list, k, k, k);
  const std::vector<uint32_t> nodes = Nodes(list);
  // A walk that ran until a zero link would come back to the first node after it was freed; the
  // bad free count would show that.
  PlantU32(nodes[2], nodes[0]);  // the last node's next leads back to the first
  vectors::kDestroyKeyedList(list);
  EXPECT_EQ(LiveBlocks(), 0u);
  EXPECT_EQ(bad_frees_, 0);
  EXPECT_EQ(phase_depth_, 0);
}

TEST_F(KeyedListsTest, ARefusedEntryLeavesTheListUnchanged) {
  const uint32_t list = NewList();
  vectors::kSetKeyedValue(list, 1, 2, 3);
  RefuseAfter(0);
  vectors::kSetKeyedValue(list, 2, 2, 3);
  EXPECT_EQ(Count(list), 1u);
  // The first node must still be the last one too, with no next link, so a failed append leaves no
  // half-linked node behind.
  EXPECT_EQ(Last(list), First(list));
  EXPECT_EQ(Next(First(list)), 0u);
  RefuseAfter(0);
  EXPECT_EQ(vectors::CreateKeyedValueEntry(1, 2, 3), 0u);
  // The header and the one entry made before the refusals.
  EXPECT_EQ(LiveBlocks(), 2u);
}

// A host model of one list: its entries in order, the words at +16, +20, +24 and +28.
struct ModelEntry {
  uint32_t key, value, saved_value, extra, saved_extra;
};

TEST_F(KeyedListsTest, BothRoutineSetsOnOneListAgreeWithAHostModel) {
  // The fixed seed makes every run repeat the same sequence, so a reported step number can be
  // reproduced.
  std::mt19937 random(1234);
  const uint32_t list = NewList();
  std::vector<ModelEntry> model;
  // Returns the first match in list order, or null. The pointer is good only until the vector next
  // grows or shrinks, so each case looks it up afresh.
  auto find = [&](uint32_t key) -> ModelEntry* {
    for (ModelEntry& e : model)
      if (e.key == key) return &e;
    return nullptr;
  };
  for (int step = 0; step < 4000; ++step) {
    // Nine possible keys keep the list short and make repeated sets, removals and hits on existing
    // entries frequent.
    const uint32_t key = random() % 9;  // 0 included
    const uint32_t a = random(), b = random();
    const int op = static_cast<int>(random() % 9);
    // Planted anew each step, so a failed get can be recognised by the word still being 0xDEAD.
    PlantU32(kOut, 0xDEAD);
    switch (op) {
      case 0: {
        vectors::kSetKeyedValue(list, key, a, b);
        if (ModelEntry* e = find(key))
          *e = {key, b, b, a, a};
        else
          model.push_back({key, b, b, a, a});
        break;
      }
      case 1: {
        // Removal accepts key 0, as the set does, so the model has no key 0 exception here; the
        // modify, get and node value cases below do.
        vectors::kRemoveKeyedValue(list, key);
        for (size_t i = 0; i < model.size(); ++i)
          if (model[i].key == key) {
            model.erase(model.begin() + static_cast<long>(i));
            break;
          }
        break;
      }
      case 2: {
        // The range runs to 7 so that operations 6 and 7, which change nothing but still succeed
        // on a present key, are drawn too.
        const uint32_t operation = b % 8;
        ModelEntry* e = key == 0 ? nullptr : find(key);
        EXPECT_EQ(vectors::kModifyKeyedValue(list, key, a, operation), e ? 0 : -1);
        if (e) {
          if (operation == 0 || operation == 2) e->value |= a;
          if (operation == 1 || operation == 3) e->value = a;
          if (operation == 4) e->value &= ~a;
          if (operation == 5) e->value = 0;
        }
        break;
      }
      case 3: {
        ModelEntry* e = key == 0 ? nullptr : find(key);
        EXPECT_EQ(vectors::kGetKeyedValue(list, key, Out()), e ? 0 : -1);
        EXPECT_EQ(ReadU32(kOut), e ? e->value : 0xDEADu);
        break;
      }
      case 4: {
        ModelEntry* e = key == 0 ? nullptr : find(key);
        EXPECT_EQ(vectors::kSetKeyedNodeValue(list, key, a), e ? 0 : -1);
        // Only the current extra word changes; the saved copy in the model stays, matching +28 in
        // the node.
        if (e) e->extra = a;
        break;
      }
      case 5: {
        ModelEntry* e = key == 0 ? nullptr : find(key);
        EXPECT_EQ(vectors::kGetKeyedNodeValue(list, key, Out()), e ? 0 : -1);
        EXPECT_EQ(ReadU32(kOut), e ? e->extra : 0xDEADu);
        break;
      }
      case 6:
      case 7:
      case 8: {
        // The node routines on the model's entry of the key, found by walking the list.
        ModelEntry* e = find(key);
        uint32_t node = 0;
        for (uint32_t n = First(list); n != 0 && node == 0; n = Next(n))
          if (Key(n) == key) node = n;
        ASSERT_EQ(node != 0, e != nullptr);
        // Leaves only the switch, so the full comparison below still runs for this step.
        if (e == nullptr) break;
        if (op == 6) {
          // A random word is almost never 0, so even draws are turned into 0 to exercise both
          // answers: 6 writes 0 and expects 1, while 7 writes 7 and expects 0.
          EXPECT_EQ(vectors::kResetKeyedNodeValue(node, a % 2 == 0 ? 0 : a), a % 2 == 0 ? 1 : 0);
          e->extra = e->saved_extra = a % 2 == 0 ? 0 : a;
        } else if (op == 7) {
          vectors::SetEntryValue(node, a);
          e->value = e->saved_value = a;
        } else {
          EXPECT_EQ(vectors::kGetKeyedNodeFlags(node), e->value);
          EXPECT_EQ(vectors::kGetEntryExtra(node), e->extra);
        }
        break;
      }
    }
    // The comparison covers order and all four words after every step, so damage to an entry other
    // than the one addressed is caught where it happens.
    const std::vector<uint32_t> nodes = Nodes(list);
    ASSERT_EQ(nodes.size(), model.size()) << "step " << step;
    for (size_t i = 0; i < nodes.size(); ++i) {
      const ModelEntry& e = model[i];
      ASSERT_EQ(Key(nodes[i]), e.key) << "step " << step;
      ASSERT_EQ(Word(nodes[i], 16), e.value) << "step " << step;
      ASSERT_EQ(Word(nodes[i], 20), e.saved_value) << "step " << step;
      ASSERT_EQ(Word(nodes[i], 24), e.extra) << "step " << step;
      ASSERT_EQ(Word(nodes[i], 28), e.saved_extra) << "step " << step;
    }
    // One block for the header and one per entry, which catches a removed node that was unlinked
    // but not freed.
    ASSERT_EQ(LiveBlocks(), 1 + model.size());
  }
  vectors::kDestroyKeyedList(list);
  EXPECT_EQ(LiveBlocks(), 0u);
  EXPECT_EQ(bad_frees_, 0);
  EXPECT_EQ(phase_depth_, 0);
  EXPECT_EQ(off_heap_allocations_, 0);
}

}  // namespace
}  // namespace tavo::test::script
