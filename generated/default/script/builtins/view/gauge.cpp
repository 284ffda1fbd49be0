// The gauge built-ins: the gauge record's integer and float pairs set, raised and lowered, each
// pair held to its rules (the integer value at most its maximum, the floats at least the floor).
#include <vdk/ppc/fpu.h>

#include "script/builtins/arguments/handlers_internal.h"
#include "script/builtins/arguments/reader.h"
#include "script/builtins/view/screen_records.h"

namespace tavo::script::builtins {

using vdk::guest::Enter;
using vdk::guest::Entry;

namespace {
inline constexpr Entry<0x8223EA40, BuiltinProcedure> kGaugeIntegerOperation;
inline constexpr Entry<0x8223E918, BuiltinProcedure> kGaugeFloatOperation;

// v * k + current, fused and rounded once to single precision.
float Step(float v, float k, float current) {
  // A separate multiply and add would round twice and could differ from this result in the last
  // bit.
  return static_cast<float>(vdk::ppc::MultiplyAddSingle(v, k, current));
}
}  // namespace

// The argument is read before the switch, so an index without a case still moves the reader past
// it and leaves the gauge as it was. Cases 414 to 417 store the argument as given; bounds are
// applied in 418, 420 and 421.
uint32_t GaugeIntegerOperation(uint32_t owner, uint32_t first) {
  Enter(kGaugeIntegerOperation);
  ArgumentReader args(owner, first);
  const int32_t b = args.RawByte();
  GaugeRecord& gauge = *kGauge;
  switch (args.own_index()) {
    case 414:
    case 416:
      gauge.value = b;
      break;
    case 415:
    case 417:
      gauge.maximum = b;
      break;
    // The sum is formed in unsigned arithmetic, where an overflow wraps instead of being
    // undefined. With a value of 90, a maximum of 100 and b at 20, the sum 110 is stored as 100.
    case 418: {
      const int32_t v = static_cast<int32_t>(static_cast<uint32_t>(gauge.value) + b);
      const int32_t m = gauge.maximum;
      gauge.value = m < v ? m : v;
      break;
    }
    case 419:
      gauge.maximum = static_cast<int32_t>(static_cast<uint32_t>(gauge.maximum) + b);
      break;
    // A value of 5 lowered by 8 gives -3, which is stored as 0.
    case 420: {
      const int32_t v = static_cast<int32_t>(static_cast<uint32_t>(gauge.value) - b);
      gauge.value = v < 0 ? 0 : v;
      break;
    }
    case 421: {
      const int32_t m = static_cast<int32_t>(static_cast<uint32_t>(gauge.maximum) - b);
      gauge.maximum = m < 0 ? 0 : m;
      break;
    }
    default:
      break;
  }
  return args.next();
}
VDK_GUEST_FUNCTION(kGaugeIntegerOperation, GaugeIntegerOperation);

uint32_t GaugeFloatOperation(uint32_t owner, uint32_t first) {
  Enter(kGaugeFloatOperation);
  ArgumentReader args(owner, first);
  const float v = args.RawFloat();
  GaugeRecord& gauge = *kGauge;
  const uint32_t index = args.own_index();
  const float k0 = *image::kZero;
  // Lowering goes through the same Step as raising, with the factor negated: v of 3 on a current
  // 10 gives 3 * -1 + 10 = 7.
  const float k = index == 428 || index == 429 ? float{*image::kMinusOne} : float{*image::kOne};
  switch (index) {
    case 422:
    case 424:
      gauge.float_value = v;
      break;
    case 423:
    case 425:
      gauge.float_maximum = v;
      break;
    case 426:
    case 428: {
      float f = Step(v, k, gauge.float_value);
      const float g = gauge.float_maximum;
      if (f > g) {
        f = g;
      } else if (f < k0) {
        f = k0;
      }
      gauge.float_value = f;
      break;
    }
    // The new maximum is floored first, so the value is held to the maximum actually stored. With
    // value 80 and maximum 100, index 429 and an argument of 30 leave both at 70.
    case 427:
    case 429: {
      float g = Step(v, k, gauge.float_maximum);
      if (g < k0) g = k0;
      gauge.float_maximum = g;
      if (gauge.float_value > g) gauge.float_value = g;
      break;
    }
    default:
      break;
  }
  return args.next();
}
VDK_GUEST_FUNCTION(kGaugeFloatOperation, GaugeFloatOperation);

}  // namespace tavo::script::builtins
