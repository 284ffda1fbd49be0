// Number built-ins: the fifteen operations of the number function (conversion, scaled sine and
// cosine, square, root, random, minimum, maximum, scalings, clamp, sign, cube and wrapping into a
// range), the absolute value, the comparison that chooses between two numbers, the blend whose
// exponent follows the frame time, and the planar direction built from two numbers and a count.

#include <bit>
#include <cmath>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/crt/math.h>

#include "engine/game/engine_state_records.h"
#include "engine/game/game_records.h"
#include "image_constants.h"
#include "resource/shared/shared_api.h"
#include "script/builtins/arguments/reader.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_records.h"
#include "script/interpreter/interpreter_tables.h"
#include "script/queries/numbers_internal.h"
#include "script/queries/queries_api.h"

namespace tavo::script::queries {

using builtins::ArgumentReader;
using Function = interpreter::FunctionFn;
using interpreter::ValueRef;

namespace {

// x taken into [lo, hi) by the remainder of its distance from lo, for an x too far to step.
float WrapByRemainder(float x, float lo, float hi, float width) {
  double offset = std::fmod(static_cast<double>(x) - lo, static_cast<double>(width));
  if (offset < 0) offset += width;
  const float wrapped = static_cast<float>(lo + offset);
  return wrapped < hi ? wrapped : lo;
}

// Steps taken one width at a time before the rest of the distance is taken at once: far more
// than any range a script wraps into needs, and a bound on the time a hostile x can cost.
constexpr uint32_t kMaxWrapSteps = 1u << 16;

// x moved by whole widths of the range between the bounds until lo <= x < hi. A step that leaves
// x as it was (a width of 0 or not a number, x not a number or infinite, a width below half a
// unit of x's last place) ends the stepping there: x stays what the last step made it. An x more
// than kMaxWrapSteps widths away is brought into the range by the remainder of its distance
// instead (in double, rounded once).
float WrapIntoRange(float x, float y, float z) {
  float lo = y;
  float hi = z;
  if (z < y) {
    lo = z;
    hi = y;
  }
  const float width = hi - lo;
  uint32_t steps = 0;
  while (!(hi > x)) {
    const float stepped = x - width;
    if (std::bit_cast<uint32_t>(stepped) == std::bit_cast<uint32_t>(x)) return x;
    if (++steps > kMaxWrapSteps) return WrapByRemainder(x, lo, hi, width);
    x = stepped;
  }
  while (lo > x) {
    const float stepped = x + width;
    if (std::bit_cast<uint32_t>(stepped) == std::bit_cast<uint32_t>(x)) return x;
    if (++steps > kMaxWrapSteps) return WrapByRemainder(x, lo, hi, width);
    x = stepped;
  }
  return x;
}

}  // namespace

int32_t FramesInFrameTime() {
  const float time = static_cast<float>(uint32_t{*engine::game::kFrameTimeCount});
  const float frames = time / (*engine::game::kFrameTickLength * *image::kImageFloat5DA8);
  return vdk::ppc::ConvertToInt32TowardZero(frames + *image::kHalf);
}

float PowerOfFrames(float t, int32_t frames) {
  switch (frames) {
    case 1:
      return t;
    case 2:
      return t * t;
    case 3:
      return t * (t * t);
    case 4:
      return (t * t) * (t * t);
    case 5:
      return t * ((t * t) * (t * t));
    default:
      return (t * (t * t)) * (t * (t * t));
  }
}

inline constexpr vdk::guest::Entry<0x82260A78, Function> kFnAbsoluteValue;
inline constexpr vdk::guest::Entry<0x822573E8, Function> kFnChooseNumber;
inline constexpr vdk::guest::Entry<0x82257760, Function> kFnPowerBlend;
inline constexpr vdk::guest::Entry<0x822595D8, Function> kFuncPlanarDirection;

uint32_t NumberOperation(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFnNumberOperation);
  ArgumentReader args(owner, first);
  const uint32_t index = args.own_index();
  const float x = args.Float();
  float answer = x;
  switch (index) {
    case 25:
      answer = static_cast<float>(vdk::crt::Sin(x * *image::kAngleArgumentScale));
      break;
    case 26:
      answer = static_cast<float>(vdk::crt::Cos(x * *image::kAngleArgumentScale));
      break;
    case 27:
      answer = x * x;
      break;
    case 28:
      answer = static_cast<float>(std::sqrt(static_cast<double>(x)));
      break;
    case 29: {
      const float y = args.Float();
      answer = resource::shared::kRandomFloat(0, x, y);
      break;
    }
    case 30: {
      const float y = args.Float();
      answer = y > x ? x : y;
      break;
    }
    case 31: {
      const float y = args.Float();
      answer = y < x ? x : y;
      break;
    }
    case 32:
      answer = x * *image::kAngleArgumentScale;
      break;
    case 33:
      answer = x * *image::kAngleResultScale;
      break;
    case 35: {
      const float y = args.Float();
      if (y > x) {
        StoreFloat(result, y);
        return interpreter::kSkipSubtree(args.next());
      }
      const float z = args.Float();
      answer = z < x ? z : x;
      break;
    }
    case 36: {
      const float c = *image::kZero;
      answer = c > x ? float{*image::kMinusOne} : (c < x ? float{*image::kOne} : c);
      break;
    }
    case 37:
      answer = x * (x * x);
      break;
    case 38: {
      const float y = args.Float();
      const float z = args.Float();
      answer = WrapIntoRange(x, y, z);
      break;
    }
    default:
      break;  // 24, 34 and every index the function does not serve: x itself
  }
  StoreFloat(result, answer);
  return args.next();
}
VDK_GUEST_FUNCTION(kFnNumberOperation, NumberOperation);

uint32_t AbsoluteValue(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFnAbsoluteValue);
  ArgumentReader args(owner, first);
  const uint32_t bits = std::bit_cast<uint32_t>(args.Float()) & 0x7FFFFFFFu;
  StoreFloat(result, std::bit_cast<float>(bits));
  return args.next();
}
VDK_GUEST_FUNCTION(kFnAbsoluteValue, AbsoluteValue);

uint32_t ChooseNumber(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFnChooseNumber);
  ArgumentReader args(owner, first);
  const uint32_t index = args.own_index();
  bool holds = false;
  if (index == 44) {
    holds = args.RawByte() != 0;
  } else {
    const float a = args.Float();
    const float b = args.Float();
    switch (index) {
      case 39:
        holds = a < b;
        break;
      case 40:
        holds = a > b;
        break;
      case 41:
        holds = a == b;
        break;
      case 42:
        holds = !(b < a);
        break;
      case 43:
        holds = !(b > a);
        break;
      default:
        holds = false;
        break;
    }
  }
  if (holds) {
    const float chosen = args.Float();
    StoreFloat(result, chosen);
    return interpreter::kSkipSubtree(args.next());
  }
  ArgumentReader second(owner, interpreter::kSkipSubtree(args.next()));
  StoreFloat(result, second.Float());
  return second.next();
}
VDK_GUEST_FUNCTION(kFnChooseNumber, ChooseNumber);

uint32_t PowerBlend(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFnPowerBlend);
  ArgumentReader args(owner, first);
  const float a = args.Float();
  const float b = args.Float();
  const float c = args.Float();
  const float w = PowerOfFrames(b, FramesInFrameTime());
  StoreFloat(result, Fma(a - c, w, c));
  return args.next();
}
VDK_GUEST_FUNCTION(kFnPowerBlend, PowerBlend);

uint32_t PlanarDirection(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFuncPlanarDirection);
  if (builtins::OwnIndex(first) != 77) return first;
  ArgumentReader args(owner, first);
  const float a = args.Float();
  const float b = args.Float();
  const float n = static_cast<float>(args.Integer());
  const float k1 = *image::kImageFloat92EC;
  const float k2 = *image::kOne;
  const float k3 = *image::kZero;
  const float negated_a = std::bit_cast<float>(std::bit_cast<uint32_t>(a) ^ 0x80000000u);
  const float negated_b = std::bit_cast<float>(std::bit_cast<uint32_t>(b) ^ 0x80000000u);
  const float p = k1 * negated_a;
  const float q = negated_b * k1;
  const float x = q * n;
  const float y = p * n;
  const float length = std::sqrt(Fma(x, x, y * y));
  const float s = k2 / length;
  const ValueRef value(result);
  value->word[0] = std::bit_cast<uint32_t>((x * s) * n);
  value->word[1] = std::bit_cast<uint32_t>(n * (s * k3));
  value->word[2] = std::bit_cast<uint32_t>(n * (y * s));
  value->type = interpreter::kVectorValue;
  return args.next();
}
VDK_GUEST_FUNCTION(kFuncPlanarDirection, PlanarDirection);

}  // namespace tavo::script::queries
