// The game main through its guest entries: the launch string and its option words, the
// start-up order, the display failure, the module ids and the accessors.
//   GameMain 0x828064A0, InitEngineCore 0x82806198, GetLaunchString 0x828067B8,
//   GetMainThreadHandle 0x828067C8, ExitGameWithError 0x828060E8.
//   Launch-string copy 0x82CA7780 (256 bytes), main thread handle 0x82BC8FB0, module ids
//   0x8283D6B0 and 0x828392ED, option words A 0x829A3E90, B 0x829A3E94, C 0x82837F20,
//   D 0x829A3E80; option texts 0x820A6334, 0x820A6340, 0x820A634C, 0x820A6358; settings file
//   name 0x820A6364 after the drive prefix 0x82874D04.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/crt/exit.h>
#include <vdkruntime/kernel/launch_command_line.h>

#include "engine/game/game_api.h"
#include "engine/game/loading_frames_internal.h"
#include "engine_game_main_fixture.h"

namespace tavo::engine::game::test {
namespace {

// Runs the guest entries with recording doubles behind them, then checks the recorded call order
// and arguments and the words left in guest memory. The start fixture plants the option texts and
// settings name and makes the display set-up return 1, so an unchanged test gets a complete start
// that ends once the main-loop double returns. The launch string is host state: a test sets it
// before kGameMain, and TearDown clears it. The last tests reach routines that do not return, and
// leave them by exception.
constexpr uint32_t kThreadHandle = 0x82BC8FB0;
constexpr uint32_t kFirstModule = 0x8283D6B0;
constexpr uint32_t kSecondModule = 0x828392ED;

class EngineMainStartTest : public EngineMainStartFixture {
 protected:
  // The base SetUp goes first because it registers a plain recorder for kInitErrorRecords, which
  // the double below replaces.
  void SetUp() override {
    EngineMainStartFixture::SetUp();
    PlantU32(kWordC, 5);  // the image's value
    // 255 marks a module without an id yet. With 255 in both bytes the core start-up asks for two
    // ids; with other values it asks for none.
    PlantU8(kFirstModule, 255);
    PlantU8(kSecondModule, 255);
    RegisterRawDouble(kInitErrorRecords, [this](vdk::PPCContext& c, uint8_t*) {
      Record(kInitErrorRecords, c);
      // Hands out 0, then 1, in the result register, so the test can tell which module byte was
      // filled first.
      c.r3.u64 = modules_++;
    });
  }
  uint32_t modules_ = 0;
};

TEST_F(EngineMainStartTest, StartsEverythingInOrderAndReturnsZero) {
  vdk::kernel::SetLaunchCommandLine("game.xex");
  EXPECT_EQ(kGameMain(), 0);
  EXPECT_EQ(CallOrder(), (Order{kGetProfileString, kGetProfileString, kGetProfileString,
                                kInitErrorRecords, kInitErrorRecords, kInitHeapManager,
                                kImageLoaderCallbacks, kInitEngineModulesAt, kSetUpDisplayAt,
                                kInitRenderer, kCreateLoadingThread, kInitPlatform, kRunMainLoopAt,
                                kShutDownRenderer}));
  EXPECT_EQ(ReadU8(kFirstModule), 0u);
  EXPECT_EQ(ReadU8(kSecondModule), 1u);
  EXPECT_EQ(CallsOf(kInitHeapManager).at(0).R(3), 10u);
  // r8 carries the file path and r7 the size of the value buffer; the path is the prefix "d:"
  // joined to "\start.ini".
  for (const Call& read : CallsOf(kGetProfileString)) {
    EXPECT_EQ(ReadString(read.R(8)), "d:\\start.ini");
    EXPECT_EQ(read.R(7), 255u);
  }
  EXPECT_NE(ReadU32(kThreadHandle), 0u);
  EXPECT_EQ(ReadString(kLaunchCopy), "game.xex");
}

TEST_F(EngineMainStartTest, DisplayFailureReturnsMinusOneBeforeTheRenderer) {
  // Replaces the fixture's succeeding double; a result of 0 is the failure.
  RecordCalls(kSetUpDisplayAt, 0);
  EXPECT_EQ(kGameMain(), -1);
  EXPECT_EQ(CallOrder().back(), kSetUpDisplayAt);
  for (const uint32_t later : {kInitRenderer, kCreateLoadingThread, kInitPlatform, kRunMainLoopAt,
                               kShutDownRenderer}) {
    EXPECT_TRUE(CallsOf(later).empty()) << std::hex << later;
  }
}

// Word C starts at 5 and "-charlie" clears it, so a 5 afterwards means the option was not seen.
// "-bravo" alone sets A and B, but with "-alpha" present B stays 0 whatever their order in the
// string.
TEST_F(EngineMainStartTest, OptionWordsFollowTheLaunchString) {
  const struct {
    const char* line;
    uint32_t a, b, c, d;
  } cases[] = {
      {"game.xex", 0, 0, 5, 0},
      {"game.xex -alpha", 1, 0, 5, 0},
      {"game.xex -bravo", 1, 1, 5, 0},
      {"game.xex -bravo -alpha", 1, 0, 5, 0},  // B only without A
      {"game.xex -charlie", 0, 0, 0, 0},
      {"game.xex -delta", 0, 0, 5, 1},
      {"game.xex -delta -charlie", 0, 0, 0, 0},  // D only without C
      {"game.xex -ALPHA -Delta", 0, 0, 5, 0},    // case-sensitive
  };
  for (const auto& c : cases) {
    // Planted anew for each case, so a word set by the case before cannot pass for this one's
    // result.
    PlantU32(kWordA, 0);
    PlantU32(kWordB, 0);
    PlantU32(kWordC, 5);
    PlantU32(kOptionWordD, 0);
    vdk::kernel::SetLaunchCommandLine(c.line);
    kGameMain();
    EXPECT_EQ(ReadU32(kWordA), c.a) << c.line;
    EXPECT_EQ(ReadU32(kWordB), c.b) << c.line;
    EXPECT_EQ(ReadU32(kWordC), c.c) << c.line;
    EXPECT_EQ(ReadU32(kOptionWordD), c.d) << c.line;
  }
}

TEST_F(EngineMainStartTest, LongLaunchStringKeeps255Characters) {
  std::string line(294, 'x');
  line += "-alpha";  // 300 characters
  // Guard word directly behind the 256-byte copy; a terminator or character written too far would
  // change it.
  PlantU32(kLaunchCopy + 256, 0xA5A5A5A5);
  vdk::kernel::SetLaunchCommandLine(line);
  kGameMain();
  EXPECT_EQ(ReadString(kLaunchCopy, 400), std::string(255, 'x'));
  EXPECT_EQ(ReadU8(kLaunchCopy + 255), 0u);
  EXPECT_EQ(ReadU32(kLaunchCopy + 256), 0xA5A5A5A5u);
  EXPECT_EQ(ReadU32(kWordA), 0u);  // the option lay past the cut
  // The accessor returns the address of the guest copy, not a new string.
  EXPECT_EQ(kGetLaunchString(), kLaunchCopy);
}

TEST_F(EngineMainStartTest, RegisteredModuleIdsAreKept) {
  PlantU8(kFirstModule, 3);
  PlantU8(kSecondModule, 4);
  // Ids 3 and 4 are not 255, so the two kInitErrorRecords calls drop out of the order.
  kInitEngineCore();
  EXPECT_EQ(CallOrder(), (Order{kInitHeapManager, kImageLoaderCallbacks, kInitEngineModulesAt}));
  EXPECT_EQ(ReadU8(kFirstModule), 3u);
  EXPECT_EQ(ReadU8(kSecondModule), 4u);
}

TEST_F(EngineMainStartTest, EngineCoreRunsTheMiddleSteps) {
  kInitEngineCore();
  EXPECT_EQ(CallOrder(), (Order{kInitErrorRecords, kInitErrorRecords, kInitHeapManager,
                                kImageLoaderCallbacks, kInitEngineModulesAt}));
  EXPECT_EQ(CallsOf(kInitHeapManager).at(0).R(3), 10u);
}

TEST_F(EngineMainStartTest, MainThreadHandleWord) {
  PlantU32(kThreadHandle, 0x1234);
  EXPECT_EQ(kGetMainThreadHandle(), 0x1234u);
}

TEST_F(EngineMainStartTest, ExitWithErrorExitsWithMinusTwo) {
  // ExitCodeOf gives 0 when no exit is requested, so -2 also proves that the exit was reached.
  EXPECT_EQ(ExitCodeOf([] { kExitGameWithError(); }), -2);
}

struct SleepCalled {
  uint32_t milliseconds;
};
// Throwing is the only way back out of a halt that would otherwise keep the test thread asleep.
[[noreturn]] void ThrowingSleep(uint32_t milliseconds) { throw SleepCalled{milliseconds}; }

TEST_F(EngineMainStartTest, HaltSetsQuitEndsTheLevelAndSleepsForever) {
  // The level end accepts modes 2, 6 and 8 but not 9, so the unload calls below depend on mode 2
  // being set first.
  PlantU8(kMode, 9);
  SetEngineThreadSleep(&ThrowingSleep);
  uint32_t slept = 0;
  try {
    kExitGameAndHalt();
  } catch (const SleepCalled& s) {
    slept = s.milliseconds;
  }
  // Removed before the checks, so no later test inherits a sleep that throws.
  SetEngineThreadSleep(nullptr);
  // 0xFFFFFFFF is the platform's infinite timeout; 0 would mean that the sleep was not reached.
  EXPECT_EQ(slept, 0xFFFFFFFFu);
  EXPECT_EQ(ModesSet(), (std::vector<uint32_t>{2}));
  EXPECT_EQ(CallOrderOf({kSetEngineMode, kUnloadLevel, kUnloadGlobalData, kReleaseScriptVariablePool}),
            (Order{kSetEngineMode, kUnloadLevel, kUnloadGlobalData, kReleaseScriptVariablePool}));
}

}  // namespace
}  // namespace tavo::engine::game::test
