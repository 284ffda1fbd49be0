// The level load, set-up and unload tests' fixture: every routine those steps call in other
// modules (and the module's own steps they reach by address) answered by a recording double, the
// engine state block's fields at their literal addresses, and planting helpers for scene nodes.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include <gtest/gtest.h>

#include "engine/game/game_api.h"
#include "engine/game/game_records.h"
#include "engine/game/loop/level_loop_records.h"
#include "engine/game/views/view_slots_records.h"
#include "support/recorded_calls.h"

namespace tavo::engine::game::test {

// The engine state block and the fields the tests plant.
inline constexpr uint32_t kBlock = 0x82C06220;
inline constexpr uint32_t kModeByte = kBlock + 0x000;
// The three names start 30 bytes apart (0x001, 0x01F, 0x03D), so a planted name and its terminator
// must fit in 30 bytes or they run into the field that follows.
inline constexpr uint32_t kCurrentName = kBlock + 0x001;
inline constexpr uint32_t kNextName = kBlock + 0x01F;
inline constexpr uint32_t kStartName = kBlock + 0x03D;
// The group is the 112 bytes from +0x064 up to the view count at +0x0D4, so it takes in kGameTime,
// 8 bytes from its start. A test that fills the group also overwrites the game time.
inline constexpr uint32_t kClockGroup = kBlock + 0x064;
inline constexpr uint32_t kGameTime = kBlock + 0x06C;
// One byte. The load test plants 2 and gets the camera cells of views 0, 1 and slot 4 restored;
// with 200 planted the count is taken as 4 and cells 0 to 4 are restored.
inline constexpr uint32_t kViewCount = kBlock + 0x0D4;
inline constexpr uint32_t kViewGroupField = kBlock + 0x0E8;
inline constexpr uint32_t kPrimaryIds = kBlock + 0x0EA;
// Records of 112 bytes each. The load tests use five of them, matched by index with the five words
// at kSlotCameras.
inline constexpr uint32_t kSecondaryViews = kBlock + 0x344;
inline constexpr uint32_t kSlotCameras = kBlock + 0x59C;
inline constexpr uint32_t kDrawnList = kBlock + 0x5DC;
inline constexpr uint32_t kSecondList = kBlock + 0x5F4;
// Holds the address of a record whose word at +4 is the focus node. The phase 2 load test plants
// Node(9) there and expects the camera snap to receive it.
inline constexpr uint32_t kPlayerChain = kBlock + 0x600;
inline constexpr uint32_t kReferenceNodeWord = kBlock + 0x60C;
inline constexpr uint32_t kInsetNodeWord = kBlock + 0x610;
inline constexpr uint32_t kFolderList = kBlock + 0x618;
inline constexpr uint32_t kSavedFocus = kBlock + 0x61C;
inline constexpr uint32_t kSavedReference = kBlock + 0x670;
inline constexpr uint32_t kValueA = kBlock + 0x1B34;
inline constexpr uint32_t kValueB = kBlock + 0x1B35;
// The same byte, 0x82C07D5A, that the entry kIsEngineHeld returns.
inline constexpr uint32_t kStartPausedField = kBlock + 0x1B3A;
inline constexpr uint32_t kFocusSavedByte = kBlock + 0x1B3B;
inline constexpr uint32_t kFollowCheck = kBlock + 0x1B3C;
inline constexpr uint32_t kLevelObjectRootWord = kBlock + 0x1B5C;
inline constexpr uint32_t kGlobalRootWord = kBlock + 0x1B60;

// Globals of the steps.
inline constexpr uint32_t kSnapshotTable = 0x82BFF820;
// Counts records of 88 bytes in kSnapshotTable: a node address, then the 84 bytes of its local
// transform. Record 2 therefore starts at +176 and its last transform word is at +176 + 4 + 80.
inline constexpr uint32_t kSnapshotCount = 0x82875AD0;
inline constexpr uint32_t kLevelRootWord = 0x82C060A4;
inline constexpr uint32_t kSavedRootWord = 0x82875ACC;
inline constexpr uint32_t kSectorTable = 0x82C06080;
// Lies directly behind the snapshot table: 300 records of 88 bytes are 0x6720 bytes, and
// 0x82BFF820 + 0x6720 is this address. A 301st record would overwrite it, which is how the
// snapshot test notices a write past the end.
inline constexpr uint32_t kBootByteAddress = 0x82C05F40;
inline constexpr uint32_t kLoadMark = 0x82875E0D;
// With this flag at 1 the load test expects the event word to be stored through kStoreGlobalSlot
// first, then passed to kPlaySoundEvent in r6 with the category in r5.
inline constexpr uint32_t kSoundFlag = 0x82875AC9;
inline constexpr uint32_t kSoundEvent = 0x82C05F44;
inline constexpr uint32_t kSoundCategory = 0x828373F4;
inline constexpr uint32_t kRestartSound = 0x828373E8;
inline constexpr uint32_t kPausedFlag = 0x82875ACA;
inline constexpr uint32_t kSplitView = 0x82876158;
inline constexpr uint32_t kKeptCount = 0x82B3CD98;
inline constexpr uint32_t kKeptTable = 0x82C9CB20;
inline constexpr uint32_t kHookGate = 0x82836E2C;
inline constexpr uint32_t kHookTarget = 0x82836E34;
// Steps late in the load go by the value the byte has by then, so tests also set it from inside a
// double. Launch option D, for example, loads its second path although only the kSetUpObjects
// double turns the byte on.
inline constexpr uint32_t kPhase2Byte = 0x82875E0F;
// Loading the level data switches this word between 1 and 2: a planted 1 reads 2 afterwards, and a
// planted 2 reads 1.
inline constexpr uint32_t kAltMode = 0x82836F3C;
inline constexpr uint32_t kReferenceText = 0x82005418;
inline constexpr uint32_t kObjectEntryList = 0x82875AB0;

// The callees, by address.
enum Callee : uint32_t {
  kClearScriptRenderFlag = 0x8223FE70,
  kResetSceneDriverA = 0x82287BF0,
  kResetSceneDriverB = 0x82287BA8,
  // One of the module's own steps, left out of kRecorded so that it can be tested itself. A test
  // of the whole load puts a double here with StandIn; the same goes for kSnapshotScene and
  // kSetUpObjects.
  kLoadDataKeepingState = 0x82100608,
  kResetSecondObjectList = 0x82132AF8,
  kResetObjectLevelStateA = 0x82126D78,
  kResetObjectLevelStateB = 0x82126DD0,
  kGetMainViewGroupAt = 0x828067F8,
  kSetAmbientColour = 0x821BE308,
  kSetEngineFlagAt = 0x82102C90,
  kGetChannelPair1 = 0x82189090,
  kGetChannelPair2 = 0x82189488,
  kGetChannelPair3 = 0x821894B0,
  kSelectPair1 = 0x82188F28,
  kSelectPair2 = 0x82189408,
  kSelectPair3 = 0x82189448,
  kSetUpRenderChannel = 0x821C0BA0,
  kSnapshotScene = 0x82100B18,
  kResetObjectLayerForLevel = 0x82127C48,
  kSetUpSlotCameras = 0x8211D930,
  kRendererLevelStepAt = 0x821BD058,
  kRestoreLevelTransforms = 0x822A6C70,
  kRestoreSavedValues = 0x822193E8,
  kSetUpObjects = 0x82101228,
  kReapplyCameras = 0x82110468,
  kResetText = 0x822235A8,
  // The default double answers 0. Where the caller needs a path back, as with launch option D, the
  // test registers its own double that returns the address of a planted string.
  kResetLoader = 0x822A49B0,
  kLoadRendererDataPath = 0x821CD0F0,
  kInstallCameraCallbacksAt = 0x82132B80,
  kInputLevelStep = 0x82296A88,
  kAnimationLevelStep = 0x821183A0,
  kInitSceneBlendTables = 0x821D7250,
  kResetSceneDriverForRoot = 0x822879B8,
  kResetAllControls = 0x822978E0,
  kPollInput = 0x82297ED0,
  kResetEffects = 0x8218BA00,
  kResetPlayerViewsAt = 0x82110BF8,
  kRestartRenderStopwatch = 0x821BDC18,
  kRendererLevelStart = 0x821C3F60,
  kSnapCamera = 0x821AD998,
  kSendBackgroundCommand = 0x821C98F8,
  kSyncBackgroundRender = 0x821C9978,
  kClearAndPresent = 0x821C3400,
  kStoreGlobalSlot = 0x82130798,
  kLoadGlobalSlot = 0x821307B8,
  kPlaySoundEvent = 0x821443D8,
  kResetFrontEndForReference = 0x821143E8,
  kPrepareTransition = 0x82103AE0,
  kBeginLoadingFramesAt = 0x821037E8,
  kLoadLevelDataFile = 0x822A5918,
  kAnimationPostLoad = 0x82114AE0,
  // Not in kRecorded, since a constant answer could not show the wait ending. The phase 2 load
  // test answers 1 four times and then 0, and so expects five recorded checks.
  kIsLoadingScreenActiveAt = 0x82103488,
  kCommitTransition = 0x82103D98,
  // Also without a default double. The phase 2 load test advances it by 6000 ms per reading, so
  // the third reading gives 12000 and passes the 10 s limit for the log line.
  kGetTime = 0x82289A70,
  kEnterPhase1 = 0x82102148,
  kSetTransformStamp = 0x822F7490,
  kSetEngineModeAt = 0x82101C18,
  kLoadLevelAt = 0x821014F0,
  kObjectLevelStart = 0x8212A0D8,
  kStartStorageDeviceSelection = 0x82113D28,
  kClockRestart = 0x8210D508,
  kClockPause = 0x8210D6E0,
  kClockStop = 0x8210D5A0,
  kUpdateViewSlotCamera = 0x8211DAA8,
  kResetSceneDriver = 0x82285910,
  kRestartLevelAt = 0x82100F60,
  kObjectCheckpointStep = 0x82127D50,
  kFindSavedValue = 0x82219310,
  kAttachNodeToRoot = 0x8210EDE0,
  kResetSceneHold = 0x822324D0,
  kSetViewSlotObject = 0x8211D820,
  kStopSoundInstance = 0x82144920,
  kStopAllSounds = 0x82144AE0,
  kReleaseLevelObjects = 0x8211EE98,
  kSetTransformIdentity = 0x8221BF90,
  kResetObjectModule = 0x82128FE8,
  kResetObjectPlacementAt = 0x8210EEB0,
  kObjectRestartStep = 0x82127D18,
  kComputeGlobalTransform = 0x822F7370,
  kResetScriptsForLevel = 0x82251750,
  kReleaseLevelInstances = 0x82238FE0,
  kClearMarkedNodeList = 0x822F6DC0,
  kSetFrameRenderState = 0x821BD518,
  kObjectRestartFinish = 0x821328F8,
  kSetRendererStateWord = 0x821BD138,
  kUnloadFrontEndLevel = 0x8210C130,
  kRendererLevelUnload = 0x821C44D0,
  kUnloadEffectBehaviours = 0x82196BB8,
  kResetLevelObjectsAt = 0x820FFB18,
  kUnloadObjectsA = 0x821283F8,
  kUnloadObjectsB = 0x821292C8,
  kClearNamedRecordList = 0x821318A8,
  kUnloadLevelData = 0x822A69E8,
  kReleaseObjectChannel = 0x82127E98,
  kGetCarryOver = 0x82103468,
  kReleaseLevelRoot = 0x821279E0,
  kAnimationCarryOver = 0x8211DA40,
  kGetNodeSector = 0x8211F778,
  kReleaseObjectNode = 0x8211F720,
  kReleaseSector = 0x82127068,
  kPartialReleaseLevelRoot = 0x82127AA8,
  kUnlinkNode = 0x822F7170,
  kAppendChildNode = 0x82100998,
  kFinishCarryOver = 0x821271F8,
  kReleaseLevelPools = 0x82238AA8,
  kObjectReleaseStep = 0x82129C10,
  kApplyPlayerCamerasAt = 0x821101E8,
  kResetObjectListsTo = 0x82130BE8,
  kFinalObjectUnload = 0x82130A40,
  kPhase2ObjectUnload = 0x82130A70,
  kMovieLevelChange = 0x822272B8,
  kScriptObjectStepA = 0x82251220,
  kScriptObjectStepB = 0x82251430,
};

// Where the tests put their records: scene nodes (128 bytes each), transforms and others.
inline constexpr uint32_t kNodeArea = 0x82C70000;
// Begins 64 KB above the node area, which leaves room for 512 nodes of 128 bytes. Transforms take
// 192 bytes per node, so those of nodes 0 to 340 fit before the record area.
inline constexpr uint32_t kTransformArea = 0x82C80000;
inline constexpr uint32_t kRecordArea = 0x82C90000;

// Runs one level step against planted guest memory while the routines it calls are replaced by
// doubles. A test plants its fields and nodes, adds doubles for module steps it does not want to
// run, calls the step, then checks the recorded call order, the arguments and the memory left
// behind.
class EngineLevelFixture : public RecordedCallsTest {
 protected:
  void SetUp() override {
    RecordedCallsTest::SetUp();
    // The registered functions go in before the doubles, so that the doubles are what stands at
    // the shared addresses when a test starts. A test may replace a double again afterwards.
    InstallRegisteredFunctions();
    for (const uint32_t address : kRecorded) RecordCalls(address);
    // The three pairs answer different numbers, so an argument seen later tells which pair it came
    // from: channels 2 and 6 at kSetUpRenderChannel mean pairs 1 and 3.
    RecordCalls(kGetChannelPair1, 2);
    RecordCalls(kGetChannelPair2, 4);
    RecordCalls(kGetChannelPair3, 6);
    RecordCalls(kGetMainViewGroupAt, 7);
    RecordCalls(kLoadGlobalSlot, 0x5107);
    // Recording alone is not enough here: code that runs after the call reads the mode byte. The
    // double stores the low byte of r3, so the front-end start test sees 5 during the load and 1
    // after it.
    RegisterRawDouble(kSetEngineModeAt, [this](vdk::PPCContext& c, uint8_t*) {
      Record(kSetEngineModeAt, c);
      PlantU8(kModeByte, static_cast<uint8_t>(c.r3.u32));
    });
    // The mode a test starts with unless it plants its own; it differs from the modes 1, 2 and 5
    // that the load tests use.
    PlantU8(kModeByte, 9);
    PlantU32(kAltMode, 1);
  }

  // Node n of the test's node area; its local and global transforms follow in the transform
  // area (local at 2n, global at 2n + 1, 84 bytes each, 96 apart).
  static uint32_t Node(uint32_t n) { return kNodeArea + 128 * n; }
  // Node 3 has its local transform at +576 and its global one at +672. Each 84-byte transform is
  // followed by 12 unused bytes.
  static uint32_t Local(uint32_t n) { return kTransformArea + 96 * (2 * n); }
  static uint32_t Global(uint32_t n) { return kTransformArea + 96 * (2 * n + 1); }

  // Plants node n with its type word, flag word and both transforms (the local one's words are
  // n * 1000 + word index, the global one's n * 1000 + 500 + word index).
  void PlantNode(uint32_t n, uint32_t type = 0, uint32_t flags = 0) {
    // The link words at +8 to +28 are not touched, so a node can be planted before or after Link
    // joins it to others.
    PlantU32(Node(n) + 0, type);
    PlantU32(Node(n) + 32, Local(n));
    PlantU32(Node(n) + 36, Global(n));
    PlantU32(Node(n) + 48, flags);
    // 21 words make up the 84 bytes. Local values end in 0 to 20 and global ones in 500 to 520, so
    // a copied word shows its node, transform and position: 3020 is the last local word of node 3.
    for (uint32_t w = 0; w < 21; ++w) {
      PlantU32(Local(n) + 4 * w, n * 1000 + w);
      PlantU32(Global(n) + 4 * w, n * 1000 + 500 + w);
    }
  }
  // Links the children under the parent in order (first child, last child, count, siblings).
  void Link(uint32_t parent, std::initializer_list<uint32_t> children) {
    // 0 means that no child has been linked yet, so children are numbered from 1 and node 0 serves
    // as a parent.
    uint32_t previous = 0;
    for (const uint32_t child : children) {
      PlantU32(Node(child) + 28, Node(parent));
      PlantU32(Node(child) + 24, previous == 0 ? 0 : Node(previous));
      // The next-sibling word starts as 0 and is filled in when the following child is linked, so
      // the last child keeps 0. Link(0, {1, 3}) gives node 1 the next sibling 3, node 3 the
      // previous sibling 1, and node 0 first child 1, last child 3 and count 2.
      PlantU32(Node(child) + 20, 0);
      if (previous == 0) {
        PlantU32(Node(parent) + 8, Node(child));
      } else {
        PlantU32(Node(previous) + 20, Node(child));
      }
      previous = child;
    }
    PlantU32(Node(parent) + 12, previous == 0 ? 0 : Node(previous));
    PlantU32(Node(parent) + 16, static_cast<uint32_t>(children.size()));
  }
  // The children of the node at the address, in sibling order (at most 64).
  std::vector<uint32_t> ChildrenOf(uint32_t node) const {
    std::vector<uint32_t> out;
    // Follows only the first-child and next-sibling words, not the stored count or last child. The
    // limit makes a sibling chain that loops back end with 64 entries instead of running on.
    for (uint32_t child = ReadU32(node + 8); child != 0 && out.size() < 64;
         child = ReadU32(child + 20)) {
      out.push_back(child);
    }
    return out;
  }
  std::vector<uint32_t> Words(uint32_t address, uint32_t count) const {
    std::vector<uint32_t> out;
    for (uint32_t i = 0; i < count; ++i) out.push_back(ReadU32(address + 4 * i));
    return out;
  }
  // The first argument of each recorded call of the routine.
  std::vector<uint32_t> FirstArguments(uint32_t address) const {
    std::vector<uint32_t> out;
    // R(3) is register r3, which carries the first integer argument in the PowerPC calling
    // convention. The list keeps call order, so a mode set to 5 and then back to 1 reads {5, 1}.
    for (const Call& call : CallsOf(address)) out.push_back(call.R(3));
    return out;
  }

  // Recording doubles in place of the module's own steps that the step under test calls.
  void StandIn(std::initializer_list<uint32_t> steps) { RecordCalls(steps); }

  // The doubles that only record and answer 0.
  static constexpr uint32_t kRecorded[] = {
      kClearScriptRenderFlag, kResetSceneDriverA, kResetSceneDriverB,
      kResetSecondObjectList, kResetObjectLevelStateA, kResetObjectLevelStateB,
      kSetAmbientColour, kSetEngineFlagAt, kSelectPair1, kSelectPair2, kSelectPair3,
      kSetUpRenderChannel, kResetObjectLayerForLevel, kSetUpSlotCameras,
      kRendererLevelStepAt, kRestoreLevelTransforms, kRestoreSavedValues,
      kReapplyCameras, kResetText, kResetLoader, kLoadRendererDataPath,
      kInstallCameraCallbacksAt, kInputLevelStep, kAnimationLevelStep, kInitSceneBlendTables,
      kResetSceneDriverForRoot, kResetAllControls, kPollInput, kResetEffects,
      kResetPlayerViewsAt, kRestartRenderStopwatch, kRendererLevelStart, kSnapCamera,
      kSendBackgroundCommand, kSyncBackgroundRender, kClearAndPresent, kStoreGlobalSlot,
      kPlaySoundEvent, kResetFrontEndForReference, kPrepareTransition, kBeginLoadingFramesAt,
      kLoadLevelDataFile, kAnimationPostLoad, kCommitTransition, kEnterPhase1,
      kSetTransformStamp, kObjectLevelStart, kStartStorageDeviceSelection, kClockRestart,
      kClockPause, kClockStop, kUpdateViewSlotCamera, kResetSceneDriver,
      kObjectCheckpointStep, kFindSavedValue, kAttachNodeToRoot, kResetSceneHold,
      kSetViewSlotObject, kStopSoundInstance, kStopAllSounds, kReleaseLevelObjects,
      kSetTransformIdentity, kResetObjectModule, kResetObjectPlacementAt, kObjectRestartStep,
      kComputeGlobalTransform, kResetScriptsForLevel, kReleaseLevelInstances,
      kClearMarkedNodeList, kSetFrameRenderState, kObjectRestartFinish, kSetRendererStateWord,
      kUnloadFrontEndLevel, kRendererLevelUnload, kUnloadEffectBehaviours, kResetLevelObjectsAt,
      kUnloadObjectsA, kUnloadObjectsB, kClearNamedRecordList, kUnloadLevelData,
      kReleaseObjectChannel, kGetCarryOver, kReleaseLevelRoot, kAnimationCarryOver,
      kGetNodeSector, kReleaseObjectNode, kReleaseSector, kPartialReleaseLevelRoot, kUnlinkNode,
      kAppendChildNode, kFinishCarryOver, kReleaseLevelPools, kObjectReleaseStep,
      kApplyPlayerCamerasAt, kResetObjectListsTo, kFinalObjectUnload, kPhase2ObjectUnload,
      kMovieLevelChange, kScriptObjectStepA, kScriptObjectStepB,
  };
};

}  // namespace tavo::engine::game::test
