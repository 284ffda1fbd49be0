// The operators that turn a pad's axes into a number, test its integer part against the range of
// the program, and when it is in range write a float into the analog value of the control being
// evaluated: one axis through a dead zone, and a pair of axes as a stick (angle, magnitude, and
// magnitude relative to the stick's gate at that angle). Arithmetic is single precision unless
// stated, as the console rounds it. A slot outside 0..16 or not active gives 0 and writes nothing.
#include <cmath>

#include <vdk/ppc/fpu.h>
#include <vdkruntime/crt/math.h>

#include "engine/helpers/helpers_api.h"
#include "script/input/controls_api.h"
#include "script/input/controls_internal.h"

namespace tavo::script::input {

namespace {

constexpr uint32_t kFirstAxisCode = 4;

bool IsAxisCode(uint32_t code) {
  return code - kFirstAxisCode < kAxisCount;
}

// The axis of the code, or the default analog value for a code that is not an axis.
float AxisValue(uint32_t device, uint32_t code) {
  if (!IsAxisCode(code)) return *image::kZero;
  return engine::helpers::kGetCounterRatio(device, code - kFirstAxisCode);
}

struct StickOperands {
  uint32_t device;  // 0: the slot is not usable
  uint32_t x_code;
  uint32_t y_code;
  int32_t low;
  int32_t high;
};

// slot, x axis, [y axis,] low, high: all read before any test.
StickOperands ReadOperands(uint32_t node, bool stick) {
  StartOperands(node);
  StickOperands operands{};
  const int32_t slot = Leaf(NextLeaf()).value;
  operands.x_code = Leaf(NextLeaf()).value;
  if (stick) operands.y_code = Leaf(NextLeaf()).value;
  operands.low = static_cast<int16_t>(Leaf(NextLeaf()).value);
  operands.high = static_cast<int16_t>(Leaf(NextLeaf()).value);
  operands.device = ActivePadSlotDevice(slot);
  return operands;
}

// The number's integer part (toward zero, saturating) within the range.
bool InIntegerRange(float value, const StickOperands& operands) {
  const int32_t integer = vdk::ppc::ConvertToInt32TowardZero(value);
  return operands.low <= integer && integer <= operands.high;
}

void WriteAnalogValue(float value) {
  const uint32_t control = kControlEvaluation->current_control;
  if (control != 0) Record(control).value = value;
}

// The answer of a stick operator: writes the value when it is in range.
uint32_t Answer(float value, float written, const StickOperands& operands) {
  if (!InIntegerRange(value, operands)) return 0;
  WriteAnalogValue(written);
  return 1;
}

// sqrt(y * y + x * x): x * x rounded, then one fused multiply-add, then the single square root.
float StickMagnitude(float x, float y) {
  const float xx = x * x;
  return static_cast<float>(vdk::ppc::SquareRootSingle(vdk::ppc::MultiplyAddSingle(y, y, xx)));
}

float ScaledMagnitude(float magnitude) {
  return static_cast<float>(static_cast<double>(magnitude) * *kMagnitudeScale);
}

// The gate radius of the bucket that the stick's angle folds into; false when the bucket lies
// outside the buckets a folded angle can reach (or outside the room kept for the table).
bool GateRadius(float x, float y, float* radius) {
  const double offset = *kGateAngleOffset;
  const float bucket_scale = *kGateBucketScale;
  const double angle =
      vdk::crt::Atan2(std::fabs(static_cast<double>(y)), std::fabs(static_cast<double>(x)));
  const float folded = static_cast<float>(offset - std::fabs(angle - offset));
  const int32_t bucket = vdk::ppc::ConvertToInt32TowardZero(folded * bucket_scale);
  const int32_t last =
      vdk::ppc::ConvertToInt32TowardZero(static_cast<float>(offset) * bucket_scale);
  if (bucket < 0 || bucket > last || bucket >= static_cast<int32_t>(kMaxGateBuckets)) {
    return false;
  }
  *radius = vdk::guest::At<vdk::be_f32>(kGateRadiusTable - 4 * static_cast<uint32_t>(bucket));
  return true;
}

// A stick operator: the measure turns the two axis values into the number, or declines (false:
// the operator is false and writes nothing).
template <typename Measure>
uint32_t TestStick(uint32_t node, Measure measure) {
  const StickOperands operands = ReadOperands(node, true);
  if (operands.device == 0) return 0;
  const float x = AxisValue(operands.device, operands.x_code);
  const float y = AxisValue(operands.device, operands.y_code);
  float value;
  if (!measure(operands, x, y, &value)) return 0;
  return Answer(value, value, operands);
}

}  // namespace

uint32_t OpAxisInRange(uint32_t node) {
  vdk::guest::Enter<"OpAxisInRange">();
  const StickOperands operands = ReadOperands(node, false);
  if (operands.device == 0) return 0;
  const float zero = *image::kZero;
  const float value = AxisValue(operands.device, operands.x_code) * *kAxisPercentScale;
  const float high = *kAxisDeadZoneHigh;
  const float gain = *kAxisDeadZoneGain;
  float mapped;
  if (value > zero) {
    mapped = value < high ? zero : (value - high) * gain;
  } else {
    mapped = value > *kAxisDeadZoneLow ? zero : (value + high) * gain;
  }
  return Answer(value, mapped, operands);
}

uint32_t OpStickAngleInRange(uint32_t node) {
  vdk::guest::Enter<"OpStickAngleInRange">();
  return TestStick(node, [](const StickOperands& operands, float x, float y, float* value) {
    const float low = *kStickDeadZoneLow;
    const float high = *kStickDeadZoneHigh;
    const bool y_inside = !IsAxisCode(operands.y_code) || (low < y && y < high);
    const bool inside = y_inside && low < x && x < high;
    *value = inside ? *image::kZero
                    : *kAngleScale * static_cast<float>(vdk::crt::Atan2(static_cast<double>(y),
                                                                        static_cast<double>(x)));
    return true;
  });
}

uint32_t OpStickMagnitudeInRange(uint32_t node) {
  vdk::guest::Enter<"OpStickMagnitudeInRange">();
  return TestStick(node, [](const StickOperands&, float x, float y, float* value) {
    *value = ScaledMagnitude(StickMagnitude(x, y));
    return true;
  });
}

uint32_t OpStickGateMagnitudeInRange(uint32_t node) {
  vdk::guest::Enter<"OpStickGateMagnitudeInRange">();
  return TestStick(node, [](const StickOperands&, float x, float y, float* value) {
    float radius;
    if (!GateRadius(x, y, &radius)) return false;
    const float cap = *kAxisPercentScale;
    *value = ScaledMagnitude(StickMagnitude(x, y)) / radius;
    if (*value < 0.0f) *value = *image::kZero;
    if (*value > cap) *value = cap;
    return true;
  });
}

}  // namespace tavo::script::input
