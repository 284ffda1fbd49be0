// Registered statistics: construction and numbering, the registry's listing of serial numbers,
// collection by name, lookup by serial, reset, destruction, and the registry object itself.
#include <cstdint>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/guest_thread_scope.h>

#include "game/online_driven_clock.h"
#include "game/online_records_fixture.h"
#include "online/collections/container_lists.h"
#include "online/serialisation/statistics/registered_statistics.h"

namespace {

namespace se = tavo::online::serialisation;
namespace col = tavo::online::collections;

// Constructs statistic records in guest memory, where each construction lists the record in the
// framework's registry and gives it the next serial. Queries by name or for all serials build a
// linked list at kResult, which the helpers copy into a vector and then destroy. The driven
// counter supplies the time stamps and exists only between the base fixture's SetUp and TearDown.
// The last case works on a separate registry at kRegistry.
constexpr uint32_t kRecords = 0x82600000;   // 72-byte records, 128 apart
constexpr uint32_t kResult = 0x82610000;    // a linked list the queries make
constexpr uint32_t kNameRef = 0x82610020;   // a FrameworkString word
constexpr uint32_t kRegistry = 0x82610040;  // a registry of the cases' own (28 bytes)
// Record fields.
constexpr uint32_t kSumSquares = 0, kSumOff = 8, kMinimum = 16, kMaximum = 24, kLastOff = 32,
                   kStamp = 40, kCount = 48, kParameter = 52, kNameOff = 56, kUntouched = 60,
                   kZeroByte = 61, kHalf = 62, kSerial = 64;
constexpr uint32_t kCategoryContainer = 7, kCategoryLock = 8;

class OnlineMetersStatisticsTest : public OnlineRecordsTest {
 protected:
  static uint32_t Record(uint32_t n) { return kRecords + 128 * n; }
  // The 32-bit values of the linked list at `list`, front to back (at most 256).
  std::vector<uint32_t> Values(uint32_t list) const {
    std::vector<uint32_t> values;
    const uint32_t head = ReadU32(list);
    // A null head word counts as an empty list, so the walk never starts from address 0.
    if (head == 0) return values;
    // The list is circular around a head node that holds no value. The walk starts at the head's
    // next and stops on coming back to the head; each value lies at +8 of its node.
    for (uint32_t node = ReadU32(head); node != head && values.size() < 256; node = ReadU32(node))
      values.push_back(ReadU32(node + 8));
    return values;
  }
  std::vector<uint32_t> Serials() {
    se::ListStatisticSerials(kResult);
    std::vector<uint32_t> values = Values(kResult);
    // The size word at +4 must agree with the number of nodes walked.
    EXPECT_EQ(ReadU32(kResult + 4), values.size());
    // The query allocated these nodes, so they go back before kResult is used for another list.
    col::ContainerListDestroy(kResult);
    return values;
  }
  std::vector<uint32_t> Collect(uint32_t chars) {
    // 0 here makes a null FrameworkString, which is a different input from a pointer to an empty
    // text.
    PlantU32(kNameRef, chars);
    EXPECT_EQ(se::CollectRegisteredByName(kResult, kNameRef), kResult);
    std::vector<uint32_t> values = Values(kResult);
    col::ContainerListDestroy(kResult);
    return values;
  }
  uint32_t Serial(uint32_t n) const { return ReadU32(Record(n) + kSerial); }

  void SetUp() override {
    OnlineRecordsTest::SetUp();
    // After the fixture's framework reset, which removes any counter source.
    counter_.emplace();
  }
  void TearDown() override {
    // The counter goes before the base teardown, the reverse of the order in SetUp.
    counter_.reset();
    OnlineRecordsTest::TearDown();
  }
  DrivenCounter& clock() { return *counter_; }

  // Optional, because it must be built after the base SetUp and not together with the fixture
  // object.
  std::optional<DrivenCounter> counter_;
};

TEST_F(OnlineMetersStatisticsTest, ARecordStartsFromItsInitialValuesAndTheClock) {
  clock().SetFrameworkTime(4321);
  // The 0xAB fill makes written fields distinguishable from skipped ones: the byte at +60 must
  // keep it, while +61 and the half word at +62 must become 0.
  PlantBytes(Record(0), std::vector<uint8_t>(72, 0xAB));
  EXPECT_EQ(se::RegisteredStatisticInit(Record(0), Text(0, "sends"), 1000), Record(0));
  EXPECT_EQ(ReadU64(Record(0) + kSumSquares), 0u);
  EXPECT_EQ(ReadU64(Record(0) + kSumOff), 0u);
  // The minimum starts at the largest 64-bit value, so a first sample below it can replace it.
  EXPECT_EQ(ReadU64(Record(0) + kMinimum), ~uint64_t{0});
  EXPECT_EQ(ReadU64(Record(0) + kMaximum), 0u);
  EXPECT_EQ(ReadU64(Record(0) + kLastOff), 0u);
  EXPECT_EQ(ReadU64(Record(0) + kStamp), 4321u);
  EXPECT_EQ(ReadU32(Record(0) + kCount), 0u);
  EXPECT_EQ(ReadU32(Record(0) + kParameter), 1000u);
  EXPECT_EQ(Str(Record(0) + kNameOff), "sends");
  EXPECT_NE(Chars(Record(0) + kNameOff), Text(0, "sends"));  // a copy of its own
  EXPECT_EQ(ReadU8(Record(0) + kUntouched), 0xABu);
  EXPECT_EQ(ReadU8(Record(0) + kZeroByte), 0u);
  EXPECT_EQ(ReadU16(Record(0) + kHalf), 0u);
  EXPECT_EQ(Serial(0), se::kFirstStatisticSerial);
}

TEST_F(OnlineMetersStatisticsTest, RecordsAreNumberedAndListedInConstructionOrder) {
  EXPECT_TRUE(Serials().empty());
  for (uint32_t n = 0; n < 3; ++n)
    se::RegisteredStatisticInit(Record(n), Text(n, "stat"), 0);
  EXPECT_EQ(Serial(1), Serial(0) + 1);
  EXPECT_EQ(Serial(2), Serial(1) + 1);
  EXPECT_EQ(Serials(), (std::vector<uint32_t>{Serial(0), Serial(1), Serial(2)}));
  EXPECT_EQ(se::FindStatisticBySerial(Serial(1)), Record(1));
  // One past the newest serial belongs to no record, and the lookup answers 0.
  EXPECT_EQ(se::FindStatisticBySerial(Serial(2) + 1), 0u);
}

TEST_F(OnlineMetersStatisticsTest, ADestroyedRecordLeavesTheListingAndItsSerialIsNotReused) {
  for (uint32_t n = 0; n < 3; ++n)
    se::RegisteredStatisticInit(Record(n), Text(n, "stat"), 0);
  const uint32_t s0 = Serial(0), s1 = Serial(1), s2 = Serial(2);
  // The name's block starts 4 bytes before its characters. The address is taken now, while the
  // record still holds its name.
  const uint32_t name_block = Chars(Record(1) + kNameOff) - 4;
  ForgetCalls();
  se::RegisteredStatisticDestroy(Record(1));
  EXPECT_EQ(Released(9), (std::vector<uint32_t>{name_block}));
  EXPECT_EQ(Released(kCategoryContainer).size(), 1u);  // its list node
  EXPECT_EQ(Serials(), (std::vector<uint32_t>{s0, s2}));
  EXPECT_EQ(se::FindStatisticBySerial(s1), 0u);
  se::RegisteredStatisticInit(Record(3), Text(3, "stat"), 0);
  // Only two records are listed at this point, yet the new serial is s2 + 1: numbering follows the
  // last serial given, not the list's size or the gap at s1.
  EXPECT_EQ(Serial(3), s2 + 1);
  EXPECT_EQ(Serials(), (std::vector<uint32_t>{s0, s2, s2 + 1}));
  for (uint32_t n : {0u, 2u, 3u})
    se::RegisteredStatisticDestroy(Record(n));
  EXPECT_TRUE(Serials().empty());
}

TEST_F(OnlineMetersStatisticsTest, CollectionByNameKeepsRegistrationOrder) {
  se::RegisteredStatisticInit(Record(0), Text(0, "resends"), 0);
  se::RegisteredStatisticInit(Record(1), Text(1, "drops"), 0);
  se::RegisteredStatisticInit(Record(2), Text(2, "resends"), 0);
  // A null name and an empty name match each other, so both the "" query and the null query find
  // records 3 and 4. "resend" finds nothing, since a prefix is not a match.
  se::RegisteredStatisticInit(Record(3), 0, 0);  // a null name
  se::RegisteredStatisticInit(Record(4), Text(4, ""), 0);
  struct Case {
    const char* name;  // nullptr: a null FrameworkString
    std::vector<uint32_t> want;
  };
  const Case cases[] = {
      {"resends", {Record(0), Record(2)}},
      {"drops", {Record(1)}},
      {"resend", {}},
      {"", {Record(3), Record(4)}},
      {nullptr, {Record(3), Record(4)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name == nullptr ? "<null>" : c.name);
    // Text place 10 lies apart from places 0 to 4, which hold the records' names.
    EXPECT_EQ(Collect(c.name == nullptr ? 0 : Text(10, c.name)), c.want);
  }
  EXPECT_EQ(Serials().size(), 5u);  // the registry is not changed
}

TEST_F(OnlineMetersStatisticsTest, RecordsBuiltOnTwoThreadsGetUniqueSerialsInListOrder) {
  constexpr uint32_t kEach = 40;
  // Planted once before the threads start; both only read it.
  const uint32_t name = Text(0, "shared");
  // The fixture's hook doubles record into plain vectors, which two threads must not share:
  // doubles that only serve the blocks for this case.
  RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      kAllocHook, [](uint32_t total, uint32_t, uint32_t, uint32_t, uint32_t) {
        return vdk::crt::Malloc(total);
      });
  RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
      kReleaseHook, [](uint32_t block, uint32_t, uint32_t) { vdk::crt::Free(block); });
  auto build = [name](uint32_t first) {
    vdk::runtime::GuestThreadScope guest;
    ASSERT_TRUE(guest.ok());
    // The threads fill separate records, 0 to 39 and 40 to 79, so the registry is what they share.
    for (uint32_t n = first; n < first + kEach; ++n)
      se::RegisteredStatisticInit(Record(n), name, 0);
  };
  std::thread one(build, 0);
  std::thread two(build, kEach);
  one.join();
  two.join();
  const std::vector<uint32_t> serials = Serials();
  ASSERT_EQ(serials.size(), 2 * kEach);
  // Listed and numbered in one critical section: the listing counts up one by one.
  for (uint32_t i = 1; i < serials.size(); ++i)
    EXPECT_EQ(serials[i], serials[i - 1] + 1);
  std::set<uint32_t> own;
  for (uint32_t n = 0; n < 2 * kEach; ++n)
    own.insert(Serial(n));
  // 80 distinct serials in the records themselves show that no two constructions got the same
  // number.
  EXPECT_EQ(own.size(), 2 * kEach);
  for (uint32_t n = 0; n < 2 * kEach; ++n)
    se::RegisteredStatisticDestroy(Record(n));
}

TEST_F(OnlineMetersStatisticsTest, AResetKeepsTheParameterTheNameAndTheSerial) {
  se::RegisteredStatisticInit(Record(0), Text(0, "waits"), 1000);
  const uint32_t serial = Serial(0), chars = Chars(Record(0) + kNameOff);
  // Values unlike the initial ones stand for earlier samples, so the reset has something to undo.
  PlantU64(Record(0) + kSumOff, 99);
  PlantU64(Record(0) + kMinimum, 3);
  PlantU32(Record(0) + kCount, 7);
  se::ResetStatistic(Record(0), 8888);
  EXPECT_EQ(ReadU64(Record(0) + kSumOff), 0u);
  EXPECT_EQ(ReadU64(Record(0) + kMinimum), ~uint64_t{0});
  EXPECT_EQ(ReadU32(Record(0) + kCount), 0u);
  // The stamp is the argument 8888, not a reading of the driven clock.
  EXPECT_EQ(ReadU64(Record(0) + kStamp), 8888u);
  EXPECT_EQ(ReadU32(Record(0) + kParameter), 1000u);
  // The same pointer, not just an equal text: the reset keeps the name's block.
  EXPECT_EQ(Chars(Record(0) + kNameOff), chars);
  EXPECT_EQ(Serial(0), serial);
}

TEST_F(OnlineMetersStatisticsTest, ARegistryIsMadeAndTornDown) {
  EXPECT_EQ(se::StatisticRegistryInit(kRegistry), kRegistry);
  const uint32_t section = ReadU32(kRegistry);
  EXPECT_NE(section, 0u);
  EXPECT_EQ(ReadU32(kRegistry + 8), 0u);  // the tag
  // An empty registry already owns a head node, which is why the teardown below releases one block
  // more than there are records.
  const uint32_t head = ReadU32(kRegistry + 20);
  ASSERT_NE(head, 0u);
  EXPECT_EQ(ReadU32(kRegistry + 24), 0u);
  PlantBytes(Record(0), std::vector<uint8_t>(72, 0));
  EXPECT_TRUE(se::StatisticRegistryAdd(kRegistry, Record(0)));
  EXPECT_TRUE(se::StatisticRegistryAdd(kRegistry, Record(1)));
  // The registry's own nodes hold record addresses, unlike the lists from ListStatisticSerials,
  // which hold serials.
  EXPECT_EQ(Values(kRegistry + 20), (std::vector<uint32_t>{Record(0), Record(1)}));
  ForgetCalls();
  se::StatisticRegistryDestroy(kRegistry);
  EXPECT_EQ(Released(kCategoryContainer).size(), 3u);  // two nodes and the head
  EXPECT_EQ(Released(kCategoryLock), (std::vector<uint32_t>{section}));
  // Both the section word and the list's head word are null after the teardown, so neither still
  // points to a released block.
  EXPECT_EQ(ReadU32(kRegistry), 0u);
  EXPECT_EQ(ReadU32(kRegistry + 20), 0u);
}

}  // namespace
