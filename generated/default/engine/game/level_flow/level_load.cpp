// The level-load step: the level data loaded with the engine state the loader must not change
// kept, the scene's local transforms recorded for restarts, the engine services reset for the
// new level; and the front-end start that chooses the first level.
#include <array>
#include <atomic>
#include <cstddef>
#include <string>

#include <vdk/guest/frame.h>
#include <vdk/guest/strings.h>
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/logging.h>

#include "engine/game/boot/boot_engine_records.h"
#include "engine/game/boot/game_main_records.h"
#include "engine/game/engine_mode_internal.h"
#include "engine/game/game_api.h"
#include "engine/game/game_records.h"
#include "engine/game/level_flow/level_load_records.h"
#include "engine/game/level_flow/level_steps_internal.h"
#include "engine/game/loading/loading_frames_records.h"
#include "engine/game/loading_frames_internal.h"
#include "engine/memory/memory_api.h"
#include "engine/objects/objects_kinds_api.h"
#include "engine/objects/objects_pool_api.h"
#include "engine/objects/objects_services_api.h"
#include "engine/scene/scene_api.h"
#include "engine/transform/saved_values_api.h"
#include "effects/behaviours/behaviours_records.h"
#include "effects/particles/reset/reset_api.h"
#include "frontend/menus/menus_api.h"
#include "frontend/ui/ui_api.h"
#include "motion/animation/animation_api.h"
#include "motion/animation/node_pools/node_pools_api.h"
#include "motion/animation/view_slots/view_slots_api.h"
#include "motion/camera/records/records_api.h"
#include "render/core/core_api.h"
#include "render/geometry/geometry_api.h"
#include "render/scene_driver/scene_frame_api.h"
#include "render/scene_driver/volumes/volumes_api.h"
#include "resource/level/level_api.h"
#include "resource/level/level_load_api.h"
#include "script/builtins/builtins_api.h"
#include "script/input/controls_api.h"
#include "script/input/setup_api.h"

namespace tavo::engine::game {

namespace {

// The category is registered on the first call and its id kept in a function static, so later
// calls return the same id without registering again.
vdk::LogCategoryId GameLog() {
  static const vdk::LogCategoryId id = vdk::RegisterLogCategory("game");
  return id;
}

// The wait for a script to end the loading screen has no time-out; it is logged once when it
// has lasted this long.
constexpr uint32_t kLoadingScreenWaitLogMs = 10000;

// The renderer data path's local buffer.
constexpr uint32_t kRendererPathBytes = 260;

// Null means that nobody listens. The pointer is stored with release and loaded with acquire
// order, so a thread that sees a new observer also sees what was written before it was set.
std::atomic<LevelStepObserver> g_level_step_observer{nullptr};

// Gives a typed view of the state block at a byte offset. Nothing checks T against the field's
// declared type, so the two must be kept matching by hand at each use.
template <typename T>
vdk::GuestPtr<T> StateField(size_t offset) {
  return EngineStateField<T>(offset);
}

uint8_t EngineMode() {
  return *StateField<vdk::be_u8>(offsetof(EngineStateBlock, engine_mode));
}

// Returns the guest address of the name field, not a copy, so the text read through it is whatever
// the block holds at that moment.
uint32_t CurrentLevelName() {
  return EngineStateFieldAddress(offsetof(EngineStateBlock, current_level_name));
}

// The comparison ignores case. LoadLevel and LoadStartLevel both branch on it for their storage
// steps.
bool IsReferenceLevel() {
  return vdk::crt::Stricmp(CurrentLevelName(), kReferenceLevelName) == 0;
}

// The active player views, at most the four player slots.
uint32_t ActivePlayerViews() {
  // The clamp protects the fixed arrays indexed with this count: a stored count of 6 gives 4, the
  // size of kept_values in LoadLevelDataKeepingState.
  const uint32_t count = *StateField<vdk::be_u8>(offsetof(EngineStateBlock, player_view_count));
  return count < kPlayerViewSlots ? count : kPlayerViewSlots;
}

// The camera cell secondary view record slot points to (0 when it points nowhere).
vdk::GuestPtr<ViewCameraCell> SecondaryCameraCell(uint32_t slot) {
  // The records lie one after another, and slot may be 0 to 4: the four player views, then the
  // full-screen view at kPlayerViewSlots. The cell's address is read from the record on each call,
  // so a pointer changed by the loader is picked up.
  const uint32_t record = EngineStateFieldAddress(offsetof(EngineStateBlock, secondary_views)) +
                          slot * kViewRecordCopyBytes;
  return vdk::GuestPtr<ViewCameraCell>{
      vdk::guest::At<vdk::be_u32>(record + kViewRecordCameraCellOffset)};
}

// The cell's float as its word, so that any bit pattern survives.
vdk::GuestPtr<vdk::be_u32> CellValueWord(vdk::GuestPtr<ViewCameraCell> cell) {
  // The cell must not be null: the field offset is added without a test, so callers check the
  // address first.
  return vdk::GuestPtr<vdk::be_u32>{
      cell.address() + static_cast<uint32_t>(offsetof(ViewCameraCell, value))};
}

uint32_t SlotCamera(uint32_t slot) {
  return *StateField<vdk::be_u32>(offsetof(EngineStateBlock, slot_cameras) + 4 * slot);
}

// Gives the cell the slot's camera and, when one was kept, the kept float.
void RestoreCameraCell(uint32_t slot, const uint32_t* kept_value) {
  // Looked up afresh instead of reusing a pointer from before the load, because the loader may
  // have changed the record. A record without a cell is left alone.
  const auto cell = SecondaryCameraCell(slot);
  if (cell.address() == 0) return;
  cell->camera = SlotCamera(slot);
  if (kept_value != nullptr) *CellValueWord(cell) = *kept_value;
}

// Waits for a script to end the loading screen, sleeping 0 ms between the checks.
void WaitForLoadingScreenEnd() {
  const uint32_t started = kGetTimeMilliseconds();
  bool logged = false;
  while (kIsLoadingScreenActive() != 0) {
    // The unsigned subtraction stays right when the millisecond count wraps: started at 0xFFFFFF00
    // and now 0x100 gives 0x200, 512 ms.
    if (!logged && kGetTimeMilliseconds() - started >= kLoadingScreenWaitLogMs) {
      VDK_LOG_WARN(GameLog(), "level load: still waiting for a script to end the loading screen");
      logged = true;
    }
    EngineThreadSleep(0);
  }
}

// Hands the level's renderer data path to the renderer for pair 1 and, with phase 2, the path
// with the suffix for the pair the alternate-channel mode names.
void LoadRendererDataPaths() {
  // One buffer serves both paths in turn: the second overwrites the first after the first call has
  // returned, and the space goes away with the frame.
  vdk::guest::StackFrame frame(kRendererPathBytes);
  const uint32_t buffer = frame.locals();
  const uint32_t text = resource::level::kResetLevelDataLoader(1, CurrentLevelName());
  // At most 259 characters are read, which leaves one byte of the buffer for the terminator. A
  // zero address gives an empty path, which is still handed over for pair 1.
  std::string path = text != 0 ? vdk::guest::ReadString(text, kRendererPathBytes - 1) : "";
  vdk::guest::WriteString(buffer, path, kRendererPathBytes);
  render::geometry::kDumpChannelTextures(buffer, memory::kGetChannelPair1Id());
  if (kIsPhase2Enabled() == 0) return;
  const size_t cut = path.rfind('\\');
  path.resize(cut == std::string::npos ? 0 : cut + 1);
  path += vdk::guest::ReadString(kRendererPathSuffix, kRendererPathBytes - 1);
  if (path.size() > kRendererPathBytes - 1) path.resize(kRendererPathBytes - 1);
  vdk::guest::WriteString(buffer, path, kRendererPathBytes);
  // Must agree with the pair LoadLevel reloads: mode 2 means pair 2 and mode 1 means pair 3 in
  // both places.
  const uint32_t channel = kGetAltChannelMode() == 2 ? memory::kGetChannelPair2Id()
                                                     : memory::kGetChannelPair3Id();
  render::geometry::kDumpChannelTextures(buffer, channel);
}

// Records the node unless its flag word has bit 0x4; a full table records nothing more.
struct SnapshotRecorder {
  // Counts only nodes that would have been recorded, since nodes with flag 0x4 return before the
  // table is checked.
  uint32_t dropped = 0;

  void operator()(uint32_t node) {
    const vdk::GuestPtr<scene::SceneNode> record{node};
    if ((record->flags & 0x4u) != 0) return;
    const uint32_t count = *kTransformSnapshotCount;
    if (count >= kTransformSnapshotSlots) {
      ++dropped;
      return;
    }
    const auto entry = kTransformSnapshotTable + count;
    entry->node = record;
    // A node whose local pointer does not hold a transform still takes an entry; the entry's
    // transform then stays as the table had it, zeros after SnapshotSceneTransforms has cleared
    // it.
    const uint32_t local = record->local.get().address();
    if (vdk::guest::Holds<transform::Transform>(local))
      entry->local = *vdk::GuestPtr<transform::Transform>{local};
    *kTransformSnapshotCount = count + 1;
  }
};

}  // namespace

// Replaces the earlier observer; null turns the notices off.
void SetLevelStepObserver(LevelStepObserver observer) {
  g_level_step_observer.store(observer, std::memory_order_release);
}

// The pointer is loaded once into a local, so a change to null between the test and the call
// cannot lead to a null call. The observer runs on the caller's thread, and the step goes on when
// it returns.
void NotifyLevelStep(LevelStep step) {
  if (const LevelStepObserver observer = g_level_step_observer.load(std::memory_order_acquire)) {
    observer(step);
  }
}

// Appends to the table from the current count and does not clear it, so a fresh snapshot has to
// start in SnapshotSceneTransforms. Dropped nodes are reported in one message after the walk, not
// one per node.
void SnapshotNodeTransforms(uint32_t node) {
  vdk::guest::Enter(kSnapshotNodeTransforms);
  SnapshotRecorder recorder;
  WalkSceneSubtree(node, recorder);
  if (recorder.dropped != 0) {
    VDK_LOG_WARN(GameLog(),
                 "level load: the transform snapshot holds {} nodes; {} more not recorded",
                 kTransformSnapshotSlots, recorder.dropped);
  }
}
VDK_GUEST_FUNCTION(kSnapshotNodeTransforms, SnapshotNodeTransforms);

void SnapshotSceneTransforms() {
  vdk::guest::Enter(kSnapshotSceneTransforms);
  // Table and count are cleared before the walk; otherwise the new level's nodes would be added
  // behind those of the previous one.
  vdk::crt::Memset(kTransformSnapshotTable.address(), 0,
                   kTransformSnapshotSlots * sizeof(TransformSnapshotEntry));
  *kTransformSnapshotCount = 0;
  SnapshotNodeTransforms(kLevelSceneRoot->get().address());
}
VDK_GUEST_FUNCTION(kSnapshotSceneTransforms, SnapshotSceneTransforms);

// Copies the fields to locals, runs the loader over the state block and writes the copies back.
// The pointers taken first are fixed addresses in the block, so they serve for both the reading
// and the writing.
void LoadLevelDataKeepingState() {
  vdk::guest::Enter(kLoadLevelDataKeepingState);
  const auto folder_list = StateField<vdk::be_u32>(offsetof(EngineStateBlock, level_folder_list));
  const auto mode = StateField<vdk::be_u8>(offsetof(EngineStateBlock, engine_mode));
  const auto start_name = StateField<std::array<uint8_t, kLevelNameFieldBytes>>(
      offsetof(EngineStateBlock, start_level_name));
  const auto next_name = StateField<std::array<uint8_t, kLevelNameFieldBytes>>(
      offsetof(EngineStateBlock, next_level_name));
  const auto value_a = StateField<vdk::be_u8>(offsetof(EngineStateBlock, level_value_a));
  const auto value_b = StateField<vdk::be_u8>(offsetof(EngineStateBlock, level_value_b));
  constexpr size_t kClockGroupBytes = 112;
  const auto clock_group = StateField<std::array<uint8_t, kClockGroupBytes>>(
      offsetof(EngineStateBlock, frame_counter));

  // 1. What the loader must not change.
  const uint32_t kept_folder_list = *folder_list;
  const uint8_t kept_mode = *mode;
  const auto kept_start_name = *start_name;
  const auto kept_next_name = *next_name;
  const uint8_t kept_value_a = *value_a;
  const uint8_t kept_value_b = *value_b;
  const auto kept_clock_group = *clock_group;
  const uint32_t kept_views = ActivePlayerViews();
  std::array<uint32_t, kPlayerViewSlots> kept_values{};
  // A view without a cell leaves its kept value at 0. The floats are held as words, so no
  // conversion can change their bits.
  for (uint32_t i = 0; i < kept_views; ++i) {
    const auto cell = SecondaryCameraCell(i);
    if (cell.address() != 0) kept_values[i] = *CellValueWord(cell);
  }
  const auto full_screen_cell = SecondaryCameraCell(kPlayerViewSlots);
  const uint32_t kept_full_screen_value =
      full_screen_cell.address() != 0 ? static_cast<uint32_t>(*CellValueWord(full_screen_cell))
                                      : 0;

  // 2 to 5. The loader, with the loading frames while phase 2 was enabled.
  if (kWasPhase2Enabled() != 0) {
    // Tests the previous flag, not the current one: LoadLevel has saved the flag there and cleared
    // the current one before coming here. The loading frames begin before the long file load,
    // which they cover.
    kPrepareLevelTransition();
    kBeginLoadingFrames();
  }
  // The mode alternates 1, 2, 1 and changes before the load, so the loader and the later channel
  // choice in LoadLevel see the new value. By the slot rule kind + 2 - mode, kind 2 names slot 3
  // in mode 1 and slot 2 in mode 2.
  kSetAltChannelMode(kGetAltChannelMode() == 1 ? 2 : 1);
  resource::level::kLoadLevelDataFile(CurrentLevelName());
  motion::animation::kAnimationPostLoad();

  // 6, 7. The view cameras, with the count the loader left; a view that was not active before
  // keeps the float its cell holds.
  const uint32_t views = ActivePlayerViews();
  // With one view before the load and two after it, view 0 gets its camera and its kept float,
  // while view 1 gets only its camera.
  for (uint32_t i = 0; i < views; ++i) {
    RestoreCameraCell(i, i < kept_views ? &kept_values[i] : nullptr);
  }
  RestoreCameraCell(kPlayerViewSlots, &kept_full_screen_value);

  // 8.
  *start_name = kept_start_name;
  *next_name = kept_next_name;
  *value_a = kept_value_a;
  *value_b = kept_value_b;
  *clock_group = kept_clock_group;
  *folder_list = kept_folder_list;
  // The mode goes back last, when the other kept fields are in place again.
  StoreEngineMode(kept_mode);
}
VDK_GUEST_FUNCTION(kLoadLevelDataKeepingState, LoadLevelDataKeepingState);

// Runs the load in a fixed order: flags, data, channels, commit of the staged level, snapshot,
// object set-up, then input, views and rendering. The level name must already be current.
void LoadLevel() {
  vdk::guest::Enter(kLoadLevel);
  if (IsReferenceLevel()) frontend::menus::kResetStorageUsers();
  // The flag has to be saved before the next line clears it. Swapped, the saved value would be 0
  // and the loading frames, the wait and the commit would all be skipped.
  kSetPhase2WasEnabled(kIsPhase2Enabled());
  kSetPhase2Enabled(0);
  *kLevelLoadMark = 1;
  script::builtins::kResetPathSlotCount();
  render::scene_driver::kSetSurfaceLevelFlag();
  render::scene_driver::kClearActiveVolumeList();

  kLoadLevelDataKeepingState();

  objects::kMarkFlaggedObjectsInfo();
  objects::kClearModelKindSet();
  objects::kClearObjectKindSet();
  *kLevelLoadClearByte = 0;
  render::core::kSetClearColour(kGetMainViewGroup(), 0);
  *kLevelLoadClearWord = 0;
  *effects::behaviours::kParticleModeRequest = 0;
  kSetEngineFlag(0, 1);
  if (kIsPhase2Enabled() == 0) ClearPlayerSectorTable();
  // Empties the drawn-object list by its header alone; the objects that were linked in it are not
  // touched.
  auto drawn = StateField<EngineListHeader>(offsetof(EngineStateBlock, drawn_objects));
  drawn->first = 0;
  drawn->last = 0;
  drawn->count = 0;

  // 10. The render channels.
  render::core::kReloadChannelTextures(memory::kGetChannelPair1Id());
  // The flag was cleared above, so it is non-zero here only if it was set again during the load.
  // Pair 1 is selected again at the end, whichever pair was reloaded.
  if (kIsPhase2Enabled() != 0) {
    uint32_t channel = 0;
    if (kGetAltChannelMode() == 1) {
      memory::kSelectChannelPair3();
      channel = memory::kGetChannelPair3Id();
    } else {
      memory::kSelectChannelPair2();
      channel = memory::kGetChannelPair2Id();
    }
    render::core::kReloadChannelTextures(channel);
    memory::kSelectChannelPair1();
  }

  // 11. The staged level goes in once a script has ended the loading screen.
  if (kWasPhase2Enabled() != 0) {
    kSetLoadingFlag(0);
    // Blocks until the loading-screen byte is 0; the commit must not come earlier, since it ends
    // the transition the loading frames stand for.
    WaitForLoadingScreenEnd();
    kCommitLevelTransition();
  }

  *kBootByte = 255;
  // Taken after the commit and before kSetUpLevelObjects, so the recorded transforms are those
  // from before the object set-up.
  kSnapshotSceneTransforms();
  objects::kResetWorldTreesMode1();
  motion::animation::kCreateViewSlotCameras();
  render::core::kRendererLevelStep(*kRendererLevelWord);
  *kSavedLevelRoot = kLevelSceneRoot->get();
  resource::level::kRestoreLevelTransforms();
  transform::kRestoreSavedValuesByTag(2);

  kSetUpLevelObjects();

  kReapplyViewCameras();
  frontend::ui::kResetTextForLevel();
  if (*kLaunchOptionWordD != 0) LoadRendererDataPaths();
  objects::kInstallCameraCallbacks(objects::kCameraCallbackTable.address());
  script::input::kResetInput();
  motion::animation::kResetAnimationPools();
  *kLevelLoadClearWord2 = 0;
  *kObjectShaderParamsSaved = 0;
  render::geometry::kInitSceneBlendTables();
  render::scene_driver::kPrepareViewSurfaces(kLevelSceneRoot->get());
  script::input::kResetAllControls();
  // Read once, so that both polls get the same game time.
  const uint32_t game_time = *StateField<vdk::be_u32>(offsetof(EngineStateBlock, game_time_ms));
  script::input::kPollInput(game_time);
  script::input::kPollInput(game_time);
  ClearPlayerSectorTable();
  effects::particles::kResetEffects();
  kResetPlayerViews();
  render::core::kInitFrameTimer();
  *kLevelLoadMark = 0;
  vdk::guest::At<vdk::be_s32>(memory::kRectangleTagCell) = -1;
  render::core::kSetUpLevelRenderData();

  // The saved flag decides how the load's picture ends. With loading frames only the two shared
  // blank frames below are presented; without them the background render thread is stopped first
  // and four are presented in all.
  if (kWasPhase2Enabled() != 0) {
    const uint32_t focus = LevelFocusNode();
    if (kIsPhase2Enabled() != 0 && focus != 0) motion::camera::kSnapCameraToObject(focus);
  } else {
    render::core::kSendBackgroundRenderCommand(4, 0);
    render::core::kStopBackgroundRenderThread();
    render::core::kPresentBlankFrame();
    render::core::kPresentBlankFrame();
  }
  render::core::kPresentBlankFrame();
  render::core::kPresentBlankFrame();

  // The mode is read only now; a load from LoadStartLevel runs in mode 5 and so can play the start
  // sound.
  const uint8_t mode = EngineMode();
  if ((mode == 5 || mode == 3) && *kStartSoundFlag != 0) {
    const uint32_t event = *kStartSoundEvent;
    objects::kStoreGlobalSlot(event, 0);
    PlayLevelStartSound(event);
  }
  // Sent as the last step, so the observer sees the level set up. In a start-level load the engine
  // mode is still 5 here, because the caller's mode is put back afterwards.
  NotifyLevelStep(LevelStep::kLoaded);
}
VDK_GUEST_FUNCTION(kLoadLevel, LoadLevel);

// Chooses the first level's name, loads it under mode 5 and puts the caller's mode back. That mode
// should be 1 to 11, as kSetEngineMode reports an error for others.
void LoadStartLevel() {
  vdk::guest::Enter(kLoadStartLevel);
  const uint8_t kept_mode = EngineMode();
  kEnterMemoryPhase1();
  scene::kSetTransformStamp(0);
  // A requested next level takes precedence over the start level. Its name is cleared once handed
  // over, so one request is used for one load.
  if (kHasNextLevelName() == 0) {
    kSetCurrentLevelName(kGetStartLevelName());
  } else {
    kSetCurrentLevelName(kGetNextLevelName());
    kClearNextLevelName();
  }
  transform::kRestoreSavedValuesByTag(1);
  kSetEngineMode(5);
  kLoadLevel();
  kSetEngineMode(kept_mode);
  objects::kResetTextSlots();
  kResetPlayerViews();
  // The counterpart of the storage reset in LoadLevel: the reference level resets the storage
  // users, other levels start the device selection once loaded.
  if (!IsReferenceLevel()) frontend::menus::kStartStorageDeviceSelection(0);
}
VDK_GUEST_FUNCTION(kLoadStartLevel, LoadStartLevel);

}  // namespace tavo::engine::game
