// Rumble evaluation: envelopes sampled through their phases (single-precision ramps, truncation,
// zero spans, times past 2^24), starts not made or in the future, ends that never come or have
// passed, the unsigned 32-bit clock wrapping around; the motor level summed and capped, sent to
// the device's pad or the assigned one, slots cleared after their end; the mute word.
#include <limits>

#include "script_input_rumble_fixture.h"

namespace tavo::script::input::test {
namespace {

// Samples effect envelopes at chosen clock times and checks the motor speed that reaches a pad.
// EvaluateEffect turns one record into a level; UpdateDeviceRumble adds up the levels of an
// entry's slots and records, sends the capped sum to the motor, then clears slots whose end has
// passed. Evaluating can also write, since a start in the future is moved to now, so the stored
// start is checked along with the level. All bits set serves both as a start not yet made and as
// an end that never comes.
constexpr uint32_t kNever = 0xFFFFFFFF;

// 1000: attack from 100 to 200 until 1100, sustain at 200 until 1300, release to 50 until 1600.
constexpr Effect kEnvelope{.start = 1000,
                           .end = 1600,
                           .initial = 100,
                           .attack = 100,
                           .sustain_level = 200,
                           .sustain = 200,
                           .final = 50,
                           .release = 300};

struct Sample {
  const char* what;
  Effect effect;
  uint32_t now;
  uint32_t level;
  uint32_t start_after;  // the start the record holds afterwards
};

Effect With(Effect e, uint32_t start, uint32_t end) {
  e.start = start;
  e.end = end;
  return e;
}

// At 1301 the release gives 200 - 150 x 1/300 = 199.5, cut to 199. With a zero attack span the
// instant 500 still counts as attack and divides 0 by 0, so the level is 0 although both ends are
// 200. Past 2^24 each time is rounded before subtracting: 16777217 becomes 16777216, so the
// fraction is 2/4 and the level 100, not the 66 of exact times. The wrapped end, 0xFFFFFF00 + 600,
// is stored as 0x158 and so counts as passed at 0xFFFFFF80, only 128 units in.
const Sample kSamples[] = {
    {"attack begins at the initial level", kEnvelope, 1000, 100, 1000},
    {"attack a third of the way", kEnvelope, 1033, 133, 1000},
    {"attack half way", kEnvelope, 1050, 150, 1000},
    {"attack ends at the sustain level", kEnvelope, 1100, 200, 1000},
    {"sustain", kEnvelope, 1200, 200, 1000},
    {"sustain's last instant", kEnvelope, 1300, 200, 1000},
    {"release's first step truncates", kEnvelope, 1301, 199, 1000},
    {"release half way", kEnvelope, 1450, 125, 1000},
    {"release's last instant", kEnvelope, 1599, 50, 1000},
    {"the end itself is silent", kEnvelope, 1600, 0, 1000},
    {"after the end", kEnvelope, 2000, 0, 1000},
    {"a start in the future moves to now and begins its attack", kEnvelope, 990, 100, 990},
    {"a falling attack",
     {.start = 10, .end = 100, .initial = 200, .attack = 3, .sustain_level = 100},
     11,
     166,
     10},
    {"a zero attack span is a NaN at its instant",
     {.start = 500, .end = 900, .initial = 200, .attack = 0, .sustain_level = 200, .sustain = 10},
     500,
     0,
     500},
    {"times past 2^24 ramp on their single-precision values",
     {.start = 16777217, .end = kNever, .attack = 3, .sustain_level = 200, .sustain = -1},
     16777218,
     100,
     16777217},
    {"an endless sustain holds its level",
     With(Effect{.initial = 10, .attack = 10, .sustain_level = 90, .sustain = -1}, 100, kNever),
     0xFFFFFFF0, 90, 100},
    {"an end of all bits set comes only when the clock is all bits set",
     With(Effect{.sustain_level = 90, .sustain = -1}, 100, kNever), kNever, 0, 100},
    {"a prepared start contributes nothing and stays", With(kEnvelope, kNever, kNever), 1000, 0,
     kNever},
    {"a prepared start at the end of the clock stays too", With(kEnvelope, kNever, kNever), kNever,
     0, kNever},
    {"a free record", With(kEnvelope, 0, 1600), 1050, 0, 0},
    {"a silent record", With(kEnvelope, 1000, 0), 1050, 0, 1000},
    {"an end that wrapped past the clock's range has passed",
     With(kEnvelope, 0xFFFFFF00, 0xFFFFFF00 + 600), 0xFFFFFF80, 0, 0xFFFFFF00},
    {"after the clock wraps the old start lies ahead and moves to now",
     With(kEnvelope, 0xFFFFFF00, 0xFFFFFF00 + 600), 0x10, 100, 0x10},
    {"an attack whose end wrapped is over at once: sustain",
     With(Effect{.initial = 0, .attack = 0x200, .sustain_level = 77, .sustain = -1}, 0xFFFFFF00,
          kNever),
     0xFFFFFF80, 77, 0xFFFFFF00},
};

TEST_F(RumbleTest, EnvelopesAtSampledTimes) {
  const uint32_t at = EffectRecordAt(0, 0);
  for (const Sample& s : kSamples) {
    SCOPED_TRACE(s.what);
    // Each sample is planted afresh because evaluating the one before may have moved its start.
    PlantEffect(at, s.effect);
    EXPECT_EQ(EvaluateEffect(at, s.now), s.level);
    EXPECT_EQ(ReadU32(at + 4), s.start_after);
  }
}

TEST_F(RumbleTest, MutedEffectsGiveNothingAndStayAsTheyAre) {
  const uint32_t at = EffectRecordAt(0, 0);
  PlantEffect(at, kEnvelope);
  PlantU32(kRumbleMuteWord, 1);
  EXPECT_EQ(EvaluateEffect(at, 1050), 0u);
  // Unmuted, this call would move the start from 1000 to 990; muted, it must not write.
  EXPECT_EQ(EvaluateEffect(at, 990), 0u);
  EXPECT_EQ(ReadEffect(at), kEnvelope);
}

TEST_F(RumbleTest, MuteFromTheVibrationSetting) {
  MuteRumble();
  EXPECT_EQ(ReadU32(kRumbleMuteWord), 1u);
  // The setting runs opposite to the mute word: 3 unmutes and 0 mutes. The word is already 1 here,
  // so the 3 has something to clear.
  PlantU32(kVibrationSettingWord, 3);
  MuteRumbleFromSetting();
  EXPECT_EQ(ReadU32(kRumbleMuteWord), 0u);
  PlantU32(kVibrationSettingWord, 0);
  MuteRumbleFromSetting();
  EXPECT_EQ(ReadU32(kRumbleMuteWord), 1u);
}

TEST_F(RumbleTest, ThePhaseFlagIsTheMaskBitOfThePhase) {
  const uint32_t at = EffectRecordAt(0, 0);
  struct Case {
    uint8_t mask;
    uint32_t now;
    uint32_t flag;
  };
  // Attack answers with bit 0x02, sustain with 0x04 and release with 0x08. At 1600 the effect is
  // over, so even 0x0E gives 0; at 990 the start moves to now and the attack bit counts.
  for (const Case c :
       {Case{0x02, 1050, 1}, Case{0x02, 1200, 0}, Case{0x04, 1200, 1}, Case{0x04, 1400, 0},
        Case{0x08, 1400, 1}, Case{0x0E, 1600, 0}, Case{0x01, 1050, 0}, Case{0x0E, 990, 1}}) {
    Effect e = kEnvelope;
    e.phase_mask = c.mask;
    PlantEffect(at, e);
    EXPECT_EQ(EffectPhaseFlag(c.now, at), c.flag) << int{c.mask} << " at " << c.now;
  }
  // The mute word does not stop it from moving a future start.
  PlantU32(kRumbleMuteWord, 1);
  PlantEffect(at, kEnvelope);
  EXPECT_EQ(EffectPhaseFlag(900, at), 0u);
  EXPECT_EQ(ReadU32(at + 4), 900u);
}

class RumbleMotorTest : public RumbleTest {
 protected:
  void SetUp() override {
    // The base must run first, since ConnectPad uses the input system it makes.
    RumbleTest::SetUp();
    device_ = PlantDevice(0, 1);  // entry 1: pad 1
    ConnectPad(1);
  }
  uint32_t device_ = 0;
};

TEST_F(RumbleMotorTest, ThreeSlotsAtTwoHundredCapTheMotorAtFull) {
  const Effect held = With(Effect{.sustain_level = 200, .sustain = -1}, 100, kNever);
  for (uint32_t i = 0; i < 3; ++i)
    PlantEffect(EffectSlotAt(1, i), held);
  // The levels add up to 600, capped at 255, and the speed sent is 255 x 256 = 65280.
  UpdateDeviceRumble(500, device_);
  EXPECT_EQ(Motor(1), (vdk::input::Vibration{65280, 0}));
}

TEST_F(RumbleMotorTest, SlotsAndRecordsAddUp) {
  PlantEffect(EffectSlotAt(1, 2), With(Effect{.sustain_level = 30, .sustain = -1}, 100, kNever));
  PlantEffect(EffectRecordAt(1, 19), With(Effect{.sustain_level = 40, .sustain = -1}, 100, kNever));
  PlantEffect(EffectRecordAt(1, 0), kEnvelope);  // 150 at 1050
  // 30 + 40 + 150 is 220, below the cap, so a missed effect would show. Slot 2 and record 19 are
  // the last of their kinds.
  UpdateDeviceRumble(1050, device_);
  EXPECT_EQ(Motor(1).left, 220 * 256);
}

TEST_F(RumbleMotorTest, EveryUpdateSendsALevelSoTheMotorStopsWhenAllIsOver) {
  PlantEffect(EffectRecordAt(1, 3), kEnvelope);
  UpdateDeviceRumble(1200, device_);
  EXPECT_EQ(Motor(1).left, 200 * 256);
  // The effect ended at 1600, but a 0 is still sent; without it the motor would keep running at
  // the earlier 200.
  UpdateDeviceRumble(1700, device_);
  EXPECT_EQ(Motor(1), (vdk::input::Vibration{0, 0}));
  EXPECT_EQ(ReadEffect(EffectRecordAt(1, 3)), kEnvelope);  // records are never cleared here
}

TEST_F(RumbleMotorTest, SlotsWhoseEndHasPassedAreClearedAfterTheMotorCall) {
  PlantEffect(EffectSlotAt(1, 0), With(Effect{.sustain_level = 10, .sustain = -1}, 100, 799));
  PlantEffect(EffectSlotAt(1, 1), With(Effect{.sustain_level = 20, .sustain = -1}, 100, 800));
  PlantEffect(EffectSlotAt(1, 2), With(Effect{.sustain_level = 40, .sustain = -1}, 100, 801));
  // An effect is silent once now reaches its end, but its slot is cleared only when the end is
  // below now. The slot ending at 800 is therefore silent in this update and yet keeps its fields.
  UpdateDeviceRumble(800, device_);
  EXPECT_EQ(Motor(1).left, 40 * 256);  // the slot ending now contributes nothing
  EXPECT_EQ(ReadEffect(EffectSlotAt(1, 0)), Effect{});
  EXPECT_EQ(ReadEffect(EffectSlotAt(1, 1)).start, 100u);  // its end is not below now
  EXPECT_EQ(ReadEffect(EffectSlotAt(1, 2)).start, 100u);
}

TEST_F(RumbleMotorTest, AMutedDeviceGetsLevelZeroWithItsEffectsInPlace) {
  const Effect held = With(Effect{.sustain_level = 200, .sustain = -1}, 100, kNever);
  PlantEffect(EffectSlotAt(1, 0), held);
  PlantU32(kRumbleMuteWord, 1);
  // Muting zeroes the level but does not skip the motor call, so a running motor is stopped.
  UpdateDeviceRumble(500, device_);
  EXPECT_EQ(Motor(1), (vdk::input::Vibration{0, 0}));
  EXPECT_EQ(ReadEffect(EffectSlotAt(1, 0)), held);
}

TEST_F(RumbleMotorTest, WhileOnePadIsAssignedEveryDeviceRumblesThere) {
  ConnectPad(3);
  // The place byte picks the pad, not the bit in this mask: 0x04 is bit 2, yet pad 3 rumbles.
  PlantU8(kPadAssignment, 0x04);
  PlantU8(kSelectedPlace, 3);
  SetDeviceMotor(device_, 9, 0);
  EXPECT_EQ(Motor(3).left, 9 * 256);
  EXPECT_EQ(Motor(1), kUntouched);
  const uint32_t far = PlantDevice(1, 7);  // an entry without a pad
  SetDeviceMotor(far, 10, 0);
  EXPECT_EQ(Motor(3).left, 10 * 256);
  PlantU8(kSelectedPlace, 4);  // no such pad
  SetDeviceMotor(device_, 11, 0);
  EXPECT_EQ(Motor(3).left, 10 * 256);
}

TEST_F(RumbleMotorTest, NoRumbleForEntriesWithoutAPadDisabledPadsOrRefusedDevices) {
  // Pad 0 belongs to entry 0, which holds the disabled device, so a level that got past the check
  // would replace this pad's marker.
  ConnectPad(0);
  const uint32_t far = PlantDevice(1, 4);
  const uint32_t unregistered = PlantDevice(2, -1);
  const uint32_t disabled = PlantDevice(3, 0, 0);
  PlantEffect(EffectSlotAt(4, 0), With(Effect{.sustain_level = 50, .sustain = -1}, 1, kNever));
  UpdateDeviceRumble(500, far);
  SetDeviceMotor(unregistered, 50, 0);
  UpdateDeviceRumble(500, disabled);
  UpdateDeviceRumble(500, 0);
  EXPECT_EQ(Motor(0), kUntouched);
  // Device and entry are in order here, so the pad's enabled word alone stops the call. The marker
  // still in place, rather than 0, shows that nothing was sent.
  PlantU32(PadEnabledAt(1), 0);
  SetDeviceMotor(device_, 60, 0);
  EXPECT_EQ(Motor(1), kUntouched);
}

}  // namespace
}  // namespace tavo::script::input::test
