// The game's main routine: the launch string and its option words, the main thread's handle, the
// start of the engine core, the display and the renderer, the main loop and the two exits.
#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/trap.h>
#include <vdkruntime/crt/exit.h>
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/kernel/exports_objects.h>
#include <vdkruntime/kernel/exports_threads.h>
#include <vdkruntime/kernel/launch_command_line.h>
#include <vdkruntime/trap.h>

#include "engine/game/boot/game_main_records.h"
#include "engine/game/game_api.h"
#include "engine/game/game_records.h"
#include "engine/game/loading_frames_internal.h"
#include "engine/game/loop/level_loop_records.h"
#include "engine/game/settings/settings_file_records.h"
#include "engine/game/settings/startup_settings_records.h"
#include "engine/memory/memory_api.h"
#include "frontend/services/services_api.h"
#include "render/core/core_api.h"
#include "resource/image/image_codec_records.h"
#include "resource/shared/shared_api.h"
#include "script/errors/errors_api.h"

namespace tavo::engine::game {
namespace {

// DuplicateHandle's option: the new handle has the source's access.
constexpr uint32_t kDuplicateSameAccess = 2;
constexpr uint32_t kInfiniteWait = 0xFFFFFFFFu;

// The start-up settings file's path and the three values read from it (nothing uses them: the
// reads create a missing file).
struct StartupReadLocals {
  vdk::be_u8 path[kLaunchStringBytes];
  vdk::be_u8 values[3][kLaunchStringBytes];
};

// The console's launch command line, cut to 255 characters; an empty copy without one.
void CopyLaunchString() {
  const uint32_t copy = kLaunchStringCopy.address();
  const uint32_t line = vdk::kernel::GetLaunchCommandLine();
  if (line == 0) {
    *kLaunchStringCopy = 0;
    return;
  }
  vdk::crt::Strncpy(copy, line, kLaunchStringBytes - 1);
  kLaunchStringCopy[kLaunchStringBytes - 1] = 0;
}

bool LaunchStringHas(uint32_t option_text) {
  return vdk::crt::Strstr(kLaunchStringCopy.address(), option_text) != 0;
}

void ReadLaunchOptions() {
  if (LaunchStringHas(kLaunchOptionTextA)) {
    *kLaunchOptionWordA = 1;
  } else if (LaunchStringHas(kLaunchOptionTextB)) {
    *kLaunchOptionWordB = 1;
    *kLaunchOptionWordA = 1;
  }
  if (LaunchStringHas(kLaunchOptionTextC)) {
    *kLaunchOptionWordC = 0;
  } else if (LaunchStringHas(kLaunchOptionTextD)) {
    *kLaunchOptionWordD = 1;
  }
}

// The section and keys are the start-up settings' own texts of the image.
void TouchStartupSettingsFile() {
  vdk::guest::StackLocal<StartupReadLocals> locals;
  const uint32_t path = vdk::guest::AddressOf(&locals->path);
  vdk::crt::Memcpy(path, kDrivePrefix, kDrivePrefixBytes);
  locals->path[kDrivePrefixBytes - 1] = 0;
  vdk::crt::Strncat(path, kStartupSettingsFileName, kLaunchStringBytes - kDrivePrefixBytes);
  const uint32_t keys[3] = {kRendererFolderAKey, kRendererFolderBKey, kLevelSettingAKey};
  for (uint32_t i = 0; i < 3; ++i) {
    kGetProfileString(kStartupSection, keys[i], resource::image::kEmptyString,
                      vdk::guest::AddressOf(&locals->values[i]), kProfileStringMaxSize, path);
  }
}

void KeepMainThreadHandle() {
  const uint32_t process = vdk::kernel::GetCurrentProcess();
  vdk::kernel::DuplicateHandle(process, vdk::kernel::GetCurrentThread(), process,
                               kMainThreadHandle, 0, 0, kDuplicateSameAccess);
}

void RegisterModuleId(vdk::GuestPtr<vdk::be_u8> module) {
  if (*module == script::errors::kUnregisteredModule) *module = script::errors::kInitErrorRecords();
}

// Steps 5 to 8 of the start-up order.
void StartEngineCore() {
  RegisterModuleId(kScriptParserModule);
  RegisterModuleId(kHeapManagerModule);
  memory::kInitHeapManager(kHeapManagerPools);
  resource::shared::kInstallMaterialRefCallbacks();
  kInitEngineModules();
}

}  // namespace

int32_t GameMain() {
  vdk::guest::Enter(kGameMain);
  CopyLaunchString();
  ReadLaunchOptions();
  TouchStartupSettingsFile();
  KeepMainThreadHandle();
  StartEngineCore();
  if (kSetUpDisplay() == 0) return kDisplaySetUpFailed;
  render::core::kInitRenderer();
  kCreateLoadingFrameThread();
  frontend::services::kInitPlatformServices();
  kRunMainLoop();
  render::core::kShutdownRenderer();
  vdk::kernel::CloseHandle(*kMainThreadHandle);
  return 0;
}
VDK_GUEST_FUNCTION(kGameMain, GameMain);

void InitEngineCore() {
  vdk::guest::Enter(kInitEngineCore);
  StartEngineCore();
}
VDK_GUEST_FUNCTION(kInitEngineCore, InitEngineCore);

uint32_t GetLaunchString() {
  vdk::guest::Enter(kGetLaunchString);
  return kLaunchStringCopy.address();
}
VDK_GUEST_FUNCTION(kGetLaunchString, GetLaunchString);

uint32_t GetMainThreadHandle() {
  vdk::guest::Enter(kGetMainThreadHandle);
  return *kMainThreadHandle;
}
VDK_GUEST_FUNCTION(kGetMainThreadHandle, GetMainThreadHandle);

void ExitGameAndHalt() {
  vdk::guest::Enter(kExitGameAndHalt);
  kSetEngineMode(kModeQuit);
  kEndLevel();
  vdk::guest::Trap(vdk::trap::kDebugBreak);
  for (;;) EngineThreadSleep(kInfiniteWait);
}
VDK_GUEST_FUNCTION(kExitGameAndHalt, ExitGameAndHalt);

void ExitGameWithError() {
  vdk::guest::Enter(kExitGameWithError);
  vdk::crt::Exit(kExitWithErrorCode);
}
VDK_GUEST_FUNCTION(kExitGameWithError, ExitGameWithError);

}  // namespace tavo::engine::game
