// The level-load step: the kept engine state around the level-data loader, the transform
// snapshot, the order of the load's steps with and without phase 2, and the front-end start.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/game/game_api.h"
#include "engine/game/views/view_slots_records.h"
#include "support/log_capture.h"
#include "engine_game_level_fixture.h"

namespace tavo::engine::game::test {
namespace {

using tavo::test::LogCapture;

class EngineLevelLoadTest : public EngineLevelFixture {
 protected:
  // Secondary view record i's camera-cell pointer (the word at +0x68 of the record) points to
  // cell i of the record area (camera word, float).
  static uint32_t Cell(uint32_t i) { return kRecordArea + 8 * i; }
  void PlantCells() {
    for (uint32_t i = 0; i < 5; ++i) {
      PlantU32(kSecondaryViews + 112 * i + 0x68, Cell(i));
      PlantU32(Cell(i), 0xCA0 + i);
      PlantFloat(Cell(i) + 4, 1.5f + static_cast<float>(i));
      PlantU32(kSlotCameras + 4 * i, 0x5CA0 + i);
    }
  }
};

// The loader double overwrites every kept field; each is back afterwards, and the cameras of the
// active views and of slot 4 get their slot camera and their kept float.
TEST_F(EngineLevelLoadTest, LoaderDoubleOverwritingTheKeptFieldsLeavesThemAsTheyWere) {
  PlantString(kStartName, "START");
  PlantString(kNextName, "NEXT$1");
  PlantString(kCurrentName, "LEVEL");
  for (uint32_t i = 0; i < 112; ++i) PlantU8(kClockGroup + i, static_cast<uint8_t>(i + 1));
  PlantU8(kValueA, 0xA1);
  PlantU8(kValueB, 0xB2);
  PlantU32(kFolderList, 0x82C91000);
  PlantU8(kModeByte, 5);
  PlantU8(kViewCount, 2);
  PlantCells();
  RegisterRawDouble(kLoadLevelDataFile, [this](vdk::PPCContext& c, uint8_t*) {
    Record(kLoadLevelDataFile, c);
    PlantString(kStartName, "OTHER");
    PlantString(kNextName, "ELSEWHERE");
    for (uint32_t i = 0; i < 112; ++i) PlantU8(kClockGroup + i, 0xEE);
    PlantU8(kValueA, 0);
    PlantU8(kValueB, 0);
    PlantU32(kFolderList, 0);
    PlantU8(kModeByte, 2);
    for (uint32_t i = 0; i < 5; ++i) {
      PlantU32(Cell(i), 0);
      PlantFloat(Cell(i) + 4, -9.0f);
    }
  });

  kLoadLevelDataKeepingState();

  EXPECT_EQ(ReadString(kStartName), "START");
  EXPECT_EQ(ReadString(kNextName), "NEXT$1");
  for (uint32_t i = 0; i < 112; ++i) ASSERT_EQ(ReadU8(kClockGroup + i), i + 1) << i;
  EXPECT_EQ(ReadU8(kValueA), 0xA1);
  EXPECT_EQ(ReadU8(kValueB), 0xB2);
  EXPECT_EQ(ReadU32(kFolderList), 0x82C91000u);
  EXPECT_EQ(ReadU8(kModeByte), 5);
  // Views 0 and 1 and slot 4; views 2 and 3 are not active.
  EXPECT_EQ(ReadU32(Cell(0)), 0x5CA0u);
  EXPECT_EQ(ReadFloat(Cell(0) + 4), 1.5f);
  EXPECT_EQ(ReadU32(Cell(1)), 0x5CA1u);
  EXPECT_EQ(ReadFloat(Cell(1) + 4), 2.5f);
  EXPECT_EQ(ReadU32(Cell(2)), 0u);
  EXPECT_EQ(ReadFloat(Cell(2) + 4), -9.0f);
  EXPECT_EQ(ReadU32(Cell(4)), 0x5CA4u);
  EXPECT_EQ(ReadFloat(Cell(4) + 4), 5.5f);
  // The loader ran on the current level name, then the animation step; no transition without
  // phase 2; the alternate-channel mode went from 1 to 2.
  EXPECT_EQ(CallOrderOf({kPrepareTransition, kBeginLoadingFramesAt, kLoadLevelDataFile,
                         kAnimationPostLoad}),
            (std::vector<uint32_t>{kLoadLevelDataFile, kAnimationPostLoad}));
  EXPECT_EQ(FirstArguments(kLoadLevelDataFile), (std::vector<uint32_t>{kCurrentName}));
  EXPECT_EQ(ReadU32(kAltMode), 2u);
}

// A load that began with phase 2 parks the old level and starts the loading frames before the
// loader; mode 2 becomes 1; a view count above four reads as four.
TEST_F(EngineLevelLoadTest, PhaseTwoLoadPreparesTheTransitionFirst) {
  kSetPhase2WasEnabled(1);
  PlantU32(kAltMode, 2);
  PlantU8(kViewCount, 200);
  PlantCells();
  kLoadLevelDataKeepingState();
  EXPECT_EQ(CallOrderOf({kPrepareTransition, kBeginLoadingFramesAt, kLoadLevelDataFile,
                         kAnimationPostLoad}),
            (std::vector<uint32_t>{kPrepareTransition, kBeginLoadingFramesAt,
                                   kLoadLevelDataFile, kAnimationPostLoad}));
  EXPECT_EQ(ReadU32(kAltMode), 1u);
  for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(ReadU32(Cell(i)), 0x5CA0u + i);
}

// The snapshot records the unflagged nodes in tree order (a flagged node's children included)
// with their local transforms.
TEST_F(EngineLevelLoadTest, SnapshotSkipsFlaggedNodesButNotTheirChildren) {
  PlantNode(0);
  PlantNode(1, 0, 0x4);
  PlantNode(2);
  PlantNode(3, 0, 0x3);
  Link(0, {1, 3});
  Link(1, {2});
  PlantU32(kLevelRootWord, Node(0));
  PlantU32(kSnapshotCount, 7);
  PlantU32(kSnapshotTable + 88 * 5, 0x1234);

  kSnapshotSceneTransforms();

  EXPECT_EQ(ReadU32(kSnapshotCount), 3u);
  EXPECT_EQ(ReadU32(kSnapshotTable + 0), Node(0));
  EXPECT_EQ(ReadU32(kSnapshotTable + 88), Node(2));
  EXPECT_EQ(ReadU32(kSnapshotTable + 176), Node(3));
  EXPECT_EQ(ReadU32(kSnapshotTable + 88 * 5), 0u);
  EXPECT_EQ(ReadU32(kSnapshotTable + 88 + 4), 2000u);
  EXPECT_EQ(ReadU32(kSnapshotTable + 176 + 4 + 80), 3020u);
}

// Over 300 unflagged nodes: 300 recorded, the rest logged, nothing written past the table (the
// boot byte follows it); a sibling naming itself ends the walk.
TEST_F(EngineLevelLoadTest, ThreeHundredAndFirstNodeIsNotRecorded) {
  PlantNode(0);
  std::vector<uint32_t> children;
  for (uint32_t n = 1; n <= 305; ++n) {
    PlantU32(Node(n) + 48, 0);
    PlantU32(Node(n) + 32, 0);
    PlantU32(Node(n - 1) + 20, Node(n));
  }
  PlantU32(Node(0) + 20, 0);
  PlantU32(Node(0) + 8, Node(1));
  PlantU32(Node(305) + 20, Node(305));
  PlantU32(kLevelRootWord, Node(0));
  PlantU8(kBootByteAddress, 0x5A);
  const LogCapture capture;

  kSnapshotSceneTransforms();

  EXPECT_EQ(ReadU32(kSnapshotCount), 300u);
  EXPECT_EQ(ReadU32(kSnapshotTable + 88 * 299), Node(299));
  EXPECT_EQ(ReadU8(kBootByteAddress), 0x5A);
  EXPECT_TRUE(capture.Contains("6 more not recorded"));
}

// The load step's order without phase 2 (mode 5, the start sound set, no launch option D).
TEST_F(EngineLevelLoadTest, LoadStepsRunInOrder) {
  StandIn({kLoadDataKeepingState, kSnapshotScene, kSetUpObjects});
  PlantString(kCurrentName, "LEVEL");
  PlantString(kReferenceText, "FRONTEND");
  PlantU8(kModeByte, 5);
  PlantU8(kSoundFlag, 1);
  PlantU32(kSoundEvent, 0xE7);
  PlantU32(kSoundCategory, 0xCA7);
  PlantU32(kLevelRootWord, Node(0));
  PlantU32(0x82C42198, 0x42);
  for (uint32_t i = 0; i < 4; ++i) PlantU32(kSectorTable + 4 * i, 0x50 + i);
  PlantU32(kDrawnList, 1);
  PlantU32(kDrawnList + 8, 3);
  PlantU32(kGameTime, 1234);

  kLoadLevel();

  EXPECT_EQ(CallOrder(),
            (std::vector<uint32_t>{
                kClearScriptRenderFlag, kResetSceneDriverA, kResetSceneDriverB,
                kLoadDataKeepingState, kResetSecondObjectList, kResetObjectLevelStateA,
                kResetObjectLevelStateB, kGetMainViewGroupAt, kSetAmbientColour,
                kSetEngineFlagAt, kGetChannelPair1, kSetUpRenderChannel, kSnapshotScene,
                kResetObjectLayerForLevel, kSetUpSlotCameras, kRendererLevelStepAt,
                kRestoreLevelTransforms, kRestoreSavedValues, kSetUpObjects, kReapplyCameras,
                kResetText, kInstallCameraCallbacksAt, kInputLevelStep, kAnimationLevelStep,
                kInitSceneBlendTables, kResetSceneDriverForRoot, kResetAllControls, kPollInput,
                kPollInput, kResetEffects, kResetPlayerViewsAt, kRestartRenderStopwatch,
                kRendererLevelStart, kSendBackgroundCommand, kSyncBackgroundRender,
                kClearAndPresent, kClearAndPresent, kClearAndPresent, kClearAndPresent,
                kStoreGlobalSlot, kPlaySoundEvent}));
  EXPECT_EQ(CallsOf(kSetAmbientColour)[0].R(4), 0u);
  EXPECT_EQ(CallsOf(kSetEngineFlagAt)[0].R(3), 0u);
  EXPECT_EQ(CallsOf(kSetEngineFlagAt)[0].R(4), 1u);
  EXPECT_EQ(FirstArguments(kSetUpRenderChannel), (std::vector<uint32_t>{2}));
  EXPECT_EQ(FirstArguments(kRendererLevelStepAt), (std::vector<uint32_t>{0x42}));
  EXPECT_EQ(FirstArguments(kRestoreSavedValues), (std::vector<uint32_t>{2}));
  EXPECT_EQ(FirstArguments(kInstallCameraCallbacksAt), (std::vector<uint32_t>{0x82C06098}));
  EXPECT_EQ(FirstArguments(kResetSceneDriverForRoot), (std::vector<uint32_t>{Node(0)}));
  EXPECT_EQ(FirstArguments(kPollInput), (std::vector<uint32_t>{1234, 1234}));
  EXPECT_EQ(CallsOf(kSendBackgroundCommand)[0].R(3), 4u);
  EXPECT_EQ(CallsOf(kSendBackgroundCommand)[0].R(4), 0u);
  EXPECT_EQ(CallsOf(kStoreGlobalSlot)[0].R(3), 0xE7u);
  EXPECT_EQ(CallsOf(kStoreGlobalSlot)[0].R(4), 0u);
  const auto sound = CallsOf(kPlaySoundEvent)[0];
  EXPECT_EQ(sound.R(3), 0xFFFFFFFFu);
  EXPECT_EQ(sound.R(4), 0xFFFFFFFFu);
  EXPECT_EQ(sound.R(5), 0xCA7u);
  EXPECT_EQ(sound.R(6), 0xE7u);
  EXPECT_EQ(sound.R(7), 0u);
  EXPECT_EQ(sound.R(8), 0u);
  // The state the load leaves.
  EXPECT_EQ(Words(kSectorTable, 4), (std::vector<uint32_t>{0, 0, 0, 0}));
  EXPECT_EQ(Words(kDrawnList, 3), (std::vector<uint32_t>{0, 0, 0}));
  EXPECT_EQ(ReadU8(kBootByteAddress), 255);
  EXPECT_EQ(ReadU8(kLoadMark), 0);
  EXPECT_EQ(ReadU32(kSavedRootWord), Node(0));
  EXPECT_EQ(ReadU32(0x82837E54), 0xFFFFFFFFu);
}

// With phase 2 the staged level goes in once the loading screen ended (the wait is logged once
// after 10 s on the engine's millisecond clock); the channels of pair 3 are set up and the
// camera snaps to the focus node; no background render command.
TEST_F(EngineLevelLoadTest, PhaseTwoLoadWaitsForTheLoadingScreenThenCommits) {
  StandIn({kLoadDataKeepingState, kSnapshotScene, kSetUpObjects});
  PlantString(kCurrentName, "LEVEL");
  PlantString(kReferenceText, "FRONTEND");
  PlantU8(kPhase2Byte, 1);
  PlantU32(kPlayerChain, kRecordArea + 0x100);
  PlantU32(kRecordArea + 0x104, Node(9));
  // The loader sets the phase-2 byte for the new level.
  RegisterRawDouble(kLoadDataKeepingState, [this](vdk::PPCContext& c, uint8_t*) {
    Record(kLoadDataKeepingState, c);
    PlantU8(kPhase2Byte, 1);
  });
  int checks = 0;
  RegisterRawDouble(kIsLoadingScreenActiveAt, [&](vdk::PPCContext& c, uint8_t*) {
    Record(kIsLoadingScreenActiveAt, c);
    c.r3.u64 = ++checks < 5 ? 1 : 0;
  });
  uint32_t now = 0;
  RegisterRawDouble(kGetTime, [&](vdk::PPCContext& c, uint8_t*) {
    c.r3.u64 = now;
    now += 6000;
  });
  const LogCapture capture;

  kLoadLevel();

  EXPECT_EQ(CallOrderOf({kSelectPair3, kSelectPair2, kSetUpRenderChannel, kSelectPair1,
                         kIsLoadingScreenActiveAt, kCommitTransition, kSnapshotScene,
                         kSnapCamera, kSendBackgroundCommand}),
            (std::vector<uint32_t>{kSetUpRenderChannel, kSelectPair3, kSetUpRenderChannel,
                                   kSelectPair1, kIsLoadingScreenActiveAt,
                                   kIsLoadingScreenActiveAt, kIsLoadingScreenActiveAt,
                                   kIsLoadingScreenActiveAt, kIsLoadingScreenActiveAt,
                                   kCommitTransition, kSnapshotScene, kSnapCamera}));
  EXPECT_EQ(FirstArguments(kSetUpRenderChannel), (std::vector<uint32_t>{2, 6}));
  EXPECT_EQ(FirstArguments(kSnapCamera), (std::vector<uint32_t>{Node(9)}));
  EXPECT_EQ(CallsOf(kClearAndPresent).size(), 2u);
  int logged = 0;
  for (const std::string& line : capture.Lines()) {
    if (line.find("waiting for a script to end the loading screen") != std::string::npos) {
      ++logged;
    }
  }
  EXPECT_EQ(logged, 1);
}

// Launch option D: the loader's path for the level goes to pair 1's first channel; with phase 2
// the path cut after its last backslash plus the suffix goes to pair 2 (alternate mode 2).
TEST_F(EngineLevelLoadTest, LaunchOptionDLoadsTheRendererDataPaths) {
  StandIn({kLoadDataKeepingState, kSnapshotScene, kSetUpObjects});
  PlantString(kCurrentName, "LEVEL");
  PlantString(kReferenceText, "FRONTEND");
  PlantString(0x82005410, "sfx");
  PlantU32(0x829A3E80, 1);
  PlantString(kRecordArea + 0x200, "d:\\data\\levels\\level.tex");
  RegisterRawDouble(kResetLoader, [this](vdk::PPCContext& c, uint8_t*) {
    Record(kResetLoader, c);
    c.r3.u64 = kRecordArea + 0x200;
  });
  // The set-up step (a double here) is where phase 2 of the new level shows.
  RegisterRawDouble(kSetUpObjects, [this](vdk::PPCContext& c, uint8_t*) {
    Record(kSetUpObjects, c);
    PlantU8(kPhase2Byte, 1);
    PlantU32(kAltMode, 2);
  });
  std::vector<std::string> paths;
  RegisterRawDouble(kLoadRendererDataPath, [&](vdk::PPCContext& c, uint8_t*) {
    Record(kLoadRendererDataPath, c);
    paths.push_back(ReadString(c.r3.u32));
  });

  kLoadLevel();

  EXPECT_EQ(CallsOf(kResetLoader)[0].R(3), 1u);
  EXPECT_EQ(CallsOf(kResetLoader)[0].R(4), kCurrentName);
  EXPECT_EQ(paths, (std::vector<std::string>{"d:\\data\\levels\\level.tex",
                                             "d:\\data\\levels\\sfx"}));
  const auto loads = CallsOf(kLoadRendererDataPath);
  ASSERT_EQ(loads.size(), 2u);
  EXPECT_EQ(loads[0].R(4), 2u);
  EXPECT_EQ(loads[1].R(4), 4u);
}

// The reference level: the front end's reset first; the front-end start then skips its
// level-start step.
TEST_F(EngineLevelLoadTest, ReferenceLevelResetsTheFrontEnd) {
  StandIn({kLoadDataKeepingState, kSnapshotScene, kSetUpObjects});
  PlantString(kCurrentName, "frontend");
  PlantString(kReferenceText, "FRONTEND");
  kLoadLevel();
  ASSERT_FALSE(CallOrder().empty());
  EXPECT_EQ(CallOrder().front(), kResetFrontEndForReference);
}

// The front-end start: NAME$2 becomes the current level with entry number 2, the load runs in
// mode 5, the kept mode comes back, then the object layer's level start, the player views and
// the front end's level start.
TEST_F(EngineLevelLoadTest, FrontEndStartTakesTheNextLevelName) {
  PlantU8(kModeByte, 1);
  PlantString(kNextName, "ALPHA$2");
  PlantString(kReferenceText, "FRONTEND");
  uint8_t mode_in_load = 0;
  RegisterRawDouble(kLoadLevelAt, [&](vdk::PPCContext& c, uint8_t*) {
    Record(kLoadLevelAt, c);
    mode_in_load = ReadU8(kModeByte);
  });

  kLoadStartLevel();

  EXPECT_EQ(mode_in_load, 5);
  EXPECT_EQ(ReadU8(kModeByte), 1);
  EXPECT_EQ(ReadString(kCurrentName), "ALPHA");
  EXPECT_EQ(ReadString(kNextName), "");
  EXPECT_EQ(CallOrderOf({kEnterPhase1, kSetTransformStamp, kRestoreSavedValues, kSetEngineModeAt,
                         kLoadLevelAt, kObjectLevelStart, kResetPlayerViewsAt,
                         kStartStorageDeviceSelection}),
            (std::vector<uint32_t>{kEnterPhase1, kSetTransformStamp, kRestoreSavedValues,
                                   kSetEngineModeAt, kLoadLevelAt, kSetEngineModeAt,
                                   kObjectLevelStart, kResetPlayerViewsAt,
                                   kStartStorageDeviceSelection}));
  EXPECT_EQ(FirstArguments(kRestoreSavedValues), (std::vector<uint32_t>{1}));
  EXPECT_EQ(FirstArguments(kSetEngineModeAt), (std::vector<uint32_t>{5, 1}));
  EXPECT_EQ(FirstArguments(kStartStorageDeviceSelection), (std::vector<uint32_t>{0}));
}

// Without a next level name the start level name is loaded; the reference level skips the front
// end's level start.
TEST_F(EngineLevelLoadTest, FrontEndStartWithoutNextNameLoadsTheStartLevel) {
  StandIn({kLoadLevelAt});
  PlantString(kStartName, "frontend");
  PlantString(kReferenceText, "FRONTEND");
  RegisterDouble(kGetStartLevelName, [] { return kStartName; });
  kLoadStartLevel();
  EXPECT_EQ(ReadString(kCurrentName), "frontend");
  EXPECT_TRUE(CallsOf(kStartStorageDeviceSelection).empty());
}

}  // namespace
}  // namespace tavo::engine::game::test
