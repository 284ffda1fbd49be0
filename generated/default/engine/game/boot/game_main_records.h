// The game main's globals: the launch-string copy, the main thread handle, the two module ids it
// registers, the four launch option words and the console-image texts of the options and of the
// start-up settings file.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "engine/memory/memory_records.h"
#include "render/core/level/level_records.h"
#include "render/core/device/vertex_pool_records.h"

namespace tavo::engine::game {

// The copy of the launch command line: at most 255 characters and the terminator.
inline constexpr vdk::GuestPtr<vdk::be_u8> kLaunchStringCopy{0x82CA7780};
inline constexpr uint32_t kLaunchStringBytes = 256;
// The real (duplicated) handle of the main thread.
inline constexpr vdk::GuestPtr<vdk::be_u32> kMainThreadHandle{0x82BC8FB0};

// Module numbers of the text-script parser's routine and of the parser with the heap manager
// (255: not registered yet).
inline constexpr vdk::GuestPtr<vdk::be_u8> kScriptParserModule{0x8283D6B0};
inline constexpr auto kHeapManagerModule = memory::kHeapModule;

// Launch option word A (options A or B), read by the renderer as its vertex-pool switch; word B
// (option B without A), read by the renderer as its level-data build mode.
inline constexpr auto kLaunchOptionWordA = render::core::kVertexPoolsEnabled;
inline constexpr auto kLaunchOptionWordB = render::core::kLevelDataBuildMode;
// Launch option word C: the image's initial value, 0 with option C. Word D: 1 with option D
// (and no C); the front-end start then ends the game.
inline constexpr vdk::GuestPtr<vdk::be_u32> kLaunchOptionWordC{0x82837F20};
inline constexpr vdk::GuestPtr<vdk::be_u32> kLaunchOptionWordD{0x829A3E80};

// The option texts searched for in the launch string (case-sensitive).
inline constexpr uint32_t kLaunchOptionTextA = 0x820A6334;
inline constexpr uint32_t kLaunchOptionTextB = 0x820A6340;
inline constexpr uint32_t kLaunchOptionTextC = 0x820A634C;
inline constexpr uint32_t kLaunchOptionTextD = 0x820A6358;
// The start-up settings file's name, put after the drive prefix.
inline constexpr uint32_t kStartupSettingsFileName = 0x820A6364;

// The heap manager's pool count.
inline constexpr uint32_t kHeapManagerPools = 10;
// The exit code of ExitGameWithError, and GameMain's result when the display set-up fails.
inline constexpr int32_t kExitWithErrorCode = -2;
inline constexpr int32_t kDisplaySetUpFailed = -1;

}  // namespace tavo::engine::game
