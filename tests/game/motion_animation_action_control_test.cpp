// Actions: allocation and the refuse list, the clip pair lookup, pose buffer set-up and swaps,
// the kind-13 mesh entry, and the action control (first action, requests with their admit and
// refuse lists, the frame jump with its clamps and a zero rate); bad ids and indices refused.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/held.h>

#include "engine/objects/lists/engine_lists_records.h"
#include "engine/objects/live_records.h"
#include "motion/animation/animation_api.h"
#include "motion_animation_action_control_fixture.h"
#include "support/log_capture.h"

namespace {

namespace animation = tavo::motion::animation;

// Drives the guest animation routines against planted memory and reads back the words, return
// values and calls they leave behind. The fixtures build on one another: the animated object comes
// first, then either an allocator double for the record, clip pair and pose tests, or
// call-recording doubles for the control tests. RequestTest adds a running action A that admits B,
// and StartAnimationTest adds a third action and a transition double. Each SetUp runs its base
// first and then changes what the base planted, so that order has to stay. Tests that make several
// requests put the state words back between them.
class ActionRecordsTest : public AnimatedObjectTest {
 protected:
  static constexpr uint32_t kEngineAlloc = 0x82189610;
  static constexpr uint32_t kBlock = 0x82610000;

  // The base set-up installs the registered functions and the shared doubles first; the allocator
  // double goes in afterwards. It answers with alloc_answer_ as it stands at the time of the call,
  // so a test can switch to a failing allocation halfway through.
  void SetUp() override {
    AnimatedObjectTest::SetUp();
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(kEngineAlloc, [this](uint32_t size,
                                                                      uint32_t second) {
      allocations_.push_back({size, second});
      return alloc_answer_;
    });
  }

  // The second argument is recorded because the routines differ in it: 1 for an action record, 0
  // for pose elements.
  struct Allocation {
    uint32_t size, second;
    bool operator==(const Allocation&) const = default;
  };
  std::vector<Allocation> allocations_;
  uint32_t alloc_answer_ = kBlock;
};

TEST_F(ActionRecordsTest, NewActionIsZeroFilledWithRateOne) {
  // Filling the block with 0xEE first means a zero read back later was written by the routine and
  // was not simply there from the start.
  for (uint32_t i = 0; i < 132; ++i) PlantU8(kBlock + i, 0xEE);
  EXPECT_EQ(animation::kAllocAnimationAction(), kBlock);
  EXPECT_EQ(allocations_, (std::vector<Allocation>{{132, 1}})) << "132 bytes, second channel";
  for (uint32_t i = 0; i < 132; ++i) {
    // Byte 129 is the action's rate, which starts at 1 and not 0, so it is left out here and
    // checked after the loop.
    if (i == 129) continue;
    ASSERT_EQ(ReadU8(kBlock + i), 0) << i;
  }
  EXPECT_EQ(ReadU8(kBlock + 129), 1);
  // With the allocator answering 0 the routine has to hand that 0 on and not return an address it
  // failed to fill.
  alloc_answer_ = 0;
  EXPECT_EQ(animation::kAllocAnimationAction(), 0u) << "a failed allocation";
}

TEST_F(ActionRecordsTest, RefuseListStopsAfterItsNodeCount) {
  // Three nodes chained; the count says two.
  PlantU32(kActionA + 100, kScratch);
  // A refuse node holds the next node at +0 and the refused action at +4. The action holds the
  // first node at +100 and the node count at +108.
  PlantU32(kScratch, kScratch + 16);
  PlantU32(kScratch + 4, 7);
  PlantU32(kScratch + 16, kScratch + 32);
  PlantU32(kScratch + 20, 8);
  PlantU32(kScratch + 32, 0);
  PlantU32(kScratch + 36, 9);
  // With a count of 2 the walk sees the nodes holding 7 and 8 and stops, although the second node
  // still links to the one holding 9.
  PlantU32(kActionA + 108, 2);
  EXPECT_EQ(animation::kIsInActionRefuseList(kActionA, 8), 1u);
  EXPECT_EQ(animation::kIsInActionRefuseList(kActionA, 9), 0u) << "past the count";
  PlantU32(kActionA + 108, 3);
  EXPECT_EQ(animation::kIsInActionRefuseList(kActionA, 9), 1u);
  // A list that loops on itself with a huge count ends.
  PlantU32(kScratch + 32, kScratch);
  // The last node now leads back to the first, so neither a zero link nor the count would end the
  // walk in reasonable time. The value 10 is in none of the nodes, so an early match cannot hide
  // an endless loop.
  PlantU32(kActionA + 108, 0x7FFFFFFF);
  EXPECT_EQ(animation::kIsInActionRefuseList(kActionA, 10), 0u);
}

// A pair key is two 16-bit halves, at +0 and +2. The values are chosen so that a signed comparison
// gives the opposite answer: 0x8000 is 32768 unsigned, above 0x7FFF, but -32768 signed.
TEST_F(ActionRecordsTest, ComparePairKeysIsUnsigned) {
  PlantU16(kScratch, 0x8000);
  PlantU16(kScratch + 2, 0);
  PlantU16(kScratch + 4, 0x7FFF);
  PlantU16(kScratch + 6, 0xFFFF);
  EXPECT_EQ(animation::kComparePairKeys(kScratch, kScratch + 4), 1);
  EXPECT_EQ(animation::kComparePairKeys(kScratch + 4, kScratch), -1);
  EXPECT_EQ(animation::kComparePairKeys(kScratch, kScratch), 0);
  // Now the first halves are equal and the second are 0 and 0xFFFF. Unsigned, 0 is the smaller and
  // the answer is -1; read as signed, 0xFFFF would be -1 and the answer would flip to 1.
  PlantU16(kScratch + 4, 0x8000);
  EXPECT_EQ(animation::kComparePairKeys(kScratch, kScratch + 4), -1) << "second keys decide";
}

// Plants a small bank for the pair lookup: clip A points at a run of four 38-byte pair records
// through its word at +88, and the length of the run stands elsewhere. For a plain clip it is in
// the 60-byte descriptor of its animation id, for a transition clip in its slot.
class ClipPairTest : public ActionRecordsTest {
 protected:
  static constexpr uint32_t kBankDescriptorWord = 0x82BCF154;
  static constexpr uint32_t kDescriptors = 0x82620000;
  static constexpr uint32_t kRun = 0x82621000;

  void SetUp() override {
    ActionRecordsTest::SetUp();
    PlantU32(kBankDescriptorWord, kDescriptors);
    PlantU32(kClipA + 88, kRun);
    PlantU16(kClipA + 92, 2);  // animation id 2
    PlantU8(kClipA + 95, 0);
    // The keys must stay in ascending order, since the lookup for a plain clip is a binary search.
    // Two records share the first key 3, so finding (3, 7) depends on the second key as well.
    const uint16_t keys[4][2] = {{1, 9}, {3, 2}, {3, 7}, {4, 0}};
    for (uint32_t i = 0; i < 4; ++i) {
      PlantU16(kRun + 38 * i, keys[i][0]);
      PlantU16(kRun + 38 * i + 2, keys[i][1]);
    }
    // This is the descriptor of animation 2, at 60 x 2 = 120 bytes into the table; its halfword at
    // +40 is the number of pair records in the run.
    PlantU16(kDescriptors + 60 * 2 + 40, 4);
    PlantBankExtents();
  }

  // The bank holds three animations and the four pair records: the current element table
  // (word 0x82885FBC) is table 2, whose pool records (0x82BD0680 + 260 x 2 + 20 x kind) have
  // taken 3 descriptors (kind 0) and 4 pair records (kind 11, array word 0x82BCF128) (+4).
  void PlantBankExtents() {
    // Worked through, the record of table 2 starts at 0x82BD0680 + 520 = 0x82BD0888, so the
    // descriptor count lies at 0x82BD088C. The record of kind 11 starts 220 bytes further on,
    // which puts the pair record count at 0x82BD0968.
    PlantU32(0x82885FBC, 2);
    PlantU32(0x82BD0680 + 260 * 2 + 4, 3);
    PlantU32(0x82BD0680 + 260 * 2 + 20 * 11 + 4, 4);
    PlantU32(0x82BCF128, kRun);
  }
};

TEST_F(ClipPairTest, PlainClipFindsItsRecordByBinarySearch) {
  // 0x10002 is cut to id 2, and 2 x 60 bytes gives the offset of 120.
  EXPECT_EQ(animation::kGetAnimationDesc(0x10002), kDescriptors + 120) << "low 16 bits";
  EXPECT_EQ(animation::kFindClipPairRecord(kClipA, 3, 7), kRun + 38 * 2);
  // The key (3, 8) would sort between the third and fourth records, so the search has to end
  // between two neighbours without a match.
  EXPECT_EQ(animation::kFindClipPairRecord(kClipA, 3, 8), 0u);
  EXPECT_EQ(animation::kFindClipPairRecord(kClipA, 1, 9), kRun);
}

TEST_F(ClipPairTest, TransitionClipScansItsSlotsCount) {
  // A nonzero byte at +95 marks the clip as a transition. Its halfword at +92 is then a slot index
  // and no longer an animation id.
  PlantU8(kClipA + 95, 1);
  PlantU16(kClipA + 92, 5);               // transition slot 5
  // Slots are 16 bytes each with the record count at +8, so slot 5 keeps its count at 0x82BCEF20 +
  // 88.
  PlantU16(0x82BCEF20 + 16 * 5 + 8, 3);   // three records made
  EXPECT_EQ(animation::kFindClipPairRecord(kClipA, 3, 7), kRun + 38 * 2);
  // The record (4, 0) does exist as the fourth of the run, and the descriptor's count of 4 would
  // reach it. The slot's count of 3 ends the scan at the third.
  EXPECT_EQ(animation::kFindClipPairRecord(kClipA, 4, 0), 0u) << "past the slot's count";
}

TEST_F(ClipPairTest, IdsAndSlotsOutsideTheBankFindNothing) {
  // Id 3 gets a believable record count too, so the refusal below comes from the id being out of
  // range and not from an empty run.
  PlantU16(kDescriptors + 60 * 3 + 40, 4);
  PlantU16(kClipA + 92, 3);  // the bank holds ids 0 .. 2
  EXPECT_EQ(animation::kFindClipPairRecord(kClipA, 3, 7), 0u);
  PlantU16(kClipA + 92, 2);
  // The bank has taken 4 pair records in all, so a run of 5 would read beyond them.
  PlantU16(kDescriptors + 60 * 2 + 40, 5);  // a run longer than the bank's records
  EXPECT_EQ(animation::kFindClipPairRecord(kClipA, 3, 7), 0u);
  PlantU16(kDescriptors + 60 * 2 + 40, 4);
  // A run has to start a whole number of 38-byte records from the start of the array; one byte in
  // is not such a place.
  PlantU32(kClipA + 88, kRun + 1);  // not on a record
  EXPECT_EQ(animation::kFindClipPairRecord(kClipA, 3, 7), 0u);
  PlantU32(kClipA + 88, kRun);
  // The same lookup succeeds once the planted words are back to their good values, which shows
  // that the refusals above came from the changed words.
  EXPECT_NE(animation::kFindClipPairRecord(kClipA, 3, 7), 0u);
  PlantU32(0x82885FBC, 100);  // no such element table
  EXPECT_EQ(animation::kFindClipPairRecord(kClipA, 3, 7), 0u);
  PlantU8(kClipA + 95, 1);
  PlantU16(kClipA + 92, 32);  // 32 transition slots
  // Valid slots are 0 to 31. Slot 32 would keep its count at 0x82BCEF20 + 520, and a count of 3 is
  // planted there so that reading it would look like a usable slot.
  PlantU16(0x82BCEF20 + 16 * 32 + 8, 3);  // what lies past the last slot
  EXPECT_EQ(animation::kFindClipPairRecord(kClipA, 3, 7), 0u);
}

TEST_F(ClipPairTest, TransitionClipWithoutItsRecordBlockFindsNothing) {
  // The block's allocation failed: the clip's run is 0 while its slot keeps the count.
  PlantU8(kClipA + 95, 1);
  PlantU16(kClipA + 92, 5);
  PlantU16(0x82BCEF20 + 16 * 5 + 8, 3);
  PlantU32(kClipA + 88, 0);
  // Address 0 is committed on purpose. A scan that took the zero run as a real address would then
  // find (5, 6) at 0 + 38 and return 38, a wrong answer the test can see.
  Commit(0, 0x1000);  // a record (5, 6) where the second would lie from address 0
  PlantU16(38, 5);
  PlantU16(40, 6);
  EXPECT_EQ(animation::kFindClipPairRecord(kClipA, 5, 6), 0u);
}

// A pose record holds its element array at +4, a word that set-up clears at +8 and a 16-bit
// element count at +12. Elements are 20 bytes each and carry a halfword at +12 that reads 0xFFFF
// while the element is unset.
class PoseTest : public ActionRecordsTest {
 protected:
  static constexpr uint32_t kPose = 0x82630000;
  static constexpr uint32_t kElements = 0x82630100;
};

TEST_F(PoseTest, InitMarksEveryElementUnset) {
  alloc_answer_ = kElements;
  // A nonzero word is planted first so that the zero checked below shows set-up wrote it.
  PlantU32(kPose + 8, 0x1234);
  animation::kInitPoseBuffer(kPose, static_cast<uint16_t>(0x10003));
  EXPECT_EQ(ReadU16(kPose + 12), 3) << "low 16 bits";
  EXPECT_EQ(ReadU32(kPose + 4), kElements);
  EXPECT_EQ(ReadU32(kPose + 8), 0u);
  // Three elements of 20 bytes make the 60 bytes asked for.
  EXPECT_EQ(allocations_, (std::vector<Allocation>{{60, 0}})) << "first channel";
  for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(ReadU16(kElements + 20 * i + 12), 0xFFFF) << i;
  // The halfword at the same offset after the third element must stay 0; a loop running one
  // element too far would have set it to 0xFFFF.
  EXPECT_EQ(ReadU16(kElements + 60 + 12), 0) << "no fourth element";
  // A count of 0 still reaches the allocator, with a size of 0.
  animation::kInitPoseBuffer(kPose, 0);
  EXPECT_EQ(ReadU16(kPose + 12), 0);
  EXPECT_EQ(allocations_.back().size, 0u) << "an empty block";
}

// The pose procedures take a pose only when it is a live pose record: every buffer set up here
// is one (the whole 16-byte record, not its inside), until the channel it was made in goes.
TEST_F(PoseTest, ASetUpBufferIsALivePoseRecordUntilItsChannelIsReleased) {
  using tavo::engine::objects::LiveKind;
  constexpr uint8_t kChannel = 3;
  // The live records are kept outside the fixture, so the test clears them before it starts and
  // again at its end. Otherwise a pose left by one test could count as live in another.
  tavo::engine::objects::ClearLiveRecords();
  // Set-up files the pose under the channel this double answers, which is why releasing channel 3
  // below ends the record.
  RegisterDouble<uint8_t()>(0x82188FE8, [] { return kChannel; });  // the first channel
  alloc_answer_ = kElements;
  EXPECT_FALSE(tavo::engine::objects::IsLiveRecord(LiveKind::kPose, kPose, 16));
  animation::kInitPoseBuffer(kPose, 2);
  EXPECT_TRUE(tavo::engine::objects::IsLiveRecord(LiveKind::kPose, kPose, 16));
  // The four bytes asked about lie wholly within the record, yet the query fails, because an
  // address has to be the start of a live record to count.
  EXPECT_FALSE(tavo::engine::objects::IsLiveRecord(LiveKind::kPose, kPose + 4, 4));
  // The kind is part of the match: the same address and size are not live when asked for as
  // another kind.
  EXPECT_FALSE(tavo::engine::objects::IsLiveRecord(LiveKind::kRecord, kPose, 16));
  tavo::engine::objects::RemoveLiveRecordsOfChannel(kChannel);
  EXPECT_FALSE(tavo::engine::objects::IsLiveRecord(LiveKind::kPose, kPose, 16));
  tavo::engine::objects::ClearLiveRecords();
}

// With the array at 0, marking four elements would write to guest addresses 12, 32, 52 and 72. The
// zero has to be stored in the pose while the marking is left out.
TEST_F(PoseTest, FailedAllocationWritesNoElement) {
  alloc_answer_ = 0;
  animation::kInitPoseBuffer(kPose, 4);
  EXPECT_EQ(ReadU32(kPose + 4), 0u);
}

TEST_F(PoseTest, SwapExchangesTwoElementsWithinTheCount) {
  PlantU32(kState + 16, kPose);
  PlantU32(kPose + 4, kElements);
  PlantU16(kPose + 12, 3);
  // Each of the 15 words gets its own value, five to an element, so a word that is lost, repeated
  // or misplaced shows up. Element 0 holds 0xC0000000 to 0xC0000004 and element 2 holds 0xC000000A
  // to 0xC000000E.
  for (uint32_t w = 0; w < 15; ++w) PlantU32(kElements + 4 * w, 0xC0000000 + w);
  animation::kSwapPoseElements(kNode, 0, 2);
  for (uint32_t w = 0; w < 5; ++w) {
    EXPECT_EQ(ReadU32(kElements + 4 * w), 0xC0000000 + 10 + w);
    EXPECT_EQ(ReadU32(kElements + 40 + 4 * w), 0xC0000000 + w);
    EXPECT_EQ(ReadU32(kElements + 20 + 4 * w), 0xC0000000 + 5 + w) << "element 1 stays";
  }
  // Swapping an element with itself must leave its contents as they were.
  animation::kSwapPoseElements(kNode, 1, 1);
  EXPECT_EQ(ReadU32(kElements + 20), 0xC0000005u);
  // Index 3 equals the count and so is the first one out of range. Neither element 0 nor the
  // memory after element 2 may change.
  animation::kSwapPoseElements(kNode, 0, 3);  // past the count: refused
  EXPECT_EQ(ReadU32(kElements), 0xC000000Au);
  EXPECT_EQ(ReadU32(kElements + 60), 0u);
  PlantU32(kState + 16, 0);
  animation::kSwapPoseElements(kNode, 0, 2);  // no pose buffer: nothing
  EXPECT_EQ(ReadU32(kElements), 0xC000000Au);
}

TEST_F(PoseTest, MeshEntryOfKind13) {
  constexpr uint32_t kMesh = 0x82640000;
  // The mesh holds an array of 16-bit kinds at +16, an array of words in the same order at +20 and
  // the count at +38. Kind 13 is the second kind here, so the second word, 0x222, is the answer.
  PlantU32(kMesh + 16, kScratch);
  PlantU32(kMesh + 20, kScratch + 64);
  PlantU16(kScratch, 5);
  PlantU16(kScratch + 2, 13);
  PlantU32(kScratch + 64, 0x111);
  PlantU32(kScratch + 68, 0x222);
  PlantU16(kMesh + 38, 2);
  EXPECT_EQ(animation::kGetMeshEntryOfKind13(kMesh), 0x222u);
  // Cutting the count to 1 leaves the kind 5 in view, and the search ends with 0.
  PlantU16(kMesh + 38, 1);
  EXPECT_EQ(animation::kGetMeshEntryOfKind13(kMesh), 0u);
  // 0x8000 is -32768 as a signed halfword, so there is nothing to search. Taken as unsigned it
  // would be 32768 entries, read from the zero pointer planted next.
  PlantU16(kMesh + 38, 0x8000);
  PlantU32(kMesh + 16, 0);  // not read for a negative count
  EXPECT_EQ(animation::kGetMeshEntryOfKind13(kMesh), 0u);
}

// ---- Action control -------------------------------------------------------------------------

class ActionControlTest : public AnimatedObjectTest {
 protected:
  static constexpr uint32_t kPersistent = 0x8211F378;
  static constexpr uint32_t kIsMemoryPhase0 = 0x821020C8;
  static constexpr uint32_t kEnterPhase0 = 0x82102110;
  static constexpr uint32_t kEnterPhase1 = 0x82102148;
  static constexpr uint32_t kEnsureEntries = 0x821257F0;
  static constexpr uint32_t kReleaseEntries = 0x82125858;
  static constexpr uint32_t kApplyVariants = 0x8212C750;
  static constexpr uint32_t kStartClipEvents = 0x8213E8F0;
  static constexpr uint32_t kRandomStreamWord = 0x82BF7248;

  // The doubles write to one shared log, so a test checks which subsystem routines ran and also in
  // what order. They read persistent_ and phase0_ when called, which lets a test set those after
  // set-up.
  void SetUp() override {
    AnimatedObjectTest::SetUp();
    // The initial action is refused while this word of the description is 0, so the fixture makes
    // it nonzero for the tests that expect success.
    PlantU32(kDescription + 16, 1);
    PlantU32(kRandomStreamWord, 6);
    RegisterDouble<uint8_t(uint32_t)>(kPersistent, [this](uint32_t) { return persistent_; });
    RegisterDouble<uint32_t()>(kIsMemoryPhase0, [this]() { return phase0_; });
    RegisterDouble<void()>(kEnterPhase0, [this]() { log_.push_back("phase0"); });
    RegisterDouble<void()>(kEnterPhase1, [this]() { log_.push_back("phase1"); });
    RegisterDouble<void(uint32_t, uint32_t)>(kEnsureEntries, [this](uint32_t, uint32_t n) {
      // The count is logged by its low 16 bits, so whatever the upper half of the register holds
      // does not matter.
      log_.push_back("ensure " + std::to_string(n & 0xFFFF));
    });
    RegisterDouble<void(uint32_t)>(kReleaseEntries, [this](uint32_t) { log_.push_back("release"); });
    RegisterDouble<void(uint32_t)>(kApplyVariants, [this](uint32_t) {
      // Logs whether action A is already the current one at the moment of the call. That makes the
      // order visible: the state word has to be written before the variants are applied.
      log_.push_back("variants current=" + std::to_string(ReadU32(kState + 4) == kActionA));
    });
    RegisterDouble<void(uint32_t, uint32_t)>(kStartClipEvents, [this](uint32_t, uint32_t f) {
      log_.push_back("events " + std::to_string(f));
    });
    // This byte of the clip is the channel count; it is where the 3 in the logged "ensure 3" comes
    // from.
    PlantU8(kClipA + 83, 3);
  }

  uint8_t persistent_ = 0;
  uint32_t phase0_ = 0;
  std::vector<std::string> log_;
};

TEST_F(ActionControlTest, InitialActionIsRefusedWithoutTheDescriptionWord) {
  PlantU32(kDescription + 16, 0);
  // A marker value stands in the target action word, so a refusal that had already written the
  // state would be caught.
  PlantU32(kState + 136, 0x1234);
  EXPECT_EQ(animation::kSetInitialAnimationAction(kNode, kActionA), 0u);
  EXPECT_EQ(ReadU32(kState + 136), 0x1234u) << "nothing written";
  EXPECT_TRUE(log_.empty());
}

// An animation component naming no animation set (an object the level data places without
// animation, reset at level start): refused, nothing read through address 0 or written.
TEST_F(ActionControlTest, InitialActionIsRefusedWithoutAnAnimationSet) {
  PlantU32(kState + 20, 0);
  PlantU32(kState + 136, 0x1234);
  EXPECT_EQ(animation::kSetInitialAnimationAction(kNode, kActionA), 0u);
  // Action 0 is refused here as well, although it is accepted when the set is present. The set is
  // therefore required whichever action is asked for.
  EXPECT_EQ(animation::kSetInitialAnimationAction(kNode, 0), 0u);
  EXPECT_EQ(ReadU32(kState + 136), 0x1234u) << "nothing written";
  EXPECT_TRUE(log_.empty());
}

// The level data's words naming memory that holds nothing: the set, the action, the action's
// clip. Each is refused with nothing written, where the action's clip and the clip's channel
// count were read there.
TEST_F(ActionControlTest, InitialActionIsRefusedWhenItsRecordsNameNothing) {
  constexpr uint32_t kNothing = 0x00100000;  // guest memory never committed
  struct Case {
    const char* what;
    uint32_t word;
  };
  // One word is broken at a time and put back at the end of the pass, so each refusal can be
  // traced to the record it names.
  for (const Case& c : {Case{"the set", kState + 20}, Case{"the action's clip", kActionA + 84}}) {
    SCOPED_TRACE(c.what);
    const uint32_t before = ReadU32(c.word);
    PlantU32(c.word, kNothing);
    PlantU32(kState + 136, 0x1234);
    EXPECT_EQ(animation::kSetInitialAnimationAction(kNode, kActionA), 0u);
    EXPECT_EQ(ReadU32(kState + 136), 0x1234u) << "nothing written";
    PlantU32(c.word, before);
  }
  EXPECT_EQ(animation::kSetInitialAnimationAction(kNode, kNothing), 0u) << "the action";
  EXPECT_EQ(ReadU32(kState + 136), 0x1234u);
  EXPECT_TRUE(log_.empty());
}

// The set, the action or the action's clip copied to the end of committed memory with one byte of
// its record past that end: each is refused with nothing written, as a record that is not whole
// in memory names none; the whole records at the same end are taken.
TEST_F(ActionControlTest, InitialActionIsRefusedWhenARecordIsCutByTheEndOfMemory) {
  constexpr uint32_t kRegion = 0x30000000;
  constexpr uint32_t kEnd = kRegion + 0x10000;
  Commit(kRegion, 0x10000);
  // The byte after the region has to be uncommitted. If it held memory, the cut record would be
  // whole and the refusal expected below would be wrong.
  ASSERT_FALSE(vdk::guest::HoldsBytes(kEnd, 1));
  const uint32_t set = ReadU32(kState + 20);
  constexpr uint32_t kSetBytes = 76, kActionBytes = 132, kClipBytes = 96;
  struct Case {
    const char* what;
    uint32_t word;      // the word naming the record (0: the action itself)
    uint32_t record;    // the record's planted copy
    uint32_t bytes;
  };
  const Case cases[] = {{"the set", kState + 20, set, kSetBytes},
                        {"the action", 0, kActionA, kActionBytes},
                        {"the action's clip", kActionA + 84, kClipA, kClipBytes}};
  for (const Case& c : cases) {
    for (const bool cut : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (cut ? " cut" : " whole"));
      log_.clear();
      // For the 76-byte set the whole copy starts at 0x3000FFB4 and ends exactly at the end of
      // memory. The cut copy starts at 0x3000FFB5, so its last byte falls outside.
      const uint32_t copy = kEnd - c.bytes + (cut ? 1 : 0);
      // A cut copy is planted one byte short, because there is no memory to plant its last byte
      // in.
      PlantBytes(copy, ReadBytes(c.record, c.bytes - (cut ? 1 : 0)));
      const uint32_t before = c.word != 0 ? ReadU32(c.word) : 0;
      if (c.word != 0) PlantU32(c.word, copy);
      PlantU32(kState + 136, 0x1234);
      // The set and the clip are reached through a planted word, but the action is an argument, so
      // its copy is passed directly.
      const uint32_t action = c.word == 0 ? copy : kActionA;
      EXPECT_EQ(animation::kSetInitialAnimationAction(kNode, action), cut ? 0u : 1u);
      EXPECT_EQ(ReadU32(kState + 136), cut ? 0x1234u : action);
      EXPECT_EQ(log_.empty(), cut);
      if (c.word != 0) PlantU32(c.word, before);
    }
  }
}

TEST_F(ActionControlTest, InitialActionSetsTheStateAndRunsThePersistentBracket) {
  persistent_ = 1;
  // Set beforehand so that the zero read back shows the routine clears it.
  PlantU8(kState + 144, 1);
  EXPECT_EQ(animation::kSetInitialAnimationAction(kNode, kActionA), 1u);
  EXPECT_EQ(ReadU32(kState + 136), kActionA);
  EXPECT_EQ(ReadU32(kState + 4), kActionA);
  EXPECT_EQ(ReadU32(kState + 8), kActionA);
  EXPECT_EQ(ReadU8(kState + 144), 0);
  EXPECT_EQ(ReadU8(kState + 241), 1);
  EXPECT_EQ(ReadFloat(kState + 112), 0.0f);
  EXPECT_EQ(ReadFloat(kState + 212), -1.0f);
  // For a persistent object the entry array is sized between entering phase 0 and going back to
  // phase 1. The variants follow once the current action is in place, and the clip's events start
  // from frame 0.
  EXPECT_EQ(log_, (std::vector<std::string>{"phase0", "ensure 3", "phase1", "variants current=1",
                                            "events 0"}));
  // 30 is action A's own rate, applied once.
  EXPECT_EQ(rates_set_, (std::vector<uint32_t>{30}));
}

TEST_F(ActionControlTest, InitialActionWithoutClipReleasesTheEntryArray) {
  PlantU32(kActionA + 84, 0);
  EXPECT_EQ(animation::kSetInitialAnimationAction(kNode, kActionA), 1u);
  // Without a clip there are no channels to hold entries for, so the array is released where it
  // would have been sized, and no clip events are started.
  EXPECT_EQ(log_, (std::vector<std::string>{"release", "variants current=1"}));
}

TEST_F(ActionControlTest, InitialActionZeroLeavesTheObjectWithoutAnAction) {
  // The object begins with an action, so the zeros below show that it was taken away.
  PlantU32(kState + 4, kActionB);
  EXPECT_EQ(animation::kSetInitialAnimationAction(kNode, 0), 1u);
  EXPECT_EQ(ReadU32(kState + 4), 0u);
  EXPECT_EQ(ReadU32(kState + 8), 0u);
  // The variants are still applied for an object left without an action, but no rate is set, since
  // there is no action to take one from.
  EXPECT_EQ(log_, (std::vector<std::string>{"release", "variants current=0"}));
  EXPECT_TRUE(rates_set_.empty());
}

// Starts from an object settled in action A, which stands as the current action (+4), the
// requested one (+8) and the target (+136). A's admit list holds one node, naming B.
class RequestTest : public ActionControlTest {
 protected:
  void SetUp() override {
    ActionControlTest::SetUp();
    PlantU32(kState + 4, kActionA);
    PlantU32(kState + 8, kActionA);
    PlantU32(kState + 136, kActionA);
    PlantU32(kEngineClock, 777);
    // Action A admits B through its admit list (node +4 = B).
    PlantU32(kActionA + 88, kScratch);
    // The zero link makes this the last node of the list. Tests that need a loop or a
    // self-reference overwrite it.
    PlantU32(kScratch, 0);
    PlantU32(kScratch + 4, kActionB);
  }
};

TEST_F(RequestTest, TheRequestedActionIsAnsweredWithoutChange) {
  EXPECT_EQ(animation::kPlayAnimationAction(kNode, kActionA), 1u);
  // An answer of 1 with nothing evaluated means the request counted as already met, so the running
  // animation is not restarted.
  EXPECT_TRUE(evaluations_.empty());
  EXPECT_TRUE(random_calls_.empty()) << "no new random frame";
  EXPECT_EQ(animation::kIsAnimationActionRequested(kNode, kActionA), 1u);
  EXPECT_EQ(animation::kIsAnimationActionRequested(kNode, kActionB), 0u);
}

TEST_F(RequestTest, PlayStartsAtTheLowByteOfARandomFrame) {
  PlantU16(kClipB + 80, 300);
  PlantU8(kClipB + 95, 7);
  // 299 is the last frame of a 300-frame clip and does not fit in a byte. 299 is 0x12B and its low
  // byte 0x2B is 43, so play starts at frame 43 with the previous position one behind, at 42.
  random_answer_ = 299;
  EXPECT_EQ(animation::kPlayAnimationAction(kNode, kActionB), 1u);
  // The 6 is the random stream planted by the fixture; the range runs from 0 to the frame count
  // less one.
  EXPECT_EQ(random_calls_, (std::vector<RandomCall>{{6, 0, 299}}));
  EXPECT_EQ(ReadFloat(kState + 140), 43.0f) << "299 & 0xFF";
  EXPECT_EQ(ReadFloat(kState + 212), 42.0f);
  EXPECT_EQ(ReadU32(kState + 132), kActionA) << "the previous action";
  EXPECT_EQ(ReadU32(kState + 136), kActionB);
  EXPECT_EQ(ReadU32(kState + 8), kActionB);
  EXPECT_EQ(ReadU16(kState + 238), 0xFFFF);
  EXPECT_EQ(ReadU32(kState + 200), 0u);
  EXPECT_EQ(ReadU32(kState + 208), 777u);
  // The byte was 7 before the request. Playing the action clears the transition mark on its clip.
  EXPECT_EQ(ReadU8(kClipB + 95), 0);
  EXPECT_EQ(evaluations_, (std::vector<Call3>{{kNode, 0, 0}}));
}

TEST_F(RequestTest, OneFrameClipStartsAtFrameZero) {
  // One frame gives the range 0 to 0. The previous position is still one less than the start,
  // which makes it -1.
  PlantU16(kClipB + 80, 1);
  random_answer_ = 0;
  animation::kPlayAnimationAction(kNode, kActionB);
  EXPECT_EQ(ReadFloat(kState + 140), 0.0f);
  EXPECT_EQ(ReadFloat(kState + 212), -1.0f);
}

TEST_F(RequestTest, ARefusingTargetRefusesEvenWhatItAdmits) {
  // Byte 130 of the target action makes it refuse to be interrupted. Playing stops at that mark,
  // while the query looks at the admit list first and still answers yes for B.
  PlantU8(kActionA + 130, 1);
  EXPECT_EQ(animation::kPlayAnimationAction(kNode, kActionB), 0u);
  EXPECT_EQ(ReadU32(kState + 8), kActionA) << "the object keeps its action";
  EXPECT_EQ(animation::kCanPlayAnimationAction(kNode, kActionB), 1u) << "admitted";
  EXPECT_EQ(animation::kCanPlayAnimationAction(kNode, 0x82600900), 0u) << "not admitted";
  // With the mark cleared, an action that is in neither list may be played.
  PlantU8(kActionA + 130, 0);
  EXPECT_EQ(animation::kCanPlayAnimationAction(kNode, 0x82600900), 1u);
}

TEST_F(RequestTest, RefuseListAndSelfEndedAdmitList) {
  PlantU32(kActionA + 100, kScratch + 32);
  PlantU32(kScratch + 32, 0);
  PlantU32(kScratch + 36, kActionB);
  // B is now in both lists. Playing lets the refuse list win; the query lets the admit list win,
  // until the next step makes that list unusable.
  PlantU32(kActionA + 108, 1);
  EXPECT_EQ(animation::kPlayAnimationAction(kNode, kActionB), 0u);
  EXPECT_EQ(animation::kCanPlayAnimationAction(kNode, kActionB), 1u);
  PlantU32(kScratch, kScratch);  // the admit node points to itself: the walk ends before it
  // With the admit node skipped, the query falls through to the refuse list, which holds B.
  EXPECT_EQ(animation::kCanPlayAnimationAction(kNode, kActionB), 0u);
}

TEST_F(RequestTest, LoopingAdmitListEnds) {
  // Two admit nodes naming each other, neither holding the action asked for.
  PlantU32(kScratch, kScratch + 16);
  PlantU32(kScratch + 4, 0x82600900);
  PlantU32(kScratch + 16, kScratch);
  PlantU32(kScratch + 20, 0x82600901);
  // The walk has to give up on the loop and count it as not admitted. The refuse list is empty and
  // the mark is clear, so the answer is still yes.
  EXPECT_EQ(animation::kCanPlayAnimationAction(kNode, kActionB), 1u) << "not refused either";
  EXPECT_EQ(animation::FindClipTransition(kActionA, kActionB), 0u);
}

class FrameTest : public RequestTest {};

TEST_F(FrameTest, FramesAreClampedIntoTheClip) {
  struct Case {
    int16_t asked;
    float frame;
  };
  // Clip A has 100 frames, numbered 0 to 99. Negative requests land on 0 and those at or above 100
  // on 99, while 42 passes through unchanged.
  const Case cases[] = {{-5, 0.0f}, {100, 99.0f}, {30000, 99.0f}, {42, 42.0f}};
  PlantU8(kState + 240, 25);
  for (const Case& c : cases) {
    animation::kSetAnimationFrame(kNode, c.asked);
    EXPECT_EQ(ReadFloat(kState + 140), c.frame) << c.asked;
    EXPECT_EQ(ReadFloat(kState + 212), c.frame - 1.0f) << c.asked;
  }
  // -32768 is not clamped to 0 like other negative frames; it asks for a random one. Of the answer
  // 0x10042 the low half 0x42 is kept, which is frame 66.
  random_answer_ = 0x10042;
  animation::kSetAnimationFrame(kNode, -32768);
  EXPECT_EQ(random_calls_, (std::vector<RandomCall>{{6, 0, 99}}));
  EXPECT_EQ(ReadFloat(kState + 140), 66.0f) << "the low 16 bits";
}

TEST_F(FrameTest, StartTimeIsTheClockLessTheFramesTime) {
  PlantU8(kState + 240, 25);
  // Ten frames at 25 per second take 400 ms. That is more than the clock's 300, so the start time
  // stops at 0 and does not wrap round to a huge unsigned value. One frame takes 40 ms, which
  // gives the 260.
  PlantU32(kEngineClock, 300);
  PlantU8(kState + 145, 1);
  PlantU8(kState + 144, 1);
  // The target is planted as B to show that a frame jump drops a pending change and makes the
  // current action the target again.
  PlantU32(kState + 136, kActionB);
  animation::kSetAnimationFrame(kNode, 10);
  EXPECT_EQ(ReadU32(kState + 200), 0u) << "300 - 400 is negative";
  EXPECT_EQ(ReadU32(kState + 208), 260u) << "300 - 1000 / 25";
  EXPECT_EQ(ReadU8(kState + 145), 0);
  EXPECT_EQ(ReadU8(kState + 144), 0);
  EXPECT_EQ(ReadU8(kState + 241), 1);
  EXPECT_EQ(ReadU32(kState + 136), kActionA);
  EXPECT_EQ(evaluations_, (std::vector<Call3>{{kNode, 0, 0}}));
  PlantU32(kEngineClock, 5000);
  animation::kSetAnimationFrame(kNode, 10);
  // With enough time on the clock the subtraction is exact: 5000 - 400.
  EXPECT_EQ(ReadU32(kState + 200), 4600u);
}

TEST_F(FrameTest, StoppedObjectShowsTheFrameAtTheDefaultRateAndStaysStopped) {
  PlantU8(kState + 240, 0);
  PlantU32(kEngineClock, 5000);
  animation::kSetAnimationFrame(kNode, 10);
  // The rate is raised to the action's default of 30 for the jump and set back to 0 afterwards. If
  // the second call were left out, a stopped object would start to move.
  EXPECT_EQ(rates_set_, (std::vector<uint32_t>{30, 0}));
  // Ten frames at 30 per second are 333.3 ms, cut to 333, so the start time is 4667.
  EXPECT_EQ(ReadU32(kState + 200), 5000u - 333u) << "10 x 1000 / 30";
  EXPECT_EQ(ReadU8(kState + 240), 0);
}

TEST_F(FrameTest, ZeroRateTrapsAndDividesAsTheProcessor) {
  tavo::test::LogCapture log;
  PlantU8(kState + 240, 0);
  // With the default rate at 0 as well there is no rate to fall back on, and the frame time has to
  // be divided by 0. The test expects a logged trap and a quotient of 0, with the call carrying
  // on.
  PlantU8(kActionA + 129, 0);
  PlantU32(kEngineClock, 5000);
  animation::kSetAnimationFrame(kNode, 10);
  uint32_t traps = 0;
  for (const std::string& line : log.Lines())
    if (line.find("tw/td trap hit (type 0)") != std::string::npos) ++traps;
  EXPECT_EQ(traps, 1u);
  EXPECT_EQ(ReadU32(kState + 200), 5000u) << "a quotient of 0";
  EXPECT_EQ(ReadU32(kState + 208), 5000u);
  EXPECT_EQ(evaluations_.size(), 1u) << "the object is still evaluated";
}

TEST_F(FrameTest, NoCurrentActionOrClipIsLeftAlone) {
  // Two separate reasons to do nothing: first no current action, then an action without a clip.
  // Either way the object must not be evaluated.
  PlantU32(kState + 4, 0);
  animation::kSetAnimationFrame(kNode, 10);
  PlantU32(kState + 4, kActionA);
  PlantU32(kActionA + 84, 0);
  animation::kSetAnimationFrame(kNode, 10);
  EXPECT_TRUE(evaluations_.empty());
}

TEST_F(FrameTest, TransitionAndExtraEntryQueries) {
  EXPECT_EQ(animation::kIsCurrentClipTransition(kNode), 0u);
  PlantU8(kClipA + 95, 1);
  EXPECT_EQ(animation::kIsCurrentClipTransition(kNode), 1u);
  PlantU32(kState + 4, 0);
  // Clip A still carries its transition mark, so the 0 comes from the missing current action.
  EXPECT_EQ(animation::kIsCurrentClipTransition(kNode), 0u) << "no current action";
  PlantU32(kState + 180, 2);
  EXPECT_EQ(animation::kFrameHasExtraEntries(kNode), 1u);
  PlantU32(kState + 180, 0);
  EXPECT_EQ(animation::kFrameHasExtraEntries(kNode), 0u);
  PlantU32(kState + 180, 2);
  // The count at +180 stays at 2 while the node type changes from 2 to 1, so the answer depends on
  // the type being checked as well.
  PlantU32(kNode, 1);
  EXPECT_EQ(animation::kFrameHasExtraEntries(kNode), 0u) << "not a game object";
}

// ---- The request of the script built-ins and the object layer ----------------------------

class StartAnimationTest : public RequestTest {
 protected:
  static constexpr uint32_t kIsNear = 0x82118BB0;
  static constexpr uint32_t kCreateTransition = 0x8211B368;
  static constexpr uint32_t kActionC = 0x82600A00;
  static constexpr uint32_t kClipC = 0x82600B00;
  static constexpr uint32_t kTransition = 0x82600C00;

  // Adds action C with 40 frames at 20 per second and takes away the admit list that RequestTest
  // planted. The transition double records its arguments; by default it answers 0, so a test that
  // wants a blend sets an answer.
  void SetUp() override {
    RequestTest::SetUp();
    PlantAction(kActionC, kClipC, 40, 20);
    PlantU32(kScratch, 0);  // no admit entries unless a test plants them
    PlantU32(kActionA + 88, 0);
    RegisterDouble<uint32_t(uint32_t)>(kIsNear, [this](uint32_t) { return near_; });
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, float)>(
        kCreateTransition, [this](uint32_t from, uint32_t frame, uint32_t target, uint32_t landing,
                                  uint32_t node, uint32_t length, float ease) {
          transitions_.push_back({from, frame, target, landing, node, length});
          // The float argument is kept apart from the Transition record, which leaves that record
          // with whole numbers to compare.
          ease_ = ease;
          return transition_answer_;
        });
  }

  uint32_t Start(uint32_t action, uint8_t force, uint8_t direct, int32_t offset,
                 uint8_t remap = 0) {
    // The fixed arguments are recognisable further on: 7 comes out as the last argument of the
    // evaluation, 12 as the length of the transition and 0.5 as its ease.
    return animation::kStartAnimation(kNode, action, force, 7, direct, offset, 12, remap, 0.5f);
  }

  struct Transition {
    uint32_t from, frame, target, landing, node, length;
    bool operator==(const Transition&) const = default;
  };
  uint32_t near_ = 1;
  uint32_t transition_answer_ = 0;
  float ease_ = 0;
  std::vector<Transition> transitions_;
};

TEST_F(StartAnimationTest, ARepeatedRequestIsIgnoredUnlessForced) {
  EXPECT_EQ(Start(kActionA, 0, 0, 0), 1u);
  EXPECT_TRUE(evaluations_.empty());
  EXPECT_EQ(Start(kActionA, 1, 0, 0), 1u);
  EXPECT_EQ(evaluations_, (std::vector<Call3>{{kNode, 0, 7}})) << "skip passed on";
}

TEST_F(StartAnimationTest, APlainRequestStartsFromTheBeginning) {
  // A position left over from the old action is planted, so the 0 read back shows that it was
  // reset.
  PlantFloat(kState + 112, 33.0f);
  PlantU32(kEngineClock, 4321);
  EXPECT_EQ(Start(kActionB, 0, 0, 0), 1u);
  EXPECT_EQ(ReadFloat(kState + 112), 0.0f);
  EXPECT_EQ(ReadU32(kState + 204), 0u);
  EXPECT_EQ(ReadU32(kState + 208), 4321u);
  EXPECT_EQ(ReadU32(kState + 136), kActionB);
  EXPECT_EQ(ReadU32(kState + 8), kActionB);
  EXPECT_EQ(ReadU32(kState + 132), kActionA);
  EXPECT_EQ(ReadU16(kState + 238), 0xFFFF);
  EXPECT_EQ(ReadU8(kState + 241), 1);
  EXPECT_TRUE(transitions_.empty()) << "no frame offset: no blend";
}

TEST_F(StartAnimationTest, RefuseListAndUninterruptibleTargetRefuse) {
  PlantU32(kActionA + 100, kScratch + 32);
  PlantU32(kScratch + 32, 0);
  PlantU32(kScratch + 36, kActionB);
  PlantU32(kActionA + 108, 1);
  EXPECT_EQ(Start(kActionB, 0, 0, 0), 0u);
  EXPECT_EQ(ReadU32(kState + 8), kActionA) << "unchanged";
  EXPECT_EQ(Start(kActionB, 0, 1, 0), 1u) << "a direct request skips the lists";
  // The direct request was accepted and changed the state, so the requested and target words go
  // back to A before the next refusal is tried.
  PlantU32(kState + 8, kActionA);
  PlantU32(kState + 136, kActionA);
  // Emptying the refuse list first means the last refusal can be put down to the mark at +130. C
  // is in no list.
  PlantU32(kActionA + 108, 0);
  PlantU8(kActionA + 130, 1);
  EXPECT_EQ(Start(kActionC, 0, 0, 0), 0u);
}

TEST_F(StartAnimationTest, ARedirectWithKeepPositionContinuesProportionally) {
  // A's admit list: B is played as C, keeping the position.
  PlantU32(kActionA + 88, kScratch);
  PlantU32(kScratch, 0);
  PlantU32(kScratch + 4, kActionB);
  // An admit node also holds a replacement action at +8 and a keep-position byte at +12. Asking
  // for B while A is the target therefore plays C.
  PlantU32(kScratch + 8, kActionC);
  PlantU8(kScratch + 12, 1);
  PlantU8(kActionA + 130, 1);  // a redirect is taken even from a refusing target
  PlantFloat(kState + 112, 50.0f);
  PlantU32(kEngineClock, 9000);
  EXPECT_EQ(Start(kActionB, 0, 0, 0), 1u);
  EXPECT_EQ(ReadU32(kState + 136), kActionC);
  EXPECT_EQ(ReadU32(kState + 8), kActionB) << "the request is what was asked";
  // 50 / 100 x 40 = 20. The previous position is 20 too, not one less as after a frame jump,
  // because the motion carries on. At 20 frames per second that is 1000 ms into the clip.
  EXPECT_EQ(ReadFloat(kState + 140), 20.0f) << "frame 50 of 100 into 40 frames";
  EXPECT_EQ(ReadFloat(kState + 212), 20.0f);
  EXPECT_EQ(ReadU32(kState + 200), 9000u - 1000u) << "20 frames at 20 per second";
}

TEST_F(StartAnimationTest, AProportionalPositionIsClampedToTheLastFrame) {
  PlantU32(kActionA + 88, kScratch);
  PlantU32(kScratch, 0);
  PlantU32(kScratch + 4, kActionB);
  PlantU32(kScratch + 8, kActionC);
  PlantU8(kScratch + 12, 1);
  PlantFloat(kState + 112, 99.0f);
  EXPECT_EQ(Start(kActionB, 0, 0, 0), 1u);
  // 99 / 100 x 40 = 39.6 lies beyond the last frame of a 40-frame clip. It is brought down to
  // 39.0.
  EXPECT_EQ(ReadFloat(kState + 140), 39.0f) << "99 of 100 frames is 39.6 of 40: the last, 39";
}

TEST_F(StartAnimationTest, AnInterruptionOfANearObjectBlendsThroughATransition) {
  PlantFloat(kState + 112, 50.0f);
  transition_answer_ = kTransition;
  // The transition is an action record as well and needs a clip before it can be played.
  PlantU32(kTransition + 84, kClipC);
  EXPECT_EQ(Start(kActionB, 0, 0, 3), 1u);
  ASSERT_EQ(transitions_.size(), 1u);
  // The source frame is the current position, 50. The landing frame is (50 + 3) mod 40 = 13,
  // counted in B's clip.
  EXPECT_EQ(transitions_[0], (Transition{kClipA, 50, kActionB, 13, kNode, 12}))
      << "frame 50 plus 3 wrapped into 40 frames";
  EXPECT_EQ(ease_, 0.5f);
  EXPECT_EQ(ReadU32(kState + 136), kTransition) << "the transition plays first";
  EXPECT_EQ(ReadU32(kState + 8), kActionB);
}

TEST_F(StartAnimationTest, AFarObjectOrATransitionClipIsNotBlended) {
  near_ = 0;
  EXPECT_EQ(Start(kActionB, 0, 0, 3), 1u);
  // The first request made B the requested and target action. Putting A back keeps the second one
  // from being taken as a repeat.
  PlantU32(kState + 8, kActionA);
  PlantU32(kState + 136, kActionA);
  near_ = 1;
  // The object is near again, so the transition mark on the current clip is now the one reason
  // left not to blend.
  PlantU8(kClipA + 95, 1);
  EXPECT_EQ(Start(kActionB, 0, 0, 3), 1u);
  EXPECT_TRUE(transitions_.empty());
}

// Script calls name the node and the action: a node, game object or animation state that does not
// lie in guest memory (an object without a state among them) plays nothing and is never at its
// end; nor does a request for an action whose clip lies nowhere, or a state whose current action
// has such a clip; a target's admit and refuse lists that lead nowhere redirect and refuse
// nothing. Nothing faults.
TEST_F(StartAnimationTest, ANodeWithoutAStateInGuestMemoryPlaysNothing) {
  constexpr uint32_t kNowhere = 0x7FFF0000;
  struct Case {
    const char* name;
    uint32_t at, word;
  };
  const Case cases[] = {
      {"an object without a state", kObject, 0},
      {"a state nowhere", kObject, kNowhere},
      {"an object nowhere", kNode + 4, kNowhere},
      {"no object", kNode + 4, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const uint32_t kept = ReadU32(c.at);
    PlantU32(c.at, c.word);
    // The request is forced and has a frame offset, so it aims at the longest way through the
    // routine, blend included, and must still stop at the unreadable record.
    EXPECT_EQ(Start(kActionB, 1, 0, 3), 0u);
    EXPECT_EQ(animation::kIsAnimationAtEnd(kNode), 0u);
    PlantU32(c.at, kept);
  }
  // Here the node's own address is unreadable, one step before the cases in the table.
  EXPECT_EQ(animation::kStartAnimation(kNowhere, kActionB, 1, 7, 0, 3, 12, 0, 0.5f), 0u);
  EXPECT_EQ(animation::kIsAnimationAtEnd(kNowhere), 0u);
  EXPECT_TRUE(evaluations_.empty());
  EXPECT_EQ(ReadU32(kState + 8), kActionA) << "the state is as it was";

  // The target's admit and refuse lists lead nowhere: no redirect, no refusal.
  PlantU32(kActionA + 88, kNowhere);
  PlantU32(kActionA + 100, kNowhere);
  // A count of 5 invites the walk to read nodes, so it is the unreadable first node that has to
  // stop it.
  PlantU32(kActionA + 108, 5);
  // Marked as far away so that no transition is made and B itself becomes the target.
  near_ = 0;
  EXPECT_EQ(Start(kActionB, 1, 0, 3), 1u);
  EXPECT_EQ(ReadU32(kState + 136), kActionB);
  // The accepted request changed the state, so A is put back before the clips are broken.
  PlantU32(kState + 8, kActionA);
  PlantU32(kState + 136, kActionA);
  evaluations_.clear();

  PlantU32(kActionC + 84, kNowhere);
  EXPECT_EQ(Start(kActionC, 1, 0, 3), 0u);
  // B's clip is whole here. The request fails because the action being left has an unreadable
  // clip.
  PlantU32(kActionA + 84, kNowhere);  // the current action's clip
  EXPECT_EQ(Start(kActionB, 1, 0, 3), 0u);
  EXPECT_TRUE(transitions_.empty());
  EXPECT_TRUE(evaluations_.empty());
  EXPECT_EQ(ReadU32(kState + 8), kActionA) << "the state is as it was";
}

// ---- The action list routines and the handle test --------------------------------------------

TEST_F(RequestTest, TransitionEntryWhoseFirstPointsToItselfFindsNothing) {
  // The node's key at +4 is B and would match, so the 0 shows that the self-reference is tested
  // before the key.
  PlantU32(kScratch, kScratch);
  EXPECT_EQ(animation::FindClipTransition(kActionA, kActionB), 0u) << "even with a matching key";
  PlantU32(kScratch, 0);
  // The word at +8 is the replacement action. The lookup returns the address of the node, and a
  // second call reads the replacement from it.
  PlantU32(kScratch + 8, kActionA);
  EXPECT_EQ(animation::FindClipTransition(kActionA, kActionB), kScratch);
  EXPECT_EQ(animation::GetTransitionReplacement(kScratch), kActionA);
}

TEST_F(RequestTest, CountedListAppendAndIndex) {
  constexpr uint32_t kOwner = 0x82650000;
  // The first node and the count are set to zero for an empty list. The word for the last node is
  // not planted, so the first append has to fill it.
  PlantU32(kOwner, 0);
  PlantU32(kOwner + 8, 0);
  const uint32_t nodes[3] = {0x82650100, 0x82650200, 0x82650300};
  for (uint32_t n : nodes) {
    // Each node starts with a stale link. Appending must clear it, or the last node would lead on
    // to 0xDEAD.
    PlantU32(n, 0xDEAD);
    animation::AppendListNode(kOwner, n);
  }
  EXPECT_EQ(ReadU32(kOwner), nodes[0]);
  EXPECT_EQ(ReadU32(kOwner + 4), nodes[2]);
  EXPECT_EQ(ReadU32(kOwner + 8), 3u);
  EXPECT_EQ(ReadU32(nodes[0]), nodes[1]);
  EXPECT_EQ(ReadU32(nodes[2]), 0u);
  EXPECT_EQ(animation::GetListNodeIndex(kOwner, nodes[0]), 0u);
  EXPECT_EQ(animation::GetListNodeIndex(kOwner, nodes[2]), 2u);
  // For a node that is not found the result equals the count, one past the last valid index, so a
  // caller has to compare it with the count before using it.
  EXPECT_EQ(animation::GetListNodeIndex(kOwner, 0x82650400), 3u) << "not in the list";
}

TEST_F(RequestTest, CameraSetNeedsAGameObjectWithAnObjectState) {
  PlantU32(kObject + 16, 0x1234);
  EXPECT_EQ(animation::kObjectHasCameraSet(kNode), 1u);
  PlantU32(kObject + 16, 0);
  EXPECT_EQ(animation::kObjectHasCameraSet(kNode), 0u);
  PlantU32(kNode, 1);
  // A small address is planted in place of the object. Following it would read next to address 0,
  // so the type has to be tested first.
  PlantU32(kNode + 4, 0x00000010);  // not read for a node of type 1
  EXPECT_EQ(animation::kObjectHasCameraSet(kNode), 0u);
}

// ---- The other names of these routines ----------------------------------------------------

TEST(ActionControlAliases, EachNameReachesItsAddress) {
  struct Alias {
    const char* name;
    uint32_t address;
    uint32_t expected;
  };
  // Several names can stand for one guest routine. The table compares addresses and calls nothing,
  // which is why this test needs no guest memory and no fixture.
  const Alias aliases[] = {
      {"GetClipData / GetControllerTrack", animation::kGetClipData.kAddress, 0x8213A0E8},
      {"SetClipData / SetControllerTrack", animation::kSetControllerTrack.kAddress, 0x8213A0F0},
      {"SetClipLoopCount / SetControllerByteA", animation::kSetClipLoopCount.kAddress, 0x8213A108},
      {"GetClipSpeed / GetStateRate", animation::kGetStateRate.kAddress, 0x8213A118},
      {"SetControllerByteB", animation::kSetControllerByteB.kAddress, 0x8213A120},
      {"GetClipWord / GetControllerWord116", animation::kGetControllerWord116.kAddress, 0x8213A128},
      {"GetFollowOnClip", animation::kGetFollowOnClip.kAddress, 0x8213A0F8},
      {"SetControllerFollowUp", animation::kSetControllerFollowUp.kAddress, 0x8213A100},
      {"IsClipBlocked", animation::kIsClipBlocked.kAddress, 0x8213A1C8},
      {"GetRecordWord1", animation::kGetRecordWord1.kAddress, 0x8213A148},
      {"GetClipDescriptor", animation::kGetClipDescriptor.kAddress, 0x8213BC50},
      {"FindAttachmentKey", animation::kFindAttachmentKey.kAddress, 0x821181D0},
      {"PoseSetHasCollision", animation::kPoseSetHasCollision.kAddress, 0x8213BB70},
      {"SwapPoseChannels", animation::kSwapPoseChannels.kAddress, 0x8213BB88},
      {"ApplyAnimationToNode", animation::kApplyAnimationToNode.kAddress, 0x82119BD8},
      {"SwitchObjectAnimation", animation::kSwitchObjectAnimation.kAddress, 0x8211D2F0},
      {"SeekAnimationFrame / SelectAnimationEntry", animation::kSeekAnimationFrame.kAddress, 0x8211D408},
      {"PlayerHasKeyedTable", animation::kPlayerHasKeyedTable.kAddress, 0x8211A460},
      {"PlayAnimation / StartObjectAnimation", animation::kPlayAnimation.kAddress, 0x8211CDD0},
      {"AnimationTimeStep / AdvanceAnimationFrame", animation::kAnimationTimeStep.kAddress, 0x82118DF0},
  };
  for (const Alias& a : aliases) EXPECT_EQ(a.address, a.expected) << a.name;
}

TEST_F(FrameTest, OtherNamesGiveTheSameAnswers) {
  // A recognisable value is planted so that the two names must agree on a real word and not on a
  // zero.
  PlantU32(kActionA + 116, 0x5151);
  EXPECT_EQ(animation::kGetClipWord(kActionA), animation::kGetActionMotionDescriptor(kActionA));
  EXPECT_EQ(animation::kGetClipData(kActionA), kClipA);
  EXPECT_EQ(animation::kGetClipSpeed(kActionA), animation::kGetActionFrameRate(kActionA));
  PlantU32(kState + 180, 1);
  EXPECT_EQ(animation::kPlayerHasKeyedTable(kNode), animation::kFrameHasExtraEntries(kNode));
  // The seek is checked by its effect: frame 12 lies within clip A's 100 frames, so it arrives
  // unclamped as 12.0.
  animation::kSeekAnimationFrame(kNode, 12);
  EXPECT_EQ(ReadFloat(kState + 140), 12.0f);
}

}  // namespace
