// The log lines of the game's observers: the engine mode writes, the level channels' live blocks
// at load, unload and exit, and the exit line's counter.
#include "app/game_observers.h"

#include <string>

#include <gtest/gtest.h>

#include "support/log_capture.h"

namespace {

using tavo::LevelChannelsAt;
using tavo::test::LogCapture;

TEST(GameObserverLines, EngineModeLineNamesBothModes) {
  EXPECT_EQ(tavo::EngineModeLine(0, 1), "TAVO engine_mode from=0 to=1");
  EXPECT_EQ(tavo::EngineModeLine(9, 6), "TAVO engine_mode from=9 to=6");
  EXPECT_EQ(tavo::EngineModeLine(5, 5), "TAVO engine_mode from=5 to=5");
  EXPECT_EQ(tavo::EngineModeLine(255, 0), "TAVO engine_mode from=255 to=0");
}

TEST(GameObserverLines, LevelChannelsLineNamesThePlaceAndTheCount) {
  const struct {
    LevelChannelsAt at;
    uint32_t live_blocks;
    const char* line;
  } cases[] = {
      {LevelChannelsAt::kLoad, 0, "TAVO level_channels at=load live_blocks=0"},
      {LevelChannelsAt::kUnload, 17, "TAVO level_channels at=unload live_blocks=17"},
      {LevelChannelsAt::kExit, 4294967295u, "TAVO level_channels at=exit live_blocks=4294967295"},
  };
  for (const auto& c : cases) EXPECT_EQ(tavo::LevelChannelsLine(c.at, c.live_blocks), c.line);
}

TEST(GameObserverLines, EachWriteAndStepIsOneInfoLine) {
  LogCapture log;
  tavo::LogEngineModeWrite(3, 9);
  tavo::LogLevelChannels(LevelChannelsAt::kUnload, 12);
  int mode_lines = 0;
  int channel_lines = 0;
  for (const std::string& line : log.Lines()) {
    if (line.find("TAVO engine_mode from=3 to=9") != std::string::npos) {
      ++mode_lines;
      EXPECT_NE(line.find("info"), std::string::npos) << line;
    }
    if (line.find("TAVO level_channels at=unload live_blocks=12") != std::string::npos) {
      ++channel_lines;
      EXPECT_NE(line.find("info"), std::string::npos) << line;
    }
  }
  EXPECT_EQ(mode_lines, 1);
  EXPECT_EQ(channel_lines, 1);
}

uint32_t g_counts = 0;

// The exit line comes once from the counter set; without a counter, or a counter with nothing to
// count, nothing is logged; setting a counter again allows one more line.
TEST(GameObserverLines, ExitLineIsLoggedOnceFromTheCounter) {
  tavo::SetLevelChannelsExitCounter(nullptr);
  {
    LogCapture log;
    EXPECT_FALSE(tavo::LogLevelChannelsAtExit());
    EXPECT_FALSE(log.Contains("TAVO level_channels at=exit"));
  }
  g_counts = 0;
  tavo::SetLevelChannelsExitCounter([](uint32_t& live_blocks) {
    ++g_counts;
    live_blocks = 3;
    return true;
  });
  {
    LogCapture log;
    EXPECT_TRUE(tavo::LogLevelChannelsAtExit());
    EXPECT_FALSE(tavo::LogLevelChannelsAtExit());
    EXPECT_TRUE(log.Contains("TAVO level_channels at=exit live_blocks=3"));
    EXPECT_EQ(g_counts, 1u);
  }
  // A counter set again after the line was logged gives one more line.
  tavo::SetLevelChannelsExitCounter([](uint32_t& live_blocks) {
    live_blocks = 8;
    return true;
  });
  {
    LogCapture log;
    EXPECT_TRUE(tavo::LogLevelChannelsAtExit());
    EXPECT_FALSE(tavo::LogLevelChannelsAtExit());
    EXPECT_TRUE(log.Contains("TAVO level_channels at=exit live_blocks=8"));
  }
  tavo::SetLevelChannelsExitCounter([](uint32_t&) { return false; });
  {
    LogCapture log;
    EXPECT_FALSE(tavo::LogLevelChannelsAtExit());
    EXPECT_FALSE(log.Contains("TAVO level_channels at=exit"));
  }
  tavo::SetLevelChannelsExitCounter(nullptr);
}

}  // namespace
