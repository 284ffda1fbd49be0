// The framework's process-wide registries: rate meters by name and id with their reset, the
// statistic of one meter of a block, named values, numbered records, and what the start-up and
// exit steps build and clear.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_driven_clock.h"
#include "game/online_records_fixture.h"
#include "online/core_runtime/lists/lists_records.h"
#include "online/foundation/objects/registered_values.h"
#include "online/strings/registries/framework_registries.h"

namespace {

namespace str = tavo::online::strings;
namespace fnd = tavo::online::foundation;

constexpr uint32_t kMeters = 0x82600000;   // 112 bytes each
constexpr uint32_t kEntries = 0x82610000;  // named values, 20 bytes each, 32 apart
constexpr uint32_t kRecords = 0x82620000;  // numbered records (table, id), 16 apart
constexpr uint32_t kName = 0x82630000;     // a FrameworkString word the lookups take
constexpr uint32_t kCategoryText = 9, kCategoryContainer = 7;

class OnlineRecordsRegistriesTest : public OnlineRecordsTest {
 protected:
  uint32_t Meter(uint32_t n) const { return kMeters + 112 * n; }
  // A meter as its constructor leaves it before registering: links 0, the name's characters at
  // `name` (0 for none), minimum all ones, window 1000; `is_static` in its static byte.
  void PlantMeter(uint32_t n, uint32_t name, bool is_static = false) {
    const uint32_t meter = Meter(n);
    PlantBytes(meter, std::vector<uint8_t>(112, 0));
    PlantU32(meter + 12, name);
    PlantU32(meter + 60, 0xFFFFFFFF);
    PlantU64(meter + 96, 1000);
    PlantU8(meter + 105, is_static ? 1 : 0);
  }
  uint32_t Head(uint32_t list) const { return ReadU32(list); }
  uint32_t Tail(uint32_t list) const { return ReadU32(list + 4); }
  uint32_t Count(uint32_t list) const { return ReadU32(list + 12); }
  uint32_t Lookup(uint32_t name_chars, uint32_t (*find)(uint32_t)) {
    PlantU32(kName, name_chars);
    return find(kName);
  }
};

TEST_F(OnlineRecordsRegistriesTest, StartUpBuildsThreeEmptyRegistriesOnce) {
  str::BuildFrameworkRegistries();
  const uint32_t meters = str::GetStaticRegistry(), named = str::GetNamedRegistry(),
                 records = str::GetRecordRegistry();
  ASSERT_NE(meters, 0u);
  ASSERT_NE(named, 0u);
  ASSERT_NE(records, 0u);
  for (uint32_t list : {meters, named}) {
    EXPECT_EQ(Head(list), 0u);
    EXPECT_EQ(Tail(list), 0u);
    EXPECT_EQ(ReadU32(list + 8), 0u);  // the end marker
    EXPECT_EQ(Count(list), 0u);
  }
  EXPECT_NE(ReadU32(records), 0u);       // the lock's critical section
  EXPECT_EQ(ReadU32(records + 24), 0u);  // no records
  EXPECT_EQ(ReadU32(records + 28), 0u);  // the id counter
  str::BuildFrameworkRegistries();
  EXPECT_EQ(str::GetStaticRegistry(), meters);
  EXPECT_EQ(str::GetNamedRegistry(), named);
  EXPECT_EQ(str::GetRecordRegistry(), records);
}

TEST_F(OnlineRecordsRegistriesTest, MetersRegisterAtTheTailWithConsecutiveIds) {
  PlantMeter(0, Text(0, "sent"));
  PlantMeter(1, Text(1, "received"), /*is_static=*/true);
  const uint32_t registry = str::GetStaticRegistry();
  str::RegisterRateMeter(Meter(0));
  EXPECT_EQ(Head(registry), Meter(0));
  EXPECT_EQ(Tail(registry), Meter(0));
  EXPECT_EQ(Count(registry), 1u);
  EXPECT_EQ(ReadU32(Meter(0) + 8), 0u);  // the counter's first value
  str::RegisterRateMeter(Meter(1));
  EXPECT_EQ(ReadU32(Meter(1) + 8), 1u);
  EXPECT_EQ(Head(registry), Meter(0));
  EXPECT_EQ(Tail(registry), Meter(1));
  EXPECT_EQ(ReadU32(Meter(0)), Meter(1));      // next
  EXPECT_EQ(ReadU32(Meter(1) + 4), Meter(0));  // prev
  EXPECT_EQ(ReadU32(Meter(1)), 0u);
  EXPECT_EQ(str::FindRateMeterById(1), Meter(1));
  EXPECT_EQ(str::FindRateMeterById(2), 0u);

  // A meter registered a second time is refused: the list keeps its shape and the meter its id.
  str::RegisterRateMeter(Meter(1));
  str::RegisterRateMeter(Meter(0));
  EXPECT_EQ(Count(registry), 2u);
  EXPECT_EQ(ReadU32(Meter(1)), 0u);
  EXPECT_EQ(ReadU32(Meter(0) + 8), 0u);
}

TEST_F(OnlineRecordsRegistriesTest, MetersAreFoundByNameWithNullAndEmptyAlike) {
  PlantMeter(0, Text(0, "sent"));
  PlantMeter(1, 0);
  PlantMeter(2, Text(2, "sent"));
  for (uint32_t n = 0; n < 3; ++n)
    str::RegisterRateMeter(Meter(n));
  EXPECT_EQ(Lookup(Text(3, "sent"), str::FindRateMeterByName), Meter(0));  // the first of two
  EXPECT_EQ(Lookup(Text(4, ""), str::FindRateMeterByName), Meter(1));
  EXPECT_EQ(Lookup(0, str::FindRateMeterByName), Meter(1));
  EXPECT_EQ(Lookup(Text(5, "lost"), str::FindRateMeterByName), 0u);
  EXPECT_EQ(Lookup(Text(6, "Sent"), str::FindRateMeterByName), 0u);
}

TEST_F(OnlineRecordsRegistriesTest, AResetRestartsEveryRegisteredMeterAtItsTime) {
  DrivenCounter counter;
  counter.SetFrameworkTime(5000);
  for (uint32_t n = 0; n < 3; ++n) {
    PlantMeter(n, 0);
    for (uint32_t k = 0; k < 10; ++k)
      PlantU32(Meter(n) + 20 + 4 * k, 7);
    PlantU32(Meter(n) + 60, 3);     // minimum
    PlantU32(Meter(n) + 64, 90);    // maximum
    PlantU32(Meter(n) + 68, 70);    // window sum
    PlantU32(Meter(n) + 72, 400);   // total
    PlantU64(Meter(n) + 80, 4000);  // last sample time
    PlantU64(Meter(n) + 88, 100);   // start time
    PlantU64(Meter(n) + 96, 2500);  // window
  }
  str::RegisterRateMeter(Meter(0));
  str::RegisterRateMeter(Meter(1));  // Meter(2) is never registered
  str::ResetAllRateMeters();
  for (uint32_t n = 0; n < 2; ++n) {
    for (uint32_t k = 0; k < 10; ++k)
      EXPECT_EQ(ReadU32(Meter(n) + 20 + 4 * k), 0u);
    EXPECT_EQ(ReadU32(Meter(n) + 60), 0xFFFFFFFFu);
    EXPECT_EQ(ReadU32(Meter(n) + 64), 0u);
    EXPECT_EQ(ReadU32(Meter(n) + 68), 0u);
    EXPECT_EQ(ReadU32(Meter(n) + 72), 0u);
    EXPECT_EQ(ReadU64(Meter(n) + 80), 0u);
    EXPECT_EQ(ReadU64(Meter(n) + 88), 5000u);
    EXPECT_EQ(ReadU64(Meter(n) + 96), 2500u);  // the window stays
  }
  EXPECT_EQ(ReadU32(Meter(2) + 60), 3u);
  EXPECT_EQ(ReadU64(Meter(2) + 88), 100u);
}

TEST_F(OnlineRecordsRegistriesTest, AMeterOfABlockOutsideItsIndicesOrKindsGivesZeroUntouched) {
  struct Case {
    int32_t index;
    uint32_t kind;
  };
  for (const Case c : {Case{13, 1}, Case{-1, 1}, Case{0, 6}, Case{12, 0xFFFFFFFF}}) {
    for (uint32_t n = 0; n < 13; ++n)
      PlantMeter(n, 0);
    EXPECT_EQ(str::RateMeterArrayStatistic(kMeters, c.index, c.kind), 0u) << c.index;
    for (uint32_t n = 0; n < 13; ++n)
      EXPECT_EQ(ReadU64(Meter(n) + 80), 0u);  // no sample taken
  }
}

TEST_F(OnlineRecordsRegistriesTest, AMeterOfABlockAnswersByItsIndex) {
  for (uint32_t n = 0; n < 13; ++n) {
    PlantMeter(n, 0);
    PlantU32(Meter(n) + 72, 100 + n);  // total
  }
  EXPECT_EQ(str::RateMeterArrayStatistic(kMeters, 12, 5), 112u);  // the last meter's total
  EXPECT_EQ(str::RateMeterArrayStatistic(kMeters, 0, 5), 100u);
  EXPECT_EQ(str::RateMeterArrayStatistic(kMeters, 3, 0), 0u);  // kind 0
  EXPECT_EQ(ReadU32(Meter(12) + 72), 112u);                     // a total is only read
}

TEST_F(OnlineRecordsRegistriesTest, NamedValuesAreFoundByNameAndLeaveTheirRegistry) {
  const uint32_t registry = str::GetNamedRegistry();
  const uint32_t a = kEntries, b = kEntries + 32, c = kEntries + 64;
  EXPECT_EQ(str::NamedValueInit(a, Text(0, "verbose"), 5), a);
  str::NamedValueInit(b, Text(1, "compress"), 0);
  str::NamedValueInit(c, 0, 9);
  EXPECT_EQ(Count(registry), 3u);
  EXPECT_EQ(Head(registry), a);
  EXPECT_EQ(Tail(registry), c);
  EXPECT_EQ(Str(a + 8), "verbose");
  EXPECT_NE(Chars(a + 8), kTexts);  // a copy of its own
  EXPECT_EQ(ReadU32(a + 12), 5u);
  EXPECT_EQ(ReadU8(a + 16), 0u);

  EXPECT_EQ(Lookup(Text(2, "compress"), str::FindRegisteredByName), b);
  EXPECT_EQ(Lookup(Text(3, ""), str::FindRegisteredByName), c);
  EXPECT_EQ(Lookup(Text(4, "missing"), str::FindRegisteredByName), 0u);
  // The callers' use: set the found entry's value.
  EXPECT_TRUE(fnd::SetRegisteredValue(Lookup(Text(5, "compress"), str::FindRegisteredByName), 1));
  EXPECT_EQ(ReadU32(b + 12), 1u);

  ForgetCalls();
  const uint32_t b_name = Chars(b + 8);
  str::NamedValueDestroy(b);
  EXPECT_EQ(Count(registry), 2u);
  EXPECT_EQ(ReadU32(a), c);
  EXPECT_EQ(ReadU32(c + 4), a);
  EXPECT_EQ(Released(kCategoryText), (std::vector<uint32_t>{b_name - 4}));
  EXPECT_EQ(Lookup(Text(6, "compress"), str::FindRegisteredByName), 0u);
}

TEST_F(OnlineRecordsRegistriesTest, WalksOfDamagedRegistriesEndAtTheirCounts) {
  // A named value whose next link points back at itself, in a registry that counts one entry.
  str::NamedValueInit(kEntries, Text(0, "looped"), 1);
  PlantU32(kEntries, kEntries);
  EXPECT_EQ(Lookup(Text(1, "missing"), str::FindRegisteredByName), 0u);
  PlantU32(kEntries, 0);
  str::NamedValueDestroy(kEntries);

  // A record list whose last node leads back to the first, with a count of one.
  str::RegisterRecord(kRecords);
  str::RegisterRecord(kRecords + 16);
  const uint32_t registry = str::GetRecordRegistry();
  const uint32_t head = ReadU32(registry + 20);
  const uint32_t first = ReadU32(head), second = ReadU32(first);
  PlantU32(second, first);
  PlantU32(registry + 24, 1);
  EXPECT_EQ(str::FindRegisteredRecordById(2), 0u);
  EXPECT_EQ(str::FindRegisteredRecordById(1), kRecords);
  PlantU32(second, head);
  PlantU32(registry + 24, 2);
  str::DestroyFrameworkRegistries();
}

TEST_F(OnlineRecordsRegistriesTest, RecordsTakeIdsFromTheCounterAndAreFoundUnderTheirLock) {
  const uint32_t r1 = kRecords, r2 = kRecords + 16, r3 = kRecords + 32;
  EXPECT_EQ(str::RegisterRecord(r1), 1u);
  EXPECT_EQ(str::RegisterRecord(r2), 2u);
  EXPECT_EQ(ReadU32(r1 + 4), 1u);
  EXPECT_EQ(ReadU32(r2 + 4), 2u);
  EXPECT_EQ(str::FindRegisteredRecordById(2), r2);
  EXPECT_EQ(str::FindRegisteredRecordById(1), r1);
  EXPECT_EQ(str::FindRegisteredRecordById(3), 0u);
  str::UnregisterRecord(r1);
  str::UnregisterRecord(r3);  // never listed: nothing
  EXPECT_EQ(str::FindRegisteredRecordById(1), 0u);
  EXPECT_EQ(str::RegisterRecord(r3), 3u);  // ids are never reused
  EXPECT_EQ(ReadU32(str::GetRecordRegistry() + 24), 2u);
}

TEST_F(OnlineRecordsRegistriesTest, TheExitStepClearsTheRegistriesAndKeepsTheEntries) {
  PlantMeter(0, 0);
  PlantMeter(1, 0);
  str::RegisterRateMeter(Meter(0));
  str::RegisterRateMeter(Meter(1));
  str::NamedValueInit(kEntries, Text(0, "one"), 1);
  str::NamedValueInit(kEntries + 32, Text(1, "two"), 2);
  str::RegisterRecord(kRecords);
  str::RegisterRecord(kRecords + 16);
  ForgetCalls();
  str::DestroyFrameworkRegistries();
  for (uint32_t list : {str::GetStaticRegistry(), str::GetNamedRegistry()}) {
    EXPECT_EQ(Count(list), 0u);
    EXPECT_EQ(Head(list), 0u);
    EXPECT_EQ(Tail(list), 0u);
  }
  for (uint32_t entry : {Meter(0), Meter(1), kEntries, kEntries + 32u}) {
    EXPECT_EQ(ReadU32(entry), 0u);
    EXPECT_EQ(ReadU32(entry + 4), 0u);
  }
  EXPECT_EQ(Str(kEntries + 8), "one");  // the entries stay alive
  EXPECT_EQ(ReadU32(kRecords + 4), 1u);
  // Two record nodes and the list's head node went back as container storage.
  EXPECT_EQ(Released(kCategoryContainer).size(), 3u);
  EXPECT_EQ(ReleaseCount(), 3u);
  EXPECT_EQ(str::FindRegisteredRecordById(1), 0u);
  str::DestroyFrameworkRegistries();  // a second run finds nothing to do
  EXPECT_EQ(ReleaseCount(), 3u);
  // Names of the entries are freed by their own destructors.
  str::NamedValueDestroy(kEntries);
  str::NamedValueDestroy(kEntries + 32);
}

}  // namespace
