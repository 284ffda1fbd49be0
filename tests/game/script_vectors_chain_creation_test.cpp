// The chain creation and control built-ins: creating a chain between two objects (fields,
// linking, a full table), ending it, drawing it back, and its last point's step.
#include <bit>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "script/vectors/vectors_api.h"
#include "script_vectors_chain_update_fixture.h"

namespace tavo::test::script {
namespace {

// Drives the four chain built-ins through the script call path and reads the results straight out
// of the chain table in guest memory. The fixture plants the constants, nodes and objects the
// handlers look up, so expected positions and steps follow from the numbers in SetUp. Creation
// tests claim a free slot, one whose owner word at +4 is 0, and compare the record field by field;
// the other tests plant a finished chain and call one handler on it. The next node a call returns,
// compared with AfterArgs(n), shows how many arguments were evaluated.
class ChainCreationTest : public ChainUpdateTest {
 protected:
  static constexpr uint32_t kCreate = 0x82270B00;
  static constexpr uint32_t kRemove = 0x822712C0;
  static constexpr uint32_t kRetract = 0x82271330;
  static constexpr uint32_t kStep = 0x82271398;
  static constexpr uint32_t kLinkNode = 0x82963000;
  static constexpr uint32_t kSourceObject = kSourceNode + 0x200;
  static constexpr uint32_t kTargetObject = kTargetNode + 0x200;
  static constexpr uint32_t kLinkObject = kLinkNode + 0x200;

  void SetUp() override {
    ChainUpdateTest::SetUp();
    PlantFloat(0x8200F4A8, 0.5f);   // source lift
    PlantFloat(0x82009394, 0.25f);  // target lift
    PlantFloat(0x820056A0, 0.75f);  // gap limit
    PlantFloat(0x8200940C, 30.0f);  // progress
    PlantFloat(0x82005DC0, 5.0f);   // speed
    PlantFloat(0x82005DCC, 10.0f);  // short span
    PlantDouble(0x820151D0, 3.0);   // short span base
    PlantNode(kSourceNode, {1, 2, 3});
    PlantNode(kTargetNode, {10, 0, 0});
    PlantNode(kLinkNode, {0, 0, 0});
    PlantObject(kSourceNode, kSourceObject);
    PlantObject(kTargetNode, kTargetObject);
    PlantObject(kLinkNode, kLinkObject);
    PlantU32(kClock, 4321);
  }

  // A game object with its descriptor, naming the node as its handle.
  void PlantObject(uint32_t node, uint32_t object) {
    // The links run in a ring: object to descriptor at +4, descriptor to node at +12, node back to
    // object at +4. Node positions must be planted separately, as SetUp does first.
    const uint32_t descriptor = object + 0x40;
    PlantU32(object + 4, descriptor);
    PlantU32(descriptor + 12, node);
    PlantU32(node + 4, object);
    LiveObject(node, object);
  }

  // Every byte of the slot set to the value, as a record a previous chain left.
  void Soil(uint32_t n, uint8_t value) {
    const std::vector<uint8_t> bytes(kStride, value);
    PlantBytes(Slot(n), bytes);
    // The owner word goes back to 0 after the fill, since any other value there would make the
    // slot count as taken and creation would pass it over.
    PlantU32(Slot(n) + 4, 0);
  }

  // The three effect words default to consecutive values, so a test can check both that they
  // arrive and that they arrive in order.
  uint32_t Create(uint32_t link, uint32_t e0 = 0x41, uint32_t e1 = 0x42, uint32_t e2 = 0x43) {
    return CallFunction(410, kCreate,
                        {ObjectArg(kSourceObject), ObjectArg(kTargetObject), ObjectArg(link),
                         IntArg(static_cast<int32_t>(e0)), IntArg(static_cast<int32_t>(e1)),
                         IntArg(static_cast<int32_t>(e2))});
  }
};

TEST_F(ChainCreationTest, CreatesATwoPointChainFromTheSourceToTheTarget) {
  // Soiling the slot first makes a field that creation leaves unwritten show up as 0xEE instead of
  // passing as a zero.
  Soil(0, 0xEE);
  EXPECT_EQ(Create(kObject), AfterArgs(6));
  EXPECT_EQ(ValueWord(0), 1u);
  EXPECT_EQ(ValueType(), 6u);
  const uint32_t c = Slot(0);
  // With nothing to follow, the group byte is the slot's own number, here 0.
  EXPECT_EQ(ReadU8(c), 0u);
  EXPECT_EQ(ReadU32(c + 4), kOwner);
  EXPECT_EQ(ReadU32(c + 12), kSourceNode);
  EXPECT_EQ(ReadU32(c + 16), kTargetNode);
  EXPECT_EQ(ReadU32(c + 20), 0u);  // the link object is the owner's own
  EXPECT_EQ(ReadU32(c + 24), 0u);
  EXPECT_EQ(ReadU8(c + 28), 2u);
  EXPECT_EQ(ReadU8(c + 29), 1u);
  EXPECT_EQ(ReadFloat(c + 32), 5.0f);
  EXPECT_EQ(ReadU32(c + 36), 0u);
  EXPECT_EQ(ReadFloat(c + 40), 30.0f);
  EXPECT_EQ(ReadFloat(c + 44), 0.75f);
  EXPECT_EQ(ReadFloat(c + 48), 1.0f);
  for (uint32_t k = 0; k < 3; ++k)
    EXPECT_EQ(ReadU32(kEffectParams + 4 * k), 0x41u + k);
  // The lifts are added to z only: the source at (1, 2, 3) gives 3 + 0.5 = 3.5, and the target at
  // (10, 0, 0) gives 0 + 0.25.
  const float p0[3] = {1, 2, 3.5f}, p1[3] = {10, 0, 0.25f};
  for (uint32_t k = 0; k < 3; ++k) {
    EXPECT_EQ(ReadFloat(Point(c, 0) + 4 * k), p0[k]);
    // The rest position at +36 of a point starts out equal to its current position.
    EXPECT_EQ(ReadFloat(Point(c, 0) + 36 + 4 * k), p0[k]);
    EXPECT_EQ(ReadFloat(Point(c, 1) + 4 * k), p1[k]);
    EXPECT_EQ(ReadFloat(Point(c, 1) + 36 + 4 * k), p1[k]);
    EXPECT_EQ(ReadFloat(Point(c, 2) + 4 * k), p0[k]);  // state 0's entry: the head at point 0
  }
  // Starts at 2 because points 0 and 1 hold the rest positions of the two ends.
  for (uint32_t i = 2; i < 50; ++i) {
    for (uint32_t k = 0; k < 3; ++k)
      ASSERT_EQ(ReadU32(Point(c, i) + 36 + 4 * k), 0u) << i;
  }
  EXPECT_EQ(ReadU32(Point(c, 50) + 36), 0xEEEEEEEEu);  // only 50 rest positions cleared
  EXPECT_EQ(ReadU8(c + 5252), 0u);
  EXPECT_EQ(ReadU32(c + 5256), 166u);
  EXPECT_EQ(ReadU32(c + 5260), 2000u);
  EXPECT_EQ(ReadU16(c + 5264), 0u);
  EXPECT_EQ(ReadU32(c + 5268), 0u);
  EXPECT_EQ(ReadU32(c + 5272), 0u);
  // Both clock fields take the 4321 that SetUp planted at kClock, so the first elapsed time counts
  // from creation.
  EXPECT_EQ(ReadU32(c + 5276), 4321u);
  EXPECT_EQ(ReadU32(c + 5280), 4321u);
  EXPECT_EQ(ReadU32(c + 5292), 0u);
  EXPECT_EQ(ReadU32(c + 5300), 1u);
}

TEST_F(ChainCreationTest, ALinkObjectMarksTheChainLinkedAndJoinsTheLeadersGroup) {
  struct Case {
    bool leader;  // the link object owns a chain (slot 0, group 5)
    uint8_t group;
  };
  for (const Case& c : {Case{true, 5}, Case{false, 1}}) {
    SCOPED_TRACE(c.leader);
    // Every slot is freed on each pass; otherwise the chain made in the first pass would still
    // hold slot 1 and the second would land in slot 2.
    for (uint32_t n = 0; n < 8; ++n)
      PlantU32(Slot(n) + 4, 0);
    // Slot 0 is in use in both cases, which sends the new chain to slot 1; only the owner decides
    // whether it is the link object's chain.
    PlantU32(Slot(0) + 4, c.leader ? kLinkNode : 0x82970000);
    PlantU8(Slot(0), 5);
    PlantU32(Slot(0) + 8, 0);
    Create(kLinkObject);
    EXPECT_EQ(ValueWord(0), 1u);
    EXPECT_EQ(ReadU32(Slot(1) + 4), kOwner);
    // With a leader the new chain copies its group 5; without one it keeps 1, its slot number. The
    // linked marks at +20 and +5268 are set either way.
    EXPECT_EQ(ReadU8(Slot(1)), c.group);
    EXPECT_EQ(ReadU32(Slot(1) + 20), 1u);
    EXPECT_EQ(ReadU32(Slot(1) + 5268), 1u);
    // The leader's word at +8 receives the new chain's owner, and a chain that does not belong to
    // the link object is left alone.
    EXPECT_EQ(ReadU32(Slot(0) + 8), c.leader ? kOwner : 0u);
  }
}

// The owner's own object as the link object links nothing: the chain is not a follower of
// itself and keeps its slot's group.
TEST_F(ChainCreationTest, TheOwnersOwnObjectAsLinkLinksNothing) {
  constexpr uint32_t kOwnDescriptor = 0x82968000;
  // The descriptor names kOwner as its node, so the link object resolves to the very owner the
  // chain is created for.
  PlantU32(kObject + 4, kOwnDescriptor);
  PlantU32(kOwnDescriptor + 12, kOwner);
  PlantU32(Slot(0) + 8, 0);
  PlantU32(Slot(2) + 4, kOwner);  // an earlier chain of the owner, a later slot
  // Group 6 differs from the new slot's 0, so joining the earlier chain by mistake would show in
  // the group byte.
  PlantU8(Slot(2), 6);
  PlantU32(Slot(2) + 8, 0);
  Create(kObject);
  EXPECT_EQ(ValueWord(0), 1u);
  const uint32_t c = Slot(0);
  EXPECT_EQ(ReadU32(c + 4), kOwner);
  EXPECT_EQ(ReadU8(c), 0u);
  EXPECT_EQ(ReadU32(c + 8), 0u);
  EXPECT_EQ(ReadU32(c + 20), 0u);
  EXPECT_EQ(ReadU32(c + 5268), 0u);
  EXPECT_EQ(ReadU32(Slot(2) + 8), 0u);
}

TEST_F(ChainCreationTest, AFullTableYieldsFalseWithTheArgumentsUnevaluated) {
  for (uint32_t n = 0; n < 8; ++n)
    PlantU32(Slot(n) + 4, 0x82970000 + n);
  // The returned node is the first argument itself: the table is searched before any argument is
  // evaluated, and the effect words keep their 0x11.
  EXPECT_EQ(Create(kObject), AfterArgs(0));
  EXPECT_EQ(ValueWord(0), 0u);
  EXPECT_EQ(ValueType(), 6u);
  EXPECT_EQ(ReadU32(kEffectParams), 0x11u);
  for (uint32_t n = 0; n < 8; ++n)
    EXPECT_EQ(ReadU32(Slot(n) + 4), 0x82970000 + n);
}

TEST_F(ChainCreationTest, ObjectWordsThatNameNoObjectGiveNoNodes) {
  // Plain integers stand where objects are expected. Creation still succeeds, but the node words
  // become 0.
  CallFunction(
      410, kCreate,
      {IntArg(0x12345678), IntArg(0), IntArg(0x7FFFFFF0), IntArg(1), IntArg(2), IntArg(3)});
  EXPECT_EQ(ValueWord(0), 1u);
  const uint32_t c = Slot(0);
  EXPECT_EQ(ReadU32(c + 12), 0u);
  EXPECT_EQ(ReadU32(c + 16), 0u);
  EXPECT_EQ(ReadU32(c + 20), 0u);
  // Without a node the end position is all zero, and z gets no lift: 0 rather than 0.5 at the
  // source or 0.25 at the target.
  for (uint32_t k = 0; k < 3; ++k) {
    EXPECT_EQ(ReadU32(Point(c, 0) + 4 * k), 0u);
    EXPECT_EQ(ReadU32(Point(c, 1) + 4 * k), 0u);
  }
}

TEST_F(ChainCreationTest, RemoveEndsAndRetractDrawsBackTheTargetsChain) {
  struct Case {
    uint32_t handler;
    bool function;
    bool chain;
    uint32_t state;  // afterwards
    uint32_t owner;  // afterwards
  };
  // Removing ends the chain at once, with state 4 and the owner cleared. Retracting only enters
  // state 2 and keeps the owner, since the chain must go on updating while it is drawn back.
  const Case cases[] = {
      {kRemove, true, true, 4, 0},
      {kRemove, true, false, 1, 0x82970000},
      {kRetract, false, true, 2, kOwner},
      {kRetract, false, false, 1, 0x82970000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.handler + c.chain);
    const uint32_t chain = PlantChain(2, {{0, 0, 0}, {1, 0, 0}});
    // Giving the slot to another owner leaves the target without a chain, and that stranger's
    // record must come through unchanged.
    if (!c.chain) PlantU32(chain + 4, 0x82970000);
    // A non-zero value is planted so that an answer of 0 has to be written to be seen.
    PlantU32(kValue, 0xFFFF);
    const uint32_t next =
        c.function ? CallFunction(410, c.handler, {}) : CallProcedure(411, c.handler, {});
    EXPECT_EQ(next, AfterArgs(0));
    EXPECT_EQ(ReadU32(chain + 24), c.state);
    EXPECT_EQ(ReadU32(chain + 4), c.owner);
    if (c.function) {
      EXPECT_EQ(ValueWord(0), c.chain ? 1u : 0u);
      EXPECT_EQ(ValueType(), 6u);
    }
  }
}

TEST_F(ChainCreationTest, TheStepMovesTheLastPointTowardsThePointBefore) {
  struct Case {
    std::vector<P3> points;
    uint32_t delta;
    ArgNode step;
    P3 expected;
  };
  // Each factor is the step length divided by the span of 5 between the last two points. An
  // elapsed time of 0 gives a length of 1 whatever the speed: 1 / 5 times (-3, -4) is (-0.6,
  // -0.8).
  const float k5 = 1.0f / 5.0f;
  const float k300 = 0.001f * (100.0f * 3.0f) / 5.0f;
  // A speed argument of 0 or below falls back to the chain's own speed at +32, planted as 2: 0.001
  // x 100 x 2 = 0.2, and 0.2 / 5 = 0.04.
  const float kSpeed = 0.001f * (100.0f * 2.0f) / 5.0f;
  const float kHalfStep = 0.001f * (100.0f * 1.5f) / 5.0f;
  // A chain of just two points closer than 10 divides by a curved span instead: 5 x (3 - 0.5 x 5)
  // = 2.5, so the factor is 0.4 and the step (1.2, 1.6). The three-point cases have the same span
  // of 5 yet use it plainly.
  const float kShort = 1.0f / static_cast<float>(5.0 * (3.0 - 0.5 * 5.0));
  const Case cases[] = {
      {{{0, 0, 0}, {3, 4, 0}, {6, 8, 0}}, 0, IntArg(7), {-3 * k5, -4 * k5, 0}},
      {{{0, 0, 0}, {3, 4, 0}, {6, 8, 0}}, 100, IntArg(3), {-3 * k300, -4 * k300, 0}},
      {{{0, 0, 0}, {3, 4, 0}, {6, 8, 0}}, 100, IntArg(0), {-3 * kSpeed, -4 * kSpeed, 0}},
      {{{0, 0, 0}, {3, 4, 0}, {6, 8, 0}}, 100, FloatArg(-1.0f), {-3 * kSpeed, -4 * kSpeed, 0}},
      {{{0, 0, 0}, {3, 4, 0}, {6, 8, 0}}, 100, FloatArg(1.5f), {-3 * kHalfStep, -4 * kHalfStep, 0}},
      {{{3, 4, 0}, {0, 0, 0}}, 0, IntArg(1), {3 * kShort, 4 * kShort, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.delta);
    const uint32_t chain = PlantChain(0, c.points);
    PlantFloat(chain + 32, 2.0f);
    PlantU32(chain + 5288, c.delta);
    EXPECT_EQ(CallFunction(410, kStep, {c.step}), AfterArgs(1));
    EXPECT_EQ(ValueType(), 21u);
    EXPECT_FLOAT_EQ(ValueFloat(0), c.expected.x);
    EXPECT_FLOAT_EQ(ValueFloat(1), c.expected.y);
    EXPECT_EQ(ValueFloat(2), 0.0f);
    // State and count stay as planted: the call answers a step and leaves moving the point to its
    // caller.
    EXPECT_EQ(ReadU32(chain + 24), 1u);
    EXPECT_EQ(ReadU8(chain + 28), c.points.size());
  }
}

// Values chosen where another rounding gives another float: the short span's factor and its
// product in double with one rounding to float, and the step as 0.001 x (delta x speed).
TEST_F(ChainCreationTest, TheStepRoundsTheShortSpanAndTheStepAsTheConsoleDoes) {
  const float x = 1.0237f;
  const float span = static_cast<float>(static_cast<double>(x) * (3.0 - 0.5 * static_cast<double>(x)));
  // The product 7 x 0.7 is rounded to float before the 0.001 is applied; grouping the factors
  // differently could change the last bit.
  const float kStepFloat = 0.001f * (7.0f * 0.7f);
  struct Case {
    std::vector<P3> points;
    uint32_t delta;
    float step;
    P3 expected;
  };
  const Case cases[] = {
      {{{x, 0, 0}, {0, 0, 0}}, 0, 1.0f, {(1.0f / span) * x, 0, 0}},
      {{{0, 0, 0}, {3, 4, 0}, {6, 8, 0}}, 7, 0.7f,
       {(kStepFloat / 5.0f) * -3.0f, (kStepFloat / 5.0f) * -4.0f, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.delta);
    const uint32_t chain = PlantChain(0, c.points);
    PlantU32(chain + 5288, c.delta);
    CallFunction(410, kStep, {FloatArg(c.step)});
    // Compared exactly, because EXPECT_FLOAT_EQ accepts a few units in the last place and would
    // hide the rounding under test.
    EXPECT_EQ(ValueFloat(0), c.expected.x);
    EXPECT_EQ(ValueFloat(1), c.expected.y);
    EXPECT_EQ(ValueFloat(2), 0.0f);
  }
}

TEST_F(ChainCreationTest, TheStepIsZeroWithoutAChainOrASpan) {
  struct Case {
    std::vector<P3> points;
    bool chain;
    uint32_t next;
    uint32_t state;
    uint32_t count;
  };
  const Case cases[] = {
      {{{0, 0, 0}, {1, 0, 0}}, false, AfterArgs(0), 1, 2},            // argument left unevaluated
      {{{1, 0, 0}}, true, AfterArgs(1), 2, 1},                        // drawn back
      {{}, true, AfterArgs(1), 2, 0},                                 // drawn back
      {{{2, 0, 0}, {2, 0, 0}}, true, AfterArgs(1), 1, 2},             // no point removed
      {{{0, 0, 0}, {2, 0, 0}, {2, 0, 0}}, true, AfterArgs(1), 1, 2},  // the one before removed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.points.size() * 2 + c.chain);
    const uint32_t chain = PlantChain(0, c.points);
    if (!c.chain) PlantU32(chain + 4, 0x82970000);
    // The 9s prove that the zero vector is written even when there is no chain.
    PlantVector(kValue, 9, 9, 9);
    EXPECT_EQ(CallFunction(410, kStep, {IntArg(1)}), c.next);
    EXPECT_EQ(ValueType(), 21u);
    for (uint32_t k = 0; k < 3; ++k)
      EXPECT_EQ(ValueWord(k), 0u);
    EXPECT_EQ(ReadU32(chain + 24), c.state);
    EXPECT_EQ(ReadU8(chain + 28), c.count);
  }
}

TEST_F(ChainCreationTest, ACountPastTheRecordsPointsStepsFromTheLastItHolds) {
  const uint32_t chain = PlantChain(0, {});
  // The record holds 100 points, so a count of 250 must be treated as 100, which makes 98 and 99
  // the last pair.
  PlantU8(chain + 28, 250);
  PlantP(Point(chain, 98), {0, 0, 0});
  PlantP(Point(chain, 99), {3, 4, 0});
  PlantU32(chain + 5288, 0);
  CallFunction(410, kStep, {IntArg(1)});
  EXPECT_FLOAT_EQ(ValueFloat(0), -0.6f);
  EXPECT_FLOAT_EQ(ValueFloat(1), -0.8f);
}

TEST_F(ChainCreationTest, ACountPastTheRecordsPointsRemovesOnlyWithinTheRecord) {
  const uint32_t chain = PlantChain(0, {});
  PlantU8(chain + 28, 250);
  PlantP(Point(chain, 98), {2, 0, 0});
  PlantP(Point(chain, 99), {2, 0, 0});
  // The word right after slot 0's record, where shifting points past the end would first do
  // damage.
  const uint32_t next_word = ReadU32(Slot(1));
  CallFunction(410, kStep, {IntArg(1)});
  for (uint32_t k = 0; k < 3; ++k) EXPECT_EQ(ValueWord(k), 0u);
  // One is taken off the limited count, 100 - 1 = 99, not off the stored 250.
  EXPECT_EQ(ReadU8(chain + 28), 99u);
  EXPECT_EQ(ReadU32(Slot(1)), next_word);
}

// A free record's owner word is 0: an owner or target of 0 names no chain and takes none.
TEST_F(ChainCreationTest, AnOwnerOfZeroHasNoChainAndCreatesNone) {
  CallFunction(410, kRemove, {});  // plants the call node
  PlantU32(Slot(0) + 24, 1);
  const uint32_t ring = ReadU16(kRingIndex);
  using Handler = uint32_t (*)(uint32_t, uint32_t, uint32_t);
  struct Case {
    Handler call;
    bool answers;
  };
  const Case cases[] = {
      {[](uint32_t o, uint32_t f, uint32_t r) { return vec::kFnCreateChain(o, f, r); }, true},
      {[](uint32_t o, uint32_t f, uint32_t r) { return vec::kFnRemoveChain(o, f, r); }, true},
      {[](uint32_t o, uint32_t f, uint32_t r) { return vec::kProcRetractChain(o, f, r); }, false},
      {[](uint32_t o, uint32_t f, uint32_t r) { return vec::kFnGetChainStep(o, f, r); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(&c - cases);
    PlantU32(kResult, 0xFFFF);
    EXPECT_EQ(c.call(0, AfterArgs(0), kResult), AfterArgs(0));
    if (c.answers) { EXPECT_EQ(ReadU32(kResult), 0u); }
    // Slot 0 is free with owner 0, so a lookup that compared owners alone would match it and
    // change its state.
    EXPECT_EQ(ReadU32(Slot(0) + 24), 1u);
    EXPECT_EQ(ReadU32(Slot(0) + 4), 0u);
    EXPECT_EQ(ReadU16(kRingIndex), ring);
  }
}

}  // namespace
}  // namespace tavo::test::script
