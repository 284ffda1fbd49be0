// The seamless level transition on planted roots: the preparation parks the old level under the
// level object root, the commit installs the staged level and moves the old root's object nodes.
//   State block 0x82C06220: player record header +0x600, reference node +0x60C, +0x5D8, list
//   head +0x1B50, +0x1B54, dormant root +0x1B58, level object root +0x1B5C, global root +0x1B60.
//   Staged: global root 0x82C05F48, level object root 0x82C06068, level scene root 0x82C0606C,
//   dormant root 0x82C06074, words 0x82BFE06C to 0x82BFE07C; level scene root 0x82C060A4; player
//   sector table 0x82C06080; transition sector id 0x82BFE254; list mark 0x82BFE064.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "engine/game/game_api.h"
#include "support/recorded_calls.h"

namespace tavo::engine::game::test {
namespace {

// These compile-time checks pin each callable to its address, so a binding that moves fails the
// build instead of sending a test into another function.
static_assert(kPrepareLevelTransition.kAddress == 0x82103AE0);
static_assert(kCommitLevelTransition.kAddress == 0x82103D98);
static_assert(kFindTransitionSector.kAddress == 0x82103D58);
static_assert(kGetTransitionPoint.kAddress == 0x82103CF8);
static_assert(kGetSectorAnchorPoint.kAddress == 0x82103C60);
static_assert(kRefreshObjectForTransition.kAddress == 0x82103AB8);

// Each of these is the state block base plus its offset, e.g. 0x82C06220 + 0x600 = 0x82C06820. The
// reference node word sits 0x0C above the header, so the three header words the commit writes (+0,
// +4, +8) end just below it.
constexpr uint32_t kPlayerHeader = 0x82C06820;
constexpr uint32_t kReferenceNodeAt = 0x82C0682C;
constexpr uint32_t kViewParamsAt = 0x82C067F8;
constexpr uint32_t kListHeadAt = 0x82C07D70;
constexpr uint32_t kNamedListAt = 0x82C07D74;
constexpr uint32_t kDormantAt = 0x82C07D78;
constexpr uint32_t kLevelObjectRootAt = 0x82C07D7C;
constexpr uint32_t kGlobalRootAt = 0x82C07D80;
constexpr uint32_t kStagedGlobal = 0x82C05F48;
constexpr uint32_t kStagedLevelObject = 0x82C06068;
constexpr uint32_t kStagedScene = 0x82C0606C;
constexpr uint32_t kStagedDormant = 0x82C06074;
// First of five consecutive words, 0x82BFE06C to 0x82BFE07C. The commit spreads them over three
// separate destinations, so their order matters.
constexpr uint32_t kStagedWords = 0x82BFE06C;
constexpr uint32_t kSceneRootAt = 0x82C060A4;
constexpr uint32_t kPlayerSectors = 0x82C06080;
constexpr uint32_t kSectorId = 0x82BFE254;
constexpr uint32_t kListMark = 0x82BFE064;
constexpr uint32_t kCarryOver = 0x82875E08;
constexpr uint32_t kTransitionFlag = 0x82875E0C;
constexpr uint32_t kSoundKeyWord = 0x828373F8;

constexpr uint32_t kEndFrames = 0x82103840;
constexpr uint32_t kNodeSector = 0x8211F778;
constexpr uint32_t kRefreshComponent = 0x8211F1F8;
constexpr uint32_t kPlaySound = 0x821443D8;
constexpr uint32_t kReleaseRender = 0x821C48E0;
constexpr uint32_t kReleaseObjects = 0x8211EE98;
constexpr uint32_t kNotifyAlt = 0x821269C8;
constexpr uint32_t kReleaseData = 0x822A6AF0;
constexpr uint32_t kReleaseInstances = 0x82238FE0;
constexpr uint32_t kReleasePools = 0x82238AA8;
constexpr uint32_t kKeyedEntry = 0x821D9278;

// Planted nodes (128 bytes apart) and records.
constexpr uint32_t kReference = 0x82A30000;
constexpr uint32_t kSector = 0x82A30080;
// The highest word used is +0x19C, so the record ends at 0x82A302A0, below the global root at
// 0x82A30300. A larger record would run into the planted nodes.
constexpr uint32_t kSectorRecord = 0x82A30100;  // 0x1A0 bytes
constexpr uint32_t kGlobal = 0x82A30300;
constexpr uint32_t kDormant = 0x82A30380;
constexpr uint32_t kParking = 0x82A30400;
constexpr uint32_t kChild1 = 0x82A30480;
constexpr uint32_t kChild2 = 0x82A30500;
constexpr uint32_t kChild3 = 0x82A30580;
constexpr uint32_t kObject1 = 0x82A30600;
constexpr uint32_t kObject3 = 0x82A30640;
constexpr uint32_t kLink1 = 0x82A30680;
constexpr uint32_t kListNode1 = 0x82A306A0;
constexpr uint32_t kNewGlobal = 0x82A30700;
constexpr uint32_t kNewChild = 0x82A30780;

// Fixture with a complete old level: a reference node with its sector, a global root with three
// children, a dormant root and a level object root. The staged level is left out, because one test
// needs the commit to find no staged root; the others call PlantStaged first.
class EngineWorldSeqTransitionTest : public RecordedCallsTest {
 protected:
  void SetUp() override {
    RecordedCallsTest::SetUp();
    InstallRegisteredFunctions();
    RecordCalls({kEndFrames, kRefreshComponent, kPlaySound, kReleaseRender, kReleaseObjects,
                 kNotifyAlt, kReleaseData, kReleaseInstances, kReleasePools});
    // This double has to return a result, so a plain recorder is not enough. It gives the sector
    // for the reference node and 0 for any other node, so the sector id 0x77 can be reached just
    // through the reference node.
    RegisterRawDouble(kNodeSector, [this](vdk::PPCContext& c, uint8_t*) {
      Record(kNodeSector, c);
      c.r3.u64 = c.r3.u32 == kReference ? kSector : 0;
    });
    PlantU32(kReferenceNodeAt, kReference);
    PlantU32(kSector + 4, kSectorRecord);
    // The preparation copies the word at +0x198 to the transition sector id and passes the one at
    // +0x19C to the sound call as its fourth argument.
    PlantU32(kSectorRecord + 0x198, 0x77);
    PlantU32(kSectorRecord + 0x19C, 0x55);
    // All four words start at 9, but the preparation clears just +0x2C, +0x38 and +0x44. The word
    // at +0x30 is the control: it would lose its 9 if the clearing became one block fill.
    for (const uint32_t at : {0x2Cu, 0x38u, 0x44u, 0x30u})
      PlantU32(kSectorRecord + at, 9);
    PlantU32(kSoundKeyWord, 0x9999);
    // The old global root: an object node, another node, an object node with a component +0x24.
    Children(kGlobal, {kChild1, kChild2, kChild3});
    // A first word of 2 marks an object node, with its object at +4. The second child has 8 there,
    // so it must be neither refreshed nor moved.
    PlantU32(kChild1, 2);
    PlantU32(kChild1 + 4, kObject1);
    PlantU32(kChild2, 8);
    PlantU32(kChild3, 2);
    PlantU32(kChild3 + 4, kObject3);
    PlantU32(kObject3 + 0x24, 0x1234);
    // Object 1 leads through +0x20 and then +4 to a four-word record. The commit must keep word 0
    // and zero words 1 to 3, so all four start non-zero.
    PlantU32(kObject1 + 0x20, kLink1);
    PlantU32(kLink1 + 4, kListNode1);
    for (uint32_t k = 0; k < 4; ++k)
      PlantU32(kListNode1 + 4 * k, 0x40 + k);
    PlantU32(kGlobalRootAt, kGlobal);
    PlantU32(kDormantAt, kDormant);
    PlantU32(kLevelObjectRootAt, kParking);
    // Stale child links and a count of 7. The preparation must replace them, not append to them:
    // afterwards the list has exactly three nodes and the count is 3.
    PlantU32(kParking + 8, 0x82A3FF00);
    PlantU32(kParking + 12, 0x82A3FF80);
    PlantU32(kParking + 16, 7);
    // Both flags start set, so a test that reads 0 afterwards proves the commit cleared them.
    PlantU8(kCarryOver, 1);
    PlantU8(kTransitionFlag, 1);
  }
  // Plants the children under the parent, in order.
  void Children(uint32_t parent, std::vector<uint32_t> kids) {
    // The list must not be empty, since front() and back() on an empty vector are undefined. Node
    // links used here: +8 first child, +12 last child, +16 count, +20 next, +24 previous, +28
    // parent.
    PlantU32(parent + 8, kids.front());
    PlantU32(parent + 12, kids.back());
    PlantU32(parent + 16, static_cast<uint32_t>(kids.size()));
    for (size_t i = 0; i < kids.size(); ++i) {
      PlantU32(kids[i] + 28, parent);
      PlantU32(kids[i] + 24, i == 0 ? 0 : kids[i - 1]);
      PlantU32(kids[i] + 20, i + 1 == kids.size() ? 0 : kids[i + 1]);
    }
  }
  std::vector<uint32_t> ChildrenOf(uint32_t parent) const {
    std::vector<uint32_t> out;
    // Follows just the next links, so counts and parent links need their own checks. The limit of
    // 16 keeps a looping list from hanging the test.
    for (uint32_t at = ReadU32(parent + 8); at != 0 && out.size() < 16; at = ReadU32(at + 20))
      out.push_back(at);
    return out;
  }
  void PlantStaged() {
    PlantU32(kStagedGlobal, kNewGlobal);
    // The staged root already has a child, so the test can tell appending the moved nodes from
    // overwriting the list.
    Children(kNewGlobal, {kNewChild});
    PlantU32(kStagedLevelObject, 0x82A31000);
    PlantU32(kStagedScene, 0x82A31080);
    PlantU32(kStagedDormant, 0x82A31100);
    for (uint32_t k = 0; k < 5; ++k)
      PlantU32(kStagedWords + 4 * k, 0x5000 + k);
    for (uint32_t k = 0; k < 4; ++k)
      PlantU32(kPlayerSectors + 4 * k, 0x600 + k);
  }
};

TEST_F(EngineWorldSeqTransitionTest, PrepareParksTheOldLevelUnderTheLevelObjectRoot) {
  kPrepareLevelTransition();
  EXPECT_EQ(ReadU32(kSectorId), 0x77u);
  EXPECT_EQ(ReadU32(kSectorRecord + 0x2C), 0u);
  EXPECT_EQ(ReadU32(kSectorRecord + 0x38), 0u);
  EXPECT_EQ(ReadU32(kSectorRecord + 0x44), 0u);
  EXPECT_EQ(ReadU32(kSectorRecord + 0x30), 9u);
  // Only the object node with a component +0x24 is refreshed, in mode 1.
  const auto refreshed = CallsOf(kRefreshComponent);
  ASSERT_EQ(refreshed.size(), 1u);
  // Object 1 has no component word planted at +0x24, which is why the first child is passed over
  // although it is an object node.
  EXPECT_EQ(refreshed[0].R(3), kObject3);
  EXPECT_EQ(refreshed[0].R(4), 1u);
  const auto sound = CallsOf(kPlaySound);
  ASSERT_EQ(sound.size(), 1u);
  EXPECT_EQ(sound[0].R(3), 0xFFFFFFFFu);
  EXPECT_EQ(sound[0].R(4), 0xFFFFFFFFu);
  EXPECT_EQ(sound[0].R(5), 0x9999u);
  EXPECT_EQ(sound[0].R(6), 0x55u);
  EXPECT_EQ(sound[0].R(7), 0u);
  EXPECT_EQ(sound[0].R(8), 0u);
  EXPECT_EQ(CallOrderOf({kRefreshComponent, kPlaySound}),
            (std::vector<uint32_t>{kRefreshComponent, kPlaySound}));
  EXPECT_EQ(ChildrenOf(kParking), (std::vector<uint32_t>{kGlobal, kDormant, kSector}));
  EXPECT_EQ(ReadU32(kParking + 16), 3u);
  EXPECT_EQ(ReadU32(kGlobal + 28), kParking);
  // Parking moves the old root as a whole. Its object nodes stay under it until the commit.
  EXPECT_EQ(ChildrenOf(kGlobal), (std::vector<uint32_t>{kChild1, kChild2, kChild3}));
}

TEST_F(EngineWorldSeqTransitionTest, CommitInstallsTheStagedLevelAndMovesTheObjectNodes) {
  PlantStaged();
  // The list at +0x1B50: E1 -> E2 -> E3 -> E4, cut after E2 (whose next is the mark E3).
  const uint32_t e[4] = {0x82A32000, 0x82A32010, 0x82A32020, 0x82A32030};
  PlantU32(kListHeadAt, e[0]);
  // List entries link through +4, unlike nodes, which use +20.
  for (int i = 0; i < 4; ++i)
    PlantU32(e[i] + 4, i == 3 ? 0 : e[i + 1]);
  PlantU32(kListMark, e[2]);
  kCommitLevelTransition();
  // CallOrder covers every recorded function, so this also proves that the commit makes no sector
  // look-up, component refresh or sound call. The alternate notification appears twice, once for
  // each moved object node.
  EXPECT_EQ(CallOrder(),
            (std::vector<uint32_t>{kEndFrames, kReleaseRender, kReleaseObjects, kNotifyAlt,
                                   kNotifyAlt, kReleaseData, kReleaseInstances, kReleasePools}));
  EXPECT_EQ(CallsOf(kNotifyAlt)[0].R(3), kObject1);
  EXPECT_EQ(CallsOf(kNotifyAlt)[0].R(4), 1u);
  EXPECT_EQ(CallsOf(kNotifyAlt)[1].R(3), kObject3);
  EXPECT_EQ(ReadU8(kTransitionFlag), 0u);
  EXPECT_EQ(ReadU8(kCarryOver), 0u);
  for (uint32_t k = 0; k < 4; ++k)
    EXPECT_EQ(ReadU32(kPlayerSectors + 4 * k), 0u);
  // Object nodes moved in order behind the staged root's child; the other node stays.
  EXPECT_EQ(ChildrenOf(kNewGlobal), (std::vector<uint32_t>{kNewChild, kChild1, kChild3}));
  EXPECT_EQ(ReadU32(kNewGlobal + 16), 3u);
  EXPECT_EQ(ChildrenOf(kGlobal), (std::vector<uint32_t>{kChild2}));
  EXPECT_EQ(ReadU32(kGlobal + 16), 1u);
  EXPECT_EQ(ReadU32(kListNode1 + 0), 0x40u);
  for (uint32_t k = 1; k < 4; ++k)
    EXPECT_EQ(ReadU32(kListNode1 + 4 * k), 0u);
  EXPECT_EQ(ReadU32(kGlobalRootAt), kNewGlobal);
  EXPECT_EQ(ReadU32(kLevelObjectRootAt), 0x82A31000u);
  EXPECT_EQ(ReadU32(kDormantAt), 0x82A31100u);
  EXPECT_EQ(ReadU32(kSceneRootAt), 0x82A31080u);
  // The cut writes one link: E2's next becomes 0. E1 -> E2 and E3 -> E4 both survive, so the
  // detached tail is still a usable list.
  EXPECT_EQ(ReadU32(e[1] + 4), 0u);
  EXPECT_EQ(ReadU32(e[0] + 4), e[1]);
  EXPECT_EQ(ReadU32(e[2] + 4), e[3]);
  // The staged words land in order: word 0 in the named list, words 1 to 3 in the player header,
  // word 4 in the view parameters.
  EXPECT_EQ(ReadU32(kNamedListAt), 0x5000u);
  EXPECT_EQ(ReadU32(kPlayerHeader), 0x5001u);
  EXPECT_EQ(ReadU32(kPlayerHeader + 4), 0x5002u);
  EXPECT_EQ(ReadU32(kPlayerHeader + 8), 0x5003u);
  EXPECT_EQ(ReadU32(kViewParamsAt), 0x5004u);
}

TEST_F(EngineWorldSeqTransitionTest, AListWithoutTheMarkIsLeftAndASelfLoopEndsTheWalk) {
  PlantStaged();
  PlantU32(kListHeadAt, 0x82A32000);
  PlantU32(0x82A32000 + 4, 0x82A32010);
  // With neither the mark nor a zero link to meet, the walk has to notice that the entry points to
  // itself. Otherwise the commit would not return.
  PlantU32(0x82A32010 + 4, 0x82A32010);  // a self-loop
  PlantU32(kListMark, 0x82A32090);
  PlantU32(kChild3 + 20, kChild3);  // a self-loop in the old root's children
  kCommitLevelTransition();
  EXPECT_EQ(ReadU32(0x82A32000 + 4), 0x82A32010u);
  EXPECT_EQ(ReadU32(0x82A32010 + 4), 0x82A32010u);
  EXPECT_EQ(ReadU32(kGlobalRootAt), kNewGlobal);
}

TEST_F(EngineWorldSeqTransitionTest, ACommitWithoutStagedRootsKeepsTheOldLevel) {
  PlantU32(kStagedGlobal, 0);
  kCommitLevelTransition();
  // With a zero staged global root the commit stops after ending the frames, before any release
  // call, so the old level stays usable. Both flags are still cleared on this path.
  EXPECT_EQ(CallOrder(), (std::vector<uint32_t>{kEndFrames}));
  EXPECT_EQ(ReadU32(kGlobalRootAt), kGlobal);
  EXPECT_EQ(ChildrenOf(kGlobal), (std::vector<uint32_t>{kChild1, kChild2, kChild3}));
  EXPECT_EQ(ReadU8(kTransitionFlag), 0u);
  EXPECT_EQ(ReadU8(kCarryOver), 0u);
}

TEST_F(EngineWorldSeqTransitionTest, TransitionSectorLookUpsAndTheAnchorPoint) {
  constexpr uint32_t kLevel = 0x82A33000;
  constexpr uint32_t kK1 = 0x82A33080;
  constexpr uint32_t kK2 = 0x82A33100;
  constexpr uint32_t kA1 = 0x82A33180;
  constexpr uint32_t kA2 = 0x82A33200;
  constexpr uint32_t kOut = 0x82A33400;
  PlantU32(kSceneRootAt, kLevel);
  Children(kLevel, {kK1, kK2});
  PlantU32(kK1 + 4, 0x82A33500);
  PlantU32(0x82A33500 + 0x198, 5);
  PlantU32(kK2 + 4, 0x82A33700);
  PlantU32(0x82A33700 + 0x198, 0x77);
  PlantU32(kSectorId, 0x77);
  // The first sector's id is 5, so the search must go past it to the second, whose id is 0x77. The
  // result is the sector node, not its record.
  EXPECT_EQ(kFindTransitionSector(), kK2);
  PlantFloat(0x82005390, -7.0f);

  // No anchor child: the output stays.
  PlantFloat(kOut, 9.0f);
  kGetTransitionPoint(kOut);
  // A sector was found but has no anchor, so the output keeps 9. The fallback value of -7 belongs
  // to the case where no sector matches.
  EXPECT_EQ(ReadFloat(kOut), 9.0f);

  // The anchor child (first word 0x20): owner -> first word -> keyed table, entry 0's value.
  Children(kK2, {kA1, kA2});
  // A child with another first word comes first, so taking the first child without checking its
  // kind would fail.
  PlantU32(kA1, 8);
  PlantU32(kA2, 0x20);
  PlantU32(kA2 + 4, 0x82A33900);
  PlantU32(0x82A33900, 0x82A33940);
  PlantU32(0x82A33940, 0x82A33980);  // the table
  RegisterRawDouble(kKeyedEntry, [this](vdk::PPCContext& c, uint8_t*) {
    Record(kKeyedEntry, c);
    // The look-up hands back its entry through the pointer in its fourth argument, so the double
    // writes the entry address there.
    PlantU32(c.r6.u32, 0x82A33A00);
  });
  // The point lies at +0x30 of the entry: 0x82A33A00 + 0x30 = 0x82A33A30, then one float every
  // four bytes.
  PlantFloat(0x82A33A30, 1.5f);
  PlantFloat(0x82A33A34, 2.5f);
  PlantFloat(0x82A33A38, 3.5f);
  kGetTransitionPoint(kOut);
  ASSERT_EQ(CallsOf(kKeyedEntry).size(), 1u);
  EXPECT_EQ(CallsOf(kKeyedEntry)[0].R(3), 0x82A33980u);
  EXPECT_EQ(CallsOf(kKeyedEntry)[0].R(4), 0u);
  EXPECT_EQ(ReadFloat(kOut), 1.5f);
  EXPECT_EQ(ReadFloat(kOut + 4), 2.5f);
  EXPECT_EQ(ReadFloat(kOut + 8), 3.5f);

  // No matching sector: the fallback point (c, c, c).
  PlantU32(kSectorId, 0x78);
  EXPECT_EQ(kFindTransitionSector(), 0u);
  kGetTransitionPoint(kOut);
  for (uint32_t k = 0; k < 3; ++k)
    EXPECT_EQ(ReadFloat(kOut + 4 * k), -7.0f);
  // A zero scene root must give 0 as well, without reading a child list from it.
  PlantU32(kSceneRootAt, 0);
  EXPECT_EQ(kFindTransitionSector(), 0u);
}

}  // namespace
}  // namespace tavo::engine::game::test
