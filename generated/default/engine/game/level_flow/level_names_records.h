// The level names' fields: the three names of the engine state block, its entry word, and the
// mirror of the bare current level name outside the block.
#pragma once

#include <cstddef>
#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "engine/game/engine_state_records.h"
#include "script/builtins/builtins_api.h"

namespace tavo::engine::game {

inline constexpr auto kCurrentLevelNameField =
    EngineStateField<vdk::be_u8>(offsetof(EngineStateBlock, current_level_name));
inline constexpr auto kNextLevelNameField =
    EngineStateField<vdk::be_u8>(offsetof(EngineStateBlock, next_level_name));
inline constexpr auto kStartLevelNameField =
    EngineStateField<vdk::be_u8>(offsetof(EngineStateBlock, start_level_name));
inline constexpr auto kEntryWordField =
    EngineStateField<vdk::be_u32>(offsetof(EngineStateBlock, entry_word));
// The current level name (+1, a zero-terminated text) by its address, and the entry word (+0x6C4:
// entry number N in the upper 16 bits, M in the lower 16).
inline constexpr uint32_t kCurrentLevelName = kCurrentLevelNameField.address();
inline constexpr auto kEntryWord = kEntryWordField;

// The bare current level name (without its `$` part) that the front end, the saves and the
// script built-ins read: the built-ins' last level name.
inline constexpr uint32_t kLevelNameMirror = script::builtins::kLastLevelName;
static_assert(script::builtins::kLastLevelNameSize == kLevelNameFieldBytes);

// The separator of a level name's entry part (NAME$N or NAME$N$M).
inline constexpr uint8_t kEntrySeparator = '$';

}  // namespace tavo::engine::game
