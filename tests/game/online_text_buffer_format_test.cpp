// Bounded text buffers: formatting, appending and the fixed texts, always
// terminated within the capacity.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/varargs.h>

#include "game/online_fixture.h"
#include "online/core_runtime/text/buffer_format.h"

namespace {

namespace core = tavo::online::core_runtime;
using vdk::guest::VarArgs;

// Formats into small guest buffers, often filled with 0xEE beforehand, and reads the raw bytes
// back to see exactly where writing stopped. The capacity counts the terminator, so a text of n
// characters needs n + 1 bytes. FormatText takes its arguments from a host-made list and starts at
// the front of the buffer, while AppendFormattedText reads a guest va_list at kList and continues
// after the text already there.
constexpr uint32_t kBuffer = 0x82600000;
constexpr uint32_t kFormat = 0x82600100;
constexpr uint32_t kArgument = 0x82600140;
constexpr uint32_t kList = 0x82600180; // a guest va_list

using Bytes = std::vector<uint8_t>;

class TextBufferFormatTest : public OnlineTest {
protected:
  void Fill(size_t count) { PlantBytes(kBuffer, Bytes(count, 0xEE)); }
};

TEST_F(TextBufferFormatTest, FormatTextReplacesTheTextAndCutsItToTheCapacity) {
  PlantString(kBuffer, "previous text");
  PlantString(kFormat, "n=%d");
  // The result is the number of characters without the terminator: "n=42" gives 4.
  EXPECT_EQ(core::FormatText(kBuffer, 16, kFormat, VarArgs::FromHost({42})), 4);
  EXPECT_EQ(ReadString(kBuffer), "n=42");
  Fill(8);
  PlantString(kFormat, "%s");
  PlantString(kArgument, "abcdefgh");
  EXPECT_LT(
      core::FormatText(kBuffer, 5, kFormat, VarArgs::FromHost({kArgument})), 0);
  // Capacity 5 leaves four characters and the terminator; the sixth byte keeps its 0xEE, so
  // nothing was written past the end.
  EXPECT_EQ(ReadBytes(kBuffer, 6), (Bytes{'a', 'b', 'c', 'd', 0, 0xEE}));
  // Exactly the capacity: the terminator would not fit, so the text is cut too.
  Fill(8);
  PlantString(kArgument, "abcde");
  EXPECT_LT(
      core::FormatText(kBuffer, 5, kFormat, VarArgs::FromHost({kArgument})), 0);
  EXPECT_EQ(ReadBytes(kBuffer, 6), (Bytes{'a', 'b', 'c', 'd', 0, 0xEE}));
  Fill(2);
  // With no capacity there is no room even for a terminator, so the buffer stays untouched and
  // only the negative result tells the caller.
  EXPECT_LT(
      core::FormatText(kBuffer, 0, kFormat, VarArgs::FromHost({kArgument})), 0);
  EXPECT_EQ(ReadU8(kBuffer), 0xEEu);
}

TEST_F(TextBufferFormatTest, AppendFormattedTextReportsATextThatDoesNotFit) {
  PlantString(kBuffer, "ab");
  PlantString(kFormat, "%s");
  PlantString(kArgument, "xyz");
  // Each argument in a guest va_list takes an 8-byte slot, so the 32-bit address is planted as a
  // 64-bit value.
  PlantU64(kList, kArgument);
  // "ab" uses two of the four bytes, which leaves room for 'x' and the terminator.
  EXPECT_EQ(core::AppendFormattedText(0x1234, kBuffer, 4, kFormat, kList), -1);
  EXPECT_EQ(ReadBytes(kBuffer, 4), (Bytes{'a', 'b', 'x', 0}));
  PlantString(kBuffer, "ab");
  // On success the result counts the appended characters, 3, and not the whole length of 5.
  EXPECT_EQ(core::AppendFormattedText(0, kBuffer, 8, kFormat, kList), 3);
  EXPECT_EQ(ReadString(kBuffer), "abxyz");
}

TEST_F(TextBufferFormatTest, TheFixedTextsAppendOnlyWhereRoomIsLeft) {
  // The texts are read from the functions and not spelled out, so the checks below hold for
  // whatever nonempty, different texts they return.
  const std::string first = ReadString(core::FixedTextFirst());
  const std::string second = ReadString(core::FixedTextSecond());
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(second.empty());
  EXPECT_NE(first, second);

  PlantString(kBuffer, "ab");
  core::AppendFixedText(0, kBuffer, 32);
  EXPECT_EQ(ReadString(kBuffer), "ab" + first);
  // The current length equals the capacity: nothing is written.
  PlantBytes(kBuffer, Bytes{'a', 'b', 'c', 0xEE});
  core::AppendFixedText(0, kBuffer, 3);
  EXPECT_EQ(ReadBytes(kBuffer, 4), (Bytes{'a', 'b', 'c', 0xEE}));

  PlantString(kBuffer, "x");
  core::ReplaceLastCharWithFixedText(0, kBuffer, 32);
  EXPECT_EQ(ReadString(kBuffer),
            ""); // one character: emptied, nothing appended
  // An empty buffer has no last character to drop, yet the second text is still appended.
  PlantString(kBuffer, "");
  core::ReplaceLastCharWithFixedText(0, kBuffer, 32);
  EXPECT_EQ(ReadString(kBuffer), second);
  PlantString(kBuffer, "a,b,");
  core::ReplaceLastCharWithFixedText(0, kBuffer, 32);
  EXPECT_EQ(ReadString(kBuffer), "a,b" + second);
}

} // namespace
