// The follow controllers: finding a controller from its owner's view slot, the kind test, the axis
// reader with its dead zones, the state writers, the set-up procedures, the variable binding of
// entries 631 to 635 and the node lists; hostile slots, indexes, counts and variables.
#include <bit>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "script/vectors/vectors_api.h"
#include "script_vectors_follow_fixture.h"

namespace tavo::test::script {
namespace {

namespace vectors = ::tavo::script::vectors;

// Plants words in memory, runs the follow-controller routines through the script evaluator or
// through their entries in the vectors API, and reads the results back from the same memory. The
// record a procedure works on is the one that word 116 of the owner's current block selects, at
// the motion table plus 684 bytes per slot, so PlantSlotIndex has to run before the call. Checks
// that nothing was written depend on the record or the storage being filled with a known pattern
// first. Where a routine has two entry names, one loop drives both against the same expectations.
// Calls that leave the routine land in the fixture's doubles and show up in log_.
constexpr uint32_t kWordsIndex = 620;
// The procedures' entries.
constexpr uint32_t kSetUpAt = 0x82272AE8;
constexpr uint32_t kSetFollowWordsAt = 0x82272DF8;
constexpr uint32_t kBindAt = 0x82272FA8;
constexpr uint32_t kSwitchAt = 0x82271620;
constexpr uint32_t kAddNodeAt = 0x82273190;
constexpr uint32_t kRemoveNodeAt = 0x82273228;
constexpr uint32_t kPartnerAt = 0x82273308;
// The addresses above are typed by hand; these two are held against the library's own at compile
// time, so a mismatch stops the build instead of calling a wrong entry.
static_assert(vectors::kProcSetMotionAimLock.kAddress == kSwitchAt);
static_assert(vectors::kProcInitViewMotionRecord.kAddress == kSetUpAt);

class FollowControllerTest : public FollowTest {};

// ---- Finding the controller

TEST_F(FollowControllerTest, TheOwnersViewSlotNamesItsRecordAndHostileSlotsNameNone) {
  struct Case {
    int32_t slot;
    bool found;
  };
  // The storage spans 0xAB0 bytes, which is 4 * 684, yet only slots 0 to 2 name controllers. Slot
  // 3 is the telling row: its address lies inside the storage, so only the slot check keeps it
  // out.
  const Case cases[] = {{0, true},   {1, true},           {2, true},           {3, false},
                        {-1, false}, {0x7FFFFFFF, false}, {-0x7FFFFFFF, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slot);
    // The whole storage is cleared for each case, since the previous slot's six words would
    // otherwise look like stray writes.
    PlantBytes(kMotionTable, std::vector<uint8_t>(kMotionStorageEnd - kMotionTable, 0));
    // Cleared so that the state record found here afterwards must come from this call.
    PlantU32(kCurrentStateWord, 0);
    PlantSlotIndex(c.slot);
    // Errors pile up over the loop, so each case compares against the count before its own call.
    const size_t errors_before = errors().size();
    // Six different values show which argument lands where; the offsets do not rise with the
    // argument order, the first going to 528 and the third to 524.
    EXPECT_EQ(CallProcedure(kWordsIndex, kSetFollowWordsAt,
                            {IntArg(1), IntArg(2), IntArg(3), IntArg(4), IntArg(5), IntArg(6)}),
              AfterArgs(6));
    EXPECT_EQ(ReadU32(kCurrentStateWord), kStateRecord);  // stored whatever the slot
    if (c.found) {
      const uint32_t r = Record(static_cast<uint32_t>(c.slot));
      EXPECT_EQ(ReadU32(r + 528), 1u);
      EXPECT_EQ(ReadU32(r + 536), 2u);
      EXPECT_EQ(ReadU32(r + 524), 3u);
      EXPECT_EQ(ReadU32(r + 508), 4u);
      EXPECT_EQ(ReadU32(r + 516), 5u);
      EXPECT_EQ(ReadU32(r + 512), 6u);
      EXPECT_EQ(errors().size(), errors_before);
    } else {
      // Nothing written anywhere in the storage, the fourth record's room included.
      for (uint32_t a = kMotionTable; a < kMotionStorageEnd; a += 4)
        ASSERT_EQ(ReadU32(a), 0u) << a;
      // An assertion rather than an expectation: back() on an empty list would be undefined.
      ASSERT_EQ(errors().size(), errors_before + 1);
      EXPECT_EQ(errors().back(), 93);
    }
  }
}

// Without a state record the lookup returns 0 before it touches the current state word, so the
// planted 0x1234 survives. This differs from a bad slot, where the word is stored first and the
// lookup fails afterwards.
TEST_F(FollowControllerTest, AnObjectWithoutStateRecordHasNoController) {
  PlantU32(kObject + 16, 0);
  PlantU32(kCurrentStateWord, 0x1234);
  EXPECT_EQ(vectors::LocateFollowController(kOwner), 0u);
  EXPECT_EQ(ReadU32(kCurrentStateWord), 0x1234u);
  EXPECT_EQ(vectors::LocateFollowController(0), 0u);
  // Putting the record back makes the same call succeed, which pins the earlier 0 on the missing
  // state record. Slot 2 gives 0x82C6C460 + 2 * 684 = 0x82C6C9B8.
  PlantU32(kObject + 16, kStateRecord);
  PlantSlotIndex(2);
  EXPECT_EQ(vectors::LocateFollowController(kOwner), Record(2));
}

// ---- The kind test

TEST_F(FollowControllerTest, KindTestFollowsTheActorsDescriptor) {
  constexpr uint32_t kActorDescriptor = 0x82962800;
  // The fields follow the chain the test walks: object +12 to the script slot, the slot's word to
  // the actor, actor +4 to the descriptor, descriptor +8 to the id.
  struct Case {
    uint32_t script_slot;  // object +12
    uint32_t actor;        // slot +0
    uint32_t descriptor;   // actor +4
    uint32_t id;           // descriptor +8
    uint32_t kind;
    uint32_t expected;
  };
  // The last three rows ask for kind 0 with an id of 0. A broken chain read as zeros would compare
  // equal there, so the expected 0 shows that a missing link is never a match.
  const Case cases[] = {
      {kHolderCell, kHolder, kActorDescriptor, 77, 77, 1},
      {kHolderCell, kHolder, kActorDescriptor, 77, 78, 0},
      {kHolderCell, kHolder, 0, 0, 0, 0},  // no descriptor: 0 whatever the id
      {kHolderCell, 0, 0, 0, 0, 0},        // no actor record
      {0, 0, 0, 0, 0, 0},                  // an object without a script
  };
  for (const Case& c : cases) {
    // Every link is planted again in each pass, because the later rows cut links that the earlier
    // ones need.
    PlantU32(kObject + 12, c.script_slot);
    PlantU32(kHolderCell, c.actor);
    PlantU32(kHolder + 4, c.descriptor);
    PlantU32(kActorDescriptor + 8, c.id);
    EXPECT_EQ(vectors::kIsObjectOfKind(kOwner, c.kind), c.expected);
    EXPECT_EQ(vectors::kHasCurrentStateId(kOwner, c.kind), c.expected);
  }
  EXPECT_EQ(vectors::kIsObjectOfKind(0, 0), 0u);
}

// ---- The axis reader

TEST_F(FollowControllerTest, AxesReadThroughTheirSlotsWithDeadZones) {
  const uint32_t r = Record(0);
  struct Case {
    int32_t a, b, c, d;
    uint32_t free_mode, c_off;
    int32_t stored_c;
    uint32_t a_on, b_on, c_on, d_on;
  };
  // Outside free mode the dead zone includes 25 in both directions: 25 and -25 are inactive, 26
  // and -26 active. The raw value is stored either way; only the flag changes. In free mode a C of
  // 1 or a D of -1 is already active. The switch-off word affects C alone, as D keeps its 99 in
  // the last row.
  const Case cases[] = {
      {25, -25, 25, -25, 0, 0, 25, 0, 0, 0, 0},
      {26, -26, 26, -26, 0, 0, 26, 1, 1, 1, 1},
      {-30, 30, 1, 0, 1, 0, 1, 1, 1, 1, 0},  // free mode: C and D active when non-zero
      {0, 0, 0, -1, 1, 0, 0, 0, 0, 0, 1},
      {0, 0, 99, 99, 0, 1, 0, 0, 0, 0, 1},  // C switched off: stored 0
  };
  for (const Case& c : cases) {
    PlantU32(kCells + 0, static_cast<uint32_t>(c.a));
    PlantU32(kCells + 4, static_cast<uint32_t>(c.b));
    PlantU32(kCells + 8, static_cast<uint32_t>(c.c));
    PlantU32(kCells + 12, static_cast<uint32_t>(c.d));
    // The record's first four words hold addresses of variables, not values, in the order A, B, C,
    // D. The result words lie in another order, C, D, B, A, so a reader that copied straight
    // across would fail.
    for (uint32_t i = 0; i < 4; ++i)
      PlantU32(r + 4 * i, kCells + 4 * i);
    PlantU32(r + 544, c.free_mode);
    PlantU32(r + 596, c.c_off);
    for (auto read : {vectors::kReadFollowAxes, vectors::kReadAimInputs}) {
      // The eight result words take 32 bytes and one more word reaches the parameter block.
      // Filling them with 0xEE before each entry makes a flag that was left unwritten read as
      // 0xEEEEEEEE instead of as a leftover 0 or 1.
      PlantBytes(kInputC, std::vector<uint8_t>(36, 0xEE));
      read(r);
      EXPECT_EQ(static_cast<int32_t>(ReadU32(kInputA)), c.a);
      EXPECT_EQ(static_cast<int32_t>(ReadU32(kInputB)), c.b);
      EXPECT_EQ(static_cast<int32_t>(ReadU32(kInputC)), c.stored_c);
      EXPECT_EQ(static_cast<int32_t>(ReadU32(kInputD)), c.d);
      EXPECT_EQ(ReadU32(kInputAActive), c.a_on);
      EXPECT_EQ(ReadU32(kInputBActive), c.b_on);
      EXPECT_EQ(ReadU32(kInputCActive), c.c_on);
      EXPECT_EQ(ReadU32(kInputDActive), c.d_on);
    }
  }
}

TEST_F(FollowControllerTest, AxisSlotsNoVariableWasBoundToReadZero) {
  const uint32_t r = Record(1);
  // An address of 0 marks a slot without a variable. Only B is bound here, and its -40 lies beyond
  // the dead zone, so one call shows both the bound and the unbound path.
  PlantBytes(r, std::vector<uint8_t>(16, 0));
  PlantU32(r + 4, kCells);
  PlantU32(kCells, static_cast<uint32_t>(-40));
  PlantU32(r + 544, 0);
  PlantU32(r + 596, 0);
  PlantBytes(kInputC, std::vector<uint8_t>(36, 0xEE));
  vectors::kReadFollowAxes(r);
  // The 0 has to be stored, not skipped, or the 0xEE pattern would still be there.
  EXPECT_EQ(ReadU32(kInputA), 0u);
  EXPECT_EQ(static_cast<int32_t>(ReadU32(kInputB)), -40);
  EXPECT_EQ(ReadU32(kInputC), 0u);
  EXPECT_EQ(ReadU32(kInputD), 0u);
  EXPECT_EQ(ReadU32(kInputAActive), 0u);
  EXPECT_EQ(ReadU32(kInputBActive), 1u);
}

// ---- The state writers

TEST_F(FollowControllerTest, StateVectorsNeedSetOneTheFlagAnyNonZeroSet) {
  constexpr uint32_t kVectors = 0x82962400;
  for (auto set_vectors : {vectors::kSetFollowStateVectors, vectors::kSetStateVectorsAndFlag4000}) {
    // The values are signalling NaNs, so a copy that passes through floating-point arithmetic or a
    // conversion may set the quiet bit and turn 0x7FA00001 into 0x7FE00001. Comparing words
    // catches that, and a float comparison would fail even for equal NaNs.
    for (uint32_t i = 0; i < 6; ++i)
      PlantU32(kVectors + 4 * i, 0x7FA00001 + i);  // NaN payloads
    PlantBytes(kStateRecord + 64, std::vector<uint8_t>(24, 0));
    // Bit 0 is set beforehand to show that the flag update changes only 0x4000: 0x0001 becomes
    // 0x4001 and later returns to 0x0001.
    for (uint32_t block : {kCurrentBlock, kInitialBlock, kSavedBlock})
      PlantU16(block + 114, 0x0001);
    // A third argument of 2 sets the flag in all three blocks but leaves the vectors alone; only
    // the value 1 copies them as well.
    set_vectors(kStateRecord, 0, 2, kVectors, kVectors + 12);
    for (uint32_t i = 0; i < 6; ++i)
      EXPECT_EQ(ReadU32(kStateRecord + 64 + 4 * i), 0u);
    for (uint32_t block : {kCurrentBlock, kInitialBlock, kSavedBlock}) {
      EXPECT_EQ(ReadU16(block + 114), 0x4001);
    }
    // The first vector goes to +64 and the second to +76, so the six words are read as one run.
    set_vectors(kStateRecord, 0, 1, kVectors, kVectors + 12);
    for (uint32_t i = 0; i < 6; ++i)
      EXPECT_EQ(ReadU32(kStateRecord + 64 + 4 * i), 0x7FA00001 + i);
    // With 0 the flag is cleared again, in the saved and initial blocks as well as in the current
    // one.
    set_vectors(kStateRecord, 0, 0, kVectors, kVectors + 12);
    for (uint32_t block : {kCurrentBlock, kInitialBlock, kSavedBlock}) {
      EXPECT_EQ(ReadU16(block + 114), 0x0001);
    }
  }
}

TEST_F(FollowControllerTest, FollowTargetGoesIntoTheThreeBlocksThenTheTrailResets) {
  for (auto set_target : {vectors::kSetFollowTarget, vectors::kSetPivotReferenceAll}) {
    log_.clear();
    set_target(kStateRecord, kFollowed);
    for (uint32_t block : {kCurrentBlock, kInitialBlock, kSavedBlock}) {
      EXPECT_EQ(ReadU32(block + 104), kFollowed);
    }
    // The whole log is compared, so the trail reset must run exactly once for the state record and
    // not once for each block.
    EXPECT_EQ(log_, (CallLog{"trail " + N(kStateRecord)}));
  }
  EXPECT_EQ(vectors::kGetNodeGameObject(kFollowed), kFollowedObject);
}

TEST_F(FollowControllerTest, ProjectionEntryForwardsItsArguments) {
  RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t)>(
      kProjectPointAddress,
      [](uint32_t out, uint32_t point, uint32_t view) { return out + 2 * point + 3 * view; });
  // The double weights its arguments 1, 2 and 3, so an exchange changes the sum: the right order
  // gives 1 + 20 + 300 = 321, while swapping the first two would give 10 + 2 + 300 = 312.
  EXPECT_EQ(vectors::kProjectPointToViewEntry(1, 10, 100), 1u + 20 + 300);
}

// ---- The set-up

class FollowSetUpTest : public FollowTest {
 protected:
  static constexpr uint32_t kSetUpIndex = 610;
  static constexpr uint32_t kSecond = 0x82963000;
  static constexpr uint32_t kSecondObject = 0x82963100;
  static constexpr uint32_t kSecondDescriptor = 0x82963200;
  static constexpr uint32_t kMotionCell = 0x82963300;
  static constexpr uint32_t kMotionRecord = 0x82963400;

  void SetUp() override {
    FollowTest::SetUp();
    PlantObject(kSecond, kSecondObject, kSecondDescriptor);
    // The motion record is reached in two steps, object +8 to a cell and the cell to the record;
    // either link can be 0, and a later test cuts each in turn.
    PlantU32(kFollowedObject + 8, kMotionCell);
    PlantU32(kMotionCell, kMotionRecord);
    // Each image constant gets a value of its own, so a float found in the record names the
    // constant it was loaded from.
    PlantFloat(0x8200F3F4, 3.5f);
    PlantFloat(0x8200FC0C, 4.5f);
    PlantFloat(0x82009390, 11.0f);
    PlantFloat(0x82015210, 12.0f);
    PlantFloat(0x820093C0, 13.0f);
    PlantFloat(0x82005DA4, 14.0f);
    PlantFloat(0x82005D9C, 21.0f);  // the parameter block's first value (transition not 2)
  }

  // This overload runs the set-up procedure, while the one without arguments is the test
  // framework's hook. The arguments are the object to follow, a second object and three integers
  // that go into the record.
  uint32_t SetUp(uint32_t followed_object) {
    return CallProcedure(
        kSetUpIndex, kSetUpAt,
        {ObjectArg(followed_object), ObjectArg(kSecondObject), IntArg(7), IntArg(8), IntArg(9)});
  }
};

TEST_F(FollowSetUpTest, FillsTheTargetsControllerForEachSlot) {
  for (uint32_t slot = 0; slot < 3; ++slot) {
    // Transition bytes 0 and 1 choose different values for three fields of the record: the word at
    // 636 and the floats at 676 and 680.
    for (uint8_t transition : {0, 1}) {
      SCOPED_TRACE(slot * 10 + transition);
      const uint32_t r = Record(slot);
      // With a 0xCD background, each zero checked below must have been written by the set-up.
      PlantBytes(r, std::vector<uint8_t>(kMotionRecordSize, 0xCD));
      PlantSlotIndex(static_cast<int32_t>(slot));
      PlantU8(kTransitionByte, transition);
      // Zeroed so that the 21.0 expected later proves that the set-up also fills the parameter
      // block.
      PlantFloat(kParams, 0.0f);
      log_.clear();
      EXPECT_EQ(SetUp(kFollowedObject), AfterArgs(5));
      EXPECT_EQ(ReadU32(r + 156), kStateRecord);
      EXPECT_EQ(ReadU32(r + 100), kOwner);
      EXPECT_EQ(ReadU32(r + 436), kOwnerGlobal + 52);
      EXPECT_EQ(ReadU32(r + 104), kFollowed);
      EXPECT_EQ(ReadU32(r + 108), kSecond);
      EXPECT_EQ(ReadU32(r + 632), 7u);
      EXPECT_EQ(ReadU32(r + 544), 8u);
      EXPECT_EQ(ReadU32(r + 604), 9u);
      // The record keeps the address of the position inside the global transform, not a copy of
      // it. Later readers follow that address.
      EXPECT_EQ(ReadU32(r + 164), kFollowedGlobal + 52);
      EXPECT_EQ(ReadU32(r + 168), kMotionRecord + 60);
      for (uint32_t offset : {176u, 472u, 368u, 364u, 384u})
        EXPECT_EQ(ReadFloat(r + offset), 0.0f);
      EXPECT_EQ(ReadU32(r + 656), 0u);
      EXPECT_EQ(ReadU32(r + 664), 0u);
      // A count of 0 empties the node list, whatever the fill pattern left in its entries.
      EXPECT_EQ(ReadU16(r + 148), 0u);
      EXPECT_EQ(ReadFloat(r + 172), 3.5f);
      EXPECT_EQ(ReadFloat(r + 180), 4.5f);
      // Each slot has an area 112 bytes long: slot 2 gets 0x82C06314 + 224 = 0x82C063F4.
      EXPECT_EQ(ReadU32(r + 152), 0x82C06314 + 112 * slot);
      // The word holds the slot number counted from 1, except that transition 1 stores 0.
      EXPECT_EQ(ReadU32(r + 636), transition == 1 ? 0 : slot + 1);
      EXPECT_EQ(ReadFloat(r + 676), transition == 1 ? 11.0f : 13.0f);
      EXPECT_EQ(ReadFloat(r + 680), transition == 1 ? 12.0f : 14.0f);
      EXPECT_EQ(ReadFloat(kParams), 21.0f);  // the parameter block filled
      EXPECT_EQ(log_, (CallLog{"reset " + N(r)}));
    }
  }
}

TEST_F(FollowSetUpTest, AFollowedObjectWithoutMotionRecordGetsAZeroedVector) {
  const uint32_t r = Record(0);
  PlantBytes(r, std::vector<uint8_t>(kMotionRecordSize, 0));
  // Here the link from the object to the cell is cut; further down the cell exists but holds no
  // record. Both count as having no motion record.
  PlantU32(kFollowedObject + 8, 0);
  // No earlier set-up gave the controller a vector: it gets storage of its own, zeroed.
  EXPECT_EQ(SetUp(kFollowedObject), AfterArgs(5));
  const uint32_t own = ReadU32(r + 168);
  EXPECT_NE(own, 0u);
  EXPECT_EQ(ReadFloat(own), 0.0f);
  EXPECT_EQ(ReadFloat(own + 8), 0.0f);
  // An address kept from an earlier set-up is zeroed where it points.
  constexpr uint32_t kKept = 0x82963800;
  // Non-zero components let the test see the kept vector being cleared in place, while the address
  // at +168 stays the same.
  PlantVector(kKept, 1.0f, 2.0f, 3.0f);
  PlantU32(r + 168, kKept);
  PlantU32(kFollowedObject + 8, kMotionCell);
  PlantU32(kMotionCell, 0);
  SetUp(kFollowedObject);
  EXPECT_EQ(ReadU32(r + 168), kKept);
  for (uint32_t i = 0; i < 3; ++i)
    EXPECT_EQ(ReadFloat(kKept + 4 * i), 0.0f);
}

TEST_F(FollowSetUpTest, NodesWithoutGlobalTransformGiveNoPositionAddress) {
  const uint32_t r = Record(0);
  PlantBytes(r, std::vector<uint8_t>(kMotionRecordSize, 0));
  // A node's word 36 addresses its global transform. Without one the set-up must store 0 and not 0
  // + 52, because the readers recognise a missing position by the address being 0.
  PlantU32(kFollowed + 36, 0);
  PlantU32(kOwner + 36, 0);
  EXPECT_EQ(SetUp(kFollowedObject), AfterArgs(5));
  EXPECT_EQ(ReadU32(r + 104), kFollowed);
  EXPECT_EQ(ReadU32(r + 164), 0u);
  EXPECT_EQ(ReadU32(r + 436), 0u);
  // The readers of the addresses take them as no position: the orbit point is the origin and
  // no trace runs.
  constexpr uint32_t kOut = 0x82963900;
  PlantVector(kOut, 5.0f, 5.0f, 5.0f);
  log_.clear();
  vectors::kComputeOrbitPoint(kOut, r);
  vectors::kTraceFromFollowTarget(r);
  EXPECT_EQ(ReadFloat(kOut), 0.0f);
  EXPECT_EQ(ReadFloat(kOut + 4), 0.0f);
  EXPECT_TRUE(log_.empty());
}

TEST_F(FollowSetUpTest, NoObjectToFollowChangesNothing) {
  const uint32_t r = Record(0);
  PlantBytes(r, std::vector<uint8_t>(kMotionRecordSize, 0xCD));
  // The five arguments are still consumed when there is nothing to follow, so the script goes on
  // at the right node.
  EXPECT_EQ(SetUp(0), AfterArgs(5));
  for (uint32_t a = r; a < r + kMotionRecordSize; a += 4)
    ASSERT_EQ(ReadU32(a), 0xCDCDCDCDu);
  EXPECT_TRUE(log_.empty());
}

TEST_F(FollowSetUpTest, SwitchStoresTheWordAndItsValue) {
  PlantFloat(0x82009198, 0.25f);
  PlantFloat(0x820151D8, 0.75f);
  {
    // Zero selects the value planted at 0x820151D8 and any other word the one at 0x82009198. The
    // word itself is stored whole: -1 stays 0xFFFFFFFF and is not reduced to 1.
    EXPECT_EQ(CallProcedure(611, kSwitchAt, {IntArg(0)}), AfterArgs(1));
    EXPECT_EQ(ReadU32(0x82B3CB64), 0u);
    EXPECT_EQ(ReadFloat(0x8283CC34), 0.75f);
    CallProcedure(611, kSwitchAt, {IntArg(-1)});
    EXPECT_EQ(ReadU32(0x82B3CB64), 0xFFFFFFFFu);
    EXPECT_EQ(ReadFloat(0x8283CC34), 0.25f);
  }
}

// ---- The variable binding (entries 631 to 635)

class FollowBindTest : public FollowTest {
 protected:
  static constexpr uint32_t kBlock = 0x82964000;
  static constexpr uint32_t kModelCell = 0x82964010;
  static constexpr uint32_t kModel = 0x82964020;
  static constexpr uint32_t kDescriptors = 0x82964040;
  static constexpr uint32_t kStorage = 0x82964100;
  static constexpr uint32_t kStorageSize = 64;

  void SetUp() override {
    FollowTest::SetUp();
    // The binding walks from the actor record at +12 to the variable block. The block leads to the
    // model through a cell and to the storage at +8; the model supplies the descriptors, the
    // storage size and the variable count.
    PlantU32(kHolder + 12, kBlock);
    PlantU32(kBlock, kModelCell);
    PlantU32(kBlock + 8, kStorage);
    PlantU32(kModelCell, kModel);
    PlantU32(kModel + 4, kDescriptors);
    PlantU32(kModel + 8, kStorageSize);
    PlantU8(kModel + 12, 4);
    // Variables 0 to 3: words at 0, 16 and 32; a byte at the storage's last byte.
    PlantDescriptor(0, 0, 5);
    PlantDescriptor(1, 16, 5);
    PlantDescriptor(2, 32, 8);
    PlantDescriptor(3, kStorageSize - 1, 0);
    LiveVariables(kBlock, kStorage, kStorageSize);
    PlantBytes(Record(0), std::vector<uint8_t>(100, 0));
  }
  // A descriptor takes 16 bytes, of which the first two words matter here: the offset into the
  // storage and the type.
  void PlantDescriptor(uint32_t n, uint32_t offset, uint32_t type) {
    PlantU32(kDescriptors + 16 * n, offset);
    PlantU32(kDescriptors + 16 * n + 4, type);
  }
  // Binds through the entry at the index: a slot number, then the variable node.
  uint32_t Bind(uint32_t index, int32_t slot_number, uint8_t variable) {
    // The same address is installed at whichever index the test names, so the index alone tells
    // the procedure which group of slots it serves.
    PlantSlot(kProcedureTable, 8, index, kBindAt, 0);
    ScriptNodes nodes;
    nodes.Add(kTypeCallProcedure, index, 0);
    nodes.Add(kTypeInteger, static_cast<uint32_t>(slot_number), 1);
    nodes.Add(kTypeInteger, variable, 1);
    nodes.Add(kTypeEnd, 0, 0);
    PlantScript(kNodes, nodes);
    return Evaluate(kCallNode);
  }
};

TEST_F(FollowBindTest, EachEntryBindsItsGroupOfSlots) {
  struct Case {
    uint32_t index;
    int32_t slot_number;
    int32_t slot;  // -1: nothing bound
  };
  // Each entry owns five slots, but the groups do not follow the index order: 631 starts at 0, 632
  // at 5, 633 at 20, 634 at 10 and 635 at 15. Entry 632 with number 3 therefore binds 5 + 3 = 8.
  // Number 5 lies past a group, and 630 and 636 lie outside the range.
  const Case cases[] = {
      {631, 0, 0},  {631, 4, 4},  {632, 0, 5},  {632, 3, 8},   {633, 1, 21}, {633, 4, 24},
      {634, 0, 10}, {634, 2, 12}, {635, 4, 19}, {631, 260, 4},  // 260: the low byte, 4
      {631, 5, -1}, {636, 0, -1}, {630, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index * 1000 + static_cast<uint32_t>(c.slot_number));
    PlantBytes(Record(0), std::vector<uint8_t>(100, 0));
    EXPECT_EQ(Bind(c.index, c.slot_number, 1), AfterArgs(2));
    // All 25 slots are read, so a binding that also reached a neighbour would fail.
    for (uint32_t s = 0; s < 25; ++s) {
      const uint32_t expected = static_cast<int32_t>(s) == c.slot ? kStorage + 16 : 0;
      EXPECT_EQ(ReadU32(Record(0) + 4 * s), expected) << s;
    }
  }
  // A slot number or an entry out of range is ignored without a report, unlike a variable that
  // cannot be bound.
  EXPECT_TRUE(errors().empty());
}

TEST_F(FollowBindTest, AVariableTheModelDoesNotDescribeBindsNothing) {
  struct Case {
    uint32_t index;
    int32_t slot_number;
    uint8_t variable;
    uint32_t slot;
    bool bound;
  };
  // What decides is whether the slot's value still fits in the 64 bytes of storage. Variable 3
  // starts at 63: a byte ends at 64 and binds, a word would end at 67 and does not.
  const Case cases[] = {
      {631, 0, 4, 0, false},                           // past the model's four variables
      {631, 0, 200, 0, false}, {635, 4, 3, 19, true},  // a byte slot takes the storage's last byte
      {631, 1, 3, 1, false},                           // a word slot does not
      {633, 1, 2, 21, true},                           // a vector at 32 leaves 32 bytes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.variable * 100 + c.slot);
    PlantBytes(Record(0), std::vector<uint8_t>(100, 0));
    const size_t errors_before = errors().size();
    EXPECT_EQ(Bind(c.index, c.slot_number, c.variable), AfterArgs(2));
    // The mask keeps the test's own read inside the four descriptors for variables 4 and 200. The
    // offset it gives counts only when the case binds.
    const uint32_t offset = ReadU32(kDescriptors + 16 * (c.variable & 3));
    EXPECT_EQ(ReadU32(Record(0) + 4 * c.slot), c.bound ? kStorage + offset : 0u);
    EXPECT_EQ(errors().size(), errors_before + (c.bound ? 0 : 1));
  }
}

TEST_F(FollowBindTest, ATargetWithoutControllerBindsNothing) {
  // 0x10000 has a low half of 0, so it would pass for slot 0 if the index were cut to 16 bits
  // before the check.
  for (const int32_t slot : {3, -1, 0x10000}) {
    SCOPED_TRACE(slot);
    PlantBytes(kMotionTable, std::vector<uint8_t>(kMotionStorageEnd - kMotionTable, 0));
    PlantSlotIndex(slot);
    const size_t errors_before = errors().size();
    EXPECT_EQ(Bind(631, 1, 1), AfterArgs(2));
    for (uint32_t a = kMotionTable; a < kMotionStorageEnd; a += 4)
      ASSERT_EQ(ReadU32(a), 0u) << a;
    ASSERT_EQ(errors().size(), errors_before + 1);
    EXPECT_EQ(errors().back(), 93);
  }
}

// ---- The node lists

class FollowListTest : public FollowTest {
 protected:
  static constexpr uint32_t kAdd = 640;
  static constexpr uint32_t kRemove = 641;
  static constexpr uint32_t kPartner = 642;
  // The nodes lie 0x200 apart, which leaves room for each one's object at +0x100 and its
  // descriptor at +0x180.
  static constexpr uint32_t kNode[5] = {0x82965000, 0x82965200, 0x82965400, 0x82965600, 0x82965800};
  static constexpr uint32_t Object(int i) { return kNode[i] + 0x100; }

  void SetUp() override {
    FollowTest::SetUp();
    for (int i = 0; i < 5; ++i)
      PlantObject(kNode[i], Object(i), kNode[i] + 0x180);
    PlantBytes(Record(0), std::vector<uint8_t>(kMotionRecordSize, 0));
  }
  void Add(int i) {
    EXPECT_EQ(CallProcedure(kAdd, kAddNodeAt, {ObjectArg(Object(i))}), AfterArgs(1));
  }
  void Remove(int i) {
    EXPECT_EQ(CallProcedure(kRemove, kRemoveNodeAt, {ObjectArg(Object(i))}), AfterArgs(1));
  }
  void Partner(int i, int32_t entry) {
    EXPECT_EQ(CallProcedure(kPartner, kPartnerAt, {ObjectArg(Object(i)), IntArg(entry)}),
              AfterArgs(2));
  }
  // The record holds four nodes at 116, four partners at 132 and a 16-bit count at 148, with no
  // gap between them, so an index of 4 in one list already addresses the next field.
  std::vector<uint32_t> Words(uint32_t offset, uint32_t n) const {
    std::vector<uint32_t> words;
    for (uint32_t i = 0; i < n; ++i)
      words.push_back(ReadU32(Record(0) + offset + 4 * i));
    return words;
  }
  uint16_t Count() const { return ReadU16(Record(0) + 148); }
};

TEST_F(FollowListTest, AddsKeepTheFirstFour) {
  for (int i = 0; i < 5; ++i)
    Add(i);
  EXPECT_EQ(Count(), 4);
  EXPECT_EQ(Words(116, 4), (std::vector<uint32_t>{kNode[0], kNode[1], kNode[2], kNode[3]}));
  // A fifth node would have gone to 116 + 4 * 4 = 132, which is the first partner.
  EXPECT_EQ(ReadU32(Record(0) + 132), 0u);
}

TEST_F(FollowListTest, RemovalClosesTheGapWithThePartners) {
  for (int i = 0; i < 4; ++i)
    Add(i);
  // Partners are given in reverse, entry 0 getting node 4 and entry 3 node 1, so a shift that
  // moved only one list would show.
  for (int i = 0; i < 4; ++i)
    Partner(4 - i, i);
  Partner(0, 4);  // past the count: ignored
  Partner(0, -1);
  EXPECT_EQ(Words(132, 4), (std::vector<uint32_t>{kNode[4], kNode[3], kNode[2], kNode[1]}));
  // Removing entry 1 moves entries 2 and 3 down in both lists. The last place keeps its old value,
  // giving 0, 2, 3, 3; only the count says which entries are in use.
  Remove(1);
  EXPECT_EQ(Count(), 3);
  EXPECT_EQ(Words(116, 4), (std::vector<uint32_t>{kNode[0], kNode[2], kNode[3], kNode[3]}));
  EXPECT_EQ(Words(132, 4), (std::vector<uint32_t>{kNode[4], kNode[2], kNode[1], kNode[1]}));
  Remove(3);  // the last entry: only the count drops
  EXPECT_EQ(Count(), 2);
  EXPECT_EQ(Words(116, 3), (std::vector<uint32_t>{kNode[0], kNode[2], kNode[3]}));
  Remove(4);  // not in the list
  EXPECT_EQ(Count(), 2);
}

TEST_F(FollowListTest, ANodeAddedTwiceLeavesOnceARemove) {
  Add(2);
  Add(1);
  Add(2);
  // The list holds 2, 1, 2 at this point. The removal stops at the first match, so 1, 2 remains.
  Remove(2);
  EXPECT_EQ(Count(), 2);
  EXPECT_EQ(Words(116, 2), (std::vector<uint32_t>{kNode[1], kNode[2]}));
}

TEST_F(FollowListTest, AnOwnerWithoutControllerChangesNoList) {
  PlantBytes(kMotionTable, std::vector<uint8_t>(kMotionStorageEnd - kMotionTable, 0));
  PlantSlotIndex(3);
  const size_t errors_before = errors().size();
  Add(0);
  Partner(0, 0);
  Remove(0);
  for (uint32_t a = kMotionTable; a < kMotionStorageEnd; a += 4)
    ASSERT_EQ(ReadU32(a), 0u) << a;
  // One report for each of the three calls, as each of them looks up the controller anew.
  EXPECT_EQ(errors().size(), errors_before + 3);
}

TEST_F(FollowListTest, AHostileCountNeverReachesPastTheLists) {
  // 5 is just past the four entries and 0x7FFF far past them; 0x8000 and 0xFFFF are negative as
  // signed 16-bit values.
  for (const uint16_t count : {uint16_t{5}, uint16_t{0x7FFF}, uint16_t{0x8000}, uint16_t{0xFFFF}}) {
    SCOPED_TRACE(count);
    PlantBytes(Record(0), std::vector<uint8_t>(kMotionRecordSize, 0));
    PlantU32(Record(0) + 116, kNode[0]);
    PlantU16(Record(0) + 148, count);
    PlantU32(Record(0) + 152, 0xABCDEF01);
    Add(1);
    // Entry 100 is below a count of 0x7FFF, so comparing with the count alone would let it through
    // to 132 + 400 = 532. Entry 4 would land on the count itself at 148.
    Partner(2, 100);
    Partner(2, 4);
    Remove(0);
    // The count only lowered by the remove of entry 0 (a negative count: nothing in use), the
    // record's words after the lists untouched, the lists only shifted inside.
    const bool positive = count < 0x8000;
    // A count of 5 drops to 4 once node 0 is found and removed. With a negative count no entry is
    // searched, so it stays as planted.
    EXPECT_EQ(Count(), positive ? count - 1 : count);
    EXPECT_EQ(ReadU16(Record(0) + 150), 0u);
    EXPECT_EQ(ReadU32(Record(0) + 152), 0xABCDEF01u);
    for (uint32_t a = Record(0) + 156; a < Record(0) + kMotionRecordSize; a += 4) {
      ASSERT_EQ(ReadU32(a), 0u) << a;
    }
    for (uint32_t i = 0; i < 4; ++i)
      EXPECT_NE(ReadU32(Record(0) + 132 + 4 * i), kNode[2]);
  }
}

}  // namespace
}  // namespace tavo::test::script
