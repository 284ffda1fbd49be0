// The arithmetic and vector operators: integer and float arithmetic on two operands (and unary
// minus), a vector scaled by a number, and vector sums, differences and negation. Each reads its
// operator number 8 bytes before its first argument.
#include <bit>
#include <cmath>
#include <cstdint>

#include <vdk/guest/guest.h>

#include "script/interpreter/interpreter_internal.h"
#include "script/interpreter/interpreter_operators.h"
#include "script/interpreter/interpreter_value_math.h"

namespace tavo::script::interpreter {

namespace {

// C++ leaves two integer quotients undefined, and both raise the trap and give 0 here: a zero
// divisor, and INT32_MIN / -1, whose true value 2147483648 does not fit in 32 signed bits. Other
// quotients are cut toward zero, so -7 / 2 gives -3.
uint32_t IntegerQuotient(int32_t a, int32_t b) {
  if (b == 0 || (a == INT32_MIN && b == -1)) {
    vdk::guest::Trap(vdk::trap::kRegisterForm);  // the console's divide trap, logged
    return 0;
  }
  return static_cast<uint32_t>(a / b);
}

}  // namespace

// Returns the address just past the last operand, where the caller goes on reading. It must be
// right on each path, also where an operand is skipped or the result is a plain 0.
uint32_t ArithmeticOperator(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kArithmeticOperator);
  const uint32_t k = OwnIndex(first);
  const ValuePtr r(result);
  uint32_t second = first;
  // Unary minus runs as 0 - x: the result starts as integer 0, and since second still equals
  // first, the only operand is evaluated as the right-hand one.
  if (k == kNegate) {
    SetInteger(r, 0);
  } else {
    second = EvaluateScriptNode(owner, first, result);
    // The mask drops the sign bit, so -0.0 counts as zero too. The result keeps the first operand
    // as evaluated, and 0 / 0 ends here without reaching a division.
    if ((k == kMultiply || k == kDivide) &&
        (std::bit_cast<uint32_t>(AsFloat(r)) & 0x7FFFFFFF) == 0) {
      return SkipSubtree(second);  // zero times or over anything: the second is not evaluated
    }
  }
  vdk::guest::StackLocal<ScriptValue> b;
  const uint32_t next = EvaluateScriptNode(owner, second, b.address());
  // The words are read only after this call, and its answer decides whether they are taken as
  // float bits or as integers.
  const bool floats = PromoteOperandWords(r, b.ptr());
  const uint32_t wa = r->word[0];
  const uint32_t wb = b->word[0];
  if (k > kRemainder) {
    SetInteger(r, 0);
    return next;
  }
  // The remainder takes the sign of the dividend: for -7 and 3 the quotient is -2, and -7 - (-2 *
  // 3) = -1.
  if (k == kRemainder) {
    const int32_t a = static_cast<int32_t>(wa);
    const int32_t quotient = static_cast<int32_t>(IntegerQuotient(a, static_cast<int32_t>(wb)));
    SetInteger(r, wa - static_cast<uint32_t>(quotient) * wb);
    return next;
  }
  if (floats) {
    const float a = std::bit_cast<float>(wa);
    const float f = std::bit_cast<float>(wb);
    switch (k) {
      case kAdd:
        SetFloat(r, a + f);
        break;
      case kSubtract:
      case kNegate:
        SetFloat(r, a - f);
        break;
      case kMultiply:
        SetFloat(r, a * f);
        break;
      // Division: a divisor whose magnitude is not above the threshold, or a NaN, fails the
      // comparison and gives an integer 0, so the result's type changes as well as its value.
      default:
        if (std::fabs(f) > *kDivisorThreshold) {
          SetFloat(r, a / f);
        } else {
          SetInteger(r, 0);
        }
        break;
    }
    return next;
  }
  // Sums, differences and products use unsigned words, so overflow wraps instead of being
  // undefined: 0x7FFFFFFF + 1 gives 0x80000000.
  switch (k) {
    case kAdd:
      SetInteger(r, wa + wb);
      break;
    case kSubtract:
    case kNegate:
      SetInteger(r, wa - wb);
      break;
    case kMultiply:
      SetInteger(r, wa * wb);
      break;
    default:
      // A zero divisor gives 0 without the trap that the remainder raises for it; INT32_MIN / -1
      // still traps.
      SetInteger(r,
                 wb == 0 ? 0 : IntegerQuotient(static_cast<int32_t>(wa), static_cast<int32_t>(wb)));
      break;
  }
  return next;
}
VDK_GUEST_FUNCTION(kArithmeticOperator, ArithmeticOperator);

uint32_t VectorScaleOperator(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kVectorScaleOperator);
  const uint32_t k = OwnIndex(first);
  vdk::guest::StackLocal<ScriptValue> a;
  vdk::guest::StackLocal<ScriptValue> b;
  const uint32_t second = EvaluateScriptNode(owner, first, a.address());
  const uint32_t next = EvaluateScriptNode(owner, second, b.address());
  // The vector may stand on either side. Only the first operand's type is tested: if it is no
  // vector, the second is taken as the vector and the first as the number.
  const bool vector_first = a->type == kVectorValue;
  const ValuePtr vector = vector_first ? a.ptr() : b.ptr();
  const float s = AsFloat(vector_first ? b.ptr() : a.ptr());
  const ValuePtr r(result);
  r->type = kVectorValue;
  if (k == kVectorTimesNumber) {
    ScaleVector(r, vector, s);
  } else if (k == kVectorByNumber && std::fabs(s) > *kDivisorThreshold) {
    ScaleVector(r, vector, *image::kOne / s);
  } else {
    // Reached by a divisor too close to zero and by an unknown operator number; the result is
    // still typed as a vector.
    SetFallbackVector(r);
  }
  return next;
}
VDK_GUEST_FUNCTION(kVectorScaleOperator, VectorScaleOperator);

uint32_t VectorOperator(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kVectorOperator);
  const uint32_t k = OwnIndex(first);
  vdk::guest::StackLocal<ScriptValue> a;
  vdk::guest::StackLocal<ScriptValue> b;
  uint32_t next = EvaluateScriptNode(owner, first, a.address());
  // Negation has one operand, so b stays unevaluated and next remains the address after the first.
  if (k != kVectorNegate) next = EvaluateScriptNode(owner, next, b.address());
  const ValuePtr r(result);
  r->type = kVectorValue;
  switch (k) {
    case kVectorAdd:
      for (uint32_t c = 0; c < 3; ++c)
        SetComponent(r, c, Component(a.ptr(), c) + Component(b.ptr(), c));
      break;
    case kVectorSubtract:
      for (uint32_t c = 0; c < 3; ++c)
        SetComponent(r, c, Component(a.ptr(), c) - Component(b.ptr(), c));
      break;
    // Flipping the sign bit negates without float arithmetic, so 0.0 becomes -0.0, where 0.0 - 0.0
    // would give +0.0.
    case kVectorNegate:
      for (uint32_t c = 0; c < 3; ++c)
        r->word[c] = a->word[c] ^ 0x80000000u;
      break;
    default:
      SetFallbackVector(r);
      break;
  }
  return next;
}
VDK_GUEST_FUNCTION(kVectorOperator, VectorOperator);

}  // namespace tavo::script::interpreter
