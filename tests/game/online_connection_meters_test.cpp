// Rate meters built by the framework: the default construction, the 13-meter connection set and
// its teardown, and the process-wide level-3 message meter.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_driven_clock.h"
#include "game/online_records_fixture.h"
#include "online/shared_objects/meters/connection_meters.h"
#include "online/strings/registries/registry_walks.h"

namespace {

namespace so = tavo::online::shared_objects;
namespace str = tavo::online::strings;

constexpr uint32_t kSet = 0x82600000;  // 13 meters of 112 bytes
constexpr uint32_t kMeterSize = 112;
// Meter fields.
constexpr uint32_t kNext = 0, kPrev = 4, kSerial = 8, kName = 12, kBucketIndex = 16, kBuckets = 20,
                   kMin = 60, kMax = 64, kSum = 68, kTotal = 72, kLast = 80, kStart = 88,
                   kWindow = 96, kSecondFlag = 104, kStaticFlag = 105;
// The allocation category of the name text, used to pick name blocks out of the logged releases.
constexpr uint32_t kCategoryText = 9;

// Reads meters straight from guest memory and drives the clock by hand, so start times can be
// compared exactly. The registry is checked in two ways, by walking its links and by its separate
// count, because an unlink could update one without the other.
class OnlineMetersTest : public OnlineRecordsTest {
 protected:
  static uint32_t Meter(uint32_t k) { return kSet + kMeterSize * k; }
  // The registry's meters from its head, following the next links (at most 64).
  std::vector<uint32_t> Registered() const {
    std::vector<uint32_t> meters;
    const uint32_t registry = str::GetStaticRegistry();
    // The limit of 64 is well above the 13 meters a test builds and ends the walk even if the
    // links form a loop.
    for (uint32_t m = ReadU32(registry); m != 0 && meters.size() < 64; m = ReadU32(m + kNext))
      meters.push_back(m);
    return meters;
  }
  uint32_t RegistryCount() const { return ReadU32(str::GetStaticRegistry() + 12); }
  // A meter without samples has its minimum at the largest word, so that a first sample can lower
  // it, and its maximum at 0. The ten buckets fill offsets 20 to 59, right up to the minimum at
  // 60.
  void ExpectFreshMeter(uint32_t meter, uint64_t start) {
    SCOPED_TRACE(meter);
    EXPECT_EQ(ReadU64(meter + kWindow), 1000u);
    EXPECT_EQ(ReadU32(meter + kBucketIndex), 0xFFFFFFFFu);
    for (uint32_t i = 0; i < 10; ++i)
      EXPECT_EQ(ReadU32(meter + kBuckets + 4 * i), 0u);
    EXPECT_EQ(ReadU32(meter + kMin), 0xFFFFFFFFu);
    EXPECT_EQ(ReadU32(meter + kMax), 0u);
    EXPECT_EQ(ReadU32(meter + kSum), 0u);
    EXPECT_EQ(ReadU32(meter + kTotal), 0u);
    EXPECT_EQ(ReadU64(meter + kLast), 0u);
    EXPECT_EQ(ReadU64(meter + kStart), start);
    EXPECT_EQ(ReadU8(meter + kSecondFlag), 0u);
    EXPECT_EQ(ReadU8(meter + kStaticFlag), 0u);
  }

  void SetUp() override {
    OnlineRecordsTest::SetUp();
    // After the fixture's framework reset, which removes any counter source.
    counter_.emplace();
  }
  void TearDown() override {
    // The reverse of SetUp: the counter goes before the base fixture is taken down.
    counter_.reset();
    OnlineRecordsTest::TearDown();
  }
  // Valid only between SetUp and TearDown, while the optional holds a counter.
  DrivenCounter& clock() { return *counter_; }

  // Optional so that its construction can wait until the base SetUp has run.
  std::optional<DrivenCounter> counter_;
};

TEST_F(OnlineMetersTest, TheSetBuildsThirteenRegisteredMetersInOrder) {
  // Set before the construction, since each meter takes its start time from the clock as it is
  // built.
  clock().SetFrameworkTime(7000);
  EXPECT_EQ(so::ConnectionMeterSetInit(kSet), kSet);
  const std::vector<uint32_t> registered = Registered();
  ASSERT_EQ(registered.size(), 13u);
  EXPECT_EQ(RegistryCount(), 13u);
  for (uint32_t k = 0; k < 13; ++k) {
    // New meters join at the tail, so walking from the head gives the order of construction.
    EXPECT_EQ(registered[k], Meter(k));
    ExpectFreshMeter(Meter(k), 7000);
    if (k > 0) {
      EXPECT_EQ(ReadU32(Meter(k) + kSerial), ReadU32(Meter(k - 1) + kSerial) + 1);
      EXPECT_EQ(ReadU32(Meter(k) + kPrev), Meter(k - 1));
    }
  }
}

TEST_F(OnlineMetersTest, OnlyTheLastTwoMetersShareAName) {
  so::ConnectionMeterSetInit(kSet);
  std::set<std::string> first_eleven;
  for (uint32_t k = 0; k < 12; ++k) {
    EXPECT_EQ(Str(Meter(k) + kName), std::string(so::kConnectionMeterNames[k]));
    EXPECT_NE(Str(Meter(k) + kName), std::string(so::kDefaultMeterName));
    first_eleven.insert(Str(Meter(k) + kName));
  }
  // The set holds the names of meters 0 to 11, all different; meter 12 is compared separately and
  // repeats the text of meter 11.
  EXPECT_EQ(first_eleven.size(), 12u);
  EXPECT_EQ(Str(Meter(12) + kName), Str(Meter(11) + kName));
  // Each meter has a copy of its own.
  EXPECT_NE(Chars(Meter(12) + kName), Chars(Meter(11) + kName));
}

// Every meter is first built with the default name and then given its fixed one, so building the
// set releases 13 text blocks. The characters start 4 bytes into their block, hence the
// subtraction when a kept name is compared with the released blocks.
TEST_F(OnlineMetersTest, EveryDefaultNameCopyIsFreedWhenTheFixedNameIsAssigned) {
  ForgetCalls();
  so::ConnectionMeterSetInit(kSet);
  // Thirteen default copies made and freed; the thirteen fixed-name copies kept.
  const std::vector<uint32_t> freed = Released(kCategoryText);
  ASSERT_EQ(freed.size(), 13u);
  for (uint32_t k = 0; k < 13; ++k)
    for (uint32_t block : freed)
      EXPECT_NE(block, Chars(Meter(k) + kName) - 4);
}

TEST_F(OnlineMetersTest, TeardownUnregistersTheMetersLastFirst) {
  so::ConnectionMeterSetInit(kSet);
  // Collected beforehand, because the name pointers cannot be relied on once the meters are
  // destroyed.
  std::vector<uint32_t> blocks;  // the name blocks of meters 12 down to 0
  // The test comes before the decrement, so the unsigned index runs from 12 to 0 without wrapping.
  for (uint32_t k = 13; k-- > 0;)
    blocks.push_back(Chars(Meter(k) + kName) - 4);
  ForgetCalls();
  so::ConnectionMeterSetDestroy(kSet);
  EXPECT_TRUE(Registered().empty());
  EXPECT_EQ(RegistryCount(), 0u);
  // Each name goes with its meter, which has left the registry: 12 first, 0 last.
  EXPECT_EQ(Released(kCategoryText), blocks);
}

TEST_F(OnlineMetersTest, TwoDefaultMetersShareTheirNameAndStartAtTheirReadings) {
  clock().SetFrameworkTime(5000);
  so::RateMeterInitDefault(Meter(0));
  clock().Advance(3);
  so::RateMeterInitDefault(Meter(1));
  EXPECT_EQ(Str(Meter(0) + kName), std::string(so::kDefaultMeterName));
  EXPECT_EQ(Str(Meter(1) + kName), Str(Meter(0) + kName));
  ExpectFreshMeter(Meter(0), 5000);
  ExpectFreshMeter(Meter(1), 5003);
  EXPECT_EQ(Registered(), (std::vector<uint32_t>{Meter(0), Meter(1)}));
  // Removing the first meter must move the registry's head on to the second.
  so::RateMeterDestroyOne(Meter(0));
  EXPECT_EQ(Registered(), (std::vector<uint32_t>{Meter(1)}));
  so::RateMeterDestroyOne(Meter(1));
  EXPECT_TRUE(Registered().empty());
}

TEST_F(OnlineMetersTest, TheLevel3MeterIsBuiltOnceAsAStaticMeter) {
  clock().SetFrameworkTime(9000);
  const uint32_t meter = so::GetLevel3MessageMeter();
  ASSERT_NE(meter, 0u);
  EXPECT_EQ(Str(meter + kName), std::string(so::kLevel3MeterName));
  EXPECT_EQ(ReadU8(meter + kStaticFlag), 1u);
  EXPECT_EQ(ReadU8(meter + kSecondFlag), 1u);
  EXPECT_EQ(ReadU64(meter + kStart), 9000u);
  EXPECT_EQ(Registered(), (std::vector<uint32_t>{meter}));
  // Time moves on so that a rebuilt meter would show: its start would read 9250 instead of 9000.
  clock().Advance(250);
  ForgetCalls();
  EXPECT_EQ(so::GetLevel3MessageMeter(), meter);
  EXPECT_EQ(ReadU64(meter + kStart), 9000u);
  EXPECT_EQ(RegistryCount(), 1u);
  EXPECT_EQ(ReleaseCount(), 0u);
}

// Both destroys release the meter's name, but only the meter without the static flag is unlinked
// from the registry.
TEST_F(OnlineMetersTest, AStaticMeterStaysRegisteredWhenDestroyed) {
  so::RateMeterInit(Meter(0), Text(0, "boot"), 10, /*is_static=*/true, /*second_flag=*/false);
  // The two flags are passed in the opposite order to their fields: static first, though it is
  // stored at +105, after the second flag at +104. Giving them different values shows that they
  // are not swapped.
  so::RateMeterInit(Meter(1), Text(1, "link"), 20, false, true);
  EXPECT_EQ(ReadU8(Meter(1) + kSecondFlag), 1u);
  EXPECT_EQ(ReadU8(Meter(1) + kStaticFlag), 0u);
  ForgetCalls();
  so::RateMeterDestroy(Meter(0));
  so::RateMeterDestroy(Meter(1));
  EXPECT_EQ(Registered(), (std::vector<uint32_t>{Meter(0)}));
  EXPECT_EQ(Released(kCategoryText).size(), 2u);
}

}  // namespace
