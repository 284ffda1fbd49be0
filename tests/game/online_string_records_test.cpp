// String-holding records: the pair and its defaults, the text pair record, the records of words
// and a text, arrays of strings, string records in both deletion forms, the named word, the
// single-member setters and the text value.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/method.h>

#include "game/online_records_fixture.h"
#include "online/collections/string_records.h"
#include "online/collections/text_value.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/objects/tagged_objects.h"

namespace {

namespace col = tavo::online::collections;
namespace core = tavo::online::core_runtime;
namespace str = tavo::online::strings;

// Checks string-holding records by building them at fixed guest addresses, running one routine and
// reading the fields back word by word. A string field is one word pointing at its characters, and
// the block behind it starts 4 bytes earlier, so expected releases are written as the character
// address minus 4. ForgetCalls drops the calls recorded so far; it has to come right before the
// step being measured, or setup allocations and releases would be counted too. Addresses of texts
// about to be freed are saved beforehand, because the record can't be relied on for them
// afterwards.
constexpr uint32_t kRecord = 0x82600000;
constexpr uint32_t kOther = 0x82600200;
constexpr uint32_t kString = 0x82600400;  // a FrameworkString word
// A release has to name the category its block came from: FrameworkNew blocks go back under 3,
// FrameworkNewArray blocks under 4, and string blocks and NewCountedArray blocks under 9.
constexpr uint32_t kCategoryObject = 3, kCategoryArray = 4, kCategoryText = 9;

using OnlineRecordsStringsTest = OnlineRecordsTest;

TEST_F(OnlineRecordsStringsTest, ANewPairIsTwoEmptyStringsThatTheDefaultsReplace) {
  EXPECT_EQ(col::StringPairInit(kRecord), kRecord);
  ASSERT_NE(Chars(kRecord), 0u);
  ASSERT_NE(Chars(kRecord + 4), 0u);
  EXPECT_EQ(Str(kRecord), "");
  EXPECT_EQ(Str(kRecord + 4), "");
  // The word in front of the characters counts the terminator, so an empty string shows 1, not 0.
  EXPECT_EQ(ReadU32(Chars(kRecord) - 4), 1u);  // a one-byte block each
  // An empty string counts as missing here: the default replaces it even though the word is not
  // null. Each default touches its own half only, which is why the first is still empty after this
  // call.
  col::StringPairDefaultSecond(kRecord);
  EXPECT_EQ(Str(kRecord + 4), ReadString(col::StringPairDefaultSecondText()));
  EXPECT_EQ(Str(kRecord), "");
  col::StringPairDefaultFirst(kRecord);
  EXPECT_EQ(Str(kRecord), ReadString(col::StringPairDefaultFirstText()));
  EXPECT_NE(col::StringPairDefaultFirstText(), col::StringPairDefaultSecondText());

  // A second holding text is left alone; a null one takes the default.
  str::StringAssignCStr(kRecord + 4, Text(0, "mine"));
  col::StringPairDefaultSecond(kRecord);
  EXPECT_EQ(Str(kRecord + 4), "mine");
  ForgetCalls();
  col::StringPairDestroy(kRecord);
  EXPECT_EQ(Released(kCategoryText).size(), 2u);
  PlantU32(kRecord, 0);
  MakeString(kRecord + 4, 1, "only");
  const uint32_t second = Chars(kRecord + 4);
  ForgetCalls();
  col::StringPairDestroy(kRecord);  // a null first frees only the second
  EXPECT_EQ(Released(kCategoryText), (std::vector<uint32_t>{second - 4}));
  EXPECT_EQ(ReleaseCount(), 1u);
}

// The word at +12 is set by the init alone, from whether a second text was passed. A missing
// second text is stored as an empty string, so the strings themselves can't tell "not given" from
// "given but empty"; only this word can.
TEST_F(OnlineRecordsStringsTest, TheTextPairRecordNotesWhetherItsSecondTextWasGiven) {
  EXPECT_EQ(col::TextPairRecordInit(kRecord, Text(0, "host"), 0), kRecord);
  EXPECT_EQ(ReadU32(kRecord), col::TextPairRecordTable());
  EXPECT_EQ(Str(kRecord + 4), "host");
  EXPECT_EQ(Str(kRecord + 8), "");  // empty, not null
  EXPECT_EQ(ReadU32(kRecord + 12), 0u);
  col::TextPairRecordSetSecond(kRecord, Text(1, "port"));
  EXPECT_EQ(Str(kRecord + 8), "port");
  EXPECT_EQ(ReadU32(kRecord + 12), 0u);  // unchanged by the setter
  col::TextPairRecordSetFirst(kRecord, Text(2, "name"));
  EXPECT_EQ(Str(kRecord + 4), "name");
  col::TextPairRecordDestroy(kRecord);
  EXPECT_EQ(ReadU32(kRecord + 12), 0u);

  col::TextPairRecordInit(kRecord, Text(0, "a"), Text(1, "b"));
  EXPECT_EQ(ReadU32(kRecord + 12), 1u);
  EXPECT_EQ(Str(kRecord + 8), "b");
  // Slot 0 with flag 0 keeps the storage; the texts go in the order second, first.
  const uint32_t first = Chars(kRecord + 4), second = Chars(kRecord + 8);
  ForgetCalls();
  // Calls through the table word the init stored at +0, so it also proves that slot 0 of that
  // table is the deleting destructor. It returns the record's address even when the storage is
  // kept.
  EXPECT_EQ((vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, kRecord, 0u)), kRecord);
  EXPECT_EQ(Released(kCategoryText), (std::vector<uint32_t>{second - 4, first - 4}));
  // This record was built with a second text, so the word was 1 before the call; the 0 shows that
  // destruction clears it. In the first half it had been 0 all along.
  EXPECT_EQ(ReadU32(kRecord + 12), 0u);

  // 16 bytes hold the whole record: table word, two string words and the given word. With flag 1
  // the storage itself goes back as well, under the object category.
  const uint32_t heap = core::FrameworkNew(16, 0, 0);
  col::TextPairRecordInit(heap, Text(0, "x"), 0);
  ForgetCalls();
  col::TextPairRecordDelete(heap, 1);
  EXPECT_EQ(Released(kCategoryObject), (std::vector<uint32_t>{heap}));
}

TEST_F(OnlineRecordsStringsTest, RecordsOfWordsAndATextOwnTheirCopies) {
  // Fills all 20 bytes (four words and the string word) with a non-zero pattern, so the zeros read
  // below must have been written by the init.
  PlantBytes(kRecord, std::vector<uint8_t>(20, 0xEE));
  EXPECT_EQ(col::WordsAndTextRecordInit(kRecord), kRecord);
  for (uint32_t k = 0; k < 4; ++k)
    EXPECT_EQ(ReadU32(kRecord + 4 * k), 0u);
  EXPECT_EQ(Str(kRecord + 16), "");
  col::WordsAndTextRecordSetText(kRecord, Text(0, "text"));
  EXPECT_EQ(Str(kRecord + 16), "text");
  const uint32_t own = Chars(kRecord + 16);
  ForgetCalls();
  // Freeing the old block before copying would destroy the source here, so the setter has to
  // notice that both addresses are the same.
  col::WordsAndTextRecordSetText(kRecord, own);  // its own characters: nothing
  EXPECT_EQ(ReleaseCount(), 0u);
  // A null text leaves a null word, unlike the init, which makes an empty string. Readers of this
  // field have to cope with both.
  col::WordsAndTextRecordSetText(kRecord, 0);
  EXPECT_EQ(Chars(kRecord + 16), 0u);
  col::WordsAndTextRecordDestroy(kRecord);

  MakeString(kString, 1, "pair");
  // The argument order is not the memory order: the third number lands at +12, behind the text at
  // +8.
  EXPECT_EQ(col::WordPairTextRecordInit(kRecord, 1, 2, 3, kString), kRecord);
  EXPECT_EQ(ReadU32(kRecord), 1u);
  EXPECT_EQ(ReadU32(kRecord + 4), 2u);
  EXPECT_EQ(ReadU32(kRecord + 12), 3u);
  EXPECT_EQ(Str(kRecord + 8), "pair");
  EXPECT_EQ(col::WordPairTextRecordCopy(kOther, kRecord), kOther);
  EXPECT_EQ(ReadU32(kOther + 12), 3u);
  EXPECT_NE(Chars(kOther + 8), Chars(kRecord + 8));
  col::WordPairTextRecordDestroy(kOther);
  EXPECT_EQ(Str(kRecord + 8), "pair");  // the source's text is intact
  col::WordPairTextRecordDestroy(kRecord);
  // A null source string stays null in the record; it is not turned into an empty string.
  PlantU32(kString + 4, 0);
  col::WordPairTextRecordInit(kRecord, 0, 0, 0, kString + 4);
  EXPECT_EQ(Chars(kRecord + 8), 0u);
  str::StringDestroy(kString);
}

TEST_F(OnlineRecordsStringsTest, StringArraysReleaseTheStringsInUse) {
  struct Case {
    uint32_t count;
    size_t released;
  };
  // The count word sits at +128, right after 32 string words of 4 bytes. The destroy caps it at
  // 32, so 33 and 0xFFFFFFFF both release 32 strings and never treat the count word as a string.
  // With a count of 3, the loop at the end frees the other 29.
  for (const Case c : {Case{0, 0}, Case{3, 3}, Case{32, 32}, Case{33, 32}, Case{0xFFFFFFFF, 32}}) {
    for (uint32_t k = 0; k < 32; ++k)
      MakeString(kRecord + 4 * k, 0, "s");
    PlantU32(kRecord + 128, c.count);
    ForgetCalls();
    col::FixedStringArrayDestroy(kRecord);
    EXPECT_EQ(Released(kCategoryText).size(), c.released) << c.count;
    for (uint32_t k = static_cast<uint32_t>(c.released); k < 32; ++k)
      str::StringDestroy(kRecord + 4 * k);
  }

  // A counted array of strings: the first `count` strings, then the block.
  const uint32_t first = str::NewCountedArray(3, 0, 0);
  ASSERT_NE(first, 0u);
  for (uint32_t k = 0; k < 3; ++k)
    MakeString(first + 4 * k, k, "t");
  const uint32_t s0 = Chars(first), s1 = Chars(first + 4), s2 = Chars(first + 8);
  ForgetCalls();
  // The caller's count of 2 is below the array's 3, so the third string survives while the block
  // that held its word is gone. It can then be freed only through the address saved in s2.
  col::StringArrayDelete(first, 2);
  EXPECT_EQ(Released(kCategoryText), (std::vector<uint32_t>{s0 - 4, s1 - 4, first - 4}));
  str::FreeStringBuffer(s2);

  // A count beyond the array's own count word releases only the array's strings.
  const uint32_t small = str::NewCountedArray(1, 0, 0);
  MakeString(small, 0, "u");
  const uint32_t u = Chars(small);
  ForgetCalls();
  col::StringArrayDelete(small, 1000);
  EXPECT_EQ(Released(kCategoryText), (std::vector<uint32_t>{u - 4, small - 4}));
  const uint32_t none = str::NewCountedArray(2, 0, 0);
  ForgetCalls();
  col::StringArrayDelete(none, 0);
  EXPECT_EQ(Released(kCategoryText), (std::vector<uint32_t>{none - 4}));
}

TEST_F(OnlineRecordsStringsTest, StringRecordsAreDeletedSinglyOrAsACountedArray) {
  // Single form: flags 0 keep the record, flags 1 free it with category 3.
  MakeString(kRecord, 0, "one");
  const uint32_t text = Chars(kRecord);
  ForgetCalls();
  // Flags 0 and 1 treat the address as one 8-byte record, while 3 treats it as the first element
  // of an array with a count word in front.
  EXPECT_EQ(col::DeleteStringRecords(kRecord, 0), kRecord);
  EXPECT_EQ(Released(kCategoryText), (std::vector<uint32_t>{text - 4}));
  EXPECT_EQ(ReleaseCount(), 1u);
  const uint32_t single = core::FrameworkNew(8, 0, 0);
  PlantU32(single, 0);
  ForgetCalls();
  EXPECT_EQ(col::DeleteStringRecords(single, 1), single);
  EXPECT_EQ(Released(kCategoryObject), (std::vector<uint32_t>{single}));

  // Array form: from the last element down, then the count word's block in category 4.
  const uint32_t block = core::FrameworkNewArray(4 + 3 * 8, 0, 0);
  ASSERT_NE(block, 0u);
  PlantU32(block, 3);
  const uint32_t first = block + 4;
  std::vector<uint32_t> texts;
  for (uint32_t k = 0; k < 3; ++k) {
    MakeString(first + 8 * k, k, "e");
    texts.push_back(Chars(first + 8 * k));
  }
  ForgetCalls();
  // The array form returns the address of the count word, 4 below the address passed in; the
  // single form returns its argument unchanged.
  EXPECT_EQ(col::DeleteStringRecords(first, 3), block);
  EXPECT_EQ(Released(kCategoryText),
            (std::vector<uint32_t>{texts[2] - 4, texts[1] - 4, texts[0] - 4}));
  EXPECT_EQ(Released(kCategoryArray), (std::vector<uint32_t>{block}));

  // A count of 0 frees only the count word's allocation.
  const uint32_t empty = core::FrameworkNewArray(4, 0, 0);
  PlantU32(empty, 0);
  ForgetCalls();
  EXPECT_EQ(col::DeleteStringRecords(empty + 4, 3), empty);
  EXPECT_EQ(Released(kCategoryArray), (std::vector<uint32_t>{empty}));
  EXPECT_EQ(ReleaseCount(), 1u);
}

TEST_F(OnlineRecordsStringsTest, ANamedWordCopiesItsNameAndStartsItsWordAtZero) {
  MakeString(kString, 0, "level");
  // A leftover value in the word, so that the 0 below has to come from the init.
  PlantU32(kRecord + 8, 77);
  EXPECT_EQ(col::NamedWordInit(kRecord, kString), kRecord);
  EXPECT_EQ(ReadU32(kRecord), col::NamedWordTable());
  EXPECT_EQ(Str(kRecord + 4), "level");
  EXPECT_NE(Chars(kRecord + 4), Chars(kString));
  EXPECT_EQ(ReadU32(kRecord + 8), 0u);
  PlantU32(kRecord + 8, 5);
  col::NamedWordCopy(kOther, kRecord);
  // The source held 5, so the copy resets the word instead of carrying it over.
  EXPECT_EQ(ReadU32(kOther + 8), 0u);
  EXPECT_NE(Chars(kOther + 4), Chars(kRecord + 4));
  col::NamedWordDestroy(kOther);
  // Destruction leaves the base object's table in the first word, so a later call through that
  // word would no longer reach the named word's own methods.
  EXPECT_EQ(ReadU32(kOther), tavo::online::foundation::TableOnlyObjectTable());
  col::NamedWordDestroy(kRecord);
  str::StringDestroy(kString);
}

TEST_F(OnlineRecordsStringsTest, TheSettersAssignAndTheHandedOverStringIsReleased) {
  PlantU32(kRecord, 0x82001000);  // a class identity
  MakeString(kRecord + 4, 0, "old");
  PlantU32(kRecord + 8, 0);
  MakeString(kString, 1, "new");
  const uint32_t old_text = Chars(kRecord + 4), handed = Chars(kString);
  ForgetCalls();
  // Takes ownership of the string in kString: the record gets its own copy, the old text is
  // released first, then the one handed over. The caller must not destroy kString afterwards.
  col::SetNameTakingString(kRecord, kString);
  EXPECT_EQ(Str(kRecord + 4), "new");
  EXPECT_EQ(Released(kCategoryText), (std::vector<uint32_t>{old_text - 4, handed - 4}));
  // Handed its own characters, the record keeps them.
  PlantU32(kString, Chars(kRecord + 4));
  ForgetCalls();
  // Both words now point at the same block. Releasing the handed string as usual would leave the
  // record with freed characters, so nothing is released.
  col::SetNameTakingString(kRecord, kString);
  EXPECT_EQ(ReleaseCount(), 0u);
  EXPECT_EQ(Str(kRecord + 4), "new");

  MakeString(kString, 2, "valued");
  // This setter and SetTextMember only copy; their source strings still belong to the caller,
  // which destroys them at the end of the test.
  col::SetNameAndValue(kRecord, kString, 42);
  EXPECT_EQ(Str(kRecord + 4), "valued");
  EXPECT_EQ(ReadU32(kRecord + 8), 42u);
  MakeString(kString + 4, 3, "text");
  col::SetTextMember(kRecord, kString + 4);
  EXPECT_EQ(Str(kRecord + 4), "text");
  const uint32_t last = Chars(kRecord + 4);
  ForgetCalls();
  col::ReleaseLoneString(kRecord + 4);
  EXPECT_EQ(Released(kCategoryText), (std::vector<uint32_t>{last - 4}));
  str::StringDestroy(kString);
  str::StringDestroy(kString + 4);
}

TEST_F(OnlineRecordsStringsTest, TextValueCopiesNeverCarryTheExtraWord) {
  MakeString(kString, 0, "address");
  EXPECT_EQ(col::TextValueInit(kRecord, kString), kRecord);
  EXPECT_EQ(ReadU32(kRecord), col::TextValueTable());
  EXPECT_EQ(Str(kRecord + 4), "address");
  EXPECT_EQ(ReadU32(kRecord + 8), 0u);
  PlantU32(kRecord + 8, 99);
  col::TextValueCopy(kOther, kRecord);
  EXPECT_EQ(Str(kOther + 4), "address");
  EXPECT_NE(Chars(kOther + 4), Chars(kRecord + 4));
  EXPECT_EQ(ReadU32(kOther + 8), 0u);
  // Assigned to itself: the block stays, the extra word is cleared.
  const uint32_t own = Chars(kRecord + 4);
  ForgetCalls();
  // Self-assignment is not a complete no-op: the text block is kept without any release, yet the
  // extra word still drops from 99 to 0.
  EXPECT_EQ(col::TextValueAssign(kRecord, kRecord), kRecord);
  EXPECT_EQ(Chars(kRecord + 4), own);
  EXPECT_EQ(ReadU32(kRecord + 8), 0u);
  EXPECT_EQ(ReleaseCount(), 0u);

  // Hands back a separate copy in the caller's word, so the caller has to destroy it, and it
  // doesn't depend on the value staying alive.
  EXPECT_EQ(col::GetHeldText(kString + 4, kRecord), kString + 4);
  EXPECT_EQ(Str(kString + 4), "address");
  EXPECT_NE(Chars(kString + 4), own);
  col::TextValueDestroy(kOther);
  EXPECT_EQ(ReadU32(kOther), tavo::online::foundation::TableOnlyObjectTable());
  col::TextValueDestroy(kRecord);
  str::StringDestroy(kString);
  str::StringDestroy(kString + 4);
}

TEST_F(OnlineRecordsStringsTest, TheByteSumOfATextIsTakenModulo256) {
  constexpr uint32_t kSum = 0x82600600;
  struct Case {
    const char* text;
    uint8_t sum;
  };
  // "abc" is 97 + 98 + 99 = 294, and 294 - 256 = 38. "\xFF\x01" adds up to exactly 256 and wraps
  // to 0.
  for (const Case c : {Case{"abc", 38}, Case{"", 0}, Case{"\xFF\x01", 0}, Case{"A", 65}}) {
    MakeString(kString, 0, c.text);
    PlantU8(kSum, 0xEE);
    ForgetCalls();
    col::StringByteSum(kSum, kString);
    EXPECT_EQ(ReadU8(kSum), c.sum) << c.text;
    EXPECT_EQ(Released(kCategoryText).size(), 1u);  // the temporary copy
    str::StringDestroy(kString);
  }
  // A null string still writes its result: the planted 0xEE becomes 0 instead of being left in
  // place.
  PlantU32(kString, 0);
  PlantU8(kSum, 0xEE);
  col::StringByteSum(kSum, kString);
  EXPECT_EQ(ReadU8(kSum), 0u);
}

}  // namespace
