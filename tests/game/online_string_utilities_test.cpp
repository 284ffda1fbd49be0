// String utilities and string members: prefixes, cuts, splits, member setters, appends, hex
// texts, the record-array holder and the endpoint address's text.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "game/online_records_fixture.h"
#include "online/core_runtime/numbers/byte_array.h"
#include "online/shared_objects/texts/string_members.h"
#include "online/shared_objects/texts/string_utilities.h"
#include "online/strings/text/framework_string.h"

namespace {

namespace so = tavo::online::shared_objects;
namespace str = tavo::online::strings;

// Runs the string helpers on words planted at fixed guest addresses and compares the resulting
// texts, and where it matters the block addresses and recorded calls. Cutting helpers write a new
// string into kOut and may shorten kSrc in place, so both are checked after a call. kOut is
// destroyed before it is reused, since the next result would overwrite the only pointer to its
// block.
constexpr uint32_t kSrc = 0x82600000;
constexpr uint32_t kOut = 0x82600004;
constexpr uint32_t kDelimiter = 0x82600008;
constexpr uint32_t kObject = 0x82600100;  // 16 words
constexpr uint32_t kArray = 0x82600200;
constexpr uint32_t kBytes = 0x82600300;
constexpr uint32_t kHolder = 0x82600400;
constexpr uint32_t kAddress = 0x82600500;

class OnlineLogsStringsTest : public OnlineRecordsTest {};

TEST_F(OnlineLogsStringsTest, LeftInitTakesAtMostItsLength) {
  MakeString(kSrc, 0, "abcdef");
  so::StringLeftInit(kOut, kSrc, 3);
  EXPECT_EQ(Str(kOut), "abc");
  str::StringDestroy(kOut);
  so::StringLeftInit(kOut, kSrc, 100);
  EXPECT_EQ(Str(kOut), "abcdef");
  str::StringDestroy(kOut);
  // Uses a word well past kOut and kDelimiter, so the null source overlaps neither of them.
  PlantU32(kSrc + 16, 0);
  so::StringLeftInit(kOut, kSrc + 16, 5);
  EXPECT_EQ(Str(kOut), "");
  str::StringDestroy(kOut);
  str::StringDestroy(kSrc);
}

TEST_F(OnlineLogsStringsTest, TakeHeadAndTakeTailCutAroundTheSkip) {
  MakeString(kSrc, 0, "abcdef");
  // The count says how much stays in the source: "ab" remains, the skipped "c" is dropped, and
  // "def" moves to the output.
  so::StringTakeTail(kOut, kSrc, 2, 1);
  EXPECT_EQ(Str(kOut), "def");
  EXPECT_EQ(Str(kSrc), "ab");
  str::StringDestroy(kOut);
  str::StringDestroy(kSrc);

  MakeString(kSrc, 0, "key=value");
  // The mirror image of the tail cut: the first 3 characters go to the output, the "=" is dropped,
  // and the source keeps what follows.
  so::StringTakeHead(kOut, kSrc, 3, 1);
  EXPECT_EQ(Str(kOut), "key");
  EXPECT_EQ(Str(kSrc), "value");
  str::StringDestroy(kOut);
  // A count and skip past the text are cut to it.
  so::StringTakeHead(kOut, kSrc, 4, 100);
  EXPECT_EQ(Str(kOut), "valu");
  EXPECT_EQ(Str(kSrc), "");
  str::StringDestroy(kOut);
  str::StringDestroy(kSrc);
}

TEST_F(OnlineLogsStringsTest, SplitFirstAtADelimiterAndWithoutOne) {
  struct Case {
    const char *text, *delimiter, *out, *rest;
  } cases[] = {
      {"a:b:c", ":", "a", "b:c"},
      {"a:b:c", ";", "a:b:c", ""},
      {"a:b:c", "", "a:b:c", ""},
      {"host//path", "//", "host", "path"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    MakeString(kSrc, 0, c.text);
    MakeString(kDelimiter, 1, c.delimiter);
    so::StringSplitFirst(kOut, kSrc, kDelimiter);
    EXPECT_EQ(Str(kOut), c.out);
    EXPECT_EQ(Str(kSrc), c.rest);
    str::StringDestroy(kOut);
    str::StringDestroy(kSrc);
    str::StringDestroy(kDelimiter);
  }
}

TEST_F(OnlineLogsStringsTest, MemberSettersAssignByPlaceAndSkipTheirOwnText) {
  // Clears all 16 words first, because a setter treats whatever its word holds as an old text to
  // replace.
  for (uint32_t k = 0; k < 16; ++k)
    PlantU32(kObject + 4 * k, 0);
  MakeString(kSrc, 0, "zero");
  so::SetStringMember0(kObject, kSrc);
  so::SetStringMember1(kObject, kSrc);
  so::SetStringMember3(kObject, kSrc);
  so::SetStringMember14(kObject, Text(1, "fourteen"));
  so::SetStringMember(kObject, kSrc);
  // Only this call passes "three", so the check at +12 shows which word it writes.
  so::SetStringMemberText(kObject, Text(2, "three"));
  EXPECT_EQ(Str(kObject), "zero");
  EXPECT_EQ(Str(kObject + 4), "zero");
  EXPECT_EQ(Str(kObject + 8), "zero");
  EXPECT_EQ(Str(kObject + 12), "three");
  EXPECT_EQ(Str(kObject + 56), "fourteen");
  EXPECT_NE(Chars(kObject), Chars(kSrc));

  ForgetCalls();
  const uint32_t before = Chars(kObject + 56);
  PlantU32(kOut, before);
  // Passing a member its own characters, or its own string word as in the next call, must neither
  // release nor allocate; the unchanged address confirms that the block stayed.
  so::SetStringMember14(kObject, before);
  so::SetStringMember0(kObject, kObject);
  EXPECT_EQ(Chars(kObject + 56), before);
  EXPECT_EQ(ReleaseCount(), 0u);
  EXPECT_TRUE(allocs_.empty());
  for (uint32_t k : {0u, 1u, 2u, 3u, 14u})
    str::StringDestroy(kObject + 4 * k);
  str::StringDestroy(kSrc);
}

TEST_F(OnlineLogsStringsTest, AppendAlwaysMakesANewBlock) {
  MakeString(kSrc, 0, "abc");
  MakeString(kOut, 1, "def");
  so::StringAppend(kSrc, kOut);
  EXPECT_EQ(Str(kSrc), "abcdef");
  MakeString(kDelimiter, 2, "");
  const uint32_t before = Chars(kSrc);
  // Even appending nothing moves the text to a new block, so a character address read before an
  // append must be read again afterwards.
  so::StringAppend(kSrc, kDelimiter);
  EXPECT_EQ(Str(kSrc), "abcdef");
  EXPECT_NE(Chars(kSrc), before);
  for (uint32_t s : {kSrc, kOut, kDelimiter})
    str::StringDestroy(s);
}

TEST_F(OnlineLogsStringsTest, ByteArraysBecomeLowercaseHex) {
  PlantBytes(kBytes, std::vector<uint8_t>{0x00, 0xAB, 0x7F});
  tavo::online::core_runtime::ByteArrayFromBytes(kArray, kBytes, 3);
  // Two digits per byte with leading zeros kept: 00, AB, 7F becomes "00ab7f". An array without
  // bytes gives an empty text.
  so::StringFromByteArrayHex(kOut, kArray);
  EXPECT_EQ(Str(kOut), "00ab7f");
  str::StringDestroy(kOut);
  tavo::online::core_runtime::ByteArrayDestroy(kArray);
  tavo::online::core_runtime::ByteArrayInit(kArray);
  so::StringFromByteArrayHex(kOut, kArray);
  EXPECT_EQ(Str(kOut), "");
  str::StringDestroy(kOut);
}

TEST_F(OnlineLogsStringsTest, ClearingAHolderWithoutAnArrayOnlyZeroesTheCount) {
  PlantU32(kHolder, 5);
  PlantU32(kHolder + 4, 0);
  ForgetCalls();
  // The count says 5 but the array word is null; the clear must not walk five records from address
  // 0.
  so::ClearStringRecordArray(kHolder);
  EXPECT_EQ(ReadU32(kHolder), 0u);
  EXPECT_EQ(ReleaseCount(), 0u);
}

TEST_F(OnlineLogsStringsTest, SettingAnEndpointAddressTextMarksItUnparsed) {
  constexpr uint32_t kTextField = kAddress + 68;  // text, parsed, has text, valid
  PlantU32(kTextField, 0);
  // Read as bytes from the high end: parsed 1, has text 0, valid 1, last byte 0. After the setter,
  // 0x00010000 means that only "has text" is set: a new text makes the earlier parse result and
  // its validity void.
  PlantU32(kTextField + 4, 0x01000100);  // parsed and valid set
  MakeString(kSrc, 0, "udp://host");
  EXPECT_EQ(so::EndpointAddressSetTextFromString(kAddress, kSrc), kAddress);
  EXPECT_EQ(Str(kTextField), "udp://host");
  EXPECT_EQ(ReadU32(kTextField + 4), 0x00010000u);
  EXPECT_EQ(so::EndpointAddressSetText(kAddress, Text(1, "tcp://x")), kAddress);
  EXPECT_EQ(Str(kTextField), "tcp://x");
  str::StringDestroy(kTextField);
  str::StringDestroy(kSrc);
}

}  // namespace
