// The input set-up through the real device layer: the whole set-up (event list, cleared block,
// the keyboard as source 1), the pad slots' set-up, opening and attaching slots with their
// defaults and kept words, suspending and resuming, the source queries, the enable switch and
// the reset between levels, the release of every source and the rumble feedback step; the
// entries the image reaches by address.
#include <vector>

#include "engine/objects/live_records.h"
#include "script/input/setup_api.h"
#include "script_input_fixture.h"

namespace tavo::script::input::test {
namespace {

constexpr uint32_t kEngineAllocAddress = 0x82189610;
constexpr uint32_t kList = 0x82600000;
constexpr uint32_t kControls = 0x82610000;  // test control records, 28 bytes each
constexpr uint32_t kDefaultValue = 0x82005390;
constexpr uint32_t kActiveSlots = kReader + 20;
constexpr uint32_t kInputEnabledByte = kReader + 24;
constexpr uint32_t kSelectedPlaceByte = kReader + 25;
constexpr uint32_t kInputModuleByte = 0x8283DD84;
// A source record's fields: +0 kind, +4 device, +84..+89 pairs A, B, C, +92 word A, +96 word B,
// +100 word C, +104 word D, +108..+124 V1..V5, +128 byte, +132 + 4i and +196 + 4i the control
// pairs, +260 the pad settings (+12, +14 shorts, +16, +20, +24 floats, +28 word E).
constexpr uint32_t SlotAt(uint32_t slot) {
  return SourceAt(slot + 2);
}

class SetupTest : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    PlantFloat(kDefaultValue, 0.0f);
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(kEngineAllocAddress,
                                                 [this](uint32_t size, uint32_t second) {
                                                   allocations_.push_back({size, second});
                                                   return alloc_result_;
                                                 });
  }
  // Words and bytes opening a slot sets or keeps, planted with markers.
  void PlantSlotMarkers(uint32_t slot) {
    const uint32_t at = SlotAt(slot);
    PlantBytes(at + 84, std::vector<uint8_t>(6, 0x77));
    for (uint32_t offset = 92; offset <= 124; offset += 4)
      PlantU32(at + offset, 0xA0000000 + offset);
    PlantU8(at + 128, 0x55);
    for (uint32_t i = 0; i < 16; ++i) {
      PlantU32(at + 132 + 4 * i, 0xB0000000 + i);
      PlantU32(at + 196 + 4 * i, 0xC0000000 + i);
    }
  }
  void ExpectOpenedDefaults(uint32_t slot) const {
    const uint32_t at = SlotAt(slot);
    EXPECT_EQ(ReadBytes(at + 84, 6), (std::vector<uint8_t>{0xCE, 0x32, 0xCE, 0x32, 0, 0}));
    EXPECT_EQ(ReadU32(at + 100), 0xA0000000u + 100);  // words C and D are not touched
    EXPECT_EQ(ReadU32(at + 104), 0xA0000000u + 104);
    for (uint32_t offset = 108; offset <= 124; offset += 4)
      EXPECT_EQ(ReadU32(at + offset), 0u) << offset;
    EXPECT_EQ(ReadU8(at + 128), 0);
    EXPECT_EQ(ReadU8(at), 2);
  }
  void ExpectKeptWords(uint32_t slot, bool kept) const {
    const uint32_t at = SlotAt(slot);
    EXPECT_EQ(ReadU32(at + 92), kept ? 0xA0000000u + 92 : 0u);
    EXPECT_EQ(ReadU32(at + 96), kept ? 0xA0000000u + 96 : 0u);
    for (uint32_t i = 0; i < 16; ++i) {
      EXPECT_EQ(ReadU32(at + 132 + 4 * i), kept ? 0xB0000000u + i : 0u) << i;
      EXPECT_EQ(ReadU32(at + 196 + 4 * i), kept ? 0xC0000000u + i : 0u) << i;
    }
  }
  // The device layer ready with every entry allowed, so that slots past 3 get devices too.
  void ReadyForAnySlot() {
    ASSERT_EQ(engine::memory::InitInputDevices(0, 0), 1u);
    PlantU32(kAllowedEntries, 0xFFFFF);
  }
  void PlantKinds(std::vector<uint8_t> kinds) {
    for (uint32_t s = 0; s < kinds.size(); ++s)
      PlantU8(SlotAt(s), kinds[s]);
  }
  void PlantControls(uint32_t count) {
    PlantU32(kBlock + 5820, count);
    PlantU32(kBlock + 5824, kControls);
    for (uint32_t i = 0; i < count; ++i) {
      PlantU32(kControls + 28 * i + 16, 7);
      PlantFloat(kControls + 28 * i + 20, 0.75f);
      PlantU8(kControls + 28 * i + 24, 1);
    }
  }

  std::vector<std::pair<uint32_t, uint32_t>> allocations_;
  uint32_t alloc_result_ = kList;
};

// ---- The whole set-up ---------------------------------------------------------------------------

TEST_F(SetupTest, InitInputClearsTheBlockMakesTheEventListAndTheKeyboard) {
  PlantBytes(kBlock, std::vector<uint8_t>(5818, 0x5A));
  PlantBytes(kList, std::vector<uint8_t>(60, 0xEE));
  PlantU8(kBlock + 6001, 'X');         // the console's completion prefix
  PlantU32(kAllowedEntries, 0xFFFFF);  // an entry for the keyboard
  InitInput(10, 0, 0);
  EXPECT_EQ(allocations_, (std::vector<std::pair<uint32_t, uint32_t>>{{60, 0}}));
  EXPECT_EQ(ReadU16(kBlock + 5836), 10);
  EXPECT_EQ(ReadU32(kBlock + 5840), kList);
  EXPECT_EQ(ReadBytes(kList, 60), std::vector<uint8_t>(60, 0));
  EXPECT_EQ(ReadBytes(kBlock + 5552, 256), std::vector<uint8_t>(256, 0));
  EXPECT_EQ(ReadBytes(kBlock + 5809, 9), std::vector<uint8_t>(9, 0));
  EXPECT_EQ(ReadU8(kBlock + 6001), 0xFF);
  EXPECT_EQ(ReadU8(kBlock), 1);  // set up, no pad slot opened
  const uint32_t keyboard = ReadU32(SourceAt(1) + 4);
  ASSERT_NE(keyboard, 0u);
  EXPECT_EQ(ReadU16(keyboard), 19);
  EXPECT_EQ(ReadU8(SourceAt(1)), 2);
  EXPECT_EQ(ReadU8(kBlock + 5808), 2);  // the keyboard's description word is 0
  // Every other source record is cleared.
  std::vector<uint8_t> expected(5548, 0);
  const std::vector<uint8_t> records = ReadBytes(SourceAt(0), 5548);
  for (uint32_t i = 0; i < 8; ++i)
    expected[292 + i] = records[292 + i];  // source 1's kind and device
  EXPECT_EQ(records, expected);
}

TEST_F(SetupTest, AnEventListThatCannotBeHadIsEmpty) {
  InitInput(-3, 0, 0);
  EXPECT_TRUE(allocations_.empty());
  EXPECT_EQ(ReadU16(kBlock + 5836), 0);
  EXPECT_EQ(ReadU32(kBlock + 5840), 0u);
  alloc_result_ = 0;
  InitInput(4, 0, 0);
  EXPECT_EQ(allocations_.size(), 1u);
  EXPECT_EQ(ReadU16(kBlock + 5836), 0);
  EXPECT_EQ(ReadU32(kBlock + 5840), 0u);
}

TEST_F(SetupTest, PadSlotSetUpClosesEverySlotThenOpensTheFirstFour) {
  PlantKinds(std::vector<uint8_t>(17, 1));
  kInitPadSlots(0xFFFFFFFF, 0xFFFFFFFF);
  for (uint32_t s = 0; s < 17; ++s) {
    EXPECT_EQ(ReadU8(SlotAt(s)), s < 4 ? 2 : 0) << s;
    EXPECT_EQ(ReadU32(SlotAt(s) + 4) != 0, s < 4) << s;
  }
  EXPECT_EQ(ReadU8(kBlock), 2);
  EXPECT_EQ(ReadU32(kActiveSlots), 15u);
}

// The binding procedures take a binding only when it is a live binding record: once the input
// module is set up (the whole set-up or the pad slots'), every control record of the table is
// one, whole records only; a table past guest memory registers nothing.
TEST_F(SetupTest, SettingUpMakesTheControlRecordsLiveBindingRecords) {
  using engine::objects::LiveKind;
  const auto live = [](uint32_t address) {
    return engine::objects::IsLiveRecord(LiveKind::kBinding, address, 8);
  };
  for (const bool pad_slots : {false, true}) {
    SCOPED_TRACE(pad_slots);
    engine::objects::ClearLiveRecords();
    PlantControls(3);
    EXPECT_FALSE(live(kControls));
    if (pad_slots) {
      kInitPadSlots(0xFFFFFFFF, 0xFFFFFFFF);
    } else {
      InitInput(1, 0, 0);
    }
    for (uint32_t i = 0; i < 3; ++i) {
      EXPECT_TRUE(live(kControls + 28 * i)) << i;
      EXPECT_TRUE(engine::objects::IsLiveRecord(LiveKind::kBinding, kControls + 28 * i, 28));
    }
    EXPECT_FALSE(live(kControls + 4)) << "the inside of a record";
    EXPECT_FALSE(live(kControls + 28 * 3)) << "past the table";
  }
  engine::objects::ClearLiveRecords();
  PlantU32(kBlock + 5820, 0x10000000);  // a count whose table cannot lie in guest memory
  kInitPadSlots(0xFFFFFFFF, 0xFFFFFFFF);
  EXPECT_FALSE(live(kControls));
  engine::objects::ClearLiveRecords();
}

TEST_F(SetupTest, TheErrorModuleIsRegisteredOnce) {
  PlantU8(kInputModuleByte, 0xFF);
  const uint8_t next = ReadU8(0x82B3CC1C);  // the count of registered modules
  kRegisterInputErrorModule();
  EXPECT_EQ(ReadU8(kInputModuleByte), next);
  PlantU8(kInputModuleByte, 3);
  kRegisterInputErrorModule();
  EXPECT_EQ(ReadU8(kInputModuleByte), 3);
}

// ---- Opening slots ------------------------------------------------------------------------------

TEST_F(SetupTest, OpeningASlotSetsItsDefaultsAndClearsOrKeepsItsWords) {
  ReadyForAnySlot();
  for (const uint32_t keep : {0u, 1u, 2u}) {
    SCOPED_TRACE(keep);
    const uint8_t slot = static_cast<uint8_t>(5 + keep);
    PlantSlotMarkers(slot);
    const uint32_t device = kOpenPadSlot(slot, keep);
    ASSERT_NE(device, 0u);
    EXPECT_EQ(ReadU32(SlotAt(slot) + 4), device);
    EXPECT_EQ(ReadU16(device), 20);
    ExpectOpenedDefaults(slot);
    ExpectKeptWords(slot, keep != 0);
    EXPECT_NE(ReadU32(kActiveSlots) & (1u << slot), 0u);
  }
  EXPECT_EQ(ReadU8(kBlock), 2);
}

TEST_F(SetupTest, ASlotWithoutADeviceStaysAsItWas) {
  ASSERT_EQ(engine::memory::InitInputDevices(0, 0), 1u);
  PlantU32(kAllowedEntries, 0);  // no entry for a device
  PlantSlotMarkers(2);
  const std::vector<uint8_t> before = ReadBytes(SlotAt(2), 292);
  EXPECT_EQ(OpenPadSlot(2, 0), 0u);
  EXPECT_EQ(ReadBytes(SlotAt(2), 292), before);
  EXPECT_EQ(ReadU16(kRegistryLive), 0);
  EXPECT_EQ(ReadU32(kActiveSlots), 0u);
  EXPECT_EQ(ReadU8(kBlock), 0);
  engine::memory::ShutdownInputDevices();
  PlantU32(kAllowedEntries, 15);
  EXPECT_EQ(OpenPadSlot(2, 0), 0u);  // no device layer: nothing is made
  EXPECT_EQ(ReadBytes(SlotAt(2), 292), before);
}

TEST_F(SetupTest, SlotsPastSixteenAreRefused) {
  ReadyForAnySlot();
  const std::vector<uint8_t> after_block = ReadBytes(SourceAt(18) + 292, 256);
  EXPECT_EQ(OpenPadSlot(17, 0), 0u);
  EXPECT_EQ(OpenPadSlot(255, 1), 0u);
  AttachPadDevice(17, 0x82600000);
  ActivatePadSlot(200);
  DeactivatePadSlot(17);
  EXPECT_EQ(IsPadSlotEnabled(17), 0u);
  EXPECT_EQ(ReadBytes(SourceAt(18) + 292, 256), after_block);
  EXPECT_EQ(ReadU16(kRegistryLive), 0);
  EXPECT_NE(OpenPadSlot(16, 0), 0u);
  EXPECT_EQ(ReadU8(SlotAt(16)), 2);
}

TEST_F(SetupTest, AttachingAnExistingDeviceKeepsTheWordsAndTheActiveMask) {
  ReadyForAnySlot();
  const uint32_t device = engine::memory::CreateInputDevice(kPadDevice, 2);
  ASSERT_NE(device, 0u);
  PlantSlotMarkers(9);
  AttachPadDevice(9, device);
  EXPECT_EQ(ReadU32(SlotAt(9) + 4), device);
  ExpectOpenedDefaults(9);
  ExpectKeptWords(9, true);
  EXPECT_EQ(ReadU8(kBlock), 2);
  EXPECT_EQ(ReadU32(kActiveSlots), 0u);
  AttachPadDevice(10, 0);
  EXPECT_EQ(ReadU8(SlotAt(10)), 0);
}

TEST_F(SetupTest, AttachingAnUnusableDeviceDestroysIt) {
  ReadyForAnySlot();
  const uint32_t device = engine::memory::CreateInputDevice(kPadDevice, 2);
  ASSERT_NE(device, 0u);
  ASSERT_EQ(ReadU16(kRegistryLive), 1);
  PlantU8(StateOf(device), ReadU8(StateOf(device)) & ~1u);  // not active
  AttachPadDevice(3, device);
  EXPECT_EQ(ReadU16(kRegistryLive), 0);
  EXPECT_EQ(ReadU32(SlotAt(3) + 4), 0u);
  EXPECT_EQ(ReadU8(SlotAt(3)), 0);
}

// ---- Suspending, resuming and the queries -------------------------------------------------------

TEST_F(SetupTest, SuspendingAndResumingTheFirstSixteenSlotsWithTheirDevices) {
  ReadyForAnySlot();
  for (const uint8_t s : {0, 3, 15, 16})
    ASSERT_NE(OpenPadSlot(s, 0), 0u) << int{s};
  DeactivatePadSlot(3);
  kSuspendActivePads();
  EXPECT_EQ(ReadU8(SlotAt(0)), 1);
  EXPECT_EQ(ReadU8(SlotAt(15)), 1);
  EXPECT_EQ(ReadU8(SlotAt(16)), 2);  // only 0..15 are scanned
  EXPECT_EQ(ReadU8(StateOf(PadDevice(0))) & 0x10, 0);
  EXPECT_EQ(ReadU8(StateOf(PadDevice(15))) & 0x10, 0);
  EXPECT_EQ(ReadU8(StateOf(PadDevice(3))) & 0x10, 0x10);  // already suspended: its device left
  EXPECT_EQ(ReadU8(StateOf(PadDevice(16))) & 0x10, 0x10);
  kResumeSuspendedPads();
  for (const uint8_t s : {0, 3, 15}) {
    EXPECT_EQ(ReadU8(SlotAt(s)), 2) << int{s};
    EXPECT_EQ(ReadU8(StateOf(PadDevice(s))) & 0x10, 0x10) << int{s};
  }
  SuspendActivePads();
  ResumeSuspendedPadsB();
  EXPECT_EQ(ReadU8(SlotAt(0)), 2);
}

TEST_F(SetupTest, SlotZeroStaysActiveWhileAPadIsAssigned) {
  PlantKinds({2, 2});
  PlantU8(kAssignmentMask, 1);
  DeactivatePadSlot(0);
  DeactivatePadSlot(1);
  EXPECT_EQ(ReadU8(SlotAt(0)), 2);
  EXPECT_EQ(ReadU8(SlotAt(1)), 1);
  PlantU8(kAssignmentMask, 0);
  DeactivatePadSlot(0);
  EXPECT_EQ(ReadU8(SlotAt(0)), 1);
  ActivatePadSlot(0);
  EXPECT_EQ(ReadU8(SlotAt(0)), 2);
}

TEST_F(SetupTest, SourceQueriesByKind) {
  struct Case {
    std::vector<uint8_t> kinds;  // slots 0..16
    uint32_t active, open;
    uint8_t first;
    uint32_t slot16;
  };
  const Case cases[] = {
      {{}, 0, 0, 255, 0},
      {{0, 0, 0, 0, 0, 2}, 1, 1, 5, 0},
      {{1, 1, 0, 1}, 0, 1, 255, 0},
      {{0, 1, 0, 0, 2, 0, 2}, 1, 1, 4, 0},
      {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2}, 0, 1, 255, 1},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    PlantKinds(std::vector<uint8_t>(17, 0));
    PlantKinds(c.kinds);
    EXPECT_EQ(IsAnyPadSlotActive(), c.active) << i;
    EXPECT_EQ(IsAnyPadSlotOpen(), c.open) << i;
    EXPECT_EQ(kFindFirstActivePadSlot(), c.first) << i;
    EXPECT_EQ(IsPadSlot16Active(), c.slot16) << i;
  }
  // Slot 16 alone: never reported by the scans, only by its own query.
  PlantKinds(std::vector<uint8_t>(17, 0));
  PlantU8(SlotAt(16), 2);
  EXPECT_EQ(IsAnyPadSlotActive(), 0u);
  EXPECT_EQ(IsAnyPadSlotOpen(), 0u);
  EXPECT_EQ(FindFirstActivePadSlot(), 255);
  EXPECT_EQ(IsPadSlot16Active(), 1u);
}

TEST_F(SetupTest, ASlotIsEnabledWhenActiveAndItsEntryAllowed) {
  PlantKinds({2, 2, 1});
  PlantU32(kAllowedEntries, 0x5);
  EXPECT_EQ(IsPadSlotEnabled(0), 1u);
  EXPECT_EQ(IsPadSlotEnabled(1), 0u);  // not allowed
  EXPECT_EQ(IsPadSlotEnabled(2), 0u);  // allowed, suspended
  PlantU8(SourceAt(1), 2);
  EXPECT_EQ(IsKeyboardActive(), 1u);
  PlantU8(SourceAt(1), 1);
  EXPECT_EQ(IsKeyboardActive(), 0u);
}

// ---- The enable switch and the reset ------------------------------------------------------------

TEST_F(SetupTest, ResetInputResetsEveryControlAndEveryPadSettingsBlock) {
  PlantFloat(kDefaultValue, 0.5f);
  PlantControls(3);
  for (uint32_t n = 0; n < 19; ++n) {
    const uint32_t settings = SourceAt(n) + 260;
    PlantBytes(settings, std::vector<uint8_t>(32, 0x99));
  }
  kResetInput();
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(static_cast<int32_t>(ReadU32(kControls + 28 * i + 16)), -2) << i;
    EXPECT_EQ(ReadFloat(kControls + 28 * i + 20), 0.5f) << i;
    EXPECT_EQ(ReadU8(kControls + 28 * i + 24), 1) << i;  // the enabled flag is left
  }
  for (uint32_t n = 0; n < 19; ++n) {
    const uint32_t settings = SourceAt(n) + 260;
    EXPECT_EQ(ReadBytes(settings, 12), std::vector<uint8_t>(12, 0x99)) << n;  // the vector stays
    EXPECT_EQ(ReadU16(settings + 12), 0) << n;
    EXPECT_EQ(ReadU16(settings + 14), 0) << n;
    EXPECT_EQ(ReadFloat(settings + 16), 0.5f) << n;
    EXPECT_EQ(ReadFloat(settings + 20), 0.5f) << n;
    EXPECT_EQ(ReadFloat(settings + 24), 0.5f) << n;
    EXPECT_EQ(ReadU32(settings + 28), 0u) << n;
  }
}

TEST_F(SetupTest, TheDefaultAnalogValueIsMovedAsItsWord) {
  PlantU32(kDefaultValue, 0x7FA00001);  // a signalling NaN survives
  PlantControls(1);
  ResetInput();
  EXPECT_EQ(ReadU32(kControls + 20), 0x7FA00001u);
  EXPECT_EQ(ReadU32(SourceAt(4) + 260 + 20), 0x7FA00001u);
}

TEST_F(SetupTest, InitRecordsRunTheirRoutinesWhileNotDone) {
  constexpr uint32_t kRecordA = 0x82C97010;
  constexpr uint32_t kRecordB = 0x82C97020;
  std::vector<char> runs;
  RegisterDouble<void()>(0x82500000, [&] { runs.push_back('A'); });
  RegisterDouble<void()>(0x82500010, [&] { runs.push_back('B'); });
  PlantU32(kRecordA + 12, 0x82500000);
  PlantU32(kRecordB + 12, 0x82500010);
  ResetInput();
  RunInputInitRecords();
  EXPECT_EQ(runs, (std::vector<char>{'A', 'A', 'B'}));
  PlantU32(kRecordA + 4, 1);
  PlantU32(kRecordB + 4, 1);
  ResetInput();
  RunInputInitRecords();
  EXPECT_EQ(runs.size(), 3u);
  PlantU32(kRecordA + 4, 0);
  PlantU32(kRecordA + 12, 0);  // no routine: nothing to run
  ResetInput();
  EXPECT_EQ(runs.size(), 3u);
}

TEST_F(SetupTest, TheEnableSwitchResetsOnlyOnAChangeToZero) {
  PlantControls(2);
  PlantU8(kInputEnabledByte, 1);
  SetInputEnabled(1);
  EXPECT_EQ(ReadU32(kControls + 16), 7u);  // the same value: no reset
  SetInputEnabled(3);
  EXPECT_EQ(ReadU32(kControls + 16), 7u);
  EXPECT_EQ(IsInputEnabled(), 3);
  SetInputEnabled(0);
  EXPECT_EQ(static_cast<int32_t>(ReadU32(kControls + 16)), -2);
  EXPECT_EQ(IsInputEnabled(), 0);
  PlantU32(kControls + 16, 7);
  SetInputEnabled(0);
  EXPECT_EQ(ReadU32(kControls + 16), 7u);
}

// ---- Release and feedback -----------------------------------------------------------------------

TEST_F(SetupTest, ReleasingTheSourcesReleasesEveryDeviceAndKeepsTheKinds) {
  ReadyForAnySlot();
  InitInput(2, 0, 0);
  for (uint8_t s = 0; s < 4; ++s)
    ASSERT_NE(OpenPadSlot(s, 0), 0u) << int{s};
  ASSERT_EQ(ReadU16(kRegistryLive), 5);
  PlantU32(EntryAt(10) + 700 + 4, 123);  // an effect record of an entry without a device
  kReleaseInputSources();
  for (uint32_t n = 0; n < 19; ++n)
    EXPECT_EQ(ReadU32(SourceAt(n) + 4), 0u) << n;
  EXPECT_EQ(ReadU8(SourceAt(1)), 2);
  EXPECT_EQ(ReadU8(SlotAt(0)), 2);
  EXPECT_EQ(ReadU16(kRegistryLive), 0);
  EXPECT_EQ(ReadU16(kRegistry + 6), 0);  // the device layer is shut down
  EXPECT_EQ(ReadU32(EntryAt(10) + 700 + 4), 0u);
}

TEST_F(SetupTest, FeedbackRumblesEverySourceOrTheAssignedPadOnly) {
  OpenPads();
  for (uint32_t k = 0; k < 4; ++k) {
    Pad(k, {});
    input_->SetVibration(k, {1, 1});
    // Slot 0 of each pad's entry: held at 10 x (k + 1) from time 1, endless.
    const uint32_t slot = EntryAt(k) + 580;
    PlantU32(slot + 4, 1);
    PlantU32(slot + 8, 0xFFFFFFFF);
    PlantU8(slot + 20, static_cast<uint8_t>(10 * (k + 1)));
    PlantU32(slot + 24, 0xFFFFFFFF);
  }
  UpdateDeviceFeedback(0);
  for (uint32_t k = 0; k < 4; ++k)
    EXPECT_EQ(input_->vibration(k).left, 1) << k;
  UpdateDeviceFeedback(500);
  for (uint32_t k = 0; k < 4; ++k)
    EXPECT_EQ(input_->vibration(k).left, 10 * (k + 1) * 256) << k;
  for (uint32_t k = 0; k < 4; ++k)
    input_->SetVibration(k, {1, 1});
  PlantU8(kAssignmentMask, 2);
  PlantU8(kSelectedPlaceByte, 2);
  UpdateDeviceFeedback(500);
  EXPECT_EQ(input_->vibration(2).left, 10 * 256);  // slot 0's effects, on the assigned pad
  EXPECT_EQ(input_->vibration(0).left, 1);
  EXPECT_EQ(input_->vibration(1).left, 1);
  EXPECT_EQ(input_->vibration(3).left, 1);
}

}  // namespace
}  // namespace tavo::script::input::test
