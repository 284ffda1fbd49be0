// The script built-ins' vector and position family: the entries other subsystems call.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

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

}  // namespace tavo::script::vectors

// ---- Chain table -------------------------------------------------------------------------------
// Chains (also paths) in the eight records of kChainTable (chain_records.h). Every walk over a
// chain's points stops at the record's 100; indexes outside the count change nothing.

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

}  // namespace tavo::script::vectors
