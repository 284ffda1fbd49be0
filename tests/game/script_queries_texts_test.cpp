// The text built-ins: the comparison without regard to case (240), the piece count (122), the
// text read as an integer; the text queries (309 to 312) and the operation on two text variables
// (365). Run from assembled nodes through the function table. Globals at literal addresses: the
// empty text 0x82B3CB14, the separator 0x820099A8, the clear byte 0x82875AE0.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <vdkruntime/crt/convert.h>
#include <vdkruntime/heap/guest_heap.h>
#include <vdkruntime/heap/process_heap.h>

#include <vdk/guest/call.h>

#include "script_builtins_call_fixture.h"
#include "support/guest_test.h"

namespace {

using tavo::test::script::BuiltinCallTest;
using tavo::test::script::FloatArg;
using tavo::test::script::IntArg;
using tavo::test::script::TextArg;
using tavo::test::script::kHolder;
using tavo::test::script::kOwner;
using tavo::test::script::kValue;

// The five kFn addresses are entry points handed to CallFunction together with a built-in index.
// One address can serve several indices, as kFnTextQuery does for 309 to 312, so the index picks
// the behaviour and a neighbouring index such as 241 or 123 exercises the path for an index not
// served.
constexpr uint32_t kFnCompareTextNoCase = 0x82255AF0;
constexpr uint32_t kFnCountTextPieces = 0x822589F8;
constexpr uint32_t kFnTextToInteger = 0x822565F8;
constexpr uint32_t kFnTextQuery = 0x8225DBD0;
constexpr uint32_t kFnTextVariableOperation = 0x8225F6B8;
constexpr uint32_t kParseDecimalInt = 0x82101CB0;
constexpr uint32_t kEmptyText = 0x82B3CB14;
constexpr uint32_t kSeparator = 0x820099A8;
// The two text buffers lie 0x100 bytes apart, so a text planted at kTextA must fit in 256 bytes
// with its terminator or it runs into kTextB.
constexpr uint32_t kTextA = 0x82944000;
constexpr uint32_t kTextB = 0x82944100;

class QueryTextTest : public BuiltinCallTest {
 protected:
  void SetUp() override {
    BuiltinCallTest::SetUp();
    PlantString(kEmptyText, "");
    PlantString(kSeparator, "//");
    // Stands in for the decimal parser and notes the text address before converting, so a test can
    // tell a 0 that was parsed from a 0 answered without any conversion.
    RegisterDouble<int32_t(uint32_t)>(kParseDecimalInt, [this](uint32_t text) {
      parsed_.push_back(text);
      return vdk::crt::Atoi(text);
    });
  }
  int32_t Word0() { return static_cast<int32_t>(ReadU32(kValue)); }
  // The type word sits 12 bytes into the value. In these tests 6 goes with integer results and 8
  // with a float.
  uint32_t Type() { return ReadU32(kValue + 12); }
  std::vector<uint32_t> parsed_;
};

TEST_F(QueryTextTest, ComparisonIgnoresCaseAndTakesAMissingTextAsEmpty) {
  const struct {
    const char* a;  // nullptr: an integer argument, no text
    const char* b;
    int expected_sign;
  } cases[] = {
      {"abc", "ABC", 0}, {"abd", "ABC", 1}, {"ABC", "abd", -1}, {nullptr, "", 0},
      {nullptr, "a", -1}, {"a", nullptr, 1},  {nullptr, nullptr, 0},
  };
  for (const auto& c : cases) {
    PlantString(kTextA, c.a ? c.a : "");
    PlantString(kTextB, c.b ? c.b : "");
    EXPECT_EQ(CallFunction(240, kFnCompareTextNoCase,
                           {c.a ? TextArg(kTextA) : IntArg(0), c.b ? TextArg(kTextB) : IntArg(0)}),
              AfterArgs(2));
    // The comparison is reduced to its sign, so the size of the difference it answers stays free
    // to change.
    const int sign = Word0() > 0 ? 1 : (Word0() < 0 ? -1 : 0);
    EXPECT_EQ(sign, c.expected_sign) << (c.a ? c.a : "-") << " " << (c.b ? c.b : "-");
    EXPECT_EQ(Type(), 6u);
  }
  // Index 241 takes no arguments and overwrites the planted 77 with 0. The piece count below
  // differs: for an index it does not serve it leaves the value alone.
  PlantU32(kValue, 77);
  EXPECT_EQ(CallFunction(241, kFnCompareTextNoCase, {TextArg(kTextA), TextArg(kTextB)}),
            AfterArgs(0));
  EXPECT_EQ(Word0(), 0);
}

TEST_F(QueryTextTest, PiecesAreCountedAtTheSeparator) {
  // The count is the number of separators that do not overlap, plus one. "////" holds two, which
  // gives 3 pieces, all empty, and the trailing separator of "ab//" opens an empty second piece.
  // An empty or missing text still counts as 1.
  const struct {
    const char* text;
    int32_t expected;
  } cases[] = {
      {"abc", 1}, {"a//b", 2}, {"a//b//c", 3}, {"ab//", 2}, {"////", 3}, {"", 1}, {nullptr, 1},
  };
  for (const auto& c : cases) {
    PlantString(kTextA, c.text ? c.text : "");
    EXPECT_EQ(CallFunction(122, kFnCountTextPieces, {c.text ? TextArg(kTextA) : IntArg(5)}),
              AfterArgs(1));
    EXPECT_EQ(Word0(), c.expected) << (c.text ? c.text : "-");
    EXPECT_EQ(Type(), 6u);
  }
  // Both words are planted with values the count would not produce here (77, and type 8 instead of
  // 6), so a write to either one shows.
  PlantU32(kValue, 77);
  PlantU32(kValue + 12, 8);
  EXPECT_EQ(CallFunction(123, kFnCountTextPieces, {TextArg(kTextA)}), AfterArgs(0));
  EXPECT_EQ(Word0(), 77);
  EXPECT_EQ(Type(), 8u);
}

TEST_F(QueryTextTest, ATextReadsAsADecimalIntegerAndNoTextAsZero) {
  PlantString(kTextA, "42abc");
  PlantString(kTextB, " -7");
  EXPECT_EQ(CallFunction(50, kFnTextToInteger, {TextArg(kTextA)}), AfterArgs(1));
  EXPECT_EQ(Word0(), 42);
  EXPECT_EQ(CallFunction(51, kFnTextToInteger, {TextArg(kTextB)}), AfterArgs(1));
  EXPECT_EQ(Word0(), -7);
  EXPECT_EQ(Type(), 6u);
  // The log is emptied so that the check below covers just the integer argument. Its 123 is not
  // passed through: an argument that is no text answers 0.
  parsed_.clear();
  EXPECT_EQ(CallFunction(50, kFnTextToInteger, {IntArg(123)}), AfterArgs(1));
  EXPECT_EQ(Word0(), 0);
  EXPECT_EQ(Type(), 6u);
  EXPECT_TRUE(parsed_.empty()) << "no null text is converted";
}

// The index counts from the first character after the leading codes. In "/a:/b:Xy" the two codes
// take 6 characters, so index 1 is the y at offset 7. An index on the terminator or before the
// text answers 0, and byte 200 comes back sign-extended as -56.
TEST_F(QueryTextTest, TheCharacterQuerySkipsTheFormatCodes) {
  const struct {
    std::string text;
    int32_t index;
    int32_t expected;
  } cases[] = {
      {"/c:Hello", 0, 'H'},
      {"/a:/b:Xy", 1, 'y'},
      {"abc", 3, 0},
      {"abc", -1, 0},
      {"abc", 0x10001, 'b'},  // the low 16 bits
      {std::string("ab") + char(200), 2, -56},
      // A code without its colon ends at the terminator: the bytes after it are not scanned
      // (a colon there would make the prefix 7 long and index -5 reach the b).
      {std::string("/ab\0zz:", 7), -5, 0},
      {"/ab", 0, 0},
  };
  for (const auto& c : cases) {
    // The text is planted by its length, not as a C string, because one case has a zero in its
    // middle and the bytes behind that zero must reach memory too. The closing zero is added
    // separately.
    PlantBytes(kTextA, std::vector<uint8_t>(c.text.begin(), c.text.end()));
    PlantU8(kTextA + static_cast<uint32_t>(c.text.size()), 0);
    EXPECT_EQ(CallFunction(309, kFnTextQuery, {TextArg(kTextA), IntArg(c.index)}), AfterArgs(2));
    EXPECT_EQ(Word0(), c.expected) << c.text << " " << c.index;
    EXPECT_EQ(Type(), 6u);
  }
  EXPECT_EQ(CallFunction(309, kFnTextQuery, {IntArg(0), IntArg(0)}), AfterArgs(2));
  EXPECT_EQ(Word0(), 0) << "no text";
}

TEST_F(QueryTextTest, TheTypedCharacterIsUnsignedAndThePassThroughKeepsItsValue) {
  // The same byte as in the character query above, 0xC8, but here -56 must come back as 200: query
  // 310 zero-extends where 309 sign-extends.
  RegisterDouble<int32_t()>(0x822973D0, [] { return -56; });
  EXPECT_EQ(CallFunction(310, kFnTextQuery, {IntArg(4)}), AfterArgs(0));
  EXPECT_EQ(Word0(), 200);
  EXPECT_EQ(Type(), 6u);
  // The pass-through copies word and type together: 1.5f keeps its bits 0x3FC00000 and its type 8,
  // with no conversion to an integer.
  EXPECT_EQ(CallFunction(312, kFnTextQuery, {FloatArg(1.5f)}), AfterArgs(1));
  EXPECT_EQ(ReadU32(kValue), 0x3FC00000u);
  EXPECT_EQ(Type(), 8u);
  PlantU32(kValue, 99);
  EXPECT_EQ(CallFunction(313, kFnTextQuery, {IntArg(4)}), AfterArgs(0));
  EXPECT_EQ(Word0(), 99) << "an index not served writes nothing";
}

// 311: the layout's line records stored into variables A, B and C of the owner, last line first.
class TextLinesLayoutTest : public QueryTextTest {
 protected:
  // One call of the variable store: which variable, which element, whose holder, and the two words
  // of the value. The defaulted equality lets a test compare the whole sequence, order included.
  struct Store {
    uint32_t number, element, holder, word0, type;
    bool operator==(const Store&) const = default;
  };
  void SetUp() override {
    QueryTextTest::SetUp();
    StartCheckingHeaps(4);
    RegisterDouble<void(uint32_t, uint32_t, uint32_t, int32_t, int32_t, float, int32_t, int32_t)>(
        0x8212AA90, [this](uint32_t, uint32_t owner, uint32_t text, int32_t start, int32_t length,
                           float width, int32_t lines, int32_t last) {
          layouts_.push_back({owner, text, static_cast<uint32_t>(start),
                              static_cast<uint32_t>(length), static_cast<uint32_t>(last)});
          // The tests that get here pass the width as the integer 12, so this also checks its
          // conversion to a float.
          EXPECT_EQ(width, 12.0f);
          // Records 0 .. last, at most lines_laid_out_.
          for (int32_t k = 0; k <= last && k < lines_laid_out_; ++k) {
            const uint32_t r = static_cast<uint32_t>(lines) + 16 * static_cast<uint32_t>(k);
            PlantU16(r, static_cast<uint16_t>(10 * k));
            PlantU16(r + 2, static_cast<uint16_t>(10 * k + 9));
            PlantFloat(r + 4, 1.0f * k);
            PlantFloat(r + 8, 2.0f);
            PlantFloat(r + 12, -3.0f * k);
          }
        });
    // Stands in for the variable store and reads the value's words during the call, so later
    // changes to that memory do not alter the log. A 0 answer means the store failed.
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x822687A0, [this](uint32_t n, uint32_t e, uint32_t holder, uint32_t value) {
          stores_.push_back({n, e, holder, ReadU32(value), ReadU32(value + 12)});
          return stores_.size() == fail_at_ ? 0u : 1u;
        });
    PlantString(kTextA, "a text");
  }
  void TearDown() override {
    StopCheckingHeaps();
    QueryTextTest::TearDown();
  }
  std::vector<std::vector<uint32_t>> layouts_;
  std::vector<Store> stores_;
  int32_t lines_laid_out_ = 0;
  // Counted from 1, because the store is logged before the comparison. With 0 no store fails,
  // since the log then holds at least one entry.
  size_t fail_at_ = 0;
};

TEST_F(TextLinesLayoutTest, LinesAreStoredLastFirstIntoTheThreeVariables) {
  lines_laid_out_ = 5;
  // Two lines kept: records 0 .. 2 may be written, one more than the count.
  EXPECT_EQ(CallFunction(311, kFnTextQuery,
                         {TextArg(kTextA), IntArg(12), IntArg(4), IntArg(5), IntArg(6),
                          IntArg(0x102)}),
            AfterArgs(6));
  EXPECT_EQ(Word0(), 2);
  EXPECT_EQ(Type(), 6u);
  ASSERT_EQ(layouts_.size(), 1u);
  EXPECT_EQ(layouts_[0], (std::vector<uint32_t>{kOwner, kTextA, 0, 0xFFFFFFFF, 2}));
  const std::vector<Store> expected = {
      {4, 1, kHolder, 10, 6}, {5, 1, kHolder, 19, 6}, {6, 1, kHolder, 0x3F800000, 21},
      {4, 0, kHolder, 0, 6},  {5, 0, kHolder, 9, 6},  {6, 0, kHolder, 0, 21},
  };
  EXPECT_EQ(stores_, expected);
}

// The second store fails, so the copying stops after two of the nine stores, but the answer is
// still the line count 3. With a count of 0 neither the layout nor the store is called.
TEST_F(TextLinesLayoutTest, AFailedStoreEndsTheCopyingAndACountOfZeroLaysNothingOut) {
  lines_laid_out_ = 3;
  fail_at_ = 2;
  EXPECT_EQ(CallFunction(311, kFnTextQuery,
                         {TextArg(kTextA), IntArg(12), IntArg(4), IntArg(5), IntArg(6), IntArg(3)}),
            AfterArgs(6));
  EXPECT_EQ(Word0(), 3);
  EXPECT_EQ(stores_.size(), 2u);
  stores_.clear();
  layouts_.clear();
  EXPECT_EQ(CallFunction(311, kFnTextQuery,
                         {TextArg(kTextA), FloatArg(12.0f), IntArg(4), IntArg(5), IntArg(6),
                          IntArg(0)}),
            AfterArgs(6));
  EXPECT_EQ(Word0(), 0);
  EXPECT_TRUE(layouts_.empty());
  EXPECT_TRUE(stores_.empty());
}

TEST_F(TextLinesLayoutTest, AScratchBufferThatCannotBeHadLaysNothingOut) {
  lines_laid_out_ = 3;
  // Every process heap allocation fails during this one call. The switch is turned back before the
  // first check, so a failed expectation cannot leave it on for later tests.
  vdk::heap::ProcessHeap()->SetFailAll(true);
  const uint32_t next = CallFunction(
      311, kFnTextQuery,
      {TextArg(kTextA), IntArg(12), IntArg(4), IntArg(5), IntArg(6), IntArg(3)});
  vdk::heap::ProcessHeap()->SetFailAll(false);
  EXPECT_EQ(next, AfterArgs(6));
  EXPECT_EQ(Word0(), 0);
  EXPECT_EQ(Type(), 6u);
  EXPECT_TRUE(layouts_.empty());
  EXPECT_TRUE(stores_.empty());
}

// 365: the texts of two variables of the owner (variable storage at 0x82961000).
class TextVariableTest : public QueryTextTest {
 protected:
  static constexpr uint32_t kBlock = 0x82960000;
  static constexpr uint32_t kModelCell = 0x82960100;
  static constexpr uint32_t kModel = 0x82960200;
  static constexpr uint32_t kDescriptors = 0x82960300;
  static constexpr uint32_t kStorage = 0x82961000;
  static constexpr uint32_t kOperation = 0x82251330;
  void SetUp() override {
    QueryTextTest::SetUp();
    // Builds the chain from the owner's holder to its variables: the holder's block leads through
    // a cell to the model with its descriptors, and separately to the storage. Variable n starts
    // at storage offset 0x40 * n and its text 8 bytes further, so variable 2 has its text at 0x88.
    PlantU32(kHolder + 12, kBlock);
    PlantU32(kBlock, kModelCell);
    PlantU32(kBlock + 8, kStorage);
    PlantU32(kModelCell, kModel);
    PlantU32(kModel + 4, kDescriptors);
    PlantU32(kModel + 8, 0x100);
    PlantU8(kModel + 12, 3);
    for (uint32_t n = 0; n < 3; ++n) {
      PlantU32(kDescriptors + 16 * n, 0x40 * n);  // offset
      PlantU32(kDescriptors + 16 * n + 4, 5);     // a word
    }
    // A visible character serves as the clear byte, so the tests can see that this byte is what
    // gets written and that just the first character is replaced.
    PlantU8(0x82875AE0, '#');
    // Stands in for the routine that prepares the text context: it puts the operation's address at
    // +4, where the built-in is to find it. The contexts are kept so the operation can check that
    // it receives the latest one.
    RegisterDouble<void(uint32_t)>(0x822513D8, [this](uint32_t context) {
      PlantU32(context + 4, kOperation);
      contexts_.push_back(context);
    });
    // The text is copied at the moment of the call, which shows whether the clearing came before
    // the operation. The 17 is an arbitrary answer to recognise in the value.
    RegisterDouble<int32_t(uint32_t, uint32_t)>(kOperation, [this](uint32_t text, uint32_t ctx) {
      operations_.push_back({text, ReadString(text)});
      EXPECT_EQ(ctx, contexts_.back());
      return 17;
    });
  }
  std::vector<uint32_t> contexts_;
  std::vector<std::pair<uint32_t, std::string>> operations_;
};

TEST_F(TextVariableTest, TheOperationRunsOnVariableBsTextAfterTheFlagClearsIt) {
  PlantString(kStorage + 0x40 + 8, "first");
  PlantString(kStorage + 0x80 + 8, "second");
  // Variable A's text names an address: it is never called.
  const uint32_t planted = 0x82808000;
  // The word replaces the first four characters of A's text. A must still count as non-empty, or
  // the operation would be skipped.
  PlantU32(kStorage + 0x40 + 8, planted);
  bool planted_called = false;
  RegisterDouble<int32_t(uint32_t, uint32_t)>(planted, [&](uint32_t, uint32_t) {
    planted_called = true;
    return 5;
  });
  EXPECT_EQ(CallFunction(365, kFnTextVariableOperation, {IntArg(1), IntArg(2), IntArg(1)}),
            AfterArgs(3));
  EXPECT_EQ(Word0(), 17);
  EXPECT_EQ(Type(), 6u);
  ASSERT_EQ(operations_.size(), 1u);
  EXPECT_EQ(operations_[0], (std::pair<uint32_t, std::string>{kStorage + 0x88, "#econd"}));
  EXPECT_FALSE(planted_called);
  // The text is not planted again, so it still begins with the # of the first run. Flag 0 must
  // neither restore nor change it.
  operations_.clear();
  EXPECT_EQ(CallFunction(365, kFnTextVariableOperation, {IntArg(1), IntArg(2), IntArg(0)}),
            AfterArgs(3));
  ASSERT_EQ(operations_.size(), 1u);
  EXPECT_EQ(operations_[0].second, "#econd") << "flag 0 leaves the text";
}

// An empty A stops everything, the clearing included: B still reads "second" although the flag is
// 1. A is then given a text, so that the 0 for index 366 comes from the index and not from an
// empty A.
TEST_F(TextVariableTest, AnEmptyTextInASkipsTheRestAndAnIndexNotServedAnswersZero) {
  PlantString(kStorage + 0x40 + 8, "");
  PlantString(kStorage + 0x80 + 8, "second");
  EXPECT_EQ(CallFunction(365, kFnTextVariableOperation, {IntArg(1), IntArg(2), IntArg(1)}),
            AfterArgs(3));
  EXPECT_EQ(Word0(), 0);
  EXPECT_TRUE(operations_.empty());
  EXPECT_EQ(ReadString(kStorage + 0x88), "second");
  PlantString(kStorage + 0x48, "x");
  EXPECT_EQ(CallFunction(366, kFnTextVariableOperation, {IntArg(1), IntArg(2), IntArg(1)}),
            AfterArgs(0));
  EXPECT_EQ(Word0(), 0);
  EXPECT_TRUE(operations_.empty());
}

// The model describes three variables, 0 to 2, so number 9 is out of range. It is reported as an
// error and then takes the same path as an empty A.
TEST_F(TextVariableTest, AVariableTheModelDoesNotDescribeIsReportedAndReadAsEmpty) {
  PlantString(kStorage + 0x48, "first");
  EXPECT_EQ(CallFunction(365, kFnTextVariableOperation, {IntArg(9), IntArg(2), IntArg(1)}),
            AfterArgs(3));
  EXPECT_EQ(Word0(), 0);
  EXPECT_TRUE(operations_.empty());
  EXPECT_FALSE(errors().empty());
}

// The operation the text context names (0x82251330), as the game runs it: the decimal number the
// text spells; a text that is not readable up to its zero (uncommitted memory, no zero before
// the memory ends) reads as 0 and faults nothing.
class TextOperationTest : public GuestTest {
 protected:
  static constexpr uint32_t kRegion = 0x40100000;  // one page, nothing after it
  void SetUp() override {
    GuestTest::SetUp();
    // Here the operation's address reaches the registered function itself, not the double that
    // TextVariableTest puts there.
    InstallRegisteredFunctions();
    Commit(kRegion, 0x1000);
  }
};

TEST_F(TextOperationTest, TheTextIsReadAsADecimalNumber) {
  // Leading spaces and a sign are accepted, and reading stops at the first character that is no
  // digit. A text without leading digits gives 0.
  const struct {
    const char* text;
    int32_t expected;
  } cases[] = {{"42abc", 42}, {"  -7", -7}, {"+15", 15}, {"", 0}, {"x1", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    PlantString(kRegion, c.text);
    EXPECT_EQ(vdk::guest::Call<int32_t(uint32_t, uint32_t)>(0x82251330, kRegion, 0), c.expected);
  }
}

TEST_F(TextOperationTest, AnUnreadableTextReadsAsZero) {
  // The region's last bytes are digits with no zero before the uncommitted page after them.
  for (uint32_t i = 0; i < 8; ++i) PlantU8(kRegion + 0x1000 - 8 + i, '7');
  // Three ways to be unreadable: a text that begins in committed memory and runs off its end, one
  // that begins in uncommitted memory, and the null address. The first must give 0, not the number
  // made of the eight sevens that could be read.
  EXPECT_EQ(vdk::guest::Call<int32_t(uint32_t, uint32_t)>(0x82251330, kRegion + 0x1000 - 8, 0),
            0);
  EXPECT_EQ(vdk::guest::Call<int32_t(uint32_t, uint32_t)>(0x82251330, kRegion + 0x2000, 0), 0);
  EXPECT_EQ(vdk::guest::Call<int32_t(uint32_t, uint32_t)>(0x82251330, 0, 0), 0);
}

}  // namespace
