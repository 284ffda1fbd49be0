// The script built-ins of view motion, object state and script control: the entries other
// subsystems call.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::script::view_control {

// ---- Parameter slots of the running multi-frame action: slot k (0 to 7) of the current
// suspension entry of the owner's running instance. A slot past 7, or a current entry past the
// table's capacity, reads 0 and writes nothing.

// Stores the 32-bit value into word 0 of the slot. Also SetActionIntParameter.
inline constexpr vdk::guest::Entry<0x8227BB30, void(uint32_t slot, uint32_t owner, uint32_t value)>
    kSetLatentSlotLong;
// The same for an object (one body with the above). Also SetActionWordParameter.
inline constexpr vdk::guest::Entry<0x8227BBD0, void(uint32_t slot, uint32_t owner, uint32_t value)>
    kSetLatentSlotObject;
// Stores the float, rounded to single precision, into word 0. Also SetActionFloatParameter.
inline constexpr vdk::guest::Entry<0x8227B9F0, void(uint32_t slot, uint32_t owner, float value)>
    kSetLatentSlotFloat;
// Copies the three words at the address into the slot. Also SetActionVectorParameter.
inline constexpr vdk::guest::Entry<0x8227BC70, void(uint32_t slot, uint32_t owner, uint32_t words)>
    kSetLatentSlotVector;

uint32_t GetLatentSlotLong(uint32_t slot, uint32_t owner);
// The same word, for object slots.
inline uint32_t GetLatentSlotObject(uint32_t slot, uint32_t owner) {
  return GetLatentSlotLong(slot, owner);
}
float GetLatentSlotFloat(uint32_t slot, uint32_t owner);
// The slot's guest address (vectors are passed by address), or 0.
uint32_t GetLatentSlotAddress(uint32_t slot, uint32_t owner);

// Update statuses of latent command handlers.
inline constexpr uint32_t kLatentRunning = 1;
inline constexpr uint32_t kLatentComplete = 4;

// ---- Node skips of the control-flow procedures (caches in the node's +4).
// The node after the loop closing the while loop at the node (or the end of the block).
uint32_t SkipToMatchingEndWhile(uint32_t node);

// ---- Control-flow procedures and conditions the image reaches by table slots of its own (the
// procedure and condition tables' handler contracts).
uint32_t ProcIf(uint32_t owner, uint32_t first, uint32_t result);
uint32_t ProcBlockUnlessFlagA(uint32_t owner, uint32_t first, uint32_t result);
uint32_t ProcBlockUnlessFlagB(uint32_t owner, uint32_t first, uint32_t result);
uint32_t ProcSkipBlock(uint32_t owner, uint32_t first, uint32_t result);
uint32_t ProcWhile(uint32_t owner, uint32_t first, uint32_t result);
uint32_t ProcEndWhile(uint32_t owner, uint32_t first, uint32_t result);
uint32_t CondLogic(uint32_t owner, uint32_t first, uint32_t truth_word);
uint32_t CondCompare(uint32_t owner, uint32_t first, uint32_t truth_word);
uint32_t CondIsSet(uint32_t owner, uint32_t first, uint32_t truth_word);
uint32_t CondConstant(uint32_t owner, uint32_t first, uint32_t truth_word);
uint32_t CondIsNonzero(uint32_t owner, uint32_t first, uint32_t truth_word);
uint32_t CondSameWord(uint32_t owner, uint32_t first, uint32_t truth_word);
uint32_t CondTrue(uint32_t owner, uint32_t first, uint32_t truth_word);
uint32_t CondTimeElapsed(uint32_t owner, uint32_t first, uint32_t truth_word);

// ---- Typed empty values, field-accessor tables and word readers. An index past its table
// answers 0.

// The empty value of a type into the result (word 0 = 0, or -1 for a localized text id, type 36);
// words 1 and 2 stay; answers the first argument node.
uint32_t NullValue(uint32_t first, uint32_t result, uint32_t type);
// The family's members under the function contract (owner, first argument node, result): types
// 10, 11, 24, 25, 30, 33, 36, 38, 39, 44, 45 and 46.
template <uint32_t kType>
uint32_t FuncNullValue(uint32_t, uint32_t first, uint32_t result) {
  return NullValue(first, result, kType);
}
uint32_t GetAccessorCount();
uint32_t GetAccessorKind(uint32_t index);
uint32_t GetAccessorReadHandler(uint32_t index);
uint32_t GetAccessorWriteHandler(uint32_t index);
uint32_t GetKindPostReadConversion(uint32_t kind);
uint32_t GetKindPreWriteConversion(uint32_t kind);
uint32_t GetAccessorKindWord(uint32_t index);
// The word at +offset of the record (+0, +8 ...), and the word at +offset of the record its +4
// addresses (+36, +44).
uint32_t GetWordAt(uint32_t record, uint32_t offset);
uint32_t GetLinkedWord(uint32_t record, uint32_t offset);
// The owner's game object (+4) and global transform (+36), for latent command handlers.
inline uint32_t OwnerObjectAccessor(uint32_t owner) {
  return GetWordAt(owner, 4);
}
inline uint32_t OwnerTransformAccessor(uint32_t owner) {
  return GetWordAt(owner, 36);
}
// 1 when element n (268-byte elements) of the list the record leads to is its current one.
uint32_t IsCurrentListElement(uint32_t record, uint32_t n);

// ---- View motion services the vector family's follow controllers call (by address).
// The first and second axis of the node's global transform into three floats at out (the first
// recomputes the transform from the scene tree first).
inline constexpr vdk::guest::Entry<0x82281650, void(uint32_t out, uint32_t node)> kGetNodeAxisX;
inline constexpr vdk::guest::Entry<0x82281640, void(uint32_t out, uint32_t node)> kGetNodeAxisY;
// Rotates the three floats at vector in place about the axis by the angle (the second argument
// is not read). Not the camera library's routine of the same name (0x821BC668).
inline constexpr vdk::guest::Entry<0x82281C28, void(uint32_t vector, uint32_t unused, uint32_t axis,
                                                    float angle)>
    kRotateAboutAxis;
inline constexpr auto kRotateVectorAboutAxis = kRotateAboutAxis;
// The point's screen position through the render view's camera.
inline constexpr vdk::guest::Entry<0x8227AC50, uint32_t(uint32_t out, uint32_t point, uint32_t view)>
    kProjectPointToView;
// Bit 0 of the word +4 of the record +328 of the node's object's motion record; 0 without one.
inline constexpr vdk::guest::Entry<0x82281438, uint32_t(uint32_t node)> kTestObjectMotionBit;
inline constexpr vdk::guest::Entry<0x82281428, uint32_t(uint32_t word)> kToBoolean;
// Traces the segment from start to end for the node to ignore with the trace mode.
inline constexpr vdk::guest::Entry<0x82281478, void(uint32_t ignored, uint32_t start, uint32_t end,
                                                    uint32_t mode)>
    kTraceSegmentFrom;
// Writes a float (ids 0x23D to 0x24E) or vector (0x23B, 0x23C) state property of the state
// record's blocks: mode 1 the saved block alone (its copy taken first), else all three; op 1
// stores the value.
inline constexpr vdk::guest::Entry<0x82271838, void(uint32_t record, uint32_t id, uint32_t mode,
                                                    uint32_t op, float value)>
    kSetStateFloatProperty;
inline constexpr vdk::guest::Entry<0x822717D0, void(uint32_t record, uint32_t id, uint32_t mode,
                                                    uint32_t op, uint32_t vector)>
    kSetStateVectorProperty;
// Zeroes the record's focus and timing words (+540, +552 to +600).
inline constexpr vdk::guest::Entry<0x82271BD0, void(uint32_t record)> kResetFollowControllerState;

// ---- Object, contact, input and relation conditions and the object query functions (condition
// and function contracts; those bound by table slot sit at the slots of their indices).
uint32_t CondFlagsRecordBit(uint32_t owner, uint32_t first, uint32_t truth_word);
uint32_t CondAreaFlag(uint32_t owner, uint32_t first, uint32_t truth_word);
uint32_t CondFlagByteBit1(uint32_t owner, uint32_t first, uint32_t truth_word);
uint32_t CondFlagByteBit7(uint32_t owner, uint32_t first, uint32_t truth_word);
uint32_t CondSubRecordFlag(uint32_t owner, uint32_t first, uint32_t truth_word);
uint32_t CondFlagSetBit(uint32_t owner, uint32_t first, uint32_t truth_word);
uint32_t CondMaskTest(uint32_t owner, uint32_t first, uint32_t truth_word);
uint32_t CondIdentifierIs(uint32_t owner, uint32_t first, uint32_t truth_word);
uint32_t CondInCurrentArea(uint32_t owner, uint32_t first, uint32_t truth_word);
// 1 when the element is set (neither 0 nor the unset pattern), has a material (neither -1 nor 0)
// and every bit of the mask is set in the material's flags.
uint32_t HasMaterialFlags(uint32_t element, uint16_t mask);
// The same for the element at +80 of the owner's contact record; 0 without a contact record.
uint32_t ContactHasMaterialFlags(uint32_t owner, uint16_t mask);
uint32_t CondContactFlags(uint32_t owner, uint32_t first, uint32_t truth_word);
uint32_t CondContactMaterialA(uint32_t owner, uint32_t first, uint32_t truth_word);
uint32_t CondContactMaterialB(uint32_t owner, uint32_t first, uint32_t truth_word);
uint32_t CondStandsOnObject(uint32_t owner, uint32_t first, uint32_t truth_word);
uint32_t CondHasClearLine(uint32_t owner, uint32_t first, uint32_t truth_word);
uint32_t CondWithinRadius(uint32_t owner, uint32_t first, uint32_t truth_word);
uint32_t CondVectorBelowLimit(uint32_t owner, uint32_t first, uint32_t truth_word);
uint32_t CondIsAttachedTo(uint32_t owner, uint32_t first, uint32_t truth_word);
uint32_t CondChannelFlagStore(uint32_t owner, uint32_t first, uint32_t truth_word);
uint32_t CondControlState(uint32_t owner, uint32_t first, uint32_t truth_word);
uint32_t CondAnyControllerActive(uint32_t owner, uint32_t first, uint32_t truth_word);
uint32_t CondControllerSlotEnabled(uint32_t owner, uint32_t first, uint32_t truth_word);
uint32_t CondEngineByte(uint32_t owner, uint32_t first, uint32_t truth_word);
uint32_t CondFrontEndByte(uint32_t owner, uint32_t first, uint32_t truth_word);
uint32_t CondFrontEndByteClear(uint32_t owner, uint32_t first, uint32_t truth_word);
uint32_t CondSceneByte(uint32_t owner, uint32_t first, uint32_t truth_word);
uint32_t CondNamedEntryPresent(uint32_t owner, uint32_t first, uint32_t truth_word);
uint32_t CondNamedRecordTest(uint32_t owner, uint32_t first, uint32_t truth_word);
uint32_t CondEvaluateOnly(uint32_t owner, uint32_t first, uint32_t truth_word);
uint32_t CondAnimation(uint32_t owner, uint32_t first, uint32_t truth_word);
uint32_t CondAnimationRecordFlag(uint32_t owner, uint32_t first, uint32_t truth_word);
uint32_t CondOwnerMisc(uint32_t owner, uint32_t first, uint32_t truth_word);
uint32_t FuncGetSelfObject(uint32_t owner, uint32_t first, uint32_t result);
uint32_t FuncGetDistinguishedObject(uint32_t owner, uint32_t first, uint32_t result);
uint32_t FuncGetViewSlotObject(uint32_t owner, uint32_t first, uint32_t result);
uint32_t FuncGetObjectRenderFlag(uint32_t owner, uint32_t first, uint32_t result);
uint32_t FuncGetStateByteA(uint32_t owner, uint32_t first, uint32_t result);
uint32_t FuncStateByteB(uint32_t owner, uint32_t first, uint32_t result);
uint32_t FuncGetLinkedVector(uint32_t owner, uint32_t first, uint32_t result);

}  // namespace tavo::script::view_control
