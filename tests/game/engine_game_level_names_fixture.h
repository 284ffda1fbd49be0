// The level-name tests' fixture: the engine state block's name fields at their literal addresses
// and planted neighbours around them that no name setter may change.
//   Block at 0x82C06220: current level name +0x01 (30 bytes, 0x82C06221), next level name +0x1F
//   (0x82C0623F), start level name +0x3D (0x82C0625D), front-end hold +0x5B (0x82C0627B), entry
//   word +0x6C4 (0x82C068E4). Level-name mirror 0x82BF7480 (30 bytes).
#pragma once

#include <cstdint>

#include <gtest/gtest.h>

#include "support/guest_test.h"

namespace tavo::engine::game::test {

inline constexpr uint32_t kCurrent = 0x82C06221;
inline constexpr uint32_t kNext = 0x82C0623F;
inline constexpr uint32_t kStart = 0x82C0625D;
inline constexpr uint32_t kHold = 0x82C0627B;
inline constexpr uint32_t kEntryWord = 0x82C068E4;
inline constexpr uint32_t kMirror = 0x82BF7480;
inline constexpr uint32_t kName = 0x82A00000;  // where a test puts the name it passes

class EngineLevelNamesFixture : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    PlantU8(kCurrent - 1, 9);  // the mode byte before the names
    PlantString(kNext, "NEXT");
    PlantString(kStart, "START");
    PlantU8(kHold, 0x44);
    PlantU8(kMirror + 30, 0x66);  // the byte after the mirror
  }
  // The planted neighbours are unchanged; the next name is not checked when the test wrote it.
  void ExpectNeighboursKept(bool next_written = false) {
    EXPECT_EQ(ReadU8(kCurrent - 1), 9u);
    if (!next_written) {
      EXPECT_EQ(ReadString(kNext, 30), "NEXT");
    }
    EXPECT_EQ(ReadString(kStart, 30), "START");
    EXPECT_EQ(ReadU8(kHold), 0x44u);
    EXPECT_EQ(ReadU8(kMirror + 30), 0x66u);
  }
};

}  // namespace tavo::engine::game::test
