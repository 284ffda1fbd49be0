// The script built-ins' vector and position family: the entries other subsystems call.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

#include "motion/camera/camera_api.h"
#include "script/vectors/vectors_records.h"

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
// ---- Keyed lists (records in vectors_records.h). Every allocation and free runs on the script
// heap (second channel of memory phase 2). Lookups take the first node in list order whose key
// matches; a list 0, or key 0 where it is refused, answers -1 and changes nothing.

// A new empty list header, 0 when the allocation fails. Also CreateEdgeList.
inline constexpr vdk::guest::Entry<0x82268A90, uint32_t()> kCreateKeyedList;
// Stores the value into +24 of the node keyed key: 0, -1 without one. Also SetEdgeWeight.
inline constexpr vdk::guest::Entry<0x82268BE0, int32_t(uint32_t list, uint32_t key, uint32_t value)>
    kSetKeyedNodeValue;
// Copies +24 of the node keyed key to *out: 0, -1 without one. Also GetEdgeWeight.
inline constexpr vdk::guest::Entry<0x82268C28, int32_t(uint32_t list, uint32_t key,
                                                       vdk::GuestPtr<vdk::be_u32> out)>
    kGetKeyedNodeValue;
// Frees a block of the script heap (0 allowed).
inline constexpr vdk::guest::Entry<0x82268CE0, void(uint32_t block)> kFreeScriptBlock;
// Stores the value into +28 and +24: 1 when it is 0, else 0; -1 for node 0.
inline constexpr vdk::guest::Entry<0x82268D28, int32_t(uint32_t node, uint32_t value)>
    kResetKeyedNodeValue;
// The node's +16 word, 0 for node 0. Also GetEdgeValueOf.
inline constexpr vdk::guest::Entry<0x82268D90, uint32_t(uint32_t node)> kGetKeyedNodeFlags;
// Unlinks and frees every node, then the header (0 allowed). Also DestroyEdgeList.
inline constexpr vdk::guest::Entry<0x82268DA8, void(uint32_t list)> kDestroyKeyedList;

// Sets both copies of value (+16) and extra (+24) of the entry keyed key, or appends a new entry
// with them (nothing when the allocation fails; key 0 accepted). Also SetEdge (list, target,
// weight, value).
inline constexpr vdk::guest::Entry<0x82268EB8,
                                   void(uint32_t list, uint32_t key, uint32_t extra, uint32_t value)>
    kSetKeyedValue;
// Changes +16 of the entry keyed key by the operation: 0 and 2 OR the operand in, 1 and 3 store
// it, 4 clears its bits, 5 stores 0, others change nothing: 0; -1 without an entry. Also
// ChangeEdgeFlags.
inline constexpr vdk::guest::Entry<0x82268AE8, int32_t(uint32_t list, uint32_t key,
                                                       uint32_t operand, uint32_t operation)>
    kModifyKeyedValue;
// Unlinks and frees the first entry keyed key (key 0 included). Also RemoveEdge.
inline constexpr vdk::guest::Entry<0x82269010, void(uint32_t list, uint32_t key)>
    kRemoveKeyedValue;
// Copies +16 of the entry keyed key to *out: 0, -1 without one. Also GetEdgeValue.
inline constexpr vdk::guest::Entry<0x82268B90, int32_t(uint32_t list, uint32_t key,
                                                       vdk::GuestPtr<vdk::be_u32> out)>
    kGetKeyedValue;
// The entry's +24 word, -1 for entry 0. Also GetEdgeWeightOf.
inline constexpr vdk::guest::Entry<0x82268D50, uint32_t(uint32_t entry)> kGetEntryExtra;

// A new unlinked entry with both copies of value and extra set, 0 when the allocation fails.
uint32_t CreateKeyedValueEntry(uint32_t key, uint32_t extra, uint32_t value);
// Sets both copies of the entry's value (+16, +20): 1 when the value is 0, else 0; -1 for 0.
int32_t SetEntryValue(uint32_t entry, uint32_t value);
// The first node of the list keyed key (key 0 included), 0 without one or for list 0.
uint32_t FindKeyedNode(uint32_t list, uint32_t key);
// The same from a list's first node (for walks that look in one list many times).
inline uint32_t FindKeyedNodeFrom(uint32_t first, uint32_t key) {
  uint32_t node = first;
  for (uint32_t n = 0; node != 0 && n < kMaxKeyedListWalk; ++n) {
    const KeyedNodeRef p(node);
    if (p->key == key) return node;
    node = p->next;
  }
  return 0;
}
// Unlinks the node from the list it is in (its owner) and clears its links.
void UnlinkKeyedNode(uint32_t node);


// ---- Follow controllers (the view motion records of script/view_control/view_control_records.h,
// one per view slot 0 to 2). Routines take the controller's address.

// The controller of the object whose scene node is given: the node's game object's state record
// goes into the motion globals' current state record, then the record its current block's view
// slot names. 0 (no controller) for a node, game object, state record or current block of 0, or
// a slot outside 0 to 2; the state record is stored whenever there is one.
uint32_t LocateFollowController(uint32_t node);

// 1 when the node's actor record (game object +12, its +0) has a kind descriptor (+4) whose id
// (+8) is the kind, else 0 (also 0 when a link on the way is 0). Also HasCurrentStateId.
inline constexpr vdk::guest::Entry<0x822733B8, uint32_t(uint32_t node, uint32_t kind)>
    kIsObjectOfKind;
inline constexpr auto kHasCurrentStateId = kIsObjectOfKind;
// Reads the four axes through variable slots 0 to 3 into the motion globals (an unbound slot
// reads 0) and their activity. Also ReadAimInputs.
inline constexpr vdk::guest::Entry<0x82271E78, void(uint32_t controller)> kReadFollowAxes;
inline constexpr auto kReadAimInputs = kReadFollowAxes;
// Set 1 copies the two vectors into the state record's +64 and +76; then flag 0x4000 of flag
// word B of its three blocks by mode and set. Also SetStateVectorsAndFlag4000.
inline constexpr vdk::guest::Entry<0x82271B70, void(uint32_t record, uint32_t mode, uint32_t set,
                                                    uint32_t vector_a, uint32_t vector_b)>
    kSetFollowStateVectors;
inline constexpr auto kSetStateVectorsAndFlag4000 = kSetFollowStateVectors;
// The node as source A of the state record's three blocks, then the record's trail reset. Also
// SetPivotReferenceAll.
inline constexpr vdk::guest::Entry<0x82271CB0, void(uint32_t record, uint32_t node)>
    kSetFollowTarget;
inline constexpr auto kSetPivotReferenceAll = kSetFollowTarget;
inline constexpr vdk::guest::Entry<0x82272AE0, uint32_t(uint32_t node)> kGetNodeGameObject;
inline constexpr vdk::guest::Entry<0x822717C8, uint32_t(uint32_t out, uint32_t point,
                                                        uint32_t view)>
    kProjectPointToViewEntry;

// Steering of the second orbit angle (+472) by axis C, kept between -1 and 1: linear, and squared
// (0 while axis C is at rest). Also StepYawLinear, StepYawCurved.
inline constexpr vdk::guest::Entry<0x82272268, void(uint32_t controller)> kSteerOrbitAngleLinear;
inline constexpr vdk::guest::Entry<0x82272318, void(uint32_t controller)> kSteerOrbitAngleEased;
inline constexpr auto kStepYawLinear = kSteerOrbitAngleLinear;
inline constexpr auto kStepYawCurved = kSteerOrbitAngleEased;
// The orbit point around the followed node into out. Also ComputeFreeModePosition.
inline constexpr vdk::guest::Entry<0x82271CD0, void(uint32_t out, uint32_t controller)>
    kComputeOrbitPoint;
inline constexpr auto kComputeFreeModePosition = kComputeOrbitPoint;
inline constexpr vdk::guest::Entry<0x82271F88, void(uint32_t controller)> kApplyFollowPresetA;
inline constexpr vdk::guest::Entry<0x82272410, void(uint32_t controller)> kRestoreOrbitAngle;
inline constexpr vdk::guest::Entry<0x82272A70, void(uint32_t controller, uint32_t out)>
    kComputeScaledOffset;
inline constexpr vdk::guest::Entry<0x82272420, void(uint32_t controller)> kTraceFromFollowTarget;
// The presets and state properties by the followed node's kind and the time since the focus
// changed. Also ApplySubjectStateTuning.
inline constexpr vdk::guest::Entry<0x82273428, void(uint32_t controller)> kUpdateFocusTimer;
inline constexpr auto kApplySubjectStateTuning = kUpdateFocusTimer;

// The set-up and list procedures (owner, first argument node, result) -> the node after them.
// Also ProcInitViewMotionRecord, ProcSetMotionAimLock.
inline constexpr vdk::guest::Entry<0x82272AE8, uint32_t(uint32_t, uint32_t, uint32_t)>
    kProcSetUpFollowController;
inline constexpr auto kProcInitViewMotionRecord = kProcSetUpFollowController;
inline constexpr vdk::guest::Entry<0x82272DF8, uint32_t(uint32_t, uint32_t, uint32_t)>
    kProcSetFollowWords;
inline constexpr vdk::guest::Entry<0x82272FA8, uint32_t(uint32_t, uint32_t, uint32_t)>
    kProcBindFollowVariable;
inline constexpr vdk::guest::Entry<0x82271620, uint32_t(uint32_t, uint32_t, uint32_t)>
    kProcSetFollowSwitch;
inline constexpr auto kProcSetMotionAimLock = kProcSetFollowSwitch;
inline constexpr vdk::guest::Entry<0x82273190, uint32_t(uint32_t, uint32_t, uint32_t)>
    kProcAddFollowNode;
inline constexpr vdk::guest::Entry<0x82273228, uint32_t(uint32_t, uint32_t, uint32_t)>
    kProcRemoveFollowNode;
inline constexpr vdk::guest::Entry<0x82273308, uint32_t(uint32_t, uint32_t, uint32_t)>
    kProcSetFollowNodePartner;

// The mode 2 entry steps (the mode byte unchanged), and its procedure. Also
// InitViewMotionRecordStyle2.
inline constexpr vdk::guest::Entry<0x82272558, void(uint32_t controller)> kEnterFollowModeTwo;
inline constexpr auto kInitViewMotionRecordStyle2 = kEnterFollowModeTwo;
inline constexpr vdk::guest::Entry<0x82272D88, uint32_t(uint32_t, uint32_t, uint32_t)>
    kProcEnterFollowModeTwo;

// Fills the motion parameter block from image constants by the engine's transition byte. Also
// InitFollowParams.
inline constexpr vdk::guest::Entry<0x82271688, void()> kInitMotionParamBlock;
inline constexpr auto kInitFollowParams = kInitMotionParamBlock;

// Reached through function pointers of guest data or the script tables, without a known entry.
// The second parameter pair into the record's base pitch and distances (with the pitch bounds).
void ApplySecondMotionParams(uint32_t record);
// Set 1 copies the vector into the state record's +40; then flag 0x1000 of flag word B by scope.
void SetRecordVectorA(uint32_t record, uint32_t scope, uint32_t set, uint32_t vector);
// Procedure: the two arguments' word 0 into the parameter block's sprite words.
uint32_t SetMotionParamWords(uint32_t owner, uint32_t first, uint32_t result);
// Function: the distance from the target's record's aim point to its subject's position (0 and
// nothing else for an object without a record).
uint32_t FuncMotionAimDistance(uint32_t owner, uint32_t first, uint32_t result);

}  // namespace tavo::script::vectors

namespace tavo::script::vectors {

// ---- Behaviour (rig) routines on an object motion context (script/typed_values/
// object_motion_context_records.h; the state block's fields in behaviour_records.h). A context
// without its state record or saved block is left alone.

// The source's position (point_out) and lead point (lead_out): the translation of its node (or
// of the node its attachment index names), the lead point the state record's follow point when
// it follows, both plus the saved block's source offset turned into the node's frame; zeros for
// no source. Also ResolveRigReferencePoint (context, reference, point, position).
inline constexpr vdk::guest::Entry<0x822693E0, void(uint32_t context, uint32_t source,
                                                    uint32_t lead_out, uint32_t point_out)>
    kComputeSourcePoints;
inline constexpr auto kResolveRigReferencePoint = kComputeSourcePoints;
// Aliases of the context steps above: the sources' points blended by the state record's factor,
// and the aim point.
inline constexpr auto kResolveRigReferences = kBlendContextPoints;
inline constexpr auto kComputeRigFrame = kComputeAimPoint;
// Limits the point's height (its third float) to the saved block's range; the holder is a
// context or a state record (both hold the saved block at +12). Also ClampRigHeight.
inline constexpr vdk::guest::Entry<0x822690D0, void(uint32_t holder, uint32_t point)>
    kClampToStateRange;
inline constexpr auto kClampRigHeight = kClampToStateRange;
// The link word of the first source (0 without one).
inline constexpr vdk::guest::Entry<0x82269108, uint32_t(uint32_t context)> kGetSourceLinkWord;
// The orbit angle one step on, against the sign of the orbit direction, wrapped. Also
// BackOffRigYaw.
inline constexpr vdk::guest::Entry<0x8226AC30, float(uint32_t context)> kComputeOrbitAngle;
inline constexpr auto kBackOffRigYaw = kComputeOrbitAngle;
// Turns the direction by the first angle about the axis, then by the second about the unit
// cross product of the turned direction and the axis (left out when that is zero). Also
// RotateByYawPitch.
inline constexpr vdk::guest::Entry<0x82269BF8,
                                   void(uint32_t direction, float first, float second, uint32_t axis)>
    kRotateDirectionTwice;
inline constexpr auto kRotateByYawPitch = kRotateDirectionTwice;
// Limits the displacement to the saved block's cone about the source point.
inline constexpr vdk::guest::Entry<0x82269688, void(uint32_t context, uint32_t displacement)>
    kLimitPointDeviation;
// The spot, the displacement to it and the up vector. Also UpdateRigPosition.
inline constexpr vdk::guest::Entry<0x82269EB8, void(uint32_t context)> kComputeContextSpot;
inline constexpr auto kUpdateRigPosition = kComputeContextSpot;
// Tilts the saved block's base pitch with the first source's look vector: 1 when it was
// rewritten (the spot is to be computed again), else 0. Also CorrectRigPitch.
inline constexpr vdk::guest::Entry<0x82269CE0, uint32_t(uint32_t context, uint32_t position)>
    kTestSpotChange;
inline constexpr auto kCorrectRigPitch = kTestSpotChange;
// The context's three distances (+196, +200, +204) and the saved block's approach values.
inline constexpr vdk::guest::Entry<0x8226A288, void(uint32_t context)> kComputeBehaviourDistances;
// One update of the object's behaviour.
inline constexpr vdk::guest::Entry<0x8226B040, void(uint32_t context)> kUpdateObjectBehaviour;
// The rig restart's settling pass over the context. Also SettleRig.
inline constexpr auto kSettleRig = kUpdateObjectBehaviour;

// The rig's names for two context steps above: the spot computed and, unless held, corrected
// once (RunRigUpdateStep), and the spot under the alternate settings (PrepareRigSettings).
inline constexpr auto kRunRigUpdateStep = kUpdateContextSpot;
inline constexpr auto kPrepareRigSettings = kComputeAlternateSpot;

// Steps the update runs, by address.
inline constexpr vdk::guest::Entry<0x8226AE88, void(uint32_t context)> kUpdateRetargeting;
inline constexpr vdk::guest::Entry<0x8226D1E8, void(uint32_t context)> kUpdateSpotSearch;
inline constexpr vdk::guest::Entry<0x8226D6A0, void(uint32_t context)> kRecheckSpotPeriodically;
// The two spot-search steps of states 0 and 1, in the order the update runs them: the relocation
// when the new position is blocked (A, the longer routine) and the one on the owner's request
// (B).
inline constexpr vdk::guest::Entry<0x8226D080, void(uint32_t context)> kSpotSearchStepA;
inline constexpr vdk::guest::Entry<0x8226D5A8, void(uint32_t context)> kSpotSearchStepB;

// The unit look direction into out and the up vector (+184): the stored ones while the
// orientation is fixed (reset when near zero), else from the first source's lead point to the
// second's, else the first source's negated second axis; the up vector then the vertical.
void ComputeRigLookDirection(uint32_t context, uint32_t out);
// The follower's yaw and pitch about the look direction, each clamped to its window; the stepped
// yaw and what is left to go into the context (+120, +124), +116 1 when the yaw was limited.
void ClampRigAngles(uint32_t context, uint32_t dir, uint32_t to_follower, uint32_t yaw,
                    uint32_t pitch);
// Clamps the angle to base +- range (across the wrap point), steps toward it into stepped and
// leaves the signed difference in remaining; a range of half the period or more changes nothing.
void ClampAngleToWindow(uint32_t context, uint32_t angle, uint32_t stepped, uint32_t remaining,
                        float base, float range);

}  // namespace tavo::script::vectors

// ---- Chain table -------------------------------------------------------------------------------
// Chains (also paths) in the eight records of kChainTable (chain_records.h). Every walk over a
// chain's points stops at the record's 100; an insert index past the count, a removal starting
// past it and a segment past the points change nothing.

#include "script/vectors/chain_records.h"

namespace tavo::script::vectors {

// The first slot whose owner word is the owner (owner 0: the first free slot), else 0. Also
// FindPathByOwner.
inline constexpr vdk::guest::Entry<0x8226DC40, uint32_t(uint32_t owner)> kFindChainByOwner;
inline constexpr auto kFindPathByOwner = kFindChainByOwner;
// Claims the first free slot for the owner (owner word, group byte = slot), else 0.
inline constexpr vdk::guest::Entry<0x8226DBE8, uint32_t(uint32_t owner)> kAllocateChain;
// Stores the state and runs its entry action (state 4 logs the end and frees the slot). Also
// SetPathState.
inline constexpr vdk::guest::Entry<0x8226E998, void(uint32_t chain, uint32_t state, uint32_t unused)>
    kSetChainState;
inline constexpr auto kSetPathState = kSetChainState;
inline constexpr vdk::guest::Entry<0x8226E7C0, void(uint32_t chain)> kEnterChainState;
// Saves every point's position but the last as its rest position.
inline constexpr vdk::guest::Entry<0x8226DF38, void(uint32_t chain)> kResetChainPointMotion;
// 1 when following chains from the source by their targets comes back to it, else 0 (a loop
// that misses the source answers 0).
inline constexpr vdk::guest::Entry<0x8226E438, uint32_t(uint32_t chain)> kIsChainLoopClosed;
// The closest approach of segments first and second into kSegmentGap. Also
// SegmentPairClosestPoints.
inline constexpr vdk::guest::Entry<0x8226DD10, void(uint32_t chain, uint16_t first, uint16_t second)>
    kMeasureChainSegmentGap;
inline constexpr auto kSegmentPairClosestPoints = kMeasureChainSegmentGap;
// Frees every slot, empties the event ring, sets the fallback vector and the segment effect id.
// Also ResetPathTables.
inline constexpr vdk::guest::Entry<0x8226DA88, void()> kResetChainModule;
inline constexpr auto kResetPathTables = kResetChainModule;
// Appends an event (kind 107: the whole chain) to the ring, unless the chain is linked or the
// gate is closed for the kind. Also LogPathEvent.
inline constexpr vdk::guest::Entry<0x8226E090, void(uint32_t chain, uint32_t kind, uint32_t byte,
                                                    uint32_t vector, float value)>
    kRecordChainEvent;
inline constexpr auto kLogPathEvent = kRecordChainEvent;
// The target of the first chain in use whose source is the node; 0 for 0 or none. Also
// FindPathLinkedValue.
inline constexpr vdk::guest::Entry<0x8226E3D8, uint32_t(uint32_t source)> kFindChainTargetOfSource;
inline constexpr auto kFindPathLinkedValue = kFindChainTargetOfSource;
// Inserts a point (three addresses of three floats) at index 0..count, refused closer than the
// least spacing to a neighbour; a full chain stores nothing but logs the insert. Also
// InsertPathPoint.
inline constexpr vdk::guest::Entry<0x8226EB08, void(uint32_t chain, uint32_t position,
                                                    uint32_t bend_offset, uint32_t bend_axis,
                                                    uint32_t index)>
    kInsertChainPoint;
inline constexpr auto kInsertPathPoint = kInsertChainPoint;
// Removes points first..last (a run past the count is cut at the last point). Also
// RemovePathPoints.
inline constexpr vdk::guest::Entry<0x8226ED00, void(uint32_t chain, uint8_t first, uint8_t last)>
    kRemoveChainPoints;
inline constexpr auto kRemovePathPoints = kRemoveChainPoints;
// Cuts out the points between the first two non-adjacent segments that come closer than the
// gap limit: 1 when it cut, else 0. Also CloseLoopInPath.
inline constexpr vdk::guest::Entry<0x8226FB58, uint32_t(uint32_t chain)> kCutChainSelfContacts;
inline constexpr auto kCloseLoopInPath = kCutChainSelfContacts;
// Wraps each segment of the chain as it was at entry. Also UpdateAllPathSegments.
inline constexpr vdk::guest::Entry<0x8226F608, void(uint32_t chain)> kWrapChainSegments;
inline constexpr auto kUpdateAllPathSegments = kWrapChainSegments;
// One segment's wrapping around what it meets. Also UpdatePathSegment.
inline constexpr vdk::guest::Entry<0x8226EE18, void(uint32_t chain, uint16_t segment)>
    kWrapChainSegment;
inline constexpr auto kUpdatePathSegment = kWrapChainSegment;
// Traces from the start to the end point (both addresses of three floats) in the mode, leaving
// out the chain's owner; the hit is left in the trace state. Also RunPathSegmentQuery.
inline constexpr vdk::guest::Entry<0x8226DC88, void(uint32_t chain, uint32_t start, uint32_t end,
                                                    uint32_t mode)>
    kTraceChainSegment;
inline constexpr auto kRunPathSegmentQuery = kTraceChainSegment;

// Functions the image reaches without a known entry, as plain calls.
// Moves the progress (+40) one update toward its end (the state changes at either end) and logs
// a change.
void AdvancePathProgress(uint32_t chain);
// Built-ins on the target's chain (nothing without one, the argument left unevaluated): the
// second interval (0: 2000), the point count (integer 0 without a chain; answers its first
// argument node), the speed (an unsigned word; not above 0: the default speed), the progress
// mode (0 starts the progress at 30, other modes at 0).
uint32_t ProcSetPathInterval(uint32_t owner, uint32_t first, uint32_t result);
uint32_t FuncGetPathPointCount(uint32_t owner, uint32_t first, uint32_t result);
uint32_t ProcSetPathSpeed(uint32_t owner, uint32_t first, uint32_t result);
uint32_t ProcSetPathMode(uint32_t owner, uint32_t first, uint32_t result);

// ---- Chain update ------------------------------------------------------------------------------
// The owner's chain advanced one step of its state machine and drawn; the result holds the
// status (integer): 0 no chain or ended, 1 spanning or drawing back, 2 growing, 3 and 4 drawn
// back to the source or target in this update, 5 the progress reached its limit and was reset.
// No argument is read; answers the first argument node. Also UpdatePaths.
inline constexpr vdk::guest::Entry<0x82270DB8, uint32_t(uint32_t owner, uint32_t first,
                                                    uint32_t result)>
    kFnUpdateChain;
inline constexpr auto kUpdatePaths = kFnUpdateChain;
// Moves the growing head (point 2) one step towards point 1: 0 still growing, 1 arrived, 2 the
// trace from point 0 hit something (effect 45 at the hit; the head stays).
inline constexpr vdk::guest::Entry<0x8226FF90, uint8_t(uint32_t chain)> kExtendChainHead;
// A straight chain with something between its two points: effect 45 at the hit, drawn back to
// its target.
inline constexpr vdk::guest::Entry<0x8226EA18, void(uint32_t chain)> kCheckStraightChainBlocked;
// Shortens the polyline from its far end by one step; 1 when fewer than two points are left.
inline constexpr vdk::guest::Entry<0x822701B0, uint32_t(uint32_t chain)> kRetractChain;
// The length of the polyline from the first to the last point (0 when first is not below last).
inline constexpr vdk::guest::Entry<0x8226E9A0, float(uint32_t chain, uint8_t first, uint8_t last)>
    kMeasureChainLength;
// One segment effect per segment: mode 0 point 0 to the head, 1 to 3 every segment, others none.
inline constexpr vdk::guest::Entry<0x82270A30, void(uint32_t chain, uint32_t mode)> kDrawChain;
inline constexpr vdk::guest::Entry<0x82270740, void(uint32_t chain, uint16_t first,
                                                    uint16_t second)>
    kDrawChainSegment;
// One effect at the point the progress's share of the length back from the far end.
inline constexpr vdk::guest::Entry<0x82270878, void(uint32_t chain)> kSpawnChainProgressEffect;
// A linked chain in state 1: its bends slid, then the leader's due events of the ring applied.
inline constexpr vdk::guest::Entry<0x82270380, void(uint32_t chain)> kReplayLinkedChain;
// Every interior point's bend slid and smoothed (nothing below three points); a snapshot logged
// while the second flag is set. The second entry only calls the first.
inline constexpr vdk::guest::Entry<0x8226FAC8, void(uint32_t chain)> kSlideChainBends;
inline constexpr vdk::guest::Entry<0x82270378, void(uint32_t chain)> kSlideChainBendsEntry;
inline constexpr vdk::guest::Entry<0x8226F6B0, void(uint32_t chain, uint16_t segment)>
    kSlideChainBend;
// Merges away bends no longer needed; the single step answers 1 when point segment + 1 went.
inline constexpr vdk::guest::Entry<0x8226F650, void(uint32_t chain)> kUnwrapChainPoints;
inline constexpr vdk::guest::Entry<0x8226F408, uint32_t(uint32_t chain, uint16_t segment)>
    kUnwrapChainPoint;

}  // namespace tavo::script::vectors

// ---- Spots: the spot steps, the blocking test over zones, the candidate search and the spot
// behaviour states, and the rig's move routines on the same context (behaviour records above;
// the candidate list in spot_records.h).

namespace tavo::script::vectors {

// The spot computed and, unless held or sourceless, corrected once (entry kUpdateContextSpot,
// also RunRigUpdateStep); the spot under the alternate settings into the alternate spot (+56)
// (kComputeAlternateSpot, also PrepareRigSettings); the retargeting step of states 0 and 1
// (kUpdateRetargeting).
void UpdateContextSpot(uint32_t context);
void ComputeAlternateSpot(uint32_t context);
void UpdateRetargeting(uint32_t context);

// ---- The rig's moves (the follower's names; the behaviour's names alias them).
// 1 when the point may be used while a move runs: always without a move or before the move
// limit, else only beyond the goal's distance from the move start. Also CheckRigMoveLimit.
inline constexpr vdk::guest::Entry<0x8226C578, uint32_t(uint32_t context, uint32_t point)>
    kCanRetargetTo;
// The spot kept on the line through the move goal toward the pivot point, as the new goal and
// the current block's placement. Also ConstrainRigMove.
inline constexpr vdk::guest::Entry<0x8226A878, void(uint32_t context)> kRetargetAlongMark;
inline constexpr auto kConstrainRigMove = kRetargetAlongMark;
inline constexpr auto kCheckRigMoveLimit = kCanRetargetTo;
// The distance (+24 = +28) and the yaw and pitch (+40, +48) that put the follower at the point,
// into the saved block (the block at +12). Also MeasureDirectionToPoint.
inline constexpr vdk::guest::Entry<0x8226C368, void(uint32_t context, uint32_t point)>
    kCaptureRigPlacement;
inline constexpr auto kMeasureDirectionToPoint = kCaptureRigPlacement;
// The same into the current block (the context's +12 unchanged afterwards).
void CaptureRigPlacementCurrent(uint32_t context, uint32_t point);
void CaptureRigPlacement(uint32_t context, uint32_t point);
void BeginRigMoveTo(uint32_t context, uint32_t goal);
void CancelRigMove(uint32_t context);
void ConstrainRigMove(uint32_t context);
uint32_t CheckRigMoveLimit(uint32_t context, uint32_t point);
// The yaw chase: the stepped yaw (+120) tried on a copy of the settings, a smaller step after a
// refusal, blocked (+118 = 0xFE) when neither is free. Also ChaseRigYaw.
inline constexpr vdk::guest::Entry<0x8226ACA0, void(uint32_t context)> kOrbitRetarget;
inline constexpr auto kChaseRigYaw = kOrbitRetarget;
void ChaseRigYaw(uint32_t context);
// 1 when the position for the yaw was free and taken into the context (+44, +172), else 0.
uint32_t TryRigYaw(uint32_t context, float yaw);
// The relocations to a free spot (a move begun, or a reachable spot marked): on the owner's
// request, and when the new position is blocked (that move marked at +117 bit 0x08).
// Also SpotSearchStepB (on request) and SpotSearchStepA (when blocked).
void RelocateRigOnRequest(uint32_t context);
void RelocateRigIfBlocked(uint32_t context);
inline constexpr auto kRelocateRigIfBlocked = kSpotSearchStepA;
inline constexpr auto kRelocateRigOnRequest = kSpotSearchStepB;

}  // namespace tavo::script::vectors

namespace tavo::script::vectors {

// ---- The blocking test over zones. Lists of zones and objects are walked at most kMaxZoneWalk
// entries.
inline constexpr uint32_t kMaxZoneWalk = 4096;
// A zone object's kind record (+32) bit: tested for every group.
inline constexpr uint32_t kEveryGroupBit = 0x02000000;
// 1 when the segment from -> to (snapped to the grid) meets the zone of the context's node, of
// its first source or a neighbour of either, each zone tested once; 0 for equal points.
inline constexpr vdk::guest::Entry<0x8226B7C8, uint32_t(uint32_t context, uint32_t from,
                                                        uint32_t to, uint32_t unused)>
    kIsSegmentBlocked;
// 1 at the first object of the zone of the node's group (or of every group) whose geometry the
// segment p -> q meets, else 0.
inline constexpr vdk::guest::Entry<0x8226B6D0, uint32_t(uint32_t p, uint32_t q, uint32_t zone,
                                                        uint32_t node)>
    kSegmentHitsZoneObjects;
// 1 when the item is among the zone's neighbours, else 0.
inline constexpr vdk::guest::Entry<0x8226B690, uint32_t(uint32_t zone, uint32_t item)>
    kZoneListContains;
uint32_t IsSegmentBlocked(uint32_t context, uint32_t from, uint32_t to, uint32_t unused);
uint32_t SegmentHitsZoneObjects(uint32_t p, uint32_t q, uint32_t zone, uint32_t node);
uint32_t ZoneListContains(uint32_t zone, uint32_t item);

}  // namespace tavo::script::vectors

namespace tavo::script::vectors {

// ---- The spot states. The steps the update runs are kUpdateSpotSearch, kRecheckSpotPeriodically
// and kMoveToMarkedSpot above; kMarkReachableSpot marks a reachable spot (state 2).
void MarkReachableSpot(uint32_t context);
void UpdateSpotSearch(uint32_t context);
void RecheckSpotPeriodically(uint32_t context);
void MoveToMarkedSpot(uint32_t context);

// The candidate search: 0 none, 1 the best-scored candidate, 2 a later one (its point in out).
inline constexpr vdk::guest::Entry<0x8226CE08, uint32_t(uint32_t context, uint32_t out,
                                                        uint32_t mode)>
    kFindReachableCandidate;
// 1 when the point is too near the source point or, by the mode's bits, behind a blocked line.
inline constexpr vdk::guest::Entry<0x8226C1C0, uint32_t(uint32_t context, uint32_t point,
                                                        uint32_t mode)>
    kIsPointRejected;
// The rig's line test with its wide radii and ray count. Also TestRigClearance.
inline constexpr vdk::guest::Entry<0x8226C158, uint32_t(uint32_t context, uint32_t from,
                                                        uint32_t to)>
    kIsLineBlockedWide;
inline constexpr auto kTestRigClearance = kIsLineBlockedWide;
uint32_t TestRigClearance(uint32_t context, uint32_t a, uint32_t b);
// The rig's names of the spot steps: the segment test (TestRigSegment, its last word the
// subject), the free spot search (FindRigFreeSpot), the position test (IsRigPositionBlocked),
// the marking (SetRigGoalToFreeSpot) and the move to the marked spot (FinishRigMove).
inline constexpr auto kTestRigSegment = kIsSegmentBlocked;
inline constexpr auto kFindRigFreeSpot = kFindReachableCandidate;
inline constexpr auto kIsRigPositionBlocked = kIsPointRejected;
inline constexpr auto kSetRigGoalToFreeSpot = kMarkReachableSpot;
inline constexpr auto kFinishRigMove = kMoveToMarkedSpot;
// The point as the new spot: state 1, yaw and pitch pinned, the move's start and goal stored.
// Also BeginRigMoveTo.
inline constexpr vdk::guest::Entry<0x8226C478, void(uint32_t context, uint32_t point)>
    kBeginMoveToSpot;
inline constexpr auto kBeginRigMoveTo = kBeginMoveToSpot;
// Back to state 0 on the initial block. Also CancelRigMove.
inline constexpr vdk::guest::Entry<0x8226B5C0, void(uint32_t context)> kResetToIdleSpot;
inline constexpr auto kCancelRigMove = kResetToIdleSpot;

}  // namespace tavo::script::vectors

namespace tavo::script::vectors {

// ---- The candidate search (kFindReachableCandidate and kIsPointRejected above). Modes: 0x01 the
// line from the source point, 0x02 the line from the position, 0x04 near the position, 0x08 only
// better than the present spot. The list (spot_records.h) holds at most 256 entries.
inline constexpr vdk::guest::Entry<0x8226C9E8, void(uint32_t context, uint32_t mode)>
    kBuildCandidateList;
// The candidate displacement's score against the preferred block (lower is better).
inline constexpr vdk::guest::Entry<0x8226C670, float(uint32_t context, uint32_t displacement)>
    kScoreCandidate;
inline constexpr vdk::guest::Entry<0x8226C8A0, uint32_t(uint32_t context, uint32_t entry,
                                                        uint32_t mode, float score,
                                                        float reference)>
    kIsCandidateAcceptable;
// 1 and the candidate's point in out when it is not rejected, else 0.
inline constexpr vdk::guest::Entry<0x8226C2C0, uint32_t(uint32_t context, uint32_t entry,
                                                        uint32_t out, uint32_t mode)>
    kTryCandidateSpot;
// The sweep tests with the narrow radii, from -> to, and from -> a little past to.
inline constexpr vdk::guest::Entry<0x8226C068, uint32_t(uint32_t context, uint32_t from,
                                                        uint32_t to)>
    kIsLineBlockedFromPosition;
inline constexpr vdk::guest::Entry<0x8226C088, uint32_t(uint32_t context, uint32_t from,
                                                        uint32_t to)>
    kIsLineBlockedExtended;
// The node swept from start to end: on a hit 1 and the point backed off from it in out (1 also
// without out), else 0 and zeros.
inline constexpr vdk::guest::Entry<0x8226BE68, uint32_t(uint32_t context, uint32_t end,
                                                        uint32_t start, uint32_t out)>
    kFindSweepBackoffPoint;
uint32_t FindReachableCandidate(uint32_t context, uint32_t out, uint32_t mode);
void BuildCandidateList(uint32_t context, uint32_t mode);
float ScoreCandidate(uint32_t context, uint32_t displacement);
uint32_t IsCandidateAcceptable(uint32_t context, uint32_t entry, uint32_t mode, float score,
                               float reference);
uint32_t TryCandidateSpot(uint32_t context, uint32_t entry, uint32_t out, uint32_t mode);
uint32_t IsPointRejected(uint32_t context, uint32_t point, uint32_t mode);
uint32_t IsLineBlockedFromPosition(uint32_t context, uint32_t from, uint32_t to);
uint32_t IsLineBlockedExtended(uint32_t context, uint32_t from, uint32_t to);
uint32_t FindSweepBackoffPoint(uint32_t context, uint32_t end, uint32_t start, uint32_t out);

// The thick segment: the segment itself for one ray, else a ring of rays at the radii about it
// (none for a count of 0 or below). Also SweepTestAroundSegment (rays, subject).
inline constexpr vdk::guest::Entry<0x8226BBF0, uint32_t(uint32_t context, uint32_t from,
                                                        uint32_t to, float radius_a,
                                                        float radius_b, int32_t mask,
                                                        uint32_t flag)>
    kIsSweepBlocked;
inline constexpr auto kSweepTestAroundSegment = kIsSweepBlocked;
uint32_t SweepTestAroundSegment(uint32_t context, uint32_t a, uint32_t b, float radius_a,
                                float radius_b, int32_t rays, uint32_t subject);
// 1 when the node's sweep from start to end hits the level (the hit record written): camera and
// motion's blocking contact search.
inline constexpr auto kSweepNodeBetween = motion::camera::kFindBlockingContact;

}  // namespace tavo::script::vectors

// ---- Chain creation and control: built-ins that create the owner's chain and control the
// target's (chain records above). A full table or a missing chain changes nothing.

namespace tavo::script::vectors {

// A two-point chain from the source to the target object (arguments: source, target, link
// object, three effect words); boolean 1 when created, 0 with the arguments unevaluated when all
// eight records are in use. A link object other than the owner marks the chain linked and, when
// it owns a chain, takes that chain's group and makes the owner its follower.
inline constexpr vdk::guest::Entry<0x82270B00, uint32_t(uint32_t owner, uint32_t first,
                                                    uint32_t result)>
    kFnCreateChain;
// The target's chain ended (boolean 1) or none (0). No argument.
inline constexpr vdk::guest::Entry<0x822712C0, uint32_t(uint32_t owner, uint32_t first,
                                                    uint32_t result)>
    kFnRemoveChain;
// The target's chain starts drawing back to its source. No argument.
inline constexpr vdk::guest::Entry<0x82271330, uint32_t(uint32_t owner, uint32_t first,
                                                    uint32_t result)>
    kProcRetractChain;
// The vector by which the owner's chain's last point moves towards the point before it this
// frame (argument: step length; not above 0: the chain's speed); zero without a chain (argument
// unevaluated), with fewer than two points (the chain drawn back) or with the last two points
// together (a chain of three or more loses the point before the last).
inline constexpr vdk::guest::Entry<0x82271398, uint32_t(uint32_t owner, uint32_t first,
                                                    uint32_t result)>
    kFnGetChainStep;

}  // namespace tavo::script::vectors
