// The clock tests' fixture: the engine state block's clock fields at their literal addresses and
// a host model of one stopwatch on a driven counter, answering the stopwatch entries.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/game/game_api.h"
#include "support/guest_test.h"

namespace tavo::test {

// The engine state block's clock fields.
inline constexpr uint32_t kFrameCounter = 0x82C06284;
// Holds a 16-bit timer number, not a count; SetUp plants kClockTimer here.
inline constexpr uint32_t kClockStopwatch = 0x82C06288;
inline constexpr uint32_t kGameTime = 0x82C0628C;
inline constexpr uint32_t kFrameMs = 0x82C06290;
inline constexpr uint32_t kPhaseWords = 0x82C06294;  // 16 words
inline constexpr uint32_t kSmoothedMs = 0x82C062D4;
inline constexpr uint32_t kPausedGameTime = 0x82C062D8;
inline constexpr uint32_t kFrameScale = 0x82C062DC;
inline constexpr uint32_t kLastCount = 0x82C062E0;  // low word, then high word
inline constexpr uint32_t kPausedCount = 0x82C062E8;
inline constexpr uint32_t kTicksPerMs = 0x82C062F0;
// The clock's module globals.
inline constexpr uint32_t kTickRemainder = 0x82876184;
inline constexpr uint32_t kRefreshCounter = 0x82876188;
inline constexpr uint32_t kCurrentLocalTime = 0x82BFE4F0;
inline constexpr uint32_t kEntropy = 0x82BCE058;
// The frame-time ring and the clock stamps.
inline constexpr uint32_t kRing = 0x82BF7420;
inline constexpr uint32_t kRingIndex = 0x8287617C;
inline constexpr uint32_t kRingSamples = 0x82876178;
inline constexpr uint32_t kStampNow = 0x82BF7410;
inline constexpr uint32_t kStampPaused = 0x82BF7408;
inline constexpr uint32_t kStopwatchMade = 0x82CDFEE4;

inline constexpr uint32_t kClockTimer = 6;

// Models a single stopwatch in host fields. Time moves only when a test changes now_, and the
// timer number is logged but does not select a separate state, so a test must check calls_ to see
// which timer was addressed.
class EngineClockFixture : public GuestTest {
 protected:
  enum State : uint8_t { kReset = 1, kRunning = 2, kStopped = 3, kHeld = 4 };

  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    PlantU16(kClockStopwatch, kClockTimer);
    namespace game = engine::game;
    RegisterDouble(game::kResetTimer, [this](uint32_t timer) {
      calls_.push_back("reset " + std::to_string(timer));
      state_ = kReset, start_ = 0, stop_ = 0, accumulated_ = 0;
      return 0u;
    });
    RegisterDouble(game::kStartTimer, [this](uint32_t timer) {
      calls_.push_back("start " + std::to_string(timer));
      start_ = now_;
      // Only a held count survives a start. Hold 500, start at 100 and read at 130: the answer is
      // 530. From another state the same read gives 30.
      if (state_ != kHeld) accumulated_ = 0;
      state_ = kRunning;
      return 0u;
    });
    RegisterDouble(game::kStopTimer, [this](uint32_t timer) {
      calls_.push_back("stop " + std::to_string(timer));
      // The stop time moves only while running, so a second stop leaves the elapsed count as it
      // was.
      if (state_ == kRunning) stop_ = now_;
      state_ = kStopped;
      return 0u;
    });
    RegisterDouble(game::kHoldTimer, [this](uint32_t timer, uint32_t count) {
      calls_.push_back("hold " + std::to_string(timer));
      // The high word is widened before the shift; shifting a 32-bit value by 32 would be
      // undefined.
      accumulated_ = ReadU32(count) | (static_cast<uint64_t>(ReadU32(count + 4)) << 32);
      state_ = kHeld;
      return 0u;
    });
    RegisterDouble(game::kGetTimerElapsed, [this](uint32_t timer, uint32_t out) {
      calls_.push_back("elapsed " + std::to_string(timer));
      // Reset and held states report the accumulated count alone. Started at 100 and stopped at
      // 160, the answer stays 60 however far now_ moves on.
      uint64_t elapsed = accumulated_;
      if (state_ == kRunning) elapsed = now_ - start_ + accumulated_;
      if (state_ == kStopped) elapsed = stop_ - start_ + accumulated_;
      PlantCount(out, elapsed);
      return 0u;
    });
  }

  // A count in the stopwatch service's layout: low word first.
  void PlantCount(uint32_t at, uint64_t count) {
    // The cast keeps the low 32 bits: 0x100000005 is stored as 5, then 1.
    PlantU32(at, static_cast<uint32_t>(count));
    PlantU32(at + 4, static_cast<uint32_t>(count >> 32));
  }
  uint64_t ReadCount(uint32_t at) const {
    return ReadU32(at) | (static_cast<uint64_t>(ReadU32(at + 4)) << 32);
  }
  // The index p runs from 0 to 15; a larger one would read the fields after the phase words.
  uint32_t Phase(uint32_t p) const { return ReadU32(kPhaseWords + 4 * p); }

  uint64_t now_ = 0;
  State state_ = kReset;
  uint64_t start_ = 0;
  uint64_t stop_ = 0;
  uint64_t accumulated_ = 0;
  std::vector<std::string> calls_;
};

}  // namespace tavo::test
