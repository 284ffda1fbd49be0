// The analog operators: the scaled axis through its dead zone, the stick's angle, magnitude and
// gate magnitude, the integer range test (truncation toward zero), the analog value written only
// in range, and gate buckets outside the table.
#include <cmath>
#include <ostream>
#include <string>

#include "script_input_controls_fixture.h"

namespace tavo::script::input::controls_test {
namespace {

// Program nodes are 12 bytes apart, so the cursor offsets checked below are node counts times 12.
constexpr uint32_t kNode = kPrograms + 0x300;
constexpr uint32_t kControl = ControlAt(0);
constexpr uint32_t kSlot = 2;

// The constants, at their literal addresses.
constexpr uint32_t kPercentScale = 0x82C96010;
constexpr uint32_t kDeadZoneHigh = 0x82C96014;
constexpr uint32_t kDeadZoneLow = 0x82C96018;
constexpr uint32_t kDeadZoneGain = 0x82C9601C;
constexpr uint32_t kStickHigh = 0x82C96020;
constexpr uint32_t kStickLow = 0x82C96024;
constexpr uint32_t kAngleScale = 0x82C96028;
constexpr uint32_t kBucketScale = 0x82C9602C;
constexpr uint32_t kMagnitudeScale = 0x82C96030;  // double
constexpr uint32_t kGateOffset = 0x82C96038;      // double
// The table runs downward in memory: bucket 0 sits at this address and bucket 3 sits 12 bytes
// below it.
constexpr uint32_t kGateTable = 0x82C96FFC;       // bucket b at - 4b

constexpr float kDegrees = 57.2957795f;
// The value is pi/4, or 45 degrees: the folded angle of a stick on the diagonal.
constexpr double kQuarterTurn = 0.78539816339744828;

// Plants every constant the operators read, so that expected values can be worked out by hand and
// a test can change one constant to isolate one rule.
class AnalogTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    PlantFloat(kPercentScale, 100.0f);
    PlantFloat(kDeadZoneHigh, 20.0f);
    PlantFloat(kDeadZoneLow, -20.0f);
    // The gain restores full travel after the dead zone is taken off: (100 - 20) * 1.25 = 100, and
    // an axis at 0.5 gives (50 - 20) * 1.25 = 37.5.
    PlantFloat(kDeadZoneGain, 1.25f);
    PlantFloat(kStickHigh, 0.25f);
    PlantFloat(kStickLow, -0.25f);
    PlantFloat(kAngleScale, kDegrees);
    // The bucket is the folded angle times this scale, truncated: on the diagonal 0.785 * 4 =
    // 3.14, so bucket 3.
    PlantFloat(kBucketScale, 4.0f);  // buckets 0..3
    PlantDouble(kMagnitudeScale, 100.0);
    PlantDouble(kGateOffset, kQuarterTurn);
    // Gate radii 1.0, 1.125, 1.25 and 1.375 for buckets 0 to 3. They differ, so a wrong bucket
    // changes the result.
    for (uint32_t b = 0; b < 4; ++b)
      PlantFloat(kGateTable - 4 * b, 1.0f + 0.125f * b);
    PlantPadSlot(kSlot);
    PlantControl(kControl, 0, -2);
    // A marker that no case here can produce, so reading it back means that the operator wrote
    // nothing.
    PlantFloat(kControl + 20, -99.0f);
    // EvaluateControlNode is given a node and no control; this word names the control whose float
    // at +20 receives the analog value.
    PlantU32(kCurrentControl, kControl);
  }

  // Runs a five-node program: operator, slot, axis code, low, high. The cursor must end after all
  // five (5 * 12 = 60) whether the test holds or not, since a false test that left operands unread
  // would put the next operator out of step.
  uint32_t Axis(uint16_t code, int16_t low, int16_t high) {
    PlantProgram(kNode, {Op(kAxisInRange), Short(kSlot), Short(code),
                         Short(static_cast<uint16_t>(low)), Short(static_cast<uint16_t>(high))});
    const uint32_t result = EvaluateControlNode(kNode);
    EXPECT_EQ(Cursor(), kNode + 60);
    return result;
  }
  // As Axis, with a second axis code: six nodes, so the cursor ends at +72.
  uint32_t Stick(uint8_t op, uint16_t x_code, uint16_t y_code, int16_t low, int16_t high) {
    PlantProgram(kNode, {Op(op), Short(kSlot), Short(x_code), Short(y_code),
                         Short(static_cast<uint16_t>(low)), Short(static_cast<uint16_t>(high))});
    const uint32_t result = EvaluateControlNode(kNode);
    EXPECT_EQ(Cursor(), kNode + 72);
    return result;
  }
  float Value() const { return ReadFloat(kControl + 20); }
};

// The range is tested on the scaled, truncated axis, but the stored value is the one mapped
// through the dead zone. An axis at 0.5 passes 40..60 as 50 and stores 37.5, which is itself
// outside that range.
struct AxisCase {
  const char* name;
  float axis;
  int16_t low;
  int16_t high;
  uint32_t result;
  float value;  // -99 when not written
  friend std::ostream& operator<<(std::ostream& out, const AxisCase& c) { return out << c.name; }
};

class AxisTest : public AnalogTest, public ::testing::WithParamInterface<AxisCase> {};

TEST_P(AxisTest, ScalesTruncatesAndMapsTheDeadZone) {
  const AxisCase& c = GetParam();
  SetAxis(kSlot, 3, c.axis);  // axis code 7
  EXPECT_EQ(Axis(7, c.low, c.high), c.result);
  EXPECT_EQ(Value(), c.value);
}

// Worked cases: 0.079 scales to 7.9 and is tested as 7, and -0.079 is tested as -7, where rounding
// down would give -8. Both lie within the dead zone of -20 to 20, so a passing test stores 0.
INSTANTIATE_TEST_SUITE_P(
    Axes, AxisTest,
    ::testing::Values(AxisCase{"BeyondTheDeadZone", 0.5f, 40, 60, 1, 37.5f},
                      AxisCase{"NegativeBeyond", -0.5f, -60, -40, 1, -37.5f},
                      AxisCase{"InsideTheDeadZone", 0.1f, 0, 100, 1, 0.0f},
                      AxisCase{"NegativeInside", -0.1f, -100, 0, 1, 0.0f},
                      AxisCase{"AtTheHighBound", 0.2f, 0, 100, 1, 0.0f},
                      AxisCase{"AtTheLowBound", -0.2f, -100, 0, 1, 0.0f},
                      AxisCase{"OutOfRange", 0.5f, 51, 60, 0, -99.0f},
                      AxisCase{"TruncatesDown", 0.079f, 7, 7, 1, 0.0f},
                      AxisCase{"NotRoundedUp", 0.079f, 8, 8, 0, -99.0f},
                      AxisCase{"TruncatesTowardZero", -0.079f, -7, -7, 1, 0.0f},
                      AxisCase{"NegativeNotRoundedDown", -0.079f, -8, -8, 0, -99.0f},
                      AxisCase{"FullTravel", 1.0f, 100, 100, 1, 100.0f}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(AnalogTest, AnAxisCodeOutsideFourToElevenReadsTheDefault) {
  // Axis 0 is deflected, so a bad code that fell back to axis 0 would read 50 and fail the 0..0
  // range.
  SetAxis(kSlot, 0, 0.5f);
  for (const uint16_t code : {uint16_t{3}, uint16_t{12}, uint16_t{0xFFFF}}) {
    // The previous pass stored 0, so the marker is planted again to prove that this pass writes
    // too.
    PlantFloat(kControl + 20, -99.0f);
    EXPECT_EQ(Axis(code, 0, 0), 1u) << code;
    EXPECT_EQ(Value(), 0.0f);
    EXPECT_EQ(Axis(code, 1, 100), 0u) << code;
  }
  EXPECT_EQ(Axis(4, 50, 50), 1u) << "code 4 is axis 0";
}

TEST_F(AnalogTest, AnInactiveSlotIsFalseAndWritesNothing) {
  SetAxis(kSlot, 3, 0.5f);
  // The slot's first byte must be 2 to count as active. At 1, even a range of -1000 to 1000, which
  // admits any scaled axis, gives false, so the state alone decides.
  PlantU8(PadSlotAddress(kSlot), 1);
  EXPECT_EQ(Axis(7, -1000, 1000), 0u);
  EXPECT_EQ(Stick(kStickMagnitudeInRange, 4, 5, -1000, 1000), 0u);
  EXPECT_EQ(Value(), -99.0f);
  PlantU8(PadSlotAddress(kSlot), 2);
  EXPECT_EQ(Axis(7, 0, 100), 1u);
}

TEST_F(AnalogTest, SlotsOutsideTheSourceRecordsAreFalse) {
  // The bounds are -256 and 255 as signed shorts. A default axis of 0 would pass them, so the
  // false result comes from slot 17 itself.
  PlantProgram(kNode, {Op(kAxisInRange), Short(17), Short(4), Short(0xFF00), Short(0x00FF)});
  EXPECT_EQ(EvaluateControlNode(kNode), 0u);
  EXPECT_EQ(Value(), -99.0f);
}

TEST_F(AnalogTest, AFailedTestLeavesTheEarlierValue) {
  SetAxis(kSlot, 0, 0.5f);
  SetAxis(kSlot, 1, 0.9f);
  PlantProgram(kNode, {Op(kAnd), Op(kAxisInRange), Short(kSlot), Short(4), Short(0), Short(100),
                       Op(kAxisInRange), Short(kSlot), Short(5), Short(0), Short(10)});
  PlantControl(kControl, kNode, -2);
  EXPECT_EQ(EvaluateControl(kControl), 0u);
  EXPECT_EQ(Value(), 37.5f) << "the first operand's value stays";
  // One And node plus two operands of five nodes make 11. The first operand passes with 50 and
  // stores 37.5; the second reads 90 against 0..10, fails and stores nothing.
  EXPECT_EQ(Cursor(), kNode + 12 * 11);
}

// One stick position measured by the operator in op; as with the axis cases, a value of -99 means
// not written.
struct StickCase {
  const char* name;
  uint8_t op;
  float x;
  float y;
  int16_t low;
  int16_t high;
  uint32_t result;
  float value;
  friend std::ostream& operator<<(std::ostream& out, const StickCase& c) { return out << c.name; }
};

class StickTest : public AnalogTest, public ::testing::WithParamInterface<StickCase> {};

TEST_P(StickTest, MeasuresTheStick) {
  const StickCase& c = GetParam();
  // Codes 4 and 5 name axes 0 and 1, so x and y go there.
  SetAxis(kSlot, 0, c.x);
  SetAxis(kSlot, 1, c.y);
  EXPECT_EQ(Stick(c.op, 4, 5, c.low, c.high), c.result);
  EXPECT_EQ(Value(), c.value);
}

// Expected angles: the scale times the single of the double arc tangent.
const float kUp = kDegrees * static_cast<float>(std::atan2(1.0, 0.0));
const float kLeft = kDegrees * static_cast<float>(std::atan2(0.0, -1.0));
const float kDiagonal = kDegrees * static_cast<float>(std::atan2(-0.5, 0.5));

INSTANTIATE_TEST_SUITE_P(
    Sticks, StickTest,
    ::testing::Values(
        StickCase{"AngleUp", kStickAngleInRange, 0.0f, 1.0f, 90, 90, 1, kUp},
        StickCase{"AngleLeft", kStickAngleInRange, -1.0f, 0.0f, 180, 180, 1, kLeft},
        StickCase{"AngleDiagonal", kStickAngleInRange, 0.5f, -0.5f, -45, -44, 1, kDiagonal},
        StickCase{"AngleInsideTheDeadZone", kStickAngleInRange, 0.2f, -0.2f, 0, 0, 1, 0.0f},
        StickCase{"AngleOnTheDeadZoneEdge", kStickAngleInRange, 0.0f, 0.25f, 90, 90, 1, kUp},
        StickCase{"AngleOutOfRange", kStickAngleInRange, 0.0f, 1.0f, 0, 89, 0, -99.0f},
        StickCase{"Magnitude", kStickMagnitudeInRange, 0.6f, 0.8f, 100, 100, 1, 100.0f},
        StickCase{"MagnitudeHalf", kStickMagnitudeInRange, 0.0f, -0.5f, 50, 50, 1, 50.0f},
        StickCase{"MagnitudeOutOfRange", kStickMagnitudeInRange, 0.0f, -0.5f, 51, 99, 0, -99.0f},
        // Along x the folded angle is 0 (bucket 0, radius 1.0); on the diagonal it is the
        // offset itself (bucket 3, radius 1.375).
        StickCase{"GateAlongX", kStickGateMagnitudeInRange, 0.5f, 0.0f, 50, 50, 1, 50.0f},
        StickCase{"GateDiagonal", kStickGateMagnitudeInRange, 0.5f, 0.5f, 0, 100, 1,
                  static_cast<float>(static_cast<double>(std::sqrt(0.5f)) * 100.0) / 1.375f}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(AnalogTest, TheAngleDeadZoneIgnoresAYCodeThatIsNoAxis) {
  // A dead zone that leaves out 0: only the rule for a y code that is no axis makes the stick
  // centred when x lies inside.
  PlantFloat(kStickLow, -0.5f);
  // The zone is now -0.5 to -0.1, so x at -0.3 is inside while a y of 0 is outside. With y code 3
  // only x is judged and the angle is 0; with y code 5 the stick counts as deflected and points
  // along negative x, at 180 degrees.
  PlantFloat(kStickHigh, -0.1f);
  SetAxis(kSlot, 0, -0.3f);
  SetAxis(kSlot, 1, 0.0f);
  EXPECT_EQ(Stick(kStickAngleInRange, 4, 3, 0, 0), 1u) << "y not an axis, x inside";
  EXPECT_EQ(Value(), 0.0f);
  EXPECT_EQ(Stick(kStickAngleInRange, 4, 5, 0, 0), 0u) << "y an axis at 0: outside";
  EXPECT_EQ(Stick(kStickAngleInRange, 4, 5, 180, 180), 1u);

  PlantFloat(kStickLow, -0.25f);
  PlantFloat(kStickHigh, 0.25f);
  // The usual zone is back, and two bad codes both read the default 0, which lies inside it.
  EXPECT_EQ(Stick(kStickAngleInRange, 3, 3, 0, 0), 1u) << "both invalid: centred";
  SetAxis(kSlot, 1, 0.9f);
  EXPECT_EQ(Stick(kStickAngleInRange, 3, 5, 90, 90), 1u) << "x the default, y up";
}

TEST_F(AnalogTest, TheMagnitudeUsesOneFusedMultiplyAdd) {
  // Axis values whose magnitude differs when y*y is rounded before the sum; a scale of 1 keeps
  // the difference of one unit in the last place.
  const float x = 0x1.36a63cp-2f;
  const float y = 0x1.2cd75ep-1f;
  SetAxis(kSlot, 0, x);
  SetAxis(kSlot, 1, y);
  // At the usual scale of 100, rounding the product could hide a difference in the last bit.
  PlantDouble(kMagnitudeScale, 1.0);
  const float xx = x * x;
  // The reference rounds x * x to single first, then adds the exact y * y to it. The order
  // matters: fusing the x product instead could round differently.
  const float fused = std::sqrt(static_cast<float>(std::fma(double{y}, double{y}, double{xx})));
  const float rounded_first = std::sqrt(y * y + xx);
  // Guards the test's own premise: if both ways gave the same single, the final comparison would
  // prove nothing.
  ASSERT_NE(fused, rounded_first) << "the values tell the two apart";
  EXPECT_EQ(Stick(kStickMagnitudeInRange, 4, 5, 0, 0), 1u);
  EXPECT_EQ(Value(), fused);
}

TEST_F(AnalogTest, TheGateMagnitudeIsCappedAndNeverNegative) {
  SetAxis(kSlot, 0, 1.0f);
  SetAxis(kSlot, 1, 0.0f);
  // The magnitude of 100 divided by 0.5 gives 200. The 100..100 range passes, so the cap is
  // applied before the range test.
  PlantFloat(kGateTable, 0.5f);  // 200 before the cap
  EXPECT_EQ(Stick(kStickGateMagnitudeInRange, 4, 5, 100, 100), 1u);
  EXPECT_EQ(Value(), 100.0f);

  // 100 / -2 is -50, which would fail 0..0; the replacement by 0 also comes before the range test.
  PlantFloat(kGateTable, -2.0f);
  EXPECT_EQ(Stick(kStickGateMagnitudeInRange, 4, 5, 0, 0), 1u);
  EXPECT_EQ(Value(), 0.0f) << "a negative ratio becomes the default";
}

TEST_F(AnalogTest, GateBucketsBeyondTheTableAreFalse) {
  SetAxis(kSlot, 0, 0.5f);
  SetAxis(kSlot, 1, 0.5f);
  PlantFloat(kBucketScale, 200.0f);  // the diagonal folds into bucket 157: past the table's room
  EXPECT_EQ(Stick(kStickGateMagnitudeInRange, 4, 5, -1000, 1000), 0u);
  // A NaN scale makes the bucket product NaN, which has no integer value; the operator must give
  // false rather than form a table address from it.
  PlantFloat(kBucketScale, std::nanf(""));
  EXPECT_EQ(Stick(kStickGateMagnitudeInRange, 4, 5, -1000, 1000), 0u);
  // Checked before the scale is restored, because the last evaluation passes and stores a value.
  EXPECT_EQ(Value(), -99.0f);
  PlantFloat(kBucketScale, 4.0f);
  // The same stick and range pass with the scale back at 4, so the two false results came from the
  // bucket.
  EXPECT_EQ(Stick(kStickGateMagnitudeInRange, 4, 5, -1000, 1000), 1u);
}

}  // namespace
}  // namespace tavo::script::input::controls_test
