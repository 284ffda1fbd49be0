// Operator instructions, second block: comparisons, logic, bit operations, shifts, negation,
// subtraction and multiplication. Each steps over its instruction word, binds its destination
// (the first argument), reads its operands a (and b) in stream order and stores the result only
// when a writable destination was bound; the operands are read in either case.
#pragma once

#include "sound/script/instructions/operator_entries_api.h"

namespace tavo::sound::script {

// ScriptOpAndBoolB of this block is the first block's ScriptOpAndBool (one body, there).

// a or b (Bool): 1 when either is non-zero (also: ScriptOpOrBoolB)
inline constexpr OperatorHandlerEntry<kFirstOperatorHandlerIndex + 0> kScriptOpOrBool;
// exactly one of a, b (Bool) non-zero
inline constexpr OperatorHandlerEntry<kFirstOperatorHandlerIndex + 1> kScriptOpXorBool;
// a < b, unsigned 16-bit
inline constexpr OperatorHandlerEntry<kFirstOperatorHandlerIndex + 2> kScriptOpLessWord16;
// a < b, unsigned 8-bit
inline constexpr OperatorHandlerEntry<kFirstOperatorHandlerIndex + 3> kScriptOpLessByte;
// a < b; false when either is not a number
inline constexpr OperatorHandlerEntry<kFirstOperatorHandlerIndex + 4> kScriptOpLessFloat;
// a < b, signed
inline constexpr OperatorHandlerEntry<kFirstOperatorHandlerIndex + 5> kScriptOpLessInt;
// a sorts before b, byte by byte unsigned, case-sensitive
inline constexpr OperatorHandlerEntry<kFirstOperatorHandlerIndex + 6> kScriptOpLessString;
// a != b on the truth bytes as read
inline constexpr OperatorHandlerEntry<kFirstOperatorHandlerIndex + 7> kScriptOpNotEqualBool;
// a != b
inline constexpr OperatorHandlerEntry<kFirstOperatorHandlerIndex + 8> kScriptOpNotEqualByte;
// a != b
inline constexpr OperatorHandlerEntry<kFirstOperatorHandlerIndex + 9> kScriptOpNotEqualWord16;
// a != b; true when either is not a number
inline constexpr OperatorHandlerEntry<kFirstOperatorHandlerIndex + 10> kScriptOpNotEqualFloat;
// a != b
inline constexpr OperatorHandlerEntry<kFirstOperatorHandlerIndex + 11> kScriptOpNotEqualInt;
// a (Handle) is not 0
inline constexpr OperatorHandlerEntry<kFirstOperatorHandlerIndex + 12> kScriptOpNotNullHandle;
// the texts differ
inline constexpr OperatorHandlerEntry<kFirstOperatorHandlerIndex + 13> kScriptOpNotEqualString;
// low 8 bits of a * b
inline constexpr OperatorHandlerEntry<kFirstOperatorHandlerIndex + 14> kScriptOpMulByte;
// single-precision a * b
inline constexpr OperatorHandlerEntry<kFirstOperatorHandlerIndex + 15> kScriptOpMulFloat;
// low 32 bits of a * b
inline constexpr OperatorHandlerEntry<kFirstOperatorHandlerIndex + 16> kScriptOpMulInt;
// (256 - a) mod 256
inline constexpr OperatorHandlerEntry<kFirstOperatorHandlerIndex + 17> kScriptOpNegateByte;
// sign bit of a flipped
inline constexpr OperatorHandlerEntry<kFirstOperatorHandlerIndex + 18> kScriptOpNegateFloat;
// two's complement -a
inline constexpr OperatorHandlerEntry<kFirstOperatorHandlerIndex + 19> kScriptOpNegateInt;
// 255 - a
inline constexpr OperatorHandlerEntry<kFirstOperatorHandlerIndex + 20> kScriptOpBitNotByte;
// ~a
inline constexpr OperatorHandlerEntry<kFirstOperatorHandlerIndex + 21> kScriptOpBitNotInt;
// low 8 bits of a << (b & 63); 0 for counts 32 to 63
inline constexpr OperatorHandlerEntry<kFirstOperatorHandlerIndex + 22> kScriptOpShiftLeftByte;
// a << (b & 63); 0 for counts 32 to 63
inline constexpr OperatorHandlerEntry<kFirstOperatorHandlerIndex + 23> kScriptOpShiftLeftInt;
// a >> (b & 63), zero fill; 0 for counts 32 to 63
inline constexpr OperatorHandlerEntry<kFirstOperatorHandlerIndex + 24> kScriptOpShiftRightByte;
// a >> (b & 63), sign fill; counts 31 to 63 give a's sign in every bit
inline constexpr OperatorHandlerEntry<kFirstOperatorHandlerIndex + 25> kScriptOpShiftRightInt;
// low 8 bits of a - b
inline constexpr OperatorHandlerEntry<kFirstOperatorHandlerIndex + 26> kScriptOpSubByte;
// single-precision a - b
inline constexpr OperatorHandlerEntry<kFirstOperatorHandlerIndex + 27> kScriptOpSubFloat;
// a - b, wrapping
inline constexpr OperatorHandlerEntry<kFirstOperatorHandlerIndex + 28> kScriptOpSubInt;
// a & b
inline constexpr OperatorHandlerEntry<kFirstOperatorHandlerIndex + 29> kScriptOpBitAndByte;
// a & b
inline constexpr OperatorHandlerEntry<kFirstOperatorHandlerIndex + 30> kScriptOpBitAndInt;
// a | b
inline constexpr OperatorHandlerEntry<kFirstOperatorHandlerIndex + 31> kScriptOpBitOrByte;
// a | b
inline constexpr OperatorHandlerEntry<kFirstOperatorHandlerIndex + 32> kScriptOpBitOrInt;
// a ^ b
inline constexpr OperatorHandlerEntry<kFirstOperatorHandlerIndex + 33> kScriptOpBitXorByte;
// a ^ b
inline constexpr OperatorHandlerEntry<kFirstOperatorHandlerIndex + 34> kScriptOpBitXorInt;

inline constexpr uint32_t kOperatorHandlerCount = 35;

}  // namespace tavo::sound::script
