// The script built-ins' vector and position family: the entries other subsystems call.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::script::vectors {

// Reads the field (a field id of the object kind's accessors) of the owner into the value: 1 when
// it was read, 0 when the field cannot be read. Also ReadObjectField.
inline constexpr vdk::guest::Entry<0x8226D920,
                                   uint32_t(uint32_t field, uint32_t owner, uint32_t value)>
    kReadValueOfKind;
// Stores the value into the field of the owner: 1 when it was stored, 0 on failure. Also
// WriteObjectField.
inline constexpr vdk::guest::Entry<0x8226D828,
                                   uint32_t(uint32_t field, uint32_t owner, uint32_t value)>
    kWriteValueOfKind;
// The address of the argument signature of action index (the text at +8 of its 20-byte entry of
// the action table). Also GetActionSignature.
inline constexpr vdk::guest::Entry<0x8226DA28, uint32_t(uint32_t index)> kGetExternalCallSignature;

// ---- Interpreter table services (no index past its table: a handler or flag of 0, a signature
// address of 0). Also TableAHandler, TableACount, ConditionCount, TableBHandler, TableBCount,
// ActionCount, ActionStartHandler, ActionStepHandler.
inline constexpr vdk::guest::Entry<0x8226D9C8, uint32_t(uint32_t index)> kGetConditionFlags;
inline constexpr vdk::guest::Entry<0x8226D9E0, uint32_t(uint32_t index)> kGetConditionHandler;
inline constexpr vdk::guest::Entry<0x8226D9F8, uint32_t()> kGetConditionCount;
inline constexpr vdk::guest::Entry<0x8226D9A8, uint32_t(uint32_t index)> kGetOperatorHandlerA;
inline constexpr vdk::guest::Entry<0x8226D9C0, uint32_t()> kGetOperatorCountA;
inline constexpr vdk::guest::Entry<0x8226DA08, uint32_t(uint32_t index)> kGetOperatorHandlerB;
inline constexpr vdk::guest::Entry<0x8226DA00, uint32_t()> kGetPlainFunctionCount;
inline constexpr vdk::guest::Entry<0x8226DA48, uint32_t(uint32_t index)> kGetStatementHandler;
inline constexpr vdk::guest::Entry<0x8226DA68, uint32_t(uint32_t index)> kGetExternalCallAddress;
inline constexpr vdk::guest::Entry<0x8226DA20, uint32_t()> kGetExternalCallCount;

// ---- Value conversions in place (a ScriptValue's address): to a float (an integer converted),
// to an integer (a float truncated toward zero, saturating; NaN gives INT32_MIN), to an integer
// through the interpreter's clamped rule. Also TruncateValueToInteger, ClampValueToIntegerStub.
inline constexpr vdk::guest::Entry<0x8226D7E0, void(uint32_t value)> kConvertToFloat;
inline constexpr vdk::guest::Entry<0x8226D8D0, void(uint32_t value)> kConvertToInteger;
inline constexpr vdk::guest::Entry<0x8226D818, void(uint32_t value)> kConvertToIntegerClamped;

// ---- Slot kinds and variable types
// The value type variable type t yields (0 past the table).
inline constexpr vdk::guest::Entry<0x82268A20, uint32_t(uint32_t type)> kGetVariableValueType;
inline constexpr vdk::guest::Entry<0x82268A48, uint32_t()> kGetSlotKind0;
// The 16-bit code of slot kind k (low byte; 0 past the four codes).
inline constexpr vdk::guest::Entry<0x82268A50, uint32_t(uint32_t kind)> kGetSlotKindCode;
inline constexpr vdk::guest::Entry<0x82268A68, uint32_t()> kGetSlotKind4;
// The ordering of two candidate entries by their float keys (+12): -1, 0 or 1, NaN keys last.
inline constexpr vdk::guest::Entry<0x8226B590, int32_t(uint32_t a, uint32_t b)>
    kCompareCandidateKeys;

// Functions the image reaches without a known entry, as plain calls.
// The word of the slot type table (0x8283C42C) for the index's low byte; 0 past its five words.
uint32_t GetSlotKindWord(uint32_t index);
// The slot type index the interpreter initialises value slots with: 2.
uint32_t GetDefaultSlotKind();
uint32_t GetKindThree();
uint32_t GetWordAt36(uint32_t record);
// The word +0, +48 or +56 of the record that the record's word +4 addresses.
uint32_t GetLinkedWord0(uint32_t record);
uint32_t GetLinkedWord48(uint32_t record);
uint32_t GetLinkedWord56(uint32_t record);
// A handler that consumes nothing: answers the node it is given.
uint32_t ReturnSecondArgument(uint32_t first, uint32_t second);

// The steps run on an object motion context (script/typed_values/object_motion_context_records.h),
// in this order; the two linked steps only for an object whose current block links a node. Also
// ObjectContextStep1 to ObjectContextStep4, LinkedContextStep1 and LinkedContextStep2.
inline constexpr vdk::guest::Entry<0x82269580, void(uint32_t context)> kBlendContextPoints;
inline constexpr vdk::guest::Entry<0x82269860, void(uint32_t context)> kComputeAimPoint;
inline constexpr vdk::guest::Entry<0x8226AF80, void(uint32_t context)> kComputeAlternateSpot;
inline constexpr vdk::guest::Entry<0x8226A208, void(uint32_t context)> kUpdateContextSpot;
inline constexpr vdk::guest::Entry<0x8226CF70, void(uint32_t context)> kMarkReachableSpot;
inline constexpr vdk::guest::Entry<0x8226D000, void(uint32_t context)> kMoveToMarkedSpot;
inline constexpr auto kObjectContextStep1 = kBlendContextPoints;
inline constexpr auto kObjectContextStep2 = kComputeAimPoint;
inline constexpr auto kObjectContextStep3 = kComputeAlternateSpot;
inline constexpr auto kObjectContextStep4 = kUpdateContextSpot;
inline constexpr auto kLinkedContextStep1 = kMarkReachableSpot;
inline constexpr auto kLinkedContextStep2 = kMoveToMarkedSpot;

}  // namespace tavo::script::vectors
