// The level's set-up, restart and unload steps: the snapshot of local transforms put back, the
// focus object's saved values or a whole restart, the carried-over objects kept under the global
// root at an unload; the subtree mask bits and the refresh of the flagged objects.
#include <cstddef>

#include <vdk/guest/call.h>
#include <vdk/ppc/calls.h>
#include <vdkruntime/indirect.h>
#include <vdkruntime/logging.h>

#include "effects/behaviours/segments/segments_api.h"
#include "effects/particles/reset/reset_api.h"
#include "engine/game/game_api.h"
#include "engine/game/game_records.h"
#include "engine/game/level_flow/level_load_records.h"
#include "engine/game/level_flow/level_setup_records.h"
#include "engine/game/level_flow/level_steps_internal.h"
#include "engine/game/level_flow/persistent_objects_records.h"
#include "engine/game/loading/loading_frames_records.h"
#include "engine/game/loop/level_loop_records.h"
#include "engine/memory/memory_api.h"
#include "engine/objects/objects_api.h"
#include "engine/objects/objects_kinds_api.h"
#include "engine/objects/objects_pool_api.h"
#include "engine/objects/objects_services_api.h"
#include "engine/objects/objects_sound_api.h"
#include "engine/scene/scene_api.h"
#include "engine/scene/scene_blend_api.h"
#include "engine/scene/scene_morph_api.h"
#include "engine/transform/saved_values_api.h"
#include "engine/transform/transform_api.h"
#include "frontend/menus/menus_api.h"
#include "frontend/movie/movie_api.h"
#include "motion/animation/view_slots/view_slots_api.h"
#include "render/core/core_api.h"
#include "render/geometry/geometry_api.h"
#include "render/scene_driver/volumes/volumes_api.h"
#include "resource/level/level_load_api.h"
#include "script/builtins/builtins_api.h"
#include "script/builtins/flow/loop_records.h"
#include "script/input/controls_api.h"
#include "script/typed_values/node_graphs_api.h"
#include "script/typed_values/typed_values_api.h"
#include "sound/api/sound_api.h"

namespace tavo::engine::game {

namespace {

// The mask word bits SetSubtreeMaskBits leaves as they are; every other bit becomes 1.
constexpr uint32_t kSubtreeMaskBits = 0xEE7FFFFF;
// The object-record flag of the objects whose script steps a refresh runs.
constexpr uint32_t kRefreshedObjectFlag = 0x01000000;
// An object node's type word; the byte of a sector record that is 0 for a sector of the level
// being unloaded.
constexpr uint32_t kObjectNodeType = 2;
constexpr uint32_t kSectorKeptByteOffset = 0x7E;
// The focus object's counter byte in its state record: 0 restarts the level.
constexpr uint32_t kStateRecordCounterOffset = 29;
// The saved values the set-up and restart steps put back.
constexpr uint16_t kRestartSavedValues = 0x10;
// The whole restart puts back the values of 0x10; the set-up step puts back those of 0x20 instead
// when the focus object's counter is not 0.
constexpr uint16_t kCheckpointSavedValues = 0x20;

// The category is registered on the first call and its id kept in the local static, so later calls
// reuse it.
vdk::LogCategoryId GameLog() {
  static const vdk::LogCategoryId id = vdk::RegisterLogCategory("game");
  return id;
}

// Whether a call to the address reaches a function (the function table's or a registered one).
bool NamesFunction(uint32_t address) {
  // Address 0 is ruled out before either lookup; the registered extra functions are searched only
  // when the function table has no entry.
  return address != 0 && (vdk::ppc::TableFunction(vdk::guest::Base(), address) != nullptr ||
                          vdk::runtime::FindExtraFunction(address) != nullptr);
}

template <typename T>
vdk::GuestPtr<T> StateField(size_t offset) {
  return EngineStateField<T>(offset);
}

// Reads the block on every call, which SetUpLevelObjects relies on: it asks once to choose its
// path and again after steps that may have changed the mode.
uint8_t EngineMode() {
  return *StateField<vdk::be_u8>(offsetof(EngineStateBlock, engine_mode));
}

// Returns the slot in the state block, not the node in it: callers read through `get()`, and
// RestartRunningLevel assigns through the slot to replace the reference node.
vdk::GuestPtr<vdk::be_ptr<scene::SceneNode>> ReferenceNode() {
  return StateField<vdk::be_ptr<scene::SceneNode>>(offsetof(EngineStateBlock, reference_node));
}

vdk::GuestPtr<vdk::be_ptr<scene::SceneNode>> InsetNode() {
  return StateField<vdk::be_ptr<scene::SceneNode>>(offsetof(EngineStateBlock, inset_node));
}

uint32_t GlobalRoot() { return kGlobalRootNode->get().address(); }

uint32_t LevelObjectRoot() {
  return StateField<vdk::be_ptr<scene::SceneNode>>(offsetof(EngineStateBlock, level_object_root))
      ->get()
      .address();
}

// A plain 32-bit big-endian read with no check of its own, so the pointer chains below test each
// address for 0 before they follow it.
uint32_t Word(uint32_t address) {
  return vdk::guest::At<vdk::be_u32>(address);
}

void UpdatePlayerSlotCameras() {
  for (uint32_t slot = 0; slot < kPlayerViewSlots; ++slot) {
    motion::animation::kUpdateViewSlotCamera(slot);
  }
}

// Only the three header words change; the entries that were on the list are not visited.
void ClearListHeader(size_t offset) {
  auto header = StateField<EngineListHeader>(offset);
  header->first = 0;
  header->last = 0;
  header->count = 0;
}

// Writes the saved transform into the saved value of tag 50 the node's object keeps for its
// transform block (nothing when the node, its object or the saved value is missing).
void PutSavedTransform(uint32_t node, size_t saved_transform) {
  if (node == 0) return;
  const uint32_t object = vdk::GuestPtr<scene::SceneNode>{node}->owner;
  if (object == 0) return;
  // The chain runs from the node to its owner object, then through the object's first word to the
  // place the saved values are searched from. Each link is tested first, so a node without such a
  // value is left alone.
  const uint32_t value = transform::kFindSavedValue(Word(object) + kSavedValueOwnerOffset,
                                                    kSavedValueTag);
  if (value == 0) return;
  *vdk::GuestPtr<transform::Transform>{value} =
      *StateField<transform::Transform>(saved_transform);
}

// The counter byte of the focus object's state record; 0 without one.
uint8_t FocusObjectCounter(uint32_t focus) {
  // A missing node, object or state record gives the same 0 as a counter that has run out, so
  // SetUpLevelObjects also takes the whole restart when there is no focus object.
  if (focus == 0) return 0;
  const uint32_t object = vdk::GuestPtr<scene::SceneNode>{focus}->owner;
  if (object == 0) return 0;
  const uint32_t state = Word(object + 4);
  if (state == 0) return 0;
  return vdk::guest::At<vdk::be_u8>(state + kStateRecordCounterOffset);
}

// Copies the node's global and local transforms to the kept transforms.
void KeepNodeTransforms(uint32_t node, vdk::GuestPtr<transform::Transform> global,
                        vdk::GuestPtr<transform::Transform> local) {
  // The two blocks are copied independently: a node that lacks one of them leaves the earlier kept
  // transform of that kind in place.
  if (node == 0) return;
  const vdk::GuestPtr<scene::SceneNode> record{node};
  if (record->global) *global = *record->global.get();
  if (record->local) *local = *record->local.get();
}

// The carried-over part of an unload: what does not carry over is released, the kept nodes go
// back under the global root in table order, the focus and reference transforms are kept.
void UnloadKeepingCarriedOverObjects() {
  motion::animation::kReleaseLevelViewSlots();
  WalkChildNodes(GlobalRoot(), [](uint32_t child) {
    if (Word(child) != kObjectNodeType) return;
    // Only object nodes that are in a sector can lose their links here; a node without a sector is
    // passed over, since there is no record to read the byte from.
    const uint32_t sector = objects::kGetObjectCurrentVolume(child);
    if (sector == 0) return;
    if (vdk::guest::At<vdk::be_u8>(sector + kSectorKeptByteOffset) == 0) {
      objects::kReleaseNodeLinks(child);
    }
  });
  // The reference node's current sector is looked up here, before the level tree is torn down.
  objects::kDeactivateTransientObjects(
      objects::kGetObjectCurrentVolume(ReferenceNode()->get().address()));
  objects::kTearDownLevelTree(objects::pool::NodeRef{LevelObjectRoot()});

  uint32_t kept = *kKeptNodeCount;
  // The count is cut to the table's size, so a larger count word cannot make the loops read past
  // the last slot.
  if (kept > kKeptNodeSlots) kept = kKeptNodeSlots;
  // Every kept node is unlinked before the first one is appended, so none is still in its old
  // place while the order under the global root is rebuilt. Empty slots are skipped in both
  // passes.
  for (uint32_t i = 0; i < kept; ++i) {
    const auto node = kKeptNodes[i].get();
    if (node.address() != 0) scene::kUnlinkNode(node);
  }
  for (uint32_t i = 0; i < kept; ++i) {
    const uint32_t node = kKeptNodes[i].get().address();
    if (node != 0) kAppendChildNodeForUnload(GlobalRoot(), node);
  }
  KeepNodeTransforms(LevelFocusNode(), kKeptFocusGlobalTransform, kKeptFocusLocalTransform);
  KeepNodeTransforms(ReferenceNode()->get().address(), kKeptReferenceGlobalTransform,
                     kKeptReferenceLocalTransform);
  objects::kReleaseNamedModelLinks();
}

// The two script steps of an object whose record is flagged and whose first item word is set.
void RefreshObject(uint32_t object, uint32_t flag) {
  // The flag word is at +32 of the record the object holds at +4, and the script word is the first
  // word of the item at +12. A 0 anywhere along the way ends the refresh without a step.
  if (object == 0) return;
  const uint32_t record = Word(object + 4);
  if (record == 0 || (Word(record + 32) & kRefreshedObjectFlag) == 0) return;
  const uint32_t item = Word(object + 12);
  if (item == 0) return;
  const uint32_t word = Word(item);
  // The caller's flag is tested last, so a non-zero flag makes the same reads as 0 does and stops
  // just short of the two script steps.
  if (word == 0 || flag != 0) return;
  script::typed_values::kScriptObjectStepA(word);
  script::typed_values::kScriptObjectStepB(word);
}

}  // namespace

// Uses the first of the player record pointers. UnloadLevel sets these to 0 when phase 2 is off,
// and from then on the result is 0 until a record is put back.
uint32_t LevelFocusNode() {
  const uint32_t focus_record =
      *StateField<vdk::be_u32>(offsetof(EngineStateBlock, player_records));
  if (focus_record == 0) return 0;
  return Word(focus_record + kPlayerRecordCurrentObject);
}

void ClearPlayerSectorTable() {
  for (uint32_t i = 0; i < kPlayerSectorSlots; ++i) kPlayerSectorTable[i] = 0;
}

void PlayLevelStartSound(uint32_t event) {
  sound::api::kPlaySoundEvent(-1, -1, *kStartSoundCategory, event, 0, 0);
}

void RestoreSnapshotTransforms() {
  SetSubtreeMaskBits(kLevelSceneRoot->get().address());
  // The loop covers all 300 slots and does not consult the snapshot count, so an unused slot must
  // hold node 0 to be skipped. A node that has no local transform block is skipped too.
  for (uint32_t i = 0; i < kTransformSnapshotSlots; ++i) {
    const auto entry = kTransformSnapshotTable + i;
    const auto node = entry->node.get();
    if (node.address() == 0 || !node->local) continue;
    *node->local.get() = entry->local;
  }
  // Global transforms wait for a second pass because a node's global depends on its parents'
  // transforms as well as its own: computed in the first pass, it could be built on a local not
  // yet put back.
  for (uint32_t i = 0; i < kTransformSnapshotSlots; ++i) {
    const auto node = (kTransformSnapshotTable + i)->node.get();
    if (node.address() != 0) scene::kComputeNodeGlobalTransform(node);
  }
}

// The OR can set mask bits but not clear them, so running it again over the same subtree changes
// nothing more.
void SetSubtreeMaskBits(uint32_t node) {
  vdk::guest::Enter(kSetSubtreeMaskBits);
  WalkSceneSubtree(node, [](uint32_t visited) {
    vdk::GuestPtr<scene::SceneNode>{visited}->category_mask |= kSubtreeMaskBits;
  });
}
VDK_GUEST_FUNCTION(kSetSubtreeMaskBits, SetSubtreeMaskBits);

// Brings the loaded level back to its start without loading its data again. Sounds and pooled
// objects go first, then saved values, snapshot transforms and graph values are put back, and only
// then are the cameras updated, so they see the restored scene. SetUpLevelObjects calls it when
// the focus object's counter is 0.
void RestartRunningLevel() {
  vdk::guest::Enter(kRestartRunningLevel);
  render::core::kSetClearColour(kGetMainViewGroup(), 0);
  script::builtins::kResetPathSlotCount();
  sound::api::kStopSoundInstance(*kRestartSoundInstance);
  sound::api::kStopAllSoundsAndFlush();
  objects::kClearSoundEmitters();
  // Both saved transforms become identity and their flag 0. SetUpLevelObjects tests that flag
  // after calling this function, so a whole restart does not have an older saved position put back
  // over it.
  transform::kSetTransformIdentity(
      StateField<transform::Transform>(offsetof(EngineStateBlock, saved_focus_transform)));
  transform::kSetTransformIdentity(
      StateField<transform::Transform>(offsetof(EngineStateBlock, saved_reference_transform)));
  *StateField<vdk::be_u8>(offsetof(EngineStateBlock, focus_transforms_saved)) = 0;
  objects::kReleaseAllPooledObjects();
  kResetObjectPlacement();
  transform::kRestoreSavedValuesByTag(kRestartSavedValues);
  objects::kResetWorldTreesMode2();
  RestoreSnapshotTransforms();
  script::typed_values::kRestoreAllGraphValues();
  UpdatePlayerSlotCameras();
  render::geometry::kInitSceneBlendTables();
  if (*kStartSoundFlag != 0) {
    // The event also goes to global slot 0, where SetUpLevelObjects finds it when it plays the
    // start sound in mode 7.
    const uint32_t event = *kStartSoundEvent;
    objects::kStoreGlobalSlot(event, 0);
    PlayLevelStartSound(event);
  }
  scene::kReleaseAllBlendSlots();
  *kObjectShaderParamsSaved = 0;
  scene::kClearMarkedNodeList();
  ClearPlayerSectorTable();
  *script::builtins::kCountedLoopDepth = 0;
  script::input::kResetAllControls();
  objects::kResetTextSlots();
  effects::particles::kResetEffects();
  // The view ids are 16-bit words in a row, hence the step of 2 bytes: slot 0 reads at +0 of
  // `primary_view_ids`, slot 1 at +2. All the slots share the one view group.
  const uint32_t group = *StateField<vdk::be_u16>(offsetof(EngineStateBlock, view_group));
  for (uint32_t i = 0; i < kPlayerViewSlots; ++i) {
    const uint32_t id =
        *StateField<vdk::be_u16>(offsetof(EngineStateBlock, primary_view_ids) + 2 * i);
    render::core::kRequestClearWithColour(group, id, 1);
  }
  frontend::menus::kResetGameClock();
  // The pause has to follow the clock reset above. SetUpLevelObjects clears `start_paused` before
  // it calls this function, so the 1 written here survives the set-up.
  if (*kStartPausedFlag != 0) {
    frontend::menus::kPauseGameClock();
    *StateField<vdk::be_u8>(offsetof(EngineStateBlock, start_paused)) = 1;
  }
  render::scene_driver::kResetVolumeStates(kSavedLevelRoot->get());
  // Ends a split view. With inset node A and reference node B, view slot 0 gets A, slot 1 gets B,
  // and A then becomes the reference node. The assignment must come last, or slot 1 would get A as
  // well.
  if (*kSplitViewByte != 0) {
    *kSplitViewByte = 0;
    motion::animation::kSetViewSlotObject(0, InsetNode()->get().address());
    motion::animation::kSetViewSlotObject(1, ReferenceNode()->get().address());
    *ReferenceNode() = InsetNode()->get();
  }
  objects::kFlagAllFlaggedObjects();
  scene::kResetMorphState();
  render::core::kSetRendererWordPairB(4);
}
VDK_GUEST_FUNCTION(kRestartRunningLevel, RestartRunningLevel);

// Makes a loaded level ready to run. The snapshot is put back in every mode; outside modes 3 and 5
// the focus object's counter then decides between a whole restart and the values saved under 0x20.
// The focus node, start sound, player views and level hook follow on all paths.
void SetUpLevelObjects() {
  vdk::guest::Enter(kSetUpLevelObjects);
  *StateField<vdk::be_u32>(offsetof(EngineStateBlock, frame_counter)) = 0;
  *StateField<vdk::be_u8>(offsetof(EngineStateBlock, start_paused)) = 0;
  *StateField<vdk::be_u8>(offsetof(EngineStateBlock, follow_check)) = 0;
  script::builtins::kResetPathSlotCount();
  frontend::menus::kResetGameClock();
  RestoreSnapshotTransforms();
  UpdatePlayerSlotCameras();
  render::scene_driver::kResetVolumeStates(kSavedLevelRoot->get());

  // Read once, before the restart can run; the counter test, the saved transform and the
  // attachment to the root all use this same node.
  const uint32_t focus = LevelFocusNode();
  const uint8_t mode = EngineMode();
  // Modes 3 and 5 skip the restart, the saved values and the clearing that goes with them. The
  // front-end start loads its level in mode 5.
  if (mode != 5 && mode != 3) {
    if (FocusObjectCounter(focus) == 0) {
      kRestartRunningLevel();
      objects::kResetWorldTreesMode1();
    } else {
      // The counter is not 0: the level goes on from its saved values, with no whole restart and
      // so without its sound stop and release of pooled objects.
      transform::kRestoreSavedValuesByTag(kCheckpointSavedValues);
      objects::kSendLevelLoadedEvent();
      script::input::kResetAllControls();
    }
    // After a whole restart this flag is already 0, so the saved transforms are put back only on
    // the path that kept the saved values. It is cleared in either case, so one save is used at
    // most once.
    const auto saved = StateField<vdk::be_u8>(offsetof(EngineStateBlock, focus_transforms_saved));
    if (*saved != 0) {
      PutSavedTransform(focus, offsetof(EngineStateBlock, saved_focus_transform));
      const uint32_t reference = ReferenceNode()->get().address();
      if (reference != 0) {
        PutSavedTransform(reference, offsetof(EngineStateBlock, saved_reference_transform));
      }
    }
    *saved = 0;
    ClearPlayerSectorTable();
    *kObjectShaderParamsSaved = 0;
    render::geometry::kInitSceneBlendTables();
  }

  if (focus != 0) kAttachObjectNodeToRoot(focus);
  // The mode as the steps above left it.
  if (EngineMode() == 7 && *kStartSoundFlag != 0) {
    // The slot holds the event a restart stored there; when this set-up did not restart, it plays
    // whatever the slot held before.
    PlayLevelStartSound(objects::kLoadGlobalSlot(0));
  }
  kResetPlayerViews();
  scene::kResetMorphState();
  // The reference node is read here, after a possible restart, because ending a split view
  // replaces it.
  motion::animation::kSetViewSlotObject(4, ReferenceNode()->get().address());
  // The image's level hook; a hook word naming no function (0 among them) is not called.
  if (*kLevelHookGate == 0) {
    const uint32_t hook = *kLevelHookTarget;
    // The hook word comes from guest memory, so it is looked up before the call; a word that names
    // nothing is logged and the set-up still completes.
    if (NamesFunction(hook)) {
      vdk::guest::Call<void()>(hook);
    } else if (hook != 0) {
      VDK_LOG_WARN(GameLog(), "level set-up: the level hook {:08X} names no function", hook);
    }
  }
}
VDK_GUEST_FUNCTION(kSetUpLevelObjects, SetUpLevelObjects);

// Takes the level down in a fixed order: sounds and render data first, then the level's objects
// and data, then the object tree, and last the state block's lists and player records. The
// keep-objects byte chooses between dropping the whole tree and carrying some nodes over; phase 2
// spares the player records and the game clock timer.
void UnloadLevel() {
  vdk::guest::Enter(kUnloadLevel);
  sound::api::kStopAllSoundsAndFlush();
  frontend::menus::kUnloadFrontEndLevel();
  render::core::kTearDownLevelRenderData();
  effects::behaviours::kResetSegmentLists();
  *kUnloadClearWord = 0;
  kResetLevelObjects();
  if (kIsPhase2Enabled() == 0) frontend::menus::kStopGameClockTimer();
  scene::kClearMarkedNodeList();
  objects::kResetPersistentListed();
  objects::kReleaseObjectPool();
  objects::kForgetSequenceTable();
  resource::level::kUnloadLevelData();
  objects::kRemoveTaggedListItems(static_cast<uint8_t>(memory::kGetChannelPair1Id()));

  // With the byte 0 the tree under the level object root goes as a whole. Otherwise the
  // carried-over nodes are moved under the global root, and the focus and reference transforms are
  // kept.
  if (kGetKeepObjectsByte() == 0) {
    objects::kTearDownTree(objects::pool::NodeRef{LevelObjectRoot()});
  } else {
    UnloadKeepingCarriedOverObjects();
  }

  scene::kResetBlendSlotsForLevel();
  objects::kSelectBaseElementTable();
  *kSavedLevelRoot = vdk::GuestPtr<scene::SceneNode>{0};
  objects::kClearSoundEmitters();
  kApplyPlayerCameras();
  objects::kMarkChannelForSound(vdk::GuestPtr<vdk::be_u32>{0}, 0);

  ClearListHeader(offsetof(EngineStateBlock, drawn_objects));
  // This has to come after the carry-over above, which finds the focus node through the first of
  // these three pointers.
  if (kIsPhase2Enabled() == 0) {
    for (uint32_t i = 0; i < 3; ++i) {
      *StateField<vdk::be_u32>(offsetof(EngineStateBlock, player_records) + 4 * i) = 0;
    }
  }
  ClearListHeader(offsetof(EngineStateBlock, fixed_objects));
  objects::kReleaseLevelChannelPair1();
  if (kIsPhase2Enabled() != 0) objects::kReleaseLevelLoadState();
  if (EngineMode() == 6) frontend::movie::kMovieLevelChange();
  // The observer is told last, when the steps above have all run, so it sees the level already
  // unloaded.
  NotifyLevelStep(LevelStep::kUnloaded);
}
VDK_GUEST_FUNCTION(kUnloadLevel, UnloadLevel);

// With flag 1 the walk reads the objects and changes nothing.
void RefreshFlaggedObjects(uint32_t flag) {
  vdk::guest::Enter(kRefreshFlaggedObjects);
  // Two sources are walked: the object entry list, then the children of the global root. No record
  // is kept of objects already handled, so one reachable both ways is handled twice.
  uint32_t entry = *kObjectEntryListFirst;
  for (uint32_t steps = 0; entry != 0 && steps < kLevelWalkLimit; ++steps) {
    // The link is read before the object's script steps run, so the walk does not depend on what
    // they do to this entry.
    const uint32_t next = Word(entry + kObjectEntryNextOffset);
    RefreshObject(Word(entry + kObjectEntryObjectOffset), flag);
    // An entry that links to itself ends the list just as a 0 link does; the step limit stops any
    // longer loop.
    if (next == entry) break;
    entry = next;
  }
  WalkChildNodes(GlobalRoot(), [flag](uint32_t child) {
    RefreshObject(vdk::GuestPtr<scene::SceneNode>{child}->owner, flag);
  });
}
VDK_GUEST_FUNCTION(kRefreshFlaggedObjects, RefreshFlaggedObjects);

// Variant A passes 0 and runs the script steps; variant B below passes 1 and so only reads.
void RefreshFlaggedObjectsA() {
  vdk::guest::Enter(kRefreshFlaggedObjectsA);
  RefreshFlaggedObjects(0);
}
VDK_GUEST_FUNCTION(kRefreshFlaggedObjectsA, RefreshFlaggedObjectsA);

void RefreshFlaggedObjectsB() {
  vdk::guest::Enter(kRefreshFlaggedObjectsB);
  RefreshFlaggedObjects(1);
}
VDK_GUEST_FUNCTION(kRefreshFlaggedObjectsB, RefreshFlaggedObjectsB);

}  // namespace tavo::engine::game
