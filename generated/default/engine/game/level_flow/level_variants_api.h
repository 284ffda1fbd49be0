// The level variant mask, the random level pair and the engine flag setter.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::engine::game {

// 1 when the variant mask and the bits have a bit in common, else 0.
inline constexpr vdk::guest::Entry<0x82102268, uint32_t(uint32_t bits)> kHasLevelVariant;
// Sets or clears the engine flag word's feature bit of the index by the value (the rule of
// SetFlagInWord).
inline constexpr vdk::guest::Entry<0x82102C90, void(uint32_t index, uint32_t value)>
    kSetEngineFlag;

// kSelectLevelVariant (0x821021F0) and kPickRandomLevelPair (0x821025F8) are declared in
// game_api.h.

}  // namespace tavo::engine::game
