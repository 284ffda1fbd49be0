// Value routines the built-ins and operators share: the text of a value, a float value made an
// integer, two numeric operands brought to floats, colours between four bytes and four floats,
// and the wrap, angle difference and heading arithmetic of the spatial built-ins. Single
// precision throughout.
#include <bit>
#include <cmath>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/crt/math.h>

#include "frontend/ui/ui_api.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_internal.h"
#include "script/interpreter/interpreter_records.h"
#include "script/interpreter/interpreter_value_math.h"

namespace tavo::script::interpreter {

namespace {

inline constexpr uint8_t kColourValue = 40;
// A wrap takes at most this many steps of its length; a value further out is brought in with a
// remainder (a script's range and angle values never come near it).
inline constexpr int kMaxWrapSteps = 4096;

float WordFloat(const vdk::be_u32& word) {
  return std::bit_cast<float>(uint32_t{word});
}

}  // namespace

uint32_t GetValueText(uint32_t value) {
  vdk::guest::Enter(kGetValueText);
  const ValueRef v(value);
  if (v->type == kTextValue) return v->word[0];
  if (v->type == kTextIdValue) return frontend::ui::kGetLocalizedText(v->word[0]);
  return 0;
}
VDK_GUEST_FUNCTION(kGetValueText, GetValueText);

uint32_t ConvertValueToInteger(uint32_t value) {
  vdk::guest::Enter(kConvertValueToInteger);
  const ValueRef v(value);
  if (v->type != kFloatValue) return 0;
  const float f = WordFloat(v->word[0]);
  uint32_t integer;
  if (f < *image::kImageFloat1515C && f > *image::kImageFloat15158) {
    integer = static_cast<uint32_t>(vdk::ppc::ConvertToInt32TowardZero(f));
  } else {
    integer = f > *image::kZero ? 0x7FFFFFFFu : 0x80000001u;  // a NaN takes the low bound
  }
  v->word[0] = integer;
  v->type = kIntegerValue;
  return 1;
}
VDK_GUEST_FUNCTION(kConvertValueToInteger, ConvertValueToInteger);

uint32_t PromoteNumericOperands(uint32_t a, uint32_t b) {
  vdk::guest::Enter(kPromoteNumericOperands);
  return PromoteOperandWords(ValueRef(a), ValueRef(b)) ? 1 : 0;
}
VDK_GUEST_FUNCTION(kPromoteNumericOperands, PromoteNumericOperands);

void ColorBytesToFloats(uint32_t bytes, uint32_t floats) {
  vdk::guest::Enter(kColorBytesToFloats);
  const vdk::GuestPtr<vdk::be_u8> in(bytes);
  const vdk::GuestPtr<vdk::be_f32> out(floats);
  for (int i = 0; i < 4; ++i) {
    const float x = static_cast<float>(uint8_t{in[i]});
    if (x < *image::kZero) {
      out[i] = *image::kZero;
    } else if (x > *image::kImageFloat5DC0) {
      out[i] = *image::kOne;
    } else {
      out[i] = x * *image::kImageFloat92EC;
    }
  }
}
VDK_GUEST_FUNCTION(kColorBytesToFloats, ColorBytesToFloats);

void ColorFloatsToValue(uint32_t floats, uint32_t value) {
  vdk::guest::Enter(kColorFloatsToValue);
  const vdk::GuestPtr<vdk::be_f32> in(floats);
  const vdk::GuestPtr<vdk::be_u8> out(value);
  for (int i = 0; i < 4; ++i) {
    const float product = in[i] * *image::kImageFloat5DC0;
    out[i] = static_cast<uint8_t>(vdk::ppc::ConvertToInt64TowardZero(product));
  }
  ValueRef(value)->type = kColourValue;
}
VDK_GUEST_FUNCTION(kColorFloatsToValue, ColorFloatsToValue);

float WrapToRange(float start, float length, float x) {
  vdk::guest::Enter(kWrapToRange);
  float d = x - start;
  // A length that is not a positive finite number, or an x that is not finite, wraps nothing:
  // the steps would never end.
  if (!(length > 0.0f) || !std::isfinite(length) || !std::isfinite(d)) return x;
  int steps = 0;
  while (d < *image::kZero && steps < kMaxWrapSteps) {
    d = d + length;
    ++steps;
  }
  while (!(d < length) && steps < kMaxWrapSteps) {
    d = d - length;
    ++steps;
  }
  if (steps == kMaxWrapSteps) {
    d = std::fmod(d, length);
    if (d < *image::kZero) d = d + length;
    if (!(d < length)) d = *image::kZero;
  }
  return start + d;
}
VDK_GUEST_FUNCTION(kWrapToRange, WrapToRange);

void WrapVectorToRange(float start, float length, uint32_t vector) {
  vdk::guest::Enter(kWrapVectorToRange);
  const vdk::GuestPtr<vdk::be_f32> v(vector);
  for (int i = 0; i < 3; ++i)
    v[i] = WrapToRange(start, length, v[i]);
}
VDK_GUEST_FUNCTION(kWrapVectorToRange, WrapVectorToRange);

float AngleDifference(float from, float to) {
  vdk::guest::Enter(kAngleDifference);
  float d = to - from;
  const float half = *image::kHalfAnglePeriod;
  if (d > *image::kZero) {
    if (d > half) d = d - *image::kAnglePeriod;
  } else if (d < -half) {
    d = d + *image::kAnglePeriod;
  }
  return d;
}
VDK_GUEST_FUNCTION(kAngleDifference, AngleDifference);

float VectorHeading(uint32_t vector) {
  vdk::guest::Enter(kVectorHeading);
  const vdk::GuestPtr<vdk::be_f32> v(vector);
  const float x = v[0];
  const float y = v[1];
  const float zero = *image::kZero;
  const float quarter = *image::kImageFloat5DC8;
  const float period = *image::kAnglePeriod;
  float a;
  if (x == zero) {
    a = y < zero ? -quarter : quarter;
  } else {
    a = vdk::crt::Atanf(y / x);
  }
  if (x < zero) a = a + *image::kHalfAnglePeriod;
  if (a < zero) a = a + period;
  float r = a + quarter;
  if (r > period) r = r - period;
  return r;
}
VDK_GUEST_FUNCTION(kVectorHeading, VectorHeading);

}  // namespace tavo::script::interpreter
