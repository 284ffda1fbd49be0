// The input device registry: set-up and shut-down, devices made from its own heap and
// registered by place, the poll of a kind, the option word, and its allocation routine's reading
// of the heap manager's reports.
#include "script_input_fixture.h"

namespace tavo::engine::memory::test {
namespace {

using script::input::test::InputTest;
using script::input::test::PendingError;
namespace t = script::input::test;

// Drives the input device registry through its public calls and checks the results by reading its
// guest memory back at fixed addresses and offsets. The fixture sets the registry up before each
// test, so a test that calls the set-up again makes a second call. A created device takes a place
// and raises the live count, its kind's poll updates it while it is enabled, and destroying,
// releasing or shutting down gives the place back. Refusals show as a 0 result, some with a
// pending report, which the tests compare as a pair of error code and module number.
constexpr uint8_t kRegistryModule = 1;  // the heap manager's is 0

class InputRegistryTest : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    ASSERT_EQ(InitInputDevices(0, 0), 1u);
    // Sets the low 20 bits, as many as the devices the registry takes at once. It is planted after
    // the set-up, so nothing written there by the set-up can replace it.
    PlantU32(t::kAllowedEntries, 0xFFFFF);
  }
  // A block's size as the general allocator records it: words, its header included.
  uint32_t BlockWords(uint32_t block) const { return ReadU32(block - 4); }
  uint16_t Live() const { return ReadU16(t::kRegistryLive); }
};

TEST_F(InputRegistryTest, SetUpNumbersTheModuleMakesItsHeapAndIsReady) {
  EXPECT_EQ(ReadU8(t::kRegistry), kRegistryModule);
  EXPECT_EQ(ReadU16(t::kRegistry + 2), 1);
  EXPECT_EQ(ReadU16(t::kRegistry + 4), 1);
  EXPECT_EQ(ReadU16(t::kRegistry + 6), 1);
  EXPECT_EQ(ReadU32(t::kReader + 8), t::kPads);  // the pad input set up
  EXPECT_EQ(IsInputReady(), 1u);
  // Again without a shut-down: 1 and nothing changes.
  PlantU32(t::kRegistryPlaces, 0x1234);
  // The planted 0x1234 is a marker in the first place: a set-up that ran in full again and cleared
  // the places would wipe it.
  EXPECT_EQ(InitInputDevices(0, 0), 1u);
  EXPECT_EQ(ReadU32(t::kRegistryPlaces), 0x1234u);
  EXPECT_EQ(ReadU8(t::kRegistry), kRegistryModule);
}

TEST_F(InputRegistryTest, DevicesGetTheirKindsBlocks) {
  struct Case {
    uint16_t kind;
    uint32_t count;
    // a and b depend on the kind alone, elements on the count too: kind 20 takes 12 bytes for
    // each, so 24 for a count of 2 and 60 for 5.
    uint32_t a, b, elements;  // sizes in bytes
  };
  for (const Case c : {Case{19, 2, 12, 556, 48}, Case{20, 2, 108, 44, 24}, Case{18, 3, 108, 64, 24},
                       Case{20, 5, 108, 44, 60}}) {
    const uint32_t device = CreateInputDevice(c.kind, c.count);
    ASSERT_NE(device, 0u) << c.kind;
    // The 32-byte device and its 4-byte header make 9 words.
    EXPECT_EQ(BlockWords(device), (32 + 4) / 4) << c.kind;
    EXPECT_EQ(BlockWords(ReadU32(device + 4)), (c.a + 4) / 4) << c.kind;
    EXPECT_EQ(BlockWords(ReadU32(device + 8)), (c.b + 4) / 4) << c.kind;
    EXPECT_EQ(BlockWords(ReadU32(device + 24)), (c.elements + 4) / 4) << c.kind;
    EXPECT_EQ(ReadU16(device), c.kind);
    EXPECT_EQ(ReadU16(device + 16), c.count);
    EXPECT_EQ(ReadU8(ReadU32(device + 8)) & 0x10, 0x10);  // enabled
    EXPECT_EQ(IsInputDeviceRegistered(device), 1u);
  }
  EXPECT_EQ(Live(), 4);
}

TEST_F(InputRegistryTest, AnUnsupportedKindMakesNothing) {
  // Unlike a full registry, an unknown kind is refused without a report.
  EXPECT_EQ(CreateInputDevice(21, 2), 0u);
  EXPECT_TRUE(PendingErrors().empty());
}

TEST_F(InputRegistryTest, TheTwentyFirstDeviceIsRefusedWithoutAllocating) {
  for (int i = 0; i < 20; ++i)
    ASSERT_NE(CreateInputDevice(18, 1), 0u) << i;
  EXPECT_EQ(Live(), 20);
  const size_t blocks_before = vdk::heap::ProcessHeap()->Check().size();
  EXPECT_EQ(CreateInputDevice(18, 1), 0u);
  EXPECT_EQ(PendingErrors(), (std::vector<PendingError>{{5, kRegistryModule}}));
  // An equal number of blocks shows that the refused call left nothing allocated.
  EXPECT_EQ(vdk::heap::ProcessHeap()->Check().size(), blocks_before);
  EXPECT_EQ(Live(), 20);
}

TEST_F(InputRegistryTest, DestroyFreesTheDeviceAndAnUnknownOneIsReported) {
  const uint32_t device = CreateInputDevice(20, 2);
  ASSERT_NE(device, 0u);
  EXPECT_EQ(DestroyInputDevice(0x82600000), 0u);
  EXPECT_EQ(PendingErrors(), (std::vector<PendingError>{{7, kRegistryModule}}));
  EXPECT_EQ(Live(), 1);
  EXPECT_EQ(DestroyInputDevice(device), 1u);
  EXPECT_EQ(Live(), 0);
  EXPECT_EQ(ReadU32(t::kRegistryPlaces), 0u);
  // The entry's link to its device must go as well as the place, or the entry would keep the
  // address of a freed block.
  EXPECT_EQ(ReadU32(t::EntryAt(0) + 1500), 0u);
  EXPECT_EQ(IsInputDeviceRegistered(device), 0u);
}

TEST_F(InputRegistryTest, ReleaseClearsTheCell) {
  constexpr uint32_t kCell = 0x82600000;
  PlantU32(kCell, CreateInputDevice(20, 2));
  // Release takes the address of the cell that holds the device, not the device itself, so that it
  // can zero the caller's copy.
  EXPECT_EQ(ReleaseInputDevice(vdk::GuestPtr<vdk::be_u32>(kCell)), 1u);
  EXPECT_EQ(ReadU32(kCell), 0u);
  EXPECT_EQ(Live(), 0);
}

TEST_F(InputRegistryTest, AResetDeviceIsNotPolledUntilEnabledAgain) {
  Pad(0, {.buttons = 0x1000});
  const uint32_t device = CreateInputDevice(20, 2);
  ASSERT_NE(device, 0u);
  script::input::ReadPadStates(script::input::kPadTable);
  EXPECT_EQ(PollInputDevices(20, 2), 1u);
  // This word goes from 0 to 1 when an update runs, so the steps below use it to tell whether the
  // poll reached the device.
  EXPECT_EQ(ReadU32(ReadU32(device + 8) + 4), 1u);
  ResetInputDevice(device);
  EXPECT_EQ(ReadU8(ReadU32(device + 8)), 0);
  EXPECT_EQ(ReadU32(ReadU32(device + 8) + 4), 0u);
  EXPECT_EQ(PollInputDevices(20, 2), 1u);  // none ran
  EXPECT_EQ(ReadU32(ReadU32(device + 8) + 4), 0u);
  EXPECT_EQ(EnableInputDevice(device), 1u);
  // 0x13 is the enabled bit 0x10 with two others; disabling must clear only that bit and leave
  // 0x03.
  PlantU8(ReadU32(device + 8), 0x13);
  EXPECT_EQ(PollInputDevices(20, 2), 1u);
  EXPECT_EQ(ReadU32(ReadU32(device + 8) + 4), 1u);
  EXPECT_EQ(DisableInputDevice(device), 1u);
  EXPECT_EQ(ReadU8(ReadU32(device + 8)), 0x03);
  EXPECT_EQ(DisableInputDevice(0x82600000), 0u);
}

TEST_F(InputRegistryTest, ThePollAndsTheUpdatesOfTheKind) {
  const uint32_t pad = CreateInputDevice(20, 2);
  const uint32_t other = CreateInputDevice(18, 2);
  ASSERT_NE(pad, 0u);
  ASSERT_NE(other, 0u);
  // The pad's update reports 0 while its entry has no pad behind it.
  PlantU32(t::EntryAt(0) + 1500, 0);
  EXPECT_EQ(PollInputDevices(20, 2), 0u);
  EXPECT_TRUE(PendingErrors().empty()) << "the poll withdraws its module's report";
  PlantU32(t::EntryAt(0) + 1500, pad);
  EXPECT_EQ(PollInputDevices(20, 2), 1u);
  // The result starts as 1 and is ANDed with each update, so a kind without devices gives 1.
  EXPECT_EQ(PollInputDevices(19, 2), 1u);  // none of that kind
}

TEST_F(InputRegistryTest, TheOptionWordsBits) {
  PlantU32(t::kOptions, 0x9);
  SetInputOption2(1);
  EXPECT_EQ(GetInputOptions(), 0xDu);
  SetInputOption0(0);
  EXPECT_EQ(GetInputOptions(), 0xCu);
  // 0x100 has a low byte of 0, so bit 1 stays clear and 0xC is unchanged.
  SetInputOption1(0x100);  // only the low byte counts: off
  EXPECT_EQ(GetInputOptions(), 0xCu);
  SetInputOption3(0);
  EXPECT_EQ(GetInputOptions(), 0x4u);
  SetInputOptions(0xF0);
  EXPECT_EQ(ReadU32(t::kOptions), 0xF0u);
  PlantU32(t::kStatus, 3);
  EXPECT_EQ(GetInputStatusWord(), 3u);
  constexpr uint32_t kCell = 0x82600000;
  const uint32_t now = InputTime(kCell);
  EXPECT_GT(now, 1'600'000'000u);  // after 2020
  EXPECT_EQ(ReadU32(kCell), now);
}

TEST_F(InputRegistryTest, AnotherModulesPendingReportNeitherFailsNorIsWithdrawnByAnAllocation) {
  // A report of context 0 from module 9, pending before the allocation.
  PlantU16(t::kErrorTable, 50);
  // An entry holds the code in its first two bytes, the module at +2 and the context at +4.
  PlantU8(t::kErrorTable + 2, 9);
  PlantU32(t::kErrorTable + 4, 0);
  const uint32_t block = InputAlloc(64);
  // An allocation that took any pending report for its own failure would return 0 here.
  EXPECT_NE(block, 0u);
  EXPECT_EQ(PendingErrors(), (std::vector<PendingError>{{50, 9}}));
  InputFree(block);
  EXPECT_EQ(PendingErrors(), (std::vector<PendingError>{{50, 9}}));
  const uint32_t device = CreateInputDevice(20, 2);
  EXPECT_NE(device, 0u);
  EXPECT_EQ(DestroyInputDevice(device), 1u);
  EXPECT_EQ(PendingErrors(), (std::vector<PendingError>{{50, 9}}));
}

TEST_F(InputRegistryTest, AnAllocationThatFailsWithdrawsTheHeapsReportAndReportsItsOwn) {
  EXPECT_EQ(InputAlloc(0xFFFFFF00), 0u);
  // Only the registry's error 1 is left; a report still standing from the heap manager would
  // appear as a second pair, with module 0.
  EXPECT_EQ(PendingErrors(), (std::vector<PendingError>{{1, kRegistryModule}}));
  EXPECT_EQ(InputAlloc(0), 0u);  // nothing asked for: no failure
  // A count of 0 asks for an element block of 0 bytes. The allocation answers 0, which creation
  // must not take for a failure.
  const uint32_t ringless = CreateInputDevice(20, 0);
  ASSERT_NE(ringless, 0u);
  EXPECT_EQ(ReadU32(ringless + 24), 0u);
  EXPECT_EQ(PendingErrors(), (std::vector<PendingError>{{1, kRegistryModule}}));
}

TEST_F(InputRegistryTest, NotReadyOperationsReportError4) {
  const uint32_t device = CreateInputDevice(20, 2);
  ShutdownInputDevices();
  EXPECT_EQ(ReadU16(t::kRegistry + 6), 0);
  EXPECT_EQ(ReadU32(t::kRegistryPlaces), 0u);  // destroyed
  EXPECT_EQ(ReadU32(t::PadAt(0) + 320), 0u);   // pad 0 taken out of the reads
  EXPECT_EQ(IsInputReady(), 0u);
  EXPECT_EQ(CreateInputDevice(20, 2), 0u);
  // The address is no longer registered, yet the report is error 4 and not 7: readiness is checked
  // before the device is looked up.
  EXPECT_EQ(DestroyInputDevice(device), 0u);
  EXPECT_EQ(PollInputDevices(20, 2), 0u);
  // Three refused calls leave one entry, as the same error of the same module is not listed twice.
  EXPECT_EQ(PendingErrors(), (std::vector<PendingError>{{4, kRegistryModule}}));
  EXPECT_EQ(IsInputDeviceRegistered(device), 0u);
  EXPECT_EQ(EnableInputDevice(device), 0u);
  EXPECT_EQ(ClearInputDeviceWord(device), 0u);
  // A second set-up keeps the module and the heap.
  EXPECT_EQ(InitInputDevices(0, 0), 1u);
  EXPECT_EQ(ReadU8(t::kRegistry), kRegistryModule);
  // The device destroyed by the shut-down does not come back with the new set-up.
  EXPECT_EQ(ReadU16(t::kRegistryLive), 0);
}

}  // namespace
}  // namespace tavo::engine::memory::test
