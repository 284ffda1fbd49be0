// The control evaluator's globals and the tables of the console image that the control programs,
// the bindings and the per-frame update read.
//
// None of these has an address any description of the image gives: the evaluator's words and the
// image's tables are placed by this port in the image's uninitialised data (their rows in
// placed_globals.h), in a range apart from the input block's other placed globals, so that a
// known address replaces a placed one in one place. The image tables therefore hold what whoever
// knows them writes there (tests and the end-to-end image plant them); until then the operator
// table is empty and every operator byte is missing. The operators register at their numbers'
// slots of the operator table (control_operator_slots.cpp), so an image that gives a slot a code
// address gets that number's operator there.
#pragma once

#include <cstdint>
#include <iterator>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>
#include <vdk/guest/registry.h>

#include "placed_globals.h"

namespace tavo::script::input {

// ---- The evaluator's words ----------------------------------------------------------------------

struct ControlEvaluation {
  vdk::be_u32 cursor;           // the next ControlNode to read
  vdk::be_u32 current_control;  // the ControlRecord being evaluated (the last one afterwards)
  vdk::be_u32 sequence_step;    // the input event the next sequence-step operator examines
  vdk::be_u32 controlling_pad;  // the pad (0-3) whose START others cannot take control from
};
VDK_RECORD_SIZE(ControlEvaluation, 16);
VDK_RECORD_OFFSET(ControlEvaluation, current_control, 4);
VDK_RECORD_OFFSET(ControlEvaluation, sequence_step, 8);
VDK_RECORD_OFFSET(ControlEvaluation, controlling_pad, 12);

inline constexpr vdk::GuestPtr<ControlEvaluation> kControlEvaluation{
    placed::kControlEvaluation.first};
static_assert(sizeof(ControlEvaluation) <= placed::kControlEvaluation.size);

// ---- Program nodes
// -------------------------------------------------------------------------------

inline constexpr uint32_t kNodeSize = 12;

// A leaf operand as its operator reads it: a u16 value (a slot, a code, a key) or a u32 word (a
// count, a control's address) at +0, and for range tests a hold-count range at +9 and +10.
struct ControlLeaf {
  vdk::be_u16 value;
  vdk::Pad<7> unused_2;
  vdk::be_u8 low;
  vdk::be_u8 high;
  vdk::Pad<1> unused_11;
};
VDK_RECORD_SIZE(ControlLeaf, 12);
VDK_RECORD_OFFSET(ControlLeaf, low, 9);
VDK_RECORD_OFFSET(ControlLeaf, high, 10);

// ---- The control operator table -----------------------------------------------------------------

// 256 guest code addresses indexed by a node's operator byte; 0: no operator. Every operator is
// called through the function table at the address its entry holds.
inline constexpr vdk::guest::ImageTable kControlOpTable{placed::kControlOpTable.first, 4, 256};
static_assert(kControlOpTable.stride * kControlOpTable.count <= placed::kControlOpTable.size);
static_assert(kControlOpTable.count == 256, "an operator byte never indexes past the table");

// The operator numbers of the port's operator table: the image gives each number the code address
// its registration (control_operator_slots.cpp) binds. The numbers are the image's to choose; these
// keep the bindings' tags: each binding tag's number is a key or pad test, the key binding 0xF006
// a key test with the key first (kOpKeyHeldFor) and the pad button binding 0xF01A a pad test with
// the slot first and the control code second (kOpPadHeldForB). The image holds the first four pad
// tests and the constant false more than once.
enum ControlOperator : uint8_t {
  kOpAnd = 0x01,
  kOpOr = 0x02,
  kOpNot = 0x03,
  kOpKeyJustPressed = 0x04,
  kOpKeyJustReleased = 0x05,
  kOpKeyHeldFor = 0x06,
  kOpKeyUpFor = 0x07,
  kOpControlJustPressed = 0x08,
  kOpControlDown = 0x09,
  kOpControlJustReleased = 0x0A,
  kOpControlUp = 0x0B,
  kOpPadMaskJustPressed = 0x0C,
  kOpPadMaskJustReleased = 0x0D,
  kOpPadMaskHeldFor = 0x0E,
  kOpPadMaskUpFor = 0x0F,
  kOpAllOf = 0x10,
  kOpFalseA = 0x11,
  kOpFalseB = 0x12,
  kOpFalseC = 0x13,
  kOpPadJustPressedA = 0x14,
  kOpPadJustReleasedA = 0x15,
  kOpPadHeldForA = 0x16,
  kOpPadUpForA = 0x17,
  kOpPadJustPressedB = 0x18,
  kOpPadJustReleasedB = 0x19,
  kOpPadHeldForB = 0x1A,
  kOpPadUpForB = 0x1B,
  kOpFalseD = 0x1C,
  kOpFalseE = 0x1D,
  kOpSeqKeyEvent = 0x1E,
  kOpSeqPadEvent = 0x1F,
  kOpSeqPadEventJustReleased = 0x20,
  kOpSeqKeyEventJustReleased = 0x21,
  kOpFalseF = 0x22,
  kOpNothing = 0x23,
  kOpAxisInRange = 0x24,
  kOpStickAngleInRange = 0x25,
  kOpStickMagnitudeInRange = 0x26,
  kOpStickGateMagnitudeInRange = 0x27,
};
// Every number above, each registered once; the image gives these slots code addresses and
// leaves every other slot 0 (no operator).
inline constexpr uint8_t kControlOperatorNumbers[] = {
    kOpAnd, kOpOr, kOpNot, kOpKeyJustPressed, kOpKeyJustReleased, kOpKeyHeldFor, kOpKeyUpFor,
    kOpControlJustPressed, kOpControlDown, kOpControlJustReleased, kOpControlUp,
    kOpPadMaskJustPressed, kOpPadMaskJustReleased, kOpPadMaskHeldFor, kOpPadMaskUpFor, kOpAllOf,
    kOpFalseA, kOpFalseB, kOpFalseC, kOpPadJustPressedA, kOpPadJustReleasedA, kOpPadHeldForA,
    kOpPadUpForA, kOpPadJustPressedB, kOpPadJustReleasedB, kOpPadHeldForB, kOpPadUpForB,
    kOpFalseD, kOpFalseE, kOpSeqKeyEvent, kOpSeqPadEvent, kOpSeqPadEventJustReleased,
    kOpSeqKeyEventJustReleased, kOpFalseF, kOpNothing, kOpAxisInRange, kOpStickAngleInRange,
    kOpStickMagnitudeInRange, kOpStickGateMagnitudeInRange};
static_assert(std::size(kControlOperatorNumbers) == 39);

// ---- The key scan and button tables -------------------------------------------------------------

// The key scan table: 8-byte entries whose +4 is a key code, ended by kTableEnd. The button code
// list is the same table's code field from its 14th entry on (108 bytes from its start).
struct ScanEntry {
  vdk::Pad<4> unused_0;
  vdk::be_u16 code;
  vdk::Pad<2> unused_6;
};
VDK_RECORD_SIZE(ScanEntry, 8);
VDK_RECORD_OFFSET(ScanEntry, code, 4);

inline constexpr uint16_t kTableEnd = 0xFFFF;
// The scan walks stop here even when the image's table has no end marker (256 keys and it).
inline constexpr uint32_t kMaxScanEntries = 257;

inline constexpr vdk::GuestPtr<ScanEntry> kKeyScanTable{placed::kKeyScanTable.first};
static_assert(kMaxScanEntries * sizeof(ScanEntry) <= placed::kKeyScanTable.size);
// Button code k is the code field of kButtonCodeList[k] (the scan table's entry 13 + k).
inline constexpr uint32_t kButtonCodeListOffset = 108;
inline constexpr vdk::GuestPtr<ScanEntry> kButtonCodeList{kKeyScanTable.address() +
                                                          kButtonCodeListOffset - 4};
// The button masks (u32): the event scan walks 63, the button tests and captures the first 32.
inline constexpr uint32_t kButtonMaskCount = 63;
inline constexpr uint32_t kTestedButtonMasks = 32;
inline constexpr vdk::GuestPtr<vdk::be_u32> kButtonMaskTable{placed::kButtonMaskTable.first};
static_assert(kButtonMaskCount * sizeof(vdk::be_u32) <= placed::kButtonMaskTable.size);

// ---- The analog operators' constants ------------------------------------------------------------

// From an axis value (-1..1) to the integer scale of the range operands; the gate magnitude's cap.
inline constexpr vdk::GuestPtr<vdk::be_f32> kAxisPercentScale{placed::kAxisPercentScale.first};
// The single-axis dead zone's bounds on the scaled value, and the gain beyond it.
inline constexpr vdk::GuestPtr<vdk::be_f32> kAxisDeadZoneHigh{placed::kAxisDeadZoneHigh.first};
inline constexpr vdk::GuestPtr<vdk::be_f32> kAxisDeadZoneLow{placed::kAxisDeadZoneLow.first};
inline constexpr vdk::GuestPtr<vdk::be_f32> kAxisDeadZoneGain{placed::kAxisDeadZoneGain.first};
// The stick angle's dead zone on the unscaled axis values.
inline constexpr vdk::GuestPtr<vdk::be_f32> kStickDeadZoneHigh{placed::kStickDeadZoneHigh.first};
inline constexpr vdk::GuestPtr<vdk::be_f32> kStickDeadZoneLow{placed::kStickDeadZoneLow.first};
// Applied to the stick angle in radians.
inline constexpr vdk::GuestPtr<vdk::be_f32> kAngleScale{placed::kAngleScale.first};
// From the folded stick angle to a gate bucket.
inline constexpr vdk::GuestPtr<vdk::be_f32> kGateBucketScale{placed::kGateBucketScale.first};
// Applied to the stick magnitude (double).
inline constexpr vdk::GuestPtr<vdk::be_f64> kMagnitudeScale{placed::kMagnitudeScale.first};
// The angle about which the stick angle folds for the gate look-up (double).
inline constexpr vdk::GuestPtr<vdk::be_f64> kGateAngleOffset{placed::kGateAngleOffset.first};
// The gate radius of each bucket: bucket b is the float 4 x b bytes below this address (the table
// runs backwards), in the room of kMaxGateBuckets floats kept for it.
inline constexpr uint32_t kMaxGateBuckets = 64;
inline constexpr uint32_t kGateRadiusTable = placed::kGateRadiusTable.end() - 4;
static_assert(kMaxGateBuckets * 4 == placed::kGateRadiusTable.size);

}  // namespace tavo::script::input
