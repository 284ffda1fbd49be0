// Scalar routines of the motion code: truncation to a whole multiple of a step, the ease-out
// curve of the damping factors with its frame-scale correction, and two float readers the
// image's tables reach.
#include <bit>
#include <cmath>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/crt/math.h>

#include "engine/game/engine_state_records.h"
#include "engine/game/game_records.h"
#include "image_constants.h"
#include "motion/camera/camera_records.h"
#include "motion/camera/steps/steps_api.h"
#include "motion/camera/steps/steps_internal.h"

namespace tavo::motion::camera {

// With value 7.5 and step 2 the quotient 3.75 becomes 3 and the result 6; -7.5 gives -6, so
// rounding goes toward zero on both sides.
float TruncateToMultiple(float value, float step) {
  vdk::guest::Enter(kTruncateToMultiple);
  const float quotient = value / step;
  const int32_t whole = vdk::ppc::ConvertToInt32TowardZero(quotient);
  return static_cast<float>(whole) * step;
}
VDK_GUEST_FUNCTION(kTruncateToMultiple, TruncateToMultiple);

float EaseOutFraction(float x, uint32_t correction) {
  vdk::guest::Enter(kEaseOutFraction);
  const float one = *image::kOne;
  const float zero = *image::kZero;
  float e;
  if (!(x < one)) {
    e = x;
  } else if (x <= zero) {
    e = zero;
  } else {
    const float rest = one - x;
    const float q = rest * rest;
    // The fused form rounds once, after the subtraction. For x = 0.5, q is 0.25 and e is 0.9375.
    e = static_cast<float>(vdk::ppc::NegativeMultiplySubtractSingle(q, q, one));
  }
  constexpr uint32_t kLowByte = 0xFF;
  // Bits above the low byte are ignored, so 0x100 counts as off. ApplyRateSteps passes 1 for the
  // ground factor but 0 for the rates it multiplies, so each product is corrected once.
  if ((correction & kLowByte) != 0) {
    const float scale = *engine::game::kFrameTickLength;
    if (std::fabs(scale - *image::kImageFloatF514) > *image::kImageFloat5DA0) {
      const float exponent = *image::kImageFloat9C2C * scale;
      // Values from 1.0 up, which skipped the curve, are raised to this power too.
      e = static_cast<float>(vdk::crt::Pow(e, exponent));
    }
  }
  return e;
}
VDK_GUEST_FUNCTION(kEaseOutFraction, EaseOutFraction);

float GetFloatAt20(uint32_t record) {
  vdk::guest::Enter(kGetFloatAt20);
  return step_math::RecordAt(record).slope_factor;
}
VDK_GUEST_FUNCTION(kGetFloatAt20, GetFloatAt20);

float GetNegatedFloatAt20(uint32_t record) {
  vdk::guest::Enter(kGetNegatedFloatAt20);
  // Read as a big-endian word so the mask hits the sign: 0x3F800000 (1.0) becomes 0xBF800000
  // (-1.0), and +0 becomes -0.
  const uint32_t bits =
      vdk::guest::At<vdk::be_u32>(vdk::guest::AddressOf(&step_math::RecordAt(record).slope_factor));
  constexpr uint32_t kSignBit = 0x80000000u;
  return std::bit_cast<float>(bits ^ kSignBit);
}
VDK_GUEST_FUNCTION(kGetNegatedFloatAt20, GetNegatedFloatAt20);

}  // namespace tavo::motion::camera
