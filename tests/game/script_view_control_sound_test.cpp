// The sound built-ins through the image's function and condition tables: the category word each
// table index picks, the engine's answers passed on, the entry-name function's number forms and
// bounds, and the queries without an index of their own.
#include <bit>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "script/view_control/view_control_api.h"
#include "script_builtins_call_fixture.h"
#include "sound/api/sound_api.h"

namespace tavo::test::script {
namespace {

namespace vc = ::tavo::script::view_control;

// The addresses lie 16 bytes apart, which leaves room to register kEntryNameHandler + 4 as a
// second address without touching a neighbour.
constexpr uint32_t kSoundEventHandler = 0x8280B000;
constexpr uint32_t kSoundVolumeHandler = 0x8280B010;
constexpr uint32_t kEntryNameHandler = 0x8280B020;
constexpr uint32_t kEventPlayingHandler = 0x8280B030;
constexpr uint32_t kIsPlayingHandler = 0x8280B040;
constexpr uint32_t kLastStartHandler = 0x8280B050;
constexpr uint32_t kEngineFlagHandler = 0x8280B060;

// Word k sits at kCategoryWords + 4 * k, so the ten run from 0x828373E8 to 0x8283740C.
constexpr uint32_t kCategoryWords = 0x828373E8;  // ten words
constexpr uint32_t kLastStartResult = 0x8283755C;
constexpr uint32_t kEngineStateWord = 0x82837554;
constexpr uint32_t kEntryTableBase = 0x82887100;
constexpr uint32_t kEntryTableCount = 0x82887104;
constexpr uint32_t kEntries = 0x82946000;  // 40-byte entries, the name at +32

constexpr uint32_t kPlayStatus = 0x82143618;
constexpr uint32_t kInstanceBusy = 0x82143788;
constexpr uint32_t kParameterByName = 0x82144CA8;
constexpr uint32_t kHandleTarget = 0x82143938;

// The word planted at category word k: its address's low half, so that a wrong pick shows.
constexpr uint32_t CategoryWordValue(uint32_t address) {
  // For example, 0x828373E8 gives 0x5000 + 0x73E8 = 0xC3E8 and the next word gives 0xC3EC.
  return 0x5000 + (address & 0xFFFF);
}

// Stands in for the sound engine: each double writes its arguments to log_ and answers a fixed
// value. Tests compare the whole log, which shows both what the engine was asked and that it was
// asked nothing more.
class SoundBuiltinTest : public BuiltinCallTest {
 protected:
  void SetUp() override {
    BuiltinCallTest::SetUp();
    for (uint32_t k = 0; k < 10; ++k)
      PlantU32(kCategoryWords + 4 * k, CategoryWordValue(kCategoryWords + 4 * k));
    // One handler serves all five indices, so the index of the call is all it has to choose a
    // category word by. Slot 435 stays unplanted until the test that needs it.
    for (uint32_t i = 425; i <= 429; ++i)
      PlantSlot(kFunctionTable, 8, i, kSoundEventHandler);
    for (uint32_t i = 430; i <= 434; ++i)
      PlantSlot(kFunctionTable, 8, i, kSoundVolumeHandler);
    PlantSlot(kFunctionTable, 8, 436, kEntryNameHandler);
    PlantSlot(kConditionTable, 8, 175, kEventPlayingHandler);
    PlantSlot(kConditionTable, 8, 176, kEventPlayingHandler);
    BindRegisteredSlots();
    // These handlers get no slot here. The tests name an index of their own for them, such as 300,
    // 301 or 120.
    RegisterTyped<&vc::FuncIsSoundPlaying>(kIsPlayingHandler);
    RegisterTyped<&vc::FuncLastSoundStartResult>(kLastStartHandler);
    RegisterTyped<&vc::CondSoundEngineFlag>(kEngineFlagHandler);
    RegisterTyped<&vc::FuncSoundEntryName>(kEntryNameHandler + 4);  // under another index

    // A negative answer shows that the result passes through with its sign; it reads back as
    // 0xFFFFFFF9.
    RegisterDouble<int32_t(uint32_t, uint32_t, uint32_t)>(
        kPlayStatus, [this](uint32_t key, uint32_t instance, uint32_t serial) {
          Add("status " + N(key) + " " + N(instance) + " " + N(serial));
          return -7;
        });
    // 0x82837408 is the word index 433 picks, so that index alone meets the missing parameter.
    RegisterDouble<int32_t(uint32_t)>(kParameterByName, [this](uint32_t name) {
      Add("parameter " + N(name));
      return name == CategoryWordValue(0x82837408) ? -1 : 93;
    });
    RegisterDouble<uint32_t(uint32_t)>(kInstanceBusy, [this](uint32_t instance) {
      Add("busy " + N(instance));
      return instance == CategoryWordValue(0x828373EC) ? 1u : 0u;
    });
    // The answer is 0, the same as for a sound without a record, so only the log tells whether the
    // engine was asked.
    RegisterDouble<uint32_t(uint32_t)>(kHandleTarget, [this](uint32_t reference) {
      Add("target " + N(reference));
      return 0u;
    });
  }

  // A condition call of index k without operands; answers its truth word.
  uint32_t Condition(uint32_t k, uint32_t handler) {
    // Planting on every call lets a test use an index that SetUp left out, such as 120 or 177.
    PlantSlot(kConditionTable, 8, k, handler);
    ScriptNodes nodes;
    nodes.Add(kTypeCallCondition, k, 1);
    nodes.Add(kTypeEmpty, 0, 1);
    PlantScript(kNodes, nodes);
    Evaluate(kNodes);
    EXPECT_EQ(ValueType(), 6u);
    return ValueWord(0);
  }

  // The name word of entry i is at kEntries + 40 * i + 32. With a count of 3 the names are
  // 0x82947000, 0x82947100 and 0x82947200.
  void PlantEntries(uint32_t count) {
    PlantU32(kEntryTableBase, kEntries);
    PlantU32(kEntryTableCount, count);
    for (uint32_t i = 0; i < count; ++i)
      PlantU32(kEntries + 40 * i + 32, 0x82947000 + 0x100 * i);  // name i + 1
  }
};

TEST_F(SoundBuiltinTest, EventsPlayUnderTheWordOfTheirIndex) {
  // The words do not follow the indices in order: 429 takes the third word, while 427 and 428 take
  // the fourth and fifth. Computing base + 4 * (index - 425) would be wrong from 427 on.
  const struct {
    uint32_t index;
    uint32_t word;
  } cases[] = {{425, 0x828373E8}, {426, 0x828373EC}, {427, 0x828373F4},
               {428, 0x828373F8}, {429, 0x828373F0}};
  for (const auto& c : cases) {
    log_.clear();
    EXPECT_EQ(CallFunction(c.index, kSoundEventHandler, {IntArg(12)}), AfterArgs(1));
    EXPECT_EQ(ValueWord(0), static_cast<uint32_t>(-7)) << c.index;
    EXPECT_EQ(ValueType(), 6u);
    // The owner goes in as the key, the category word as the instance and the script's argument as
    // the serial.
    EXPECT_EQ(log_, (CallLog{"status " + N(kOwner) + " " + N(CategoryWordValue(c.word)) + " 12"}))
        << c.index;
  }
}

TEST_F(SoundBuiltinTest, VolumesReadTheParameterOfTheirIndex) {
  // 430 and 431 are crossed, the first taking the higher address; from 432 on the words rise with
  // the index.
  const struct {
    uint32_t index;
    uint32_t word;
    int32_t level;
  } cases[] = {{430, 0x82837400, 93},
               {431, 0x828373FC, 93},
               {432, 0x82837404, 93},
               {433, 0x82837408, -1},  // a missing parameter
               {434, 0x8283740C, 93}};
  for (const auto& c : cases) {
    log_.clear();
    EXPECT_EQ(CallFunction(c.index, kSoundVolumeHandler, {}), AfterArgs(0));
    EXPECT_EQ(static_cast<int32_t>(ValueWord(0)), c.level) << c.index;
    EXPECT_EQ(ValueType(), 6u);
    EXPECT_EQ(log_, (CallLog{"parameter " + N(CategoryWordValue(c.word))})) << c.index;
  }
}

TEST_F(SoundBuiltinTest, AnIndexWithoutAWordAnswersMinusOneWithoutAskingTheEngine) {
  PlantSlot(kFunctionTable, 8, 435, kSoundEventHandler);
  // The argument is still consumed, so the script goes on at the right node even though no word
  // was found.
  EXPECT_EQ(CallFunction(435, kSoundEventHandler, {IntArg(3)}), AfterArgs(1));
  EXPECT_EQ(ValueWord(0), 0xFFFFFFFFu);
  EXPECT_EQ(CallFunction(437, kSoundVolumeHandler, {}), AfterArgs(0));
  EXPECT_EQ(ValueWord(0), 0xFFFFFFFFu);
  // The parameter double can answer -1 too, so the value alone would not prove that the engine was
  // left out.
  EXPECT_TRUE(log_.empty());
}

TEST_F(SoundBuiltinTest, EventPlayingConditionsAskTheirInstance) {
  // The higher index has the lower word: 176 asks about the instance event 426 plays under, 175
  // about that of 427.
  EXPECT_EQ(Condition(176, kEventPlayingHandler), 1u);
  EXPECT_EQ(Condition(175, kEventPlayingHandler), 0u);
  EXPECT_EQ(log_, (CallLog{"busy " + N(CategoryWordValue(0x828373EC)),
                           "busy " + N(CategoryWordValue(0x828373F4))}));
  log_.clear();
  // 175 also answers 0, but after a query; here the empty log marks the difference.
  EXPECT_EQ(Condition(177, kEventPlayingHandler), 0u);
  EXPECT_TRUE(log_.empty());
}

TEST_F(SoundBuiltinTest, EngineWordsAndLastStart) {
  PlantU32(kLastStartResult, 0xFFFFFFFE);
  EXPECT_EQ(CallFunction(300, kLastStartHandler, {}), AfterArgs(0));
  EXPECT_EQ(ValueWord(0), 0xFFFFFFFEu);
  EXPECT_EQ(ValueType(), 6u);
  PlantU32(kEngineStateWord, 0x40);
  // Through the evaluator any nonzero word reads as 1, which hides the 0x40 that the direct call
  // below brings out.
  EXPECT_EQ(Condition(120, kEngineFlagHandler), 1u);
  // The handler stores the word itself as its truth word.
  PlantU32(kScratch, 0);
  EXPECT_EQ(vc::CondSoundEngineFlag(kOwner, AfterArgs(0), kScratch), AfterArgs(0));
  EXPECT_EQ(ReadU32(kScratch), 0x40u);
  PlantU32(kEngineStateWord, 0);
  EXPECT_EQ(Condition(120, kEngineFlagHandler), 0u);
}

TEST_F(SoundBuiltinTest, EntryNamesByNumber) {
  PlantEntries(3);
  // Numbers count from 1, and the last entry is included. A hit answers type 9; a miss hands back
  // the argument with its own type and bits, so 0.5 stays 0.5 although it truncates to 0.
  const struct {
    ArgNode arg;
    uint32_t word;
    uint32_t type;
  } cases[] = {
      {IntArg(1), 0x82947000, 9},
      {IntArg(3), 0x82947200, 9},
      {FloatArg(2.9f), 0x82947100, 9},  // truncated to 2
      {IntArg(0), 0, 6},                // the argument itself
      {IntArg(4), 4, 6},
      {IntArg(-5), static_cast<uint32_t>(-5), 6},
      {FloatArg(0.5f), std::bit_cast<uint32_t>(0.5f), 8},
      {FloatArg(std::bit_cast<float>(0x7FC00000u)), 0x7FC00000, 8},  // NaN: most negative
      {IntArg(static_cast<int32_t>(0x80000000)), 0x80000000, 6},      // n - 1 does not wrap
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CallFunction(436, kEntryNameHandler, {c.arg}), AfterArgs(1));
    EXPECT_EQ(ValueWord(0), c.word) << c.arg.payload;
    EXPECT_EQ(ValueType(), c.type) << c.arg.payload;
  }
  // A number out of range is an ordinary answer, not a script error.
  EXPECT_TRUE(errors().empty());
}

TEST_F(SoundBuiltinTest, EntryNameOfAnUnreadableEntryKeepsTheArgument) {
  // The huge count lets number 2 pass the bounds check, so the read of its name at 0x10000048 is
  // what fails.
  PlantU32(kEntryTableBase, 0x10000000);  // no memory there
  PlantU32(kEntryTableCount, 0x7FFFFFFF);
  EXPECT_EQ(CallFunction(436, kEntryNameHandler, {IntArg(2)}), AfterArgs(1));
  EXPECT_EQ(ValueWord(0), 2u);
  EXPECT_EQ(ValueType(), 6u);
}

TEST_F(SoundBuiltinTest, EntryNameUnderAnotherIndexReportsAndSkipsNothing) {
  PlantEntries(3);
  // The function answers to index 436 only. Under 437 it reports error 39 and leaves its argument
  // unconsumed, hence AfterArgs(0).
  EXPECT_EQ(CallFunction(437, kEntryNameHandler + 4, {IntArg(1)}), AfterArgs(0));
  EXPECT_EQ(errors(), (std::vector<uint16_t>{39}));
}

TEST_F(SoundBuiltinTest, IsSoundPlayingAnswersTheLowByteOfTheEngine) {
  // No record (-1 and 0) is not playing without a look at its target.
  for (const int32_t event : {-1, 0}) {
    EXPECT_EQ(CallFunction(301, kIsPlayingHandler, {IntArg(event)}), AfterArgs(1));
    EXPECT_EQ(ValueWord(0), 0u);
    EXPECT_EQ(ValueType(), 6u);
  }
  EXPECT_TRUE(log_.empty());
  // A record's target is its reference at +48.
  EXPECT_EQ(CallFunction(301, kIsPlayingHandler, {IntArg(static_cast<int32_t>(0x82948000u))}), AfterArgs(1));
  EXPECT_EQ(ValueWord(0), 0u);
  // The engine gets the address of the reference, 0x82948000 + 48, not the word stored there.
  EXPECT_EQ(log_, (CallLog{"target " + N(0x82948030)}));
}

TEST_F(SoundBuiltinTest, IsSoundPlayingOfAnUnreadableRecordAsksNothing) {
  // A script word naming no memory: the engine is not handed the address of its target word.
  EXPECT_EQ(CallFunction(301, kIsPlayingHandler, {IntArg(0x10000000)}), AfterArgs(1));
  EXPECT_EQ(ValueWord(0), 0u);
  EXPECT_EQ(ValueType(), 6u);
  EXPECT_TRUE(log_.empty());
}

}  // namespace
}  // namespace tavo::test::script
