// The level's set-up, restart and unload steps, the subtree mask bits and the refresh of the
// flagged objects.
#include <vector>

#include <gtest/gtest.h>

#include "engine/game/game_api.h"
#include "engine/game/loop/level_loop_records.h"
#include "engine_game_level_fixture.h"

namespace tavo::engine::game::test {
namespace {

class EngineLevelSetupTest : public EngineLevelFixture {
 protected:
  // The focus: the first player record (record area + 0x100) holds node 9 as its current
  // object; node 9's object (record area + 0x200) has its state record at record area + 0x300
  // and its first word is record area + 0x400.
  void PlantFocus(uint8_t counter) {
    PlantU32(kPlayerChain, kRecordArea + 0x100);
    PlantU32(kRecordArea + 0x104, Node(9));
    PlantNode(9, 2);
    PlantU32(Node(9) + 4, kRecordArea + 0x200);
    PlantU32(kRecordArea + 0x200, kRecordArea + 0x400);
    PlantU32(kRecordArea + 0x204, kRecordArea + 0x300);
    PlantU8(kRecordArea + 0x300 + 29, counter);
  }
};

// Mask word bits 0x10000000, 0x01000000 and 0x00800000 keep their values, every other bit
// becomes 1, over the node and its descendants (not its siblings).
TEST_F(EngineLevelSetupTest, SubtreeMaskBits) {
  struct Case {
    uint32_t before;
    uint32_t after;
  };
  for (const Case& c : {Case{0, 0xEE7FFFFF}, Case{0xFFFFFFFF, 0xFFFFFFFF},
                        Case{0x11800000, 0xFFFFFFFF}, Case{0x01000000, 0xEF7FFFFF}}) {
    for (uint32_t n = 0; n < 4; ++n) PlantU32(Node(n) + 44, c.before);
    PlantU32(Node(0) + 20, Node(3));
    Link(0, {1});
    Link(1, {2});
    PlantU32(Node(0) + 20, Node(3));
    kSetSubtreeMaskBits(Node(0));
    EXPECT_EQ(ReadU32(Node(0) + 44), c.after) << c.before;
    EXPECT_EQ(ReadU32(Node(1) + 44), c.after) << c.before;
    EXPECT_EQ(ReadU32(Node(2) + 44), c.after) << c.before;
    EXPECT_EQ(ReadU32(Node(3) + 44), c.before) << c.before;
  }
}

// A child list that loops back on itself ends the walk.
TEST_F(EngineLevelSetupTest, SubtreeMaskBitsStopsAtASelfLoop) {
  Link(0, {1});
  PlantU32(Node(1) + 20, Node(1));
  PlantU32(Node(1) + 8, Node(1));
  kSetSubtreeMaskBits(Node(0));
  EXPECT_EQ(ReadU32(Node(1) + 44), 0xEE7FFFFFu);
}

// Modes 5 and 3 neither restart the level nor restore saved values.
TEST_F(EngineLevelSetupTest, SetUpInModesFiveAndThreeRestoresOnlyTheSnapshot) {
  StandIn({kRestartLevelAt});
  for (const uint8_t mode : {5, 3}) {
    ClearCalls();
    PlantU8(kModeByte, mode);
    PlantFocus(0);
    PlantU32(kBlock + 0x064, 77);
    PlantU8(kStartPausedField, 1);
    PlantU8(kFollowCheck, 1);
    kSetUpLevelObjects();
    EXPECT_TRUE(CallsOf(kRestartLevelAt).empty());
    EXPECT_TRUE(CallsOf(kRestoreSavedValues).empty());
    EXPECT_TRUE(CallsOf(kObjectCheckpointStep).empty());
    EXPECT_EQ(ReadU32(kBlock + 0x064), 0u);
    EXPECT_EQ(ReadU8(kStartPausedField), 0);
    EXPECT_EQ(ReadU8(kFollowCheck), 0);
    EXPECT_EQ(CallOrderOf({kClearScriptRenderFlag, kClockRestart, kUpdateViewSlotCamera,
                           kResetSceneDriver, kAttachNodeToRoot, kResetPlayerViewsAt,
                           kResetSceneHold, kSetViewSlotObject}),
              (std::vector<uint32_t>{kClearScriptRenderFlag, kClockRestart,
                                     kUpdateViewSlotCamera, kUpdateViewSlotCamera,
                                     kUpdateViewSlotCamera, kUpdateViewSlotCamera,
                                     kResetSceneDriver, kAttachNodeToRoot,
                                     kResetPlayerViewsAt, kResetSceneHold, kSetViewSlotObject}));
    EXPECT_EQ(FirstArguments(kUpdateViewSlotCamera), (std::vector<uint32_t>{0, 1, 2, 3}));
    EXPECT_EQ(FirstArguments(kAttachNodeToRoot), (std::vector<uint32_t>{Node(9)}));
  }
}

// Mode 7 with the focus object's counter at 0 restarts the level; with a counter the checkpoint
// values come back instead. The saved focus and reference transforms go into their saved values.
TEST_F(EngineLevelSetupTest, SetUpInModeSevenRestartsOrRestoresTheCheckpoint) {
  StandIn({kRestartLevelAt});
  PlantU8(kModeByte, 7);
  PlantFocus(0);
  kSetUpLevelObjects();
  EXPECT_EQ(CallOrderOf({kRestartLevelAt, kResetObjectLayerForLevel, kRestoreSavedValues,
                         kObjectCheckpointStep}),
            (std::vector<uint32_t>{kRestartLevelAt, kResetObjectLayerForLevel}));

  ClearCalls();
  PlantFocus(3);
  PlantU8(kFocusSavedByte, 1);
  PlantU32(kReferenceNodeWord, Node(8));
  PlantNode(8, 2);
  PlantU32(Node(8) + 4, kRecordArea + 0x500);
  PlantU32(kRecordArea + 0x500, kRecordArea + 0x600);
  for (uint32_t w = 0; w < 21; ++w) {
    PlantU32(kSavedFocus + 4 * w, 0xF000 + w);
    PlantU32(kSavedReference + 4 * w, 0xE000 + w);
  }
  RegisterRawDouble(kFindSavedValue, [this](vdk::PPCContext& c, uint8_t*) {
    Record(kFindSavedValue, c);
    c.r3.u64 = c.r3.u32 == kRecordArea + 0x400 + 24 ? kTransformArea + 0x2000
                                                     : kTransformArea + 0x3000;
  });
  kSetUpLevelObjects();
  EXPECT_EQ(CallOrderOf({kRestartLevelAt, kRestoreSavedValues, kObjectCheckpointStep,
                         kResetAllControls}),
            (std::vector<uint32_t>{kRestoreSavedValues, kObjectCheckpointStep,
                                   kResetAllControls}));
  EXPECT_EQ(FirstArguments(kRestoreSavedValues), (std::vector<uint32_t>{0x20}));
  const auto finds = CallsOf(kFindSavedValue);
  ASSERT_EQ(finds.size(), 2u);
  EXPECT_EQ(finds[0].R(3), kRecordArea + 0x400 + 24);
  EXPECT_EQ(finds[0].R(4), 50u);
  EXPECT_EQ(finds[1].R(3), kRecordArea + 0x600 + 24);
  EXPECT_EQ(ReadU32(kTransformArea + 0x2000 + 80), 0xF014u);
  EXPECT_EQ(ReadU32(kTransformArea + 0x3000), 0xE000u);
  EXPECT_EQ(ReadU8(kFocusSavedByte), 0);
}

// Mode 7 with the start sound plays the event of global slot 0; the image's hook runs while
// its gate word is 0.
TEST_F(EngineLevelSetupTest, SetUpPlaysTheStartSoundAndCallsTheLevelHook) {
  StandIn({kRestartLevelAt});
  PlantU8(kModeByte, 7);
  PlantFocus(2);
  PlantU8(kSoundFlag, 1);
  PlantU32(kSoundCategory, 0xCA7);
  PlantU32(kHookGate, 0);
  PlantU32(kHookTarget, 0x82101A00);
  RecordCalls(0x82101A00);
  kSetUpLevelObjects();
  const auto sound = CallsOf(kPlaySoundEvent);
  ASSERT_EQ(sound.size(), 1u);
  EXPECT_EQ(sound[0].R(5), 0xCA7u);
  EXPECT_EQ(sound[0].R(6), 0x5107u);
  ASSERT_FALSE(CallOrder().empty());
  EXPECT_EQ(CallOrder().back(), 0x82101A00u);

  ClearCalls();
  PlantU32(kHookGate, 1);
  kSetUpLevelObjects();
  EXPECT_TRUE(CallsOf(0x82101A00).empty());
}

// The snapshot goes back into the nodes' local transforms, then each global transform is
// recomputed in table order.
TEST_F(EngineLevelSetupTest, SnapshotRestorePutsTheLocalTransformsBack) {
  StandIn({kRestartLevelAt});
  PlantU8(kModeByte, 5);
  PlantNode(1);
  PlantNode(2);
  PlantU32(kSnapshotTable + 88 * 4, Node(2));
  PlantU32(kSnapshotTable + 88 * 4 + 4, 0xAB);
  PlantU32(kSnapshotTable + 88 * 7, Node(1));
  PlantU32(kSnapshotTable + 88 * 7 + 4 + 40, 0xCD);
  kSetUpLevelObjects();
  EXPECT_EQ(ReadU32(Local(2)), 0xABu);
  EXPECT_EQ(ReadU32(Local(2) + 4), 0u);
  EXPECT_EQ(ReadU32(Local(1) + 40), 0xCDu);
  EXPECT_EQ(FirstArguments(kComputeGlobalTransform), (std::vector<uint32_t>{Node(2), Node(1)}));
}

// The restart step with the split-view byte: slot 0 gets the inset node, slot 1 the reference
// node, then the reference node becomes the inset node; the byte is cleared.
TEST_F(EngineLevelSetupTest, RestartWithSplitViewMovesTheReferenceNode) {
  PlantU8(kSplitView, 1);
  PlantU32(kReferenceNodeWord, Node(1));
  PlantU32(kInsetNodeWord, Node(2));
  PlantU8(kPausedFlag, 1);
  PlantU32(kRestartSound, 0x77);
  PlantU16(kViewGroupField, 3);
  for (uint32_t i = 0; i < 4; ++i) PlantU16(kPrimaryIds + 2 * i, static_cast<uint16_t>(10 + i));

  kRestartRunningLevel();

  EXPECT_EQ(ReadU8(kSplitView), 0);
  EXPECT_EQ(ReadU32(kReferenceNodeWord), Node(2));
  const auto slots = CallsOf(kSetViewSlotObject);
  ASSERT_EQ(slots.size(), 2u);
  EXPECT_EQ(slots[0].R(3), 0u);
  EXPECT_EQ(slots[0].R(4), Node(2));
  EXPECT_EQ(slots[1].R(3), 1u);
  EXPECT_EQ(slots[1].R(4), Node(1));
  EXPECT_EQ(FirstArguments(kStopSoundInstance), (std::vector<uint32_t>{0x77}));
  EXPECT_EQ(ReadU8(kStartPausedField), 1);
  const auto states = CallsOf(kSetFrameRenderState);
  ASSERT_EQ(states.size(), 4u);
  for (uint32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(states[i].R(3), 3u);
    EXPECT_EQ(states[i].R(4), 10u + i);
    EXPECT_EQ(states[i].R(5), 1u);
  }
  EXPECT_EQ(CallOrderOf({kSetAmbientColour, kStopSoundInstance, kStopAllSounds,
                         kReleaseLevelObjects, kResetObjectModule, kResetObjectPlacementAt,
                         kRestoreSavedValues, kObjectRestartStep, kResetScriptsForLevel,
                         kReleaseLevelInstances, kClockRestart, kClockPause, kResetSceneDriver,
                         kSetViewSlotObject, kObjectRestartFinish, kSetRendererStateWord}),
            (std::vector<uint32_t>{kSetAmbientColour, kStopSoundInstance, kStopAllSounds,
                                   kReleaseLevelObjects, kResetObjectModule,
                                   kResetObjectPlacementAt, kRestoreSavedValues,
                                   kObjectRestartStep, kResetScriptsForLevel,
                                   kReleaseLevelInstances, kClockRestart, kClockPause,
                                   kResetSceneDriver, kSetViewSlotObject, kSetViewSlotObject,
                                   kObjectRestartFinish, kSetRendererStateWord}));
  EXPECT_EQ(FirstArguments(kRestoreSavedValues), (std::vector<uint32_t>{0x10}));
  EXPECT_EQ(FirstArguments(kSetRendererStateWord), (std::vector<uint32_t>{4}));
}

// The unload with carry-over: global-root objects of a gone sector are released, the kept nodes
// are unlinked, then appended to the global root in table order after its children; the focus
// and reference transforms are kept.
TEST_F(EngineLevelSetupTest, UnloadWithCarryOverKeepsTheNodesInTableOrder) {
  PlantU8(kModeByte, 6);
  RecordCalls(kGetCarryOver, 1);
  // Global root 0 with children 1 (object, gone sector), 2 (object, kept sector), 3 (no object).
  for (uint32_t n = 0; n <= 6; ++n) PlantNode(n, n == 1 || n == 2 ? 2 : 0);
  Link(0, {1, 2, 3});
  Link(4, {5, 6});
  PlantU32(kGlobalRootWord, Node(0));
  PlantU32(kLevelObjectRootWord, Node(4));
  PlantU32(kReferenceNodeWord, Node(2));
  const uint32_t gone = kRecordArea + 0x800;
  const uint32_t kept = kRecordArea + 0x900;
  PlantU8(gone + 0x7E, 0);
  PlantU8(kept + 0x7E, 1);
  RegisterRawDouble(kGetNodeSector, [&](vdk::PPCContext& c, uint8_t*) {
    Record(kGetNodeSector, c);
    c.r3.u64 = c.r3.u32 == Node(1) ? gone : c.r3.u32 == Node(2) ? kept : 0;
  });
  // The append double links the node as the parent's last child.
  RegisterRawDouble(kAppendChildNode, [this](vdk::PPCContext& c, uint8_t*) {
    Record(kAppendChildNode, c);
    const uint32_t parent = c.r3.u32;
    const uint32_t node = c.r4.u32;
    const uint32_t last = ReadU32(parent + 12);
    if (last == 0) {
      PlantU32(parent + 8, node);
    } else {
      PlantU32(last + 20, node);
    }
    PlantU32(node + 20, 0);
    PlantU32(parent + 12, node);
  });
  PlantU32(kKeptCount, 2);
  PlantU32(kKeptTable, Node(6));
  PlantU32(kKeptTable + 4, Node(5));
  PlantU32(kPlayerChain, kRecordArea + 0x100);
  PlantU32(kRecordArea + 0x104, Node(3));

  kUnloadLevel();

  EXPECT_EQ(ChildrenOf(Node(0)),
            (std::vector<uint32_t>{Node(1), Node(2), Node(3), Node(6), Node(5)}));
  EXPECT_EQ(FirstArguments(kReleaseObjectNode), (std::vector<uint32_t>{Node(1)}));
  EXPECT_EQ(FirstArguments(kReleaseSector), (std::vector<uint32_t>{kept}));
  EXPECT_EQ(FirstArguments(kPartialReleaseLevelRoot), (std::vector<uint32_t>{Node(4)}));
  EXPECT_EQ(CallOrderOf({kUnlinkNode, kAppendChildNode}),
            (std::vector<uint32_t>{kUnlinkNode, kUnlinkNode, kAppendChildNode,
                                   kAppendChildNode}));
  EXPECT_EQ(FirstArguments(kUnlinkNode), (std::vector<uint32_t>{Node(6), Node(5)}));
  EXPECT_TRUE(CallsOf(kReleaseLevelRoot).empty());
  // Focus node 3's transforms and reference node 2's.
  EXPECT_EQ(ReadU32(0x82BFE1A0), 3500u);
  EXPECT_EQ(ReadU32(0x82BFE140 + 80), 3020u);
  EXPECT_EQ(ReadU32(0x82BFE0E0), 2500u);
  EXPECT_EQ(ReadU32(0x82BFE080), 2000u);
  EXPECT_EQ(CallOrderOf({kAnimationCarryOver, kReleaseObjectNode, kReleaseSector,
                         kPartialReleaseLevelRoot, kUnlinkNode, kFinishCarryOver,
                         kMovieLevelChange}),
            (std::vector<uint32_t>{kAnimationCarryOver, kReleaseObjectNode, kReleaseSector,
                                   kPartialReleaseLevelRoot, kUnlinkNode, kUnlinkNode,
                                   kFinishCarryOver, kMovieLevelChange}));
}

// Without carry-over the level root is released whole; the lists are emptied, and without
// phase 2 the clock stops and the player chain is cleared.
TEST_F(EngineLevelSetupTest, UnloadWithoutCarryOverReleasesTheLevelRoot) {
  PlantU8(kModeByte, 2);
  PlantU32(kLevelObjectRootWord, Node(4));
  PlantU32(kSavedRootWord, Node(4));
  for (uint32_t i = 0; i < 3; ++i) {
    PlantU32(kDrawnList + 4 * i, 1 + i);
    PlantU32(kSecondList + 4 * i, 1 + i);
    PlantU32(kPlayerChain + 4 * i, 1 + i);
  }
  kUnloadLevel();
  EXPECT_EQ(FirstArguments(kReleaseLevelRoot), (std::vector<uint32_t>{Node(4)}));
  EXPECT_TRUE(CallsOf(kUnlinkNode).empty());
  EXPECT_EQ(Words(kDrawnList, 3), (std::vector<uint32_t>{0, 0, 0}));
  EXPECT_EQ(Words(kSecondList, 3), (std::vector<uint32_t>{0, 0, 0}));
  EXPECT_EQ(Words(kPlayerChain, 3), (std::vector<uint32_t>{0, 0, 0}));
  EXPECT_EQ(ReadU32(kSavedRootWord), 0u);
  EXPECT_EQ(CallOrderOf({kStopAllSounds, kUnloadFrontEndLevel, kRendererLevelUnload,
                         kUnloadEffectBehaviours, kResetLevelObjectsAt, kClockStop,
                         kClearMarkedNodeList, kUnloadObjectsA, kUnloadObjectsB,
                         kClearNamedRecordList, kUnloadLevelData, kReleaseObjectChannel,
                         kReleaseLevelRoot, kReleaseLevelPools, kObjectReleaseStep,
                         kReleaseLevelObjects, kApplyPlayerCamerasAt, kResetObjectListsTo,
                         kFinalObjectUnload, kPhase2ObjectUnload, kMovieLevelChange}),
            (std::vector<uint32_t>{kStopAllSounds, kUnloadFrontEndLevel, kRendererLevelUnload,
                                   kUnloadEffectBehaviours, kResetLevelObjectsAt, kClockStop,
                                   kClearMarkedNodeList, kUnloadObjectsA, kUnloadObjectsB,
                                   kClearNamedRecordList, kUnloadLevelData,
                                   kReleaseObjectChannel, kReleaseLevelRoot, kReleaseLevelPools,
                                   kObjectReleaseStep, kReleaseLevelObjects,
                                   kApplyPlayerCamerasAt, kResetObjectListsTo,
                                   kFinalObjectUnload}));
  EXPECT_EQ(FirstArguments(kReleaseObjectChannel), (std::vector<uint32_t>{2}));
}

// The refresh runs both script steps on each flagged object with an item word, from the object
// entries and then the global root's children; B changes nothing; a self-linked entry ends.
TEST_F(EngineLevelSetupTest, RefreshFlaggedObjects) {
  // Objects at record area + 0x1000 * k: record at +0x100, item at +0x200 holding 0xA0 + k.
  auto plant_object = [this](uint32_t k, bool flagged) {
    const uint32_t object = kRecordArea + 0x1000 * k;
    PlantU32(object + 4, object + 0x100);
    PlantU32(object + 0x100 + 32, flagged ? 0x01000000 : 0x02000000);
    PlantU32(object + 12, object + 0x200);
    PlantU32(object + 0x200, 0xA0 + k);
    return object;
  };
  const uint32_t entry_a = kRecordArea + 0x8000;
  const uint32_t entry_b = kRecordArea + 0x8100;
  PlantU32(kObjectEntryList, entry_a);
  PlantU32(entry_a, entry_b);
  PlantU32(entry_a + 16, plant_object(1, true));
  PlantU32(entry_b, entry_b);
  PlantU32(entry_b + 16, plant_object(2, false));
  Link(0, {1, 2});
  PlantU32(kGlobalRootWord, Node(0));
  PlantU32(Node(1) + 4, plant_object(3, true));
  PlantU32(Node(2) + 4, 0);

  kRefreshFlaggedObjectsB();
  EXPECT_TRUE(CallOrder().empty());

  kRefreshFlaggedObjectsA();
  EXPECT_EQ(CallOrder(), (std::vector<uint32_t>{kScriptObjectStepA, kScriptObjectStepB,
                                                kScriptObjectStepA, kScriptObjectStepB}));
  EXPECT_EQ(FirstArguments(kScriptObjectStepA), (std::vector<uint32_t>{0xA1, 0xA3}));
}

// A kept-node count beyond the table reads only the table's words; a global root whose child
// list loops on itself is walked once per child.
TEST_F(EngineLevelSetupTest, UnloadBoundsTheKeptNodeCountAndTheChildWalk) {
  RecordCalls(kGetCarryOver, 1);
  PlantNode(0);
  PlantNode(1, 2);
  Link(0, {1});
  PlantU32(Node(1) + 20, Node(1));
  PlantU32(kGlobalRootWord, Node(0));
  PlantU32(kKeptCount, 0xFFFFFFFF);
  PlantU32(kKeptTable, Node(7));
  PlantU32(0x82CA0740, Node(8));
  kUnloadLevel();
  EXPECT_EQ(FirstArguments(kUnlinkNode), (std::vector<uint32_t>{Node(7)}));
  EXPECT_EQ(FirstArguments(kAppendChildNode), (std::vector<uint32_t>{Node(0)}));
  EXPECT_EQ(CallsOf(kGetNodeSector).size(), 2u);
}

}  // namespace
}  // namespace tavo::engine::game::test
