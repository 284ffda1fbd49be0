// Module initialisation: the memory manager, the module numbers, the modules' start-up routines,
// the memory channels.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::engine::game {

// Runs once from the game main, before the display and the renderer exist.
inline constexpr vdk::guest::Entry<0x82100550, void()> kInitEngineModules;
// Starts the text system.
inline constexpr vdk::guest::Entry<0x82101D00, void()> kInitTextSystem;
void InitTextSystem();
void InitEngineModules();

// Memory channel sizes module initialisation creates.
inline constexpr uint32_t kChannel0Bytes = 0x200000;
inline constexpr uint32_t kChannel1Bytes = 0x800000;
inline constexpr uint32_t kChannel8Bytes = 0x1800000;

}  // namespace tavo::engine::game
