// The instruction handlers of the sound script interpreter and the lookups that map an operation
// code to one. Every handler lives at an address of our own, so that a handler table in guest
// memory (the console's, or ours until its address is known) can name it by a 32-bit word.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>
#include <vdkruntime/own_entries.h>

namespace tavo::sound::script {

struct SoundScriptCursor;

// An instruction handler: (cursor) -> none. It steps over its own instruction word and its
// operands; the executor aligns the read position to 4 afterwards. The second handler block
// (operator_entries_api.h) has the same signature.
using ScriptHandler = void(vdk::GuestPtr<SoundScriptCursor> cursor);
// A handler lookup: (operation code) -> the handler's address, 0 when the code has none.
using ScriptHandlerLookup = uint32_t(uint32_t code);

// The handlers of kSoundScriptHandlers, in own-entry order: X(name, index). The typed operations,
// then jumps, stack reservation, calls, raw words and string objects, then nested block calls,
// then the argument stack.
// clang-format off
#define TAVO_SOUND_SCRIPT_TYPED_OP_HANDLERS(X) \
  X(MoveBool, 0) X(MoveByte, 1) X(MoveWord16, 2) X(MoveInt, 3) X(MoveFloat, 4) X(MoveString, 5) \
  X(MoveId, 6) X(MoveHandle, 7) X(ClearHandle, 8) X(ConstInt, 9) X(ConstFloat, 10) \
  X(ConstId, 11) X(ConstBool, 12) X(AddByte, 13) X(AddInt, 14) X(AddFloat, 15) \
  X(AddAssignByte, 16) X(AddAssignInt, 17) X(AddAssignFloat, 18) X(SubAssignByte, 19) \
  X(SubAssignInt, 20) X(SubAssignFloat, 21) X(DivideByte, 22) X(DivideInt, 23) \
  X(DivideFloat, 24) X(EqualBool, 25) X(EqualByte, 26) X(EqualWord16, 27) X(EqualInt, 28) \
  X(EqualFloat, 29) X(EqualString, 30) X(IsNullHandle, 31) X(GreaterByte, 32) \
  X(GreaterWord16, 33) X(GreaterInt, 34) X(GreaterFloat, 35) X(GreaterString, 36) \
  X(GreaterOrEqualByte, 37) X(GreaterOrEqualWord16, 38) X(GreaterOrEqualInt, 39) \
  X(GreaterOrEqualFloat, 40) X(GreaterOrEqualString, 41) X(LessOrEqualByte, 42) \
  X(LessOrEqualWord16, 43) X(LessOrEqualInt, 44) X(LessOrEqualFloat, 45) \
  X(LessOrEqualString, 46) X(AndBool, 47) X(NotBool, 48) X(NotInt, 49) X(ConvertByteToBool, 50) \
  X(ConvertFloatToBool, 51) X(ConvertByteToInt, 52) X(ConvertByteToFloat, 53) \
  X(ConvertIntToFloat, 54) X(ConvertBoolToString, 55) X(ConvertByteToString, 56) \
  X(ConvertIntToString, 57) X(ConvertFloatToString, 58)
#define TAVO_SOUND_SCRIPT_FLOW_OP_HANDLERS(X) \
  X(Jump, 59) X(JumpIfFalse, 60) X(JumpIfTrue, 61) X(PushZeroBytes, 62) \
  X(PushZeroBytesImmediate, 63) X(CallHostByName, 64) X(SendSelfMessage, 65) X(CallBuiltin, 66) \
  X(MoveWord, 67) X(NewString, 68)
#define TAVO_SOUND_SCRIPT_BLOCK_CALL_HANDLERS(X) \
  X(CallBlock, 69) X(CallBlockIsolated, 70) X(Return, 71) X(NewStringForward, 72)
#define TAVO_SOUND_SCRIPT_STACK_OP_HANDLERS(X) \
  X(PushBool, 73) X(PushByte, 74) X(PushWord16, 75) X(PushFloat, 76) X(PushHandle, 77) \
  X(PushInt, 78) X(PushWordRef, 79) X(PushId, 80) X(PushIdImmediate, 81) X(PushRef, 82) \
  X(PushEntryByName, 83) X(PopBytes, 84) X(PopBytesImmediate, 85) X(SetArgBase, 86) \
  X(SetArgBaseImmediate, 87)
#define TAVO_SOUND_SCRIPT_HANDLERS(X) \
  TAVO_SOUND_SCRIPT_TYPED_OP_HANDLERS(X) \
  TAVO_SOUND_SCRIPT_FLOW_OP_HANDLERS(X) \
  TAVO_SOUND_SCRIPT_BLOCK_CALL_HANDLERS(X) \
  TAVO_SOUND_SCRIPT_STACK_OP_HANDLERS(X)
// clang-format on
// Past the handlers in the same block: the two lookups and the empty routine.
inline constexpr uint32_t kDefaultHandlerLookupIndex = 88;
inline constexpr uint32_t kExtendedHandlerLookupIndex = 89;
inline constexpr uint32_t kSoundNoOpDIndex = 90;
inline constexpr uint32_t kScriptHandlersUsed = 91;
static_assert(kScriptHandlersUsed <= vdk::own::kSoundScriptHandlers.count);

template <uint32_t kIndex>
using ScriptHandlerEntry =
    vdk::guest::Entry<vdk::own::kSoundScriptHandlers.Address(kIndex), ScriptHandler>;

// kScriptOpMoveBool ... and ScriptOpMoveBool(cursor) ... for every handler of the lists above.
#define TAVO_SOUND_SCRIPT_DECLARE_HANDLER(name, index)        \
  inline constexpr ScriptHandlerEntry<index> kScriptOp##name; \
  void ScriptOp##name(vdk::GuestPtr<SoundScriptCursor> cursor);
TAVO_SOUND_SCRIPT_HANDLERS(TAVO_SOUND_SCRIPT_DECLARE_HANDLER)
#undef TAVO_SOUND_SCRIPT_DECLARE_HANDLER
// also: ScriptOpAndBoolB (its twin among the operator handlers) is kScriptOpAndBool;
// ScriptOpCallBuiltinB (the same call with another text for the empty error hook) is
// kScriptOpCallBuiltin.

// The lookup a new instance starts with: the handler-table entry at the low 16 bits of the code;
// 0 (no handler: the run ends) for an index at or past the table's length.
inline constexpr vdk::guest::Entry<
    vdk::own::kSoundScriptHandlers.Address(kDefaultHandlerLookupIndex), ScriptHandlerLookup>
    kDefaultHandlerLookup;
// Code 101 gives kScriptOpNewStringForward, every other code DefaultHandlerLookup's answer.
inline constexpr vdk::guest::Entry<
    vdk::own::kSoundScriptHandlers.Address(kExtendedHandlerLookupIndex), ScriptHandlerLookup>
    kExtendedHandlerLookup;
// An empty routine reached only through a function pointer (not a handler: it would not move
// the read position).
inline constexpr vdk::guest::Entry<vdk::own::kSoundScriptHandlers.Address(kSoundNoOpDIndex), void()>
    kSoundNoOpD;
inline constexpr uint32_t kNewStringForwardCode = 101;

uint32_t DefaultHandlerLookup(uint32_t code);
uint32_t ExtendedHandlerLookup(uint32_t code);
void SoundNoOpD();

// The handler table the lookup reads: address of its first 32-bit entry and its entry count.
struct ScriptHandlerTableView {
  uint32_t address;
  uint32_t count;
};
// The console's table while its address is known, otherwise our own (kOwnHandlerTable).
ScriptHandlerTableView ScriptHandlerTable();
// Our own table: entry code = the handler's address (0 clears it); codes at or past its length
// are ignored. Used by start-up code that knows the numbering, and by the tests.
void SetScriptHandler(uint32_t code, uint32_t handler);
// Every entry of our own table 0.
void ClearScriptHandlers();

}  // namespace tavo::sound::script
