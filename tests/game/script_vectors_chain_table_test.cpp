// The chain table: lookups and allocation, the states' entry actions, the module reset, the
// closest approach of two segments, the event ring and its gate, point insertion and removal,
// cutting a loop, wrapping every segment, the segment trace and the parameter built-ins. Each
// routine is reached by its entry and, where it has one, by its other name.
#include <bit>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "script/vectors/vectors_api.h"
#include "script_builtins_call_fixture.h"

namespace tavo::test::script {
namespace {

namespace vec = tavo::script::vectors;

// Base of eight records of kStride bytes. In each, 100 points of 52 bytes fill +52 to +5251, and
// the update interval, tick and state times follow from +5256 on.
constexpr uint32_t kTable = 0x82C73CA0;
constexpr uint32_t kStride = 5304;
// The ring holds 1000 entries of 28 bytes, 28000 in all, so it ends exactly where kTable begins.
// An entry written past number 999 would land in slot 0's record.
constexpr uint32_t kRing = 0x82C6CF40;
constexpr uint32_t kRingIndex = 0x82C6CF20;
constexpr uint32_t kRingSpare = 0x82C6CF22;
constexpr uint32_t kLogAll = 0x82C6CF10;
// The gate word. It becomes 1 once an event of kind 100, 103 or 106 passes, and from then on the
// other kinds are recorded too; kLogAll lets them through without it.
constexpr uint32_t kLogActive = 0x82C6CF14;
constexpr uint32_t kEffectParams = 0x82C7E260;
constexpr uint32_t kFallback = 0x82C7E270;
constexpr uint32_t kEffectScale = 0x82C6CF18;
constexpr uint32_t kEffectId = 0x82C6CF1C;
// A distance, or -1 when there is no result, followed at +4 by the point midway between the two
// segments.
constexpr uint32_t kGap = 0x82B3CB54;
constexpr uint32_t kLoopDirections = 0x82B3CB3C;
constexpr uint32_t kClock = 0x82C0628C;
// Tick value that marks an entry as unused. Each recorded event also puts it into the entry after
// its own, so a reader can tell where the newest events stop.
constexpr uint32_t kEndMark = 30000000;
constexpr uint32_t kVectors = 0x82946000;  // vectors the tests hand to the routines

constexpr uint32_t Slot(uint32_t n) {
  return kTable + kStride * n;
}
// A point holds its position at +0, the axis of its bend at +12, the offset at +24 and a further
// copy of the position at +36. The index is not checked: Point(chain, 101) is already the first
// byte of the next record.
constexpr uint32_t Point(uint32_t chain, uint32_t i) {
  return chain + 52 + 52 * i;
}
// An entry holds the group (the chain's slot number) at +0, kind at +4, tick at +8, one byte at
// +12 and three words at +16.
constexpr uint32_t Entry(uint32_t k) {
  return kRing + 28 * k;
}
// Ring words are compared as raw bits, so a float's expected value is given by its bit pattern.
uint32_t W(float f) {
  return std::bit_cast<uint32_t>(f);
}

struct P3 {
  float x, y, z;
};

// Plants an empty table and replaces the effect and segment wrapping routines with doubles that
// write to log_, so a test can check both the memory a routine leaves behind and the calls it
// makes, in order.
class ChainTableTest : public BuiltinCallTest {
 protected:
  void SetUp() override {
    BuiltinCallTest::SetUp();
    PlantFloat(0x82005388, 1.0f);
    PlantFloat(0x8200538C, 2.0f);
    PlantFloat(0x820056A8, 0.5f);
    PlantFloat(0x82005DBC, -1.0f);
    PlantFloat(0x82009390, 1.5f);
    PlantFloat(0x82009990, 0.25f);
    PlantDouble(0x820151B0, 0.5);
    PlantU32(kClock, 4321);
    // A free slot has 0xFF in its first byte and 0 as its owner. Both are needed: allocation goes
    // by the owner word, the search by source goes by the byte.
    for (uint32_t n = 0; n < 8; ++n) {
      PlantU8(Slot(n), 0xFF);
      PlantU32(Slot(n) + 4, 0);
    }
    // Three different words, so that the fourth value of a logged effect shows which one the
    // chain's byte at +29 picked: 1 gives 0x22, logged as 34, and 2 gives 0x33, logged as 51.
    PlantU32(kEffectParams, 0x11);
    PlantU32(kEffectParams + 4, 0x22);
    PlantU32(kEffectParams + 8, 0x33);
    RegisterDouble<void(int32_t, uint32_t, uint32_t, int32_t, float)>(
        0x821949C0, [this](int32_t id, uint32_t position, uint32_t direction, int32_t extra,
                           float scale) {
          Add("effect " + N(id) + " " + V(position) + " " + V(direction) + " " + N(extra) + " " +
              F(scale));
        });
    // Stands at the address of kUpdatePathSegment, so the loop over the segments can be tested by
    // its indices alone. The hook runs after the index is logged and may change the chain in the
    // middle of the loop.
    RegisterDouble<void(uint32_t, uint16_t)>(0x8226EE18, [this](uint32_t chain, uint16_t i) {
      Add("wrap " + N(i));
      if (on_wrap_) on_wrap_(chain);
    });
  }

  // Expected strings carry six characters for each number, sign included: 1.0000, 10.000, -1.000.
  // Where the sign of a zero or the exact bits matter, the tests read words instead.
  std::string V(uint32_t at) const {
    return F(ReadFloat(at)) + "," + F(ReadFloat(at + 4)) + "," + F(ReadFloat(at + 8));
  }
  void PlantP(uint32_t at, P3 p) { PlantVector(at, p.x, p.y, p.z); }
  // A chain in slot n of the owner with these point positions.
  uint32_t PlantChain(uint32_t n, uint32_t owner, const std::vector<P3>& points) {
    // Writes only the fields below. When a test plants the same slot again, everything else in the
    // record keeps what the previous case left there.
    const uint32_t chain = Slot(n);
    PlantU8(chain, static_cast<uint8_t>(n));
    PlantU32(chain + 4, owner);
    PlantU8(chain + 28, static_cast<uint8_t>(points.size()));
    PlantU8(chain + 29, 1);
    for (uint32_t i = 0; i < points.size(); ++i) PlantP(Point(chain, i), points[i]);
    return chain;
  }
  // Point i of the chain at position (i, 10 i, 100 i).
  uint32_t PlantCountedChain(uint32_t n, uint32_t count) {
    // Neighbours lie about 100.5 apart, far from counting as close, and x equals the index, so one
    // float is enough to tell which point ended up in a slot. All the points lie on one straight
    // line.
    std::vector<P3> points;
    for (uint32_t i = 0; i < count; ++i)
      points.push_back({float(i), 10.0f * float(i), 100.0f * float(i)});
    return PlantChain(n, kOwner, points);
  }
  // The payload is kept as words because its meaning depends on the kind: a vector for most kinds,
  // a single float with two untouched words for 105.
  struct Event {
    uint8_t group;
    uint32_t kind, tick;
    uint8_t byte;
    uint32_t w0, w1, w2;
    bool operator==(const Event&) const = default;
  };
  Event ReadEvent(uint32_t k) const {
    const uint32_t e = Entry(k);
    return {ReadU8(e),          ReadU32(e + 4),  ReadU32(e + 8), ReadU8(e + 12),
            ReadU32(e + 16), ReadU32(e + 20), ReadU32(e + 24)};
  }

  // Extra work for the wrap double, given the chain's address; empty unless a test sets it.
  std::function<void(uint32_t)> on_wrap_;
};

// The other names reach the same entries.
static_assert(vec::kFindPathByOwner.kAddress == 0x8226DC40);
static_assert(vec::kSetPathState.kAddress == 0x8226E998);
static_assert(vec::kSegmentPairClosestPoints.kAddress == 0x8226DD10);
static_assert(vec::kResetPathTables.kAddress == 0x8226DA88);
static_assert(vec::kLogPathEvent.kAddress == 0x8226E090);
static_assert(vec::kFindPathLinkedValue.kAddress == 0x8226E3D8);
static_assert(vec::kInsertPathPoint.kAddress == 0x8226EB08);
static_assert(vec::kRemovePathPoints.kAddress == 0x8226ED00);
static_assert(vec::kCloseLoopInPath.kAddress == 0x8226FB58);
static_assert(vec::kUpdateAllPathSegments.kAddress == 0x8226F608);
static_assert(vec::kUpdatePathSegment.kAddress == 0x8226EE18);
static_assert(vec::kRunPathSegmentQuery.kAddress == 0x8226DC88);

// ---- Lookups and allocation

TEST_F(ChainTableTest, AllocationAndLookupByOwner) {
  // Free slots have owner 0, so looking up owner 0 finds the first free one.
  EXPECT_EQ(vec::kFindChainByOwner(0), Slot(0));  // the first free slot
  // The owner is still 0, so the slot counts as free whatever its first byte says. Allocation then
  // overwrites the byte with the slot number.
  PlantU8(Slot(0), 0x44);
  PlantU32(Slot(0) + 8, 0x99);
  EXPECT_EQ(vec::kAllocateChain(0x82951000), Slot(0));
  EXPECT_EQ(ReadU32(Slot(0) + 4), 0x82951000u);
  EXPECT_EQ(ReadU8(Slot(0)), 0u);
  EXPECT_EQ(ReadU32(Slot(0) + 8), 0x99u);  // no other field touched
  EXPECT_EQ(vec::kAllocateChain(0x82952000), Slot(1));
  EXPECT_EQ(ReadU8(Slot(1)), 1u);
  EXPECT_EQ(vec::kFindChainByOwner(0x82952000), Slot(1));
  EXPECT_EQ(vec::kFindPathByOwner(0x82952000), Slot(1));
  EXPECT_EQ(vec::kFindChainByOwner(0x82953000), 0u);
  // Slots 0 and 1 are taken, so these six calls use up the table and the next one has to return 0.
  for (uint32_t n = 2; n < 8; ++n) EXPECT_EQ(vec::kAllocateChain(0x82960000 + n), Slot(n));
  EXPECT_EQ(vec::kAllocateChain(0x82970000), 0u);  // full
}

TEST_F(ChainTableTest, TargetOfSourceSkipsRecordsOutOfUse) {
  PlantChain(0, 0x1, {});
  PlantU32(Slot(0) + 12, 0xA);
  PlantU32(Slot(0) + 16, 0xB0);
  // The owner and links are still in place and slot 0 comes first, so only the high bit of this
  // byte keeps 0xB0 from being the answer.
  PlantU8(Slot(0), 0x80);  // skipped
  PlantChain(3, 0x2, {});
  PlantU32(Slot(3) + 12, 0xA);
  PlantU32(Slot(3) + 16, 0xB3);
  EXPECT_EQ(vec::kFindChainTargetOfSource(0xA), 0xB3u);
  EXPECT_EQ(vec::kFindPathLinkedValue(0xA), 0xB3u);
  EXPECT_EQ(vec::kFindChainTargetOfSource(0), 0u);
  EXPECT_EQ(vec::kFindChainTargetOfSource(0xC), 0u);
}

TEST_F(ChainTableTest, ResetFreesEverySlotAndEmptiesTheRing) {
  for (uint32_t n = 0; n < 8; ++n) {
    PlantU8(Slot(n), static_cast<uint8_t>(n));
    PlantU32(Slot(n) + 4, 0x100 + n);
    PlantU32(Slot(n) + 8, 0x200 + n);
  }
  // Neither value is a multiple of anything the reset could leave by accident; both have to be
  // written back to 0.
  PlantU16(kRingIndex, 17);
  PlantU16(kRingSpare, 5);
  PlantU32(Entry(0) + 8, 1);
  PlantU32(Entry(999) + 8, 2);
  PlantU32(Entry(999) + 12, 0xABCDEF01);  // past the tick: kept
  PlantU32(kFallback, 0xDEAD);
  // The fallback vector is copied from this word, not set to a literal zero: negative zero has the
  // bits 0x80000000, which the check below finds in all three components.
  PlantFloat(kImageZero, -0.0f);  // the image's zero, told apart by its sign
  vec::kResetPathTables();
  for (uint32_t n = 0; n < 8; ++n) {
    EXPECT_EQ(ReadU8(Slot(n)), 0xFFu);
    EXPECT_EQ(ReadU32(Slot(n) + 4), 0u);
    EXPECT_EQ(ReadU32(Slot(n) + 8), 0u);
  }
  EXPECT_EQ(ReadU16(kRingIndex), 0u);
  EXPECT_EQ(ReadU16(kRingSpare), 0u);
  for (uint32_t k : {0u, 500u, 999u}) EXPECT_EQ(ReadU32(Entry(k) + 8), kEndMark);
  EXPECT_EQ(ReadU32(Entry(999) + 12), 0xABCDEF01u);
  for (uint32_t k = 0; k < 3; ++k) EXPECT_EQ(ReadU32(kFallback + 4 * k), 0x80000000u);
  EXPECT_EQ(ReadU32(kEffectId), 21u);
}

// ---- States

TEST_F(ChainTableTest, EnteringTheStates) {
  const uint32_t chain = PlantChain(2, kOwner, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
  // Picks the third effect word, 0x33, which appears as 51 in the log.
  PlantU8(chain + 29, 2);
  vec::kSetChainState(chain, 0, 1);
  EXPECT_EQ(ReadU32(chain + 24), 0u);
  EXPECT_EQ(ReadU32(chain + 5276), 4321u);
  EXPECT_EQ(ReadU32(chain + 5280), 4321u);
  // Of the three points the last is the moving head. Entering state 0 puts it back on point 0,
  // where it starts out.
  EXPECT_EQ(V(Point(chain, 2)), V(Point(chain, 0)));

  // State 0 has just moved the head onto point 0, so it needs a position of its own again before
  // the chain arrives.
  PlantP(Point(chain, 2), {7, 8, 9});
  vec::kSetPathState(chain, 1, 1);
  // On arrival the head's position replaces that of point 1, and the effect is spawned there as
  // well.
  EXPECT_EQ(V(Point(chain, 1)), "7.0000,8.0000,9.0000");
  EXPECT_EQ(log_, (CallLog{"effect 45 7.0000,8.0000,9.0000 7.0000,8.0000,9.0000 51 1.5000"}));
  log_.clear();
  PlantU8(chain + 29, 7);  // a slot past the three words reads none of what follows them
  PlantU32(kEffectParams + 4 * 7, 0x77);
  vec::kSetChainState(chain, 1, 1);
  EXPECT_EQ(log_, (CallLog{"effect 45 7.0000,8.0000,9.0000 7.0000,8.0000,9.0000 0 1.5000"}));

  // The clock moves on so that the time stamped by state 2 can be told from the 4321 of state 0.
  PlantU32(kClock, 5000);
  vec::kSetChainState(chain, 2, 1);
  EXPECT_EQ(ReadU32(chain + 5276), 5000u);
  EXPECT_EQ(ReadU32(chain + 24), 2u);
}

// Point i takes the position of point 4 - i, so 0 and 4 swap, 1 and 3 swap, and 2 stays. Only
// positions move; a chain of one point is left as it is.
TEST_F(ChainTableTest, DrawingBackToTheTargetReversesThePositions) {
  const uint32_t five = PlantCountedChain(0, 5);
  PlantFloat(Point(five, 0) + 12, 42.0f);  // bend vectors stay
  vec::kSetChainState(five, 3, 1);
  EXPECT_EQ(ReadU32(five + 5276), 4321u);
  for (uint32_t i = 0; i < 5; ++i) {
    const float j = float(4 - i);
    EXPECT_EQ(ReadFloat(Point(five, i)), j);
    EXPECT_EQ(ReadFloat(Point(five, i) + 8), 100.0f * j);
  }
  EXPECT_EQ(ReadFloat(Point(five, 0) + 12), 42.0f);
  const uint32_t one = PlantCountedChain(1, 1);
  PlantP(Point(one, 0), {5, 6, 7});
  vec::kSetChainState(one, 3, 1);
  EXPECT_EQ(V(Point(one, 0)), "5.0000,6.0000,7.0000");
}

// A count past the record's 100 points reverses only the points it holds.
TEST_F(ChainTableTest, ReversingAHostileCountStaysInTheRecord) {
  const uint32_t chain = PlantCountedChain(0, 100);
  PlantU8(chain + 28, 250);
  // Point 101 would begin at +5304, the start of slot 1, so this owner word is where its y would
  // be. Reversing 250 points would swap it with that of point 148.
  PlantU32(Slot(1) + 4, 0x5151);  // the next record's owner word
  vec::kSetChainState(chain, 3, 1);
  EXPECT_EQ(ReadFloat(Point(chain, 0)), 99.0f);
  EXPECT_EQ(ReadU32(Slot(1) + 4), 0x5151u);
}

// The event must be recorded before the slot is freed: its group is the slot number from the first
// byte, which freeing turns into 0xFF. The expected group is 4, not 255.
TEST_F(ChainTableTest, EndingLogsAndFreesTheSlot) {
  const uint32_t chain = PlantChain(4, kOwner, {{1, 2, 3}, {4, 5, 6}});
  PlantU32(chain + 8, 0x77);
  PlantU32(chain + 5272, 9);
  // The end event takes its vector from the fallback. Powers of two have exact bit patterns, so
  // the words can be compared directly.
  PlantP(kFallback, {0.5f, 0.25f, 0.125f});
  vec::kSetChainState(chain, 4, 1);
  EXPECT_EQ(ReadU8(chain), 0xFFu);
  EXPECT_EQ(ReadU32(chain + 4), 0u);
  EXPECT_EQ(ReadU32(chain + 8), 0u);
  EXPECT_EQ(ReadEvent(0), (Event{4, 106, 9, 0, W(0.5f), W(0.25f), W(0.125f)}));
  EXPECT_EQ(ReadU32(Entry(1) + 8), kEndMark);
}

// Each point except the last copies its position to +36. The -1 values planted on point 2 show
// that the copying stops one short of the count.
TEST_F(ChainTableTest, PointMotionResetLeavesTheLastPoint) {
  const uint32_t chain = PlantCountedChain(0, 3);
  PlantP(Point(chain, 2) + 36, {-1, -1, -1});
  vec::kResetChainPointMotion(chain);
  EXPECT_EQ(V(Point(chain, 0) + 36), V(Point(chain, 0)));
  EXPECT_EQ(V(Point(chain, 1) + 36), V(Point(chain, 1)));
  EXPECT_EQ(V(Point(chain, 2) + 36), "-1.000,-1.000,-1.000");
}

// ---- Loops of chains

struct LoopCase {
  const char* name;
  std::vector<std::pair<uint32_t, uint32_t>> links;  // source -> target of slots 0, 1, ...
  uint32_t expected;
};

// From slot 0 the walk looks for the slot whose source is the current target, until a target
// equals slot 0's own source. In A-B-C-A that is B, then C, then A: closed. The number of steps
// must be limited, or A-B-C-B would never finish, yet the limit has to allow all eight links of
// the last case.
TEST_F(ChainTableTest, LoopClosingFollowsTargetsBoundedByTheSlots) {
  const std::vector<LoopCase> cases = {
      {"A-B-C-A", {{0xA, 0xB}, {0xB, 0xC}, {0xC, 0xA}}, 1},
      {"A-B-C", {{0xA, 0xB}, {0xB, 0xC}}, 0},
      {"A-A", {{0xA, 0xA}}, 1},
      // B and C lead to each other for ever without coming back to A.
      {"A-B-C-B", {{0xA, 0xB}, {0xB, 0xC}, {0xC, 0xB}}, 0},
      {"eight slots round", {{1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}, {7, 8}, {8, 1}}, 1},
  };
  for (const LoopCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the links of the previous case, which could otherwise lengthen a shorter chain.
    for (uint32_t n = 0; n < 8; ++n) {
      PlantU8(Slot(n), 0xFF);
      PlantU32(Slot(n) + 12, 0);
    }
    for (uint32_t n = 0; n < c.links.size(); ++n) {
      PlantChain(n, 0x100 + n, {});
      PlantU32(Slot(n) + 12, c.links[n].first);
      PlantU32(Slot(n) + 16, c.links[n].second);
    }
    EXPECT_EQ(vec::kIsChainLoopClosed(Slot(0)), c.expected);
  }
}

// ---- Closest approach of two segments

TEST_F(ChainTableTest, SegmentGapOfCrossingParallelAndMissingSegments) {
  const uint32_t chain =
      PlantChain(0, kOwner, {{0, 0, 0}, {2, 0, 0}, {1, -1, 1}, {1, 1, 1}, {0, 3, 0}, {2, 3, 0}});
  vec::kMeasureChainSegmentGap(chain, 0, 2);  // (0,0,0)-(2,0,0) against (1,-1,1)-(1,1,1)
  // The nearest points are (1,0,0) and (1,0,1): distance 1, midpoint (1,0,0.5).
  EXPECT_EQ(ReadFloat(kGap), 1.0f);
  EXPECT_EQ(V(kGap + 4), "1.0000,0.0000,0.5000");
  vec::kSegmentPairClosestPoints(chain, 0, 4);  // parallel: only +0 written
  // With -1 at +0 the vector after it is left over from an earlier call, so the distance has to be
  // looked at first.
  EXPECT_EQ(ReadFloat(kGap), -1.0f);
  EXPECT_EQ(V(kGap + 4), "1.0000,0.0000,0.5000");
  // The nearest point on the first line is now x = 5, but the segment ends at x = 2. The result is
  // -1, not the distance from the end point.
  PlantP(Point(chain, 2), {5, -1, 1});
  PlantP(Point(chain, 3), {5, 1, 1});  // the lines meet past the first segment's end
  vec::kMeasureChainSegmentGap(chain, 0, 2);
  EXPECT_EQ(ReadFloat(kGap), -1.0f);
}

// ---- The event ring

TEST_F(ChainTableTest, LinkedChainLogsNothing) {
  const uint32_t chain = PlantCountedChain(0, 3);
  // A nonzero word here stops the event before the gate. Kind 100 would otherwise be recorded and
  // open it, so the ring index, the old tick and the gate word must all stay unchanged.
  PlantU32(chain + 20, 1);
  PlantU32(Entry(0) + 8, 5);
  vec::kLogPathEvent(chain, 100, 1, Point(chain, 1), 0.0f);
  EXPECT_EQ(ReadU16(kRingIndex), 0u);
  EXPECT_EQ(ReadU32(Entry(0) + 8), 5u);
  EXPECT_EQ(ReadU32(kLogActive), 0u);
}

TEST_F(ChainTableTest, ClosedGatePassesInsertsRemovalsAndEndsOnly) {
  const uint32_t chain = PlantCountedChain(0, 3);
  for (uint32_t kind : {101u, 102u, 104u, 105u, 107u}) {
    vec::kRecordChainEvent(chain, kind, 1, Point(chain, 1), 2.0f);
    EXPECT_EQ(ReadU16(kRingIndex), 0u) << kind;
  }
  EXPECT_EQ(ReadU32(kLogActive), 0u);
  for (uint32_t kind : {100u, 103u, 106u}) {
    // Each of these kinds opens the gate as it passes, so it is closed again to show that the next
    // one gets through by itself.
    PlantU32(kLogActive, 0);
    const uint16_t before = ReadU16(kRingIndex);
    vec::kRecordChainEvent(chain, kind, 1, Point(chain, 1), 2.0f);
    EXPECT_EQ(ReadU16(kRingIndex), before + 1) << kind;
    EXPECT_EQ(ReadU32(kLogActive), 1u);
  }
  // The same kind was turned away in the first loop; now it passes because the last event of kind
  // 106 left the gate open.
  vec::kRecordChainEvent(chain, 105, 0, kFallback, 2.0f);  // the gate is open now
  EXPECT_EQ(ReadU16(kRingIndex), 4u);
  PlantU32(kLogActive, 0);
  PlantU32(kLogAll, 1);
  vec::kRecordChainEvent(chain, 104, 2, Point(chain, 2), 0.0f);
  EXPECT_EQ(ReadU16(kRingIndex), 5u);
}

TEST_F(ChainTableTest, EntriesCarryGroupKindTickByteAndVector) {
  const uint32_t chain = PlantCountedChain(5, 3);
  PlantU32(chain + 5272, 77);
  // Left in the second and third payload words of entry 1, to show that kind 105 writes the first
  // one only.
  PlantU32(Entry(1) + 20, 0x1234);
  PlantU32(Entry(1) + 24, 0x5678);
  // The index is cut to its low byte: 0x102 is stored as 2.
  vec::kRecordChainEvent(chain, 100, 0x102, Point(chain, 2), 0.0f);
  vec::kRecordChainEvent(chain, 105, 9, 0, 3.5f);  // one float, the vector not read
  EXPECT_EQ(ReadEvent(0), (Event{5, 100, 77, 2, W(2.0f), W(20.0f), W(200.0f)}));
  EXPECT_EQ(ReadEvent(1), (Event{5, 105, 77, 9, W(3.5f), 0x1234, 0x5678}));
  EXPECT_EQ(ReadU32(Entry(2) + 8), kEndMark);
  EXPECT_EQ(ReadU16(kRingIndex), 2u);
}

// A snapshot is one event for the chain, with the point count as its byte and the float at +40 as
// its payload, then position, offset and axis for each point between the two ends. Two points give
// 1 event, three give 1 + 3 = 4.
TEST_F(ChainTableTest, SnapshotWritesTheChainAndItsInnerPoints) {
  PlantU32(kLogAll, 1);
  const uint32_t two = PlantCountedChain(0, 2);
  vec::kRecordChainEvent(two, 107, 0, 0, 0.0f);
  EXPECT_EQ(ReadU16(kRingIndex), 1u);
  const uint32_t three = PlantCountedChain(1, 3);
  PlantFloat(three + 40, 12.5f);
  PlantU32(three + 5272, 3);
  PlantP(Point(three, 1) + 12, {7, 8, 9});   // second handle
  PlantP(Point(three, 1) + 24, {4, 5, 6});   // first handle
  vec::kRecordChainEvent(three, 107, 0, 0, 0.0f);
  EXPECT_EQ(ReadU16(kRingIndex), 5u);
  EXPECT_EQ(ReadEvent(1).kind, 107u);
  EXPECT_EQ(ReadEvent(1).byte, 3u);
  EXPECT_EQ(ReadEvent(1).w0, W(12.5f));
  EXPECT_EQ(ReadEvent(2), (Event{1, 104, 3, 1, W(1.0f), W(10.0f), W(100.0f)}));
  EXPECT_EQ(ReadEvent(3), (Event{1, 101, 3, 1, W(4.0f), W(5.0f), W(6.0f)}));
  EXPECT_EQ(ReadEvent(4), (Event{1, 102, 3, 1, W(7.0f), W(8.0f), W(9.0f)}));
}

// The index goes back to 0 after entry 999, and the end mark then goes into entry 0. An index that
// is already too large is brought into range before the write: 1007 becomes 7.
TEST_F(ChainTableTest, RingWrapsAfterEntry999AndAnIndexPastItStaysInside) {
  const uint32_t chain = PlantCountedChain(0, 2);
  PlantU16(kRingIndex, 999);
  vec::kRecordChainEvent(chain, 103, 1, kFallback, 0.0f);
  EXPECT_EQ(ReadEvent(999).kind, 103u);
  EXPECT_EQ(ReadU16(kRingIndex), 0u);
  EXPECT_EQ(ReadU32(Entry(0) + 8), kEndMark);
  // An index beyond the ring writes inside it, never over the chain table after it.
  PlantU16(kRingIndex, 1000 + 7);
  PlantU32(kTable + 28 * 7 + 4, 0x5151);  // where entry 1007 would lie
  vec::kRecordChainEvent(chain, 103, 1, kFallback, 0.0f);
  EXPECT_EQ(ReadEvent(7).kind, 103u);
  EXPECT_EQ(ReadU32(kTable + 28 * 7 + 4), 0x5151u);
}

// ---- Point editing

TEST_F(ChainTableTest, InsertMovesLaterPointsAndLogsThreeEvents) {
  const uint32_t chain = PlantCountedChain(0, 3);
  // A word that the insertion takes no argument for. It shows that old point 1 moves with all its
  // bytes, while the new point in slot 1 gets only its three vectors.
  PlantU32(Point(chain, 1) + 36, 0xC0FFEE);  // moves with the point
  const uint32_t position = kVectors, offset = kVectors + 16, axis = kVectors + 32;
  PlantP(position, {0.5f, 5, 50});
  PlantP(offset, {1, 2, 3});
  PlantP(axis, {4, 5, 6});
  vec::kInsertPathPoint(chain, position, offset, axis, 1);
  EXPECT_EQ(ReadU8(chain + 28), 4u);
  // The new point is halfway between points 0 and 1, about 50 from each, so it is not refused as
  // too close.
  EXPECT_EQ(V(Point(chain, 1)), "0.5000,5.0000,50.000");
  EXPECT_EQ(V(Point(chain, 1) + 24), "1.0000,2.0000,3.0000");
  EXPECT_EQ(V(Point(chain, 1) + 12), "4.0000,5.0000,6.0000");
  EXPECT_EQ(ReadU32(Point(chain, 1) + 36), 0xC0FFEEu);  // the slot's further bytes kept
  EXPECT_EQ(V(Point(chain, 2)), "1.0000,10.000,100.00");
  EXPECT_EQ(ReadU32(Point(chain, 2) + 36), 0xC0FFEEu);
  EXPECT_EQ(V(Point(chain, 3)), "2.0000,20.000,200.00");
  // The order matters: the gate is closed at this point, and kinds 101 and 102 pass only because
  // the 100 before them opened it.
  EXPECT_EQ(ReadEvent(0), (Event{0, 100, 0, 1, W(0.5f), W(5.0f), W(50.0f)}));
  EXPECT_EQ(ReadEvent(1), (Event{0, 101, 0, 1, W(1.0f), W(2.0f), W(3.0f)}));
  EXPECT_EQ(ReadEvent(2), (Event{0, 102, 0, 1, W(4.0f), W(5.0f), W(6.0f)}));
}

struct InsertCase {
  const char* name;
  uint32_t count;
  P3 position;
  uint32_t index;
  uint32_t count_after;
  uint16_t events;
};

// The first two positions are 0.2 from a neighbour and the one at index 0 is 0.4 away; all three
// are refused without an event. Appending at index 3 succeeds even exactly on point 2. Index
// 0x1000 has a low byte of 0, so cutting it to a byte before the range check would insert at the
// front.
TEST_F(ChainTableTest, InsertRefusalsAppendsAndFullChains) {
  const std::vector<InsertCase> cases = {
      {"close to the point before", 3, {1.2f, 10, 100}, 2, 3, 0},
      {"close to the point after", 3, {1.8f, 20, 200}, 2, 3, 0},
      {"append never measures", 3, {2, 20, 200}, 3, 4, 3},
      {"at 0 measures the first only", 3, {0, 0, 0.4f}, 0, 3, 0},
      {"full: nothing stored, all logged", 100, {0.5f, 5, 50}, 1, 100, 3},
      {"past the count", 3, {9, 9, 9}, 5, 3, 0},
      {"far past the count", 3, {9, 9, 9}, 0x1000, 3, 0},
  };
  for (const InsertCase& c : cases) {
    SCOPED_TRACE(c.name);
    PlantU16(kRingIndex, 0);
    const uint32_t chain = PlantCountedChain(0, c.count);
    // Lies beyond a chain of three or four points, so any write at a refused index 5 would show.
    // With 100 points it is a real point, hence the condition on the check below.
    PlantP(Point(chain, 5), {-7, -7, -7});
    PlantP(kVectors, c.position);
    vec::kInsertChainPoint(chain, kVectors, kVectors + 16, kVectors + 32, c.index);
    EXPECT_EQ(ReadU8(chain + 28), c.count_after);
    EXPECT_EQ(ReadU16(kRingIndex), c.events);
    if (c.count == 3) {
      EXPECT_EQ(ReadFloat(Point(chain, 5)), -7.0f);
    }
  }
}

// Both ends of the run are included: 2, 3 and 4 go, leaving 7, and points 5 to 9 move down to 2 to
// 6. Events carry the indices from before the move. Slot 7, the first one given up, gets the zero
// vector.
TEST_F(ChainTableTest, RemoveARunInTheMiddle) {
  const uint32_t chain = PlantCountedChain(0, 10);
  PlantFloat(kImageZero, -0.0f);
  vec::kRemovePathPoints(chain, 2, 4);
  EXPECT_EQ(ReadU8(chain + 28), 7u);
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(ReadEvent(i).kind, 103u);
    EXPECT_EQ(ReadEvent(i).byte, 2 + i);
  }
  EXPECT_EQ(ReadU16(kRingIndex), 3u);
  for (uint32_t i = 2; i < 7; ++i) EXPECT_EQ(ReadFloat(Point(chain, i)), float(i + 3));
  for (uint32_t k = 0; k < 3; ++k) EXPECT_EQ(ReadU32(Point(chain, 7) + 4 * k), 0x80000000u);
}

struct RemoveCase {
  const char* name;
  uint8_t first, last;
  uint32_t count_after;
  std::vector<uint8_t> logged;
  // Stays 3.0 when the run reaches the last point, because then only the count drops and the old
  // data remains. Removing point 1 alone moves point 4 into this slot, giving 4.0.
  float point3;  // x of point 3 after
};

TEST_F(ChainTableTest, RemoveAtTheEndAndOutsideTheCount) {
  const std::vector<RemoveCase> cases = {
      {"the last points", 3, 4, 3, {3, 4}, 3.0f},
      {"first after last", 3, 2, 5, {}, 3.0f},
      {"a run past the count stops at the last point", 3, 200, 3, {3, 4}, 3.0f},
      {"a run from past the count", 5, 9, 5, {}, 3.0f},
      {"the whole chain and past it", 0, 255, 0, {0, 1, 2, 3, 4}, 3.0f},
      {"one point", 1, 1, 4, {1}, 4.0f},
  };
  for (const RemoveCase& c : cases) {
    SCOPED_TRACE(c.name);
    PlantU16(kRingIndex, 0);
    const uint32_t chain = PlantCountedChain(0, 5);
    vec::kRemoveChainPoints(chain, c.first, c.last);
    EXPECT_EQ(ReadU8(chain + 28), c.count_after);
    // Has to hold before the loop below, which would otherwise compare entries that belong to an
    // earlier case.
    ASSERT_EQ(ReadU16(kRingIndex), c.logged.size());
    for (uint32_t i = 0; i < c.logged.size(); ++i) EXPECT_EQ(ReadEvent(i).byte, c.logged[i]);
    EXPECT_EQ(ReadFloat(Point(chain, 3)), c.point3);
  }
}

// Segment 1 runs from (0,0,0) to (4,0,0) and segment 5 from (2,1,0) to (2,-1,0), so they cross at
// (2,0,0). Point 2 moves to the crossing, points 3 to 5 are removed and old point 6 becomes point
// 3: 7 - 3 = 4 points.
TEST_F(ChainTableTest, CuttingALoopBetweenSegmentsOneAndFive) {
  const uint32_t chain = PlantChain(
      3, kOwner, {{0, -3, 0}, {0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {1, 3, 0}, {2, 1, 0}, {2, -1, 0}});
  // The distance below which two segments count as touching; here they actually meet, at distance
  // 0.
  PlantFloat(chain + 44, 0.25f);
  PlantP(Point(chain, 2) + 24, {1, 2, 3});
  PlantP(Point(chain, 5) + 24, {3, 4, 5});
  EXPECT_EQ(vec::kCloseLoopInPath(chain), 1u);
  EXPECT_EQ(ReadU8(chain + 28), 4u);
  // The directions of the two segments before the cut: point 5 minus point 6, then point 2 minus
  // point 1. They cannot be worked out from the chain afterwards, as point 5 is gone and point 2
  // has moved.
  EXPECT_EQ(V(kLoopDirections), "0.0000,2.0000,0.0000");
  EXPECT_EQ(V(kLoopDirections + 12), "4.0000,0.0000,0.0000");
  EXPECT_EQ(V(Point(chain, 1)), "0.0000,0.0000,0.0000");
  EXPECT_EQ(V(Point(chain, 2)), "2.0000,0.0000,0.0000");
  // The mean of the offsets of points 2 and 5: (1,2,3) and (3,4,5) give (2,3,4). The axis checked
  // next is a quarter of that.
  EXPECT_EQ(V(Point(chain, 2) + 24), "2.0000,3.0000,4.0000");
  EXPECT_EQ(V(Point(chain, 2) + 12), "0.5000,0.7500,1.0000");
  EXPECT_EQ(V(Point(chain, 3)), "2.0000,-1.000,0.0000");
  for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(ReadEvent(i), (Event{3, 103, 0, uint8_t(3 + i), 0, 0, 0}));
  EXPECT_EQ(log_, (CallLog{"effect 45 2.0000,0.0000,0.0000 2.0000,0.0000,0.0000 34 1.5000"}));
}

TEST_F(ChainTableTest, NoLoopInShortOrOpenChains) {
  const uint32_t three = PlantChain(0, kOwner, {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}});
  // The ends coincide and the limit is huge, yet nothing is cut: the two segments of a three-point
  // chain are neighbours and share a point.
  PlantFloat(three + 44, 100.0f);
  EXPECT_EQ(vec::kCutChainSelfContacts(three), 0u);
  // All segments lie on one line, so each pair is parallel, which the gap routine answers with -1.
  // A plain comparison with 0.25 would take that for a contact.
  const uint32_t open = PlantCountedChain(1, 6);
  PlantFloat(open + 44, 0.25f);
  EXPECT_EQ(vec::kCutChainSelfContacts(open), 0u);
  EXPECT_EQ(ReadU8(open + 28), 6u);
  EXPECT_TRUE(log_.empty());
}

TEST_F(ChainTableTest, WrappingRunsOverTheSegmentsAtEntry) {
  const uint32_t chain = PlantCountedChain(0, 4);
  // Four points mean segments 0, 1 and 2. The count must be read once at the start: with one point
  // added on each call, a loop that read it again would keep running after segment 2.
  on_wrap_ = [this](uint32_t c) { PlantU8(c + 28, ReadU8(c + 28) + 1); };  // inserts meanwhile
  vec::kUpdateAllPathSegments(chain);
  EXPECT_EQ(log_, (CallLog{"wrap 0", "wrap 1", "wrap 2"}));
  log_.clear();
  on_wrap_ = nullptr;
  PlantU8(chain + 28, 1);
  vec::kWrapChainSegments(chain);
  EXPECT_TRUE(log_.empty());
  PlantU8(chain + 28, 250);  // never past the record's points
  vec::kWrapChainSegments(chain);
  // 100 points have 99 segments between them, whatever the count byte claims.
  EXPECT_EQ(log_.size(), 99u);
}

// The trace takes its input from fixed addresses, so the double reads them at the moment of the
// call: start, end, the last argument (2), the clock (4321) and a word that must have been cleared
// from 0x999 to 0. The owner is passed as the argument.
TEST_F(ChainTableTest, SegmentTraceFromTheChainLeavesOutItsOwner) {
  const uint32_t chain = PlantCountedChain(0, 2);
  PlantP(kVectors, {1, 2, 3});
  PlantP(kVectors + 16, {4, 5, 6});  // an end point, copied as it is
  PlantU32(0x82C7F87C, 0x999);
  RegisterDouble<void(uint32_t)>(0x822592A8, [this](uint32_t ignored) {
    Add("trace " + N(ignored) + " " + V(0x82C7F8B0) + " " + V(0x82C7F8A0) + " " +
        N(ReadU32(0x82839518)) + " " + N(ReadU32(0x82B3CAF4)) + " " + N(ReadU32(0x82C7F87C)));
  });
  vec::kRunPathSegmentQuery(chain, kVectors, kVectors + 16, 2);
  EXPECT_EQ(log_, (CallLog{"trace " + N(kOwner) +
                           " 1.0000,2.0000,3.0000 4.0000,5.0000,6.0000 2 4321 0"}));
}

// ---- Built-ins

constexpr uint32_t kSetUpdateRate = 0x8226DF88;
constexpr uint32_t kSetRate = 0x8226E5F8;
constexpr uint32_t kGetPoint = 0x8226E4F0;
constexpr uint32_t kSetSegmentEffect = 0x8226DB80;

TEST_F(ChainTableTest, UpdateRateTakesTheLowByte) {
  const uint32_t chain = PlantCountedChain(1, 2);
  // The interval is 1000 divided by the low byte, rounded down, and a byte of 0 gives 166. So 256
  // becomes 0 and gives 166, while 1000 becomes 232 and gives 4.
  const std::vector<std::pair<int32_t, uint32_t>> cases = {
      {256, 166}, {3, 333}, {1000, 4}, {0, 166}, {1, 1000}};
  for (const auto& [rate, interval] : cases) {
    EXPECT_EQ(CallProcedure(400, kSetUpdateRate, {IntArg(rate)}), AfterArgs(1));
    EXPECT_EQ(ReadU32(chain + 5256), interval) << rate;
  }
}

TEST_F(ChainTableTest, RateTakesAFloatAsItIsAndConvertsAnInteger) {
  const uint32_t chain = PlantCountedChain(0, 2);
  CallProcedure(401, kSetRate, {FloatArg(2.5f)});
  EXPECT_EQ(ReadFloat(chain + 48), 2.5f);
  CallProcedure(401, kSetRate, {IntArg(-7)});
  EXPECT_EQ(ReadFloat(chain + 48), -7.0f);
}

TEST_F(ChainTableTest, TargetWithoutAChainLeavesItsArgumentUnevaluated) {
  // The chain belongs to another owner, so the lookup for the calling target finds none. The
  // built-ins then return without reading their argument or reporting an error, and leave this
  // record alone.
  PlantChain(0, 0x82951000, {{1, 1, 1}});
  EXPECT_EQ(CallProcedure(400, kSetUpdateRate, {IntArg(3)}), AfterArgs(0));
  EXPECT_EQ(CallProcedure(401, kSetRate, {IntArg(3)}), AfterArgs(0));
  EXPECT_EQ(ReadU32(Slot(0) + 5256), 0u);
  EXPECT_EQ(ReadU32(Slot(0) + 48), 0u);
  EXPECT_TRUE(errors().empty());
}

TEST_F(ChainTableTest, PointOrTheFallbackVector) {
  const uint32_t chain = PlantCountedChain(0, 3);
  PlantP(kFallback, {-1, -2, -3});
  struct Case {
    int32_t index;
    std::string expected;
  };
  // Index 3 equals the count and is the first to get the fallback. 0x10001 is cut to 1 before the
  // comparison, so it returns a real point.
  const std::vector<Case> cases = {{2, "2.0000,20.000,200.00"},
                                   {3, "-1.000,-2.000,-3.000"},
                                   {0x10001, "1.0000,10.000,100.00"}};  // low 16 bits
  for (const Case& c : cases) {
    EXPECT_EQ(CallFunction(402, kGetPoint, {IntArg(c.index)}), AfterArgs(1));
    EXPECT_EQ(V(kValue), c.expected) << c.index;
    EXPECT_EQ(ReadU32(kValue + 12), 21u);
  }
  // Index 150 is below this count but beyond the 100 points a record can hold, so the count alone
  // must not decide.
  PlantU8(chain + 28, 200);  // a count past the record's points
  CallFunction(402, kGetPoint, {IntArg(150)});
  EXPECT_EQ(V(kValue), "-1.000,-2.000,-3.000");
  PlantU32(chain + 4, 0);  // no chain
  CallFunction(402, kGetPoint, {IntArg(1)});
  EXPECT_EQ(V(kValue), "-1.000,-2.000,-3.000");
}

// These settings are shared words rather than fields of a chain, so the call works without any
// chain planted. An id of -5 is raised to 0.
TEST_F(ChainTableTest, SegmentEffectIdIsNeverNegative) {
  EXPECT_EQ(CallProcedure(403, kSetSegmentEffect, {IntArg(-5), FloatArg(0.75f)}), AfterArgs(2));
  EXPECT_EQ(ReadU32(kEffectId), 0u);
  EXPECT_EQ(ReadFloat(kEffectScale), 0.75f);
  CallProcedure(403, kSetSegmentEffect, {IntArg(7), IntArg(9)});
  EXPECT_EQ(ReadU32(kEffectId), 7u);
  // The integer's bits go straight into the word that otherwise holds a float, so 9 is not turned
  // into 9.0 as the rate built-in would do.
  EXPECT_EQ(ReadU32(kEffectScale), 9u);  // stored unconverted
}

}  // namespace
}  // namespace tavo::test::script
