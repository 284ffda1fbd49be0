// Comparing two directions: the signed angle between them, its cosine and its signed sine, the
// sign taken from the cross product's component about a chosen axis.

#include <bit>
#include <cmath>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/math.h>

#include "image_constants.h"
#include "script/builtins/arguments/reader.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_records.h"
#include "script/interpreter/interpreter_tables.h"
#include "script/queries/numbers_internal.h"

namespace tavo::script::queries {

using builtins::ArgumentReader;
using Function = interpreter::FunctionFn;
using interpreter::ValueRef;

namespace {

struct Direction {
  float x, y, z;
};

Direction DirectionOf(const interpreter::ScriptValue& value) {
  return {std::bit_cast<float>(uint32_t{value.word[0]}),
          std::bit_cast<float>(uint32_t{value.word[1]}),
          std::bit_cast<float>(uint32_t{value.word[2]})};
}

// Scales d to unit length; false (d unscaled) when every component is below the tolerance.
bool Normalise(Direction& d) {
  const float tolerance = *image::kImageFloat92E8;
  if (std::fabs(d.x) < tolerance && std::fabs(d.y) < tolerance && std::fabs(d.z) < tolerance) {
    return false;
  }
  const float scale = *image::kOne / std::sqrt(Fma(d.z, d.z, Fma(d.y, d.y, d.x * d.x)));
  d = {d.x * scale, d.y * scale, d.z * scale};
  return true;
}

// The component of a x b about the selected axis: 0 the z, 1 the x, 2 the y component.
float CrossComponent(const Direction& a, const Direction& b, uint8_t selector) {
  switch (selector) {
    case 0:
      return Fms(a.x, b.y, a.y * b.x);
    case 1:
      return Fms(a.y, b.z, a.z * b.y);
    default:
      return Fms(a.z, b.x, a.x * b.z);
  }
}

// Held between the lower limit and one.
float Clamped(float v) {
  if (v > *image::kOne) return *image::kOne;
  if (v < *image::kMinusOne) return *image::kMinusOne;
  return v;
}

}  // namespace

inline constexpr vdk::guest::Entry<0x8225E718, Function> kFnDirectionComparison;

uint32_t DirectionComparison(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFnDirectionComparison);
  ArgumentReader args(owner, first);
  const uint32_t index = args.own_index();
  args.Any();
  Direction a = DirectionOf(args.value());
  args.Any();
  const interpreter::ScriptValue b_value = args.value();
  Direction b = DirectionOf(b_value);
  bool none = !Normalise(a);
  none = !Normalise(b) || none;
  const float dot = Clamped(Fma(a.z, b.z, Fma(a.y, b.y, a.x * b.x)));
  switch (index) {
    case 268: {
      if (none) {
        StoreFloat(result, *image::kZero);
        return interpreter::kSkipSubtree(args.next());
      }
      const uint8_t selector = args.RawByte();
      float angle = vdk::crt::Acosf(dot);
      if (selector < 3 && CrossComponent(a, b, selector) < *image::kZero) {
        angle = std::bit_cast<float>(std::bit_cast<uint32_t>(angle) ^ 0x80000000u);
      }
      StoreFloat(result, angle * *image::kAngleResultScale);
      return args.next();
    }
    case 269:
      StoreFloat(result, none ? float{*image::kOne} : dot);
      return args.next();
    case 270: {
      if (none) {
        StoreFloat(result, *image::kZero);
        return interpreter::kSkipSubtree(args.next());
      }
      const uint8_t selector = args.RawByte();
      const float cx = Fms(a.y, b.z, a.z * b.y);
      const float cy = Fms(a.z, b.x, a.x * b.z);
      const float cz = Fms(a.x, b.y, a.y * b.x);
      float length = std::sqrt(Fma(cz, cz, Fma(cy, cy, cx * cx)));
      if (selector < 3 && CrossComponent(a, b, selector) < *image::kZero) length = -length;
      StoreFloat(result, Clamped(length));
      return args.next();
    }
    default: {
      // Unserved: the result holds b as evaluated.
      const ValueRef value(result);
      for (int k = 0; k < 3; ++k)
        value->word[k] = uint32_t{b_value.word[k]};
      value->type = uint32_t{b_value.type};
      return args.next();
    }
  }
}
VDK_GUEST_FUNCTION(kFnDirectionComparison, DirectionComparison);

}  // namespace tavo::script::queries
