// The device table and the device updates: attaching, binding, activating and detaching devices
// (a keyboard's short description is never written past), multi-frame runs from scripted pads
// through the reader and the device layer's poll into the devices' state and history, random
// input, and the keyboard device from keystrokes.
#include <vdkruntime/crt/random.h>

#include "script_input_fixture.h"

namespace tavo::script::input::test {
namespace {

using vdk::input::GamepadState;

// A device's state block: +0 flags, +4 buttons, +8 direction bits, +12 X, +16 Y, +20 Z, +24 and
// +28 the pad's record offset, +32 W. Its InputDevice: +4 description, +8 state, +12 stamp, +16
// ring size, +18 newest, +20 fill, +24 ring, +28 update routine.
struct Frame {
  // The scripted input for one frame; the members after it are the values the device must show
  // once that frame has run.
  GamepadState pad;
  uint32_t buttons;
  uint16_t directions;
  int32_t x, y, z, w;
  uint16_t newest, fill;
};

// OpenPads fills entries 0 to 3 before each test body runs, so a test that creates or attaches
// another device first has to widen kAllowedEntries.
class DevicesTest : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    OpenPads();
  }
  // Read as signed because the axis words go negative; the caller gives the byte offset inside the
  // state block.
  int32_t StateWord(uint32_t device, uint32_t offset) const {
    return static_cast<int32_t>(ReadU32(StateOf(device) + offset));
  }
  // Reads the pads and updates the pad devices, as the per-frame update does.
  static uint32_t Frame() {
    // The reader has to run first: the poll fills the devices from the reader's pad records, so
    // the reverse order would show the previous frame's input.
    ReadPads();
    return engine::memory::PollInputDevices(kPadDevice, 2);
  }
};

TEST_F(DevicesTest, PadSlotsTakeEntriesZeroToThreeWithThePadUpdate) {
  for (uint32_t s = 0; s < 4; ++s) {
    const uint32_t device = PadDevice(s);
    EXPECT_EQ(ReadU32(EntryAt(s) + 1500), device) << s;
    EXPECT_EQ(ReadU32(kRegistryPlaces + 4 * s), device) << s;
    EXPECT_EQ(ReadU32(device + 28), 0x00001000u) << s;
    // The mask keeps bits 0, 1 and 4 and ignores the others, so the check doesn't depend on them.
    EXPECT_EQ(ReadU8(StateOf(device)) & 0x13, 0x13) << s;  // active, attached, enabled
    EXPECT_EQ(ReadU8(ReadU32(device + 4) + 8), 1) << s;    // takes part in rumble
    EXPECT_EQ(ReadU32(ReadU32(device + 4) + 4), 0xFFu) << s;
    // Source records for pads start at 2, so slot s is found at s + 2.
    EXPECT_EQ(ReadU8(SourceAt(s + 2)), 2) << s;
  }
  // One bit per entry: 15 is 0b1111, entries 0 to 3, which leaves no room for a fifth device.
  EXPECT_EQ(ReadU32(kAllowedEntries), 15u);
  EXPECT_EQ(ReadU32(kReader + 20), 15u);
  EXPECT_EQ(ReadU8(kBlock), 2);
  EXPECT_EQ(ReadU16(kRegistryLive), 4);
}

TEST_F(DevicesTest, AFifthPadDeviceFindsNoAllowedEntry) {
  // With all four allowed entries taken, creation returns 0, leaves the live count alone and
  // queues no error.
  EXPECT_EQ(engine::memory::CreateInputDevice(kPadDevice, 2), 0u);
  EXPECT_EQ(ReadU32(EntryAt(4) + 1500), 0u);
  EXPECT_EQ(ReadU16(kRegistryLive), 4);
  EXPECT_TRUE(PendingErrors().empty());
}

TEST_F(DevicesTest, AttachTwiceDetachAndReuse) {
  const uint32_t device = PadDevice(1);
  // Twenty set bits allow entries 0 to 19.
  PlantU32(kAllowedEntries, 0xFFFFF);
  const auto ptr = vdk::GuestPtr<InputDevice>(device);
  // Attaching does not look for an entry the device already has. It takes the lowest free one, 4,
  // so the device now sits in the table twice.
  EXPECT_EQ(AttachInputDevice(ptr), 4);
  EXPECT_EQ(FindDeviceEntry(device), 1u);  // the first entry holding it
  PlantU32(EntryAt(1) + 700 + 4, 77);      // an effect record of entry 1
  // Detaching clears only the first entry that holds the device, but clears it whole, the planted
  // effect record included. The second entry then becomes the one the search finds.
  EXPECT_EQ(DetachInputDevice(ptr), 1u);
  EXPECT_EQ(ReadBytes(EntryAt(1), kEntrySize), std::vector<uint8_t>(kEntrySize, 0));
  EXPECT_EQ(FindDeviceEntry(device), 4u);
  EXPECT_EQ(AttachInputDevice(ptr), 1);  // the lowest free allowed entry
}

TEST_F(DevicesTest, AnUnregisteredDeviceIsRefusedAndNothingIsWritten) {
  constexpr uint32_t kDevice = 0x82600000;
  constexpr uint32_t kDesc = 0x82600100;
  constexpr uint32_t kState = 0x82600200;
  // The description and state pointers are filled in so that a routine which skipped the table
  // lookup would leave visible traces in these zeroed blocks.
  PlantU32(kDevice + 4, kDesc);
  PlantU32(kDevice + 8, kState);
  const auto ptr = vdk::GuestPtr<InputDevice>(kDevice);
  EXPECT_EQ(BindInputDevice(ptr), 0u);
  EXPECT_EQ(ActivateInputDevice(ptr), 0u);
  EXPECT_EQ(DetachInputDevice(ptr), 0u);
  EXPECT_EQ(ReadBytes(kDesc, 108), std::vector<uint8_t>(108, 0));
  EXPECT_EQ(ReadU8(kState), 0);
}

TEST_F(DevicesTest, ActivatingInADisallowedEntryChangesNothing) {
  const uint32_t device = PadDevice(2);
  const uint32_t desc = ReadU32(device + 4);
  // The state starts without its active bit and the rumble byte at 0, so a write to either would
  // show.
  PlantU8(StateOf(device), 0x12);
  PlantU8(desc + 8, 0);
  // Bit 2, the entry of this device, is the one left out.
  PlantU32(kAllowedEntries, 0b1011);
  // The result is 1 although nothing was activated, against 0 for an unregistered device, so
  // callers can't take it as proof of activation.
  EXPECT_EQ(ActivateInputDevice(vdk::GuestPtr<InputDevice>(device)), 1u);
  EXPECT_EQ(ReadU8(StateOf(device)), 0x12);
  EXPECT_EQ(ReadU8(desc + 8), 0);
}

TEST_F(DevicesTest, BindingGivesEveryPadAxisItsDefaultsAndKeepsOtherMaskBits) {
  const uint32_t device = PadDevice(0);
  const uint32_t desc = ReadU32(device + 4);
  // Bit 8 lies above the eight pad axes; binding must add 0xFF to it and give 0x1FF, not overwrite
  // the mask.
  PlantU32(desc + 4, 0x100);
  // The maximum of the last axis record, spoiled to show that binding rewrites existing values.
  // Records are 12 bytes from +12, so the eighth ends at byte 108.
  PlantU32(desc + 12 + 12 * 7 + 4, 5);
  EXPECT_EQ(BindInputDevice(vdk::GuestPtr<InputDevice>(device)), 1u);
  EXPECT_EQ(ReadU32(desc + 4), 0x1FFu);
  for (uint32_t i = 0; i < 8; ++i) {
    EXPECT_EQ(ReadU32(desc + 12 + 12 * i), 0u) << i;
    // The second word of a record is the axis maximum that stick scaling clamps to, and the third
    // is the threshold for direction bits.
    EXPECT_EQ(ReadU32(desc + 16 + 12 * i), 32767u) << i;
    EXPECT_EQ(ReadU32(desc + 20 + 12 * i), 16000u) << i;
  }
}

TEST_F(DevicesTest, AKeyboardsShortDescriptionGetsNoAxisRecordsAndItsOwnUpdate) {
  // The checking heap fails the test at its end if anything wrote past the 12 bytes.
  PlantU32(kAllowedEntries, 0xFFFFF);
  const uint32_t keyboard = engine::memory::CreateInputDevice(kKeyboardDevice, 2);
  ASSERT_NE(keyboard, 0u);
  EXPECT_EQ(ReadU32(EntryAt(4) + 1500), keyboard);
  // An empty axis mask goes with the short description: there are no axis records behind it to
  // read or write.
  EXPECT_EQ(ReadU32(ReadU32(keyboard + 4) + 4), 0u);  // no axes
  EXPECT_EQ(ReadU32(keyboard + 28), 0x00001004u);
  EXPECT_EQ(ReadU8(StateOf(keyboard)) & 0x03, 0x03);
  // Entries past the pads keep their effects and rumble switch as they were.
  EXPECT_EQ(ReadU8(ReadU32(keyboard + 4) + 8), 0);
}

TEST_F(DevicesTest, ActivatingAPadEntryClearsItsEffectsButTheirHoldAndPhase) {
  const uint32_t device = PadDevice(3);
  // The last record of each effect array. Three 40-byte records run from +580 to +700 and twenty
  // from +700 to +1500, where the device word begins, so an overrun or a short loop would matter
  // here.
  for (const uint32_t effect : {EntryAt(3) + 580 + 40 * 2, EntryAt(3) + 700 + 40 * 19}) {
    for (uint32_t offset = 0; offset < 40; offset += 4)
      PlantU32(effect + offset, 0x01020304);
  }
  ActivateInputDevice(vdk::GuestPtr<InputDevice>(device));
  for (const uint32_t effect : {EntryAt(3) + 580 + 40 * 2, EntryAt(3) + 700 + 40 * 19}) {
    EXPECT_EQ(ReadU32(effect), 0x01020304u);  // hold-until
    for (const uint32_t offset : {4u, 8u, 16u, 24u, 32u})
      EXPECT_EQ(ReadU32(effect + offset), 0u);
    // These fields are single bytes: only the leading 01 becomes 0, and the three bytes after it
    // must survive.
    for (const uint32_t offset : {12u, 20u, 28u}) {
      EXPECT_EQ(ReadBytes(effect + offset, 4), (std::vector<uint8_t>{0, 2, 3, 4}));
    }
    EXPECT_EQ(ReadU32(effect + 36), 0x01020304u);  // phase mask and the bytes after it
  }
}

TEST_F(DevicesTest, FramesFromThePadReachTheDeviceStateAndItsHistory) {
  PlantU32(PadDevice(0) + 12, 0xC0DE);  // the stamp every entry copies
  // The word struct is required, because inside this fixture plain Frame names the static method.
  // In the first row 20000 x 5/4 gives X 25000 and a negated Y of -25000; both pass 16000, which
  // sets bits 0x2 and 0x4. The right stick values arrive unscaled.
  const struct Frame frames[] = {
      // A and START, left stick right and up past the dead zone.
      {{.buttons = 0x1010, .thumb_lx = 20000, .thumb_ly = 20000},
       0x1 | 0x20 | 0x10000,
       0x0002 | 0x0004,
       25000,
       -25000,
       0,
       0,
       0,
       1},
      // The d-pad's left and the right stick left and down.
      {{.buttons = 0x0004, .thumb_rx = -20000, .thumb_ry = -20000},
       (1u << 12) | (4u << 20),
       0x0020,
       0,
       0,
       -20000,
       20000,
       1,
       2},
      // Left stick full left, right trigger.
      {{.right_trigger = 200, .thumb_lx = -32768}, 1u << 9, 0x0001, -32767, 0, 0, 0, 0, 2},
      {{}, 0, 0, 0, 0, 0, 0, 1, 2},
  };
  const uint32_t device = PadDevice(0);
  const uint32_t ring = ReadU32(device + 24);
  for (const struct Frame& f : frames) {
    Pad(0, f.pad);
    EXPECT_EQ(Frame(), 1u);
    EXPECT_EQ(ReadU32(StateOf(device) + 4), f.buttons) << f.pad.buttons;
    EXPECT_EQ(ReadU16(StateOf(device) + 8), f.directions) << f.pad.buttons;
    EXPECT_EQ(StateWord(device, 12), f.x);
    EXPECT_EQ(StateWord(device, 16), f.y);
    EXPECT_EQ(StateWord(device, 20), f.z);
    EXPECT_EQ(StateWord(device, 32), f.w);
    EXPECT_EQ(StateWord(device, 24), 0);  // pad 0's record offset
    EXPECT_EQ(ReadU16(device + 18), f.newest);
    EXPECT_EQ(ReadU16(device + 20), f.fill);
    // History entries are 12 bytes: buttons, directions, then the stamp. The newest index runs 0,
    // 1, 0, 1 because this ring has two entries.
    const uint32_t entry = ring + 12 * f.newest;
    EXPECT_EQ(ReadU32(entry), f.buttons);
    EXPECT_EQ(ReadU16(entry + 4), f.directions);
    EXPECT_EQ(ReadU32(entry + 8), 0xC0DEu);
  }
  // Pad records lie 332 bytes apart, and the offset is stored even for a pad that had no input.
  EXPECT_EQ(StateWord(PadDevice(2), 24), 2 * 332);
}

TEST_F(DevicesTest, StickScalingClampsToTheAxisMaximum) {
  struct Case {
    int16_t stick;
    int32_t x;
  };
  const uint32_t device = PadDevice(1);
  // Values are scaled by 5/4, cut toward zero and clamped: 26214 gives 32767.5 and so 32767, -8003
  // gives -10003.75 and so -10003, and -26215 gives -32768.75, which is clamped to -32767.
  for (const Case c :
       {Case{26214, 32767}, Case{30000, 32767}, Case{-26215, -32767}, Case{-26214, -32767},
        Case{8000, 10000}, Case{-8003, -10003}, Case{32767, 32767}}) {
    // No case uses -32768, since its negation doesn't fit in 16 bits.
    Pad(1, GamepadState{.thumb_lx = c.stick, .thumb_ly = static_cast<int16_t>(-c.stick)});
    Frame();
    EXPECT_EQ(StateWord(device, 12), c.x) << c.stick;
    EXPECT_EQ(StateWord(device, 16), c.x) << c.stick;  // y is the stick's negated
  }
}

TEST_F(DevicesTest, DirectionBitsNeedAValueStrictlyPastTheThreshold) {
  const uint32_t device = PadDevice(0);
  const uint32_t state = StateOf(device);
  struct Case {
    int32_t x, y, z;
    uint16_t bits;
  };
  // Each axis has a pair of bits: X 0x01 and 0x02, Y 0x04 and 0x08, Z 0x10 and 0x20, the lower for
  // negative X and Y but for positive Z. The last case adds up as 0x02 + 0x04 + 0x10 = 0x16.
  for (const Case c : {Case{16000, 16000, 16000, 0}, Case{16001, 0, 0, 0x02},
                       Case{-16001, 0, 0, 0x01}, Case{0, 16001, 0, 0x08}, Case{0, -16001, 0, 0x04},
                       Case{0, 0, 16001, 0x10}, Case{0, 0, -16001, 0x20},
                       Case{-16000, -16000, -16000, 0}, Case{40000, -40000, 40000, 0x16}}) {
    // Planting the state directly bypasses the scaling, so values past the axis maximum can be
    // tried. The cases share one device, so bits left from the case before would fail the next.
    PlantU32(state + 12, static_cast<uint32_t>(c.x));
    PlantU32(state + 16, static_cast<uint32_t>(c.y));
    PlantU32(state + 20, static_cast<uint32_t>(c.z));
    DeriveDirectionBits(vdk::GuestPtr<InputDevice>(device));
    EXPECT_EQ(ReadU16(state + 8), c.bits) << c.x << " " << c.y << " " << c.z;
  }
}

TEST_F(DevicesTest, TheHistoryRingWrapsAndTheFillStopsAtItsSize) {
  const uint32_t device = PadDevice(0);
  const auto ptr = vdk::GuestPtr<InputDevice>(device);
  // The ring holds two entries, so the index alternates while the fill stays at 2 from the second
  // push on.
  const uint16_t newest[] = {0, 1, 0, 1, 0};
  const uint16_t fill[] = {1, 2, 2, 2, 2};
  for (int i = 0; i < 5; ++i) {
    PlantU32(StateOf(device) + 4, 100 + i);
    PushDeviceHistory(ptr);
    EXPECT_EQ(ReadU16(device + 18), newest[i]) << i;
    EXPECT_EQ(ReadU16(device + 20), fill[i]) << i;
    EXPECT_EQ(ReadU32(ReadU32(device + 24) + 12 * newest[i]), 100u + i) << i;
  }
  // A damaged index is brought back into the ring; a ring of no entries keeps nothing.
  PlantU16(device + 18, 40);
  PushDeviceHistory(ptr);
  EXPECT_EQ(ReadU16(device + 18), 0);
  PlantU16(device + 16, 0);
  PlantU32(StateOf(device) + 4, 999);
  PushDeviceHistory(ptr);
  // 104 is the button word of the last loop pass, 100 + 4; the 999 planted afterwards must not
  // reach the ring.
  EXPECT_EQ(ReadU32(ReadU32(device + 24)), 104u);
}

TEST_F(DevicesTest, AnInactiveOrUnregisteredDeviceIsNotFilled) {
  const uint32_t device = PadDevice(0);
  const auto ptr = vdk::GuestPtr<InputDevice>(device);
  Pad(0, GamepadState{.buttons = 0x1000});
  // The reader already holds the press, so only the device's own condition can keep it out of the
  // state.
  ReadPads();
  PlantU8(StateOf(device), 0x12);  // not active
  EXPECT_EQ(UpdatePadDevice(ptr, 0), 0u);
  EXPECT_EQ(ReadU32(StateOf(device) + 4), 0u);
  EXPECT_EQ(ReadU16(device + 20), 0);  // no history pushed
  PlantU8(StateOf(device), 0x13);
  PlantU32(EntryAt(0) + 1500, 0);  // gone from the table
  EXPECT_EQ(UpdatePadDevice(ptr, 0), 0u);
  // Exactly one error is queued: a device gone from the table is reported, while the inactive one
  // before it was refused silently.
  EXPECT_EQ(PendingErrors(), (std::vector<PendingError>{{7, 1}}));
  PlantU32(EntryAt(0) + 1500, device);
  EXPECT_EQ(FillDeviceStateFromPad(ptr, 4), 0u);  // no pad record past pad 3
  EXPECT_EQ(FillDeviceStateFromPad(ptr, 0), 1u);
}

TEST_F(DevicesTest, TestFlagsFiveFeedRandomInputInsteadOfThePad) {
  const uint32_t device = PadDevice(0);
  Pad(0, GamepadState{.buttons = 0x1000, .thumb_lx = 30000});
  struct Case {
    uint32_t flags;
    bool random;
  };
  // Bits 0 and 2 must both be set: 5, 7 and 13 have them, 1 and 4 have only one each. The closing
  // 0 shows that the pad takes over again after random frames.
  for (const Case c : {Case{1, false}, Case{4, false}, Case{5, true}, Case{7, true}, Case{13, true},
                       Case{0, false}}) {
    PlantU32(kOptions, c.flags);
    PlantU8(StateOf(device), 0x17);
    // Stale values that a real pad fill has to replace, so an update that did nothing can't pass.
    PlantU32(StateOf(device) + 4, 0xAAAAAAAA);
    PlantU32(StateOf(device) + 12, 0x12345678);
    Frame();
    if (c.random) {
      EXPECT_EQ(ReadU8(StateOf(device)), 0x13) << c.flags;  // bits 1 and 2 cleared, 1 set
    } else {
      EXPECT_EQ(ReadU8(StateOf(device)), 0x17) << c.flags;
      EXPECT_EQ(ReadU32(StateOf(device) + 4), 1u) << c.flags;
      // 30000 x 5/4 is 37500, clamped to the axis maximum.
      EXPECT_EQ(StateWord(device, 12), 32767) << c.flags;
    }
  }
}

// For each field a decision byte from 0 to 255 is drawn: up to 122 keeps the value, 123 to 125
// clears it, and above that a second draw supplies a new one.
TEST_F(DevicesTest, RandomInputKeepsChangesOrClearsEachFieldByItsDecisionByte) {
  const uint32_t device = PadDevice(0);
  const auto ptr = vdk::GuestPtr<InputDevice>(device);
  for (uint32_t seed = 1; seed < 40; ++seed) {
    // 7 is neither zero nor a likely draw, so a kept field can be told from a cleared one.
    for (uint32_t offset = 4; offset <= 32; offset += 4)
      PlantU32(StateOf(device) + offset, 7);
    vdk::crt::Srand(seed);
    // The decision bytes from the generator's own sequence: seed * 214013 + 2531011, bits 16-30,
    // over 32768 and times 256.
    uint32_t s = seed;
    const auto next = [&s] {
      s = s * 214013u + 2531011u;
      return static_cast<int32_t>((s >> 16) & 0x7FFF);
    };
    EXPECT_EQ(GenerateRandomDeviceState(ptr), 1u);
    // The order is part of the check: all fields draw from one sequence, so handling the buttons
    // anywhere but last would shift every later draw. With seed 1 the draws begin 41, 18467, 6334:
    // 41 / 128 is 0, so X is kept; 18467 / 128 is 144, so Y changes, to about -20099 from 6334.
    for (const uint32_t offset : {12u, 16u, 20u, 24u, 28u, 32u, 4u}) {
      const uint32_t d = static_cast<uint32_t>(next() / 128);
      const uint32_t value = ReadU32(StateOf(device) + offset);
      if (d > 125) {
        const int32_t drawn = next();
        if (offset != 4) {
          // The fraction drawn scaled over [-32767, 32767).
          const double expected = drawn / 32768.0 * 65534.0 - 32767.0;
          EXPECT_NEAR(static_cast<int32_t>(value), expected, 1.0) << seed << " +" << offset;
        }
      } else if (d > 122) {
        EXPECT_EQ(value, 0u) << seed << " +" << offset;
      } else {
        EXPECT_EQ(value, 7u) << seed << " +" << offset;
      }
    }
  }
}

TEST_F(DevicesTest, WhileAPadIsAssignedOnlyTheSelectedPlaceIsUpdated) {
  for (uint32_t k = 0; k < 4; ++k)
    Pad(k, GamepadState{.buttons = 0x1000});
  // The mask only has to be nonzero here. Its bit 3 doesn't pick the place; the byte at reader +25
  // does, which is why place 2 gets the press although all four pads hold it.
  PlantU8(kAssignmentMask, 0x08);
  PlantU8(kReader + 25, 2);
  Frame();
  for (uint32_t s = 0; s < 4; ++s) {
    EXPECT_EQ(ReadU32(StateOf(PadDevice(s)) + 4), s == 2 ? 1u : 0u) << s;
  }
}

TEST_F(DevicesTest, TheKeyboardKeepsTwoKeyArraysAndTheCharacterTypedThisUpdate) {
  PlantU32(kAllowedEntries, 0xFFFFF);
  const uint32_t keyboard = engine::memory::CreateInputDevice(kKeyboardDevice, 2);
  ASSERT_NE(keyboard, 0u);
  const uint32_t state = StateOf(keyboard);
  // The arrays of 256 key bytes start at +1 and +257, and the halfword at +514 says which is
  // current. With index 1 the current one is at 257 and the previous at 1; each update swaps them.
  const auto current = [&](uint32_t key) {
    return ReadU8(state + 1 + 256 * ReadU16(state + 514) + key);
  };
  const auto previous = [&](uint32_t key) {
    return ReadU8(state + 257 - 256 * ReadU16(state + 514) + key);
  };
  const auto update = [&] {
    return RunDeviceUpdate(vdk::GuestPtr<InputDevice>(keyboard), 0);  // through its routine
  };
  using vdk::input::kKeyDown;
  using vdk::input::kKeyUp;
  input_->PushKeystroke({0x26, 0, kKeyDown});    // up arrow
  input_->PushKeystroke({0x41, 'a', kKeyDown});  // waits: one press per update
  EXPECT_EQ(update(), 1u);
  EXPECT_EQ(ReadU16(state + 514), 1);
  EXPECT_EQ(current(0x26), 1);
  EXPECT_EQ(previous(0x26), 0);
  EXPECT_EQ(current(0x41), 0);
  EXPECT_EQ(ReadU8(state + 519), 0);

  EXPECT_EQ(update(), 1u);
  EXPECT_EQ(ReadU16(state + 514), 0);
  // No new keystroke came for this key: its down state is carried from the old array into the new
  // current one, which is what keeps a held key held.
  EXPECT_EQ(current(0x26), 1);
  EXPECT_EQ(previous(0x26), 1);
  EXPECT_EQ(current(0x41), 1);
  EXPECT_EQ(ReadU8(state + 519), 'a');

  input_->PushKeystroke({0x26, 0, kKeyUp});
  EXPECT_EQ(update(), 1u);
  EXPECT_EQ(current(0x26), 0);
  EXPECT_EQ(previous(0x26), 1);
  EXPECT_EQ(current(0x41), 1);
  EXPECT_EQ(ReadU8(state + 519), 0);  // typed in the update before only

  // A repeat types again without ending the update; an inactive keyboard changes nothing.
  input_->PushKeystroke({0x41, 'a', kKeyDown | vdk::input::kKeyRepeat});
  input_->PushKeystroke({0x42, 'b', kKeyDown});
  EXPECT_EQ(update(), 1u);
  // Both keystrokes were taken in one update, and the character byte keeps the later of them.
  EXPECT_EQ(ReadU8(state + 519), 'b');
  PlantU8(state, 0x12);
  // Copied after the active bit is cleared, so the whole block, array index included, must stay
  // byte for byte the same.
  const std::vector<uint8_t> before = ReadBytes(state, 556);
  input_->PushKeystroke({0x43, 'c', kKeyDown});
  EXPECT_EQ(update(), 0u);
  EXPECT_EQ(ReadBytes(state, 556), before);
}

TEST_F(DevicesTest, UpdateRoutineWordsAreCallableLikeGuestRoutines) {
  using Update = uint32_t(uint32_t device, uint32_t place);
  const uint32_t pad = PadDevice(0);
  EXPECT_EQ(vdk::guest::Call<Update>(ReadU32(pad + 28), pad, 0), 1u);  // through the resolver
  EXPECT_EQ(ReadU16(pad + 20), 1);                                     // pushed its history
  PlantU32(kAllowedEntries, 0xFFFFF);
  const uint32_t other = engine::memory::CreateInputDevice(kDeviceKind18, 2);
  ASSERT_NE(other, 0u);
  EXPECT_EQ(ReadU32(other + 28), 0x00001008u);
  // This kind has an update routine of its own, which returns 0 where the pad's returned 1.
  EXPECT_EQ(vdk::guest::Call<Update>(ReadU32(other + 28), other, 4), 0u);
  // A guest routine in the word is called with the device and the place.
  std::vector<std::pair<uint32_t, uint32_t>> calls;
  RegisterDouble<Update>(0x82100000, [&](uint32_t device, uint32_t place) {
    calls.emplace_back(device, place);
    return 7u;
  });
  PlantU32(other + 28, 0x82100000);
  // The routine's own result is handed back unchanged, here the 7 from the double.
  EXPECT_EQ(RunDeviceUpdate(vdk::GuestPtr<InputDevice>(other), 5), 7u);
  EXPECT_EQ(calls, (std::vector<std::pair<uint32_t, uint32_t>>{{other, 5}}));
  PlantU32(other + 28, 0);
  // A zero update word means there is nothing to call, and the result is 0.
  EXPECT_EQ(RunDeviceUpdate(vdk::GuestPtr<InputDevice>(other), 5), 0u);
}

TEST_F(DevicesTest, TranslationTableAndConsoleCommands) {
  constexpr uint32_t kTable = 0x82600000;
  EXPECT_EQ(TranslateKeyCode(0x41), 0x41);  // no table
  // Big-endian halfword pairs of code and replacement, ended by 0xFFFF. The second pair for 0x41
  // is never reached, because the search stops at the first match.
  const uint8_t table[] = {0, 0x41, 0, 0x90, 0, 0x42, 0, 0x91, 0, 0x41, 0, 0x92, 0xFF, 0xFF, 0, 0};
  PlantBytes(kTable, table);
  PlantU32(kReader + 16, kTable);
  EXPECT_EQ(TranslateKeyCode(0x41), 0x90);  // the first entry
  EXPECT_EQ(TranslateKeyCode(0x42), 0x91);
  EXPECT_EQ(TranslateKeyCode(0x43), 0x43);
  // The result is cut to 16 bits. The end mark has the same value but isn't taken for an entry, or
  // the 0 after it would come back.
  EXPECT_EQ(TranslateKeyCode(-1), 0xFFFF);

  constexpr uint32_t kCommands = 0x82601000;
  constexpr uint32_t kNames = 0x82602000;
  PlantString(kNames, "help");
  PlantString(kNames + 16, "QUIT");
  PlantString(kNames + 32, "Help");
  // Command records are 16 bytes apart with the name's address first; a record whose name is 0 is
  // passed over.
  PlantU32(kCommands, kNames);
  PlantU32(kCommands + 16, kNames + 16);
  PlantU32(kCommands + 32, 0);  // no name
  PlantU32(kCommands + 48, kNames + 32);
  PlantU32(kBlock + 5828, 4);
  PlantU32(kBlock + 5832, kCommands);
  PlantString(kNames + 48, "HELP");
  PlantString(kNames + 64, "quit");
  PlantString(kNames + 80, "hel");
  // Names compare without regard to case, so HELP matches records 0 and 3 and the higher one wins.
  EXPECT_EQ(FindConsoleCommand(kNames + 48), kCommands + 48);  // the later of two
  EXPECT_EQ(FindConsoleCommand(kNames + 64), kCommands + 16);
  // The whole name has to match; a prefix isn't enough.
  EXPECT_EQ(FindConsoleCommand(kNames + 80), 0u);
  // A count of 2 hides record 3, so the same name now resolves to record 0.
  PlantU32(kBlock + 5828, 2);
  EXPECT_EQ(FindConsoleCommand(kNames + 48), kCommands);
}

}  // namespace
}  // namespace tavo::script::input::test
