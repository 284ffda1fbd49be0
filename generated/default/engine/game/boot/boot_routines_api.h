// Set-up routines of the engine boot: the data folders, the sound system start and the static
// table check.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::engine::game {

// Fills the data-folder path settings from the data path.
inline constexpr vdk::guest::Entry<0x820FFCE0, void()> kSetUpDataFolders;
// Starts the sound engine and gives it its data folder and the game language.
inline constexpr vdk::guest::Entry<0x820FFC98, void()> kStartSoundSystem;
// Fatal engine error 21 when the six words of the static table are not 1 to 6.
inline constexpr vdk::guest::Entry<0x820FFB40, void()> kVerifyStaticTable;
// Builds two auxiliary paths and hands them to a routine that ignores them; no state changes.
inline constexpr vdk::guest::Entry<0x820FFBF0, void()> kPrepareAuxiliaryPaths;

// kGetGameLanguage (0x820FF330) and kGetLevelOptionByte (0x820FFBE0, kIsEngineHeld) are declared
// in game_api.h.

}  // namespace tavo::engine::game
