// The request records: address entries and addresses, the base record, the address requests and
// the request that carries its own clone of the caller's object.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/guest.h>
#include <vdk/guest/strings.h>
#include <vdkruntime/heap/process_heap.h>

#include "game/online_fixture.h"
#include "game/online_planted_texts.h"
#include "online/call_handlers/client/client_task_methods.h"
#include "online/call_handlers/client/request_records.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/protocol_types/record_roots/owning_pointer.h"
#include "online/strings/text/framework_string.h"

namespace {

namespace ch = tavo::online::call_handlers;
namespace cr = tavo::online::core_runtime;
namespace pt = tavo::online::protocol_types;
namespace st = tavo::online::strings;

constexpr uint32_t kTexts = 0x82660000;    // planted C texts
// Each word holds the address of a string's characters. The records take such words as arguments
// and make their own copies of the text.
constexpr uint32_t kWords = 0x82661000;    // FrameworkString words, 4 bytes apart
constexpr uint32_t kEntry = 0x82662000;    // 16 bytes
constexpr uint32_t kOther = 0x82662100;    // 16 bytes
constexpr uint32_t kThird = 0x82662200;    // 16 bytes
// An address is three entries of 16 bytes in a row, at +0, +16 and +32.
constexpr uint32_t kAddress = 0x82663000;  // 48 bytes
constexpr uint32_t kAddressCopy = 0x82663100;
constexpr uint32_t kHolder = 0x82664000;  // an owning pointer
constexpr uint32_t kObjectTable = 0x82665000;
// Doubles of a held object's class: its deleting destructor and its clone.
constexpr uint32_t kDeleteDouble = ch::kClientTaskMethods.Address(48);
constexpr uint32_t kCloneDouble = ch::kClientTaskMethods.Address(49);

// Entry offsets.
constexpr uint32_t kTextA = 0;
// The number takes the upper 16 bits of this word, which is why the tests shift the word right by
// 16 before comparing.
constexpr uint32_t kNumber = 4;
constexpr uint32_t kTextB = 8;
constexpr uint32_t kTextC = 12;

class OnlineRequestRecordsTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    texts_.emplace(kTexts);
    // What is made once per framework generation (the allocator, the class tables, the string
    // layer's first block) is made before any case counts blocks.
    ch::RequestRecordTable();
    ch::AddressRequestRecordTable();
    ch::AddressRequestRecordExTable();
    ch::HolderRequestRecordTable();
    // The results of these calls are dropped; they are made for their side effects. Without them a
    // first use inside a test would add lasting blocks, and the comparison of live blocks before
    // and after would fail.
    cr::FrameworkDelete(cr::FrameworkNew(8, 0, 0));
    st::StringInitEmpty(kWords);
    st::StringDestroy(kWords);
  }
  // A new FrameworkString word holding a copy of `text`.
  uint32_t Word(const std::string& text) {
    // Each call takes the next word, and the counter is not set back by FreeWords. FreeWords is
    // therefore called once in a test, after the last Word, or it would destroy the same words
    // again.
    const uint32_t word = kWords + 4 * words_++;
    st::StringFromCString(word, (*texts_)(text));
    return word;
  }
  void FreeWords() {
    for (uint32_t i = 0; i < words_; ++i)
      st::StringDestroy(kWords + 4 * i);
  }
  std::string Text(uint32_t word) const {
    const uint32_t chars = ReadU32(word);
    // A string without characters reads as "<null>", which keeps it apart from an empty text. At
    // most 256 characters are read, so longer texts have to be read directly.
    return chars == 0 ? std::string("<null>") : vdk::guest::ReadString(chars, 256);
  }
  size_t LiveBlocks() const { return vdk::heap::ProcessHeap()->Stats().live_blocks; }

  std::optional<PlantedTexts> texts_;
  uint32_t words_ = 0;
};

TEST_F(OnlineRequestRecordsTest, AnEntryIsCompleteWithTextANumberAndTextB) {
  struct Case {
    const char* a;
    uint16_t number;
    const char* b;
    bool complete;
    uint32_t length;  // the second query
  };
  // Completeness needs text A, text B and a number other than 0. The length is less obvious:
  // "hostname" with number 0 and no text B gives 8, the length of text A, while a complete entry
  // gives that of text B. The first case cannot tell them apart, as "host" and "path" both have 4
  // characters; the last test in this file can.
  const Case cases[] = {
      {"host", 80, "path", true, 4}, {"", 80, "path", false, 0},    {"host", 0, "path", false, 4},
      {"host", 80, "", false, 0},    {"hostname", 0, "", false, 8}, {"", 0, "", false, 0},
  };
  for (const Case& c : cases) {
    // Text C is the same in each case and has no part in either answer.
    ch::ConstructRequestAddressEntryFrom(kEntry, Word(c.a), c.number, Word(c.b), Word("c"));
    EXPECT_EQ(ch::IsAddressEntryComplete(kEntry), c.complete) << c.a << c.number << c.b;
    EXPECT_EQ(ch::AddressEntryCompleteLength(kEntry), c.length) << c.a << c.number << c.b;
    ch::DestroyRequestAddressEntry(kEntry);
  }
  FreeWords();
}

TEST_F(OnlineRequestRecordsTest, EntriesCopyAndAssignTheirOwnTexts) {
  // Counted before the first Word, so the final comparison covers the source words as well as the
  // entries' texts.
  const size_t before = LiveBlocks();
  ch::ConstructRequestAddressEntry(kEntry);
  EXPECT_EQ(Text(kEntry + kTextA), "");
  EXPECT_EQ(ReadU32(kEntry + kNumber) >> 16, 0u);
  ch::ConstructRequestAddressEntryFrom(kOther, Word("a"), 0x1234, Word("b"), Word("c"));
  // Assignment goes onto an entry that already holds texts, which it has to replace without losing
  // their blocks. The copy below instead builds its entry in place, so its target must not hold
  // texts yet.
  ch::AssignRequestAddressEntry(kEntry, kOther);
  ch::ConstructRequestAddressEntryCopy(kThird, kOther);
  for (uint32_t entry : {kEntry, kThird}) {
    EXPECT_EQ(Text(entry + kTextA), "a");
    EXPECT_EQ(ReadU32(entry + kNumber) >> 16, 0x1234u);
    EXPECT_EQ(Text(entry + kTextB), "b");
    EXPECT_EQ(Text(entry + kTextC), "c");
    // Equal texts alone would also pass if the entries shared blocks, so the addresses are
    // compared too.
    for (uint32_t offset : {kTextA, kTextB, kTextC})
      EXPECT_NE(ReadU32(entry + offset), ReadU32(kOther + offset));  // a block of its own
  }
  ch::DestroyRequestAddressEntry(kOther);
  EXPECT_EQ(Text(kEntry + kTextB), "b");  // the copies outlive the source
  ch::DestroyRequestAddressEntry(kThird);
  ch::DestroyRequestAddressEntry(kEntry);
  FreeWords();
  EXPECT_EQ(LiveBlocks(), before);
}

TEST_F(OnlineRequestRecordsTest, AnAddressIsBuiltFromEntriesAndItsLaterEntriesReplaced) {
  const size_t before = LiveBlocks();
  ch::ConstructRequestAddressEntryFrom(kEntry, Word("one"), 1, Word("b1"), Word("c1"));
  ch::ConstructRequestAddressEntryFrom(kOther, Word("two"), 2, Word("b2"), Word("c2"));
  ch::ConstructRequestAddressEntryFrom(kThird, Word("three"), 3, Word("b3"), Word("c3"));
  ch::ConstructRequestAddressFromEntries(kAddress, kEntry, kOther, kThird);
  EXPECT_EQ(Text(kAddress + 0), "one");
  EXPECT_EQ(Text(kAddress + 16), "two");
  EXPECT_EQ(Text(kAddress + 32 + kTextC), "c3");
  // The first entry stays as it was. The arguments are in the order of their places: kThird goes
  // to the second and kEntry to the third, so "one" now stands first and last.
  ch::SetRequestAddressSecondAndThird(kAddress, kThird, kEntry);
  EXPECT_EQ(Text(kAddress + 16), "three");
  EXPECT_EQ(Text(kAddress + 32), "one");
  EXPECT_EQ(ReadU32(kAddress + 32 + kNumber) >> 16, 1u);
  ch::SetRequestAddressSecond(kAddress, kOther);
  ch::SetRequestAddressThird(kAddress, kOther);
  EXPECT_EQ(Text(kAddress + 16), "two");
  EXPECT_EQ(Text(kAddress + 32 + kTextB), "b2");
  // The address now holds "one", "two", "two", and the copy must show the replaced entries, not
  // those the address was built from.
  ch::ConstructRequestAddressCopy(kAddressCopy, kAddress);
  EXPECT_EQ(Text(kAddressCopy + 0), "one");
  EXPECT_EQ(Text(kAddressCopy + 32 + kTextC), "c2");
  ch::DestroyRequestAddress(kAddressCopy);
  ch::DestroyRequestAddress(kAddress);
  // Built from single values, an address repeats the same entry in all three places. The earlier
  // address had to be destroyed first, since building over it would lose its texts.
  ch::ConstructRequestAddressFrom(kAddress, Word("x"), 9, Word("y"), Word("z"));
  for (uint32_t i = 0; i < 3; ++i)
    EXPECT_EQ(Text(kAddress + 16 * i + kTextB), "y");
  ch::DestroyRequestAddress(kAddress);
  for (uint32_t entry : {kEntry, kOther, kThird})
    ch::DestroyRequestAddressEntry(entry);
  FreeWords();
  EXPECT_EQ(LiveBlocks(), before);
}

TEST_F(OnlineRequestRecordsTest, ABaseRecordCopiesItsNameAndStartsItsSecondTextEmpty) {
  const uint32_t record = cr::FrameworkNew(16, 0, 0);
  // A marker planted before construction, so the check below can tell a word left alone from one
  // that was set to 0.
  PlantU32(record + 4, 0x5EED5EED);
  ch::ConstructRequestRecord(record, 0xDEAD, Word(""));
  EXPECT_EQ(ReadU32(record), ch::RequestRecordTable());
  EXPECT_EQ(ReadU32(record + 4), 0x5EED5EEDu);  // the reserved word untouched
  EXPECT_EQ(Text(record + 8), "");
  EXPECT_EQ(Text(record + 12), "");
  // Through its class, as its owner deletes it.
  vdk::guest::Call<uint32_t(uint32_t, uint32_t)>(ReadU32(ReadU32(record)), record, 1);
  FreeWords();
}

// The 84 bytes are the 16-byte base, the 48-byte address from +16 to +63, two texts at +64 and
// +68, and three numbers from +72 on.
TEST_F(OnlineRequestRecordsTest, AnExtendedAddressRequestOwnsThirteenTextsAndFreesThemAll) {
  const size_t before = LiveBlocks();
  ch::ConstructRequestAddressFrom(kAddress, Word("host"), 443, Word("path"), Word("query"));
  const uint32_t record = cr::FrameworkNew(84, 0, 0);
  ch::ConstructAddressRequestRecordEx(record, 0, kAddress, Word("first"), Word("name"),
                                      Word("second"), 7, 8, 9);
  EXPECT_EQ(ReadU32(record), ch::AddressRequestRecordExTable());
  // The arguments are not in the order of the fields: "name" is handed over between "first" and
  // "second", but goes into the base at +8, while those two follow the address.
  EXPECT_EQ(Text(record + 8), "name");
  EXPECT_EQ(Text(record + 12), "");
  // 16 + 32 + 12 = +60, text C of the address's third entry.
  EXPECT_EQ(Text(record + 16 + 32 + kTextC), "query");
  EXPECT_EQ(Text(record + 64), "first");
  EXPECT_EQ(Text(record + 68), "second");
  EXPECT_EQ(ReadU32(record + 72), 7u);
  EXPECT_EQ(ReadU32(record + 76), 8u);
  EXPECT_EQ(ReadU32(record + 80), 9u);
  ch::DestroyRequestAddress(kAddress);
  FreeWords();
  // 9 address texts, 2 of its own, 2 of the base, and the record itself.
  EXPECT_EQ(LiveBlocks(), before + 14);
  vdk::guest::Call<uint32_t(uint32_t, uint32_t)>(ReadU32(ReadU32(record)), record, 1);
  EXPECT_EQ(LiveBlocks(), before);
}

TEST_F(OnlineRequestRecordsTest, AnAddressRequestKeepsItsNumberAndItsOwnClass) {
  const size_t before = LiveBlocks();
  ch::ConstructRequestAddress(kAddress);
  // This form has one number after the two texts instead of three, so it ends at 76 bytes and not
  // at 84.
  const uint32_t record = cr::FrameworkNew(76, 0, 0);
  ch::ConstructAddressRequestRecord(record, 0, kAddress, Word("f"), Word("n"), Word("s"), 42);
  EXPECT_EQ(ReadU32(record), ch::AddressRequestRecordTable());
  EXPECT_EQ(ReadU32(record + 72), 42u);
  ch::DestroyRequestAddress(kAddress);
  FreeWords();
  // Delete returns the record's address even though flag 1 has freed it, so the result is good for
  // comparing and not for reading.
  EXPECT_EQ(ch::DeleteAddressRequestRecord(record, 1), record);
  EXPECT_EQ(LiveBlocks(), before);
}

TEST_F(OnlineRequestRecordsTest, AHolderRequestOwnsItsCloneAndLeavesTheCallersObjectAlone) {
  constexpr uint32_t kCallerObject = 0x82666000;
  std::vector<uint32_t> deleted;
  uint32_t clones = 0;
  RegisterDouble<uint32_t(uint32_t, uint32_t)>(kDeleteDouble, [&](uint32_t object, uint32_t flags) {
    deleted.push_back(object);
    // The caller's object is planted memory and must not reach the heap. Should it be deleted by
    // mistake, its address still lands in `deleted` and the check at the end reports it.
    if ((flags & 1) != 0 && object != kCallerObject) cr::FrameworkDelete(object);
    return object;
  });
  RegisterDouble<uint32_t(uint32_t)>(kCloneDouble, [&](uint32_t object) {
    ++clones;
    const uint32_t clone = cr::FrameworkNew(8, 0, 0);
    // The clone takes over the class table, so that it can later be deleted through the same slot
    // 0 as the original.
    PlantU32(clone, ReadU32(object));
    // The value grows by one, 100 to 101, which marks the clone as the product of this double.
    PlantU32(clone + 4, ReadU32(object + 4) + 1);
    return clone;
  });
  // The held object's class has its deleting destructor in slot 0 and its clone in slot 1, 4 bytes
  // further on.
  PlantU32(kObjectTable, kDeleteDouble);
  PlantU32(kObjectTable + 4, kCloneDouble);
  PlantU32(kCallerObject, kObjectTable);
  PlantU32(kCallerObject + 4, 100);
  pt::ConstructOwningPointer(kHolder, kCallerObject);

  const size_t before = LiveBlocks();
  const uint32_t record = cr::FrameworkNew(44, 0, 0);
  ch::ConstructHolderRequestRecord(record, 0, 1, Word("first"), Word("name"), Word("second"), 2,
                                   kHolder, 3);
  EXPECT_EQ(ReadU32(record), ch::HolderRequestRecordTable());
  EXPECT_EQ(ReadU32(record + 16), 1u);
  EXPECT_EQ(Text(record + 20), "first");
  EXPECT_EQ(Text(record + 24), "second");
  EXPECT_EQ(ReadU32(record + 28), 2u);
  EXPECT_EQ(ReadU32(record + 40), 3u);
  EXPECT_EQ(clones, 1u);
  // The record carries an owning pointer of its own from +32, and the object is that pointer's
  // second word.
  const uint32_t clone = ReadU32(record + 36);
  ASSERT_NE(clone, 0u);
  EXPECT_NE(clone, kCallerObject);
  EXPECT_EQ(ReadU32(clone + 4), 101u);
  EXPECT_EQ(pt::OwnedObject(kHolder), kCallerObject);  // the source keeps its object
  FreeWords();
  ch::DeleteHolderRequestRecord(record, 1);
  // Exactly one deletion, and of the clone: the record owns what it cloned and nothing of the
  // caller's.
  EXPECT_EQ(deleted, std::vector<uint32_t>{clone});
  EXPECT_EQ(pt::OwnedObject(kHolder), kCallerObject);
  EXPECT_EQ(LiveBlocks(), before);
  // The holder still names the caller's object. It is emptied by hand, since destroying it would
  // call a double that refers to this test's local variables.
  PlantU32(kHolder + 4, 0);
}

TEST_F(OnlineRequestRecordsTest, AHolderRequestFromAnEmptyHolderTakesNothing) {
  // An empty holder has nothing to clone, so no object class or doubles are set up in this case.
  // The record's own pointer stays 0, and deleting the record must cope with that.
  pt::ConstructOwningPointer(kHolder, 0);
  const uint32_t record = cr::FrameworkNew(44, 0, 0);
  ch::ConstructHolderRequestRecord(record, 0, 0, Word("a"), Word("n"), Word("b"), 0, kHolder, 0);
  EXPECT_EQ(ReadU32(record + 36), 0u);
  FreeWords();
  ch::DeleteHolderRequestRecord(record, 1);
}

TEST_F(OnlineRequestRecordsTest, OddTextsAreCopiedWholeAndOnlyTheRecordsOwnCopiesFreed) {
  // Source texts planted outside the heap, each after a count word that lies about it (the
  // copies measure the characters, never the count), a long one, and a string holding none.
  constexpr uint32_t kOdd = 0x82666000;
  constexpr uint32_t kOddWords = 0x82667000;
  struct Case {
    uint32_t count;  // the word in front of the characters
    std::string text;
  };
  const Case cases[] = {{1, "longer than its count"}, {0xFFFFFFFF, "huge count"},
                        {0, ""}, {4, std::string(3000, 'x')}};
  uint32_t at = kOdd;
  for (uint32_t i = 0; i < 4; ++i) {
    PlantU32(at, cases[i].count);
    PlantedTexts(at + 4)(cases[i].text);
    // The string word points behind the count, at the first character, so the count is found 4
    // bytes before the text.
    PlantU32(kOddWords + 4 * i, at + 4);
    // Steps over the count, the characters and the closing zero, rounded up to the next multiple
    // of 4. The first text has 21 characters: 4 + 21 + 1 = 26, so the next one starts 28 bytes on.
    at += (4 + static_cast<uint32_t>(cases[i].text.size()) + 1 + 3) & ~3u;
  }
  PlantU32(kOddWords + 16, 0);  // a string with no characters at all
  const uint32_t none = kOddWords + 16;
  const size_t before = LiveBlocks();
  // 0xFFFF is the largest number an entry can hold. The third text is the one of 3000 characters.
  ch::ConstructRequestAddressEntryFrom(kEntry, kOddWords, 0xFFFF, kOddWords + 4, kOddWords + 12);
  EXPECT_EQ(Text(kEntry + kTextA), "longer than its count");
  EXPECT_EQ(ReadU32(kEntry + kNumber) >> 16, 0xFFFFu);
  EXPECT_EQ(Text(kEntry + kTextB), "huge count");
  // Read directly with a larger limit, as Text would stop after 256 characters.
  EXPECT_EQ(vdk::guest::ReadString(ReadU32(kEntry + kTextC), 4000), std::string(3000, 'x'));
  EXPECT_TRUE(ch::IsAddressEntryComplete(kEntry));
  // This is the length of text B, "huge count"; text A has 21 characters.
  EXPECT_EQ(ch::AddressEntryCompleteLength(kEntry), 10u);
  // Entries of no characters: not complete, and nothing to copy or free.
  ch::ConstructRequestAddressEntryFrom(kOther, none, 1, none, kOddWords + 8);
  // Copying a string with no characters gives a 0 word, not an empty text with a block of its own.
  EXPECT_EQ(ReadU32(kOther + kTextA), 0u);
  EXPECT_FALSE(ch::IsAddressEntryComplete(kOther));
  EXPECT_EQ(ch::AddressEntryCompleteLength(kOther), 0u);
  ch::AssignRequestAddressEntry(kThird, kOther);  // onto an entry of no texts either
  // The copies belong to the record: a whole request of them frees exactly its own blocks.
  ch::ConstructRequestAddressFromEntries(kAddress, kEntry, kOther, kEntry);
  const uint32_t record = cr::FrameworkNew(84, 0, 0);
  // The address, its source entries and the planted words all outlive this record. If it shared a
  // block with one of them, deleting it would take that block away before its owner destroys it
  // below.
  ch::ConstructAddressRequestRecordEx(record, 0, kAddress, kOddWords + 4, none, kOddWords + 12,
                                      0xFFFFFFFF, 0, 0xFFFFFFFF);
  EXPECT_EQ(ReadU32(record + 8), 0u);  // no name: none copied
  vdk::guest::Call<uint32_t(uint32_t, uint32_t)>(ReadU32(ReadU32(record)), record, 1);
  ch::DestroyRequestAddress(kAddress);
  ch::DestroyRequestAddressEntry(kThird);
  ch::DestroyRequestAddressEntry(kOther);
  ch::DestroyRequestAddressEntry(kEntry);
  EXPECT_EQ(LiveBlocks(), before);
  // The sources are untouched.
  EXPECT_EQ(ReadU32(kOdd), 1u);
  EXPECT_EQ(vdk::guest::ReadString(ReadU32(kOddWords), 64), "longer than its count");
}

}  // namespace
