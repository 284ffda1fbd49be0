// The game's main routine and its start-up order: the launch string and its option words, the
// main thread's handle, the engine core's start and the two exits reached through the image.
// (GetLaunchString is in game_api.h, GetMainThreadHandle in level_loop_api.h.)
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::engine::game {

// The game's main routine: 0 after a normal run, -1 when the display set-up fails.
inline constexpr vdk::guest::Entry<0x828064A0, int32_t()> kGameMain;
// The module ids, the heap manager, the image loader's callbacks and module initialisation, in
// the order the main routine runs them.
inline constexpr vdk::guest::Entry<0x82806198, void()> kInitEngineCore;
// Engine mode 2, the level end, the debug break, then an endless sleep; never returns.
inline constexpr vdk::guest::Entry<0x828060B0, void()> kExitGameAndHalt;
// The C runtime's exit with code -2.
inline constexpr vdk::guest::Entry<0x828060E8, void()> kExitGameWithError;

}  // namespace tavo::engine::game
