// The thirty-method service's lists (u32 values, id-string entries): their wire forms (count, then
// the elements in order), reads that empty the list first, counts the bytes left cannot hold and
// an element that does not read; the id-string entry's deleting destructor.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <vdk/guest/method.h>

#include "game/online_holder_factory_double.h"
#include "game/online_stream_messages.h"
#include "game/online_wire_bytes.h"
#include "online/remote_calls/remote_calls_api.h"
#include "online/call_handlers/call_handlers_api.h"
#include "online/client_proxies/calls/client_call.h"
#include "online/client_proxies/calls/client_call_sending.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/online_methods.h"
#include "online/protocol_types/small_types/holder_factory.h"
#include "online/protocol_types/record_roots/id_records.h"
#include "online/protocol_types/record_roots/owning_pointer.h"
#include "online/serialisation/streams/message_stream.h"
#include "online/strings/text/framework_string.h"

namespace {

namespace ch = tavo::online::call_handlers;
namespace rc = tavo::online::remote_calls;
namespace str = tavo::online::strings;
namespace pt = tavo::online::protocol_types;
namespace ser = tavo::online::serialisation;
using online_wire::Bytes;
using online_wire::Concat;
using online_wire::Le32;
using online_wire::StringFieldBytes;
using Values = std::vector<uint32_t>;

// Planted places. Literal offsets: a list's head node +0 and count +4.
constexpr uint32_t kList = 0x82800100;
// An id-string entry: table +0, number +4, text +8 (a string's characters word).
constexpr uint32_t kEntry = 0x82800200;
// Scratch place for a C string's characters: a test plants the text here and then assigns it to an
// entry's string at +8. It sits 0x100 above kEntry, which leaves room for further entries at
// kEntry + 0x40 and + 0x80.
constexpr uint32_t kText = 0x82800300;

using OnlineService30ListsTest = OnlineStreamTest;

// Two writers, WriteU32List and WriteNumberList, are held to one wire form: the first on an empty
// list, the second on a filled one. An empty list still writes its four-byte count.
TEST_F(OnlineService30ListsTest, AU32ListIsItsCountThenItsValues) {
  ASSERT_TRUE(rc::ConstructU32List(kList));
  Build({});
  EXPECT_TRUE(rc::WriteU32List(kMessage, kList));
  EXPECT_EQ(Content(), (Bytes{0, 0, 0, 0}));
  for (const uint32_t value : {7u, 0x12345678u, 0u}) ASSERT_TRUE(rc::AppendToU32List(kList, value));
  EXPECT_EQ(ReadU32(kList + 4), 3u);
  Build({});
  EXPECT_TRUE(rc::WriteNumberList(kMessage, kList));
  // Count and values are little-endian words, so 0x12345678 goes out as 78 56 34 12. The trailing
  // 0 is an ordinary value and is written like the others.
  EXPECT_EQ(Content(), (Bytes{3, 0, 0, 0, 7, 0, 0, 0, 0x78, 0x56, 0x34, 0x12, 0, 0, 0, 0}));
  rc::DestroyU32List(kList);
  // Destroying the list also clears its head word, so no address of a freed node stays behind in
  // the planted place.
  EXPECT_EQ(ReadU32(kList), 0u);
}

// The list holds 100 and 200 before every read, so a failed read that left old values in place
// would show up in the value comparison.
TEST_F(OnlineService30ListsTest, AReadEmptiesTheListAndTakesNoMoreThanTheBytesLeftHold) {
  struct Case {
    const char* what;
    Bytes bytes;
    bool whole;
    Values values;
    uint8_t error;
    uint32_t unread;
  };
  // The last column is what stays unread. With count 3 over two values and a byte, 12 bytes are
  // needed and 9 are left, so the reader stops after the count and 9 remain. 0x40000001 values
  // need 0x100000004 bytes; in 32 bits that would wrap to 4 and match the four bytes present, so
  // the need must not be computed that way. A count cut short leaves its own two bytes unread.
  const std::vector<Case> cases = {
      {"count 0 empties the list", Le32(0), true, {}, 0, 0},
      {"two values in wire order, the rest left", Concat({Le32(2), Le32(9), Le32(5), {0xAA}}),
       true, {9, 5}, 0, 1},
      {"no count at all", {}, false, {}, 1, 0},
      {"a count cut short", {1, 0}, false, {}, 1, 2},
      // A count the bytes left cannot hold (4 per value) reads no value.
      {"count 3 over two values and a byte", Concat({Le32(3), Le32(1), Le32(2), {0}}), false, {},
       1, 9},
      {"count 0xFFFFFFFF over nothing", Le32(0xFFFFFFFF), false, {}, 1, 0},
      {"count 0x40000001 over four bytes", Concat({Le32(0x40000001), Le32(1)}), false, {}, 1, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(rc::ConstructU32List(kList));
    ASSERT_TRUE(rc::AppendToU32List(kList, 100));
    ASSERT_TRUE(rc::AppendToU32List(kList, 200));
    Build(c.bytes);
    EXPECT_EQ(rc::ReadU32List(kMessage, kList), c.whole);
    EXPECT_EQ(rc::U32ListValues(kList), c.values);
    // The stored count is compared apart from the walked values, as a failed read must leave the
    // count word and the links in agreement.
    EXPECT_EQ(ReadU32(kList + 4), c.values.size());
    EXPECT_EQ(Error(), c.error);
    EXPECT_EQ(Unread(), c.unread);
    rc::DestroyU32List(kList);
  }
}

using Entries = std::vector<std::pair<uint32_t, std::string>>;

class OnlineService30IdStringListTest : public OnlineService30ListsTest {
 protected:
  // Builds the list at kList through one temporary entry at kEntry, which is destroyed after each
  // append; the list must therefore keep its own text. It constructs over whatever kList holds, so
  // a test that plants twice has to destroy the first list before the second call.
  void Plant(const Entries& entries) {
    ASSERT_TRUE(rc::ConstructIdStringList(kList));
    for (const auto& [number, text] : entries) {
      ch::ConstructIdStringEntry(kEntry);
      PlantU32(kEntry + 4, number);
      PlantString(kText, text);
      str::StringAssignCStr(kEntry + 8, kText);
      ASSERT_TRUE(rc::AppendToIdStringList(kList, kEntry));
      ch::DestroyIdStringEntry(kEntry);
    }
  }
  // Walks the list back into host pairs and checks that every element carries the entry table. The
  // check is an EXPECT because a fatal gtest assertion cannot be used in a function that returns a
  // value.
  Entries Read() const {
    Entries entries;
    for (const uint32_t entry : rc::IdStringListEntries(kList)) {
      EXPECT_EQ(ReadU32(entry), ch::IdStringEntryTable());
      // An empty text may have no characters at all: a zero word at +8 is taken as "" and not
      // followed as an address.
      const uint32_t chars = ReadU32(entry + 8);
      entries.emplace_back(ReadU32(entry + 4), chars == 0 ? "" : ReadString(chars));
    }
    return entries;
  }
};

TEST_F(OnlineService30IdStringListTest, EntriesAreTheirNumberThenTheirTextInListOrder) {
  Plant({{7, "a"}, {9, ""}});
  Build({});
  EXPECT_TRUE(rc::WriteIdStringList(kMessage, kList));
  // The same 17 bytes serve as the expected output and then as the input of the read: 4 for the
  // count, 7 for the entry with "a" (number, two-byte length, one character) and 6 for the one
  // with an empty text.
  const Bytes golden = Concat({Le32(2), Le32(7), StringFieldBytes("a"), Le32(9), StringFieldBytes("")});
  EXPECT_EQ(Content(), golden);
  rc::DestroyIdStringList(kList);

  Plant({{1, "old"}});
  Build(golden);
  EXPECT_TRUE(rc::ReadIdStringList(kMessage, kList));
  EXPECT_EQ(Read(), (Entries{{7, "a"}, {9, ""}}));
  EXPECT_EQ(Error(), 0);
  rc::DestroyIdStringList(kList);
}

TEST_F(OnlineService30IdStringListTest, AReadTakesNoMoreThanTheBytesLeftHold) {
  struct Case {
    const char* what;
    Bytes bytes;
    bool whole;
    Entries entries;
    uint8_t error;
  };
  // Two different stops. Count 3 needs at least 18 bytes, so it fails before any entry is made. In
  // the last case count 2 needs 12 and 15 are left, so reading starts; the first entry stays, and
  // the second, whose length says 9 with two characters present, is not in the list.
  const std::vector<Case> cases = {
      {"count 0 empties the list", Le32(0), true, {}, 0},
      {"no count at all", {}, false, {}, 1},
      // 6 bytes at least per entry: 13 bytes left cannot hold 3.
      {"count 3 over two entries", Concat({Le32(3), Le32(1), StringFieldBytes("x"),
                                           Le32(2), Bytes{0, 0}}), false, {}, 1},
      {"count 0xFFFFFFFF over nothing", Le32(0xFFFFFFFF), false, {}, 1},
      // The reading stops at the first entry that does not read.
      {"second entry's text cut", Concat({Le32(2), Le32(1), StringFieldBytes("x"), Le32(2),
                                          Bytes{9, 0, 'y', 'z'}}), false, {{1, "x"}}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Plant({{5, "old"}, {6, "older"}});
    Build(c.bytes);
    EXPECT_EQ(rc::ReadIdStringList(kMessage, kList), c.whole);
    EXPECT_EQ(Read(), c.entries);
    EXPECT_EQ(ReadU32(kList + 4), c.entries.size());
    EXPECT_EQ(Error(), c.error);
    rc::DestroyIdStringList(kList);
  }
}

TEST_F(OnlineService30IdStringListTest, AnEntrysSlotZeroDestroysItsTextAndFreesOnBitZero) {
  // Twelve bytes are the entry's three words. It comes from the framework's allocator, unlike the
  // planted entries, because the call below gives the storage back.
  const uint32_t entry = tavo::online::core_runtime::FrameworkNew(12, 0, 0);
  ASSERT_NE(entry, 0u);
  ch::ConstructIdStringEntry(entry);
  PlantString(kText, "text");
  str::StringAssignCStr(entry + 8, kText);
  // Slot 0 is reached through the table word that the constructor wrote. The flag 1 has bit zero
  // set, so the entry is destroyed and freed, and its address is returned as a value that must not
  // be followed any more. No DestroyIdStringEntry may come after it.
  EXPECT_EQ((vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, entry, 1u)), entry);
}

TEST_F(OnlineService30IdStringListTest, EntriesCompareByNumberAndTextAndAssignBoth) {
  constexpr uint32_t kOther = kEntry + 0x40;
  constexpr uint32_t kCopy = kEntry + 0x80;
  ch::ConstructIdStringEntry(kEntry);
  ch::ConstructIdStringEntry(kOther);
  EXPECT_TRUE(ch::IdStringEntriesEqual(kEntry, kOther));  // both 0 and empty
  PlantU32(kOther + 4, 9);
  PlantString(kText, "b");
  str::StringAssignCStr(kOther + 8, kText);
  EXPECT_FALSE(ch::IdStringEntriesEqual(kEntry, kOther));
  PlantU32(kEntry + 4, 9);
  EXPECT_FALSE(ch::IdStringEntriesEqual(kEntry, kOther));  // the texts differ
  ch::AssignIdStringEntry(kEntry, kOther);
  EXPECT_TRUE(ch::IdStringEntriesEqual(kEntry, kOther));
  EXPECT_EQ(ReadString(ReadU32(kEntry + 8)), "b");
  // A copy into raw storage: its class, number and an own copy of the text; none for null.
  PlantU32(kCopy, 0);
  ch::CopyIdStringEntryInto(0, kOther);
  ch::CopyIdStringEntryInto(kCopy, kOther);
  // The table word was zeroed beforehand, so a match here proves that the copy wrote it.
  EXPECT_EQ(ReadU32(kCopy), ch::IdStringEntryTable());
  EXPECT_TRUE(ch::IdStringEntriesEqual(kCopy, kOther));
  // Different character addresses show that the two texts are separate, which lets the loop below
  // destroy all three entries without releasing one text twice.
  EXPECT_NE(ReadU32(kCopy + 8), ReadU32(kOther + 8));
  for (const uint32_t entry : {kEntry, kOther, kCopy}) ch::DestroyIdStringEntry(entry);
}

class OnlineService30HolderListTest : public WithHolderFactoryDouble<OnlineService30ListsTest> {
 protected:
  // Turns the holders into the ids of what they hold; a holder without an object shows as 0.
  std::vector<uint32_t> Ids() const {
    std::vector<uint32_t> ids;
    for (const uint32_t holder : rc::HolderListElements(kList)) ids.push_back(HeldId(holder));
    return ids;
  }
};

TEST_F(OnlineService30HolderListTest, ObjectsGoThroughTheFactoryInListOrder) {
  ASSERT_TRUE(rc::ConstructHolderList(kList));
  Build({});
  EXPECT_TRUE(rc::WriteObjectList(kMessage, kList));
  EXPECT_EQ(Content(), Le32(0));
  Build(Concat({Le32(3), Le32(7), Le32(0), Le32(9)}));
  EXPECT_TRUE(rc::ReadHolderList(kMessage, kList));
  EXPECT_EQ(Ids(), (Values{7, 0, 9}));
  // Three elements but two objects: id 0 on the wire makes no object, yet its empty holder keeps
  // its place in the list and is written back as 0.
  EXPECT_EQ(made_, 2);
  Build({});
  EXPECT_TRUE(rc::WriteHolderList(kMessage, kList));
  EXPECT_EQ(Content(), Concat({Le32(3), Le32(7), Le32(0), Le32(9)}));
  // Reading again deletes the objects held first.
  Build(Concat({Le32(1), Le32(4)}));
  EXPECT_TRUE(rc::ReadHolderList(kMessage, kList));
  EXPECT_EQ(Ids(), (Values{4}));
  rc::DestroyHolderList(kList);
}

// Here the count is not weighed against the bytes left, in contrast to the u32 and entry lists:
// 0xFFFFFFFF over one object still reads that object. What was read before the failure stays in
// the list, and the failing element adds nothing.
TEST_F(OnlineService30HolderListTest, AReadStopsAtTheFirstObjectThatDoesNotRead) {
  struct Case {
    const char* what;
    Bytes bytes;
    bool whole;
    Values ids;
    uint8_t error;
  };
  const std::vector<Case> cases = {
      {"no count at all", {}, false, {}, 1},
      {"count 3 over two objects", Concat({Le32(3), Le32(1), Le32(2)}), false, {1, 2}, 1},
      {"count 0xFFFFFFFF over one object", Concat({Le32(0xFFFFFFFF), Le32(5)}), false, {5}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(rc::ConstructHolderList(kList));
    Build(c.bytes);
    EXPECT_EQ(rc::ReadHolderList(kMessage, kList), c.whole);
    EXPECT_EQ(Ids(), c.ids);
    EXPECT_EQ(Error(), c.error);
    rc::DestroyHolderList(kList);
  }
}

// Literal places of the readers' out-values: a bool byte and a second list.
constexpr uint32_t kFlag = 0x82800600;
// A list place of its own for the id-string replies, apart from kList, which the holder lists use.
constexpr uint32_t kList2 = 0x82800700;

class OnlineService30ReplyReadersTest : public OnlineService30HolderListTest {
 protected:
  // The calls are given back before the base fixture takes down what they were made with.
  void TearDown() override {
    for (const uint32_t call : calls_) tavo::online::client_proxies::DeleteClientCall(call, 1);
    OnlineService30HolderListTest::TearDown();
  }
  // Makes a client call in 96 bytes of framework storage and registers the out-values in the order
  // given, which is the order the reader fills them: for method 10 the bool's place, then the
  // list's. An empty vector gives a call without out-values. The fixture keeps the address and
  // deletes the call in TearDown, so a test must not delete it.
  uint32_t NewCall(const std::vector<uint32_t>& outs) {
    namespace rt = tavo::online::core_runtime;
    const uint32_t call = rt::FrameworkAllocate(96, rt::AllocationCategory::kObject);
    tavo::online::client_proxies::ConstructClientCall(call, 0);
    for (const uint32_t out : outs) tavo::online::client_proxies::AddOutParameter(call, out);
    calls_.push_back(call);
    return call;
  }
  std::vector<uint32_t> calls_;
};

TEST_F(OnlineService30ReplyReadersTest, Method10FillsItsOutValuesOrReadsThemIntoTemporaries) {
  // The bool byte is 2 on purpose: a reader that stored the raw byte would leave 2 in kFlag, where
  // 1 is expected.
  const Bytes reply = Concat({Bytes{2}, Le32(2), Le32(7), Le32(8)});
  ASSERT_TRUE(rc::ConstructHolderList(kList));
  PlantU8(kFlag, 0);
  Build(reply);
  EXPECT_TRUE(rc::ReadMethod10Reply(kMessage, NewCall({kFlag, kList})));
  EXPECT_EQ(ReadU8(kFlag), 1);  // a non-zero byte reads as true
  EXPECT_EQ(Ids(), (Values{7, 8}));
  EXPECT_EQ(Unread(), 0u);
  rc::DestroyHolderList(kList);
  // No out-values: the bool and both objects are read (and the objects deleted).
  made_ = 0;
  Build(reply);
  EXPECT_TRUE(rc::ReadMethod10Reply(kMessage, NewCall({})));
  // The counter was reset above, so these two objects come from the temporary list; the reader
  // goes through the whole reply even when nobody takes the values.
  EXPECT_EQ(made_, 2);
  EXPECT_EQ(Unread(), 0u);
  EXPECT_EQ(Error(), 0);
  // A reply cut inside the list.
  Build(Concat({Bytes{1}, Le32(2), Le32(7)}));
  EXPECT_FALSE(rc::ReadMethod10Reply(kMessage, NewCall({})));
  EXPECT_EQ(Error(), 1);
}

TEST_F(OnlineService30ReplyReadersTest, Methods14And25ReadTheirIdStringList) {
  const Bytes reply = Concat({Le32(1), Le32(3), StringFieldBytes("abc")});
  // Both methods carry the same reply, so one loop runs the two readers, first into a registered
  // list and then without out-values. Either way the 13 bytes must be used up: count 4, number 4,
  // length 2, text 3.
  for (const auto reader : {&rc::ReadMethod14Reply, &rc::ReadMethod25Reply}) {
    ASSERT_TRUE(rc::ConstructIdStringList(kList2));
    Build(reply);
    EXPECT_TRUE(reader(kMessage, NewCall({kList2})));
    const std::vector<uint32_t> entries = rc::IdStringListEntries(kList2);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(ReadU32(entries[0] + 4), 3u);
    EXPECT_EQ(ReadString(ReadU32(entries[0] + 8)), "abc");
    EXPECT_EQ(Unread(), 0u);
    rc::DestroyIdStringList(kList2);
    Build(reply);
    EXPECT_TRUE(reader(kMessage, NewCall({})));
    EXPECT_EQ(Unread(), 0u);
  }
}

}  // namespace
