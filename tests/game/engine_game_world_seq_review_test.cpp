// Hostile data through the exits, the child-list moves and the level transition: names without a
// terminator or far over their fields, huge view counts, nodes linked to themselves, sibling and
// parent chains that loop, huge child counts, and a staged root that is the live one. Nothing
// may write past its field, loop or crash.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/game/game_api.h"
#include "engine_game_world_sequencing_fixture.h"

namespace tavo::engine::game::test {
namespace {

// ---- Names -------------------------------------------------------------------------------------

struct HostileName {
  const char* what;
  // The text planted as the requested level name. The name fields hold 30 bytes, so 29 characters
  // and a terminator are the most that fit.
  std::string target;
  // Chooses the routine under test: kGoToLevelDirect when true, kGoToNextLevel when false.
  bool direct;  // through GoToLevelDirect
};

// Thirty characters is the shortest length that must be refused, since it leaves no room for the
// terminator. The rows that begin with here_10$ name the running level with an entry, and the
// end_b row a world end, so the length has to be refused on those routes too.
const HostileName kHostileNames[] = {
    {"30 characters", std::string(30, 'n'), false},
    {"300 characters", std::string(300, 'n'), false},
    {"300 characters with an entry of the running level", "here_10$" + std::string(292, '7'),
     false},
    {"a world end followed by 280 bytes", "end_b" + std::string(280, 'z'), false},
    {"300 characters, direct", std::string(300, 'n'), true},
    {"30 characters, direct", "here_10$" + std::string(22, '4'), true},
};

class EngineWorldSeqReviewNameTest : public EngineWorldSeqFixture,
                                     public ::testing::WithParamInterface<HostileName> {};

TEST_P(EngineWorldSeqReviewNameTest, AnOverlongNameIsRefusedAndNothingAroundTheFieldsChanges) {
  const HostileName& c = GetParam();
  // The revisit word starts at 1 so that clearing it, as an accepted change during a revisit does,
  // would be noticed after the refusal.
  PlantU32(kRevisit, 1);
  PlantU32(kPass, 0);
  PlantU32(kReferenceNode, 0x82A20000);
  PlantU32(0x82C0625D, 0xA5A5A5A5);  // the word after the next name's 30 bytes
  PlantTarget(c.target);
  if (c.direct) {
    kGoToLevelDirect(kTarget);
  } else {
    kGoToNextLevel(kTarget, 0);
  }
  // The next name, current name, mode byte, carry-over byte and revisit word must all keep their
  // earlier values: a refusal happens before any state is changed.
  EXPECT_EQ(ReadString(kNextName, 30), "NEXT");
  EXPECT_EQ(ReadString(kCurrentName, 30), "here_10");
  EXPECT_EQ(ReadU32(0x82C0625D), 0xA5A5A5A5u);
  EXPECT_EQ(ReadU8(kModeByte), 9u);
  EXPECT_EQ(ReadU8(kCarryOver), 1u);
  EXPECT_EQ(ReadU32(kRevisit), 1u);
  // No recorded routine may have run either.
  EXPECT_TRUE(CallOrder().empty());
  // Reading up to 400 bytes covers the longest target of 300, so the whole source text is
  // compared.
  EXPECT_EQ(ReadString(kTarget, 400), c.target);
}

INSTANTIATE_TEST_SUITE_P(EngineWorldSeqReviewNames, EngineWorldSeqReviewNameTest,
                         ::testing::ValuesIn(kHostileNames), [](const auto& name_case) {
                           // Cases are named by index because gtest accepts only letters, digits
                           // and underscores in a parameter name, while the descriptions contain
                           // spaces and commas.
                           return "case" + std::to_string(name_case.index);
                         });

class EngineWorldSeqReviewTest : public EngineWorldSeqFixture {};

// This is the accepted side of the length limit: 9 characters plus 20 digits make 29, and the
// terminator takes the thirtieth byte.
TEST_F(EngineWorldSeqReviewTest, ATwentyNineCharacterEntryOfAnotherLevelFits) {
  // The whole 29-character name, `$` and digits included, becomes the next level name, and the
  // byte after the field is untouched.
  const std::string name = "other_10$" + std::string(20, '9');
  PlantU32(0x82C0625D, 0xA5A5A5A5);
  PlantTarget(name);
  kGoToNextLevel(kTarget, 0);
  EXPECT_EQ(ReadString(kNextName, 30), name);
  EXPECT_EQ(ReadU32(0x82C0625D), 0xA5A5A5A5u);
  // An accepted change leaves 6 in the mode byte, where a refused one leaves 9.
  EXPECT_EQ(ReadU8(kModeByte), 6u);
}

// ---- Forged front-end words during a revisit ---------------------------------------------------

struct ForgedRevisit {
  const char* what;
  uint32_t revisited_world;
  uint32_t saved_world;
  uint32_t end_of_game;
  // Text planted as the saved campaign level, which is also the expected next name when every word
  // is acceptable.
  std::string backup;
  const char* next;  // expected next level name
  size_t refreshes;  // calls of the front end's return routine
};

// Each of the first eight rows spoils one value of the set 2, 3, 0, camp_30 and must end at
// back_10 with no refresh. The last row is the accepted limit: saved world 9 still returns to
// camp_30 with one refresh, while 10 does not.
const ForgedRevisit kForgedRevisits[] = {
    {"revisited world 0xFFFFFFFF", 0xFFFFFFFF, 3, 0, "camp_30", "back_10", 0},
    {"revisited world 255", 255, 3, 0, "camp_30", "back_10", 0},
    {"revisited world 0", 0, 3, 0, "camp_30", "back_10", 0},
    {"saved campaign world 0xFFFFFFFF", 2, 0xFFFFFFFF, 0, "camp_30", "back_10", 0},
    {"saved campaign world 10", 2, 10, 0, "camp_30", "back_10", 0},
    {"a saved level of 300 characters", 2, 3, 0, std::string(300, 'c'), "back_10", 0},
    {"a saved level with a control byte", 2, 3, 0, "camp\x01_30", "back_10", 0},
    {"the end of the game set to all ones", 2, 3, 0xFFFFFFFF, "camp_30", "back_10", 0},
    {"saved campaign world 9", 2, 9, 0, "camp_30", "camp_30", 1},
};

class EngineWorldSeqReviewRevisitTest : public EngineWorldSeqFixture,
                                        public ::testing::WithParamInterface<ForgedRevisit> {};

TEST_P(EngineWorldSeqReviewRevisitTest, ForgedWordsLeaveTheGameRuleInPlace) {
  const ForgedRevisit& c = GetParam();
  // The revisit flag is all ones instead of 1, and the last row still has to take the return to
  // the campaign level.
  PlantU32(kRevisit, 0xFFFFFFFF);
  PlantU32(kPass, 0);
  PlantU32(kRevisitedWorld, c.revisited_world);
  PlantU32(kSavedCampaignWorld, c.saved_world);
  PlantU32(0x82876130, c.end_of_game);
  PlantString(kCampaignBackup, c.backup);
  // Guards the bytes behind the next name, which a 300-character saved level would overwrite if it
  // were copied without a limit.
  PlantU32(0x82C0625D, 0xA5A5A5A5);
  // No row expects this target as the next name: during a revisit the requested level is replaced.
  PlantTarget("SWAMP_60");
  kGoToNextLevel(kTarget, 0);
  EXPECT_EQ(ReadString(kNextName, 30), c.next);
  EXPECT_EQ(ReadU32(0x82C0625D), 0xA5A5A5A5u);
  EXPECT_EQ(ReadU8(kModeByte), 6u);
  // The revisit and pass words end at zero in every row, whether or not the saved data was usable.
  EXPECT_EQ(ReadU32(kRevisit), 0u);
  EXPECT_EQ(ReadU32(kPass), 0u);
  EXPECT_EQ(CallsOf(kProgressRefresh).size(), c.refreshes);
}

INSTANTIATE_TEST_SUITE_P(EngineWorldSeqReviewRevisits, EngineWorldSeqReviewRevisitTest,
                         ::testing::ValuesIn(kForgedRevisits), [](const auto& revisit_case) {
                           return "case" + std::to_string(revisit_case.index);
                         });

// ---- A warp with a view count over the slots ---------------------------------------------------

constexpr uint32_t kRecord = 0x82A40000;
constexpr uint32_t kFocus = 0x82A40100;
constexpr uint32_t kObject = 0x82A40200;
constexpr uint32_t kFocusGlobal = 0x82A40300;
constexpr uint32_t kRoot = 0x82A40400;
constexpr uint32_t kEntryTransform = 0x82A40500;
constexpr uint32_t kView = 0x82A40600;

// Builds the smallest scene a warp needs: a root with the focus node as its only child, and the
// lookup routines recorded together with the planted addresses. In a node, +8 and +12 are the
// first and last child, +16 the child count, +20 and +24 the next and previous sibling, and +28
// the parent.
class EngineWorldSeqReviewWarpTest : public EngineWorldSeqFixture {
 protected:
  void SetUp() override {
    EngineWorldSeqFixture::SetUp();
    PlantU32(kEntryWordAt, 1u << 16);
    RecordCalls(kFocusRecordOf, kRecord);
    RecordCalls(kRecordObjectOf, kFocus);
    RecordCalls(kFindEntry, kEntryTransform);
    RecordCalls(kViewSlotObject, kView);
    PlantU32(kFocus + 4, kObject);
    PlantU32(kFocus + 28, kRoot);
    PlantU32(kFocus + 36, kFocusGlobal);
    // As the only child, the focus node is both first and last, and the count is 1.
    PlantU32(kRoot + 8, kFocus);
    PlantU32(kRoot + 12, kFocus);
    PlantU32(kRoot + 16, 1);
    PlantU32(kGlobalRootAt, kRoot);
    PlantU32(kView + 4, 0x82A40680);
  }
};

TEST_F(EngineWorldSeqReviewWarpTest, AViewCountOverTheSlotsVisitsOnlyTheFiveSlots) {
  // 5 is the exact number of slots, 6 the first count over it and 255 the largest the byte can
  // hold. All three must give the same five visits.
  for (const uint32_t count : {5u, 6u, 255u}) {
    SCOPED_TRACE(count);
    // Recorded calls pile up across passes, so without this the second pass would see ten slot
    // lookups.
    ClearCalls();
    PlantU8(kViewCount, static_cast<uint8_t>(count));
    // Planted again so that every pass starts from the same entry word, whatever the previous warp
    // left there.
    PlantU32(kEntryWordAt, 1u << 16);
    // The part before the $ is the running level, so this asks for a move to an entry inside it
    // and not for a level change.
    PlantTarget("here_10$2");
    kGoToNextLevel(kTarget, 0);
    const auto slots = CallsOf(kViewSlotObject);
    ASSERT_EQ(slots.size(), 5u);
    // The first argument is the slot index, so the visits must be 0 to 4 in order, with none
    // repeated.
    for (uint32_t i = 0; i < slots.size(); ++i) EXPECT_EQ(slots[i].R(3), i);
    EXPECT_EQ(CallsOf(kSetPosition).size(), 5u);
  }
}

TEST_F(EngineWorldSeqReviewWarpTest, AFocusNodeThatIsItsOwnSiblingLeavesNoStaleLinks) {
  // The focus node under another parent, linked to itself both ways: re-attached under the
  // root, the old parent keeps no link to it.
  constexpr uint32_t kOldParent = 0x82A40700;
  PlantU32(kFocus + 28, kOldParent);
  // With both sibling links pointing back at the node, an unlink that simply passes its neighbours
  // on would leave the old parent pointing at the node it has just lost.
  PlantU32(kFocus + 20, kFocus);
  PlantU32(kFocus + 24, kFocus);
  PlantU32(kOldParent + 8, kFocus);
  PlantU32(kOldParent + 12, kFocus);
  PlantU32(kOldParent + 16, 1);
  // SetUp had already put the focus node under the root, so the root is emptied to make the new
  // attachment visible.
  PlantU32(kRoot + 8, 0);
  PlantU32(kRoot + 12, 0);
  PlantU32(kRoot + 16, 0);
  // No views, so only the focus node's move is exercised.
  PlantU8(kViewCount, 0);
  PlantTarget("here_10$2");
  kGoToNextLevel(kTarget, 0);
  EXPECT_EQ(ReadU32(kOldParent + 8), 0u);
  EXPECT_EQ(ReadU32(kOldParent + 12), 0u);
  EXPECT_EQ(ReadU32(kOldParent + 16), 0u);
  EXPECT_EQ(ReadU32(kRoot + 8), kFocus);
  EXPECT_EQ(ReadU32(kRoot + 16), 1u);
  // The node is now the root's only child, so both sibling links must be zero and no longer point
  // to itself.
  EXPECT_EQ(ReadU32(kFocus + 20), 0u);
  EXPECT_EQ(ReadU32(kFocus + 24), 0u);
  EXPECT_EQ(ReadU32(kFocus + 28), kRoot);
}

// ---- Child-list moves --------------------------------------------------------------------------

constexpr uint32_t kP = 0x82A50000;
constexpr uint32_t kQ = 0x82A50080;
constexpr uint32_t kN = 0x82A50100;
constexpr uint32_t kM = 0x82A50180;

class EngineWorldSeqReviewChildTest : public RecordedCallsTest {
 protected:
  void SetUp() override {
    RecordedCallsTest::SetUp();
    InstallRegisteredFunctions();
    // Clears all four nodes, so any link a test does not plant reads as none.
    for (uint32_t at = kP; at < kM + 0x80; at += 4) PlantU32(at, 0);
  }
};

// Both moves must first take N out of Q, although its sibling links name N itself, and then leave
// it with clean links under P.
TEST_F(EngineWorldSeqReviewChildTest, ANodeLinkedToItselfIsDetachedCleanly) {
  // N is Q's only child and its own next and previous sibling.
  for (const bool prepend : {false, true}) {
    SCOPED_TRACE(prepend);
    PlantU32(kQ + 8, kN);
    PlantU32(kQ + 12, kN);
    PlantU32(kQ + 16, 1);
    PlantU32(kN + 20, kN);
    PlantU32(kN + 24, kN);
    PlantU32(kN + 28, kQ);
    // P is emptied on each pass because the previous one left N attached to it.
    PlantU32(kP + 8, 0);
    PlantU32(kP + 12, 0);
    PlantU32(kP + 16, 0);
    // P has no children, so putting N first or last gives the same list and one set of
    // expectations serves both routines. The return value is P's new child count.
    const uint32_t count = prepend ? kPrependChildNode(kP, kN) : kAppendChildNode(kP, kN);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(ReadU32(kQ + 8), 0u);
    EXPECT_EQ(ReadU32(kQ + 12), 0u);
    EXPECT_EQ(ReadU32(kQ + 16), 0u);
    EXPECT_EQ(ReadU32(kP + 8), kN);
    EXPECT_EQ(ReadU32(kP + 12), kN);
    EXPECT_EQ(ReadU32(kN + 20), 0u);
    EXPECT_EQ(ReadU32(kN + 24), 0u);
    EXPECT_EQ(ReadU32(kN + 28), kP);
  }
}

// Taking N from its old parent would here mean editing N's own child list, dropping its count from
// 3 to 2. The move must skip that and only change N's parent.
TEST_F(EngineWorldSeqReviewChildTest, ANodeThatIsItsOwnParentKeepsItsChildCount) {
  PlantU32(kN + 28, kN);
  PlantU32(kN + 16, 3);
  PlantU32(kN + 8, kM);
  PlantU32(kN + 12, kM);
  EXPECT_EQ(kAppendChildNode(kP, kN), 1u);
  EXPECT_EQ(ReadU32(kN + 16), 3u);
  EXPECT_EQ(ReadU32(kN + 8), kM);
  EXPECT_EQ(ReadU32(kN + 12), kM);
  EXPECT_EQ(ReadU32(kN + 28), kP);
  EXPECT_EQ(ReadU32(kP + 8), kN);
}

TEST_F(EngineWorldSeqReviewChildTest, HugeChildCountsWrapAsTheConsoleAddDoes) {
  struct Case {
    // Child counts of P and Q before the move, then P's count, which is also returned, and Q's
    // count after it.
    uint32_t parent_count, old_count, result, old_after;
  };
  // The counts are plain 32-bit arithmetic: 0x7FFFFFFF + 1 gives 0x80000000, 0xFFFFFFFF + 1 gives
  // 0, and 0 - 1 gives 0xFFFFFFFF. Nothing is clamped.
  for (const Case c : {Case{0x7FFFFFFF, 0x80000000, 0x80000000, 0x7FFFFFFF},
                       Case{0xFFFFFFFF, 0, 0, 0xFFFFFFFF}, Case{5, 1, 6, 0}}) {
    PlantU32(kP + 16, c.parent_count);
    // P's child links are empty while its count is large, so the result can only come from the
    // count word and not from walking the list.
    PlantU32(kP + 8, 0);
    PlantU32(kP + 12, 0);
    PlantU32(kQ + 16, c.old_count);
    PlantU32(kQ + 8, kN);
    PlantU32(kQ + 12, kN);
    PlantU32(kN + 20, 0);
    PlantU32(kN + 24, 0);
    PlantU32(kN + 28, kQ);
    EXPECT_EQ(kAppendChildNode(kP, kN), c.result);
    EXPECT_EQ(ReadU32(kP + 16), c.result);
    EXPECT_EQ(ReadU32(kQ + 16), c.old_after);
  }
}

TEST_F(EngineWorldSeqReviewChildTest, AParentChainThatLoopsEndsTheCheckAndMovesNothing) {
  // P's ancestors loop (P under Q under P); N stays where it is.
  PlantU32(kP + 28, kQ);
  // The walk up from P goes P, Q, P and so on without meeting N or a root, so it needs a bound of
  // its own to end.
  PlantU32(kQ + 28, kP);
  PlantU32(kM + 8, kN);
  PlantU32(kM + 12, kN);
  PlantU32(kM + 16, 1);
  PlantU32(kN + 28, kM);
  // Both routines run in turn on the same nodes; after them N must still be under M, with M's
  // count at 1 and P's at 0.
  kAppendChildNode(kP, kN);
  kPrependChildNode(kP, kN);
  EXPECT_EQ(ReadU32(kN + 28), kM);
  EXPECT_EQ(ReadU32(kM + 16), 1u);
  EXPECT_EQ(ReadU32(kP + 16), 0u);
}

// ---- The level transition ----------------------------------------------------------------------

constexpr uint32_t kReferenceAt = 0x82C0682C;
constexpr uint32_t kListHeadAt = 0x82C07D70;
constexpr uint32_t kDormantAt = 0x82C07D78;
constexpr uint32_t kLevelObjectRootAt = 0x82C07D7C;
constexpr uint32_t kStagedGlobal = 0x82C05F48;
constexpr uint32_t kSceneRootAt = 0x82C060A4;
constexpr uint32_t kSectorId = 0x82BFE254;
constexpr uint32_t kListMark = 0x82BFE064;
constexpr uint32_t kEndFrames = 0x82103840;
constexpr uint32_t kNotifyAlt = 0x821269C8;
constexpr uint32_t kKeyedEntry = 0x821D9278;

constexpr uint32_t kLive = 0x82A60000;
constexpr uint32_t kA = 0x82A60080;
constexpr uint32_t kB = 0x82A60100;
constexpr uint32_t kC = 0x82A60180;
constexpr uint32_t kObjectA = 0x82A60200;
constexpr uint32_t kObjectB = 0x82A60240;
constexpr uint32_t kOut = 0x82A60300;

// Records the routines the transition calls and lays out a live root with three children. Tests
// then replace single links or globals to make the structure loop or refer to itself.
class EngineWorldSeqReviewTransitionTest : public RecordedCallsTest {
 protected:
  void SetUp() override {
    RecordedCallsTest::SetUp();
    InstallRegisteredFunctions();
    RecordCalls({kEndFrames, kNotifyAlt, 0x8211F1F8, 0x821443D8, 0x821C48E0, 0x8211EE98,
                 0x822A6AF0, 0x82238FE0, 0x82238AA8, 0x822F7708, kNodeSector, kKeyedEntry});
    // The cleared range also covers the staged root at 0x82A60280 that the looping test uses, so
    // that root starts without children.
    for (uint32_t at = kLive; at < kOut + 0x10; at += 4) PlantU32(at, 0);
    // The live root's children: object nodes A and B, and C of another kind.
    Children(kLive, {kA, kB, kC});
    // The first word of a node is its kind. Kind 2 nodes carry an object address at +4; C has kind
    // 8 and no object.
    PlantU32(kA, 2);
    PlantU32(kA + 4, kObjectA);
    PlantU32(kB, 2);
    PlantU32(kB + 4, kObjectB);
    PlantU32(kC, 8);
    PlantU32(kGlobalRootAt, kLive);
    // Set to 1 so that the commit's clearing of it can be seen.
    PlantU8(kCarryOver, 1);
  }
  // Links the nodes in list order under the parent, with zero before the first and after the last.
  // The list must not be empty, because front and back are read unconditionally.
  void Children(uint32_t parent, const std::vector<uint32_t>& kids) {
    PlantU32(parent + 8, kids.front());
    PlantU32(parent + 12, kids.back());
    PlantU32(parent + 16, static_cast<uint32_t>(kids.size()));
    for (size_t i = 0; i < kids.size(); ++i) {
      PlantU32(kids[i] + 28, parent);
      PlantU32(kids[i] + 24, i == 0 ? 0 : kids[i - 1]);
      PlantU32(kids[i] + 20, i + 1 == kids.size() ? 0 : kids[i + 1]);
    }
  }
};

// Moving the live root's children onto itself would append to the very list being walked. The
// links and count must stay as they were, with no notification sent.
TEST_F(EngineWorldSeqReviewTransitionTest, AStagedRootThatIsTheLiveOneMovesNothing) {
  PlantU32(kStagedGlobal, kLive);
  kCommitLevelTransition();
  EXPECT_TRUE(CallsOf(kNotifyAlt).empty());
  EXPECT_EQ(ReadU32(kLive + 8), kA);
  EXPECT_EQ(ReadU32(kLive + 12), kC);
  EXPECT_EQ(ReadU32(kLive + 16), 3u);
  EXPECT_EQ(ReadU32(kA + 20), kB);
  EXPECT_EQ(ReadU32(kGlobalRootAt), kLive);
  // The rest of the commit still runs: the carry-over byte is cleared even though nothing moved.
  EXPECT_EQ(ReadU8(kCarryOver), 0u);
}

TEST_F(EngineWorldSeqReviewTransitionTest, LoopingListsEndTheCommitsWalks) {
  // The live root's children loop A -> B -> A; the state block's list loops in two without the
  // mark.
  PlantU32(kB + 20, kA);
  // Together with B's next link this closes the loop in both directions and cuts C out of the
  // forward chain.
  PlantU32(kA + 24, kB);
  constexpr uint32_t kStaged = 0x82A60280;
  PlantU32(kStagedGlobal, kStaged);
  // The list entries link through +4: 0x82A60400 leads to 0x82A60410 and back. The value planted
  // as the mark is neither address.
  PlantU32(kListHeadAt, 0x82A60400);
  PlantU32(0x82A60404, 0x82A60410);
  PlantU32(0x82A60414, 0x82A60400);
  PlantU32(kListMark, 0x82A60999);
  kCommitLevelTransition();
  // A and B are the only nodes the forward walk can reach, so more than two notifications would
  // mean one was visited twice.
  EXPECT_LE(CallsOf(kNotifyAlt).size(), 2u);
  EXPECT_EQ(ReadU32(0x82A60404), 0x82A60410u);
  EXPECT_EQ(ReadU32(0x82A60414), 0x82A60400u);
  // Ending the walk early must not abandon the commit: the staged root still becomes the global
  // root and A is moved under it.
  EXPECT_EQ(ReadU32(kGlobalRootAt), kStaged);
  EXPECT_EQ(ReadU32(kA + 28), kStaged);
}

TEST_F(EngineWorldSeqReviewTransitionTest, LoopingSiblingsEndTheSectorLookUps) {
  // The level scene root's children A -> B -> A, neither the transition sector; B's children
  // a self-loop without an anchor node.
  PlantU32(kSceneRootAt, kLive);
  // A's next link is still B from SetUp, so this one change makes the sibling chain endless.
  PlantU32(kB + 20, kA);
  PlantU32(kC, 0x20);
  PlantU32(kSectorId, 0x77);
  EXPECT_EQ(kFindTransitionSector(), 0u);
  // B's child list now starts at A, whose next link is B, so this walk runs through the same loop
  // of two.
  PlantU32(kB + 8, kA);
  PlantU32(kA, 3);
  PlantU32(kOut, 0x11111111);
  kGetSectorAnchorPoint(kB, kOut);
  // With no anchor found the output point is left as it was, so the caller keeps its own value.
  EXPECT_EQ(ReadU32(kOut), 0x11111111u);
  EXPECT_TRUE(CallsOf(kKeyedEntry).empty());
}

// One node serves as the global root, the level object root and the dormant root at once. Parking
// it under the dormant root would make it its own parent and every later walk up from it endless.
TEST_F(EngineWorldSeqReviewTransitionTest, ALevelObjectRootThatIsTheGlobalRootIsNotParkedInItself) {
  PlantU32(kReferenceAt, 0);
  PlantU32(kLevelObjectRootAt, kLive);
  PlantU32(kDormantAt, kLive);
  kPrepareLevelTransition();
  EXPECT_NE(ReadU32(kLive + 28), kLive);
  // The three children given by SetUp are gone from the root, and its count agrees with the empty
  // list.
  EXPECT_EQ(ReadU32(kLive + 8), 0u);
  EXPECT_EQ(ReadU32(kLive + 16), 0u);
}

}  // namespace
}  // namespace tavo::engine::game::test
