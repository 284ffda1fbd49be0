// The game main's, the level loop's and the display set-up's tests: a recording double at every
// routine they call, the engine mode byte kept by the mode setter's double, and the literal
// addresses the tests plant and read.
//   Engine state block 0x82C06220: +0 mode, +1 current level name, +0x1F next level name, +0xE8
//   view group (16 bits), +0x6CD level-name table (30-byte entries), +0x1B32 name count,
//   +0x1B3A start-paused byte, +0x1B3D wake threshold. Module byte 0x82836E18.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/crt/exit.h>
#include <vdkruntime/kernel/launch_command_line.h>

#include "support/recorded_calls.h"

namespace tavo::engine::game::test {

// Routine addresses in call order.
using Order = std::vector<uint32_t>;

inline constexpr uint32_t kMode = 0x82C06220;
inline constexpr uint32_t kCurrentName = 0x82C06221;
inline constexpr uint32_t kNextName = 0x82C0623F;
inline constexpr uint32_t kStateViewGroup = 0x82C06308;
inline constexpr uint32_t kNameTable = 0x82C068ED;
inline constexpr uint32_t kNameCount = 0x82C07D52;
inline constexpr uint32_t kStartPausedByte = 0x82C07D5A;
inline constexpr uint32_t kWakeThreshold = 0x82C07D5D;
inline constexpr uint32_t kModuleByte = 0x82836E18;

// Globals of the level loop and of the display set-up.
inline constexpr uint32_t kGameStateUpdateWord = 0x82836CEC;
inline constexpr uint32_t kViewDrawWord = 0x82836CF0;
inline constexpr uint32_t kReloadRequest = 0x82875A6C;
inline constexpr uint32_t kLoadedDataName = 0x82C9BEA0;
inline constexpr uint32_t kStartPausedFlag = 0x82875ACA;
inline constexpr uint32_t kOptionWordD = 0x829A3E80;
inline constexpr uint32_t kMainViewGroup = 0x82CA788C;

// Routines of the level loop's steps.
inline constexpr uint32_t kBootEngine = 0x82100330;
inline constexpr uint32_t kClearNextLevelName = 0x82101F38;
inline constexpr uint32_t kSetEngineMode = 0x82101C18;
inline constexpr uint32_t kReapplyViewCameras = 0x82110468;
inline constexpr uint32_t kLoadStartLevel = 0x82101948;
inline constexpr uint32_t kReapplyVolume = 0x8210D960;
inline constexpr uint32_t kClockRestart = 0x8210D508;
inline constexpr uint32_t kClockPause = 0x8210D6E0;
inline constexpr uint32_t kSetRendererState = 0x821BD138;
inline constexpr uint32_t kApplyControllerOption = 0x8210C340;
inline constexpr uint32_t kReportLevel = 0x820F2F20;
inline constexpr uint32_t kLoadLevel = 0x821014F0;
inline constexpr uint32_t kSetUpLevelObjects = 0x82101228;
inline constexpr uint32_t kClearError = 0x82296400;
inline constexpr uint32_t kRaiseError = 0x82296510;
inline constexpr uint32_t kUnloadLevel = 0x82100BB8;
inline constexpr uint32_t kUnloadGlobalData = 0x822A6BF0;
inline constexpr uint32_t kSetCurrentLevelName = 0x82101DC8;
inline constexpr uint32_t kGetNextLevelName = 0x82101F28;
inline constexpr uint32_t kControlFileCopy = 0x820FF190;
inline constexpr uint32_t kEnterPhase0 = 0x82102110;
inline constexpr uint32_t kReleaseSecondaryViews = 0x82110180;
inline constexpr uint32_t kReleaseInputRecords = 0x82297880;
inline constexpr uint32_t kLoadGlobalSound = 0x821411C8;
inline constexpr uint32_t kAnimationTeardownA = 0x82140D80;
inline constexpr uint32_t kObjectTeardown = 0x82127D80;
inline constexpr uint32_t kAnimationTeardownB = 0x82114E38;
inline constexpr uint32_t kReleaseScriptVariablePool = 0x8210AB00;
inline constexpr uint32_t kResetObjectPlacement = 0x8210EEB0;
inline constexpr uint32_t kResetObjectModule = 0x82128FE8;
inline constexpr uint32_t kResetEffects = 0x8218BA00;
inline constexpr uint32_t kRunFrameStep = 0x820FF708;
inline constexpr uint32_t kPumpNotifications = 0x820F2FD8;
inline constexpr uint32_t kEndPlatformSession = 0x820F3000;
inline constexpr uint32_t kGetDataPathBuffer = 0x82226B10;
inline constexpr uint32_t kLoadWorldTable = 0x822A6CE8;
inline constexpr uint32_t kResetControllers = 0x822969A8;
inline constexpr uint32_t kRendererFolderResetA = 0x821BF3C0;
inline constexpr uint32_t kRendererFolderResetB = 0x821BF3B0;
inline constexpr uint32_t kReadRendererFolderB = 0x82102348;
inline constexpr uint32_t kReadRendererFolderA = 0x821023B0;
// The callbacks the level set-up installs.
inline constexpr uint32_t kGameStateUpdate = 0x8210FA88;
inline constexpr uint32_t kDrawView = 0x8210DF38;

// Where a test puts the data path buffer's text.
inline constexpr uint32_t kDataPathText = 0x82A00000;

// The game main's launch-string copy (256 bytes), its option words (D is kOptionWordD), the
// settings-file name after the drive prefix, and the routines of its start-up.
inline constexpr uint32_t kLaunchCopy = 0x82CA7780;
inline constexpr uint32_t kWordA = 0x829A3E90;
inline constexpr uint32_t kWordB = 0x829A3E94;
inline constexpr uint32_t kWordC = 0x82837F20;
inline constexpr uint32_t kDrivePrefix = 0x82874D04;
inline constexpr uint32_t kSettingsName = 0x820A6364;
inline constexpr uint32_t kInitErrorRecords = 0x82296290;
inline constexpr uint32_t kGetProfileString = 0x82805E00;
inline constexpr uint32_t kInitHeapManager = 0x82236F60;
inline constexpr uint32_t kImageLoaderCallbacks = 0x8223B620;
inline constexpr uint32_t kInitEngineModulesAt = 0x82100550;
inline constexpr uint32_t kSetUpDisplayAt = 0x82806208;
inline constexpr uint32_t kInitRenderer = 0x821BCD90;
inline constexpr uint32_t kCreateLoadingThread = 0x821036E0;
inline constexpr uint32_t kInitPlatform = 0x820F4668;
inline constexpr uint32_t kRunMainLoopAt = 0x828063D8;
inline constexpr uint32_t kShutDownRenderer = 0x821BCFA8;

class EngineMainFixture : public RecordedCallsTest {
 protected:
  void SetUp() override {
    RecordedCallsTest::SetUp();
    InstallRegisteredFunctions();
    PlantU8(kModuleByte, 7);
    RecordCalls({kBootEngine,          kClearNextLevelName, kReapplyViewCameras,
                 kLoadStartLevel,      kReapplyVolume,      kClockRestart,
                 kClockPause,          kSetRendererState,   kApplyControllerOption,
                 kReportLevel,         kLoadLevel,          kSetUpLevelObjects,
                 kClearError,          kRaiseError,         kUnloadLevel,
                 kUnloadGlobalData,    kSetCurrentLevelName, kControlFileCopy,
                 kEnterPhase0,         kReleaseSecondaryViews, kReleaseInputRecords,
                 kLoadGlobalSound,     kAnimationTeardownA, kObjectTeardown,
                 kAnimationTeardownB,  kReleaseScriptVariablePool,   kResetObjectPlacement,
                 kResetObjectModule,   kResetEffects,       kPumpNotifications,
                 kEndPlatformSession,  kLoadWorldTable,     kResetControllers,
                 kRendererFolderResetA, kRendererFolderResetB, kReadRendererFolderB,
                 kReadRendererFolderA});
    RecordCalls(kGetNextLevelName, kNextName);
    RecordCalls(kGetDataPathBuffer, kDataPathText);
    // The mode setter's double records and stores the mode as the real one does.
    RegisterRawDouble(kSetEngineMode, [this](vdk::PPCContext& c, uint8_t*) {
      Record(kSetEngineMode, c);
      PlantU8(kMode, static_cast<uint8_t>(c.r3.u32));
    });
    // The frame step's double sets the next mode of frame_modes_ (when any is left).
    RegisterRawDouble(kRunFrameStep, [this](vdk::PPCContext& c, uint8_t*) {
      Record(kRunFrameStep, c);
      if (frame_ < frame_modes_.size()) PlantU8(kMode, frame_modes_[frame_]);
      ++frame_;
    });
  }

  // The code the process exit was asked for while running body (0 when it was not asked for):
  // the exit hook throws it back here, and is removed again afterwards.
  static int32_t ExitCodeOf(const std::function<void()>& body) {
    struct ExitCalled {
      int32_t code;
    };
    vdk::crt::SetExitHook([](int32_t code) { throw ExitCalled{code}; });
    int32_t code = 0;
    try {
      body();
    } catch (const ExitCalled& e) {
      code = e.code;
    }
    vdk::crt::SetExitHook(nullptr);
    return code;
  }

  // The modes the mode setter's double was given, in order.
  std::vector<uint32_t> ModesSet() const {
    std::vector<uint32_t> out;
    for (const Call& call : CallsOf(kSetEngineMode)) out.push_back(call.R(3));
    return out;
  }

  std::vector<uint8_t> frame_modes_;
  size_t frame_ = 0;
};

// The game main's start-up: the option texts, the drive prefix "d:" and the settings-file name
// planted, a recording double at every start-up routine (the display set-up succeeds), the
// guest heaps checked, and the launch string cleared afterwards.
class EngineMainStartFixture : public EngineMainFixture {
 protected:
  void SetUp() override {
    EngineMainFixture::SetUp();
    StartCheckingHeaps(4);
    PlantString(0x820A6334, "-alpha");
    PlantString(0x820A6340, "-bravo");
    PlantString(0x820A634C, "-charlie");
    PlantString(0x820A6358, "-delta");
    PlantBytes(kDrivePrefix, std::vector<uint8_t>{'d', ':', 0});
    PlantString(kSettingsName, "\\start.ini");
    RecordCalls({kGetProfileString, kInitErrorRecords, kInitHeapManager, kImageLoaderCallbacks,
                 kInitEngineModulesAt, kInitRenderer, kCreateLoadingThread, kInitPlatform,
                 kRunMainLoopAt, kShutDownRenderer});
    RecordCalls(kSetUpDisplayAt, 1);
  }
  void TearDown() override {
    vdk::kernel::SetLaunchCommandLine("");
    StopCheckingHeaps();
    EngineMainFixture::TearDown();
  }
};

}  // namespace tavo::engine::game::test
