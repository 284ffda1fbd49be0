// Level flow, game progress and view set-up procedures run from assembled nodes
// through the image's procedure table, with doubles for the engine, the object
// layer and the front end.
//   A game object's +4 is its state record, whose +12 is the object's handle.
//   Image flag byte 0x82839516. Procedure status 0x82B3CB2A.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "script_builtins_call_fixture.h"

namespace {

using tavo::test::script::ArgNode;
using tavo::test::script::BuiltinCallTest;
using tavo::test::script::FloatArg;
using tavo::test::script::IntArg;
using tavo::test::script::ObjectArg;
using Calls = std::vector<std::vector<uint32_t>>;

// One handler serves several procedure indexes, so each call in the tests gives both the index and
// the handler address, and the index alone picks the operation.
constexpr uint32_t kQuitGame = 0x8223C1D0;
constexpr uint32_t kRestartLevel = 0x8223BD38;
constexpr uint32_t kProgress = 0x8223B980;
constexpr uint32_t kViewSetup = 0x8223D270;

// Routines the handlers are expected to call. SetUp puts a logging double at each address, so a
// test checks the arguments passed and not their effects.
constexpr uint32_t kSetEngineMode = 0x82101C18;
constexpr uint32_t kReloadFromObjects = 0x82127620;
constexpr uint32_t kRecordProgressScore = 0x82104A18;
constexpr uint32_t kSetProgressCount = 0x82104AA8;
constexpr uint32_t kSetCurrentWorld = 0x82104D88;
constexpr uint32_t kSetUnlockedGridCells = 0x82104DE8;
constexpr uint32_t kSetUnlockedListItems = 0x82104DD8;
constexpr uint32_t kSetScriptProgressFlag = 0x821048B0;
constexpr uint32_t kConfigurePlayerView = 0x82110270;
constexpr uint32_t kSetPlayerViewScale = 0x821103F8;

// Procedure 855 is checked through this byte, because it writes here and reaches none of the
// doubles.
constexpr uint32_t kImageFlagByte = 0x82839516;
constexpr uint32_t kStatusByte = 0x82B3CB2A;

// All doubles append to one list, so a single comparison checks arguments, call order and the
// absence of extra calls. Most rows start with a tag; the two view doubles write none and are told
// apart by length, eleven words against three.
class LevelViewTest : public BuiltinCallTest {
protected:
  void SetUp() override {
    BuiltinCallTest::SetUp();
    RegisterDouble<void(uint8_t)>(kSetEngineMode, [this](uint8_t m) {
      Log({1, m});
    });
    RegisterDouble<void(uint32_t, uint32_t)>(kReloadFromObjects,
                                             [this](uint32_t a, uint32_t b) {
                                               Log({2, a, b});
                                             });
    // The progress doubles use the expected procedure index as their tag, so the row {850, 3, 120}
    // means that procedure 850 passed 3 and 120.
    RegisterDouble<void(uint32_t, uint32_t)>(kRecordProgressScore,
                                             [this](uint32_t w, uint32_t v) {
                                               Log({850, w, v});
                                             });
    RegisterDouble<void(uint32_t, uint32_t)>(kSetProgressCount,
                                             [this](uint32_t w, uint32_t v) {
                                               Log({851, w, v});
                                             });
    RegisterDouble<void(uint32_t)>(kSetCurrentWorld, [this](uint32_t w) {
      Log({852, w});
    });
    RegisterDouble<void(uint32_t)>(kSetUnlockedGridCells, [this](uint32_t v) {
      Log({853, v});
    });
    RegisterDouble<void(uint32_t)>(kSetUnlockedListItems, [this](uint32_t v) {
      Log({854, v});
    });
    RegisterDouble<void(uint32_t)>(kSetScriptProgressFlag, [this](uint32_t v) {
      Log({856, v});
    });
    // Rows hold unsigned words, so signed values are cast: a -5 that got through unlimited would
    // show as 0xFFFFFFFB.
    RegisterDouble<void(uint32_t, uint32_t, uint32_t, int32_t, int32_t, int32_t,
                        int32_t, int32_t, int32_t, int32_t, int32_t)>(
        kConfigurePlayerView,
        [this](uint32_t slot, uint32_t selector, uint32_t mode, int32_t v1,
               int32_t v2, int32_t v3, int32_t v4, int32_t v5, int32_t v6,
               int32_t v7, int32_t v8) {
          Log({slot, selector, mode, static_cast<uint32_t>(v1),
               static_cast<uint32_t>(v2), static_cast<uint32_t>(v3),
               static_cast<uint32_t>(v4), static_cast<uint32_t>(v5),
               static_cast<uint32_t>(v6), static_cast<uint32_t>(v7),
               static_cast<uint32_t>(v8)});
        });
    // The scale is logged as its bit pattern, which makes the comparison exact.
    RegisterDouble<void(uint32_t, uint32_t, float)>(
        kSetPlayerViewScale,
        [this](uint32_t slot, uint32_t selector, float zoom) {
          Log({slot, selector, std::bit_cast<uint32_t>(zoom)});
        });
  }
  void Log(std::vector<uint32_t> call) { calls_.push_back(std::move(call)); }
  Calls calls_;
};

TEST_F(LevelViewTest, QuitGameSetsModeTwoAndStopsTheScript) {
  EXPECT_EQ(CallProcedure(117, kQuitGame, {}), AfterArgs(0));
  EXPECT_EQ(calls_, (Calls{{1, 2}}));
  EXPECT_EQ(ValueWord(0), 3u); // the call node's status
  EXPECT_EQ(ValueType(), 20u);
  // Without this the row from 117 would still be in the list and the empty check below would fail.
  calls_.clear();
  // Index 116 does nothing: the argument is not even evaluated, so the next node is still the one
  // after zero arguments, and the status word is 0, not 3.
  EXPECT_EQ(CallProcedure(116, kQuitGame, {IntArg(1)}), AfterArgs(0));
  EXPECT_TRUE(calls_.empty());
  EXPECT_EQ(ValueWord(0), 0u);
}

TEST_F(LevelViewTest, RestartLevelPassesTheObjectsHandles) {
  constexpr uint32_t kGameA = 0x82960000, kGameB = 0x82961000;
  // The handler has to follow object 0x82960000 to its record at 0x82960100 and from there to the
  // handle 0x8296A000, which is the word the double must receive.
  PlantU32(kGameA + 4, kGameA + 0x100);
  PlantU32(kGameA + 0x100 + 12, 0x8296A000);
  PlantU32(0x8296A000 + 4, kGameA);  // the handle names its object again
  LiveObject(0x8296A000, kGameA);
  PlantU32(kGameB + 4, kGameB + 0x100);
  PlantU32(kGameB + 0x100 + 12, 0x8296B000);
  PlantU32(0x8296B000 + 4, kGameB);
  LiveObject(0x8296B000, kGameB);
  EXPECT_EQ(
      CallProcedure(108, kRestartLevel, {ObjectArg(kGameA), ObjectArg(kGameB)}),
      AfterArgs(2));
  // A null object does not cancel the call; its handle is passed as 0.
  EXPECT_EQ(
      CallProcedure(108, kRestartLevel, {ObjectArg(0), ObjectArg(kGameB)}),
      AfterArgs(2));
  // Index 107 evaluates both arguments but calls nothing, so only two rows are expected below.
  EXPECT_EQ(
      CallProcedure(107, kRestartLevel, {ObjectArg(kGameA), ObjectArg(kGameB)}),
      AfterArgs(2));
  EXPECT_EQ(calls_, (Calls{{2, 0x8296A000, 0x8296B000}, {2, 0, 0x8296B000}}));
}

TEST_F(LevelViewTest, ProgressProceduresForwardWordsWhateverTheirType) {
  // Starting from 0 proves that the 0x34 read at the end was written by procedure 855.
  PlantU8(kImageFlagByte, 0);
  struct Case {
    uint32_t index;
    std::vector<ArgNode> args;
  };
  // The indexes 849 and 857 lie just outside the served range: their argument is consumed, yet
  // they leave no row. The float given to 851 must arrive as the raw word 0x3F800000, without
  // conversion to 1.
  const std::vector<Case> cases = {
      {850, {IntArg(3), IntArg(120)}},
      {851, {IntArg(2), FloatArg(1.0f)}},
      {852, {IntArg(4)}},
      {853, {IntArg(0x1FF)}},
      {854, {IntArg(1)}},
      {855, {IntArg(0x1234)}},
      {856, {IntArg(-1)}},
      {849, {IntArg(5)}},
      {857, {IntArg(6)}},
  };
  for (const Case &c : cases) {
    const uint32_t next =
        c.args.size() == 2
            ? CallProcedure(c.index, kProgress, {c.args[0], c.args[1]})
            : CallProcedure(c.index, kProgress, {c.args[0]});
    EXPECT_EQ(next, AfterArgs(static_cast<uint32_t>(c.args.size()))) << c.index;
  }
  EXPECT_EQ(calls_, (Calls{{850, 3, 120},
                           {851, 2, std::bit_cast<uint32_t>(1.0f)},
                           {852, 4},
                           {853, 0x1FF},
                           {854, 1},
                           {856, 0xFFFFFFFF}}));
  // Only the low byte of 0x1234 is stored.
  EXPECT_EQ(ReadU8(kImageFlagByte), 0x34u);
}

// Every row starts with slot 0, then the selector from the first argument. In the long rows the
// mode and eight values follow, and values a mode does not use are 0.
TEST_F(LevelViewTest, ViewSetupCallsByMode) {
  // Both values are limited to 0..100, so -5 becomes 0 and 150 becomes 100.
  EXPECT_EQ(
      CallProcedure(344, kViewSetup, {IntArg(1), IntArg(-5), IntArg(150)}),
      AfterArgs(3));
  EXPECT_EQ(
      CallProcedure(345, kViewSetup,
                    {IntArg(2), IntArg(1), IntArg(2), IntArg(3), IntArg(4)}),
      AfterArgs(5));
  // Index 346 multiplies by ten: 64 and 48 arrive as 640 and 480. Index 348 below uses the same
  // mode 3 but passes its values unscaled.
  EXPECT_EQ(CallProcedure(346, kViewSetup, {IntArg(1), IntArg(64), IntArg(48)}),
            AfterArgs(3));
  // The float is not converted before the multiplication: its word 0x3F800000 times ten wraps in
  // 32 bits to 0x7B000000.
  EXPECT_EQ(
      CallProcedure(347, kViewSetup, {IntArg(1), IntArg(50), FloatArg(1.0f)}),
      AfterArgs(3));
  EXPECT_EQ(
      CallProcedure(348, kViewSetup, {IntArg(0), IntArg(640), IntArg(480)}),
      AfterArgs(3));
  // Here the argument type does matter: the integer 2 is converted to 2.0f, while the float 0.5f
  // in the next call passes unchanged.
  EXPECT_EQ(CallProcedure(349, kViewSetup, {IntArg(1), IntArg(2)}),
            AfterArgs(2));
  EXPECT_EQ(CallProcedure(349, kViewSetup, {IntArg(1), FloatArg(0.5f)}),
            AfterArgs(2));
  // Indexes 343 and 350 evaluate just the selector, so the next node is the second argument
  // although two were given.
  EXPECT_EQ(CallProcedure(343, kViewSetup, {IntArg(1), IntArg(2)}),
            AfterArgs(1));
  EXPECT_EQ(CallProcedure(350, kViewSetup, {IntArg(1), IntArg(2)}),
            AfterArgs(1));
  const uint32_t float_word = std::bit_cast<uint32_t>(1.0f);
  EXPECT_EQ(calls_, (Calls{{0, 1, 1, 0, 100, 0, 0, 0, 0, 0, 0},
                           {0, 2, 2, 0, 0, 1, 2, 3, 4, 0, 0},
                           {0, 1, 3, 0, 0, 0, 0, 0, 0, 640, 480},
                           {0, 1, 4, 0, 0, 0, 0, 0, 0, 500, float_word * 10},
                           {0, 0, 3, 0, 0, 0, 0, 0, 0, 640, 480},
                           {0, 1, std::bit_cast<uint32_t>(2.0f)},
                           {0, 1, std::bit_cast<uint32_t>(0.5f)}}));
}

} // namespace
