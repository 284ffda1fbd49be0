// The level loop: the main loop, the level set-up and the level end by engine mode, the quit
// tear-down, the object restart and the level-name report.
#include <algorithm>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdkruntime/crt/format.h>
#include <vdkruntime/crt/memory_string.h>

#include "effects/particles/reset/reset_api.h"
#include "engine/game/boot/game_main_records.h"
#include "engine/game/drawing/display_setup_records.h"
#include "engine/game/engine_errors_internal.h"
#include "engine/game/engine_mode_internal.h"
#include "engine/game/game_api.h"
#include "engine/game/game_records.h"
#include "engine/game/level_flow/level_names_records.h"
#include "engine/game/loop/level_loop_records.h"
#include "engine/game/views/view_slots_records.h"
#include "engine/objects/objects_component_api.h"
#include "engine/objects/objects_pool_api.h"
#include "engine/objects/objects_records.h"
#include "frontend/menus/menus_api.h"
#include "frontend/movie/movie_api.h"
#include "frontend/services/services_api.h"
#include "motion/animation/animation_api.h"
#include "render/core/core_api.h"
#include "resource/level/data_files_records.h"
#include "resource/level/level_load_api.h"
#include "script/errors/errors_api.h"
#include "script/input/setup_api.h"
#include "sound/api/sound_api.h"

namespace tavo::engine::game {
namespace {

// The controller records' re-creation arguments of the global-data reload.
constexpr uint32_t kAllControllers = 0xFFFFFFFFu;
// ControlFileCopyWorker's request: stop the background copy and clean up.
constexpr uint32_t kStopFileCopy = 2;
// The formatted global data set's name.
constexpr uint32_t kGlobalDataNameBytes = 256;

// Stores a guest function address, not a host pointer, because the frame step calls through this
// word with argument 0. It must be filled before the first frame of a level.
void InstallGameStateUpdate() {
  *kGameStateUpdateCallback = kGameStateUpdate.kAddress;
}
void InstallViewDraw() {
  *kViewDrawCallback = kDrawView.kAddress;
}

// Reports the current level to the platform with its index in the level-name table. The count
// comes from the world table: more than the table's slots are never read.
void ReportCurrentLevel() {
  const uint32_t count = std::min<uint32_t>(*kLevelNameCountField, kLevelNameTableLimit);
  const uint32_t current = kCurrentLevelNameField.address();
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t entry = kLevelNameTableField.address() + i * kLevelNameFieldBytes;
    // The comparison ignores case and stops at the field's size. The first match is reported, and
    // a name that is not in the table, or a count of 0, reports nothing.
    if (vdk::crt::Strnicmp(current, entry, kLevelNameFieldBytes) == 0) {
      frontend::services::kReportLevelToPlatform(current, i);
      return;
    }
  }
}

// A script asked for the data path to be checked: when the global data set's name changed, the
// input records, the global data and the renderer's folders are set up again.
void ReloadGlobalDataIfChanged() {
  // The request is cleared before the names are compared, so each request causes one check even
  // when the name turns out unchanged.
  if (*kDataPathReloadRequest == 0) return;
  *kDataPathReloadRequest = 0;
  vdk::guest::StackLocal<vdk::be_u8[kGlobalDataNameBytes]> name;
  vdk::crt::Snprintf(name.address(), kGlobalDataNameBytes - 1, kGlobalDataNameFormat,
                     {frontend::movie::kGetDataPathBuffer()});
  if (vdk::crt::Strnicmp(name.address(), resource::level::kGameDataPath, kGlobalDataNameBytes) ==
      0) {
    return;
  }
  // The input records and the old global data are released before the world table is loaded and
  // the pad slots are created again; the texture archive is handled last.
  script::input::kReleaseInputSources();
  resource::level::kUnloadGlobalData();
  resource::level::kLoadWorldTable();
  script::input::kInitPadSlots(kAllControllers, kAllControllers);
  render::core::kCloseTextureArchive();
  kGetRendererFolderB();
  render::core::kClearTextureArchive();
  kGetRendererFolderA();
}

// Reached from boot by fall-through or directly in mode 3. Both callbacks are stored before the
// mode leaves front-end start, since the frame step calls through them without a check.
void FrontEndStart() {
  kReapplyViewCameras();
  kLoadStartLevel();
  InstallGameStateUpdate();
  InstallViewDraw();
  // With a nonzero launch word the mode asked for is quit. The main loop then finds the level
  // ending at once, runs no frame and goes straight to the quit tear-down.
  kSetEngineMode(*kLaunchOptionWordD != 0 ? kModeQuit : kModeRunning);
  kReapplyVolumeSettings();
  kClearNextLevelName();
  frontend::menus::kClockRestart();
  // The pause follows the clock restart above; in the other order the restart would act on a clock
  // already paused.
  if (*kStartPausedFlag != 0) {
    frontend::menus::kPauseGameClock();
    *kStartPausedField = 1;
  }
  render::core::kSetRendererWordPairB(kLevelRendererState);
  frontend::menus::kApplyControllerOption();
  ReportCurrentLevel();
}

// The global data check comes first so that the level loads against the right set. The current
// level name was already switched by the level end, so the report can precede the load.
void LoadCurrentLevel() {
  ReloadGlobalDataIfChanged();
  InstallGameStateUpdate();
  ReportCurrentLevel();
  InstallViewDraw();
  kLoadLevel();
  kSetEngineMode(kModeRunning);
  kReapplyVolumeSettings();
  render::core::kSetRendererWordPairB(kLevelRendererState);
}

// Follows an object restart. The level stays loaded and the callback words keep their values from
// the earlier set-up, so neither is done again.
void RebuildLevelObjects() {
  kSetUpLevelObjects();
  kReapplyVolumeSettings();
  kSetEngineMode(kModeRunning);
  render::core::kSetRendererWordPairB(kLevelRendererState);
}

// The main loop's frame: the main view group for this frame, the frame step, the platform's
// notifications.
void RunMainLoopFrame() {
  *kBlockViewGroup = *kMainViewGroup;
  kRunFrameStep();
  // Runs even when the frame step returned early because the mode became quit.
  frontend::services::kPumpPlatformNotifications();
}

}  // namespace

uint32_t IsEngineQuitting() {
  vdk::guest::Enter(kIsEngineQuitting);
  return *kEngineModeField == kModeQuit ? 1 : 0;
}
VDK_GUEST_FUNCTION(kIsEngineQuitting, IsEngineQuitting);

uint32_t IsLevelEnding() {
  vdk::guest::Enter(kIsLevelEnding);
  const uint8_t mode = *kEngineModeField;
  return mode == kModeQuit || mode == kModeChangeLevel || mode == kModeRestartObjects ? 1 : 0;
}
VDK_GUEST_FUNCTION(kIsLevelEnding, IsLevelEnding);

// Expects mode 1, 3, 5, 7 or 10. Mode 10 is stored as 1, boots, becomes 3 and runs the front-end
// start, all in one call through the fall-throughs. Other modes, such as 9 for a level already
// running, raise error 17.
void InitLevel() {
  vdk::guest::Enter(kInitLevel);
  *kWakeThresholdField = kLevelWakeThreshold;
  switch (*kEngineModeField) {
    case kModeRestartFromBoot:
      StoreEngineMode(kModeBoot);  // a direct store, without the setter's checks
      [[fallthrough]];
    case kModeBoot:
      kBootEngine();
      kClearNextLevelName();
      kSetEngineMode(kModeFrontEndStart);
      [[fallthrough]];
    case kModeFrontEndStart:
      FrontEndStart();
      return;
    case kModeLoadLevel:
      LoadCurrentLevel();
      return;
    case kModeRebuildObjects:
      RebuildLevelObjects();
      return;
    default:
      RaiseEngineError(kInitLevelModeError);
      return;
  }
}
VDK_GUEST_FUNCTION(kInitLevel, InitLevel);

// Phase 0 is entered first, so the releases below run with its channel pair current. The level and
// the global data have already been unloaded by the quit case that calls this.
void TearDownGameWorld() {
  vdk::guest::Enter(kTearDownGameWorld);
  kEnterMemoryPhase0();
  kReleaseSecondaryViews();
  script::input::kReleaseInputSources();
  sound::api::kResetGlobalSoundDatabase();
  motion::animation::kAnimationTeardownA();
  objects::kFreeGlobalEntryList();
  motion::animation::kForgetTrackNodeList();
  frontend::menus::kReleaseScriptVariablePool();
}
VDK_GUEST_FUNCTION(kTearDownGameWorld, TearDownGameWorld);

void ResetLevelObjects() {
  vdk::guest::Enter(kResetLevelObjects);
  kResetObjectPlacement();
  objects::kReleaseAllPooledObjects();
  effects::particles::kResetEffects();
}
VDK_GUEST_FUNCTION(kResetLevelObjects, ResetLevelObjects);

// Each handled mode leads to the next set-up: 6 becomes 5, which loads the new level, and 8
// becomes 7, which rebuilds objects. Mode 2 is left as it is, and that ends the outer loop.
void EndLevel() {
  vdk::guest::Enter(kEndLevel);
  switch (*kEngineModeField) {
    case kModeQuit:
      kUnloadLevel();
      resource::level::kUnloadGlobalData();
      TearDownGameWorld();
      return;
    case kModeChangeLevel:
      // The unload comes before the name changes, so it still runs under the old level's name.
      kUnloadLevel();
      kSetCurrentLevelName(kGetNextLevelName());
      kSetEngineMode(kModeLoadLevel);
      kControlFileCopyWorker(kStopFileCopy);
      return;
    case kModeRestartObjects:
      ResetLevelObjects();
      kSetEngineMode(kModeRebuildObjects);
      return;
    default:
      RaiseEngineError(kEndLevelModeError);
      return;
  }
}
VDK_GUEST_FUNCTION(kEndLevel, EndLevel);

void RunOneFrame() {
  vdk::guest::Enter(kRunOneFrame);
  RunMainLoopFrame();
}
VDK_GUEST_FUNCTION(kRunOneFrame, RunOneFrame);

// For a level change the mode goes 6, 5, 9: the level end stores 5, the outer loop repeats, and
// the set-up loads the level and asks for 9. The mode is tested only between frames, so a change
// made during a frame lets that step return first. The platform session is ended even if the mode
// was quit on entry.
void RunMainLoop() {
  vdk::guest::Enter(kRunMainLoop);
  if (IsEngineQuitting() == 0) {
    do {
      InitLevel();
      while (IsLevelEnding() == 0)
        RunMainLoopFrame();
      EndLevel();
    } while (IsEngineQuitting() == 0);
  }
  frontend::services::kEndPlatformSession();
}
VDK_GUEST_FUNCTION(kRunMainLoop, RunMainLoop);

// Unlike the main loop, this leaves the platform session open when it returns.
uint32_t RunLevelLoopWithoutPump() {
  vdk::guest::Enter(kRunLevelLoopWithoutPump);
  while (IsEngineQuitting() == 0) {
    InitLevel();
    while (IsLevelEnding() == 0)
      kRunFrameStep();
    EndLevel();
  }
  return 0;
}
VDK_GUEST_FUNCTION(kRunLevelLoopWithoutPump, RunLevelLoopWithoutPump);

}  // namespace tavo::engine::game
