// Function built-ins whose answer does not depend on game state: integer constants, truth
// values, fixed texts, the renderer core's fixed answers, and the handlers that only evaluate
// their argument or do nothing.

#include <vdk/guest/guest.h>

#include "render/core/core_api.h"
#include "script/builtins/arguments/reader.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_records.h"
#include "script/interpreter/interpreter_tables.h"
#include "script/queries/number_records.h"

namespace tavo::script::queries {

using builtins::ArgumentReader;
using Function = interpreter::FunctionFn;
using interpreter::ValueRef;

namespace {

// The type the integer constants and the integer arithmetic answer with.
constexpr uint32_t kIntegerResult = 7;

// Fills the value record at guest address result: word[0] first, then the type tag that says how
// to read it. Other words of the record keep what they held. The returned address is a convenience
// that the handlers below ignore, since they return a script node instead.
uint32_t Answer(uint32_t result, uint32_t word, uint32_t type) {
  const ValueRef value(result);
  value->word[0] = word;
  value->type = type;
  return result;
}

}  // namespace

inline constexpr vdk::guest::Entry<0x82257F50, Function> kFuncConstOne;
// A set groups the named entry with a second guest address, so one body stands for both: here
// 0x82257F50 and 0x82257FB8. The body enters and registers with the set, not with the single
// entry.
inline constexpr vdk::guest::EntrySet<kFuncConstOne, 0x82257FB8> kIntegerOnes;  // also FnIntegerOne
inline constexpr vdk::guest::Entry<0x82257F68, Function> kFuncConstZero;
inline constexpr vdk::guest::EntrySet<kFuncConstZero, 0x82257FA0> kIntegerZeros;  // FnIntegerZero
inline constexpr vdk::guest::Entry<0x82257F80, Function> kFnFixedIntegerA;
inline constexpr vdk::guest::Entry<0x82255B90, Function> kFuncFixedText;
inline constexpr vdk::guest::Entry<0x82256728, Function> kFuncAlwaysOne;
inline constexpr vdk::guest::Entry<0x82256778, Function> kFuncScratchText;
inline constexpr vdk::guest::Entry<0x822567C0, Function> kFuncFixedHundred;
inline constexpr vdk::guest::Entry<0x82256540, Function> kFnFalse;
inline constexpr vdk::guest::Entry<0x82256808, Function> kFnTrue;
inline constexpr vdk::guest::Entry<0x82259008, Function> kFnEvaluateFalse;
inline constexpr vdk::guest::Entry<0x82256820, Function> kFnTargetedEvaluateFalse;
inline constexpr vdk::guest::Entry<0x82258D98, Function> kFnIndexedSixty;
inline constexpr vdk::guest::Entry<0x82258DC0, Function> kFnIndexedZero;
inline constexpr vdk::guest::Entry<0x822576E8, Function> kFnNoOperation;

// Reads no argument, so it hands back first unchanged and the script goes on from the same node.
// Handlers that do read arguments return the reader's next node instead.
uint32_t IntegerOne(uint32_t /*owner*/, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kIntegerOnes);
  Answer(result, 1, kIntegerResult);
  return first;
}
VDK_GUEST_FUNCTION(kIntegerOnes, IntegerOne);

uint32_t IntegerZero(uint32_t /*owner*/, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kIntegerZeros);
  Answer(result, 0, kIntegerResult);
  return first;
}
VDK_GUEST_FUNCTION(kIntegerZeros, IntegerZero);

uint32_t FixedIntegerA(uint32_t /*owner*/, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFnFixedIntegerA);
  Answer(result, 97512, kIntegerResult);
  return first;
}
VDK_GUEST_FUNCTION(kFnFixedIntegerA, FixedIntegerA);

// Answers only when the node's own index is 241. For another index the result record is left as it
// was and no script error is raised.
uint32_t FixedText(uint32_t /*owner*/, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFuncFixedText);
  if (builtins::OwnIndex(first) == 241) Answer(result, kFixedText, interpreter::kTextValue);
  return first;
}
VDK_GUEST_FUNCTION(kFuncFixedText, FixedText);

uint32_t AlwaysOne(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFuncAlwaysOne);
  ArgumentReader args(owner, first);
  // The argument has to be read even though the answer is fixed: reading it moves the reader on,
  // and next() below depends on that.
  const uint32_t answer = render::core::kFixedAnswerOne(args.RawWord());
  Answer(result, answer, interpreter::kIntegerValue);
  return args.next();
}
VDK_GUEST_FUNCTION(kFuncAlwaysOne, AlwaysOne);

uint32_t ScratchText(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFuncScratchText);
  ArgumentReader args(owner, first);
  // The renderer's return value is dropped; the answer is the buffer's address. Each call hands
  // out the same address, so a script that keeps an earlier answer sees whatever the buffer holds
  // later.
  render::core::kFixedAnswerOneB(args.RawWord(), kScratchTextBuffer);
  Answer(result, kScratchTextBuffer, interpreter::kTextValue);
  return args.next();
}
VDK_GUEST_FUNCTION(kFuncScratchText, ScratchText);

// Passes owner and first on as plain words and evaluates no argument, hence the return of first.
uint32_t FixedHundred(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFuncFixedHundred);
  Answer(result, render::core::kFixedAnswerHundred(owner, first), interpreter::kIntegerValue);
  return first;
}
VDK_GUEST_FUNCTION(kFuncFixedHundred, FixedHundred);

// Same word as IntegerZero, but tagged kIntegerValue instead of kIntegerResult.
uint32_t False(uint32_t /*owner*/, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFnFalse);
  Answer(result, 0, interpreter::kIntegerValue);
  return first;
}
VDK_GUEST_FUNCTION(kFnFalse, False);

uint32_t True(uint32_t /*owner*/, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFnTrue);
  Answer(result, 1, interpreter::kIntegerValue);
  return first;
}
VDK_GUEST_FUNCTION(kFnTrue, True);

uint32_t EvaluateFalse(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFnEvaluateFalse);
  const uint32_t next = interpreter::kEvaluateScriptNode(owner, first, result);
  // Must follow the evaluation, which uses the same result record: in the other order the
  // argument's value would replace the 0.
  Answer(result, 0, interpreter::kIntegerValue);
  return next;
}
VDK_GUEST_FUNCTION(kFnEvaluateFalse, EvaluateFalse);

uint32_t TargetedEvaluateFalse(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFnTargetedEvaluateFalse);
  // The resolver writes through a guest address, so the target needs a slot on the guest stack
  // rather than a host variable.
  vdk::guest::StackLocal<vdk::be_u32> target;
  interpreter::kResolveBuiltinTarget(interpreter::kGetFunctionFlags(builtins::OwnIndex(first)),
                                     owner, target.address());
  // The target is only consumed; the argument is evaluated for its effects.
  ArgumentReader args(owner, first);
  // Takes one argument of whatever type, which moves next() past it.
  args.Any();
  Answer(result, 0, interpreter::kIntegerValue);
  return args.next();
}
VDK_GUEST_FUNCTION(kFnTargetedEvaluateFalse, TargetedEvaluateFalse);

// Index 441 gives 60; with another index the result record is not touched.
uint32_t IndexedSixty(uint32_t /*owner*/, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFnIndexedSixty);
  if (builtins::OwnIndex(first) == 441) Answer(result, 60, interpreter::kIntegerValue);
  return first;
}
VDK_GUEST_FUNCTION(kFnIndexedSixty, IndexedSixty);

// The 0 is written only for index 442. Otherwise the record keeps its earlier word and type, which
// need not be 0.
uint32_t IndexedZero(uint32_t /*owner*/, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFnIndexedZero);
  if (builtins::OwnIndex(first) == 442) Answer(result, 0, interpreter::kIntegerValue);
  return first;
}
VDK_GUEST_FUNCTION(kFnIndexedZero, IndexedZero);

// Leaves the result record alone, so a caller must not expect a fresh value there.
uint32_t NoOperation(uint32_t /*owner*/, uint32_t first, uint32_t /*result*/) {
  vdk::guest::Enter(kFnNoOperation);
  return first;
}
VDK_GUEST_FUNCTION(kFnNoOperation, NoOperation);

}  // namespace tavo::script::queries
