// Message tables: entries keyed by unsigned id where the first stays, includes one and two levels
// deep, exact name lookups, copies and assignment, the standard registry, and a sound heap that
// refuses.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/crt/exit.h>

#include "sound_framework_message_fixture.h"

namespace tavo::sound::framework::test {
namespace {

using vdk::GuestPtr;
using NameList = std::vector<std::pair<std::string, uint32_t>>;

// Helpers for reading tables in guest memory. Includes gives the map of directly included tables
// and Nested the map of those one level below. The registry tests derive from this class to share
// them.
class SoundFrameworkMessageTables : public SoundMessageFixture {
 protected:
  std::string NameOf(GuestPtr<MessageEntry> entry) const { return ReadString(entry->name); }
  GuestPtr<SoundOrderedContainer> Includes(GuestPtr<MessageTable> table) const {
    return table.Field(&MessageTable::includes);
  }
  GuestPtr<SoundOrderedContainer> Nested(GuestPtr<MessageTable> table) const {
    return table.Field(&MessageTable::nested_includes);
  }
};

TEST_F(SoundFrameworkMessageTables, EntryInitAndCopyCarryIdHandlerAndFlag) {
  // The two entries are 16 bytes apart, and the checks read the copy by raw offset: id at 0, the
  // second word at 4, the flag byte at 8.
  const GuestPtr<MessageEntry> entry(kScratch), copy(kScratch + 16);
  MessageEntryConstruct(entry, 1005, 0x82101234, 0);
  MessageEntryCopy(copy, entry);
  EXPECT_EQ(ReadU32(kScratch + 16), 1005u);
  EXPECT_EQ(ReadU32(kScratch + 20), 0x82101234u);
  EXPECT_EQ(ReadU8(kScratch + 24), 0u);
  // The copy target still holds the earlier entry, so this round also shows that a copy overwrites
  // the old flag.
  MessageEntryConstruct(entry, 7, 0x82105678, 1);
  MessageEntryCopy(copy, entry);
  EXPECT_EQ(ReadU8(kScratch + 24), 1u);
}

TEST_F(SoundFrameworkMessageTables, ConstructLeavesThreeEmptyMapsAndTheNamePointer) {
  const uint32_t name = Text("Own");
  const GuestPtr<MessageTable> table(kScratch);
  ASSERT_TRUE(MessageTableConstruct(table, name));
  // The name word follows three 16-byte maps, at offset 48. The table stores the address and not
  // the text, so the text must stay in place as long as the table is used.
  EXPECT_EQ(ReadU32(kScratch + 48), name);
  for (const uint32_t offset : {0u, 16u, 32u}) {
    EXPECT_NE(ReadU32(kScratch + offset), 0u) << offset;      // head block
    EXPECT_EQ(ReadU8(kScratch + offset + 4), 0u) << offset;   // unique keys
    EXPECT_EQ(ReadU32(kScratch + offset + 8), 0u) << offset;  // count
  }
}

TEST_F(SoundFrameworkMessageTables, IdsOrderUnsignedAndTheFirstMessageOfAnIdStays) {
  const auto table = Table(0, "T", {{0x80000000u, "top"}, {1, "one"}, {7, "seven"}});
  kMessageTableAddMessage(table, 7, Text("late"), 1);
  // A signed comparison would put 0x80000000 ahead of 1.
  EXPECT_EQ(Ids(table), (std::vector<uint32_t>{1, 7, 0x80000000u}));
  const GuestPtr<MessageEntry> seven = MessageTableFindMessage(table, 7);
  ASSERT_NE(seven.address(), 0u);
  // The second add of id 7 is dropped as a whole: neither its name nor its flag of 1 replaces what
  // was there.
  EXPECT_EQ(NameOf(seven), "seven");
  EXPECT_EQ(seven->flag, 0u);
  EXPECT_EQ(MessageTableFindMessage(table, 8).address(), 0u);
  EXPECT_EQ(MessageTableFindMessage(table, 0x80000000u)->id, 0x80000000u);
}

TEST_F(SoundFrameworkMessageTables, TheFirstIncludedTableKeepsASharedId) {
  const auto first = Table(0, "First", {{7, "first-seven"}, {1, "one"}});
  const auto second = Table(1, "Second", {{7, "second-seven"}, {2, "two"}});
  const auto own = Table(2, "Own", {});
  // Including copies the entries into the table's own map under the same rule as a single add. The
  // order of the calls therefore decides who owns an id: First brings 7 and 1, and Second can add
  // only 2.
  kMessageTableInclude(own, first);
  kMessageTableInclude(own, second);
  kMessageTableAddMessage(own, 1, Text("own-one"), 1);  // a class message under an included id
  EXPECT_EQ(Ids(own), (std::vector<uint32_t>{1, 2, 7}));
  EXPECT_EQ(NameOf(MessageTableFindMessage(own, 7)), "first-seven");
  EXPECT_EQ(NameOf(MessageTableFindMessage(own, 1)), "one");
  EXPECT_EQ(MessageTableFindMessage(own, 1)->flag, 0u);
  EXPECT_EQ(Names(Includes(own)),
            (NameList{{"First", first.address()}, {"Second", second.address()}}));
}

TEST_F(SoundFrameworkMessageTables, MarkedEntriesAreCopiedToo) {
  const auto marked = Table(0, "Marked", {{3, "three"}}, 1);
  kMessageTableAddMessage(marked, 4, Text("four"), 0);
  const auto own = Table(1, "Own", {});
  // The flag does not keep an entry from being copied, and it travels with the entry.
  kMessageTableInclude(own, marked);
  EXPECT_EQ(Ids(own), (std::vector<uint32_t>{3, 4}));
  EXPECT_EQ(MessageTableFindMessage(own, 3)->flag, 1u);
}

TEST_F(SoundFrameworkMessageTables, IncludingATableTwiceRecordsItOnce) {
  const auto source = Table(0, "Source", {{5, "five"}});
  const auto own = Table(1, "Own", {{9, "nine"}});
  kMessageTableInclude(own, source);
  kMessageTableInclude(own, source);
  EXPECT_EQ(Ids(own), (std::vector<uint32_t>{5, 9}));
  EXPECT_EQ(Names(Includes(own)), (NameList{{"Source", source.address()}}));
  // Another table of the same name: its messages are copied, the name record takes its address.
  const auto namesake = Table(2, "Source", {{5, "other five"}, {6, "six"}});
  // The record is keyed by name, so the map keeps one "Source" whose address is now the
  // namesake's. Entries follow the opposite rule: id 5 keeps its first text, and only 6 is new.
  kMessageTableInclude(own, namesake);
  EXPECT_EQ(Ids(own), (std::vector<uint32_t>{5, 6, 9}));
  EXPECT_EQ(NameOf(MessageTableFindMessage(own, 5)), "five");
  EXPECT_EQ(Names(Includes(own)), (NameList{{"Source", namesake.address()}}));
}

TEST_F(SoundFrameworkMessageTables, IncludesAreRecordedTwoLevelsDeepAndMessagesAllTheWay) {
  const auto bottom = Table(0, "Bottom", {{40, "forty"}});
  const auto lower = Table(1, "Lower", {{30, "thirty"}});
  // The chain is built from the bottom up, because an include copies what the source holds at that
  // moment.
  kMessageTableInclude(lower, bottom);
  const auto middle = Table(2, "Middle", {{20, "twenty"}});
  kMessageTableInclude(middle, lower);
  const auto own = Table(3, "Own", {});
  kMessageTableInclude(own, middle);
  // Lower holds 30 and 40 after its include, Middle 20, 30 and 40. One copy of Middle's map thus
  // brings messages from every depth.
  EXPECT_EQ(Ids(own), (std::vector<uint32_t>{20, 30, 40}));
  EXPECT_EQ(Names(Includes(own)), (NameList{{"Middle", middle.address()}}));
  // Own's nested map takes the names from Middle's direct includes. Bottom stands in Middle's
  // nested map, which is not passed on.
  EXPECT_EQ(Names(Nested(own)), (NameList{{"Lower", lower.address()}}));
  // Messages added to a source later do not reach the including table.
  kMessageTableAddMessage(middle, 21, Text("late"), 0);
  EXPECT_EQ(MessageTableFindMessage(own, 21).address(), 0u);

  // The search covers the table itself, its direct includes and its nested ones. Bottom is not
  // found although its message 40 was copied. Text plants a fresh string for each call, so the
  // match is by content and not by address.
  EXPECT_EQ(MessageTableFindTable(own, Text("Own")).address(), own.address());
  EXPECT_EQ(MessageTableFindTable(own, Text("Middle")).address(), middle.address());
  EXPECT_EQ(MessageTableFindTable(own, Text("Lower")).address(), lower.address());
  EXPECT_EQ(MessageTableFindTable(own, Text("Bottom")).address(), 0u);
  EXPECT_EQ(MessageTableFindTable(own, Text("middle")).address(), 0u);

  const GuestPtr<SoundList> list(kScratch + 0x1000);
  ASSERT_TRUE(SoundListConstruct(list));
  // Without the flag only the direct include is collected. The list is not cleared between calls,
  // so the second call adds Middle and Lower to the one element present: 1 + 2 = 3.
  MessageTableCollectIncluded(own, list.address(), false);
  EXPECT_EQ(list->count, 1u);
  MessageTableCollectIncluded(own, list.address(), true);
  EXPECT_EQ(list->count, 3u);
  SoundListDestroy(list);
}

TEST_F(SoundFrameworkMessageTables, NamesCompareAsUnsignedBytesAndAPrefixSortsFirst) {
  const auto longer = Table(0, "Abc", {});
  const auto prefix = Table(1, "Ab", {});
  const auto high = Table(2, "\xC1", {});
  const auto lower_case = Table(3, "abc", {});
  const auto own = Table(4, "Own", {});
  // The include order differs from the expected order, so the result can come only from the
  // comparison. The first bytes are 0x41, 0x61 and 0xC1; read as signed, 0xC1 would be negative
  // and sort first.
  for (const auto& t : {high, longer, lower_case, prefix})
    kMessageTableInclude(own, t);
  EXPECT_EQ(Names(Includes(own)), (NameList{{"Ab", prefix.address()},
                                            {"Abc", longer.address()},
                                            {"abc", lower_case.address()},
                                            {"\xC1", high.address()}}));
}

TEST_F(SoundFrameworkMessageTables, IncludingNoTableChangesNothing) {
  const auto own = Table(0, "Own", {{1, "one"}});
  // An address of 0 is accepted as no table: no entry is copied and no name recorded.
  kMessageTableInclude(own, GuestPtr<MessageTable>(0));
  EXPECT_EQ(Ids(own), (std::vector<uint32_t>{1}));
  EXPECT_TRUE(Names(Includes(own)).empty());
}

TEST_F(SoundFrameworkMessageTables, CopiesShareIncludedTablesAndAssignmentKeepsNestedIncludes) {
  const auto lower = Table(0, "Lower", {{3, "three"}});
  const auto source = Table(1, "Source", {{1, "one"}});
  kMessageTableInclude(source, lower);
  const auto wrapper = Table(2, "Wrapper", {});
  kMessageTableInclude(wrapper, source);  // nested: Lower

  const GuestPtr<MessageTable> copy(kScratch + 0x800);
  MessageTableCopyConstruct(copy, wrapper);
  // The copy has its own maps but shares the name pointer, and its include maps name the same
  // tables as the original. Those tables must outlive the copy as long as it is searched by name.
  EXPECT_EQ(ReadU32(copy.address() + 48), ReadU32(wrapper.address() + 48));
  EXPECT_EQ(Ids(copy), Ids(wrapper));
  EXPECT_EQ(Names(Includes(copy)), (NameList{{"Source", source.address()}}));
  EXPECT_EQ(Names(Nested(copy)), (NameList{{"Lower", lower.address()}}));

  const auto target = Table(3, "Target", {{9, "nine"}});
  const auto other = Table(4, "Other", {});
  kMessageTableInclude(target, other);
  const auto outer = Table(5, "Outer", {});
  kMessageTableInclude(outer, target);
  // Target's message 9 and its include Other are gone afterwards. Id 3 arrives because Source had
  // already copied it from Lower.
  MessageTableAssign(target, source);  // entries and includes replaced
  EXPECT_EQ(Ids(target), (std::vector<uint32_t>{1, 3}));
  EXPECT_EQ(ReadString(ReadU32(target.address() + 48)), "Source");
  EXPECT_EQ(Names(Includes(target)), (NameList{{"Lower", lower.address()}}));
  // Clearing the target before reading the source would empty the table here, so assigning a table
  // to itself must leave it as it is.
  MessageTableAssign(target, target);
  EXPECT_EQ(Ids(target), (std::vector<uint32_t>{1, 3}));
}

TEST_F(SoundFrameworkMessageTables, ARefusingHeapLeavesEmptyTablesThatAnswerNothing) {
  // The refusal has to be set before construction, because that is where the three map heads are
  // allocated.
  RefuseAfter(0);
  const GuestPtr<MessageTable> table(kScratch);
  // Construction reports the failure, yet the table may still be passed to the calls below: adds
  // are ignored and lookups find nothing.
  EXPECT_FALSE(MessageTableConstruct(table, Text("T")));
  kMessageTableAddMessage(table, 1, Text("one"), 0);
  EXPECT_EQ(MessageTableFindMessage(table, 1).address(), 0u);
  EXPECT_TRUE(Ids(table).empty());
  RefuseAfter(-1);
  const auto source = Table(1, "Source", {{2, "two"}});
  // The heap gives blocks again, but the table still has no map heads, so a working heap alone
  // does not bring it back.
  kMessageTableInclude(table, source);  // nothing to insert into
  EXPECT_EQ(MessageTableFindTable(table, Text("Source")).address(), 0u);

  // A node the heap refuses: the message is not added, the table stays usable.
  const auto partial = Table(2, "Partial", {});
  // Here the heads exist and only the entry's node is refused, so the same add succeeds once the
  // heap gives blocks again.
  RefuseAfter(0);
  kMessageTableAddMessage(partial, 5, Text("five"), 0);
  RefuseAfter(-1);
  EXPECT_TRUE(Ids(partial).empty());
  kMessageTableAddMessage(partial, 5, Text("five"), 0);
  EXPECT_EQ(Ids(partial), (std::vector<uint32_t>{5}));
}

// ---- The registry

class SoundFrameworkMessageRegistry : public SoundFrameworkMessageTables {};

TEST_F(SoundFrameworkMessageRegistry, HoldsTheFourStandardTables) {
  const GuestPtr<MessageTableRegistry> registry = kGetMessageTableRegistry();
  EXPECT_EQ(registry.address(), 0x8288AE78u);
  // Bit 0 of the word 16 bytes after the registry's start is the guard that marks it as built.
  EXPECT_EQ(ReadU32(0x8288AE88) & 1, 1u);
  // The rows follow the index of the standard tables. They hold 5 + 1 + 16 + 6 = 28 entries, the
  // number the block counts in the later tests rely on.
  const std::vector<std::vector<uint32_t>> expected{
      {0, 1, 2, 3, 4},
      {5},
      {6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 22, 23},
      {24, 25, 26, 27, 28, 29}};
  std::vector<std::string> names;
  for (uint32_t index = 0; index < 4; ++index) {
    const uint32_t name = StandardMessageTableName(index);
    names.push_back(ReadString(name));
    const GuestPtr<MessageTable> table = kFindRegisteredMessageTable(registry, name);
    ASSERT_NE(table.address(), 0u) << index;
    EXPECT_EQ(Ids(table), expected[index]) << index;
    EXPECT_EQ(ReadString(table->name), names.back());
  }
  EXPECT_EQ(ReadU32(0x8288AE78 + 8), 4u);  // the map's count
  // No standard table holds 20 or 21.
  for (uint32_t index = 0; index < 4; ++index) {
    const auto table = kFindRegisteredMessageTable(registry, StandardMessageTableName(index));
    EXPECT_EQ(MessageTableFindMessage(table, 20).address(), 0u);
    EXPECT_EQ(MessageTableFindMessage(table, 21).address(), 0u);
  }
  // Lookups are exact.
  std::string upper = names[0];
  // Flipping bit 0x20 changes the case of an ASCII letter, so a lookup that ignored case would
  // wrongly find the table.
  upper[0] = static_cast<char>(upper[0] ^ 0x20);
  EXPECT_EQ(kFindRegisteredMessageTable(registry, Text(upper)).address(), 0u);
  EXPECT_EQ(kFindRegisteredMessageTable(registry, Text(names[0] + "x")).address(), 0u);
  // A new copy of the name at another address leads to the same table, so the key is the text and
  // not its pointer.
  EXPECT_EQ(kFindRegisteredMessageTable(registry, Text(names[0])).address(),
            kFindRegisteredMessageTable(registry, StandardMessageTableName(0)).address());
}

TEST_F(SoundFrameworkMessageRegistry, IsBuiltOnce) {
  const uint32_t first = kGetMessageTableRegistry().address();
  // Comparing addresses alone would miss a rebuild in place, since the registry lives at a fixed
  // address. The count of allocator calls would reveal it.
  const uint32_t calls = alloc_calls_;
  EXPECT_EQ(kGetMessageTableRegistry().address(), first);
  EXPECT_EQ(alloc_calls_, calls);
}

TEST_F(SoundFrameworkMessageRegistry, ABuildLeftByAnExceptionIsUndoneAndTheNextCallBuildsAgain) {
  const size_t exits = vdk::crt::ExitListSize();
  // An exception at every block the build takes (the registry's head, the temporary tables, their
  // copies, the registry's nodes) leaves no registry and no exit routine behind.
  int blocks = 0;
  size_t live = 0;
  // Each round lets the build take one block more before the allocator throws: none in round 0,
  // one in round 1. The round that completes therefore ends the loop with the number of blocks a
  // whole build requests.
  for (;; ++blocks) {
    ASSERT_LT(blocks, 1000) << "the build never completed";
    SCOPED_TRACE(blocks);
    // Measured anew in every round, so that the difference taken after the loop covers the
    // completed build alone.
    live = live_blocks();
    ThrowAfter(blocks);
    bool thrown = false;
    try {
      kGetMessageTableRegistry();
    } catch (const std::runtime_error&) {
      thrown = true;
    }
    // Disarmed right after the attempt, so that no later allocation in the test can throw.
    ThrowAfter(-1);
    if (!thrown) break;
    EXPECT_EQ(ReadU32(0x8288AE88) & 1, 0u) << "the guard is cleared";
    EXPECT_EQ(ReadU32(0x8288AE78), 0u) << "the map's head is released";
    EXPECT_EQ(ReadU32(0x8288AE78 + 8), 0u);
    // Before the first registry node: the head, the first temporary table and its copy.
    if (blocks < 1 + 8 + 8) {
      // Rounds 0 to 16 end here. The head is 1 block, and the first table takes 3 map heads and 5
      // entry nodes, 8 in all, with 8 more for its copy. Up to that point everything must be given
      // back.
      EXPECT_EQ(live_blocks(), 0u);
    }
    EXPECT_EQ(vdk::crt::ExitListSize(), exits);
  }
  // The registry's head and four nodes, three map heads per copied table, 28 entry nodes.
  EXPECT_GT(blocks, 1 + 4 + 4 * 3 + 28);
  EXPECT_EQ(ReadU32(0x8288AE88) & 1, 1u);
  EXPECT_EQ(ReadU32(0x8288AE78 + 8), 4u);
  EXPECT_EQ(live_blocks() - live, 1u + 4u + 4u * 3u + 28u);
  const GuestPtr<MessageTableRegistry> registry = kGetMessageTableRegistry();
  EXPECT_NE(kFindRegisteredMessageTable(registry, StandardMessageTableName(2)).address(), 0u);
  // The undone attempts add no exit routine, and the completed build adds exactly one.
  EXPECT_EQ(vdk::crt::ExitListSize(), exits + 1);
}

TEST_F(SoundFrameworkMessageRegistry, AnEqualNameKeepsTheFirstTable) {
  const GuestPtr<MessageTableRegistry> registry(kScratch + 0x2000);
  // Building into scratch memory gives the test a registry of its own, apart from the global one
  // and its guard.
  BuildMessageTableRegistry(registry);
  // The two names differ only after the terminator. A comparison that read past the zero would
  // take them for two keys and register both tables.
  PlantBytes(kTexts + 0x4000, std::vector<uint8_t>{'A', 'b', 0, 'X'});
  PlantBytes(kTexts + 0x4010, std::vector<uint8_t>{'A', 'b', 0, 'Y'});
  const GuestPtr<MessageTable> first(kScratch + 0x3000), second(kScratch + 0x3040);
  ASSERT_TRUE(MessageTableConstruct(first, kTexts + 0x4000));
  kMessageTableAddMessage(first, 100, Text("hundred"), 0);
  ASSERT_TRUE(MessageTableConstruct(second, kTexts + 0x4010));
  kMessageTableAddMessage(second, 200, Text("two hundred"), 0);
  RegisterMessageTable(registry, first);
  RegisterMessageTable(registry, second);  // same key: text up to the terminator
  const GuestPtr<MessageTable> found = kFindRegisteredMessageTable(registry, Text("Ab"));
  ASSERT_NE(found.address(), 0u);
  // Registering stores a copy, so the caller still owns the table it passed in.
  EXPECT_NE(found.address(), first.address());  // a copy owned by the registry
  EXPECT_EQ(Ids(found), (std::vector<uint32_t>{100}));
  // The four standard tables and one "Ab"; the second registration added nothing.
  EXPECT_EQ(ReadU32(registry.address() + 8), 5u);
}

TEST_F(SoundFrameworkMessageRegistry, KeepsOnlyItsCopiesAndFreesTheTemporaryTables) {
  const size_t before = live_blocks();
  const GuestPtr<MessageTableRegistry> registry(kScratch + 0x2000);
  BuildMessageTableRegistry(registry);
  // The registry's head and four nodes, three map heads per copied table, 28 entry nodes.
  EXPECT_EQ(live_blocks() - before, 1u + 4u + 4u * 3u + 28u);
  const size_t built = live_blocks();
  const GuestPtr<MessageTable> again(kScratch + 0x3000);
  // The name is that of a standard table but the content differs, so the registry has to reject it
  // by name alone.
  ASSERT_TRUE(MessageTableConstruct(again, StandardMessageTableName(1)));
  kMessageTableAddMessage(again, 99, Text("ninety-nine"), 0);
  const size_t with_table = live_blocks();
  RegisterMessageTable(registry, again);  // present already: nothing kept
  // Whatever a rejected registration allocates on the way must be released before it returns.
  EXPECT_EQ(live_blocks(), with_table);
  // The caller's own table accounts for these four blocks: three map heads and one entry node.
  EXPECT_EQ(with_table - built, 4u);
}

TEST_F(SoundFrameworkMessageRegistry, AHeapThatRefusesGivesAnEmptyRegistry) {
  RefuseAfter(0);
  const GuestPtr<MessageTableRegistry> registry(kScratch + 0x2000);
  BuildMessageTableRegistry(registry);
  // The first word is the map's head. It stays 0 when even that block is refused, and the lookup
  // that follows has to answer 0 without walking a tree.
  EXPECT_EQ(ReadU32(registry.address()), 0u);
  EXPECT_EQ(kFindRegisteredMessageTable(registry, StandardMessageTableName(0)).address(), 0u);
}

}  // namespace
}  // namespace tavo::sound::framework::test
