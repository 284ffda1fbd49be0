// The engine state built-ins run from assembled nodes through the image's function table.
//   Engine text table word 0x82C06834 (40-byte records, text at +20); render state block address
//   0x82C42194 (0x5A6E4 bytes; flag word +0x5A6E0); frame time word 0x82C062D4, frame float
//   0x82C062DC, clock 0x82C0628C, language bytes 0x82C07D58/59, state node count 0x82C062F4 and
//   list 0x82C062F8; flag B 0x82839528; selectors 0x82876148, 0x8287614C; floats 0x82005388
//   and 0x82005DBC.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include "render/resources/device_objects_api.h"
#include "render/passes/passes_api.h"
#include "script_builtins_call_fixture.h"

namespace {

using tavo::test::script::BuiltinCallTest;
using tavo::test::script::FloatArg;
using tavo::test::script::IntArg;
using tavo::test::script::kValue;
using tavo::test::script::ObjectArg;
using tavo::test::script::TextArg;

// Guest addresses of the handlers under test. Each is given to CallFunction together with a
// function index, and the index is part of the case: several handlers answer only under their own
// index, so a call under a neighbouring number checks the refusal.
constexpr uint32_t kFlaggedObjectCount = 0x82255730;
constexpr uint32_t kTakeNamedRecordWord = 0x82255798;
constexpr uint32_t kEngineTableText = 0x82256598;
constexpr uint32_t kEffectStateWord = 0x822590B0;
constexpr uint32_t kControlLabel = 0x822564E8;
constexpr uint32_t kRenderFlagsBothSet = 0x82258E68;
constexpr uint32_t kNameIndex = 0x82258868;
constexpr uint32_t kRecordFloat = 0x822572E8;
constexpr uint32_t kFrameTime = 0x82255BB8;
constexpr uint32_t kEngineClock = 0x82257AE8;
constexpr uint32_t kStateNodeList = 0x822587C8;
constexpr uint32_t kTakeFlagB = 0x82255AB8;
constexpr uint32_t kFlagSelectedConstant = 0x82259048;
constexpr uint32_t kRenderContextFlagPair = 0x82258EC0;
constexpr uint32_t kRendererQueries[] = {0x82256650, 0x82256698, 0x822566E0};
constexpr uint32_t kCachedRenderFlagA = 0x82258F18;
constexpr uint32_t kCachedRenderFlagB = 0x82258F68;

constexpr uint32_t kRenderBlock = 0x82A00000;  // 0x5A6E4 bytes, ends at 0x82A5A6E4

class EngineStateTest : public BuiltinCallTest {
 protected:
  // Plants a result no case here expects, word 0xDEAD and type 99, so a handler that leaves the
  // result alone can be told from one that writes 0. Call it before a check that depends on that
  // difference, since the previous answer otherwise stays in place.
  void Preset() {
    PlantU32(kValue, 0xDEAD);
    PlantU32(kValue + 12, 99);
  }
};

TEST_F(EngineStateTest, FlaggedObjectCountOnlyUnderItsIndex) {
  RegisterDouble<uint32_t()>(0x8210EF80, [] { return 12u; });
  Preset();
  EXPECT_EQ(CallFunction(166, kFlaggedObjectCount, {}), AfterArgs(0));
  EXPECT_EQ(ValueWord(0), 12u);
  EXPECT_EQ(ValueType(), 6u);
  Preset();
  // Under a foreign index the handler reports 39 and leaves the result word as it was.
  EXPECT_EQ(CallFunction(167, kFlaggedObjectCount, {}), AfterArgs(0));
  EXPECT_EQ(ValueWord(0), 0xDEADu);
  ASSERT_EQ(errors().size(), 1u);
  EXPECT_EQ(errors()[0], 39);
}

TEST_F(EngineStateTest, NamedRecordWordIsTakenOnce) {
  constexpr uint32_t kRecord = 0x82968000;
  const uint32_t name = PlantText(kConstants, "door");
  RegisterDouble<uint32_t(uint32_t)>(0x821317B0,
                                     [&](uint32_t text) { return text == name ? kRecord : 0u; });
  // The word at +28 is taken, not just read: the first call answers 5 and clears it, so the second
  // call with the same name answers 0.
  PlantU32(kRecord + 28, 5);
  Preset();
  EXPECT_EQ(CallFunction(239, kTakeNamedRecordWord, {TextArg(name)}), AfterArgs(1));
  EXPECT_EQ(ValueWord(0), 5u);
  EXPECT_EQ(ValueType(), 6u);
  EXPECT_EQ(CallFunction(239, kTakeNamedRecordWord, {TextArg(name)}), AfterArgs(1));
  EXPECT_EQ(ValueWord(0), 0u);
  // The word is planted again so that an unwanted take would show. A float argument names no
  // record: it is consumed and answers 0, but the 5 stays.
  PlantU32(kRecord + 28, 5);
  EXPECT_EQ(CallFunction(239, kTakeNamedRecordWord, {FloatArg(1.0f)}), AfterArgs(1));
  EXPECT_EQ(ValueWord(0), 0u);
  EXPECT_EQ(ReadU32(kRecord + 28), 5u);
  // Under index 240 the text argument is not even consumed, the record keeps its 5, and the only
  // error of the whole test is raised.
  EXPECT_EQ(CallFunction(240, kTakeNamedRecordWord, {TextArg(name)}), AfterArgs(0));
  EXPECT_EQ(ReadU32(kRecord + 28), 5u);
  ASSERT_EQ(errors().size(), 1u);
  EXPECT_EQ(errors()[0], 39);
}

TEST_F(EngineStateTest, EngineTableTextInsideGuestMemoryOnly) {
  constexpr uint32_t kTable = 0x82969000;
  PlantU32(0x82C06834, kTable);
  Preset();
  EXPECT_EQ(CallFunction(50, kEngineTableText, {IntArg(0)}), AfterArgs(1));
  EXPECT_EQ(ValueWord(0), kTable + 20);
  EXPECT_EQ(ValueType(), 9u);
  // Record 3 starts at 3 * 40 = 120, and its text lies 20 further on, at kTable + 140.
  EXPECT_EQ(CallFunction(50, kEngineTableText, {IntArg(3)}), AfterArgs(1));
  EXPECT_EQ(ValueWord(0), kTable + 140);
  EXPECT_TRUE(errors().empty());
  // Indexes that reach past the committed image, or wrap, answer no text and are reported.
  for (int32_t n : {0x01000000, -1, 0x7FFFFFFF}) {
    Preset();
    // 0x01000000 * 40 gives 0x28000000, far past the image. For -1 and 0x7FFFFFFF the product
    // modulo 2^32 is -40, so a plain 32-bit sum would land on kTable - 20, or 0x82968FEC, just
    // below the table. A check of the final address alone could therefore accept them; the wrap
    // itself has to be caught.
    EXPECT_EQ(CallFunction(50, kEngineTableText, {IntArg(n)}), AfterArgs(1));
    EXPECT_EQ(ValueWord(0), 0u) << n;
    EXPECT_EQ(ValueType(), 9u);
  }
  EXPECT_EQ(errors().size(), 3u);
}

TEST_F(EngineStateTest, RecordFloatOnlyFromGuestMemory) {
  constexpr uint32_t kRecord = 0x8296A000;
  RegisterDouble<float(uint32_t)>(0x822637C0, [](uint32_t r) {
    return vdk::guest::At<vdk::be_f32>(r + 12);
  });
  PlantFloat(kRecord + 12, 6.5f);
  Preset();
  EXPECT_EQ(CallFunction(50, kRecordFloat, {IntArg(static_cast<int32_t>(kRecord))}), AfterArgs(1));
  EXPECT_EQ(ValueFloat(0), 6.5f);
  EXPECT_EQ(ValueType(), 8u);
  EXPECT_TRUE(errors().empty());
  // Address 0 counts as no record and answers 0.0 without a report, whereas the two bad addresses
  // below answer 0.0 and are reported.
  EXPECT_EQ(CallFunction(50, kRecordFloat, {IntArg(0)}), AfterArgs(1));
  EXPECT_EQ(ValueFloat(0), 0.0f);
  EXPECT_TRUE(errors().empty());
  EXPECT_EQ(CallFunction(50, kRecordFloat, {IntArg(0x10)}), AfterArgs(1));
  EXPECT_EQ(ValueFloat(0), 0.0f);
  // 0xFFFFFFF8 + 12 passes the end of the address space and would come round to 4 in 32 bits.
  EXPECT_EQ(CallFunction(50, kRecordFloat, {IntArg(static_cast<int32_t>(0xFFFFFFF8u))}),
            AfterArgs(1));
  EXPECT_EQ(ValueFloat(0), 0.0f);
  ASSERT_EQ(errors().size(), 2u);
  EXPECT_EQ(errors()[0], 76);
}

// The block ends where the word after its flag word would be: that word is never read.
TEST_F(EngineStateTest, RenderFlagsNeverReadPastTheBlock) {
  // Commits more than the block's 0x5A6E4 bytes, so that the word right behind it exists and can
  // be planted. A read past the block then yields the planted value and does not simply fault.
  Commit(kRenderBlock, 0x5B000);
  PlantU32(0x82C42194, kRenderBlock);
  // Both handlers have to answer 0 in every row. The rows {1, 1} and {3, 3} matter most: there the
  // flag word and the word behind it are both nonzero, so code that combined the two would give
  // itself away.
  const struct {
    uint32_t flags, past;
  } cases[] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {3, 3}};
  for (const auto& c : cases) {
    PlantU32(kRenderBlock + 0x5A6E0, c.flags);
    PlantU32(kRenderBlock + 0x5A6E4, c.past);
    Preset();
    EXPECT_EQ(CallFunction(50, kRenderFlagsBothSet, {}), AfterArgs(0));
    EXPECT_EQ(ValueWord(0), 0u) << c.flags << " " << c.past;
    EXPECT_EQ(ValueType(), 6u);
    Preset();
    EXPECT_EQ(CallFunction(50, kRenderContextFlagPair, {}), AfterArgs(0));
    EXPECT_EQ(ValueWord(0), 0u) << c.flags << " " << c.past;
    EXPECT_EQ(ValueType(), 6u);
  }
  // With no block address planted the answer is still 0, so the handler must test the address
  // before it reads the flag word.
  PlantU32(0x82C42194, 0);
  Preset();
  EXPECT_EQ(CallFunction(50, kRenderFlagsBothSet, {}), AfterArgs(0));
  EXPECT_EQ(ValueWord(0), 0u);
}

TEST_F(EngineStateTest, NameIndexUnderItsIndexOnly) {
  const uint32_t name = PlantText(kConstants, "hero");
  int searched_without_text = 0;
  // The double answers index 0 for the planted name and 255 for other text. It also counts calls
  // made with address 0, which is how a search for a value that is no text would show up.
  RegisterDouble<uint8_t(uint32_t)>(0x822316B8, [&](uint32_t text) {
    searched_without_text += text == 0;
    return text == name ? uint8_t{0} : uint8_t{255};
  });
  Preset();
  // 0 is a real index here, so only the 0xDEAD planted before proves that the handler wrote it.
  EXPECT_EQ(CallFunction(113, kNameIndex, {TextArg(name)}), AfterArgs(1));
  EXPECT_EQ(ValueWord(0), 0u);
  EXPECT_EQ(ValueType(), 6u);
  EXPECT_EQ(CallFunction(113, kNameIndex, {TextArg(kConstants + 0x100)}), AfterArgs(1));
  EXPECT_EQ(ValueWord(0), 255u);
  // A value that is no text is no name of the table; the table's search is not asked.
  Preset();
  EXPECT_EQ(CallFunction(113, kNameIndex, {IntArg(7)}), AfterArgs(1));
  EXPECT_EQ(ValueWord(0), 255u);
  EXPECT_EQ(ValueType(), 6u);
  EXPECT_EQ(searched_without_text, 0);
  Preset();
  // Under index 114 the argument is not consumed and the result stays as planted. Unlike the
  // flagged object count, this refusal reports no error.
  EXPECT_EQ(CallFunction(114, kNameIndex, {TextArg(name)}), AfterArgs(0));
  EXPECT_EQ(ValueWord(0), 0xDEADu);
  EXPECT_TRUE(errors().empty());
}

// The label of a control the script names, asked only of a record of the control table (the
// input block 0x82C8C7A0: count +5820, 28-byte records at +5824); any other address is reported
// and answers no text.
TEST_F(EngineStateTest, ControlLabelOnlyOfATableControl) {
  constexpr uint32_t kControls = 0x82966000;
  PlantU32(0x82C8C7A0 + 5820, 4);
  PlantU32(0x82C8C7A0 + 5824, kControls);
  // Answers the record's address plus one, so the result shows exactly which record reached the
  // engine call.
  RegisterDouble<uint32_t(uint32_t)>(0x82297BF8, [](uint32_t r) { return r == 0 ? 0u : r + 1; });
  Preset();
  // The table holds four records, so number 3, at kControls + 84, is the last valid one.
  EXPECT_EQ(CallFunction(50, kControlLabel, {IntArg(static_cast<int32_t>(kControls + 28 * 3))}),
            AfterArgs(1));
  EXPECT_EQ(ValueWord(0), kControls + 28 * 3 + 1);
  EXPECT_EQ(ValueType(), 9u);
  EXPECT_EQ(CallFunction(50, kControlLabel, {IntArg(0)}), AfterArgs(1));
  EXPECT_EQ(ValueWord(0), 0u);
  EXPECT_TRUE(errors().empty());
  // One address for each way to miss the table: far below it, exactly one past its last record,
  // inside record 0 but not at its start, and elsewhere in the image. A range check without the
  // 28-byte alignment check would let kControls + 2 through.
  for (uint32_t address : {0x10u, kControls + 28 * 4, kControls + 2, 0x82944000u}) {
    Preset();
    EXPECT_EQ(CallFunction(50, kControlLabel, {IntArg(static_cast<int32_t>(address))}),
              AfterArgs(1));
    EXPECT_EQ(ValueWord(0), 0u) << std::hex << address;
    EXPECT_EQ(ValueType(), 9u);
  }
  ASSERT_EQ(errors().size(), 4u);
  for (int e : errors()) EXPECT_EQ(e, 76);
}

TEST_F(EngineStateTest, EffectStateWordAndFrameTime) {
  RegisterDouble<uint32_t()>(0x821A2D08, [] { return 0x8765u; });
  EXPECT_EQ(CallFunction(50, kEffectStateWord, {}), AfterArgs(0));
  EXPECT_EQ(ValueWord(0), 0x8765u);
  EXPECT_EQ(ValueType(), 6u);
  // The frame time word has its top bit set, so it must be converted as unsigned: 0x80000000
  // becomes 2147483648.0, while a signed conversion would give the negative of that. The value is
  // a power of two, so the float holds it exactly.
  PlantU32(0x82C062D4, 0x80000000u);
  EXPECT_EQ(CallFunction(50, kFrameTime, {}), AfterArgs(0));
  EXPECT_EQ(ValueFloat(0), 2147483648.0f);
  EXPECT_EQ(ValueType(), 8u);
}

TEST_F(EngineStateTest, EngineClockDistanceIsUnsigned) {
  // The answer is the larger word minus the smaller, compared as unsigned. In the third row
  // 0xFFFFFFFE - 3 = 0xFFFFFFFB; a signed comparison would see -2 and 3 and answer 5.
  const struct {
    uint32_t clock, a, expected;
  } cases[] = {{100, 105, 5}, {100, 95, 5}, {0xFFFFFFFE, 3, 0xFFFFFFFB}, {7, 7, 0}};
  for (const auto& c : cases) {
    PlantU32(0x82C0628C, c.clock);
    EXPECT_EQ(CallFunction(67, kEngineClock, {IntArg(static_cast<int32_t>(c.a))}), AfterArgs(1));
    EXPECT_EQ(ValueWord(0), c.expected);
    EXPECT_EQ(ValueType(), 7u);
  }
  PlantU32(0x82C0628C, 42);
  // Under index 68 the handler answers the clock itself and leaves the argument unconsumed.
  EXPECT_EQ(CallFunction(68, kEngineClock, {IntArg(5)}), AfterArgs(0));
  EXPECT_EQ(ValueWord(0), 42u);
}

TEST_F(EngineStateTest, StateNodeListIsHeldToItsFourWords) {
  constexpr uint32_t kNode = 0x8296B000;
  constexpr uint32_t kGame = 0x8296C000;
  constexpr uint32_t kProperties = 0x8296C100;
  // The node is reached in two steps: the object's word at +4 leads to its properties, and their
  // word at +12 holds the node that is looked for in the list.
  PlantU32(kGame + 4, kProperties);
  PlantU32(kProperties + 12, kNode);
  LiveObject(0, kGame);
  // Fills the four list words and the two behind them with values that differ from kNode, so a
  // match can come only from a word planted on purpose below.
  for (uint32_t k = 0; k < 6; ++k) PlantU32(0x82C062F8 + 4 * k, 0x11110000 + k);
  PlantU8(0x82C062F4, 2);
  EXPECT_EQ(CallFunction(107, kStateNodeList, {}), AfterArgs(0));
  EXPECT_EQ(ValueWord(0), 2u);
  // Index 108 answers the list's capacity of 4 although the count byte is 2; index 107 answers the
  // count.
  EXPECT_EQ(CallFunction(108, kStateNodeList, {}), AfterArgs(0));
  EXPECT_EQ(ValueWord(0), 4u);
  EXPECT_EQ(CallFunction(109, kStateNodeList, {ObjectArg(kGame)}), AfterArgs(1));
  EXPECT_EQ(ValueWord(0), 0u);
  // This is the list's second word, inside the count of 2, so the node is now found. With the
  // count set to 0 below, the same word no longer matches.
  PlantU32(0x82C062FC, kNode);
  EXPECT_EQ(CallFunction(109, kStateNodeList, {ObjectArg(kGame)}), AfterArgs(1));
  EXPECT_EQ(ValueWord(0), 1u);
  PlantU8(0x82C062F4, 0);
  EXPECT_EQ(CallFunction(109, kStateNodeList, {ObjectArg(kGame)}), AfterArgs(1));
  EXPECT_EQ(ValueWord(0), 0u);
  // A count past the list's four words reads only the four.
  PlantU32(0x82C062FC, 0);
  // The node now stands only in the fifth word. A walk that trusted the count of 200 would find it
  // there and answer 1.
  PlantU32(0x82C062F8 + 16, kNode);
  PlantU8(0x82C062F4, 200);
  EXPECT_EQ(CallFunction(109, kStateNodeList, {ObjectArg(kGame)}), AfterArgs(1));
  EXPECT_EQ(ValueWord(0), 0u);
}

TEST_F(EngineStateTest, FlagBAndSelectedConstants) {
  PlantU32(0x82839528, 9);
  EXPECT_EQ(CallFunction(238, kTakeFlagB, {}), AfterArgs(0));
  EXPECT_EQ(ValueWord(0), 9u);
  // The first call answered 9 and cleared the flag, so asking again gives 0.
  EXPECT_EQ(CallFunction(238, kTakeFlagB, {}), AfterArgs(0));
  EXPECT_EQ(ValueWord(0), 0u);
  PlantU32(0x82839528, 9);
  // Index 237 must not take the flag: the word in memory is still 9 afterwards.
  EXPECT_EQ(CallFunction(237, kTakeFlagB, {}), AfterArgs(0));
  EXPECT_EQ(ValueWord(0), 0u);
  EXPECT_EQ(ReadU32(0x82839528), 9u);
  // The answer is read from these two image floats, so they have to be planted before the calls.
  PlantFloat(0x82005388, 1.0f);
  PlantFloat(0x82005DBC, -1.0f);
  // Exactly one selector is set in each row. For both indexes a set a gives the float at
  // 0x82005DBC, and a set b gives the one at 0x82005388.
  const struct {
    uint32_t index, a, b;
    float expected;
  } cases[] = {{111, 1, 0, -1.0f}, {111, 0, 1, 1.0f}, {112, 0, 1, 1.0f}, {112, 1, 0, -1.0f}};
  for (const auto& c : cases) {
    PlantU32(0x82876148, c.a);
    PlantU32(0x8287614C, c.b);
    EXPECT_EQ(CallFunction(c.index, kFlagSelectedConstant, {}), AfterArgs(0));
    EXPECT_EQ(ValueFloat(0), c.expected);
    EXPECT_EQ(ValueType(), 8u);
  }
  Preset();
  EXPECT_EQ(CallFunction(113, kFlagSelectedConstant, {}), AfterArgs(0));
  EXPECT_EQ(ValueWord(0), 0xDEADu);
}

TEST_F(EngineStateTest, RendererQueriesAnswerOneZeroOne) {
  const uint32_t expected[] = {1, 0, 1};
  for (int k = 0; k < 3; ++k) {
    // Without this the 0 expected from the second query could not be told from a word that was
    // never written.
    Preset();
    EXPECT_EQ(CallFunction(50, kRendererQueries[k], {}), AfterArgs(0));
    EXPECT_EQ(ValueWord(0), expected[k]);
    EXPECT_EQ(ValueType(), 6u);
  }
}

// Asked without a device, the flags answer what the renderer kept: 0 before it read its device.
TEST_F(EngineStateTest, CachedRenderFlagsAnswerTheKeptValues) {
  constexpr uint32_t kDevice = 0x8296F800;
  // These calls have to come before the device is read below, because the first read fixes the
  // values that are answered from then on.
  for (uint32_t address : {kCachedRenderFlagA, kCachedRenderFlagB}) {
    Preset();
    EXPECT_EQ(CallFunction(50, address, {}), AfterArgs(0));
    EXPECT_EQ(ValueWord(0), 0u);
    EXPECT_EQ(ValueType(), 6u);
  }
  // 0x280 is 0x200 and 0x80 together, the combination for which both queries answer 1.
  PlantU32(kDevice + 144, 0x280);
  EXPECT_EQ(tavo::render::resources::ReadCachedFlag(kDevice), 1u);
  EXPECT_EQ(tavo::render::passes::kQueryCachedFlagPair(kDevice), 1u);
  PlantU32(kDevice + 144, 0);  // kept: not read again
  EXPECT_EQ(CallFunction(50, kCachedRenderFlagA, {}), AfterArgs(0));
  EXPECT_EQ(ValueWord(0), 1u);
  EXPECT_EQ(CallFunction(50, kCachedRenderFlagB, {}), AfterArgs(0));
  EXPECT_EQ(ValueWord(0), 1u);
}

TEST_F(EngineStateTest, CachedRenderFlagBNeedsBothBits) {
  constexpr uint32_t kDevice = 0x8296F800;
  // With 0x200 alone the pair answers 0, and that 0 is kept: setting both bits afterwards changes
  // nothing. The test above keeps a 1 for the same query, so kept values must not carry over
  // between tests that run in one process.
  PlantU32(kDevice + 144, 0x200);
  EXPECT_EQ(tavo::render::passes::kQueryCachedFlagPair(kDevice), 0u);
  PlantU32(kDevice + 144, 0x280);
  EXPECT_EQ(tavo::render::passes::kQueryCachedFlagPair(kDevice), 0u);
  // This flag is kept apart from the pair. It is asked here for the first time, so it reads the
  // current 0x280 and answers 1.
  EXPECT_EQ(tavo::render::resources::ReadCachedFlag(kDevice), 1u);
}

}  // namespace
