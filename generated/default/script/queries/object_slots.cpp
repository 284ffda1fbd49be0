// Function built-ins on small per-object values scripts own: the float, word and vector slots of
// the target's state record, the object's limited counter and its maximum, and the target's
// animation word. An object argument that names no live game object counts as none (0).
#include <bit>
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/helpers/helpers_api.h"
#include "engine/objects/objects_services_api.h"
#include "engine/transform/transform_records.h"
#include "motion/animation/animation_api.h"
#include "script/builtins/arguments/reader.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_records.h"
#include "script/interpreter/interpreter_tables.h"
#include "script/queries/result_values.h"

namespace tavo::script::queries {
namespace {

using builtins::ArgumentReader;
using interpreter::ValueRef;
namespace helpers = engine::helpers;

// The three entry points share one pattern: the function index read at first picks the operation,
// the answer goes to result as a word or vector with its type tag, and the return value is the
// script position after the arguments read. The slot and animation functions work on the target
// that the index resolves to, the counter function on an object argument.
inline constexpr vdk::guest::Entry<0x822563E8, interpreter::FunctionFn> kFnObjectSlot;
inline constexpr vdk::guest::Entry<0x82257910, interpreter::FunctionFn> kFnObjectCounter;
inline constexpr vdk::guest::Entry<0x822556B8, interpreter::FunctionFn> kFnTargetAnimationWord;

inline constexpr uint16_t kWrongIndexError = 39;


// The owner, or the pending target when the function table's flag byte lets the index take it.
uint32_t Target(uint32_t owner, uint32_t index) {
  // The local starts as the owner, so the owner stays the answer if the resolver writes nothing.
  vdk::guest::StackLocal<vdk::be_u32> target;
  *target = owner;
  interpreter::kResolveBuiltinTarget(interpreter::kGetFunctionFlags(index), owner,
                                     target.address());
  return *target;
}

// Needs a nonzero object, which the caller checks. Indices 47, 48 and 50 change the stored value
// first and then read it back, so the script gets what the object now holds, not a sum worked out
// here.
uint8_t CounterOperation(uint32_t index, helpers::ObjectPtr object, uint8_t n) {
  switch (index) {
    case 46:
      return helpers::kGetCounterValue(object);
    case 47:
      helpers::kAddToLimitedCounter(object, n);
      return helpers::kGetCounterValue(object);
    case 48:
      helpers::kSubtractFromCounter(object, n);
      return helpers::kGetCounterValue(object);
    case 49:
      return helpers::kGetCounterMaximum(object);
    case 50:
      helpers::kAddToCounterMaximum(object, n);
      return helpers::kGetCounterMaximum(object);
    case 51:
      // Here the helper's own return value is the answer, with no second read.
      return helpers::kLowerCounterMaximum(object, n);
    default:
      return 0;
  }
}

}  // namespace

uint32_t FnObjectSlot(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFnObjectSlot);
  const uint32_t index = builtins::OwnIndex(first);
  const uint32_t target = Target(owner, index);
  ArgumentReader args(owner, first);
  // The halfword is taken as signed, so 0xFFFF reaches the slot helpers as -1, not 65535. Reading
  // it before the switch moves args past it for every index.
  const auto k = static_cast<int32_t>(static_cast<int16_t>(args.Half()));
  switch (index) {
    case 343:
      // Result words hold raw bits: 1.0f is stored as 0x3F800000, where a numeric conversion would
      // store 1.
      StoreResult(result, std::bit_cast<uint32_t>(engine::objects::GetObjectFloatSlot(target, k)),
            interpreter::kFloatValue);
      break;
    case 344:
      StoreResult(result, engine::objects::GetObjectWordSlot(target, k), interpreter::kIntegerValue);
      break;
    case 345: {
      // A slot other than 0 and 1 leaves the local vector as it starts: zero.
      vdk::guest::StackLocal<engine::transform::Vector3> vector;
      vector->x = 0.0f;
      vector->y = 0.0f;
      vector->z = 0.0f;
      engine::objects::GetObjectVectorSlot(target, k, vector.address());
      // A vector fills three result words, so it is written directly instead of through
      // StoreResult.
      const ValueRef out(result);
      out->word[0] = std::bit_cast<uint32_t>(float{vector->x});
      out->word[1] = std::bit_cast<uint32_t>(float{vector->y});
      out->word[2] = std::bit_cast<uint32_t>(float{vector->z});
      out->type = interpreter::kVectorValue;
      break;
    }
    default:
      interpreter::kReportScriptError(kWrongIndexError, 0);
      break;
  }
  return args.next();
}
VDK_GUEST_FUNCTION(kFnObjectSlot, FnObjectSlot);

uint32_t FnObjectCounter(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFnObjectCounter);
  const uint32_t index = builtins::OwnIndex(first);
  ArgumentReader args(owner, first);
  const uint32_t object = args.Object();
  uint8_t n = 0;
  // Only these indices carry an amount. Reading one for 46 or 49 would move the returned position
  // too far, and the read must happen even when the object is 0, or the position would stop short.
  if (index == 47 || index == 48 || index == 50 || index == 51) n = args.Byte();
  // With no object the helpers are not called and the script gets integer 0.
  const uint8_t value = object != 0 ? CounterOperation(index, helpers::ObjectPtr(object), n) : 0;
  StoreResult(result, value, interpreter::kIntegerValue);
  return args.next();
}
VDK_GUEST_FUNCTION(kFnObjectCounter, FnObjectCounter);

uint32_t FnTargetAnimationWord(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFnTargetAnimationWord);
  const uint32_t index = builtins::OwnIndex(first);
  if (index != 218) {
    interpreter::kReportScriptError(kWrongIndexError, 0);
    return first;
  }
  const uint32_t target = Target(owner, index);
  StoreResult(result, motion::animation::GetObjectAnimationWord(target), interpreter::kIntegerValue);
  // No arguments are read, so the position goes back unchanged.
  return first;
}
VDK_GUEST_FUNCTION(kFnTargetAnimationWord, FnTargetAnimationWord);

}  // namespace tavo::script::queries
