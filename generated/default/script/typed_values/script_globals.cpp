// Script globals and the gauge functions: the per-run float pair and marker the other built-in
// families set and read, and the two function handlers that read and change the gauges (an
// integer and a float value, each with its maximum).
#include <bit>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "script/builtins/arguments/reader.h"
#include "script/builtins/view/screen_records.h"
#include "script/interpreter/interpreter_api.h"
#include "script/typed_values/object_procedure_records.h"
#include "script/typed_values/typed_values_api.h"

namespace tavo::script::typed_values {

using builtins::ArgumentReader;
using builtins::GaugeRecord;
using builtins::kGauge;
using builtins::OwnIndex;
using vdk::guest::At;
using vdk::guest::Enter;
using vdk::guest::Entry;

namespace {
using Function = uint32_t(uint32_t owner, uint32_t first, uint32_t result);
inline constexpr Entry<0x82254B90, Function> kFuncIntegerGauge;
inline constexpr Entry<0x82254A08, Function> kFuncFloatGauge;

void StoreResult(uint32_t result, uint32_t word, uint32_t type) {
  const vdk::GuestPtr<interpreter::ScriptValue> value(result);
  value->word[0] = word;
  value->type = type;
}
}  // namespace

void ResetScriptFloatPair() {
  Enter(kResetScriptRunFloatsB);
  *kScriptFloatA.As<vdk::be_u32>() = uint32_t{*image::kZero.As<vdk::be_u32>()};
  *kScriptFloatB.As<vdk::be_u32>() = uint32_t{*image::kZero.As<vdk::be_u32>()};
}
VDK_GUEST_FUNCTION(kResetScriptRunFloatsB, ResetScriptFloatPair);

void SetScriptFloatA(float value) {
  Enter(kSetScriptFloatA);
  *kScriptFloatA = value;
}
VDK_GUEST_FUNCTION(kSetScriptFloatA, SetScriptFloatA);

void SetScriptFloatB(float value) {
  Enter(kSetScriptFloatB);
  *kScriptFloatB = value;
}
VDK_GUEST_FUNCTION(kSetScriptFloatB, SetScriptFloatB);

float GetScriptFloatA() {
  Enter(kGetScriptFloatA);
  return *kScriptFloatA;
}
VDK_GUEST_FUNCTION(kGetScriptFloatA, GetScriptFloatA);

float GetScriptFloatB() {
  Enter(kGetScriptFloatB);
  return *kScriptFloatB;
}
VDK_GUEST_FUNCTION(kGetScriptFloatB, GetScriptFloatB);

void ClearScriptMarker() {
  Enter(kClearScriptRunWord);
  *kScriptMarker = 0;
}
VDK_GUEST_FUNCTION(kClearScriptRunWord, ClearScriptMarker);

void SetScriptMarker(uint32_t node) {
  Enter(kSetScriptMarker);
  *kScriptMarker = node;
}
VDK_GUEST_FUNCTION(kSetScriptMarker, SetScriptMarker);

uint32_t IsScriptMarker(uint32_t word) {
  Enter(kIsScriptMarker);
  return word == *kScriptMarker ? 1 : 0;
}
VDK_GUEST_FUNCTION(kIsScriptMarker, IsScriptMarker);

// 142, 143 read the value and the maximum; 144, 145 add the amount to them, 146, 147 subtract it
// (32-bit wrapping). The value is held at most the maximum when raised and at least 0 when
// lowered; the maximum at least 0 when lowered.
uint32_t FuncIntegerGauge(uint32_t owner, uint32_t first, uint32_t result) {
  Enter(kFuncIntegerGauge);
  const uint32_t index = OwnIndex(first);
  if (index - 142 > 5) return first;
  GaugeRecord& gauge = *kGauge;
  int32_t answer = 0;
  uint32_t next = first;
  if (index == 142) {
    answer = gauge.value;
  } else if (index == 143) {
    answer = gauge.maximum;
  } else {
    ArgumentReader args(owner, first);
    const uint32_t a = static_cast<uint32_t>(args.Integer());
    next = args.next();
    const uint32_t v = static_cast<uint32_t>(int32_t{gauge.value});
    const uint32_t m = static_cast<uint32_t>(int32_t{gauge.maximum});
    switch (index) {
      case 144: {
        int32_t n = static_cast<int32_t>(v + a);
        if (n > gauge.maximum) n = gauge.maximum;
        gauge.value = answer = n;
        break;
      }
      case 145:
        gauge.maximum = answer = static_cast<int32_t>(m + a);
        break;
      case 146: {
        int32_t n = static_cast<int32_t>(v - a);
        if (n < 0) n = 0;
        gauge.value = answer = n;
        break;
      }
      default: {  // 147
        int32_t n = static_cast<int32_t>(m - a);
        if (n < 0) n = 0;
        gauge.maximum = answer = n;
        break;
      }
    }
  }
  StoreResult(result, static_cast<uint32_t>(answer), interpreter::kIntegerValue);
  return next;
}
VDK_GUEST_FUNCTION(kFuncIntegerGauge, FuncIntegerGauge);

// 148, 149 read the value and the maximum; 150, 151 add the amount times the image's unit
// factor to them, 152, 153 add it times the decreasing factor. The value stays between the
// image's zero and the maximum; a maximum below zero becomes zero and pulls the value down.
uint32_t FuncFloatGauge(uint32_t owner, uint32_t first, uint32_t result) {
  Enter(kFuncFloatGauge);
  const uint32_t index = OwnIndex(first);
  if (index - 148 > 5) return first;
  GaugeRecord& gauge = *kGauge;
  uint32_t answer = 0;
  uint32_t next = first;
  if (index == 148) {
    answer = At<vdk::be_u32>(vdk::guest::AddressOf(&gauge.float_value));
  } else if (index == 149) {
    answer = At<vdk::be_u32>(vdk::guest::AddressOf(&gauge.float_maximum));
  } else {
    ArgumentReader args(owner, first);
    const float a = args.Float();
    next = args.next();
    const float z = *image::kZero;
    const float k = (index == 150 || index == 151) ? float{*image::kOne} : float{*image::kMinusOne};
    float n = 0.0f;
    if (index == 150 || index == 152) {
      n = static_cast<float>(vdk::ppc::MultiplyAddSingle(a, k, gauge.float_value));
      if (n > gauge.float_maximum) {
        n = gauge.float_maximum;
      } else if (n < z) {
        n = z;
      }
      gauge.float_value = n;
    } else {
      n = static_cast<float>(vdk::ppc::MultiplyAddSingle(a, k, gauge.float_maximum));
      if (n < z) n = z;
      if (gauge.float_value > n) gauge.float_value = n;
      gauge.float_maximum = n;
    }
    answer = std::bit_cast<uint32_t>(n);
  }
  StoreResult(result, answer, interpreter::kFloatValue);
  return next;
}
VDK_GUEST_FUNCTION(kFuncFloatGauge, FuncFloatGauge);

}  // namespace tavo::script::typed_values
