// The level loop's globals: the two frame callbacks it installs, the data-path reload request,
// the start-paused flag the level-data loader writes, and the state block fields it sets.
#pragma once

#include <cstddef>
#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "engine/game/engine_state_records.h"

namespace tavo::engine::game {

// The function the frame step calls first (r3 = 0), and the one it calls once per active view
// (r3 = view index): guest function addresses.
inline constexpr vdk::GuestPtr<vdk::be_u32> kGameStateUpdateCallback{0x82836CEC};
inline constexpr vdk::GuestPtr<vdk::be_u32> kViewDrawCallback{0x82836CF0};

// Non-zero: the next level load checks whether the global data must be loaded again (set by a
// script built-in, cleared by the level set-up).
inline constexpr vdk::GuestPtr<vdk::be_u32> kDataPathReloadRequest{0x82875A6C};
// Non-zero: the front-end start pauses the frame clock (written by the level-data loader).
inline constexpr vdk::GuestPtr<vdk::be_u8> kStartPausedFlag{0x82875ACA};
// The format of the global data set's name (one text argument: the data path buffer).
inline constexpr uint32_t kGlobalDataNameFormat = 0x82005238;

// The engine mode values the level loop acts on.
inline constexpr uint8_t kModeBoot = 1;
inline constexpr uint8_t kModeQuit = 2;
inline constexpr uint8_t kModeFrontEndStart = 3;
inline constexpr uint8_t kModeLoadLevel = 5;
inline constexpr uint8_t kModeChangeLevel = 6;
inline constexpr uint8_t kModeRebuildObjects = 7;
inline constexpr uint8_t kModeRestartObjects = 8;
inline constexpr uint8_t kModeRunning = 9;
inline constexpr uint8_t kModeRestartFromBoot = 10;

// The level set-up's and the level end's fatal error codes for a mode they do not handle.
inline constexpr uint16_t kInitLevelModeError = 17;
inline constexpr uint16_t kEndLevelModeError = 18;
// The renderer state word every level set-up stores.
inline constexpr uint32_t kLevelRendererState = 4;
// The byte every level set-up stores at the state block's wake threshold.
inline constexpr uint8_t kLevelWakeThreshold = 10;
// The level-name table's slots: a larger count is taken as this many.
inline constexpr uint32_t kLevelNameTableLimit = kLevelNameTableSlots;

inline constexpr auto kEngineModeField =
    EngineStateField<vdk::be_u8>(offsetof(EngineStateBlock, engine_mode));
inline constexpr auto kWakeThresholdField =
    EngineStateField<vdk::be_u8>(offsetof(EngineStateBlock, wake_threshold));
inline constexpr auto kStartPausedField =
    EngineStateField<vdk::be_u8>(offsetof(EngineStateBlock, start_paused));
inline constexpr auto kLevelNameCountField =
    EngineStateField<vdk::be_u8>(offsetof(EngineStateBlock, level_name_count));
inline constexpr auto kLevelNameTableField =
    EngineStateField<vdk::be_u8>(offsetof(EngineStateBlock, level_names));

}  // namespace tavo::engine::game
