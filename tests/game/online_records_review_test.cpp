// Damaged registries and child lists: loops of links under counts of billions, null links and
// a list whose tail link is null. Every walk ends, nothing is freed twice and nothing is written
// through address 0.
#include <cstdint>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_records_fixture.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/collections/string_records.h"
#include "online/strings/registries/framework_registries.h"
#include "online/strings/registries/lifecycle_children.h"
#include "online/strings/crypto/registered_keys.h"

namespace {

namespace col = tavo::online::collections;
namespace str = tavo::online::strings;

constexpr uint32_t kMeters = 0x82600000;   // 112 bytes each
constexpr uint32_t kEntries = 0x82610000;  // named values, 32 apart
constexpr uint32_t kRecords = 0x82620000;  // numbered records (table, id), 16 apart
constexpr uint32_t kName = 0x82630000;     // a FrameworkString word the lookups take
constexpr uint32_t kCategoryContainer = 7;
constexpr uint32_t kHuge = 0xFFFFFFFF;

// The record registry: its list at +20 (head node, size), its counter at +28.
constexpr uint32_t kRecordList = 20, kRecordSize = 24;

class OnlineRecordsReviewRegistries : public OnlineRecordsTest {
 protected:
  uint32_t Meter(uint32_t n) const { return kMeters + 112 * n; }
  void PlantMeter(uint32_t n, uint32_t name) {
    const uint32_t meter = Meter(n);
    PlantBytes(meter, std::vector<uint8_t>(112, 0));
    PlantU32(meter + 12, name);
    PlantU32(meter + 60, 0xFFFFFFFF);
    PlantU64(meter + 96, 1000);
  }
  uint32_t Find(uint32_t name_chars, uint32_t (*find)(uint32_t)) {
    PlantU32(kName, name_chars);
    return find(kName);
  }
  // Three records registered; the nodes in list order.
  std::vector<uint32_t> ThreeRecords() {
    for (uint32_t k = 0; k < 3; ++k)
      str::RegisterRecord(kRecords + 16 * k);
    const uint32_t head = ReadU32(str::GetRecordRegistry() + kRecordList);
    const uint32_t first = ReadU32(head), second = ReadU32(first), third = ReadU32(second);
    return {head, first, second, third};
  }
  void SetRecordCount(uint32_t count) { PlantU32(str::GetRecordRegistry() + kRecordSize, count); }
};

TEST_F(OnlineRecordsReviewRegistries, NamedAndMeterWalksEndAtALoopUnderAHugeCount) {
  // Named values A -> B -> A, counted as 2^32 - 1.
  str::NamedValueInit(kEntries, Text(0, "a"), 1);
  str::NamedValueInit(kEntries + 32, Text(1, "b"), 2);
  const uint32_t named = str::GetNamedRegistry();
  PlantU32(kEntries + 32, kEntries);
  PlantU32(named + 12, kHuge);
  EXPECT_EQ(Find(Text(2, "missing"), str::FindRegisteredByName), 0u);
  EXPECT_EQ(Find(Text(3, "b"), str::FindRegisteredByName), kEntries + 32);
  // Destroying an entry that is not listed walks the loop and ends.
  str::NamedValueInit(kEntries + 64, Text(4, "c"), 3);
  PlantU32(kEntries + 32, kEntries);  // c's append went after b: put the loop back
  PlantU32(named + 12, kHuge);
  PlantU32(kEntries + 64, 0);
  PlantU32(kEntries + 68, 0);
  str::NamedValueDestroy(kEntries + 64);

  // Meters: the second's next leads to itself.
  PlantMeter(0, Text(5, "sent"));
  PlantMeter(1, Text(6, "received"));
  str::RegisterRateMeter(Meter(0));
  str::RegisterRateMeter(Meter(1));
  const uint32_t meters = str::GetStaticRegistry();
  PlantU32(Meter(1), Meter(1));
  PlantU32(meters + 12, kHuge);
  EXPECT_EQ(Find(Text(7, "lost"), str::FindRateMeterByName), 0u);
  str::ResetAllRateMeters();
  EXPECT_EQ(ReadU32(Meter(1) + 60), 0xFFFFFFFFu);

  // The exit step clears both looped lists and ends.
  PlantU32(named + 12, kHuge);
  str::DestroyFrameworkRegistries();
  for (const uint32_t list : {named, meters}) {
    EXPECT_EQ(ReadU32(list), 0u);
    EXPECT_EQ(ReadU32(list + 12), 0u);
  }
}

// The block holds 13 meters: a fourteenth lying after it (with a total of its own) is never read,
// and a negative index never reaches the memory in front.
TEST_F(OnlineRecordsReviewRegistries, ABlocksStatisticNeverReadsTheMeterPastItsLast) {
  for (uint32_t n = 0; n < 14; ++n) {
    PlantMeter(n, 0);
    PlantU32(Meter(n) + 72, 100 + n);  // total
  }
  EXPECT_EQ(str::RateMeterArrayStatistic(kMeters, 12, 5), 112u);
  EXPECT_EQ(str::RateMeterArrayStatistic(kMeters, 13, 5), 0u);
  EXPECT_EQ(str::RateMeterArrayStatistic(Meter(1), -1, 5), 0u);
  EXPECT_EQ(str::RateMeterArrayStatistic(kMeters, INT32_MIN, 5), 0u);
  EXPECT_EQ(ReadU64(Meter(13) + 80), 0u);  // no sample taken
}

TEST_F(OnlineRecordsReviewRegistries, DamagedRecordListsNeitherLoopNorWriteThroughNull) {
  // The word at `offset` of node `node` (1 to 3 in list order) is set to node `target`'s
  // address, or to 0 for kNull.
  constexpr uint32_t kNull = 99;
  struct Case {
    const char* name;
    uint32_t node, offset, target;
    uint32_t count;
  };
  const Case kCases[] = {
      {"third leads back to first", 3, 0, 1, kHuge},
      {"second leads to itself", 2, 0, 2, kHuge},
      {"second's next is null", 2, 0, kNull, kHuge},
      {"third's record is null", 3, 8, kNull, 3},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    tavo::online::foundation::ResetFrameworkState();
    InstallHooks();
    const std::vector<uint32_t> nodes = ThreeRecords();
    PlantU32(nodes[c.node] + c.offset, c.target == kNull ? 0 : nodes[c.target]);
    SetRecordCount(c.count);
    EXPECT_EQ(str::FindRegisteredRecordById(99), 0u);
    EXPECT_EQ(str::FindRegisteredRecordById(1), kRecords);
    str::UnregisterRecord(kRecords + 0x100);  // never listed: the walk ends, nothing changes
    ForgetCalls();
    str::DestroyFrameworkRegistries();
    // Each node went back at most once.
    const std::vector<uint32_t> freed = Released(kCategoryContainer);
    EXPECT_EQ(std::set<uint32_t>(freed.begin(), freed.end()).size(), freed.size());
    EXPECT_EQ(ReadU32(str::GetRecordRegistry() + kRecordList), 0u);
  }
}

TEST_F(OnlineRecordsReviewRegistries, ANodeWithANullLinkIsNeitherUnlinkedNorFreed) {
  for (uint32_t link : {0u, 4u}) {
    SCOPED_TRACE(link);
    tavo::online::foundation::ResetFrameworkState();
    InstallHooks();
    const std::vector<uint32_t> nodes = ThreeRecords();
    PlantU32(nodes[2] + link, 0);
    ForgetCalls();
    str::UnregisterRecord(kRecords + 16);  // the record of the damaged node
    EXPECT_EQ(ReleaseCount(), 0u);
    EXPECT_EQ(ReadU32(str::GetRecordRegistry() + kRecordSize), 3u);
    EXPECT_EQ(ReadU32(nodes[1]), nodes[2]);
    EXPECT_EQ(ReadU32(nodes[3] + 4), nodes[2]);
    PlantU32(nodes[2] + link, link == 0 ? nodes[3] : nodes[1]);
    str::DestroyFrameworkRegistries();
  }
}

TEST_F(OnlineRecordsReviewRegistries, AListWhoseTailLinkIsNullTakesNoRecord) {
  EXPECT_EQ(str::RegisterRecord(kRecords), 1u);
  const uint32_t head = ReadU32(str::GetRecordRegistry() + kRecordList);
  const uint32_t first = ReadU32(head);
  PlantU32(head + 4, 0);
  ForgetCalls();
  PlantU32(kRecords + 16 + 4, 0xEEEEEEEE);
  EXPECT_EQ(str::RegisterRecord(kRecords + 16), 0u);
  EXPECT_EQ(ReadU32(kRecords + 16 + 4), 0u);  // id 0: unlisted
  EXPECT_EQ(ReadU32(str::GetRecordRegistry() + kRecordSize), 1u);
  EXPECT_EQ(ReadU32(first), head);
  EXPECT_EQ(Released(kCategoryContainer).size(), 1u);  // the new node went back
  PlantU32(head + 4, first);
  str::DestroyFrameworkRegistries();
}

// Composite children: a loop of the child list's links under a huge count, and a null child.
constexpr uint32_t kComposite = 0x82640000, kSentinel = 0x82640100, kNodes = 0x82640200,
                   kChildren = 0x82650000, kChildTable = 0x82660000,
                   kStateSlotCode = tavo::online::MethodBlockOf(45).Address(712);

class OnlineRecordsReviewComposite : public OnlineRecordsTest {
 protected:
  void SetUp() override {
    OnlineRecordsTest::SetUp();
    PlantU32(kChildTable + 4 * 16, kStateSlotCode);
    RegisterDouble<uint32_t(uint32_t)>(kStateSlotCode, [this](uint32_t child) {
      ++state_calls_;
      return ReadU32(child + 12);
    });
  }
  // Children in `states`; returns the nodes.
  std::vector<uint32_t> MakeComposite(const std::vector<uint32_t>& states) {
    PlantU32(kComposite + 12, 4);
    PlantU32(kComposite + 24, 0);
    PlantU32(kComposite + 28, kSentinel);
    PlantU32(kComposite + 32, static_cast<uint32_t>(states.size()));
    std::vector<uint32_t> nodes;
    uint32_t prev = kSentinel;
    for (size_t k = 0; k < states.size(); ++k) {
      const uint32_t node = kNodes + 12 * static_cast<uint32_t>(k);
      const uint32_t child = kChildren + 32 * static_cast<uint32_t>(k);
      PlantU32(child, kChildTable);
      PlantU32(child + 12, states[k]);
      PlantU32(node + 4, prev);
      PlantU32(node + 8, child);
      PlantU32(prev, node);
      prev = node;
      nodes.push_back(node);
    }
    PlantU32(prev, kSentinel);
    PlantU32(kSentinel + 4, prev);
    return nodes;
  }
  uint32_t state_calls_ = 0;
};

TEST_F(OnlineRecordsReviewComposite, ChildWalksEndAtALoopAndSkipNullChildren) {
  struct Case {
    const char* name;
    uint32_t loop_from, loop_to;  // node indices; loop_to 99 plants a null child at loop_from
    uint32_t or_states;
  };
  const Case kCases[] = {
      {"last leads back to first", 2, 0, 1 | 2 | 4},
      {"second leads to itself", 1, 1, 1 | 2},
      {"null child", 1, 99, 1 | 4},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint32_t> nodes = MakeComposite({1, 2, 4});
    if (c.loop_to == 99) {
      PlantU32(nodes[c.loop_from] + 8, 0);
    } else {
      PlantU32(nodes[c.loop_from], nodes[c.loop_to]);
    }
    PlantU32(kComposite + 32, kHuge);
    state_calls_ = 0;
    EXPECT_EQ(str::CombinedChildStates(kComposite), c.or_states);
    EXPECT_LE(state_calls_, 16u);
  }
}

// Composites whose children lead back to themselves: each composite's state (slot 16) is its
// combined children's state, and its continue-stop step (slot 13) runs its composite step, as a
// composite class may do. Neither recursion runs away.
constexpr uint32_t kCompositeTable = 0x82670000, kA = 0x82671000, kB = 0x82672000;
constexpr uint32_t kAnswerOneCode = tavo::online::MethodBlockOf(45).Address(714),
                   kCompositeStateCode = tavo::online::MethodBlockOf(45).Address(715),
                   kContinueStopCode = tavo::online::MethodBlockOf(45).Address(716);

class OnlineRecordsReviewNestedComposite : public OnlineRecordsTest {
 protected:
  void SetUp() override {
    OnlineRecordsTest::SetUp();
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t)>(
        kAnswerOneCode, [](uint32_t, uint32_t, uint32_t) { return 1u; });
    RegisterDouble<uint32_t(uint32_t)>(kCompositeStateCode,
                                       [](uint32_t object) { return str::CompositeState(object); });
    RegisterDouble<uint32_t(uint32_t)>(kContinueStopCode, [this](uint32_t object) {
      ++continue_stops_;
      str::CompositeStep(object);
      return 0u;
    });
    for (uint32_t slot = 0; slot < 18; ++slot)
      PlantU32(kCompositeTable + 4 * slot, kAnswerOneCode);
    PlantU32(kCompositeTable + 4 * 13, kContinueStopCode);
    PlantU32(kCompositeTable + 4 * 16, kCompositeStateCode);
    PlantU32(kCompositeTable + 4 * 17, str::LifecycleCompositeUpdateAddress());
  }
  // A composite at `at` in `state`, its children list (sentinel at +0x100, nodes from +0x200)
  // holding `children` in order.
  void PlantComposite(uint32_t at, uint32_t state, const std::vector<uint32_t>& children) {
    PlantBytes(at, std::vector<uint8_t>(36, 0));
    PlantU32(at, kCompositeTable);
    PlantU32(at + 12, state);
    const uint32_t sentinel = at + 0x100;
    PlantU32(at + 28, sentinel);
    PlantU32(at + 32, static_cast<uint32_t>(children.size()));
    uint32_t prev = sentinel;
    for (size_t k = 0; k < children.size(); ++k) {
      const uint32_t node = at + 0x200 + 12 * static_cast<uint32_t>(k);
      PlantU32(node + 4, prev);
      PlantU32(node + 8, children[k]);
      PlantU32(prev, node);
      prev = node;
    }
    PlantU32(prev, sentinel);
    PlantU32(sentinel + 4, prev);
  }
  uint32_t continue_stops_ = 0;
};

TEST_F(OnlineRecordsReviewNestedComposite, ACompositeThatIsItsOwnDescendantIsIndeterminate) {
  PlantComposite(kA, 4, {kA});  // its own child
  EXPECT_EQ(str::CompositeState(kA), 256u);
  PlantComposite(kA, 4, {kB});  // A -> B -> A
  PlantComposite(kB, 4, {kA});
  EXPECT_EQ(str::CompositeState(kA), 256u);
  EXPECT_EQ(str::CompositeState(kB), 256u);
  PlantComposite(kB, 4, {});  // no loop: B has no children (running), so A is running
  EXPECT_EQ(str::CompositeState(kA), 4u);
}

TEST_F(OnlineRecordsReviewNestedComposite, AStepThatReachesItselfThroughAChildEnds) {
  PlantComposite(kA, 16, {kA});  // stopping, its own child
  str::CompositeStep(kA);
  EXPECT_EQ(continue_stops_, 1u);  // the child (A) was told to go on stopping, once
  EXPECT_EQ(ReadU32(kA + 12), 16u);
  PlantComposite(kA, 16, {kB});
  PlantComposite(kB, 16, {kA});
  continue_stops_ = 0;
  EXPECT_FALSE(str::CompositeStepAndIsStopped(kA));
  EXPECT_LE(continue_stops_, 4u);
}

// A string pair releases its second text, then its first.
using OnlineRecordsReviewStrings = OnlineRecordsTest;

TEST_F(OnlineRecordsReviewStrings, APairReleasesItsSecondTextThenItsFirst) {
  constexpr uint32_t kPair = 0x82600000;
  MakeString(kPair, 0, "key");
  MakeString(kPair + 4, 1, "value");
  const uint32_t first = Chars(kPair), second = Chars(kPair + 4);
  ForgetCalls();
  col::StringPairDestroy(kPair);
  EXPECT_EQ(Released(9), (std::vector<uint32_t>{second - 4, first - 4}));
}

// A counted array of string records whose count word is forged past the array's block: only the
// records the block holds are destroyed, from the last down, and the block goes back once.
TEST_F(OnlineRecordsReviewStrings, AForgedArrayCountReachesOnlyTheArraysOwnRecords) {
  for (const uint32_t forged : {4u, 1000u, 0x0FFFFFFFu, 0xFFFFFFFFu}) {
    SCOPED_TRACE(forged);
    const uint32_t block = tavo::online::core_runtime::FrameworkNewArray(4 + 3 * 8, 0, 0);
    ASSERT_NE(block, 0u);
    PlantU32(block, forged);
    const uint32_t first = block + 4;
    std::vector<uint32_t> texts;
    for (uint32_t k = 0; k < 3; ++k) {
      MakeString(first + 8 * k, k, "e");
      PlantU32(first + 8 * k + 4, 0);
      texts.push_back(Chars(first + 8 * k));
    }
    ForgetCalls();
    EXPECT_EQ(col::DeleteStringRecords(first, 3), block);
    EXPECT_EQ(Released(9), (std::vector<uint32_t>{texts[2] - 4, texts[1] - 4, texts[0] - 4}));
    EXPECT_EQ(Released(4), (std::vector<uint32_t>{block}));
    EXPECT_EQ(ReleaseCount(), 4u);
  }
}

// A registered key pair is a secret: its storage holds only zeros when it goes back.
TEST_F(OnlineRecordsReviewStrings, AnUnregisteredKeyPairIsWipedBeforeItsStorageGoesBack) {
  str::SetKeyRegistrationSwitch(0);
  constexpr uint32_t kPair = 0x82600100;
  PlantBytes(kPair, std::vector<uint8_t>(24, 0x5A));
  ASSERT_EQ(str::RegisterKeyPair(kPair, kPair + 8), 1u);
  const uint32_t record = str::FirstKeyId();
  ASSERT_NE(record, 0u);
  std::vector<uint8_t> seen;
  before_release_ = [&](uint32_t pointer) {
    if (pointer != record) return;
    for (uint32_t i = 0; i < 24; ++i)
      seen.push_back(ReadU8(pointer + i));
  };
  EXPECT_EQ(str::UnregisterFirstKeyPair(), 1u);
  EXPECT_EQ(seen, std::vector<uint8_t>(24, 0));
}

}  // namespace
