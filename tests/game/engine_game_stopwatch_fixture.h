// The stopwatch service on a driven counter: a double of the counter read (ReadCounter, the
// kind-1 performance counter in the service's format: the low word, then the high word) answers
// a count the test sets, and the error reports are recorded.
#pragma once

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/guest.h>

#include "engine/game/game_api.h"
#include "script/errors/errors_api.h"
#include "support/guest_test.h"

namespace tavo::test {

namespace game = engine::game;

inline constexpr uint32_t kFailed = 0x7FFF;
// The table: 16 slots of 36 bytes: kind +0, state +2, start +4, stop +12, accumulated +20 (each
// two words, low first), handle +28, callback +32.
inline constexpr uint32_t kTable = 0x82C89900;
inline constexpr uint32_t kSlotSize = 36;
inline constexpr uint32_t kKind0Rate = 0x82C89B40;
inline constexpr uint32_t kKind1Rate = 0x82C89B44;
inline constexpr uint32_t kKind5Rate = 0x82C898F0;
inline constexpr uint32_t kKind6Rate = 0x82C898F4;
inline constexpr uint32_t kUsedCount = 0x82B3CB94;
inline constexpr uint32_t kInitCount = 0x82B3CB98;
inline constexpr uint32_t kChannelFlag = 0x82B3CB9C;
inline constexpr uint32_t kModuleByte = 0x8283D62C;
inline constexpr uint32_t kCachedFrequency = 0x82B3CBA4;
inline constexpr uint32_t kFrequency = 50'000'000;
inline constexpr uint8_t kAssignedModule = 0x21;

class EngineStopwatchFixture : public GuestTest {
 protected:
  struct Raised {
    uint32_t fatal_below, module, context, code, a, b, c, extra;
  };

  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    PlantU8(kModuleByte, 0xFF);
    RegisterDouble(script::errors::kInitErrorRecords, [this] {
      ++module_assignments;
      return kAssignedModule;
    });
    RegisterDouble(script::errors::kRaiseError,
                   [this](uint16_t fatal_below, uint8_t module, uint32_t context, uint16_t code,
                          uint32_t a, uint32_t b, uint32_t c, uint32_t extra) {
                     raised.push_back({fatal_below, module, context, code, a, b, c, extra});
                   });
    DriveCounter();
  }

  // Replaces the counter read by one answering `counter` (and counting its reads).
  void DriveCounter() {
    RegisterDouble(game::kReadCounter, [this](uint32_t kind, uint32_t out) {
      ++counter_reads;
      if (kind != 1) return;
      PlantU32(out, static_cast<uint32_t>(counter));
      PlantU32(out + 4, static_cast<uint32_t>(counter >> 32));
      counter += step;
    });
  }

  uint32_t Slot(uint32_t id) const { return kTable + id * kSlotSize; }
  uint16_t StateOf(uint32_t id) const { return ReadU16(Slot(id) + 2); }
  uint64_t CountAt(uint32_t address) const {
    return static_cast<uint64_t>(ReadU32(address + 4)) << 32 | ReadU32(address);
  }

  // The elapsed count through GetTimerElapsed (its result must be 0).
  uint64_t Elapsed(uint32_t id) {
    vdk::guest::StackLocal<vdk::be_u64> out;
    EXPECT_EQ(game::kGetTimerElapsed(id, out.address()), 0u);
    return CountAt(out.address());
  }

  // Codes raised, in order; each report must carry the service's fixed values.
  std::vector<uint32_t> Codes() const {
    std::vector<uint32_t> codes;
    for (const Raised& r : raised) {
      EXPECT_EQ(r.fatal_below, 1u);
      EXPECT_EQ(r.context, 0u);
      EXPECT_EQ(r.a, 0xFFFFFFFFu);
      EXPECT_EQ(r.b, 255u);
      EXPECT_EQ(r.c, 255u);
      EXPECT_EQ(r.extra, 0u);
      codes.push_back(r.code);
    }
    return codes;
  }

  uint64_t counter = 0;
  uint64_t step = 0;  // added to the counter after each read
  int counter_reads = 0;
  int module_assignments = 0;
  std::vector<Raised> raised;
};

}  // namespace tavo::test
