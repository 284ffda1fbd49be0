// Log lines of the game's observers for automated runs: every write of the engine mode byte, and
// the level channels' live blocks after each level load and unload and at exit. The game installs
// nothing here; the application object connects the game's observer hooks to these functions and
// gives the count of live blocks at exit (the shell's own code does not link the game).
#pragma once

#include <cstdint>
#include <string>

namespace tavo {

// "TAVO engine_mode from=<old> to=<new>", logged at info level.
std::string EngineModeLine(uint8_t old_mode, uint8_t new_mode);
void LogEngineModeWrite(uint8_t old_mode, uint8_t new_mode);

// Where the level channels were counted.
enum class LevelChannelsAt : uint8_t { kLoad, kUnload, kExit };
// "TAVO level_channels at=<load|unload|exit> live_blocks=<n>", logged at info level.
std::string LevelChannelsLine(LevelChannelsAt at, uint32_t live_blocks);
void LogLevelChannels(LevelChannelsAt at, uint32_t live_blocks);

// The count of the level channels' live blocks at exit: false when there is nothing to count
// (the game never started its memory). None until the application object sets it; setting a
// counter lets the exit line be logged once more.
using LevelChannelsCounter = bool (*)(uint32_t& live_blocks);
void SetLevelChannelsExitCounter(LevelChannelsCounter counter);
// Logs the exit line from the counter once (later calls do nothing: the exit paths may meet);
// nothing without a counter or when it has nothing to count. True when this call logged it.
bool LogLevelChannelsAtExit();

}  // namespace tavo
