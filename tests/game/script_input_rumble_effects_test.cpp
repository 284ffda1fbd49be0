// Rumble effect records: the start parameters converted (wrap, phase bits, clamps, truncation),
// free records and slots taken, end times with the 32-bit wrap, the device and index checks,
// and the operations that clear effects and set their times, alone and through the entries the
// script wrappers call.
#include <cmath>
#include <limits>
#include <vector>

#include "script_input_rumble_fixture.h"

namespace tavo::script::input::test {
namespace {

// Checks how rumble effects are created, timed and cleared, by calling the rumble functions and
// reading the effect fields back from the device table. Six start parameters become an envelope,
// stored either in one of an entry's 3 slots, with its start time at once, or in one of its 20
// records, which waits until StartDeviceEffectAt gives it a start. The fixture's device is held by
// entry 2, so most results are read there. Several refusals are checked by comparing all the
// entry's bytes before and after.
struct Parameters {
  float p1, p2, p3, p4, p5, p6;
};

// The envelope each set of parameters gives (levels x 255 and durations x 1000, truncated).
struct ConversionCase {
  const char* what;
  Parameters in;
  uint8_t initial;
  uint32_t attack;
  uint8_t sustain_level;
  int32_t sustain;
  uint8_t final;
  uint32_t release;
  // Bit 0x02 marks a p1 that wrapped, 0x04 a p3 and 0x08 a p5.
  uint8_t phase_mask;
};

// A level above 1 loses 1 once and is then clamped to 0..1: 1.5 becomes 0.5 and gives 127, while
// 2.5 becomes 1.5, then 1, and gives 255. The test is strict, so 1.0 stays 255 with no bit, but
// 1.0000001 wraps to almost 0 and sets 0x08. A release of 2147484 would be 2147484000 units, above
// 2147483647, so it saturates. In the last row 0.999 x 255 is 254.745, cut to 254.
const ConversionCase kConversions[] = {
    {"plain fractions", {0.5f, 0.1f, 1.0f, 0.2f, 0.25f, 0.3f}, 127, 100, 255, 200, 63, 300, 0},
    {"levels above the ceiling wrap and mark their phase; below the floor clamp",
     {1.5f, -1.0f, 2.5f, 0.0f, -0.3f, -5.0f},
     127,
     0,
     255,
     0,
     0,
     0,
     0x06},
    {"a negative sustain: no final level, no release (its phase bit still set)",
     {0.2f, 0.05f, 0.6f, -1.0f, 1.8f, 0.5f},
     51,
     50,
     153,
     -1000,
     0,
     0,
     0x08},
    {"the ceiling itself, a NaN level, a release past the 32-bit range",
     {1.0f, 0.001f, std::numeric_limits<float>::quiet_NaN(), 0.0f, 1.0000001f, 2147484.0f},
     255,
     1,
     0,
     0,
     0,
     0x7FFFFFFF,
     0x08},
    {"products truncated toward zero",
     {0.999f, 0.0015f, 0.0039f, 0.0005f, 1.0039f, 0.0019f},
     254,
     1,
     0,
     0,
     0,
     1,
     0x08},
};

class RumbleEffectsTest : public RumbleTest {
 protected:
  void SetUp() override {
    RumbleTest::SetUp();
    device_ = PlantDevice(0, 2);
  }
  int32_t StartSlot(uint32_t start, const Parameters& p) {
    return StartSlotEffect(start, device_, p.p1, p.p2, p.p3, p.p4, p.p5, p.p6);
  }
  int32_t Start(const Parameters& p) {
    return StartEffect(device_, p.p1, p.p2, p.p3, p.p4, p.p5, p.p6);
  }
  uint32_t device_ = 0;
  static constexpr Parameters kSome{0.5f, 0.1f, 1.0f, 0.2f, 0.25f, 0.3f};  // 100 + 200 + 300
};

TEST_F(RumbleEffectsTest, StartParametersBecomeTheEnvelopeInASlotAndInARecord) {
  for (const ConversionCase& c : kConversions) {
    SCOPED_TRACE(c.what);
    // Zeroing 1500 of the 1504 bytes frees slot 0 and record 0 for the next case but spares the
    // device word at +1500, without which the device would be refused.
    PlantBytes(DeviceEntryAt(2), std::vector<uint8_t>(1500, 0));
    ASSERT_EQ(StartSlot(1000, c.in), 0);
    const Effect slot = ReadEffect(EffectSlotAt(2, 0));
    EXPECT_EQ(slot.initial, c.initial);
    EXPECT_EQ(slot.attack, c.attack);
    EXPECT_EQ(slot.sustain_level, c.sustain_level);
    EXPECT_EQ(slot.sustain, c.sustain);
    EXPECT_EQ(slot.final, c.final);
    EXPECT_EQ(slot.release, c.release);
    EXPECT_EQ(slot.phase_mask, c.phase_mask);
    EXPECT_EQ(slot.start, 1000u);
    ASSERT_EQ(Start(c.in), 0);
    Effect record = ReadEffect(EffectRecordAt(2, 0));
    EXPECT_EQ(record.start, 0xFFFFFFFFu);  // prepared, not started
    EXPECT_EQ(record.end, 0u);             // silent until started
    // Only the two times may differ, so they are copied over and the comparison covers the other
    // eight fields.
    record.start = slot.start;
    record.end = slot.end;
    EXPECT_EQ(record, slot);
  }
}

TEST_F(RumbleEffectsTest, ASlotEndsAfterItsThreePhasesOrNever) {
  ASSERT_EQ(StartSlot(1000, kSome), 0);
  EXPECT_EQ(ReadEffect(EffectSlotAt(2, 0)).end, 1600u);
  PlantBytes(DeviceEntryAt(2), std::vector<uint8_t>(1500, 0));
  // The sustain becomes -1000, and a negative sustain sets the end to all bits set; adding up the
  // phases would give 1000 + 50 - 1000 = 50.
  ASSERT_EQ(StartSlot(1000, {0.2f, 0.05f, 0.6f, -1.0f, 1.8f, 0.5f}), 0);
  EXPECT_EQ(ReadEffect(EffectSlotAt(2, 0)).end, 0xFFFFFFFFu);
}

TEST_F(RumbleEffectsTest, AnEndPastTheClockRangeWrapsAround) {
  // The sum is kept modulo 2^32: 0xFFFFFF00 + 0x258 is 0x100000158, and the carry is dropped.
  ASSERT_EQ(StartSlot(0xFFFFFF00u, kSome), 0);
  EXPECT_EQ(ReadEffect(EffectSlotAt(2, 0)).end, 0x158u);  // 0xFFFFFF00 + 600
  StartDeviceEffectAt(0xFFFFFFFFu, device_, static_cast<int8_t>(Start(kSome)));
  EXPECT_EQ(ReadEffect(EffectRecordAt(2, 0)).end, 599u);
}

TEST_F(RumbleEffectsTest, RecordsAreTakenInOrderUntilNoneIsFree) {
  for (int32_t j = 0; j < 20; ++j)
    ASSERT_EQ(Start(kSome), j);
  const std::vector<uint8_t> full = EntryBytes(2);
  EXPECT_EQ(Start(kSome), -1);
  EXPECT_EQ(EntryBytes(2), full);
  // Clearing puts the record's start back to 0, which frees it, so the next start fills this gap
  // in the middle.
  ClearDeviceEffect(device_, 7);
  EXPECT_EQ(Start(kSome), 7);
}

TEST_F(RumbleEffectsTest, SlotsAreTakenWhoseHoldUntilTimeLiesBeforeTheStart) {
  // Nothing writes hold-until, so slot 0 is taken whenever the start is after 0.
  EXPECT_EQ(StartSlot(5, kSome), 0);
  EXPECT_EQ(StartSlot(6, kSome), 0);
  EXPECT_EQ(StartSlot(0, kSome), -1);  // 0 is not below 0
  PlantU32(EffectSlotAt(2, 0), 500);
  PlantU32(EffectSlotAt(2, 1), 400);
  // Slot 0 is held until 500, which is not below 450, so the search goes on to slot 1 with its
  // 400.
  EXPECT_EQ(StartSlot(450, kSome), 1);
  EXPECT_EQ(ReadEffect(EffectSlotAt(2, 1)).hold_until, 400u);  // kept
  PlantU32(EffectSlotAt(2, 2), 0xFFFFFFFFu);
  PlantU32(EffectSlotAt(2, 1), 0xFFFFFFFFu);
  PlantU32(EffectSlotAt(2, 0), 0xFFFFFFFFu);
  EXPECT_EQ(StartSlot(0xFFFFFFFFu, kSome), -1);
}

TEST_F(RumbleEffectsTest, ClearingKeepsTheHoldUntilWordAndThePhaseMask) {
  const uint32_t at = EffectSlotAt(2, 1);
  PlantEffect(at, {77, 10, 20, 1, 2, 3, -4, 5, 6, 0x0E});
  PlantU8(at + 13, 0xAB);  // bytes the record leaves alone
  ClearEffectRecord(at);
  // The eight fields between the two kept ones become 0. A cleared slot still obeys its old
  // hold-until when the next start looks for a slot.
  EXPECT_EQ(ReadEffect(at), (Effect{.hold_until = 77, .phase_mask = 0x0E}));
  EXPECT_EQ(ReadU8(at + 13), 0xAB);
}

TEST_F(RumbleEffectsTest, RefusedDevicesChangeNothing) {
  // Device 1 has an entry but a disabled description; device 2 is enabled but no entry holds it.
  // The null device is the third refused case.
  const uint32_t disabled = PlantDevice(1, 3, 0);
  const uint32_t unregistered = PlantDevice(2, -1);
  PlantEffect(EffectSlotAt(3, 0), {0, 10, 20, 1, 2, 3, 4, 5, 6, 0});
  PlantEffect(EffectRecordAt(3, 4), {0, 10, 20, 1, 2, 3, 4, 5, 6, 0});
  const std::vector<uint8_t> before = EntryBytes(3);
  for (const uint32_t device : {0u, disabled, unregistered}) {
    SCOPED_TRACE(device);
    EXPECT_EQ(StartEffect(device, 1, 1, 1, 1, 1, 1), -1);
    EXPECT_EQ(StartSlotEffect(100, device, 1, 1, 1, 1, 1, 1), -1);
    EXPECT_EQ(StartSlotRamp(100, device, 0, 1, 1), -1);
    ClearDeviceEffect(device, 4);
    ClearDeviceEffects(device);
    StartDeviceEffectAt(100, device, 4);
    EXPECT_EQ(SetDeviceEffectEnd(100, device, 4), 0u);
    SetDeviceSlotEnd(100, device, 0);
    SetDeviceSlotEnds(100, device);
    EXPECT_EQ(EntryBytes(3), before);
  }
}

TEST_F(RumbleEffectsTest, RecordAndSlotIndicesOutsideTheirRangesAreRefused) {
  const Effect planted{0, 10, 20, 1, 2, 3, 4, 5, 6, 0};
  for (uint32_t j = 0; j < 20; ++j)
    PlantEffect(EffectRecordAt(2, j), planted);
  for (uint32_t i = 0; i < 3; ++i)
    PlantEffect(EffectSlotAt(2, i), planted);
  const std::vector<uint8_t> before = EntryBytes(2);
  // The index is a signed byte, so it needs a check on both sides. Unchecked, record -1 would lie
  // at 700 - 40 = +660, which is slot 2, and record 20 at 700 + 800 = +1500, on the device word.
  for (const int8_t index : {int8_t{-1}, int8_t{20}, int8_t{-128}, int8_t{127}}) {
    ClearDeviceEffect(device_, index);
    StartDeviceEffectAt(100, device_, index);
    EXPECT_EQ(SetDeviceEffectEnd(100, device_, index), 0u);
  }
  for (const int8_t slot : {int8_t{-1}, int8_t{3}, int8_t{-2}}) {
    SetDeviceSlotEnd(100, device_, slot);
    // Slot 0 has a hold-until of 0 and could take an effect starting at 100, so the unchanged
    // entry shows that a bad slot stops the ramp before it starts anything.
    EXPECT_EQ(StartSlotRamp(100, device_, slot, 1, 1), -1);
  }
  EXPECT_EQ(EntryBytes(2), before);
  ClearDeviceEffect(device_, 19);
  EXPECT_EQ(ReadEffect(EffectRecordAt(2, 19)), Effect{});
}

TEST_F(RumbleEffectsTest, APreparedRecordStartsAtAGivenTimeAndEndsWhenTold) {
  ASSERT_EQ(Start(kSome), 0);
  StartDeviceEffectAt(5000, device_, 0);
  EXPECT_EQ(ReadEffect(EffectRecordAt(2, 0)).start, 5000u);
  EXPECT_EQ(ReadEffect(EffectRecordAt(2, 0)).end, 5600u);
  EXPECT_EQ(SetDeviceEffectEnd(5100, device_, 0), 5100u);
  EXPECT_EQ(ReadEffect(EffectRecordAt(2, 0)).end, 5100u);
  // Moving the end of record 0 did not free it: its start is still 5000, so this start takes
  // record 1.
  ASSERT_EQ(Start({0.2f, 0.05f, 0.6f, -1.0f, 1.8f, 0.5f}), 1);  // endless
  StartDeviceEffectAt(5000, device_, 1);
  EXPECT_EQ(ReadEffect(EffectRecordAt(2, 1)).end, 0xFFFFFFFFu);
}

TEST_F(RumbleEffectsTest, EntrySlotEndAnswersItsTimeOrTheRefusedSlot) {
  EXPECT_EQ(SetEntrySlotEnd(900, 2, 1), 900);
  EXPECT_EQ(ReadEffect(EffectSlotAt(2, 1)).end, 900u);
  const std::vector<uint8_t> before = EntryBytes(2);
  // A refused slot is answered with its own number, but a refused entry with -1.
  EXPECT_EQ(SetEntrySlotEnd(901, 2, -1), -1);
  EXPECT_EQ(SetEntrySlotEnd(901, 2, 3), 3);
  EXPECT_EQ(SetEntrySlotEnd(901, 2, 100), 100);
  EXPECT_EQ(SetEntrySlotEnd(901, 20, 0), -1);  // past the table: nothing stored
  EXPECT_EQ(EntryBytes(2), before);
}

TEST_F(RumbleEffectsTest, SlotEndsOfOneDeviceOrOfEveryEntry) {
  const uint32_t other = PlantDevice(1, 5);
  SetDeviceSlotEnds(700, device_);
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(ReadEffect(EffectSlotAt(2, i)).end, 700u) << i;
    EXPECT_EQ(ReadEffect(EffectSlotAt(5, i)).end, 0u) << i;
  }
  SetDeviceSlotEnd(710, other, 2);
  EXPECT_EQ(ReadEffect(EffectSlotAt(5, 2)).end, 710u);
  EXPECT_EQ(ReadEffect(EffectSlotAt(5, 1)).end, 0u);
  // No device is needed here: all 20 entries get the end, including the 18 that hold none.
  SetAllSlotEnds(720);
  for (uint32_t k = 0; k < 20; ++k) {
    for (uint32_t i = 0; i < 3; ++i)
      EXPECT_EQ(ReadEffect(EffectSlotAt(k, i)).end, 720u) << k << " " << i;
    EXPECT_EQ(ReadEffect(EffectRecordAt(k, 0)).end, 0u) << k;  // records untouched
  }
}

TEST_F(RumbleEffectsTest, ClearingRecordsLeavesTheSlots) {
  const uint32_t other = PlantDevice(1, 19);
  const Effect planted{0, 10, 20, 1, 2, 3, 4, 5, 6, 0};
  for (const uint32_t k : {2u, 19u}) {
    PlantEffect(EffectSlotAt(k, 0), planted);
    for (uint32_t j = 0; j < 20; ++j)
      PlantEffect(EffectRecordAt(k, j), planted);
  }
  ClearDeviceEffects(device_);
  for (uint32_t j = 0; j < 20; ++j) {
    EXPECT_EQ(ReadEffect(EffectRecordAt(2, j)), Effect{}) << j;
    EXPECT_EQ(ReadEffect(EffectRecordAt(19, j)), planted) << j;
  }
  EXPECT_EQ(ReadEffect(EffectSlotAt(2, 0)), planted);
  ClearAllEffects();
  for (uint32_t j = 0; j < 20; ++j)
    EXPECT_EQ(ReadEffect(EffectRecordAt(19, j)), Effect{}) << j;
  EXPECT_EQ(ReadEffect(EffectSlotAt(19, 0)), planted);
  (void)other;
}

TEST_F(RumbleEffectsTest, ARampRisesFromTheFloorDuringItsReleaseAndEndsTheGivenSlot) {
  PlantEffect(EffectSlotAt(2, 2), {0, 10, 20, 1, 2, 3, 4, 5, 6, 0});
  // The effect goes into slot 0, the first whose hold-until is below 3000; the 2 only names the
  // slot to end. Level 0.5 gives 127 and 0.25 gives 250 units. With attack and sustain both 0, the
  // release begins at once and climbs from 0 towards 127 until 3250.
  EXPECT_EQ(StartSlotRamp(3000, device_, 2, 0.5f, 0.25f), 0);
  EXPECT_EQ(ReadEffect(EffectSlotAt(2, 0)),
            (Effect{.start = 3000, .end = 3250, .final = 127, .release = 250}));
  EXPECT_EQ(ReadEffect(EffectSlotAt(2, 2)).end, 3000u);  // the slot named, not the one started
}

TEST_F(RumbleEffectsTest, TheScriptWrappersReachTheSlotEndsByAddressWithTheSlotInTheThirdSlot) {
  // Slot 0 keeping its end of 0 shows that the last argument arrives as the slot number.
  kSetDeviceSlotEnd(1234, device_, 1);
  EXPECT_EQ(ReadEffect(EffectSlotAt(2, 1)).end, 1234u);
  EXPECT_EQ(ReadEffect(EffectSlotAt(2, 0)).end, 0u);
  kSetDeviceSlotEnds(4321, device_);
  for (uint32_t i = 0; i < 3; ++i)
    EXPECT_EQ(ReadEffect(EffectSlotAt(2, i)).end, 4321u) << i;
}

}  // namespace
}  // namespace tavo::script::input::test
