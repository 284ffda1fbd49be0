// Memory phases: the engine's current allocation context (which channel pair allocations go to
// and which channel the renderer records its allocations under), and the phase stack.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::engine::game {

// The entries other subsystems call most (GetMemoryPhase, IsMemoryPhase0..2, EnterMemoryPhase0..2,
// SetMemoryPhase, PushMemoryPhase, PopMemoryPhase, the three push-for-owner entries,
// GetAltChannelMode, IsPhase2Enabled, SetPhase2Enabled, WasPhase2Enabled) are declared in
// game_api.h.

// Stores the alternate-channel mode word (1: phase 2 uses channel pair 3; else pair 2).
inline constexpr vdk::guest::Entry<0x82103870, void(uint32_t mode)> kSetAltChannelMode;
// The renderer channel of phase 2: 6 when the alternate-channel mode is 1, else 4.
inline constexpr vdk::guest::Entry<0x82103880, uint32_t()> kGetLevelRenderChannel;
// Stores the low byte as the previous phase-2 enable flag.
inline constexpr vdk::guest::Entry<0x82103518, void(uint32_t flag)> kSetPhase2WasEnabled;

// The phase stack's misuse counts since start-up (or the last ResetPhaseStackFaults): pushes
// beyond its 16 entries (counted in the depth word, not stored) and pops of an empty stack.
struct PhaseStackFaults {
  uint32_t overflows = 0;
  uint32_t underflows = 0;
};
PhaseStackFaults GetPhaseStackFaults();
void ResetPhaseStackFaults();

}  // namespace tavo::engine::game
