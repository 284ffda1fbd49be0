// Handler registries and owning maps: dispatch of a key to its handler, the refusal of an
// unregistered key, the owning erase, the triple-map teardown, and the small keyed records.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/guest.h>

#include "game/online_clock_fixture.h"
#include "online/collections/container_lists.h"
#include "online/collections/container_trees.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/online_methods.h"
#include "online/serialisation/registries/handler_registries.h"
#include "online/strings/text/framework_string.h"
#include "online/strings/strings_container_records.h"

namespace {

namespace collections = tavo::online::collections;
namespace core = tavo::online::core_runtime;
namespace ser = tavo::online::serialisation;
namespace strings = tavo::online::strings;
using tavo::online::MethodGroup;
using tavo::online::MethodRun;

// Exercises maps from signed 32-bit keys to handler objects, all planted in guest memory. Each
// handler is a {table, id} pair whose table leads to three registered doubles, so a call made
// through it leaves a trace in calls_ or deleted_. The tests put entries straight into the
// container tree, run the registry functions on the map, then compare those logs and the map's own
// words, where the entry count sits at +4. Both Insert and the tests stage data around kElement,
// and Insert overwrites its first two words on each call.
constexpr uint32_t kMap = 0x82600000;
constexpr uint32_t kOwner = 0x82600100;   // {table, registry}
constexpr uint32_t kMember = 0x82600200;  // {table, owner}
constexpr uint32_t kElement = 0x82600300;
constexpr uint32_t kHandlers = 0x82601000;  // handlers {table, id}, 0x10 apart
constexpr uint32_t kTable = 0x82602000;
constexpr uint32_t kMethods = MethodRun(48, MethodGroup::kSmallMembers).Address(48);

class OnlineMembersHandlerRegistriesTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    PlantU32(kTable, kMethods);       // slot 0: delete
    PlantU32(kTable + 4, kMethods + 4);  // slot 1: call
    PlantU32(kTable + 8, kMethods + 8);  // slot 2: notify
    // Logs the id from the object's second word, so that word must still be intact when the delete
    // runs. Nothing is freed, because handlers are planted words and not allocations.
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(kMethods, [this](uint32_t object, uint32_t flags) {
      EXPECT_EQ(flags, 1u);
      deleted_.push_back(ReadU32(object + 4));
      return object;
    });
    // The answer encodes who was called and with what: handler 2 with 3 and 4 gives 2 * 100 + 3 +
    // 4 = 207.
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t)>(
        kMethods + 4, [this](uint32_t handler, uint32_t a, uint32_t b) {
          calls_.push_back({ReadU32(handler + 4), a, b});
          return ReadU32(handler + 4) * 100 + a + b;
        });
    // Notify takes one argument, so the third place is logged as 0 and both kinds of call share
    // one log format.
    RegisterDouble<void(uint32_t, uint32_t)>(kMethods + 8, [this](uint32_t handler, uint32_t a) {
      calls_.push_back({ReadU32(handler + 4), a, 0});
    });
  }
  // A handler object with id n (0x10 apart).
  uint32_t Handler(uint32_t n) {
    // Ids up to 255 fit before kTable: 0x82601000 + 255 * 0x10 = 0x82601FF0.
    const uint32_t handler = kHandlers + n * 0x10;
    PlantU32(handler, kTable);
    PlantU32(handler + 4, n);
    return handler;
  }
  void Insert(uint32_t map, int32_t key, uint32_t value) {
    // Stages the eight-byte element {key, value} that the tree insert is given. The order is
    // signed, so -5 (stored as 0xFFFFFFFB) sorts before 7.
    PlantU32(kElement, static_cast<uint32_t>(key));
    PlantU32(kElement + 4, value);
    const auto result = collections::ContainerTreeInsertUnique(
        map, kElement, 8,
        [key](uint32_t e) { return key < static_cast<int32_t>(ReadWord(e)); },
        [key](uint32_t e) { return static_cast<int32_t>(ReadWord(e)) < key; });
    // A key already in the map fails here. The assertion leaves only this helper, so the calling
    // test would run on.
    ASSERT_TRUE(result.inserted);
  }
  static uint32_t ReadWord(uint32_t address) { return vdk::guest::At<vdk::be_u32>(address); }

  // One entry per call or notify, in order: {handler id, first argument, second argument or 0}.
  std::vector<std::vector<uint32_t>> calls_;
  std::vector<uint32_t> deleted_;
};

TEST_F(OnlineMembersHandlerRegistriesTest, AKeyIsDispatchedToItsHandlerAndAnAbsentKeyAnswersZero) {
  ASSERT_TRUE(collections::ContainerTreeInit(kMap));
  Insert(kMap, -5, Handler(1));
  Insert(kMap, 7, Handler(2));
  EXPECT_EQ(ser::HandlerRegistryCall(kMap, 7, 3, 4), 207u);
  EXPECT_EQ(ser::HandlerRegistryCall(kMap, -5, 10, 20), 130u);
  // Key 8 lies above both stored keys, so the search runs off the end of the map and must answer 0
  // without calling a handler.
  EXPECT_EQ(ser::HandlerRegistryCall(kMap, 8, 1, 1), 0u);
  EXPECT_EQ(ReadU32(kMap + 4), 2u);  // nothing inserted for the absent key
  EXPECT_EQ(calls_, (std::vector<std::vector<uint32_t>>{{2, 3, 4}, {1, 10, 20}}));
}

TEST_F(OnlineMembersHandlerRegistriesTest, AHandlerOutsideGuestMemoryIsNotCalled) {
  ASSERT_TRUE(collections::ContainerTreeInit(kMap));
  Insert(kMap, 1, 0xFFFFFFF0);  // names no readable object
  Insert(kMap, 2, 0);
  EXPECT_EQ(ser::HandlerRegistryCall(kMap, 1, 3, 4), 0u);
  EXPECT_EQ(ser::HandlerRegistryCall(kMap, 2, 3, 4), 0u);
  // Notify returns nothing, so its refusal shows only in calls_ staying empty.
  ser::HandlerRegistryNotify(kMap, 1, 5);
  EXPECT_TRUE(ser::OwningMapEraseAndDelete(kMap, 1));  // the entry goes; nothing is called
  EXPECT_TRUE(calls_.empty());
  EXPECT_TRUE(deleted_.empty());
  PlantU32(kMap + 8, 0);
  PlantU32(kMap + 12, 0);
  EXPECT_EQ(ser::HandlerRegistryCall(kMap + 8, 1, 0, 0), 0u);  // a map without a head
  // Key 1 was erased above, so the null entry for key 2 is still in the tree when it is destroyed.
  collections::ContainerTreeDestroy(kMap);
}

TEST_F(OnlineMembersHandlerRegistriesTest, NotifyReachesTheHandlerAndRefusesAnUnregisteredKey) {
  ASSERT_TRUE(collections::ContainerTreeInit(kMap));
  Insert(kMap, 3, Handler(4));
  ser::HandlerRegistryNotify(kMap, 3, 0x99);
  // Key 2 is absent but sorts just before 3. A search for the first key not below 2 lands on entry
  // 3, so the match has to be checked for equality or handler 4 would be reached twice.
  ser::HandlerRegistryNotify(kMap, 2, 0x98);
  EXPECT_EQ(calls_, (std::vector<std::vector<uint32_t>>{{4, 0x99, 0}}));
  EXPECT_EQ(ReadU32(kMap + 4), 1u);  // no empty entry made
}

TEST_F(OnlineMembersHandlerRegistriesTest, TheOwnerNotifyGoesThroughTheOwnersRegistry) {
  PlantU32(kOwner, kTable);
  // The registry is embedded in the owner after its table word, so the map's head is at owner + 4
  // and its count at owner + 8.
  ASSERT_TRUE(collections::ContainerTreeInit(kOwner + 4));
  Insert(kOwner + 4, 1, Handler(5));
  PlantU32(kMember, kTable);
  PlantU32(kMember + 4, kOwner);
  ser::OwnerRegistryNotify(kMember, 1, 0x42);
  PlantU32(kMember + 4, 0);
  ser::OwnerRegistryNotify(kMember, 1, 0x43);  // no owner: nothing
  EXPECT_EQ(calls_, (std::vector<std::vector<uint32_t>>{{5, 0x42, 0}}));
}

TEST_F(OnlineMembersHandlerRegistriesTest, TheOwningEraseDeletesTheObjectAndErasesANullEntryToo) {
  ASSERT_TRUE(collections::ContainerTreeInit(kMap));
  Insert(kMap, 1, Handler(6));
  Insert(kMap, 2, 0);
  EXPECT_TRUE(ser::OwningMapEraseAndDelete(kMap, 1));
  // The return value says whether the key had an entry, not whether an object was deleted: a null
  // value gives true, the absent key 3 gives false.
  EXPECT_TRUE(ser::OwningMapEraseAndDelete(kMap, 2));
  EXPECT_FALSE(ser::OwningMapEraseAndDelete(kMap, 3));
  EXPECT_EQ(deleted_, std::vector<uint32_t>{6});
  EXPECT_EQ(ReadU32(kMap + 4), 0u);
}

TEST_F(OnlineMembersHandlerRegistriesTest, TheTripleMapTeardownDeletesEveryOwnedObjectOnce) {
  const uint32_t record = kMap;  // maps at +0, +8, +16, the block at +24
  ASSERT_TRUE(collections::ContainerTreeInit(record));
  ASSERT_TRUE(collections::ContainerTreeInit(record + 8));
  ASSERT_TRUE(collections::ContainerTreeInit(record + 16));
  // Inserted as 2 then 1, so the expected 11 before 12 can only come from walking the map in key
  // order.
  Insert(record, 2, Handler(12));
  Insert(record, 1, Handler(11));
  Insert(record + 16, 9, Handler(31));
  Insert(record + 16, 8, 0);
  // The middle map's values are container lists, not handlers, so none of them shows up in
  // deleted_. The list is allocated here and this test does not release it itself.
  const uint32_t list = core::FrameworkAllocate(8, core::AllocationCategory::kObject);
  ASSERT_TRUE(collections::ContainerListInit(list));
  // Staged 0x40 past kElement, clear of the two words that Insert rewrites.
  PlantU32(kElement + 0x40, 0x77);
  ASSERT_NE(collections::ContainerListInsert(list, ReadU32(list), kElement + 0x40, 4), 0u);
  Insert(record + 8, 4, list);
  Insert(record + 8, 5, 0);
  PlantU32(record + 24, core::FrameworkAllocate(28, core::AllocationCategory::kCriticalSection));
  ser::OwningTripleMapDestroy(record);
  EXPECT_EQ(deleted_, (std::vector<uint32_t>{11, 12, 31}));  // map 1 in key order, then map 3
  // Head and count must both be zeroed in each map, so no stale node address stays in the record.
  for (uint32_t map : {record, record + 8, record + 16}) {
    EXPECT_EQ(ReadU32(map), 0u);
    EXPECT_EQ(ReadU32(map + 4), 0u);
  }
  EXPECT_EQ(ReadU32(record + 24), 0u);
}

TEST_F(OnlineMembersHandlerRegistriesTest, TheHolderTearsDownItsRecordThenItsBase) {
  const uint32_t holder = kMap;
  PlantU32(holder, kTable);
  PlantU32(holder + 4, 3);
  // The holder keeps the same record at +16: its three maps at +16, +24 and +32, and its block
  // word at +40.
  for (uint32_t map : {holder + 16, holder + 24, holder + 32})
    ASSERT_TRUE(collections::ContainerTreeInit(map));
  Insert(holder + 16, 1, Handler(1));
  PlantU32(holder + 40, 0);
  ser::OwningTripleMapHolderDestroy(holder);
  EXPECT_EQ(deleted_, std::vector<uint32_t>{1});
  EXPECT_EQ(ReadU32(holder + 4), 0u);  // the base's count
  EXPECT_NE(ReadU32(holder), kTable);
}

class OnlineMembersKeyedRecordsTest : public OnlineClockTest {};

TEST_F(OnlineMembersKeyedRecordsTest, TheSmallKeyedRecordsStartEmpty) {
  SetTime(5000);
  // Read before the init so that the stored timestamp can be compared exactly, which needs the
  // clock to give the same value both times.
  const uint64_t before = strings::CurrentTime();
  EXPECT_EQ(ser::TimestampedMapInit(kMap, 0x1234), kMap);
  EXPECT_EQ(ReadU32(kMap + 4), 0u);
  // An empty map still has a head; only the count is zero.
  EXPECT_NE(ReadU32(kMap), 0u);
  EXPECT_EQ(ReadU32(kMap + 8), 0x1234u);
  EXPECT_EQ(ReadU64(kMap + 16), before);

  EXPECT_EQ(ser::SequenceSetInit(kMap + 0x40), kMap + 0x40);
  EXPECT_EQ(ReadU32(kMap + 0x44), 0u);
  EXPECT_EQ(ReadU16(kMap + 0x48), 1u);

  PlantString(kElement, "named");
  strings::DuplicateString(kElement + 0x20, kElement);
  EXPECT_EQ(ser::NamedMapInit(kMap + 0x80, kElement + 0x20), kMap + 0x80);
  EXPECT_EQ(ReadString(ReadU32(kMap + 0x80)), "named");
  // Equal text at a different address shows that the record holds its own copy of the name.
  EXPECT_NE(ReadU32(kMap + 0x80), ReadU32(kElement + 0x20));
  // The name's address takes the first word, so the map starts at +4 and its count is at +8.
  EXPECT_EQ(ReadU32(kMap + 0x88), 0u);
}

}  // namespace
