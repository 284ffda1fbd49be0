// Integer built-ins: a number made an integer or a random integer between two numbers, the
// two-operand integer arithmetic and logic, the complement, single-bit masks and the look-up of
// a value by id in a linked list.

#include <vdk/guest/guest.h>
#include <vdk/guest/trap.h>
#include <vdk/ppc/integer.h>
#include <vdkruntime/guest_memory.h>
#include <vdkruntime/trap.h>

#include "resource/shared/shared_api.h"
#include "script/builtins/arguments/reader.h"
#include "script/interpreter/interpreter_records.h"
#include "script/interpreter/interpreter_tables.h"
#include "script/queries/number_records.h"

namespace tavo::script::queries {

using builtins::ArgumentReader;
using Function = interpreter::FunctionFn;
using interpreter::ValueRef;

namespace {

constexpr uint32_t kIntegerResult = 7;
constexpr uint32_t kFlagSetResult = 44;

// The most items a list look-up visits: a list whose links loop ends there.
constexpr uint32_t kMaxListItems = 1u << 16;

// A word at an address a script gave: 0 where guest memory holds none.
uint32_t ScriptWordAt(uint32_t address) {
  if (!vdk::memory::IsGuestRangeCommitted(vdk::guest::Base(), address, 4)) return 0;
  return vdk::guest::At<vdk::be_u32>(address);
}

void Store(uint32_t result, uint32_t word, uint32_t type) {
  const ValueRef value(result);
  value->word[0] = word;
  value->type = type;
}

}  // namespace

inline constexpr vdk::guest::Entry<0x822575D0, Function> kFuncIntegerOrRandom;
inline constexpr vdk::guest::Entry<0x82256878, Function> kFnIntegerArithmetic;
inline constexpr vdk::guest::Entry<0x822569C8, Function> kFnBitwiseNot;
inline constexpr vdk::guest::Entry<0x82255528, Function> kFnBitMask;
inline constexpr vdk::guest::Entry<0x822554A0, Function> kFnFindListItemById;

uint32_t IntegerOrRandom(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFuncIntegerOrRandom);
  ArgumentReader args(owner, first);
  int32_t a = args.Integer();
  if (args.own_index() == 23) {
    const int32_t b = args.Integer();
    a = resource::shared::kRandomInt(0, a, b);
  }
  Store(result, static_cast<uint32_t>(a), interpreter::kIntegerValue);
  return args.next();
}
VDK_GUEST_FUNCTION(kFuncIntegerOrRandom, IntegerOrRandom);

uint32_t IntegerArithmetic(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFnIntegerArithmetic);
  ArgumentReader args(owner, first);
  const uint32_t index = args.own_index();
  const uint32_t a = args.RawWord();
  if (index == 375) {
    Store(result, ScriptWordAt(a), kIntegerResult);
    return args.next();
  }
  const uint32_t b = args.RawWord();
  uint32_t answer = 0;
  switch (index) {
    case 367:
      answer = a ^ b;
      break;
    case 368:
      answer = a & b;
      break;
    case 369:
      answer = a | b;
      break;
    case 371:
      // The divide answers 0 for a zero divisor; the guarded trap behind it only logs.
      if (b == 0) vdk::guest::Trap(vdk::trap::kRegisterForm);
      answer = vdk::ppc::DivideWordUnsigned(a, b);
      break;
    case 372:
      answer = a * b;
      break;
    case 373:
      answer = a + b;
      break;
    case 374:
      answer = a - b;
      break;
    default:
      answer = 0;
      break;
  }
  Store(result, answer, kIntegerResult);
  return args.next();
}
VDK_GUEST_FUNCTION(kFnIntegerArithmetic, IntegerArithmetic);

uint32_t BitwiseNot(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFnBitwiseNot);
  ArgumentReader args(owner, first);
  Store(result, ~args.RawWord(), kIntegerResult);
  return args.next();
}
VDK_GUEST_FUNCTION(kFnBitwiseNot, BitwiseNot);

uint32_t BitMask(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFnBitMask);
  ArgumentReader args(owner, first);
  const uint32_t n = args.RawWord();
  Store(result, (n & 32) != 0 ? 0u : 1u << (n & 31), kFlagSetResult);
  return args.next();
}
VDK_GUEST_FUNCTION(kFnBitMask, BitMask);

uint32_t FindListItemById(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFnFindListItemById);
  ArgumentReader args(owner, first);
  const uint32_t holder = args.RawWord();
  const uint32_t id = args.RawWord();
  uint32_t answer = 0;
  // The holder and the links come from script data: a word outside guest memory ends the walk.
  uint32_t item = holder == 0 ? 0 : ScriptWordAt(holder);
  for (uint32_t visited = 0; item != 0 && visited < kMaxListItems; ++visited) {
    if (!vdk::memory::IsGuestRangeCommitted(vdk::guest::Base(), item, sizeof(IdListItem))) break;
    const vdk::GuestPtr<IdListItem> record(item);
    if (record->id == id) {
      answer = record->value;
      break;
    }
    item = record->next;
  }
  Store(result, answer, kFlagSetResult);
  return args.next();
}
VDK_GUEST_FUNCTION(kFnFindListItemById, FindListItemById);

}  // namespace tavo::script::queries
