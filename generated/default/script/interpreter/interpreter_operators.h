// The interpreter's operator built-ins (arithmetic, vectors, assignment, variable and member
// access), reached through the image's function table by index, and the image constant only they
// read.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

#include "script/interpreter/interpreter_tables.h"

namespace tavo::script::interpreter {

// A divisor whose absolute value is not above this counts as zero.
inline constexpr vdk::GuestPtr<vdk::be_f32> kDivisorThreshold{0x82015160};

// Operator numbers (the function index each handler reads 8 bytes before its first argument).
enum OperatorIndex : uint32_t {
  kAdd = 0,
  kSubtract = 1,
  kMultiply = 2,
  kDivide = 3,
  kNegate = 4,
  kRemainder = 5,
  kAddTo = 6,
  kSubtractFrom = 7,
  kMultiplyBy = 8,
  kDivideBy = 9,
  kIncrement = 10,
  kDecrement = 11,
  kAssign = 12,
  kVectorAdd = 17,
  kVectorSubtract = 18,
  kVectorNegate = 19,
  kVectorTimesNumber = 20,
  kVectorByNumber = 21,
  kSetX = 22,
  kSetY = 23,
  kSetZ = 24,
  kAssignElements = 28,
};

// Operator node payloads the assignment and the member read test.
enum OperatorPayload : uint32_t {
  kQualifierPayload = 13,  // an object operand follows
  kComponentX = 14,
  kComponentY = 15,
  kComponentZ = 16,
  kOwnEvaluationPayload = 26,  // evaluated with the owner
};

// (owner, first argument node, result value) -> the node after the last argument used.
inline constexpr vdk::guest::Entry<0x82266838, FunctionFn> kArithmeticOperator;
inline constexpr vdk::guest::Entry<0x82266C50, FunctionFn> kVectorOperator;
inline constexpr vdk::guest::Entry<0x82266B00, FunctionFn> kVectorScaleOperator;
inline constexpr vdk::guest::Entry<0x82266F80, FunctionFn> kAssignmentOperator;
inline constexpr vdk::guest::Entry<0x82266DB8, FunctionFn> kIndexedVariableRead;
inline constexpr vdk::guest::Entry<0x82266E30, FunctionFn> kObjectMemberRead;
inline constexpr vdk::guest::Entry<0x822667D0, FunctionFn> kObjectCallOperator;
inline constexpr vdk::guest::Entry<0x822677B8, FunctionFn> kObjectOfOperand;

// The assignment's target: an object variable (kind 11) or field (kind 9) of the object T;
// any other kind names nothing.
inline constexpr vdk::guest::Entry<0x82266EF0,
                                   void(uint32_t target, uint32_t kind, uint32_t variable,
                                        uint32_t element, uint32_t field, uint32_t value)>
    kLoadAssignTarget;
inline constexpr vdk::guest::Entry<0x82266F38,
                                   void(uint32_t target, uint32_t kind, uint32_t variable,
                                        uint32_t element, uint32_t field, uint32_t value)>
    kStoreAssignTarget;

}  // namespace tavo::script::interpreter
