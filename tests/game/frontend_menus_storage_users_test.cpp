// The owner of the storage dialogs and of the pads: BindActiveUser gives pad slot 0 the device of
// the user's device table entry (keeping the earlier one), marks the slot active, sets the user's
// ownership bit and clears every listed device's button mask; ResetStorageUsers hands slot 0 its
// earlier device back while the device table still holds it. Device table entries from guest
// data that name no memory are passed over.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/held.h>

#include "frontend/menus/menus_api.h"
#include "frontend/menus/storage_api.h"
#include "support/guest_test.h"

namespace {

namespace menus = tavo::frontend::menus;

// The storage block's words.
constexpr uint32_t kStorage = 0x82B69000;
constexpr uint32_t kDeclined = kStorage + 21;
constexpr uint32_t kMessagesEnabled = kStorage + 30;
constexpr uint32_t kActiveUser = kStorage + 57;
constexpr uint32_t kProfileUser = kStorage + 58;
constexpr uint32_t kStoredPadWord = kStorage + 320;
// The input layer's words: the pad ownership byte, pad slot 0's state byte and device word, and
// the device table (20 entries of 1504 bytes, the device's address at +1500).
constexpr uint32_t kOwnership = 0x82B3C6F0;
constexpr uint32_t kSlot0State = 0x82C8C9EC;
constexpr uint32_t kSlot0Device = 0x82C8C9F0;
constexpr uint32_t kDeviceTable = 0x82C60840;
constexpr uint32_t EntryKey(uint32_t k) {
  return kDeviceTable + 1504 * k + 1500;
}
// Devices planted here: device k's 32-byte record and its 44-byte state.
constexpr uint32_t kDevices = 0x82A40000;
constexpr uint32_t DeviceAt(uint32_t k) {
  return kDevices + 0x100 * k;
}
constexpr uint32_t StateOf(uint32_t k) {
  return DeviceAt(k) + 0x40;
}
// No guest memory is committed here.
constexpr uint32_t kUnmapped = 0x30000000;

class StorageUsersTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
  }
  // A pad device in entry k: kind 20, state at +8 holding flags, buttons and direction bits.
  void PlantPadDevice(uint32_t k) {
    PlantU16(DeviceAt(k), 20);
    PlantU32(DeviceAt(k) + 8, StateOf(k));
    PlantU8(StateOf(k), 0x13);
    PlantU32(StateOf(k) + 4, 0x00F0000F + k);
    PlantU16(StateOf(k) + 8, 0x0005);
    PlantU32(EntryKey(k), DeviceAt(k));
  }
  // The four users' pads in entries 0-3, slot 0 fed by pad 0 and suspended.
  void PlantFourPads() {
    for (uint32_t k = 0; k < 4; ++k)
      PlantPadDevice(k);
    PlantU32(kSlot0Device, DeviceAt(0));
    PlantU8(kSlot0State, 1);
  }
};

TEST_F(StorageUsersTest, TheProfileUserTakesSlot0WithItsPadAndThePendingButtonsGo) {
  PlantFourPads();
  PlantU8(kOwnership, 0x01);
  PlantU8(kProfileUser, 2);

  menus::BindActiveUser();

  EXPECT_EQ(ReadU8(kOwnership), 0x05) << "bit 2 set, bit 0 kept";
  EXPECT_EQ(ReadU32(kStoredPadWord), DeviceAt(0));
  EXPECT_EQ(ReadU32(kSlot0Device), DeviceAt(2));
  EXPECT_EQ(ReadU8(kSlot0State), 2);
  EXPECT_EQ(ReadU8(kActiveUser), 2);
  EXPECT_EQ(ReadU8(kMessagesEnabled), 1);
  for (uint32_t k = 0; k < 4; ++k) {
    SCOPED_TRACE("device " + std::to_string(k));
    EXPECT_EQ(ReadU32(StateOf(k) + 4), 0u) << "the button mask";
    EXPECT_EQ(ReadU8(StateOf(k)), 0x13) << "the flags stay";
    EXPECT_EQ(ReadU16(StateOf(k) + 8), 0x0005) << "the direction bits stay";
  }
}

// Forged entries among real ones: nothing is written through them, the real ones are cleared.
TEST_F(StorageUsersTest, EntriesNamingNoMemoryArePassedOver) {
  PlantFourPads();
  // Entry 4: a device at an address with no memory. Entry 5: a device whose state word is 0.
  // Entry 6: a device whose state lies where there is no memory. Entries 7 and 8 end where the
  // committed memory the devices are in ends: the device record after its first 8 bytes, the
  // state after its flags word. Entry 19: a real one after empty entries 9-18.
  uint32_t edge = kDevices;
  while (vdk::guest::HoldsBytes(edge, 0x1000)) edge += 0x1000;
  ASSERT_TRUE(vdk::guest::HoldsBytes(edge - 8, 8));
  ASSERT_FALSE(vdk::guest::HoldsBytes(edge - 8, 9));
  PlantU32(EntryKey(4), kUnmapped);
  PlantU32(EntryKey(5), DeviceAt(5));
  PlantU32(DeviceAt(5) + 8, 0);
  PlantU32(EntryKey(6), DeviceAt(6));
  PlantU32(DeviceAt(6) + 8, kUnmapped);
  PlantU32(EntryKey(7), edge - 8);
  PlantU32(EntryKey(8), DeviceAt(8));
  PlantU32(DeviceAt(8) + 8, edge - 4);
  PlantPadDevice(19);
  PlantU8(kProfileUser, 0);

  menus::BindActiveUser();

  for (uint32_t k : {0u, 1u, 2u, 3u, 19u}) {
    SCOPED_TRACE("device " + std::to_string(k));
    EXPECT_EQ(ReadU32(StateOf(k) + 4), 0u);
  }
  EXPECT_EQ(ReadU32(kSlot0Device), DeviceAt(0));
  EXPECT_EQ(ReadU32(kStoredPadWord), DeviceAt(0));
}

// A user with no entry in the table (20 and above) keeps slot 0's device; past the
// ownership byte's bits no bit is set.
TEST_F(StorageUsersTest, AUserBeyondTheTableKeepsSlot0sDevice) {
  PlantFourPads();
  PlantU8(kOwnership, 0x01);
  PlantU8(kProfileUser, 20);

  menus::BindActiveUser();

  EXPECT_EQ(ReadU32(kSlot0Device), DeviceAt(0));
  EXPECT_EQ(ReadU32(kStoredPadWord), DeviceAt(0));
  EXPECT_EQ(ReadU8(kOwnership), 0x01);
  EXPECT_EQ(ReadU8(kActiveUser), 20);
  EXPECT_EQ(ReadU8(kSlot0State), 2);
}

TEST_F(StorageUsersTest, ALevelLoadHandsSlot0ItsEarlierDeviceBackWhileTheTableHoldsIt) {
  struct Case {
    const char* name;
    uint32_t stored;
    uint32_t slot0_after;
  };
  // Entries 0 and 3 hold their devices; entry 1's device went (the sources were set up again).
  const std::vector<Case> cases = {
      {"a device kept", DeviceAt(0), DeviceAt(0)},
      {"none kept", 0, DeviceAt(3)},
      {"the kept device no longer in the table", DeviceAt(1), DeviceAt(3)},
  };
  PlantPadDevice(0);
  PlantPadDevice(3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlantU32(kSlot0Device, DeviceAt(3));
    PlantU32(kStoredPadWord, c.stored);
    PlantU8(kOwnership, 0x0C);
    PlantU8(kActiveUser, 3);
    PlantU8(kProfileUser, 3);
    PlantU8(kDeclined, 1);

    EXPECT_EQ(menus::kResetStorageUsers(), 0u);

    EXPECT_EQ(ReadU32(kSlot0Device), c.slot0_after);
    EXPECT_EQ(ReadU8(kOwnership), 0);
    EXPECT_EQ(ReadU8(kActiveUser), 0);
    EXPECT_EQ(ReadU8(kProfileUser), 0);
    EXPECT_EQ(ReadU8(kDeclined), 0);
  }
}

TEST_F(StorageUsersTest, BindingThenALevelLoadLeavesSlot0AsItWas) {
  PlantFourPads();
  PlantU8(kProfileUser, 1);

  menus::BindActiveUser();
  ASSERT_EQ(ReadU32(kSlot0Device), DeviceAt(1));
  menus::kResetStorageUsers();

  EXPECT_EQ(ReadU32(kSlot0Device), DeviceAt(0));
  EXPECT_EQ(ReadU8(kOwnership), 0);
}

}  // namespace
