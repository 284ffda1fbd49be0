// The thirty-method service's method table as data: for each method n (1 to 30) the forms of its
// request parameters in wire order, what its operation returns, the forms of its out-values in
// call and reply order, and the operation it calls (the n-th after the dispatcher). The handlers,
// request builders, call wrappers and reply readers of the service are written from this one
// table and checked against it, so the four sides of a method cannot disagree.
//
// A request body is the u32 method word (the method in its low 16 bits) and the parameters; a
// reply body is the u32 word 0x8000 | n, the result (a result's u32 code, or a bool byte), then
// the out-values. Every number is little-endian. Value forms on the wire:
//  - byte: one raw byte (method 28's first parameter: not read through the bool reader);
//  - u32, u64: 4 and 8 bytes (a u64 is the same on the wire whether the handler holds it in the
//    framework's 64-bit value type or as a plain integer);
//  - bool: one byte, 1 or 0;
//  - string: a string field (protocol_types/fields/string_fields.h: 16-bit count, then the bytes);
//  - result: only the result's u32 code;
//  - object: one object in the installed holder factory's form (protocol_types/small_types/holder_factory.h);
//  - two-word record: u32 first, u32 second (client_proxies/value_records/word_records.h; default (0, 20));
//  - method-7 record: u32, string, u32, string, u64, u64, string, u64, string;
//  - lists: a u32 count, then the elements (u32 / object / u32 and string).
// Pure data: no guest memory is touched here.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tavo::online::remote_calls {

// The form of one value on the wire.
enum class ValueForm : uint8_t {
  kByte,
  kU32,
  kU64,
  kBool,
  kString,
  kObject,
  kTwoWordRecord,  // also TwoWordRecordB, "pair"
  kMethod7Record,  // also ServiceRecord, "record"
  kU32List,        // also NumberList
  kHolderList,     // also ObjectList
  kIdStringList,   // also EntryList
};

// What a method's operation returns, which the reply carries right after the method word.
enum class ReturnForm : uint8_t {
  kNothing,  // V
  kBool,     // B: one byte
  kResult,   // R: the result's u32 code
};

inline constexpr uint32_t kService30MethodCount = 30;
inline constexpr uint32_t kService30MaxInValues = 6;
inline constexpr uint32_t kService30MaxOutValues = 3;
// The reply method word's flag, and the code an unknown method number is answered with.
inline constexpr uint32_t kService30ReplyFlag = 0x8000;
inline constexpr uint32_t kService30UnknownMethodCode = 0x80010002;
// The two-word record of methods 14 and 25 is built as (0, 20) before it is read, and keeps these
// values for a request that ends before it.
inline constexpr uint32_t kService30PairFirstDefault = 0;
inline constexpr uint32_t kService30PairSecondDefault = 20;

struct Service30Method {
  uint32_t number;
  uint32_t in_count;
  std::array<ValueForm, kService30MaxInValues> in;
  ReturnForm returns;
  uint32_t out_count;
  std::array<ValueForm, kService30MaxOutValues> out;
  // The operation the handler calls: this many places after the dispatcher's (the method number).
  uint32_t operation_after_dispatcher;
};

namespace service30_detail {
using F = ValueForm;
using R = ReturnForm;
template <typename... In>
constexpr std::array<ValueForm, kService30MaxInValues> Ins(In... in) {
  return {in...};
}
template <typename... Out>
constexpr std::array<ValueForm, kService30MaxOutValues> Outs(Out... out) {
  return {out...};
}
constexpr Service30Method Row(uint32_t n, uint32_t in_count,
                              std::array<ValueForm, kService30MaxInValues> in, ReturnForm returns,
                              uint32_t out_count, std::array<ValueForm, kService30MaxOutValues> out) {
  return Service30Method{n, in_count, in, returns, out_count, out, n};
}
}  // namespace service30_detail

// Row n - 1 is method n.
inline constexpr std::array<Service30Method, kService30MethodCount> kService30Methods = [] {
  using namespace service30_detail;
  return std::array<Service30Method, kService30MethodCount>{{
      Row(1, 4, Ins(F::kString, F::kString, F::kU32, F::kString), R::kResult, 0, Outs()),
      Row(2, 1, Ins(F::kU32), R::kNothing, 0, Outs()),
      Row(3, 3, Ins(F::kU32, F::kU64, F::kString), R::kResult, 0, Outs()),
      Row(4, 1, Ins(F::kString), R::kBool, 0, Outs()),
      Row(5, 1, Ins(F::kU32), R::kBool, 0, Outs()),
      Row(6, 1, Ins(F::kU32), R::kNothing, 1, Outs(F::kString)),
      Row(7, 0, Ins(), R::kResult, 1, Outs(F::kMethod7Record)),
      Row(8, 0, Ins(), R::kBool, 1, Outs(F::kObject)),
      Row(9, 1, Ins(F::kU32), R::kBool, 1, Outs(F::kObject)),
      Row(10, 1, Ins(F::kU32List), R::kBool, 1, Outs(F::kHolderList)),
      Row(11, 1, Ins(F::kString), R::kResult, 0, Outs()),
      Row(12, 1, Ins(F::kString), R::kResult, 0, Outs()),
      Row(13, 2, Ins(F::kObject, F::kObject), R::kResult, 0, Outs()),
      Row(14, 3, Ins(F::kU32, F::kString, F::kTwoWordRecord), R::kNothing, 1,
          Outs(F::kIdStringList)),
      Row(15, 3, Ins(F::kU32, F::kU64, F::kString), R::kNothing, 0, Outs()),
      Row(16, 3, Ins(F::kU32, F::kU64, F::kString), R::kNothing, 0, Outs()),
      Row(17, 1, Ins(F::kString), R::kNothing, 0, Outs()),
      Row(18, 1, Ins(F::kU32), R::kNothing, 1, Outs(F::kString)),
      Row(19, 1, Ins(F::kU32), R::kNothing, 3, Outs(F::kU64, F::kU64, F::kU64)),
      Row(20, 0, Ins(), R::kBool, 0, Outs()),
      Row(21, 6, Ins(F::kString, F::kString, F::kU32, F::kString, F::kObject, F::kObject),
          R::kNothing, 0, Outs()),
      Row(22, 0, Ins(), R::kNothing, 3, Outs(F::kMethod7Record, F::kObject, F::kObject)),
      Row(23, 4, Ins(F::kString, F::kString, F::kObject, F::kObject), R::kNothing, 0, Outs()),
      Row(24, 3, Ins(F::kString, F::kString, F::kString), R::kNothing, 0, Outs()),
      Row(25, 3, Ins(F::kU32, F::kString, F::kTwoWordRecord), R::kNothing, 1,
          Outs(F::kIdStringList)),
      Row(26, 5, Ins(F::kString, F::kString, F::kU32, F::kString, F::kObject), R::kNothing, 1,
          Outs(F::kU32)),
      Row(27, 5, Ins(F::kString, F::kString, F::kU32, F::kString, F::kObject), R::kNothing, 1,
          Outs(F::kU32)),
      Row(28, 6, Ins(F::kByte, F::kString, F::kString, F::kU32, F::kString, F::kU64), R::kResult,
          0, Outs()),
      Row(29, 1, Ins(F::kU32), R::kBool, 0, Outs()),
      Row(30, 0, Ins(), R::kBool, 0, Outs()),
  }};
}();

// The method a request's method word names: its low 16 bits (the upper half is ignored).
constexpr uint32_t Service30MethodOfWord(uint32_t word) { return word & 0xFFFF; }
// The row of method n, or null outside 1 to 30.
constexpr const Service30Method* FindService30Method(uint32_t n) {
  return n - 1 < kService30MethodCount ? &kService30Methods[n - 1] : nullptr;
}
// The reply method word of method n.
constexpr uint32_t Service30ReplyWord(uint32_t n) { return kService30ReplyFlag | n; }
// The method a reply method word answers, or 0 when the word is outside 0x8001 to 0x801E.
constexpr uint32_t Service30MethodOfReplyWord(uint32_t word) {
  return word - Service30ReplyWord(1) < kService30MethodCount ? word - kService30ReplyFlag : 0;
}

// The bytes a value of `form` takes when it is of fixed size, else 0 (strings, objects, the
// method-7 record and lists vary).
constexpr uint32_t FixedWireSize(ValueForm form) {
  switch (form) {
    case ValueForm::kByte:
    case ValueForm::kBool:
      return 1;
    case ValueForm::kU32:
      return 4;
    case ValueForm::kU64:
    case ValueForm::kTwoWordRecord:
      return 8;
    default:
      return 0;
  }
}
// The fewest bytes a value of `form` takes: a string the 2-byte count 0 (what a null string
// writes; an empty one writes 01 00 00), a list its 4-byte count, the method-7 record its two
// numbers, three values and four such strings. An object's form is the installed factory's, so it
// may take none.
constexpr uint32_t LeastWireSize(ValueForm form) {
  switch (form) {
    case ValueForm::kString:
      return 2;
    case ValueForm::kMethod7Record:
      return 2 * 4 + 3 * 8 + 4 * 2;
    case ValueForm::kU32List:
    case ValueForm::kHolderList:
    case ValueForm::kIdStringList:
      return 4;
    case ValueForm::kObject:
      return 0;
    default:
      return FixedWireSize(form);
  }
}
// The fewest bytes one element of a list of `form` takes (a u32; a u32 and an empty string; an
// object may take none). 0 for a form that is not a list.
constexpr uint32_t LeastListElementSize(ValueForm form) {
  switch (form) {
    case ValueForm::kU32List:
      return 4;
    case ValueForm::kIdStringList:
      return 4 + 2;
    default:
      return 0;
  }
}
// The bytes the result takes in the reply, right after the method word.
constexpr uint32_t ReturnWireSize(ReturnForm form) {
  return form == ReturnForm::kResult ? 4 : form == ReturnForm::kBool ? 1 : 0;
}

// The fewest bytes of a request body of `method` (the method word included) and of its reply
// body (the reply word included).
constexpr uint32_t LeastRequestSize(const Service30Method& method) {
  uint32_t size = 4;
  for (uint32_t i = 0; i < method.in_count; ++i) size += LeastWireSize(method.in[i]);
  return size;
}
constexpr uint32_t LeastReplySize(const Service30Method& method) {
  uint32_t size = 4 + ReturnWireSize(method.returns);
  for (uint32_t i = 0; i < method.out_count; ++i) size += LeastWireSize(method.out[i]);
  return size;
}

}  // namespace tavo::online::remote_calls
