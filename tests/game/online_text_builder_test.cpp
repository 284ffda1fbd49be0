// The text builder's room rule, growth, number formats, booleans, bytes, reset and release.
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_text_ops_fixture.h"
#include "online/foundation/text/builder.h"

namespace {

namespace fnd = tavo::online::foundation;

// Checks a text builder laid out in guest memory: the text's start, the capacity and the cursor in
// three words, then a 256-byte inline buffer at +12 and three switch bytes at +268 to +270.
// Appends write at the cursor and end with a terminator that the cursor does not count. When the
// inline buffer is too small, the text moves to a heap block whose capacity word sits 4 bytes
// before the text. The allocator calls recorded by the fixture show when a block is made or
// released.
constexpr uint32_t kBuilder = 0x82600000;  // a TextBuilder (271 bytes)
constexpr uint32_t kInline = kBuilder + 12;
constexpr uint32_t kText = 0x82601000;
constexpr uint32_t kValue = 0x82600400;

// Starts each test with an empty builder and empty allocator records, and destroys the builder
// while the base fixture is still up, so that a block it holds can go back to the allocator.
class OnlineTextOpsBuilderTest : public OnlineTextOpsTest {
 protected:
  void SetUp() override {
    OnlineTextOpsTest::SetUp();
    fnd::TextBuilderInit(kBuilder);
    // The fixed texts are made on first use; make them now so that cases count only their own
    // calls.
    fnd::TextBuilderAppendString(kBuilder, 0);
    fnd::TextBuilderAppendBool(kBuilder, 0);
    fnd::TextBuilderAppendFixedText(kBuilder);
    fnd::TextBuilderAppendReal(kBuilder, 0.0);
    fnd::TextBuilderReset(kBuilder);
    // This has to come last, because the warm-up calls above may have added allocations of their
    // own to the records.
    Forget();
  }
  void TearDown() override {
    fnd::TextBuilderDestroy(kBuilder);
    OnlineTextOpsTest::TearDown();
  }
  uint32_t Begin() const { return ReadU32(kBuilder); }
  uint32_t Capacity() const { return ReadU32(kBuilder + 4); }
  uint32_t Cursor() const { return ReadU32(kBuilder + 8); }
  std::string Text() const { return ReadString(Begin(), 1u << 20); }
  void Append(const std::string& text) {
    PlantString(kText, text);
    EXPECT_EQ(fnd::TextBuilderAppendString(kBuilder, kText), kBuilder);
  }
};

TEST_F(OnlineTextOpsBuilderTest, AShortTextStaysInlineWithoutAllocation) {
  Append("abc");
  EXPECT_EQ(Begin(), kInline);
  EXPECT_EQ(Capacity(), 256u);
  EXPECT_EQ(Cursor() - Begin(), 3u);
  EXPECT_EQ(Text(), "abc");
  EXPECT_TRUE(allocs_.empty());
}

TEST_F(OnlineTextOpsBuilderTest, TextAndTerminatorOf256BytesStayInlineOneMoreByteMovesTo384) {
  // 255 characters and the terminator fill the 256 bytes exactly. The next character needs 257, so
  // the capacity grows by half to 384.
  Append(std::string(255, 'a'));
  EXPECT_EQ(Begin(), kInline);
  EXPECT_TRUE(allocs_.empty());
  Append("b");
  EXPECT_EQ(Capacity(), 384u);
  EXPECT_NE(Begin(), kInline);
  EXPECT_EQ(ReadU32(Begin() - 4), 384u);  // the block's capacity word
  std::string expected(255, 'a');
  expected.push_back('b');
  EXPECT_EQ(Text(), expected);
  EXPECT_EQ(Cursor() - Begin(), 256u);
  ASSERT_EQ(allocs_.size(), 1u);
  EXPECT_EQ(std::get<1>(allocs_[0]), 388u);  // capacity + its word
  EXPECT_EQ(std::get<3>(allocs_[0]), 101u);  // the builder's line
  EXPECT_EQ(std::get<4>(allocs_[0]), 9u);
}

TEST_F(OnlineTextOpsBuilderTest, OneLargeAppendGrowsOnceToTheFirstCapacityOfTheSeriesThatHoldsIt) {
  // Each capacity is one and a half times the one before, and the first that holds the length plus
  // a terminator is taken. 1000 + 1 passes 864 and lands on 1296; 1943 + 1 fits 1944 exactly; 2000
  // + 1 just misses 1944 and needs 2916.
  struct Case {
    uint32_t length;
    uint32_t capacity;
  };
  // 256, 384, 576, 864, 1296, 1944, 2916.
  for (const Case c : {Case{300, 384}, Case{1000, 1296}, Case{2000, 2916}, Case{1943, 1944}}) {
    fnd::TextBuilderReset(kBuilder);
    Forget();
    const std::string text(c.length, 'x');
    Append(text);
    EXPECT_EQ(Capacity(), c.capacity) << c.length;
    // A single allocation shows that the final capacity is found before memory is asked for, with
    // no block made for the steps in between.
    EXPECT_EQ(allocs_.size(), 1u) << c.length;
    EXPECT_EQ(Text(), text);
  }
}

TEST_F(OnlineTextOpsBuilderTest, ReserveCountsNoTerminator) {
  // Reserving 256 bytes in an empty builder fits as it stands, although appending 256 characters
  // would not, because of the terminator.
  fnd::TextBuilderReserve(kBuilder, 256);
  EXPECT_EQ(Capacity(), 256u);
  EXPECT_TRUE(allocs_.empty());
  fnd::TextBuilderReserve(kBuilder, 257);
  EXPECT_EQ(Capacity(), 384u);
  Append("abcd");
  fnd::TextBuilderReserve(kBuilder, 380);  // 4 + 380 = 384: fits
  EXPECT_EQ(Capacity(), 384u);
  // 4 + 381 = 385 is one byte more than the block holds, so the capacity takes the next step to
  // 576 and the text is carried over.
  fnd::TextBuilderReserve(kBuilder, 381);
  EXPECT_EQ(Capacity(), 576u);
  EXPECT_EQ(Text(), "abcd");
  // The old block went back once, with its category.
  ASSERT_EQ(releases_.size(), 1u);
  EXPECT_EQ(std::get<2>(releases_[0]), 9u);
}

TEST_F(OnlineTextOpsBuilderTest, ANullTextAppendsTheDefaultTextAndAnEmptyTextOnlyTheTerminator) {
  PlantU8(kInline, 'z');
  fnd::TextBuilderAppendString(kBuilder, 0);
  EXPECT_EQ(Text(), fnd::kTextBuilderNullText);
  // The terminator is spoiled on purpose; appending an empty text must write it again without
  // moving the cursor.
  PlantU8(Cursor(), 'z');
  Append("");
  EXPECT_EQ(Text(), fnd::kTextBuilderNullText);
  EXPECT_EQ(ReadU8(Cursor()), 0u);
}

TEST_F(OnlineTextOpsBuilderTest, ANumberNeeds32BytesOfRoom) {
  // The room asked for does not depend on the digits. A single '7' with its terminator would fit
  // after 225 characters, but the fixed 32 bytes make the builder grow.
  for (const uint32_t length : {224u, 225u}) {
    fnd::TextBuilderReset(kBuilder);
    std::string text(length, 'n');
    Append(text);
    fnd::TextBuilderAppendInteger(kBuilder, 7);
    text.push_back('7');
    EXPECT_EQ(Text(), text);
    // 224 + 32 bytes fit the inline buffer; 225 + 32 move to 384 bytes.
    EXPECT_EQ(Capacity(), length == 224 ? 256u : 384u);
    EXPECT_EQ(Begin() == kInline, length == 224);
  }
}

TEST_F(OnlineTextOpsBuilderTest, NumberFormats) {
  enum Op { kInt, kIntAlt, kInt64, kInt64Alt, kPrefixed };
  struct Case {
    Op op;
    uint8_t alternate;
    uint8_t prefix;
    int64_t value;
    const char* text;
  };
  // The plain operations are signed and the Alt ones unsigned, so -5 in 32 bits becomes 4294967296
  // - 5 = 4294967291. The rows around 9/10 and 99/100 and the powers of ten up to 10^19 sit where
  // the number of digits changes. In the alternate form both give the same uppercase hexadecimal
  // without leading zeros.
  const Case cases[] = {
      {kInt, 0, 1, -5, "-5"},
      {kIntAlt, 0, 1, -5, "4294967291"},  // the same bits, unsigned
      {kInt, 0, 1, std::numeric_limits<int32_t>::min(), "-2147483648"},
      {kInt64, 0, 1, std::numeric_limits<int64_t>::min(), "-9223372036854775808"},
      {kInt64Alt, 0, 1, -1, "18446744073709551615"},
      {kInt64Alt, 0, 1, 0, "0"},
      {kInt64Alt, 0, 1, 9, "9"},
      {kInt64Alt, 0, 1, 10, "10"},
      {kInt64Alt, 0, 1, 99, "99"},
      {kInt64Alt, 0, 1, 100, "100"},
      {kInt64Alt, 0, 1, 999999999999999999, "999999999999999999"},
      {kInt64Alt, 0, 1, 1000000000000000000, "1000000000000000000"},
      {kInt64Alt, 0, 1, static_cast<int64_t>(10000000000000000000ull), "10000000000000000000"},
      {kInt64, 0, 1, -1000, "-1000"},
      {kInt64Alt, 1, 1, 0x10, "0x10"},
      {kInt64Alt, 1, 1, static_cast<int64_t>(0xF000000000000000ull), "0xF000000000000000"},
      {kInt, 1, 1, -1, "0xFFFFFFFF"},
      {kIntAlt, 1, 1, -1, "0xFFFFFFFF"},  // one alternate form for both
      {kInt, 1, 0, 0xBEEF, "BEEF"},
      {kInt, 1, 1, 0, "0x0"},
      {kInt64, 1, 1, -1, "0xFFFFFFFFFFFFFFFF"},
      {kInt64Alt, 1, 1, -1, "0xFFFFFFFFFFFFFFFF"},
      {kInt64Alt, 1, 0, 0x123456789A, "123456789A"},
      {kInt, 0, 0, 42, "42"},           // the prefix switch alone changes nothing
      {kPrefixed, 0, 1, 0x1F, "0x1F"},  // the alternate form without the switch
      {kPrefixed, 0, 0, 0x1F, "1F"},
  };
  for (const Case& c : cases) {
    fnd::TextBuilderReset(kBuilder);
    // Byte +268 selects the alternate form and +269 its "0x". Both are planted in every round,
    // since a reset keeps the switches and would pass on those of the round before.
    PlantU8(kBuilder + 268, c.alternate);
    PlantU8(kBuilder + 269, c.prefix);
    uint32_t result = 0;
    switch (c.op) {
      case kInt:
        result = fnd::TextBuilderAppendInteger(kBuilder, static_cast<int32_t>(c.value));
        break;
      case kIntAlt:
        result = fnd::TextBuilderAppendIntegerAlt(kBuilder, static_cast<uint32_t>(c.value));
        break;
      case kInt64:
        result = fnd::TextBuilderAppendInteger64(kBuilder, c.value);
        break;
      case kInt64Alt:
        result = fnd::TextBuilderAppendInteger64Alt(kBuilder, static_cast<uint64_t>(c.value));
        break;
      case kPrefixed:
        result = fnd::TextBuilderAppendPrefixed(kBuilder, static_cast<uint32_t>(c.value));
        break;
    }
    EXPECT_EQ(result, kBuilder);
    EXPECT_EQ(Text(), c.text) << c.text;
    EXPECT_EQ(Cursor() - Begin(), std::string(c.text).size());
  }
  // Both switches keep what the user set.
  EXPECT_EQ(ReadU8(kBuilder + 268), 0u);
  EXPECT_EQ(ReadU8(kBuilder + 269), 0u);
}

TEST_F(OnlineTextOpsBuilderTest, RealsUseTheRealFormCutTo31Characters) {
  fnd::TextBuilderSetAlternateFormat(kBuilder);  // not consulted
  fnd::TextBuilderAppendReal(kBuilder, 1.5);
  EXPECT_EQ(Text(), "1.500000");
  fnd::TextBuilderReset(kBuilder);
  // These marks are at the last byte of the 32-byte room and at the first byte after it, to show
  // where the cut text ends.
  PlantU8(kInline + 31, 0xEE);
  PlantU8(kInline + 32, 0xEE);
  // 1e40 has 41 digits before the point, more than the room holds, so 31 characters and the
  // terminator are kept.
  fnd::TextBuilderAppendReal(kBuilder, 1e40);
  EXPECT_EQ(Cursor() - Begin(), 31u);
  // Only the first 17 digits are compared: the double nearest to 1e40 is not exactly that number,
  // so the later digits are not all zeros.
  EXPECT_EQ(Text().substr(0, 17), "10000000000000000");
  EXPECT_EQ(ReadU8(kInline + 31), 0u);     // terminated inside the room
  EXPECT_EQ(ReadU8(kInline + 32), 0xEEu);  // nothing past it
}

TEST_F(OnlineTextOpsBuilderTest, BooleansAndBytes) {
  struct Case {
    bool words;
    bool alternate;
    bool is_byte;
    uint32_t value;
    const char* text;
  };
  // Byte +270 chooses words for booleans and has no effect on bytes. The value is cut to its low
  // byte first: 0x100 becomes 0 and reads "false", while 0x1FE becomes 0xFE and, without words,
  // reads "254".
  const Case cases[] = {
      {true, false, false, 1, "true"},      {true, false, false, 0, "false"},
      {true, false, false, 0x100, "false"},  // only the low byte counts
      {true, false, false, 0x2A, "true"},   {false, false, false, 1, "1"},
      {false, false, false, 0x1FE, "254"},  {false, true, false, 1, "0x1"},
      {true, false, true, 0x1FF, "255"},    {true, false, true, 0x100, "0"},
      {true, true, true, 0xFF, "0xFF"},
  };
  for (const Case& c : cases) {
    fnd::TextBuilderReset(kBuilder);
    PlantU8(kBuilder + 270, c.words ? 1 : 0);
    PlantU8(kBuilder + 268, c.alternate ? 1 : 0);
    const uint32_t result = c.is_byte ? fnd::TextBuilderAppendByte(kBuilder, c.value)
                                      : fnd::TextBuilderAppendBool(kBuilder, c.value);
    EXPECT_EQ(result, kBuilder);
    EXPECT_EQ(Text(), c.text) << c.text;
  }
}

TEST_F(OnlineTextOpsBuilderTest, AppendsChainAndTheCallbacksReachTheirAppenders) {
  // Guest memory is big-endian, so the two words form 0xFFFFFFFFFFFFFFFE, which is -2 as a signed
  // 64-bit value.
  PlantU32(kValue, 0xFFFFFFFF);
  PlantU32(kValue + 4, 0xFFFFFFFE);  // -2
  PlantString(kText + 64, "id");
  PlantU32(kValue + 8, kText + 64);  // a FrameworkString holding "id"
  // A string reference is the address of a word that holds the character pointer, one step further
  // away than what TextBuilderAppendString takes.
  uint32_t b = fnd::TextBuilderAppendStringRef(kBuilder, kValue + 8);
  b = fnd::TextBuilderAppendFixedText(b);
  b = fnd::TextBuilderAppendInteger64Ref(b, kValue);
  EXPECT_EQ(b, kBuilder);
  // The same through the addresses the callbacks are stored under.
  fnd::kTextBuilderAppendFixedTextEntry(kBuilder);
  fnd::kTextBuilderAppendInteger64RefEntry(kBuilder, kValue);
  fnd::kTextBuilderAppendStringRefEntry(kBuilder, kValue + 8);
  const std::string fixed = fnd::kTextBuilderFixedText;
  // The first "id", fixed text and "-2" come from the direct calls; the second fixed text, "-2"
  // and "id" come from the entries, called in a different order.
  EXPECT_EQ(Text(), "id" + fixed + "-2" + fixed + "-2id");
}

TEST_F(OnlineTextOpsBuilderTest, ResetReleasesTheBlockOnceAndKeepsTheSwitches) {
  fnd::TextBuilderClearPrefix(kBuilder);
  fnd::TextBuilderSetAlternateFormat(kBuilder);
  fnd::TextBuilderReset(kBuilder);  // never grew: no allocator call
  EXPECT_TRUE(releases_.empty());
  Append(std::string(400, 'r'));
  // The block's address must be taken before the reset, after which the start points at the inline
  // buffer again.
  const uint32_t block = Begin() - 4;
  fnd::TextBuilderReset(kBuilder);
  ASSERT_EQ(releases_.size(), 1u);
  EXPECT_EQ(std::get<1>(releases_[0]), block);
  EXPECT_EQ(std::get<2>(releases_[0]), 9u);
  EXPECT_EQ(Begin(), kInline);
  EXPECT_EQ(Cursor(), kInline);
  EXPECT_EQ(Capacity(), 256u);
  EXPECT_EQ(ReadU8(kInline), 0u);
  EXPECT_EQ(ReadU8(kBuilder + 268), 1u);
  EXPECT_EQ(ReadU8(kBuilder + 269), 0u);
  EXPECT_EQ(ReadU8(kBuilder + 270), 1u);
}

TEST_F(OnlineTextOpsBuilderTest, DestroyAndReleaseBlockLeaveTheInlineBufferAlone) {
  // The inline buffer was never allocated, so handing its address to the release must not reach
  // the allocator.
  fnd::TextBuilderReleaseBlock(kBuilder, kInline);
  fnd::TextBuilderDestroy(kBuilder);
  EXPECT_TRUE(releases_.empty());
  Append(std::string(300, 'd'));
  const uint32_t begin = Begin();
  // This gives the block back but leaves the builder pointing at it. A reset or destroy would now
  // release it a second time, which is why the test ends with an init.
  fnd::TextBuilderReleaseBlock(kBuilder, begin);
  ASSERT_EQ(releases_.size(), 1u);
  EXPECT_EQ(std::get<1>(releases_[0]), begin - 4);
  EXPECT_EQ(Begin(), begin);       // the fields are not changed
  fnd::TextBuilderInit(kBuilder);  // the block is gone: start again for TearDown
}

TEST_F(OnlineTextOpsBuilderTest, AnUnterminatedTextInsideTheStorageIsReadOnlyToItsEnd) {
  Append("abc");
  // Bytes 4 to 255 of the inline buffer hold no NUL, and the switch bytes after it are not 0.
  PlantBytes(kInline + 4, std::vector<uint8_t>(252, 'q'));
  fnd::TextBuilderSetAlternateFormat(kBuilder);
  // The source lies inside the builder, from +4 of the inline buffer to its end, and the nonzero
  // switch after it would let a plain search for the terminator run on. The length stops at 252;
  // with the 3 characters present and a terminator that is 256 bytes, so no growth is needed.
  // Source and target overlap by all but one byte, so the copy has to allow for overlap.
  fnd::TextBuilderAppendString(kBuilder, kInline + 4);
  EXPECT_EQ(Text(), "abc" + std::string(252, 'q'));
}

TEST_F(OnlineTextOpsBuilderTest, RefusedGrowthDropsTheAppendAndKeepsTheText) {
  Append(std::string(250, 'k'));
  // From here on the allocator gives no memory. Each call below needs to grow: 250 + 10 + 1 for
  // the text, 250 + 32 for each number and 250 + 1000 for the reserve all exceed 256.
  refuse_ = true;
  Append(std::string(10, 'l'));
  fnd::TextBuilderAppendInteger64(kBuilder, 1);
  fnd::TextBuilderAppendReal(kBuilder, 2.0);
  fnd::TextBuilderReserve(kBuilder, 1000);
  refuse_ = false;
  EXPECT_EQ(Begin(), kInline);
  EXPECT_EQ(Capacity(), 256u);
  // Each refused append is dropped whole: not even the six bytes still free in the inline buffer
  // receive part of it.
  EXPECT_EQ(Text(), std::string(250, 'k'));
}

}  // namespace
