/*
 * Builds and logs the engine mode and level channel lines, with the text made by separate
 * functions so that it can be had without logging. Only the exit line needs state: a counter
 * function and a flag, both atomic, which let one call through each time a counter is set.
 */
#include "app/game_observers.h"

#include <atomic>

#include <fmt/format.h>

#include <vdkglue/app_log.h>
#include <vdkruntime/logging.h>

namespace tavo {
namespace {

std::atomic<LevelChannelsCounter> g_exit_counter{nullptr};
std::atomic<bool> g_exit_logged{false};

const char* AtName(LevelChannelsAt at) {
  switch (at) {
    case LevelChannelsAt::kLoad: return "load";
    case LevelChannelsAt::kUnload: return "unload";
    case LevelChannelsAt::kExit: return "exit";
  }
  return "unknown";
}

}  // namespace

std::string EngineModeLine(uint8_t old_mode, uint8_t new_mode) {
  return fmt::format("TAVO engine_mode from={} to={}", old_mode, new_mode);
}

void LogEngineModeWrite(uint8_t old_mode, uint8_t new_mode) {
  VDK_LOG_INFO(vdk::AppLog(), "{}", EngineModeLine(old_mode, new_mode));
}

std::string LevelChannelsLine(LevelChannelsAt at, uint32_t live_blocks) {
  return fmt::format("TAVO level_channels at={} live_blocks={}", AtName(at), live_blocks);
}

void LogLevelChannels(LevelChannelsAt at, uint32_t live_blocks) {
  VDK_LOG_INFO(vdk::AppLog(), "{}", LevelChannelsLine(at, live_blocks));
}

void SetLevelChannelsExitCounter(LevelChannelsCounter counter) {
  // Cleared before the release store below, so a thread that acquires the new counter also sees
  // the cleared flag.
  g_exit_logged.store(false, std::memory_order_relaxed);
  g_exit_counter.store(counter, std::memory_order_release);
}

bool LogLevelChannelsAtExit() {
  const LevelChannelsCounter counter = g_exit_counter.load(std::memory_order_acquire);
  // The counter is tested first, so a call made before one is set does not use up the flag; the
  // exchange then lets just one of several callers through.
  if (counter == nullptr || g_exit_logged.exchange(true)) return false;
  uint32_t live_blocks = 0;
  if (!counter(live_blocks)) return false;
  LogLevelChannels(LevelChannelsAt::kExit, live_blocks);
  return true;
}

}  // namespace tavo
