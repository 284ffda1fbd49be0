// The positional parameters: distance curves over the 128-entry table (0x828377C8), the front
// and side (pan) factors and the Doppler factor of a listener pose, and the listener manager's
// values for none, one and several listeners. Expected values come from the formulas (computed
// here in double precision) or are worked out by hand.
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "game/sound_playback_listener_fixture.h"
#include "sound/playback/listeners/distance_curve_api.h"
#include "sound/playback/listeners/listener_api.h"
#include "sound/playback/listeners/listener_manager_api.h"

namespace {

namespace pb = tavo::sound::playback;
using vdk::GuestPtr;

// Scratch guest addresses 0x100 apart: the largest object placed here is a pose of 48 bytes, so a
// test can plant a curve, a listener frame, a placement and an output block together without
// overlap.
constexpr uint32_t kCurve = 0x82640000;
constexpr uint32_t kFrame = 0x82640100;
constexpr uint32_t kPlacement = 0x82640200;
constexpr uint32_t kOut = 0x82640300;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

class SoundListenerFactorsTest : public tavo::test::SoundListenerTest {
 protected:
  // The arguments run near, far, far value, but the guest object holds the far distance first
  // (+0), then the near distance (+4), then the far value (+8). Swapping the first two plants
  // would quietly turn the curve round.
  void PlantCurve(float near_distance, float far_distance, float far_value) {
    PlantFloat(kCurve + 0, far_distance);
    PlantFloat(kCurve + 4, near_distance);
    PlantFloat(kCurve + 8, far_value);
  }
  float Evaluate(float distance) {
    return pb::kSoundDistanceCurveEvaluate(
        GuestPtr<tavo::sound::objects::SoundDistanceCurve>(kCurve), distance);
  }
  struct Out {
    float pan, doppler, gain, front;
  };
  // The aggregate is filled by position, so the members of Out must stay in the order of the guest
  // words: pan +0, Doppler +4, gain +8, front +12.
  Out ReadOut() const {
    return {ReadFloat(kOut), ReadFloat(kOut + 4), ReadFloat(kOut + 8), ReadFloat(kOut + 12)};
  }
  // Getting the manager builds it on first use, so even a test without listeners leaves a manager
  // behind for TearDown to destroy.
  void Compute() {
    pb::kSoundListenerManagerCompute(pb::kGetSoundListenerManager(),
                                     GuestPtr<pb::SoundPositionParams>(kOut),
                                     GuestPtr<pb::SoundPlacement>(kPlacement),
                                     GuestPtr<tavo::sound::objects::SoundDistanceCurve>(kCurve));
  }
  // Creates the listener through the manager's own set, so the next Compute sees it, then
  // overwrites its default pose. The pose starts at +4, after the table word. Planting the floats
  // directly bypasses the position, velocity and orientation setters.
  uint32_t AddListener(const Pose& pose) {
    const uint32_t listener =
        pb::kSoundListenerCreate(pb::SoundListenerManagerRegistry(pb::kGetSoundListenerManager()));
    EXPECT_NE(listener, 0u);
    PlantPose(listener + 4, pose);
    return listener;
  }
  void TearDown() override {
    // Bit 0 of this word is set once the manager has been built. A test that never asked for it
    // has nothing to destroy, and destruction has to come before the base fixture is torn down.
    if (ReadU32(0x828879D8) & 1) pb::kSoundListenerManagerDestruct(pb::kSoundListenerManager);
    SoundListenerTest::TearDown();
  }
};

// ---- Distance curve.

TEST_F(SoundListenerFactorsTest, CurveEndsAndInside) {
  // Near 10, far 20, far value at index 27 of the table: 15 gives q 0.5, p 50, entry 77.
  PlantCurve(10.0f, 20.0f, TableEntry(27));
  // The lookup has to return 27 for the exact entry, because the curve counts its steps upwards
  // from that index.
  EXPECT_EQ(pb::kSoundDistanceTableFind(TableEntry(27)), 27u);
  struct Case {
    float distance;
    float expected;
  };
  const Case cases[] = {
      {10.0f, 0.0f},            // at the near distance: the near value
      {9.0f, 0.0f},             // closer
      {20.0f, TableEntry(27)},  // at the far distance: the far value
      {25.0f, TableEntry(27)},  // beyond it
      {15.0f, TableEntry(77)},
      {kNaN, 0.0f},  // not a number: the near value
  };
  for (const Case& c : cases)
    EXPECT_EQ(Evaluate(c.distance), c.expected) << c.distance;
  // Just above the near distance the position reaches the region of entry 127.
  const float just_above = std::nextafter(10.0f, 20.0f);
  // The same steps in single precision as the expected position: q comes out just below 1, 100 x q
  // just below 100, and truncation gives n = 99. The entry read is therefore 27 + 99 = 126. The
  // factor 100 is 127 - 27, the steps left above the far value's entry.
  const float q = (20.0f - just_above) / (20.0f - 10.0f);
  const int n = static_cast<int>(100.0f * q);
  EXPECT_EQ(Evaluate(just_above), TableEntry(27 + n));
}

TEST_F(SoundListenerFactorsTest, CurveFarValueOutsideTheTable) {
  // Above every entry 1..127: index 127, every inside distance gives entry 127.
  PlantCurve(1.0f, 5.0f, 2.0f);
  EXPECT_EQ(pb::kSoundDistanceTableFind(2.0f), 127u);
  // With the far value at index 127 there are 127 - 127 = 0 steps left, so q no longer matters.
  for (const float d : {1.5f, 3.0f, 4.9f})
    EXPECT_EQ(Evaluate(d), TableEntry(127)) << d;
  // Below entry 1: index 0, just above the near distance an entry close to 127.
  PlantCurve(1.0f, 5.0f, -1.0f);
  EXPECT_EQ(pb::kSoundDistanceTableFind(-1.0f), 0u);
  // A lower bound rather than an exact entry: 5 minus a value just above 1 may round to exactly 4,
  // giving q = 1 and entry 127, or stay below it and truncate to 126.
  EXPECT_GE(Evaluate(std::nextafter(1.0f, 5.0f)), TableEntry(126));
}

TEST_F(SoundListenerFactorsTest, CurveWithInfiniteDistancesStaysInTheTable) {
  // A curve from data with an infinite far distance makes the position a NaN: the read is still
  // the far value's entry.
  PlantCurve(0.0f, kInf, TableEntry(40));
  // (inf - 5) / (inf - 0) is inf / inf, a NaN, which has no valid conversion to an integer index.
  // The expected result is that of an offset of 0: entry 40 + 0.
  EXPECT_EQ(Evaluate(5.0f), TableEntry(40));
  PlantCurve(-kInf, kInf, TableEntry(40));
  EXPECT_EQ(Evaluate(5.0f), TableEntry(40));
}

TEST_F(SoundListenerFactorsTest, CurveSetterAndGetters) {
  const GuestPtr<tavo::sound::objects::SoundDistanceCurve> curve{kCurve};
  // Three different values, each exact in single precision, so a swapped field shows up and the
  // comparisons below can be exact.
  pb::kSoundDistanceCurveSet(curve, 2.0f, 30.0f, 0.25f);
  EXPECT_EQ(ReadFloat(kCurve + 0), 30.0f);
  EXPECT_EQ(ReadFloat(kCurve + 4), 2.0f);
  EXPECT_EQ(ReadFloat(kCurve + 8), 0.25f);
  EXPECT_EQ(pb::kSoundDistanceCurveGetFar(curve), 30.0f);
  EXPECT_EQ(pb::kSoundDistanceCurveGetNear(curve), 2.0f);
  EXPECT_EQ(pb::kSoundDistanceCurveGetFarValue(curve), 0.25f);
  EXPECT_EQ(pb::kSoundDistanceTableValue(5), TableEntry(5));
}

TEST_F(SoundListenerFactorsTest, FloatByteSwap) {
  // Compared as bits, since the swapped word is no meaningful float: 1.0 is 0x3F800000, and its
  // bytes 3F 80 00 00 reversed give 00 00 80 3F, a subnormal.
  EXPECT_EQ(std::bit_cast<uint32_t>(pb::kSoundFloatByteSwap(1.0f)), 0x0000803Fu);
  EXPECT_EQ(std::bit_cast<uint32_t>(pb::kSoundFloatByteSwap(-1.0f)), 0x000080BFu);
}

// ---- Front, side and Doppler factors of one pose.

struct Vec {
  // Double precision keeps the reference formulas' own rounding far below the 1e-6 tolerance used
  // against the single-precision results.
  double x, y, z;
};
double Dot(Vec a, Vec b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
// The order of the operands matters: Cross(b, a) is the negative, which would exchange left and
// right in the expected pan.
Vec Cross(Vec a, Vec b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
Vec Minus(Vec a, Vec b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec V(const float (&v)[3]) {
  return {v[0], v[1], v[2]};
}

// The name only labels a failure. Vectors left out of a pose take the defaults of
// ListenerTestPose: at rest, front +z, top +y.
struct PlacementCase {
  const char* name;
  tavo::test::ListenerTestPose listener;
  tavo::test::ListenerTestPose sound;
};

// No case may put the sound on the listener, because the expected formulas divide by the distance;
// that case has its own test. "long front" shows that the front vector is used at its given
// length: d = (3, 0, 4) and front (0, 0, 2) give 0.5 x (1 + 8 / 5) = 1.3, beyond the usual range
// of 0 to 1.
const PlacementCase kPlacements[] = {
    {"right", {{0, 0, 0}}, {{5, 0, 0}}},
    {"left", {{0, 0, 0}}, {{-5, 0, 0}}},
    {"ahead", {{0, 0, 0}}, {{0, 0, 5}}},
    {"behind", {{0, 0, 0}}, {{0, 0, -5}}},
    {"above", {{0, 0, 0}}, {{0, 7, 0}}},
    {"diagonal", {{1, 2, 3}}, {{4, 6, 3}}},
    {"turned listener", {{10, 0, 10}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{10, 0, 20}}},
    {"long front", {{0, 0, 0}, {0, 0, 0}, {0, 0, 2}, {0, 1, 0}}, {{3, 0, 4}}},
    {"moving towards", {{0, 0, 0}, {1, 0, 0}}, {{20, 0, 0}, {-30, 0, 0}}},
    {"moving away", {{0, 0, 0}, {0, 0, 0}}, {{0, 0, 50}, {0, 0, 40}}},
    {"both moving", {{2, 1, 0}, {0, 3, 1}}, {{-8, 4, 6}, {5, -2, 7}}},
};

TEST_F(SoundListenerFactorsTest, FactorsFollowTheFormulas) {
  // The weight scales and can mirror the side term only. For "left" the pan is 1.0 at weight 1,
  // 0.0 at -1 and 0.75 at 0.5, while the front and Doppler factors must not change.
  for (const float weight : {1.0f, -1.0f, 0.5f}) {
    PlantFloat(kSideWeight, weight);
    for (const PlacementCase& c : kPlacements) {
      PlantPose(kFrame, c.listener);
      PlantPose(kPlacement, c.sound);
      // d points from the listener to the sound; the signs of all three factors depend on this
      // direction.
      const Vec d = Minus(V(c.sound.position), V(c.listener.position));
      const double distance = std::sqrt(Dot(d, d));
      const Vec side = Cross(V(c.listener.front), V(c.listener.top));
      const double pan = kCentre * (1.0 + weight * Dot(d, side) / distance);
      const double front = kCentre * (1.0 + Dot(d, V(c.listener.front)) / distance);
      // Each velocity enters through its dot product with the unnormalised d, so the speed of
      // sound is multiplied by the distance to match.
      const double doppler = (kSpeedOfSound * distance - Dot(d, V(c.listener.velocity))) /
                             (kSpeedOfSound * distance - Dot(d, V(c.sound.velocity)));
      const GuestPtr<pb::SoundPlacement> frame{kFrame};
      const GuestPtr<pb::SoundPlacement> placement{kPlacement};
      EXPECT_NEAR(pb::kSoundListenerPan(frame, kPlacement), pan, 1e-6) << c.name << " " << weight;
      EXPECT_NEAR(pb::kSoundListenerFront(frame, kPlacement), front, 1e-6) << c.name;
      EXPECT_NEAR(pb::kSoundDopplerFactor(0, frame, placement), doppler, 1e-6) << c.name;
    }
  }
}

TEST_F(SoundListenerFactorsTest, FactorsByHand) {
  PlantPose(kFrame, {{0, 0, 0}});
  const GuestPtr<pb::SoundPlacement> frame{kFrame};
  struct Case {
    float x, y, z;
    float pan, front;
  };
  // front x top = (0,0,1) x (0,1,0) = (-1, 0, 0); weight 1.
  const Case cases[] = {{5, 0, 0, 0.0f, 0.5f},  {-5, 0, 0, 1.0f, 0.5f}, {0, 0, 5, 0.5f, 1.0f},
                        {0, 0, -5, 0.5f, 0.0f}, {3, 4, 0, 0.2f, 0.5f},  {0, 0, 0, 0.5f, 0.5f}};
  // For (3, 4, 0) the distance is 5 and the dot product with the side vector -3, so the pan is 0.5
  // x (1 - 3 / 5) = 0.2; nothing lies along the front, which leaves 0.5. The last case, the sound
  // on the listener, gives the centre for both.
  for (const Case& c : cases) {
    PlantPose(kPlacement, {{c.x, c.y, c.z}});
    EXPECT_FLOAT_EQ(pb::kSoundListenerPan(frame, kPlacement), c.pan) << c.x << c.y << c.z;
    EXPECT_FLOAT_EQ(pb::kSoundListenerFront(frame, kPlacement), c.front) << c.x << c.y << c.z;
  }
}

TEST_F(SoundListenerFactorsTest, CoincidentAndNaNPoints) {
  // Equal positions but different velocities: the distance and both dot products are 0, so the
  // plain Doppler formula would be 0 / 0. The expected answers are the neutral ones, 0.5 and 1.0.
  PlantPose(kFrame, {{1, 2, 3}, {4, 5, 6}, {0, 0, 1}, {0, 1, 0}});
  PlantPose(kPlacement, {{1, 2, 3}, {-7, 0, 9}});
  const GuestPtr<pb::SoundPlacement> frame{kFrame};
  EXPECT_EQ(pb::kSoundListenerPan(frame, kPlacement), kCentre);
  EXPECT_EQ(pb::kSoundListenerFront(frame, kPlacement), kCentre);
  EXPECT_EQ(pb::kSoundDopplerFactor(0, frame, GuestPtr<pb::SoundPlacement>(kPlacement)), 1.0f);
  // A NaN position must not be taken for a coincident one: the NaN passes through to the result
  // instead of becoming the centre.
  PlantPose(kPlacement, {{kNaN, 0, 0}});
  EXPECT_TRUE(std::isnan(pb::kSoundListenerPan(frame, kPlacement)));
  EXPECT_TRUE(std::isnan(pb::kSoundListenerFront(frame, kPlacement)));
}

// ---- The manager.

TEST_F(SoundListenerFactorsTest, NoListenerGivesTheDefaults) {
  // A valid placement and curve, so that the defaults below can only come from the empty listener
  // set.
  PlantPose(kPlacement, {{3, 0, 4}});
  PlantCurve(1, 10, 0.5f);
  for (const uint8_t on : {0, 1}) {
    SetSwitches(on, on, on);
    Compute();
    const Out out = ReadOut();
    EXPECT_EQ(out.pan, kCentre);
    EXPECT_EQ(out.doppler, 1.0f);
    // The gain must be 0.0 and not the fixture's -1000, the starting value of the search for the
    // largest gain.
    EXPECT_EQ(out.gain, 0.0f);
    EXPECT_EQ(out.front, kFrontDefault);
  }
  EXPECT_EQ(pb::kSoundListenerManagerListenerCount(pb::kGetSoundListenerManager()), 0u);
}

TEST_F(SoundListenerFactorsTest, OneListenerUnweighted) {
  AddListener({{0, 0, 0}, {0, 0, 0}, {0, 0, 1}, {0, 1, 0}});
  PlantPose(kPlacement, {{-6, 0, 8}, {1, 0, 0}});
  PlantCurve(1.0f, 100.0f, 0.0f);
  // With the switches off, a listener that is present still gives the neutral values, although its
  // pose would yield a different pan and gain.
  SetSwitches(0, 0, 0);
  Compute();
  Out out = ReadOut();
  EXPECT_EQ(out.pan, kCentre);
  EXPECT_EQ(out.doppler, 1.0f);
  EXPECT_EQ(out.gain, 0.0f);
  EXPECT_EQ(out.front, kFrontDefault);

  SetSwitches(1, 1, 1);
  Compute();
  out = ReadOut();
  // d = (-6, 0, 8), |d| = 10; side (-1, 0, 0); front (0, 0, 1).
  EXPECT_FLOAT_EQ(out.pan, 0.5f * (1.0f + 6.0f / 10.0f));
  EXPECT_FLOAT_EQ(out.front, 0.5f * (1.0f + 8.0f / 10.0f));
  // The listener is at rest, so the numerator is 340 x 10 alone; d . v of the sound is -6 x 1,
  // giving 3400 / 3406.
  EXPECT_FLOAT_EQ(out.doppler, (340.0f * 10.0f) / (340.0f * 10.0f - (-6.0f)));
  // Far value 0.0 lies at index 0: position 127 x (100 - 10) / (100 - 1), truncated.
  const int n = static_cast<int>(127.0f * ((100.0f - 10.0f) / (100.0f - 1.0f)));
  // 127 x 90 / 99 is about 115.45, so n is 115. The exact match shows that a single listener's
  // gain is the table entry itself.
  EXPECT_EQ(out.gain, TableEntry(n));
  EXPECT_EQ(pb::kSoundListenerManagerListenerCount(pb::kGetSoundListenerManager()), 1u);
}

TEST_F(SoundListenerFactorsTest, SeveralListenersBlendByExpOfGain) {
  // The two listeners are 1 and 2 away from the sound at the origin; the curve double below tells
  // them apart by the threshold 1.5.
  const uint32_t near = AddListener({{0, 0, 1}});
  const uint32_t far = AddListener({{0, 0, 2}});
  PlantPose(kPlacement, {{0, 0, 0}});
  // Pans 0.2 (nearer listener) and 0.8; gains 0.0 and 1.0 by distance.
  RegisterDouble(pb::kSoundListenerPan, [&](GuestPtr<pb::SoundPlacement> frame, uint32_t) {
    // The pan function receives the address of the pose inside the listener, hence the + 4.
    return frame.address() == near + 4 ? 0.2f : 0.8f;
  });
  RegisterDouble(pb::kSoundListenerFront,
                 [](GuestPtr<pb::SoundPlacement>, uint32_t) { return 0.3f; });
  RegisterDouble(pb::kSoundDistanceCurveEvaluate,
                 [](GuestPtr<tavo::sound::objects::SoundDistanceCurve>, float distance) {
                   return distance < 1.5f ? 0.0f : 1.0f;
                 });
  (void)far;
  Compute();
  Out out = ReadOut();
  const double e = std::exp(1.0);
  // The weights are exp(0) = 1 and exp(1) = e, so the blend is about 0.639, pulled towards the
  // listener with the higher gain.
  EXPECT_NEAR(out.pan, (0.2 + 0.8 * e) / (1.0 + e), 1e-6);
  // Both listeners return 0.3, so any error in dividing by the weight sum would show here.
  EXPECT_NEAR(out.front, 0.3, 1e-6);
  EXPECT_NEAR(out.doppler, 1.0, 1e-6);
  // The gain is not blended: it is the largest of the listeners' gains, here 1.0 from the second.
  EXPECT_EQ(out.gain, 1.0f);

  // The Doppler switch off: every pair gives 1.0, the blend (1 / sumW) x sumW.
  SetSwitches(1, 0, 1);
  Compute();
  out = ReadOut();
  EXPECT_NEAR(out.doppler, 1.0, 1e-6);
  // Distances off: both gains 0, weights 1 and 1, the largest gain the initial one vs 0.
  SetSwitches(1, 1, 0);
  Compute();
  out = ReadOut();
  // Equal weights make this the plain mean, (0.2 + 0.8) / 2.
  EXPECT_NEAR(out.pan, 0.5, 1e-6);
  EXPECT_EQ(out.gain, 0.0f);
}

TEST_F(SoundListenerFactorsTest, ZeroWeightSumFallsBackButKeepsTheLargestGain) {
  AddListener({{0, 0, 1}});
  AddListener({{0, 0, 2}});
  PlantPose(kPlacement, {{0, 0, 0}});
  // exp(-200) is 0 in single precision: both weights vanish.
  RegisterDouble(pb::kSoundDistanceCurveEvaluate,
                 [](GuestPtr<tavo::sound::objects::SoundDistanceCurve>, float distance) {
                   // Both values lie above the initial -1000, so the search for the largest gain
                   // still has a winner, -200, when the weights are of no use.
                   return distance < 1.5f ? -200.0f : -300.0f;
                 });
  Compute();
  const Out out = ReadOut();
  EXPECT_EQ(out.pan, kCentre);
  EXPECT_EQ(out.doppler, 1.0f);
  EXPECT_EQ(out.front, kFrontDefault);
  // Only the blended factors fall back to their defaults; the largest gain does not depend on the
  // weight sum.
  EXPECT_EQ(out.gain, -200.0f);
}

TEST_F(SoundListenerFactorsTest, SpeedOfSoundAndVectorHelpers) {
  pb::kSoundSetSpeedOfSound(331.5f);
  EXPECT_EQ(ReadFloat(kSpeedWord), 331.5f);
  EXPECT_EQ(pb::kSoundGetSpeedOfSound(), 331.5f);
  constexpr uint32_t a = 0x82640400, b = 0x82640410;
  PlantFloat(a, 1), PlantFloat(a + 4, 2), PlantFloat(a + 8, 3);
  PlantFloat(b, 4), PlantFloat(b + 4, 5), PlantFloat(b + 8, 6);
  // 1 x 4 + 2 x 5 + 3 x 6 = 32. The subtraction that follows changes a, so the dot product has to
  // be checked first.
  EXPECT_EQ(pb::kSoundVec3Dot(a, b), 32.0f);
  pb::kSoundVec3SubtractInPlace(a, b);
  EXPECT_EQ(ReadFloat(a), -3.0f);
  EXPECT_EQ(ReadFloat(a + 8), -3.0f);
  PlantU32(b + 4, 0x7FA00001);  // a signalling NaN moves as its word
  pb::kSoundVec3AssignB(a, b);
  // Passing the value through a float operation would typically quiet the NaN and give 0x7FE00001;
  // an unchanged word shows a bitwise copy.
  EXPECT_EQ(ReadU32(a + 4), 0x7FA00001u);
  EXPECT_EQ(ReadFloat(a), 4.0f);
  // The result is the address of the velocity, 12 bytes into the placement after the position, and
  // not its value.
  EXPECT_EQ(pb::kSoundPlacementVelocity(0x82640000), 0x8264000Cu);
  EXPECT_EQ(pb::kSoundExpFloatA(0.0f), 1.0f);
  EXPECT_EQ(pb::kSoundExpFloatB(1.0f), static_cast<float>(std::exp(1.0)));
}

TEST_F(SoundListenerFactorsTest, ManagerIsBuiltOnceAndTornDown) {
  const auto manager = pb::kGetSoundListenerManager();
  EXPECT_EQ(manager.address(), 0x828879B4u);
  EXPECT_EQ(ReadU32(0x828879B4), 0x8200B438u);
  // The flag that TearDown tests is set as soon as the getter has returned.
  EXPECT_EQ(ReadU32(0x828879D8) & 1, 1u);
  AddListener({{0, 0, 0}});
  AddListener({{1, 0, 0}});
  EXPECT_EQ(pb::kGetSoundListenerManager().address(), 0x828879B4u);
  // Asking for the manager again must not rebuild it: the count of the listener set at +28 still
  // holds both listeners.
  EXPECT_EQ(ReadU32(0x828879B4 + 28), 2u);
  const int live = live_blocks_;
  pb::kSoundListenerManagerAtExit();
  // Both listeners (68 bytes and a map head each) and both set heads with their nodes freed.
  EXPECT_LT(live_blocks_.load(), live);
  EXPECT_EQ(live_blocks_.load(), 0);
  // The exit routine has already destroyed the manager. Clearing the flag keeps TearDown from
  // destroying it a second time.
  PlantU32(0x828879D8, 0);
}

}  // namespace
