// The service station's construction (also the service endpoint core's): the settings entry named
// and given its two words, the channel object and the channel group made and tied together, the
// slot-1 service object's references, the float setting forwarded only above the threshold; and
// its channel operations (attach, clear, notify, stop) and teardown. Offsets are literal.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/client_proxies/facilities/service_station.h"
#include "online/client_proxies/facilities/service_station_setup.h"
#include "online/client_proxies/facilities/framework_name.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/instances/slot_tables.h"
#include "online/serialisation/instances/per_instance_values.h"
#include "online/serialisation/instances/singleton_tables.h"

namespace {

namespace cp = tavo::online::client_proxies;
namespace cr = tavo::online::core_runtime;
namespace ser = tavo::online::serialisation;

// The station: class, worker (the channel), first owned (word1), second owned (slot), transport
// (the group), active byte, owner (the service context), settings slot, registered id.
constexpr uint32_t kStationSize = 36;
constexpr uint32_t kWorker = 4, kFirstOwned = 8, kSecondOwned = 12, kTransport = 16, kActive = 20,
                   kOwner = 24, kSettingsSlot = 28, kRegisteredId = 32;
// The channel: the service host user (class, id, second word, value, flag), then its group.
constexpr uint32_t kChannelSize = 24;
constexpr uint32_t kUserId = 4, kUserValue = 12, kChannelGroup = 20;
// The group: the lifecycle service object (its lifecycle's state at +8+12, value +68, word +72,
// byte +76, register switch +77), the two attachment words +88/+92, the channel list +96.
constexpr uint32_t kGroupState = 20, kGroupValue = 68, kGroupWord = 72, kGroupByte = 76,
                   kGroupSwitch = 77, kAttachment = 88, kChannels = 96;
// The settings entry: the name-sum byte at +0, the two settings words at +80 and +84.
constexpr uint32_t kSettingsFirst = 80, kSettingsSecond = 84;

// Planted records.
constexpr uint32_t kService = 0x82A40000;       // the slot-1 service object {class, count}
constexpr uint32_t kServiceTable = 0x82A40100;  // its class: slots 1 and 2 are doubles
constexpr uint32_t kRegistration = 0x82A40200;  // its slot registration
constexpr uint32_t kName = 0x82A40300;          // the framework name's text, and its holder
constexpr uint32_t kNameHolder = 0x82A40340;
constexpr uint32_t kContext = 0x82A40400;       // the service context (64 bytes)
constexpr uint32_t kFloatTable = 0x82A40500;    // the float-control object's class
constexpr uint32_t kFakeChannel = 0x82A40600;   // a channel of a test class
constexpr uint32_t kFakeChannelTable = 0x82A40700;  // 24 slots
constexpr uint32_t kTarget = 0x82A40800;        // the fake channel's notice target
constexpr uint32_t kTargetTable = 0x82A40900;   // 28 slots

constexpr uint32_t TestEntry(uint32_t n) {
  return cp::kStationSetupMethods.Address(cp::kFirstStationSetupTestEntry + n);
}

class OnlineServiceStationSetupTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    PlantU32(kService, kServiceTable);
    PlantU32(kService + 4, 1);
    PlantU32(kServiceTable + 4, TestEntry(0));
    PlantU32(kServiceTable + 8, TestEntry(1));
    RegisterDouble<uint32_t(uint32_t)>(TestEntry(0), [this](uint32_t object) {
      PlantU32(object + 4, ReadU32(object + 4) + 1);
      return object;
    });
    RegisterDouble<void(uint32_t)>(TestEntry(1), [this](uint32_t object) {
      PlantU32(object + 4, ReadU32(object + 4) - 1);
    });
    // The registration {class, instance, slot, object, registered}.
    PlantU32(kRegistration, 0);
    PlantU32(kRegistration + 4, 0);
    PlantU32(kRegistration + 8, 1);
    PlantU32(kRegistration + 12, kService);
    PlantU8(kRegistration + 16, 1);
    ASSERT_TRUE(ser::RegisterSlot(cr::GlobalSlotTableAddress(), kRegistration, 1));
    PlantText(kName, "abc");
    PlantU32(kNameHolder, kName);
    cp::SetFrameworkName(kNameHolder);
    for (uint32_t at = 0; at < 64; at += 4) PlantU32(kContext + at, 0);
  }

  void PlantText(uint32_t at, const char* text) {
    for (size_t i = 0; i <= std::strlen(text); ++i) PlantU8(at + i, static_cast<uint8_t>(text[i]));
  }
  static uint32_t NewStation(uint32_t slot) {
    const uint32_t station = cr::FrameworkAllocate(kStationSize, cr::AllocationCategory::kObject);
    EXPECT_NE(station, 0u);
    return cp::ConstructServiceEndpointCore(station, slot, kContext);
  }
  uint32_t ServiceCount() const { return ReadU32(kService + 4); }
  static uint32_t Entry(uint32_t slot) { return ser::GetPacketKindSettings(slot); }
  // The channels on the group's list, in order.
  std::vector<uint32_t> Channels(uint32_t group) const {
    std::vector<uint32_t> out;
    const uint32_t head = ReadU32(group + kChannels);
    const uint32_t count = ReadU32(group + kChannels + 4);
    uint32_t node = ReadU32(head);
    for (uint32_t i = 0; i < count && node != head; ++i, node = ReadU32(node))
      out.push_back(ReadU32(node + 8));
    return out;
  }
};

TEST_F(OnlineServiceStationSetupTest, ConstructionTiesTheSettingsEntryTheChannelAndTheGroup) {
  const uint32_t entry = Entry(3);
  ASSERT_NE(entry, 0u);
  PlantU32(entry + kSettingsFirst, 1);
  PlantU32(entry + kSettingsSecond, 2);
  const uint32_t station = NewStation(3);
  EXPECT_EQ(ReadU32(station), cp::ServiceStationTable());
  EXPECT_EQ(ReadU32(station + kSettingsSlot), 3u);
  EXPECT_EQ(ReadU32(station + kOwner), kContext);
  EXPECT_EQ(ReadU32(station + kFirstOwned), 0u);
  EXPECT_EQ(ReadU32(station + kSecondOwned), 0u);
  EXPECT_EQ(ReadU8(station + kActive), 0u);
  EXPECT_EQ(ReadU16(station + kRegisteredId), 0u);
  // Named "abc": 97 + 98 + 99 = 294, stored as 38; the two words whatever they held.
  EXPECT_EQ(ReadU8(entry), 38u);
  EXPECT_EQ(ReadU32(entry + kSettingsFirst), 60000u);
  EXPECT_EQ(ReadU32(entry + kSettingsSecond), 10000u);
  // One reference of the station's, one of its channel's.
  EXPECT_EQ(ServiceCount(), 3u);
  const uint32_t channel = ReadU32(station + kWorker);
  const uint32_t group = ReadU32(station + kTransport);
  ASSERT_NE(channel, 0u);
  ASSERT_NE(group, 0u);
  EXPECT_EQ(ReadU32(channel), cp::ServiceChannelTable());
  EXPECT_EQ(ReadU32(channel + kUserId), 3u);
  EXPECT_EQ(ReadU32(channel + kUserValue), kContext);
  EXPECT_EQ(ReadU32(channel + kChannelGroup), group);  // told through its slot 23
  EXPECT_EQ(ReadU32(group), cp::ServiceChannelGroupTable());
  EXPECT_EQ(ReadU32(group + kGroupValue), station);  // made with (core, 2, 1, 0)
  EXPECT_EQ(ReadU32(group + kGroupWord), 2u);
  EXPECT_EQ(ReadU8(group + kGroupByte), 1u);
  EXPECT_EQ(ReadU8(group + kGroupSwitch), 0u);
  EXPECT_EQ(ReadU32(group + kGroupState), 4u);  // its lifecycle started: Running
  EXPECT_EQ(ReadU32(group + kAttachment), 0u);
  EXPECT_EQ(ReadU32(group + kAttachment + 4), 0u);
  EXPECT_EQ(Channels(group), std::vector<uint32_t>{channel});
  EXPECT_FALSE(cp::IsStationTransportStopped(station));

  // The teardown gives back the group, the channel and both references.
  EXPECT_EQ(cp::DeleteServiceStation(station, 1), station);
  EXPECT_EQ(ServiceCount(), 1u);
}

TEST_F(OnlineServiceStationSetupTest, ASecondStationOfTheSameSlotWritesTheSameEntryAgain) {
  const uint32_t first = NewStation(5);
  const uint32_t entry = Entry(5);
  PlantU8(entry, 0);
  PlantU32(entry + kSettingsFirst, 7);
  PlantU32(entry + kSettingsSecond, 8);
  const uint32_t second = NewStation(5);
  EXPECT_EQ(ReadU8(entry), 38u);
  EXPECT_EQ(ReadU32(entry + kSettingsFirst), 60000u);
  EXPECT_EQ(ReadU32(entry + kSettingsSecond), 10000u);
  EXPECT_EQ(ServiceCount(), 5u);
  // The setters write the current instance's entry of the station's slot.
  cp::SetCoreFirstSettingsWord(second, 11);
  cp::SetCoreSecondSettingsWord(second, 12);
  EXPECT_EQ(ReadU32(entry + kSettingsFirst), 11u);
  EXPECT_EQ(ReadU32(entry + kSettingsSecond), 12u);
  // A slot without a settings entry: nothing written, nothing broken.
  PlantU32(first + kSettingsSlot, 99);
  cp::SetStationFirstSettingsWord(first, 13);
  EXPECT_EQ(ReadU32(entry + kSettingsFirst), 11u);
  cp::DeleteServiceStation(first, 1);
  cp::DeleteServiceStation(second, 1);
  EXPECT_EQ(ServiceCount(), 1u);
}

TEST_F(OnlineServiceStationSetupTest, TheFloatSettingReachesTheContextOnlyAboveTheThreshold) {
  struct Case {
    const char* name;
    float setting;
    bool told;
  };
  const Case cases[] = {
      {"default", 0.0f, false},
      {"below", -1.5f, false},
      {"not a number", std::numeric_limits<float>::quiet_NaN(), false},
      {"above", 2.5f, true},
  };
  // The float-control object at +16 of the context: a float setting record (its value at +24)
  // whose slot 1 is a double.
  constexpr uint32_t kControl = kContext + 16;
  std::vector<uint32_t> told;
  PlantU32(kFloatTable + 4, TestEntry(2));
  RegisterDouble<void(uint32_t, uint32_t)>(TestEntry(2), [&](uint32_t object, uint32_t argument) {
    EXPECT_EQ(object, kControl);
    told.push_back(argument);
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    told.clear();
    PlantU32(kControl, kFloatTable);
    PlantU32(kControl + 24, 0x3F800000);  // 1.0
    cp::SetFrameworkFloatSetting(c.setting);
    const uint32_t station = NewStation(2);
    if (c.told) {
      EXPECT_EQ(told, std::vector<uint32_t>{1});
      EXPECT_EQ(ReadU32(kControl + 24), 0x40200000u);  // 2.5
    } else {
      EXPECT_TRUE(told.empty());
      EXPECT_EQ(ReadU32(kControl + 24), 0x3F800000u);
    }
    cp::DeleteServiceStation(station, 1);
  }
}

TEST_F(OnlineServiceStationSetupTest, AChannelIsAttachedClearedNotifiedAndTheGroupStopped) {
  const uint32_t station = NewStation(4);
  const uint32_t worker = ReadU32(station + kWorker);
  const uint32_t group = ReadU32(station + kTransport);
  // The worker has no notice target: nothing notified.
  EXPECT_FALSE(cp::NotifyServiceChannel(station));

  // A channel of the test's class: its slot 23 records the group, its slot 12 names the target,
  // whose slot 27 records its two arguments.
  for (uint32_t at = 0; at < 4 * 24; at += 4) PlantU32(kFakeChannelTable + at, 0);
  for (uint32_t at = 0; at < 4 * 28; at += 4) PlantU32(kTargetTable + at, 0);
  PlantU32(kFakeChannel, kFakeChannelTable);
  PlantU32(kTarget, kTargetTable);
  PlantU32(kFakeChannelTable + 4 * 23, TestEntry(3));
  PlantU32(kFakeChannelTable + 4 * 12, TestEntry(4));
  PlantU32(kTargetTable + 4 * 27, TestEntry(5));
  std::vector<uint32_t> attached;
  uint32_t target = kTarget;
  std::vector<std::pair<uint32_t, uint32_t>> notices;
  RegisterDouble<uint32_t(uint32_t, uint32_t)>(TestEntry(3), [&](uint32_t channel, uint32_t to) {
    EXPECT_EQ(channel, kFakeChannel);
    attached.push_back(to);
    return 1u;
  });
  RegisterDouble<uint32_t(uint32_t)>(TestEntry(4), [&](uint32_t) { return target; });
  RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
      TestEntry(5), [&](uint32_t, uint32_t kind, uint32_t value) { notices.emplace_back(kind, value); });

  cp::AttachServiceChannel(station, kFakeChannel, 0x1234);
  EXPECT_EQ(ReadU32(station + kFirstOwned), kFakeChannel);
  EXPECT_EQ(attached, std::vector<uint32_t>{group});
  EXPECT_EQ(ReadU32(group + kAttachment), 0x1234u);
  EXPECT_EQ(ReadU32(group + kAttachment + 4), kFakeChannel);
  EXPECT_EQ(Channels(group), (std::vector<uint32_t>{worker, kFakeChannel}));
  // The attached channel is notified first: its target gets (5, 1).
  EXPECT_TRUE(cp::NotifyServiceChannel(station));
  EXPECT_EQ(notices, (std::vector<std::pair<uint32_t, uint32_t>>{{5, 1}}));
  target = 0;
  EXPECT_FALSE(cp::NotifyServiceChannel(station));
  EXPECT_EQ(notices.size(), 1u);

  // Clearing forgets the channel only; the worker is the one asked then.
  target = kTarget;
  cp::ClearServiceChannel(station);
  EXPECT_EQ(ReadU32(station + kFirstOwned), 0u);
  EXPECT_EQ(ReadU32(group + kAttachment + 4), kFakeChannel);
  EXPECT_FALSE(cp::NotifyServiceChannel(station));
  EXPECT_EQ(notices.size(), 1u);

  cp::StopServiceGroup(station);
  EXPECT_TRUE(cp::IsStationTransportStopped(station));
  // A channel attached last is the station's: its teardown deletes it (its reference goes too).
  const uint32_t extra = cr::FrameworkAllocate(kChannelSize, cr::AllocationCategory::kObject);
  cp::ConstructServiceChannel(extra, 4, kContext);
  EXPECT_EQ(ServiceCount(), 4u);
  cp::AttachServiceChannel(station, extra, 0);
  EXPECT_EQ(ReadU32(extra + kChannelGroup), group);
  cp::DeleteServiceStation(station, 1);
  EXPECT_EQ(ServiceCount(), 1u);
}

TEST_F(OnlineServiceStationSetupTest, WithoutAGroupAttachingOnlyRecordsTheChannel) {
  const uint32_t station = NewStation(4);
  cp::DeleteServiceChannelGroup(ReadU32(station + kTransport), 1);
  PlantU32(station + kTransport, 0);
  cp::AttachServiceChannel(station, kFakeChannel, 9);  // its class is never called
  EXPECT_EQ(ReadU32(station + kFirstOwned), kFakeChannel);
  cp::StopServiceGroup(station);
  cp::ClearServiceChannel(station);
  cp::DeleteServiceStation(station, 1);
  EXPECT_EQ(ServiceCount(), 1u);
}

TEST_F(OnlineServiceStationSetupTest, DeletingWithFlagZeroRunsTheTeardownAndFreesNothing) {
  const uint32_t station = NewStation(6);
  EXPECT_EQ(cp::DeleteServiceEndpointCore(station, 0), station);
  EXPECT_EQ(ReadU32(station + kWorker), 0u);
  EXPECT_EQ(ReadU32(station + kTransport), 0u);
  EXPECT_EQ(ServiceCount(), 1u);
  // The block is still the caller's.
  cr::FrameworkRelease(station, cr::AllocationCategory::kObject);
}

}  // namespace
