// The script built-ins of view motion, object state and script control: the entries other
// subsystems call.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdkruntime/own_entries.h>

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
// Traces the segment from start along the vector (three floats each) for the owner record to
// ignore with the trace mode; the results are left in the trace globals.
inline constexpr vdk::guest::Entry<0x82281478, void(uint32_t ignored, uint32_t start,
                                                    uint32_t vector, uint32_t mode)>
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
uint32_t CondObjectPair(uint32_t owner, uint32_t first, uint32_t truth_word);
uint32_t CondTargetRecordFlag(uint32_t owner, uint32_t first, uint32_t truth_word);
uint32_t FuncGetSelfObject(uint32_t owner, uint32_t first, uint32_t result);
uint32_t FuncGetDistinguishedObject(uint32_t owner, uint32_t first, uint32_t result);
uint32_t FuncGetViewSlotObject(uint32_t owner, uint32_t first, uint32_t result);
uint32_t FuncGetObjectRenderFlag(uint32_t owner, uint32_t first, uint32_t result);
uint32_t FuncGetStateByteA(uint32_t owner, uint32_t first, uint32_t result);
uint32_t FuncStateByteB(uint32_t owner, uint32_t first, uint32_t result);
uint32_t FuncGetLinkedVector(uint32_t owner, uint32_t first, uint32_t result);
// ---- Latent movement, wait and animation commands. Start handlers take the interpreter's
// action start contract (owner, first argument node, command number, result) and answer the node
// after their arguments; update handlers (owner, command number) answer kLatentRunning or
// kLatentComplete. The command number they act on is the word 8 bytes before the first argument
// node.

// One frame's movement of the point current towards target, written over target (vectors are
// three floats at guest addresses): the distance from start to target over the duration, shaped
// by the ramp and times the frame step. A current point at the target stays there.
void StepTowardsTarget(uint32_t owner, uint32_t start, uint32_t target, uint32_t current,
                       int32_t total, int32_t ramp);
// One frame's turn of the point current about center and the unit axis into out: the angle over
// the duration, shaped by the ramp and times the frame step.
void StepAboutCenter(uint32_t owner, uint32_t out, uint32_t center, uint32_t axis, uint32_t current,
                     float angle, int32_t total, int32_t ramp);

// Commands 5 to 12: store the points, the angle, the duration, the ramp and the start time in the
// slots, place the owner at the first point and aim it; the scripted-motion flag stays set while
// one runs.
uint32_t StartMovementCommand(uint32_t owner, uint32_t first, uint32_t index, uint32_t result);
uint32_t UpdateMoveLookAtPoint(uint32_t owner, uint32_t index);
uint32_t UpdateMoveKeepHeading(uint32_t owner, uint32_t index);
uint32_t UpdateHoldPose(uint32_t owner, uint32_t index);
uint32_t UpdateTurnToPoint(uint32_t owner, uint32_t index);
uint32_t UpdateOrbitAboutZ(uint32_t owner, uint32_t index);
uint32_t UpdateOrbitAboutX(uint32_t owner, uint32_t index);
uint32_t UpdateTurnAboutZ(uint32_t owner, uint32_t index);
uint32_t UpdateTurnAboutX(uint32_t owner, uint32_t index);
// The scripted-motion flag: bit 0x8000 of the owner's descriptor behaviour flags.
inline constexpr uint32_t kScriptedMotionFlag = 0x8000;

// A wait of slot 0 clock units from the start; an animation started by commands 1 and 2 and
// watched to its end; waits for the owner's animation to end or raise its flag.
uint32_t StartWaitCommand(uint32_t owner, uint32_t first, uint32_t index, uint32_t result);
uint32_t UpdateWaitCommand(uint32_t owner, uint32_t index);
uint32_t StartAnimationCommand(uint32_t owner, uint32_t first, uint32_t index, uint32_t result);
uint32_t UpdateAnimationCommand(uint32_t owner, uint32_t index);
uint32_t UpdateWaitAnimationEnd(uint32_t owner, uint32_t index);
uint32_t UpdateWaitAnimationFlag(uint32_t owner, uint32_t index);

// ---- Instance slots and the jump-range check (procedure and condition contracts). The instance
// built-ins key the scene's instance slots on the owner; procedure indexes 235 (one id) and 236
// (every id of the owner) release.
uint32_t ProcStartInstance(uint32_t owner, uint32_t first, uint32_t result);
uint32_t ProcStartInstanceFromLists(uint32_t owner, uint32_t first, uint32_t result);
uint32_t ProcSpawnInstance(uint32_t owner, uint32_t first, uint32_t result);
uint32_t ProcSpawnInstanceFromLists(uint32_t owner, uint32_t first, uint32_t result);
uint32_t ProcReleaseInstances(uint32_t owner, uint32_t first, uint32_t result);
uint32_t CondInstanceDone(uint32_t owner, uint32_t first, uint32_t truth_word);
uint32_t ProcSetStateRecordByte596(uint32_t owner, uint32_t first, uint32_t result);
// The record's object (its word +4), for the tables that hold a record accessor.
inline uint32_t GetRecordObject(uint32_t record) {
  return GetWordAt(record, 4);
}
// Checks a relative statement count against the block and the running script around it.
uint32_t ProcCheckJumpRange(uint32_t owner, uint32_t first, uint32_t result);

// ---- Follower placement (procedure contract; no arguments). The route follower chooses the
// point of its route where it should stand and stores it as its fixed position; the pose
// procedure places and orients the owner's node there.
uint32_t ProcFollowRoute(uint32_t owner, uint32_t first, uint32_t result);
uint32_t ProcApplyFollowerPose(uint32_t owner, uint32_t first, uint32_t result);
// ---- Sound built-ins. The event, volume and entry-name functions and the event condition are
// bound by table slot; the others are reached by no slot of their own.
uint32_t FuncSoundEvent(uint32_t owner, uint32_t first, uint32_t result);
uint32_t FuncGetSoundVolume(uint32_t owner, uint32_t first, uint32_t result);
uint32_t FuncIsSoundPlaying(uint32_t owner, uint32_t first, uint32_t result);
uint32_t FuncLastSoundStartResult(uint32_t owner, uint32_t first, uint32_t result);
uint32_t FuncSoundEntryName(uint32_t owner, uint32_t first, uint32_t result);
uint32_t CondSoundEngineFlag(uint32_t owner, uint32_t first, uint32_t truth_word);
uint32_t CondSoundEventPlaying(uint32_t owner, uint32_t first, uint32_t truth_word);

// ---- Controller-slot and clock variables: readers (ignored, result) and writers (ignored,
// source) of the current controller slot's settings and of the local date and time; each
// answers 1 (handled), RejectVariableAccess 0.
uint32_t ReadPadSlotVector(uint32_t, uint32_t result);
uint32_t WritePadSlotVector(uint32_t, uint32_t source);
uint32_t ReadPadSlotShortA(uint32_t, uint32_t result);
uint32_t WritePadSlotShortA(uint32_t, uint32_t source);
uint32_t ReadPadSlotShortB(uint32_t, uint32_t result);
uint32_t WritePadSlotShortB(uint32_t, uint32_t source);
uint32_t ReadPadSlotFloatA(uint32_t, uint32_t result);
uint32_t WritePadSlotFloatA(uint32_t, uint32_t source);
uint32_t ReadPadSlotFloatB(uint32_t, uint32_t result);
uint32_t WritePadSlotFloatB(uint32_t, uint32_t source);
uint32_t ReadPadSlotFloatC(uint32_t, uint32_t result);
uint32_t WritePadSlotFloatC(uint32_t, uint32_t source);
uint32_t ReadPadSlotWordD(uint32_t, uint32_t result);
uint32_t WritePadSlotWordD(uint32_t, uint32_t source);
// (12 x year + month) x 31 + day, and the milliseconds since midnight.
int32_t LocalDateNumber(uint32_t year, uint32_t month, uint32_t day);
int32_t TimeOfDayNumber(uint32_t hour, uint32_t minute, uint32_t second, uint32_t millisecond);
uint32_t ReadLocalDateNumber(uint32_t, uint32_t result);
uint32_t ReadLocalTimeOfDay(uint32_t, uint32_t result);
uint32_t AcceptAndIgnoreWrite(uint32_t, uint32_t source);
uint32_t RejectVariableAccess(uint32_t, uint32_t value);

// ---- Owner property handlers: readers (owner, result) and writers (owner, source) answer 1.
uint32_t ReadOwnerPosition(uint32_t owner, uint32_t result);
uint32_t ReadOwnerThirdAxis(uint32_t owner, uint32_t result);
uint32_t ReadOwnerFacing(uint32_t owner, uint32_t result);
uint32_t ReadOwnerVelocity(uint32_t owner, uint32_t result);
uint32_t ReadOwnerSpeed(uint32_t owner, uint32_t result);
// The velocity's three words into out (the image's zero three times without a motion record).
void GetOwnerVelocity(uint32_t out, uint32_t owner);
uint32_t ReadAnimFloatA(uint32_t owner, uint32_t result);
uint32_t WriteAnimFloatA(uint32_t owner, uint32_t source);
uint32_t ReadAnimFloatB(uint32_t owner, uint32_t result);
uint32_t WriteAnimFloatB(uint32_t owner, uint32_t source);
float GetAnimFloatA(uint32_t owner);
void SetAnimFloatA(uint32_t owner, float value);
float GetAnimFloatB(uint32_t owner);
void SetAnimFloatB(uint32_t owner, float value);
uint32_t ReadFirstStateValue(uint32_t owner, uint32_t result);
uint32_t ReadSecondStateValue(uint32_t owner, uint32_t result);

// ---- Effect parameters and the overlay flag.
// Stores a, b and d at +0, +4 and +16 of the effect parameter block and marks it filled.
inline constexpr vdk::guest::Entry<0x82281508, void(float a, float b, float c, float d)>
    kSetEffectParameters;
void SetEffectParameters(float a, float b, float c, float d);
// The screen overlay flag byte, zero-extended (the frame code asks it whether to draw the
// full-screen overlay).
inline constexpr vdk::guest::Entry<0x82282630, uint32_t()> kGetScreenOverlayFlag;
uint32_t GetScreenOverlayFlag();
// ---- Object state blocks and their write rule. A write changes one state variable of the
// record's blocks: scope 1 writes the saved block alone (its snapshot taken first), any other
// scope the current, initial and saved blocks; op -1 resets to the default block's value, 0 adds
// (to the saved value once a snapshot exists), 1 sets, any other op writes the image's zero.
inline constexpr int32_t kWriteSnapshotOnly = 1;
inline constexpr int32_t kWritePermanent = 0;
inline constexpr int32_t kWriteReset = -1;
inline constexpr int32_t kWriteAdd = 0;
inline constexpr int32_t kWriteSet = 1;
// The four pointers address the same variable in the default, current, initial and saved block.
void WriteStateFloat(uint32_t record, uint32_t in_default, uint32_t in_current, uint32_t in_initial,
                     uint32_t in_saved, int32_t scope, int32_t op, float value);
// The same for a vector variable (three floats); source points to three floats.
void WriteStateVector(uint32_t record, uint32_t in_default, uint32_t in_current,
                      uint32_t in_initial, uint32_t in_saved, int32_t scope, int32_t op,
                      uint32_t source);
// By id: floats 573 to 590, vectors 571 and 572; another id writes nothing.
inline constexpr auto kSetStateFloatById = kSetStateFloatProperty;
inline constexpr auto kSetStateVectorById = kSetStateVectorProperty;
void SetStateFloatById(uint32_t record, uint32_t id, uint32_t scope, uint32_t op, float value);
void SetStateVectorById(uint32_t record, uint32_t id, uint32_t scope, uint32_t op,
                        uint32_t source);
// The view-bound flag (+121) of the effective block (the saved one with a snapshot), and with
// scope other than 1 of the initial and saved blocks; a flag of 0 also unbinds the view slot.
void SetStateBoundFlag(uint32_t record, int32_t scope, uint8_t value);

// ---- Vector angle and axis routines (angles in radians). The axis routines write the image's
// zero vector for node 0 or a node without a global transform (a record never set up).
// True (after the zero vector is written) for such a node.
bool NoNodeAxis(uint32_t out, uint32_t node);
void GetNodeAxisY(uint32_t out, uint32_t node);
inline constexpr auto kComputeNodeAxisX = kGetNodeAxisX;
void ComputeNodeAxisX(uint32_t out, uint32_t node);
// Signed angle from a to b in the x-y plane (the y-z plane); the image's zero for a zero vector.
float SignedAngleXY(uint32_t a, uint32_t b);
float SignedAngleYZ(uint32_t a, uint32_t b);
// Signed angle between a and b in the plane holding a and the reference axis; negative when
// a.z < b.z.
float SignedElevationAngle(uint32_t a, uint32_t b);
void RotateVectorAboutAxis(uint32_t vector, uint32_t unused, uint32_t axis, float angle);

// ---- Motion support: negated axis, segment query, candidate lookup, view projection.
// The negated second axis of the node's global transform (not recomputed).
void NegatedNodeAxisY(uint32_t out, uint32_t node);
inline constexpr auto kRunMotionSegmentQuery = kTraceSegmentFrom;
void RunMotionSegmentQuery(uint32_t ignored, uint32_t start, uint32_t vector, uint32_t mode);
// The candidate (+116) whose hit record (+132) is the hit object, first match; 0 for none.
uint32_t FindCandidateNode(uint32_t record, uint32_t hit_object);
// The world point's screen position through the view's camera, relative to the view rectangle:
// out.x = K * (((px - left) / width) * b), out.y = K * (((py - top) / height) * a), out.z the
// projected depth, with a = max(q, 1), b = max(1 / q, 1) for q = the view's +52 word divided
// by its +48 word (1 and 1 when either is 0) and K the image float 0x82005DC0. No result (0);
// out is left alone without a view, a camera cell or a camera.
uint32_t ProjectPointToView(uint32_t out, uint32_t point, uint32_t view);
// 1 for a non-zero word, else 0.
uint32_t ToBoolean(uint32_t word);
// Function built-in: the projection (kProjectPointToView) of its vector argument in the render
// view of the target's view slot; a target bound to no slot of the three answers (0, 0, 0).
uint32_t FuncProjectPointToView(uint32_t owner, uint32_t first, uint32_t result);

// ---- Rig reset and rig-style initialisation.
inline constexpr auto kClearMotionRecordWords = kResetFollowControllerState;
void ClearMotionRecordWords(uint32_t record);
inline constexpr vdk::guest::Entry<0x82271FC8, void(uint32_t record)> kInitRigStyle1;
void InitRigStyle1(uint32_t record);
void InitRigStyle3(uint32_t record);
// Re-runs the initialiser of the record's style when the reset byte is set and the subject stands
// within the image's 1.0 of the reset position.
void ResetMotionRecordIfRequested(uint32_t record);
// Procedures without operands: answer their first argument node.
inline constexpr vdk::guest::Entry<0x82272D18,
                                   uint32_t(uint32_t owner, uint32_t first, uint32_t result)>
    kProcInitRigStyle1;
uint32_t ProcInitRigStyle1(uint32_t owner, uint32_t first, uint32_t result);
uint32_t ProcInitRigStyle3(uint32_t owner, uint32_t first, uint32_t result);

// ---- State-variable procedures (scope, then most an operation, as the write rule takes them).
// By own index: vectors 571 and 572, floats 573 to 592, flag word B bits 598 to 606 and flag word
// A bits 607 to 616 (the first of each run: the default block's whole word), record vectors 621
// to 623.
uint32_t ProcSetStateVector(uint32_t owner, uint32_t first, uint32_t result);
uint32_t ProcSetStateFloat(uint32_t owner, uint32_t first, uint32_t result);
uint32_t ProcSetFlagBitB(uint32_t owner, uint32_t first, uint32_t result);
uint32_t ProcSetFlagBitA(uint32_t owner, uint32_t first, uint32_t result);
uint32_t ProcSetRecordVectors(uint32_t owner, uint32_t first, uint32_t result);
// Single procedures (their table slots are the image's).
uint32_t ProcSetViewBoundFlag(uint32_t owner, uint32_t first, uint32_t result);
uint32_t ProcSetPivotReference(uint32_t owner, uint32_t first, uint32_t result);
uint32_t ProcSetLookAtReference(uint32_t owner, uint32_t first, uint32_t result);
uint32_t ProcSetAttachmentChannel(uint32_t owner, uint32_t first, uint32_t result);
uint32_t ProcSetStateRecordBit(uint32_t owner, uint32_t first, uint32_t result);
uint32_t ProcRestoreInitialState(uint32_t owner, uint32_t first, uint32_t result);
uint32_t ProcResetObjectState(uint32_t owner, uint32_t first, uint32_t result);

// ---- Object state readers. A block selector picks the block read: 1 the saved block once a
// snapshot exists (else the current one), -1 the default block, any other value the initial
// block while its restore is pending (else the current one).
// One of the four addresses of a variable by the selector (note: saved before initial).
uint32_t SelectStateBlockPointer(uint32_t record, uint32_t in_default, uint32_t in_current,
                                 uint32_t in_saved, uint32_t in_initial, int32_t selector);
float SelectStateFloat(uint32_t record, uint32_t in_default, uint32_t in_current,
                       uint32_t in_saved, uint32_t in_initial, int32_t selector);
// Functions 380 and 381 (the vectors), 382 to 401 (the floats 573 to 592); conditions 153 to 173.
uint32_t FuncGetStateVector(uint32_t owner, uint32_t first, uint32_t result);
uint32_t FuncGetStateFloat(uint32_t owner, uint32_t first, uint32_t result);
// Single functions (their table slots are the image's): the object of the pivot reference, the
// view slot index.
uint32_t FuncGetStateLinkedObject(uint32_t owner, uint32_t first, uint32_t result);
uint32_t FuncGetStateViewSlot(uint32_t owner, uint32_t first, uint32_t result);
uint32_t CondStateFlag(uint32_t owner, uint32_t first, uint32_t truth_word);

// ---- Motion step B and its obstacle probe.
// One step of the record: 0 after a full step (also for a record no set-up filled, which is left
// alone), 3 when the record's gate byte stopped it.
uint32_t MotionStepB(uint32_t record);
// Bit 0 of the word +4 of the node's motion-linked record; 0 without one (or for node 0).
inline constexpr auto kTestNodeLinkedFlag = kTestObjectMotionBit;
uint32_t TestNodeLinkedFlag(uint32_t node);

// ---- Motion dispatcher C, its aim-input smoothing and its aim step. Routines take the view
// motion record's address; a variable slot nothing was bound to reads as 0.
// One step: 2 at once (only the look direction written) while the gate byte is zero, else 0.
uint32_t MotionStepC(uint32_t record);
// Inputs C and D into the smoothed yaw and pitch offsets (+496, +500).
void SmoothAimInputs(uint32_t record);
// Effect 50, the aim point, its projection, the aim direction and the reticle quad.
void UpdateAimAndReticle(uint32_t record);

// ---- Rig tuning, view binding and rig re-application procedures (owner, first argument node)
// -> the node after their operands. Selectors 0 and below, and view slots below -1, write
// nothing.
uint32_t ProcSetRigParam(uint32_t owner, uint32_t first);
// Procedure index 618 saves the tuning block into its backup, 619 restores it.
uint32_t ProcSaveRestoreRigParams(uint32_t owner, uint32_t first);
uint32_t ProcSetEngineByte(uint32_t owner, uint32_t first);
uint32_t ProcBindViewSlot(uint32_t owner, uint32_t first);
uint32_t ProcApplyPendingRigState(uint32_t owner, uint32_t first);
uint32_t ProcRestartRig(uint32_t owner, uint32_t first);
// The rig restart's entry of our own: its procedure-table index is the console image's, so a game
// image's procedure table names this address at the index it binds the procedure to.
inline constexpr vdk::guest::Entry<vdk::own::kScriptProcedures.Address(0),
                                   uint32_t(uint32_t owner, uint32_t first)>
    kProcRestartRig;
// The word +4, +32 and +36 of the record (reached through the image's tables).
inline uint32_t ReadWordAt4(uint32_t record) {
  return GetWordAt(record, 4);
}
inline uint32_t ReadWordAt32(uint32_t record) {
  return GetWordAt(record, 32);
}
inline uint32_t ReadWordAt36(uint32_t record) {
  return GetWordAt(record, 36);
}

// ---- Rig probe functions (owner, first argument node, result) -> the first argument node: the
// rig's frame point for the target (the image's zero vector without a pivot reference), and the
// goal a pending rig update would move it to (its position when nothing is pending).
uint32_t FuncRigFramePoint(uint32_t owner, uint32_t first, uint32_t result);
uint32_t FuncRigGoalPosition(uint32_t owner, uint32_t first, uint32_t result);

// ---- Motion dispatcher A and its steps. Routines take the view motion record's address; a
// pointer field of 0 (a variable slot nothing was bound to) reads as 0 and receives nothing.

// One step of dispatcher A: inputs and tuning, the overhead probe, pitch and yaw from the
// inputs, the aim ray and reticle, the distance adjustments, then the results as state
// variables of the driven object. Answers 0. Also FollowFrameUpdate.
inline constexpr vdk::guest::Entry<0x82277568, uint32_t(uint32_t record)> kMotionStepA;
inline constexpr auto kFollowFrameUpdate = kMotionStepA;
uint32_t MotionStepA(uint32_t record);
// Input D into the pitch offset, the pitch kept between its bounds, recentred on request.
void UpdatePitchFromInput(uint32_t record);
// The aim ray and reticle of the free mode (look direction and pitch, candidate scan, smoothed
// reticle) and of the subject mode (the subject's facing).
void UpdateReticleFreeMode(uint32_t record);
void UpdateReticleSubjectMode(uint32_t record);
// The turn angle from the look direction to the subject's facing (+488); the start of a turn;
// the distance blend while a turn is followed.
void ComputeSubjectTurnAngle(uint32_t record);
void DetectSubjectTurn(uint32_t record);
void FollowSubjectTurn(uint32_t record);
// The current distance lowered by the side probes, at a low pitch, and the look offset raised
// while the distance is short.
void ShortenForSideObstacles(uint32_t record);
void ShortenForLowPitch(uint32_t record);
void RaiseLookOffsetWhenClose(uint32_t record);
// Set 1 copies the vector into the driven object's state record position (+52); then flag
// 0x2000 of flag word B of its blocks by scope and set.
void SetStatePositionVector(uint32_t record, uint32_t scope, uint32_t set, uint32_t vector);
// Function built-ins without arguments: one step of the caller's record through dispatcher A, B
// or C, its low byte as a boolean; false, and no step, for an object bound to no slot 0 to 2.
uint32_t FuncMotionStepA(uint32_t owner, uint32_t first, uint32_t result);
uint32_t FuncMotionStepB(uint32_t owner, uint32_t first, uint32_t result);
uint32_t FuncMotionStepC(uint32_t owner, uint32_t first, uint32_t result);

}  // namespace tavo::script::view_control
