// The frame step of one game object: the stamp, which of the animation, behaviour, frame and
// follow steps run, and the out-of-range bit.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "engine/game/game_api.h"
#include "engine_game_objects_fixture.h"

namespace {

using namespace tavo::engine::game::test;
namespace game = tavo::engine::game;

// One planted object is updated once per case, and the recorded guest calls show which steps ran
// and in what order. The path runs from the stamp through either the sequence step or animation
// and behaviour to the frame step, and ends with the follow step or with filing in a sector.
// Fixture members such as advance_result and permanent_nodes steer the replaced guest functions,
// so they are set before the update. The later cases test the out-of-range bit against the chain
// of player records. Loops clear the recorded calls first, or one case's steps would show up in
// the next.
class EngineObjectsUpdateTest : public EngineObjectsFixture {
 protected:
  // The steps whose order the cases check.
  Order Steps() const {
    return CallOrderOf({kSequenceStep, kAdvanceAnimation, kAttachedStep, kAnimateObject,
                        kAnimationTimeStep, kBehaviourStep, kFrameStep, kFileInSector,
                        kFollowStep});
  }
};

TEST_F(EngineObjectsUpdateTest, WithoutControllerStampsStepsAndFollows) {
  const uint32_t node = PlantObjectNode();
  game::kUpdateObject(node);
  EXPECT_EQ(StampOf(node), kFrame);
  // Without a controller there is neither an animation nor a behaviour step.
  EXPECT_EQ(Steps(), (Order{kFrameStep, kFollowStep}));
  EXPECT_EQ(NodesOf(kFrameStep), (Order{node}));
  EXPECT_EQ(NodesOf(kFollowStep), (Order{node}));
}

TEST_F(EngineObjectsUpdateTest, PlayerObjectWhileSectorFollowIsOnlyStamped) {
  const uint32_t node = PlantObjectNode();
  // The controller is planted so that the empty step list can only come from the player check, not
  // from a missing controller. The stamp is still written, and the tree walks pass over an object
  // that already carries the current frame.
  PlantController(node);
  PlantPlayers({node});
  PlantU8(kSectorFollowAddress, 1);
  game::kUpdateObject(node);
  EXPECT_EQ(StampOf(node), kFrame);
  EXPECT_EQ(Steps(), Order{});
}

TEST_F(EngineObjectsUpdateTest, PlayerObjectWithoutSectorFollowIsUpdated) {
  const uint32_t node = PlantObjectNode();
  PlantPlayers({node});
  game::kUpdateObject(node);
  EXPECT_EQ(Steps(), (Order{kFrameStep, kFollowStep}));
}

TEST_F(EngineObjectsUpdateTest, SequenceReplacesAnimationAndBehaviour) {
  const uint32_t node = PlantObjectNode();
  PlantController(node);
  // With this state set, the sequence step stands in for the advance, animation and behaviour
  // steps, although the object has a controller that would otherwise run them.
  PlantU16(kSequenceStateAddress, 2);
  game::kUpdateObject(node);
  EXPECT_EQ(Steps(), (Order{kSequenceStep, kFrameStep, kFollowStep}));
  EXPECT_EQ(NodesOf(kSequenceStep), (Order{node}));
}

// The animation decision: the controller's bytes, the advance's answer and the flags.
TEST_F(EngineObjectsUpdateTest, AnimationStepByControllerState) {
  // An advance answer of 1 selects the animation time step instead of AnimateObject, and so does
  // driven_to_end. A nonzero ignore_advance or reevaluate brings AnimateObject back after such an
  // answer.
  struct Case {
    const char* name;
    uint32_t behaviour;
    uint8_t desc_flags;
    int32_t children;
    bool has_animation;
    uint32_t advance;
    uint8_t driven_to_end;  // +0x90
    uint8_t ignore_advance;  // +0x154
    int32_t reevaluate;      // +0x190
    Order expected;
    uint32_t forced;  // r4 of AnimateObject
  };
  // Behaviour 0x801 is 0x800 with 0x1, and 0x1800 is 0x800 with 0x1000; either pair suppresses the
  // animation, while 0x800 alone does not. Flags 0x84 are 0x04 plus the out-of-range bit 0x80,
  // which suppresses it only together with 0x40000. 0x840000 holds both 0x800000 and 0x40000, and
  // there the forcing bit wins, passing 1 in r4.
  const Case cases[] = {
      {"plain", 0, 0x04, 0, true, 0, 0, 0, 0,
       {kAdvanceAnimation, kAnimateObject, kBehaviourStep, kFrameStep, kFollowStep}, 0},
      {"advance ended", 0, 0x04, 0, true, 1, 0, 0, 0,
       {kAdvanceAnimation, kAnimationTimeStep, kBehaviourStep, kFrameStep, kFollowStep}, 0},
      {"advance ended, ignored", 0, 0x04, 0, true, 1, 0, 1, 0,
       {kAdvanceAnimation, kAnimateObject, kBehaviourStep, kFrameStep, kFollowStep}, 0},
      {"advance ended, re-evaluated", 0, 0x04, 0, true, 1, 0, 0, 1,
       {kAdvanceAnimation, kAnimateObject, kBehaviourStep, kFrameStep, kFollowStep}, 0},
      {"driven to end", 0, 0x04, 0, true, 0, 1, 0, 0,
       {kAdvanceAnimation, kAnimationTimeStep, kBehaviourStep, kFrameStep, kFollowStep}, 0},
      {"no current animation", 0, 0x04, 0, false, 0, 0, 0, 0,
       {kBehaviourStep, kFrameStep, kFollowStep}, 0},
      {"children with 0x2000", 0x2000, 0x04, 1, true, 0, 0, 0, 0,
       {kBehaviourStep, kFrameStep, kFollowStep}, 0},
      {"no children with 0x2000", 0x2000, 0x04, 0, true, 0, 0, 0, 0,
       {kAdvanceAnimation, kAnimateObject, kBehaviourStep, kFrameStep, kFollowStep}, 0},
      {"0x800 with 0x1", 0x801, 0x04, 0, true, 0, 0, 0, 0,
       {kBehaviourStep, kFrameStep, kFollowStep}, 0},
      {"0x800 with 0x1000", 0x1800, 0x04, 0, true, 0, 0, 0, 0,
       {kBehaviourStep, kFrameStep, kFollowStep}, 0},
      {"0x800 alone", 0x800, 0x04, 0, true, 0, 0, 0, 0,
       {kAdvanceAnimation, kAnimateObject, kBehaviourStep, kFrameStep, kFollowStep}, 0},
      {"out of range with 0x40000", 0x40000, 0x84, 0, true, 0, 0, 0, 0,
       {kBehaviourStep, kFrameStep, kFollowStep}, 0},
      {"in range with 0x40000", 0x40000, 0x04, 0, true, 0, 0, 0, 0,
       {kAdvanceAnimation, kAnimateObject, kBehaviourStep, kFrameStep, kFollowStep}, 0},
      {"out of range, 0x800000 forces", 0x840000, 0x84, 0, true, 0, 0, 0, 0,
       {kAdvanceAnimation, kAnimateObject, kBehaviourStep, kFrameStep, kFollowStep}, 1},
      {"no animation, 0x800000 forces", 0x800000, 0x04, 0, false, 0, 0, 0, 0,
       {kAdvanceAnimation, kAnimateObject, kBehaviourStep, kFrameStep, kFollowStep}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearCalls();
    const uint32_t node = PlantObjectNode(c.desc_flags, c.behaviour);
    // Only the child count at node +0x10 is set; no child nodes are linked for this.
    PlantU32(node + 0x10, static_cast<uint32_t>(c.children));
    const uint32_t ctl = PlantController(node, c.has_animation);
    PlantU8(ctl + 0x90, c.driven_to_end);
    PlantU8(ctl + 0x154, c.ignore_advance);
    PlantU32(ctl + 0x190, static_cast<uint32_t>(c.reevaluate));
    advance_result = c.advance;
    game::kUpdateObject(node);
    EXPECT_EQ(Steps(), c.expected);
    // The loop body does not run for cases without an AnimateObject call; the step list above
    // already settles whether there should be one.
    for (const Call& call : CallsOf(kAnimateObject)) {
      EXPECT_EQ(call.R(3), node);
      EXPECT_EQ(call.R(4), c.forced);
      EXPECT_EQ(call.R(5), 0u);
    }
  }
}

TEST_F(EngineObjectsUpdateTest, DrivenToEndStoresLastFrameBeforeFullEvaluation) {
  struct Case {
    uint16_t frames;
    float expected;
  };
  // The stored frame is the frame count less one: 16 gives 15 and 1 gives 0. The subtraction is
  // done in 16 bits, so a count of 0 wraps to 65535 instead of giving -1.
  for (const Case c : {Case{16, 15.0f}, Case{1, 0.0f}, Case{0, 65535.0f}}) {
    SCOPED_TRACE(c.frames);
    ClearCalls();
    const uint32_t node = PlantObjectNode();
    const uint32_t ctl = PlantController(node, true, c.frames);
    PlantU8(ctl + 0x90, 1);
    // Without a nonzero word here, an object driven to its end would get the animation time step,
    // and AnimateObject would not run.
    PlantU32(ctl + 0x190, 2);
    game::kUpdateObject(node);
    EXPECT_EQ(ReadFloat(ctl + 0x70), c.expected);
    EXPECT_EQ(CallsOf(kAnimateObject).size(), 1u);
  }
}

TEST_F(EngineObjectsUpdateTest, AttachedObjectAnimatesASuppressedObjectAndSteps) {
  for (const uint8_t active : {uint8_t{0}, uint8_t{1}}) {
    SCOPED_TRACE(active);
    ClearCalls();
    // Bit 0x2000 together with a nonzero child count normally suppresses the animation. The
    // attached object at controller +0x194 lifts that, whether or not it is active.
    const uint32_t node = PlantObjectNode(0x04, 0x2000);
    PlantU32(node + 0x10, 2);  // children: suppressed
    const uint32_t ctl = PlantController(node);
    const uint32_t attached = Alloc(400);
    PlantU8(attached + 0x12C, active);
    PlantU32(ctl + 0x194, attached);
    game::kUpdateObject(node);
    Order expected{kAdvanceAnimation};
    // Byte +0x12C of the attached object decides only whether its own step runs, which comes
    // between the advance and the animation.
    if (active != 0) expected.push_back(kAttachedStep);
    for (const uint32_t step : {kAnimateObject, kBehaviourStep, kFrameStep, kFollowStep})
      expected.push_back(step);
    EXPECT_EQ(Steps(), expected);
    ASSERT_EQ(CallsOf(kAnimateObject).size(), 1u);
    EXPECT_EQ(CallsOf(kAnimateObject)[0].R(4), 0u);  // not forced: an attached object exists
    if (active != 0) {
      EXPECT_EQ(CallsOf(kAttachedStep)[0].R(3), attached);
    }
  }
}

TEST_F(EngineObjectsUpdateTest, BehaviourThatClearsTheDescriptorEndsTheUpdate) {
  const uint32_t node = PlantObjectNode();
  PlantController(node);
  // The descriptor is present when the update starts and gone once the behaviour step returns. The
  // update therefore has to look at the link again after that step; relying on the earlier value
  // would let the frame and follow steps run on an object without a descriptor.
  clear_descriptor_in_behaviour = true;
  game::kUpdateObject(node);
  EXPECT_EQ(Steps(), (Order{kAdvanceAnimation, kAnimateObject, kBehaviourStep}));
}

TEST_F(EngineObjectsUpdateTest, PermanentObjectTakesFirstPlayerSectorWhileSectorFollow) {
  const uint32_t player = PlantObjectNode();
  PlantSectorCell(player, 0x82450000);
  PlantPlayers({player});
  const uint32_t node = PlantObjectNode();
  PlantSectorCell(node, 0x82460000);
  permanent_nodes.insert(node);
  // While this byte is set, a permanent object is filed in the first player's sector in place of
  // the follow step. Its cell changes from 0x82460000 to 0x82450000, and the frame step still
  // comes first.
  PlantU8(kSectorFollowAddress, 1);
  game::kUpdateObject(node);
  EXPECT_EQ(Steps(), (Order{kFrameStep, kFileInSector}));
  EXPECT_EQ(SectorCellWord(node), 0x82450000u);
  const auto filed = CallsOf(kFileInSector);
  ASSERT_EQ(filed.size(), 1u);
  EXPECT_EQ(filed[0].R(3), 0x82450000u);
  EXPECT_EQ(filed[0].R(4), node);
}

TEST_F(EngineObjectsUpdateTest, FollowStepConditions) {
  struct Case {
    const char* name;
    uint32_t node_flags;
    uint8_t follow_check;
    bool permanent;
    uint16_t body_flags;
    uint32_t follow_behaviour, follow_state;  // +0x08, +0x0C
    uint8_t countdown;                         // +0x1D0
    uint8_t transition;
    bool follows;
  };
  // Three rules can stop the follow step through combined conditions, and the cases vary their
  // parts. The body flag rule needs a permanent object, check value 1 and bit 0x40; 0x3F sets all
  // six lower bits but not that one. The countdown rule needs 0x02 in both follow words and a
  // nonzero countdown. Node flag 0x20 and a level transition each stop it alone.
  const Case cases[] = {
      {"plain", 0, 0, false, 0, 0, 0, 0, 0, true},
      {"marked node", 0x20, 0, false, 0, 0, 0, 0, 0, false},
      {"other node flags", 0x10, 0, false, 0, 0, 0, 0, 0, true},
      {"permanent, check 1, body 0x40", 0, 1, true, 0x40, 0, 0, 0, 0, false},
      {"permanent, check 1, body 0", 0, 1, true, 0x3F, 0, 0, 0, 0, true},
      {"permanent, check 2, body 0x40", 0, 2, true, 0x40, 0, 0, 0, 0, true},
      {"not permanent, check 1, body 0x40", 0, 1, false, 0x40, 0, 0, 0, 0, true},
      {"gated, countdown set", 0, 0, false, 0, 0x02, 0x02, 1, 0, false},
      {"gated, countdown 0", 0, 0, false, 0, 0x02, 0x02, 0, 0, true},
      {"one word gated", 0, 0, false, 0, 0x02, 0x01, 1, 0, true},
      {"level transition", 0, 0, false, 0, 0, 0, 0, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearCalls();
    permanent_nodes.clear();
    const uint32_t node = PlantObjectNode();
    PlantU32(node + 0x30, c.node_flags);
    PlantU8(kFollowCheckAddress, c.follow_check);
    if (c.permanent) permanent_nodes.insert(node);
    const uint32_t body = Alloc(600);
    const uint32_t block = Alloc(124);
    // The body flags are read through body +0x0C, then block +0x70.
    PlantU32(body + 0x0C, block);
    PlantU16(block + 0x70, c.body_flags);
    PlantU32(ObjectOf(node) + 0x10, body);
    const uint32_t follow = Alloc(0x200);
    PlantU32(follow + 0x08, c.follow_behaviour);
    PlantU32(follow + 0x0C, c.follow_state);
    PlantU8(follow + 0x1D0, c.countdown);
    // The follow record is two links away: object +0x08 names a cell, and the first word of the
    // cell names the record.
    const uint32_t cell = Alloc(12);
    PlantU32(cell, follow);
    PlantU32(ObjectOf(node) + 0x08, cell);
    PlantU8(kTransitionAddress, c.transition);
    game::kUpdateObject(node);
    EXPECT_EQ(CallsOf(kFollowStep).size(), c.follows ? 1u : 0u);
    // The frame step is independent of all these conditions, so it must run once even where the
    // follow step is held back.
    EXPECT_EQ(CallsOf(kFrameStep).size(), 1u);
  }
}

// The follow record comes through the object's motion link, words of the level data: a link or
// record word naming memory that holds nothing is no follow record (the object follows), where
// the update read the record's flag words through it and crashed the host.
TEST_F(EngineObjectsUpdateTest, AFollowRecordNamingNoMemoryIsNone) {
  constexpr uint32_t kNothing = 0x9F000000;  // never committed
  for (const bool record_word : {false, true}) {
    SCOPED_TRACE(record_word ? "the record word" : "the link word");
    ClearCalls();
    const uint32_t node = PlantObjectNode();
    // The bad address is tried at both links: in a valid cell whose word names the record, and in
    // the object's own link to the cell. Each has to be checked before it is read through.
    if (record_word) {
      const uint32_t cell = Alloc(12);
      PlantU32(cell, kNothing);
      PlantU32(ObjectOf(node) + 0x08, cell);
    } else {
      PlantU32(ObjectOf(node) + 0x08, kNothing);
    }
    game::kUpdateObject(node);
    EXPECT_EQ(CallsOf(kFollowStep).size(), 1u);
  }
}

TEST_F(EngineObjectsUpdateTest, ObjectWithoutDescriptorIsLeftAlone) {
  const uint32_t node = PlantObjectNode();
  // Unlike the case where the behaviour clears it, the descriptor is missing from the start, so
  // not even the first step may run.
  PlantU32(ObjectOf(node) + 4, 0);
  game::kUpdateObject(node);
  EXPECT_EQ(Steps(), Order{});
}

// ---- The out-of-range bit ---------------------------------------------------------------------

class EngineObjectsRangeTest : public EngineObjectsFixture {};

TEST_F(EngineObjectsRangeTest, ManhattanDistanceBelowTheRangeKeepsInRange) {
  struct Case {
    uint8_t range;
    uint8_t start_flags;
    bool out_of_range;
  };
  // The player stands at (3, 4, -5) from the node: distance 3 + 4 + 5 = 12.
  for (const Case c : {Case{12, 0x04, true}, Case{13, 0x84, false}, Case{255, 0x84, false},
                       Case{0, 0x04, true}}) {
    SCOPED_TRACE(c.range);
    const uint32_t node = PlantObjectNode(c.start_flags, 0, 0, 10.0f, 20.0f, 30.0f);
    const uint32_t player = PlantObjectNode(0x04, 0, 0, 13.0f, 24.0f, 25.0f);
    PlantPlayers({player});
    SetRange(node, c.range);
    game::kUpdatePlayerRangeFlag(node);
    EXPECT_EQ(FlagsOf(node), c.out_of_range ? 0x84 : 0x04);
  }
}

TEST_F(EngineObjectsRangeTest, RangeZeroOnlyForOwnOrAllRangePlayer) {
  const uint32_t node = PlantObjectNode(0x04);
  const uint32_t far_player = PlantObjectNode(0x04, 0, 0, 500.0f, 0, 0);
  PlantPlayers({far_player});
  // No distance is below a range of 0, not even 0 itself, so the bit is set unless one of the two
  // exceptions tested next applies.
  game::kUpdatePlayerRangeFlag(node);
  EXPECT_EQ(FlagsOf(node), 0x84);

  SetFlags(far_player, 0x05);  // bit 0x01: every object is in range of it
  game::kUpdatePlayerRangeFlag(node);
  EXPECT_EQ(FlagsOf(node), 0x04);

  SetFlags(far_player, 0x04);
  // Its distance to itself is 0, which is still not below a range of 0. Only the rule for the
  // player's own object keeps the bit clear.
  game::kUpdatePlayerRangeFlag(far_player);  // the player's own object
  EXPECT_EQ(FlagsOf(far_player), 0x04);
}

TEST_F(EngineObjectsRangeTest, LaterPlayersOfTheChainCount) {
  const uint32_t node = PlantObjectNode(0x04);
  SetRange(node, 10);
  const uint32_t first = PlantObjectNode(0x04, 0, 0, 100.0f, 0, 0);
  const uint32_t second = PlantObjectNode(0x04, 0, 0, 0, 0, 9.5f);
  // The first player is too far away at 100, but the second is at 9.5, below the range of 10. One
  // player in range is enough to clear the bit, wherever it stands in the chain.
  PlantPlayers({first, second});
  game::kUpdatePlayerRangeFlag(node);
  EXPECT_EQ(FlagsOf(node), 0x04);
}

TEST_F(EngineObjectsRangeTest, ALoopingChainEndsAfterFourRecords) {
  const uint32_t node = PlantObjectNode(0x04);
  // The four leading players are all far away, and the fifth record names the node itself, which
  // would clear the bit if the walk reached it.
  const uint32_t players[5] = {PlantObjectNode(0x04, 0, 0, 100, 0, 0),
                               PlantObjectNode(0x04, 0, 0, 200, 0, 0),
                               PlantObjectNode(0x04, 0, 0, 300, 0, 0),
                               PlantObjectNode(0x04, 0, 0, 400, 0, 0), node};
  PlantPlayers({players[0], players[1], players[2], players[3], players[4]});
  game::kUpdatePlayerRangeFlag(node);
  EXPECT_EQ(FlagsOf(node), 0x84);  // the fifth record (the node's own) is not walked

  const uint32_t record = ReadU32(kFirstPlayerRecordAddress);
  // Record +8 is the link to the next player record, so the walk now meets the same distant player
  // again and again and must still end.
  PlantU32(record + 8, record);  // a record that is its own next
  game::kUpdatePlayerRangeFlag(node);
  EXPECT_EQ(FlagsOf(node), 0x84);
}

TEST_F(EngineObjectsRangeTest, NaNDistanceIsOutOfRange) {
  const uint32_t node = PlantObjectNode(0x04);
  SetRange(node, 200);
  const uint32_t player = PlantObjectNode(0x04);
  // 0x7FC00000 is a quiet NaN, written into the player's position. Every ordered comparison with
  // NaN is false, so the test for a distance below the range fails even at range 200. Turning it
  // round to ask whether the distance is at least the range would put this player in range.
  PlantU32(ReadU32(player + 0x24) + 0x34, 0x7FC00000);
  PlantPlayers({player});
  game::kUpdatePlayerRangeFlag(node);
  EXPECT_EQ(FlagsOf(node), 0x84);
}

TEST_F(EngineObjectsRangeTest, NoDescriptorNoChange) {
  const uint32_t node = PlantObjectNode(0x04);
  // The descriptor's address is taken before the link at object +4 is cleared, because it can no
  // longer be found through the object afterwards. The flag byte is then read directly at
  // descriptor +0x29.
  const uint32_t desc = DescOf(node);
  PlantU32(ObjectOf(node) + 4, 0);
  game::kUpdatePlayerRangeFlag(node);
  EXPECT_EQ(ReadU8(desc + 0x29), 0x04);
}

}  // namespace
