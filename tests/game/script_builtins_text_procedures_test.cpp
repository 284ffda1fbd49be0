// Text procedures run from assembled nodes through the image's procedure table:
// template formatting, character edits, numbers to text and the font colour;
// and the room of every text they write: the destination's own length and its
// zero (the template's result is built in 200 bytes with the zero); a cut is
// script error 92.
//   Image texts: placeholder 0x82014ED4, integer format 0x8200922C, float
//   format 0x8200ED44, decimals format 0x82014EE4; colour factor 0x820104D4;
//   language byte 0x82C07D58, language table word 0x82C06834 (40-byte entries).

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "script_builtins_call_fixture.h"

namespace {

using tavo::test::script::ArgNode;
using tavo::test::script::BuiltinCallTest;
using tavo::test::script::FloatArg;
using tavo::test::script::IntArg;
using tavo::test::script::kTypeCallFunction;
using tavo::test::script::TextArg;
using tavo::test::script::VectorArg;

constexpr uint32_t kFormatText = 0x8223C948;
constexpr uint32_t kTextEdit = 0x8223CB60;
constexpr uint32_t kIntegerToText = 0x8223CCE0;
constexpr uint32_t kFloatToText = 0x8223CD58;
constexpr uint32_t kSetTextColour = 0x8223C870;
constexpr uint32_t kSetFontColour = 0x82223620;
constexpr uint32_t kEmptyDiagnostic = 0x82102340;

constexpr uint32_t kPlaceholder = 0x82014ED4;
constexpr uint32_t kIntegerFormat = 0x8200922C;
constexpr uint32_t kFloatFormat = 0x8200ED44;
constexpr uint32_t kDecimalsFormat = 0x82014EE4;
constexpr uint32_t kColourFactor = 0x820104D4;
constexpr uint32_t kLanguageByte = 0x82C07D58;
constexpr uint32_t kLanguageTableWord = 0x82C06834;

constexpr uint16_t kErrorTextDoesNotFit = 92;
constexpr uint32_t kCounterIndex = 5;

class TextProceduresTest : public BuiltinCallTest {
 protected:
  static constexpr uint32_t kDestination = 0x82946000;
  static constexpr uint32_t kTemplate = 0x82947000;
  static constexpr uint32_t kOtherText = 0x82948000;

  void SetUp() override {
    BuiltinCallTest::SetUp();
    PlantString(kPlaceholder, "##");
    PlantString(kIntegerFormat, "%d");
    PlantString(kFloatFormat, "%.2f");
    PlantString(kDecimalsFormat, "%%.%df");
    PlantFloat(kColourFactor, 0.5f);
    PlantFunction(kCounterIndex, [this](uint32_t, uint32_t first, uint32_t result) {
      ++counted_calls_;
      PlantValue(result, 'Z', 6);
      return first;
    });
    // A destination with a marker after it.
    PlantBytes(kDestination, std::vector<uint8_t>(512, 0xEE));
    PlantScriptText(kDestination, "old text");
  }
  // A destination of the given length (its room is that and the zero).
  void PlantDestination(size_t length) { PlantScriptText(kDestination, std::string(length, '-')); }

  std::string Destination() const { return ReadString(kDestination, 512); }
  uint32_t Format(uint32_t index, std::string_view pattern, std::initializer_list<ArgNode> values) {
    PlantString(kTemplate, pattern);
    std::vector<ArgNode> args = {TextArg(kDestination), TextArg(kTemplate)};
    args.insert(args.end(), values.begin(), values.end());
    return CallWith(index, kFormatText, args);
  }
  uint32_t CallWith(uint32_t index, uint32_t handler, const std::vector<ArgNode>& args) {
    switch (args.size()) {
      case 2:
        return CallProcedure(index, handler, {args[0], args[1]});
      case 3:
        return CallProcedure(index, handler, {args[0], args[1], args[2]});
      default:
        return CallProcedure(index, handler, {args[0], args[1], args[2], args[3]});
    }
  }
  static ArgNode CountingCall() { return {kTypeCallFunction, kCounterIndex}; }

  int counted_calls_ = 0;
};

// ---- Template formatting
// -------------------------------------------------------------------------

TEST_F(TextProceduresTest, OneValueReplacesTheFirstPlaceholderAndDropsTheRest) {
  EXPECT_EQ(Format(265, "Score ## points", {IntArg(42)}), AfterArgs(3));
  EXPECT_EQ(Destination(), "Score 42");
  EXPECT_TRUE(errors().empty());
}

TEST_F(TextProceduresTest, TwoValuesOfEachKindFillTwoPlaceholders) {
  const uint32_t words = PlantVector(kConstants, 1.0f, 2.0f, 3.0f);
  PlantString(kOtherText, "Bob");
  struct Case {
    ArgNode first, second;
    const char* expected;
  };
  const Case cases[] = {
      {IntArg(1), FloatArg(2.5f), "a1b2.50"},
      {TextArg(kOtherText), IntArg(-7), "aBobb-7"},
      {VectorArg(words), IntArg(3), "ab3"},  // a vector consumes its placeholder, prints nothing
  };
  for (const Case& c : cases) {
    PlantDestination(16);
    EXPECT_EQ(Format(266, "a##b##c", {c.first, c.second}), AfterArgs(4));
    EXPECT_EQ(Destination(), c.expected);
  }
  EXPECT_TRUE(errors().empty());
}

TEST_F(TextProceduresTest, AnotherIndexWritesTheEmptyText) {
  EXPECT_EQ(Format(264, "a##b", {}), AfterArgs(2));
  EXPECT_EQ(Destination(), "");
}

TEST_F(TextProceduresTest, ATemplateWithoutAPlaceholderIsCopiedWholeAndTheValuesFollow) {
  EXPECT_EQ(Format(266, "abc", {IntArg(1), IntArg(2)}), AfterArgs(4));
  EXPECT_EQ(Destination(), "abc12");
}

TEST_F(TextProceduresTest, AResultPastTheResultBufferIsCutThereAndReportedOnce) {
  // A destination of 250 characters: the 200-byte result buffer is what cuts.
  PlantDestination(250);
  const std::string long_pattern(300, 'x');
  EXPECT_EQ(Format(265, long_pattern + "##", {IntArg(5)}), AfterArgs(3));
  EXPECT_EQ(Destination(), std::string(199, 'x'));
  EXPECT_EQ(ReadString(kDestination + 200, 64), std::string(50, '-'));
  EXPECT_EQ(ReadU8(kDestination + 250), 0u);
  EXPECT_EQ(errors(), (std::vector<uint16_t>{kErrorTextDoesNotFit}));
}

TEST_F(TextProceduresTest, ADestinationThatIsNoTextIsWrittenNowhere) {
  PlantString(kTemplate, "a##");
  EXPECT_EQ(CallProcedure(265, kFormatText, {IntArg(0), TextArg(kTemplate), IntArg(4)}),
            AfterArgs(3));
  EXPECT_TRUE(errors().empty());
}

// ---- Character edits
// -------------------------------------------------------------------------------

struct EditCase {
  const char* name;
  uint32_t index;
  int32_t position;
  bool with_character;
  const char* expected;
  uint32_t returned_after;  // arguments before the returned node (3: the node
                            // after the call)
  int character_calls;
  bool reported;  // script error 92
};

class TextEditTest : public TextProceduresTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(TextEditTest, EditsOneCharacterOrNothing) {
  const EditCase& c = GetParam();
  PlantScriptText(kDestination, "abc");
  uint32_t next = 0;
  if (c.with_character) {
    next = CallProcedure(c.index, kTextEdit,
                         {TextArg(kDestination), IntArg(c.position), CountingCall()});
  } else {
    next = CallProcedure(c.index, kTextEdit, {TextArg(kDestination), IntArg(c.position)});
  }
  EXPECT_EQ(Destination(), c.expected);
  EXPECT_EQ(next, AfterArgs(c.returned_after));
  EXPECT_EQ(counted_calls_, c.character_calls);
  EXPECT_EQ(errors(),
            c.reported ? std::vector<uint16_t>{kErrorTextDoesNotFit} : std::vector<uint16_t>{});
}

INSTANTIATE_TEST_SUITE_P(
    Edits, TextEditTest,
    // "abc" and its zero fill their word: an insert at a position in range
    // is refused and reported, its character not evaluated.
    ::testing::Values(EditCase{"InsertFirstIsRefused", 267, 0, true, "abc", 3, 0, true},
                      EditCase{"InsertAtEndIsRefused", 267, 3, true, "abc", 3, 0, true},
                      EditCase{"InsertPastEnd", 267, 4, true, "abc", 3, 0, false},
                      EditCase{"InsertNegative", 267, -1, true, "abc", 3, 0, false},
                      EditCase{"Replace", 268, 1, true, "aZc", 3, 1, false},
                      EditCase{"ReplaceAtTheZero", 268, 3, true, "abc", 3, 0, false},
                      EditCase{"DeleteLast", 269, 2, false, "ab", 2, 0, false},
                      EditCase{"DeleteFirst", 269, 0, false, "bc", 2, 0, false},
                      EditCase{"DeleteAtEnd", 269, 3, false, "abc", 2, 0, false},
                      EditCase{"UnservedIndex", 271, 1, false, "abc", 2, 0, false}),
    [](const ::testing::TestParamInfo<EditCase>& param) { return std::string(param.param.name); });

TEST_F(TextProceduresTest, EditsOfNoTextChangeNothing) {
  EXPECT_EQ(CallProcedure(268, kTextEdit, {IntArg(0), IntArg(0), CountingCall()}), AfterArgs(3));
  EXPECT_EQ(CallProcedure(269, kTextEdit, {IntArg(0), IntArg(0)}), AfterArgs(2));
  EXPECT_EQ(counted_calls_, 0);
}

TEST_F(TextProceduresTest, TheEmptyTextProcedureEvaluatesOneArgumentAndCallsTheDiagnostic) {
  PlantU8(kLanguageByte, 3);
  PlantU32(kLanguageTableWord, 0x82949000);
  std::vector<std::vector<uint32_t>> calls;
  RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
      kEmptyDiagnostic, [&calls](uint32_t a, uint32_t b, uint32_t entry) {
        calls.push_back({a, b, entry});
      });
  EXPECT_EQ(CallProcedure(270, kTextEdit, {CountingCall(), IntArg(1)}), AfterArgs(1));
  EXPECT_EQ(counted_calls_, 1);
  EXPECT_EQ(calls, (std::vector<std::vector<uint32_t>>{{0x820052F4, 0x82014ED8, 0x82949078}}));
}

// ---- Numbers to text and the font colour
// ---------------------------------------------------------

TEST_F(TextProceduresTest, IntegersAndFloatsAreWrittenAsText) {
  struct Case {
    uint32_t handler;
    std::vector<ArgNode> args;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {kIntegerToText, {TextArg(kDestination), IntArg(-12)}, "-12"},
      {kIntegerToText, {TextArg(kDestination), FloatArg(3.99f)}, "3"},
      {kFloatToText, {TextArg(kDestination), FloatArg(2.5f), IntArg(3)}, "2.500"},
      {kFloatToText, {TextArg(kDestination), IntArg(7), FloatArg(1.9f)}, "7.0"},
  };
  for (const Case& c : cases) {
    PlantDestination(16);
    EXPECT_EQ(CallWith(300, c.handler, c.args), AfterArgs(static_cast<uint32_t>(c.args.size())));
    EXPECT_EQ(Destination(), c.expected);
  }
  EXPECT_TRUE(errors().empty());
}

TEST_F(TextProceduresTest, AFloatTextPastThePrintBufferIsCutThereAndReportedOnce) {
  // A destination of 250 characters: the 200-byte print buffer is what cuts.
  PlantDestination(250);
  EXPECT_EQ(CallWith(300, kFloatToText, {TextArg(kDestination), FloatArg(1.0f), IntArg(400)}),
            AfterArgs(3));
  EXPECT_EQ(Destination(), "1." + std::string(197, '0'));
  EXPECT_EQ(ReadString(kDestination + 200, 64), std::string(50, '-'));
  EXPECT_EQ(errors(), (std::vector<uint16_t>{kErrorTextDoesNotFit}));
}

// ---- Destinations of exactly their text and its zero
// ----------------------------------------------

// Each writer against a text block of the compiled script's form (its
// characters, its zero, then the sentinel word): a result that fits is
// written whole; a longer one is cut at the block's zero and reported once,
// and the sentinel survives.
struct BlockCase {
  const char* name;
  uint32_t index;
  uint32_t handler;
  const char* destination;
  std::string_view pattern;  // the template, for the template procedure
  std::vector<ArgNode> values;
  const char* expected;
  bool reported;
};

class TextBlockTest : public TextProceduresTest, public ::testing::WithParamInterface<BlockCase> {};

TEST_P(TextBlockTest, WritesWithinTheBlock) {
  const BlockCase& c = GetParam();
  const uint32_t sentinel = PlantTextBlock(kDestination, c.destination);
  std::vector<ArgNode> args = {TextArg(kDestination)};
  if (c.handler == kFormatText) {
    PlantString(kTemplate, c.pattern);
    args.push_back(TextArg(kTemplate));
  }
  args.insert(args.end(), c.values.begin(), c.values.end());
  EXPECT_EQ(CallWith(c.index, c.handler, args), AfterArgs(static_cast<uint32_t>(args.size())));
  EXPECT_EQ(Destination(), c.expected);
  EXPECT_EQ(ReadU32(sentinel), kTextSentinel);
  EXPECT_EQ(errors(),
            c.reported ? std::vector<uint16_t>{kErrorTextDoesNotFit} : std::vector<uint16_t>{});
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, TextBlockTest,
    ::testing::Values(
        BlockCase{"FormatFits",
                  265,
                  kFormatText,
                  "--------",
                  "Score ## points",
                  {IntArg(42)},
                  "Score 42",
                  false},
        BlockCase{"FormatShorter",
                  266,
                  kFormatText,
                  "--------",
                  "a##b##",
                  {IntArg(1), IntArg(2)},
                  "a1b2",
                  false},
        BlockCase{"FormatIsCut",
                  265,
                  kFormatText,
                  "-----",  // room 8: 7 characters and the zero
                  "Score ## points",
                  {IntArg(12345)},
                  "Score 1",
                  true},
        BlockCase{"FormatValueIsCut",
                  266,
                  kFormatText,
                  "---",  // room 4
                  "a##b##",
                  {FloatArg(2.5f), IntArg(7)},
                  "a2.",
                  true},
        BlockCase{"IntegerFits", 300, kIntegerToText, "---", "", {IntArg(-12)}, "-12", false},
        BlockCase{"IntegerIsCut", 300, kIntegerToText, "ab", "", {IntArg(-12345)}, "-12", true},
        BlockCase{"IntegerIntoEmptyTextFitsItsWord", 300, kIntegerToText, "", "", {IntArg(7)}, "7",
                  false},
        BlockCase{"IntegerIntoEmptyTextIsCut", 300, kIntegerToText, "", "", {IntArg(-1234)}, "-12",
                  true},
        BlockCase{"FloatFits",
                  300,
                  kFloatToText,
                  "-----",
                  "",
                  {FloatArg(2.5f), IntArg(3)},
                  "2.500",
                  false},
        BlockCase{
            "FloatIsCut", 300, kFloatToText, "xyz", "", {FloatArg(2.5f), IntArg(3)}, "2.5", true}),
    [](const ::testing::TestParamInfo<BlockCase>& param) { return std::string(param.param.name); });

TEST_F(TextProceduresTest, AnInsertIntoATextBlockWithoutRoomInItsLastWordIsRefusedAndReported) {
  const uint32_t sentinel = PlantTextBlock(kDestination, "abc");  // room 4: full
  EXPECT_EQ(CallProcedure(267, kTextEdit, {TextArg(kDestination), IntArg(1), CountingCall()}),
            AfterArgs(3));
  EXPECT_EQ(Destination(), "abc");
  EXPECT_EQ(ReadU32(sentinel), kTextSentinel);
  EXPECT_EQ(counted_calls_, 0);
  EXPECT_EQ(errors(), (std::vector<uint16_t>{kErrorTextDoesNotFit}));
}

TEST_F(TextProceduresTest, AnInsertWithinTheLastWordOfATextBlockIsMade) {
  const uint32_t sentinel = PlantTextBlock(kDestination, "ab");  // room 4: one byte spare
  EXPECT_EQ(CallProcedure(267, kTextEdit, {TextArg(kDestination), IntArg(1), IntArg('Z')}),
            AfterArgs(3));
  EXPECT_EQ(Destination(), "aZb");
  EXPECT_EQ(ReadU32(sentinel), kTextSentinel);
  EXPECT_TRUE(errors().empty());
}

TEST_F(TextProceduresTest, TheColourComponentsAreWordsScaledByTheFactor) {
  std::vector<float> colour;
  RegisterDouble<void(float, float, float)>(kSetFontColour, [&colour](float r, float g, float b) {
    colour = {r, g, b};
  });
  EXPECT_EQ(CallWith(300, kSetTextColour, {IntArg(255), IntArg(0), FloatArg(1.0f)}), AfterArgs(3));
  // A float argument is taken by its bit pattern as an integer: 0x3F800000 =
  // 1065353216.
  EXPECT_EQ(colour, (std::vector<float>{127.5f, 0.0f, 532676608.0f}));
}

// A destination must be a text a compiled script holds: a text value naming a procedure's
// handler slot, a built-in text of the image or a plain string the script-data construction never
// made is refused (script error 76) and not one of its bytes is written, by any writer.
TEST_F(TextProceduresTest, ADestinationThatIsNoScriptTextIsRefusedByEveryWriter) {
  constexpr uint32_t kPlainString = 0x82949800;
  PlantString(kTemplate, "1234##");
  const struct {
    const char* name;
    uint32_t index, handler;
    std::vector<ArgNode> rest;  // the arguments after the destination
  } writers[] = {
      {"format", 265, kFormatText, {TextArg(kTemplate), IntArg(7)}},
      {"integer", 0, kIntegerToText, {IntArg(1234)}},
      {"float", 0, kFloatToText, {FloatArg(12.5f), IntArg(2)}},
      {"insert", 267, kTextEdit, {IntArg(0), IntArg('Q')}},
      {"replace", 268, kTextEdit, {IntArg(0), IntArg('Q')}},
      {"delete", 269, kTextEdit, {IntArg(0)}},
  };
  const struct {
    const char* name;
    uint32_t address;
  } destinations[] = {{"a handler slot", kForgedHandlerSlot},
                      {"an image text", kPlaceholder},
                      {"a plain string", kPlainString}};
  for (const auto& d : destinations) {
    for (const auto& w : writers) {
      SCOPED_TRACE(std::string(w.name) + " into " + d.name);
      PlantHandlerSlot();
      PlantString(kPlaceholder, "##");
      PlantString(kPlainString, "plain text");
      std::vector<ArgNode> args{TextArg(d.address)};
      args.insert(args.end(), w.rest.begin(), w.rest.end());
      ExpectRefusedUnwritten(d.address, [&] { CallWith(w.index, w.handler, args); });
    }
  }
}

}  // namespace
