// The operators' registrations at their numbers' slots of the image's operator table: binding the
// image's slots puts each operator at the code address its slot holds, which is how the
// evaluator reaches it.
#include <vdk/guest/registry.h>

#include "script/input/controls_api.h"
#include "script/input/controls_records.h"
#include "script/input/events_api.h"

namespace tavo::script::input {

// EvaluateControlNode runs a bound node like any other, while CaptureKey overwrites its first
// operand with a key code. Both hold only while the tag's low byte is the number of a key test.
static_assert((kKeyBinding & 0xFF) == kOpKeyHeldFor, "the key binding is a key test");
// Captures and lookups compare the whole tag, so the same test under its A number runs alike but
// is not captured.
static_assert((kPadButtonBinding & 0xFF) == kOpPadHeldForB, "the pad binding is a pad test");

// The evaluator picks the handler by the node's operator byte alone, so a wrong pairing here
// changes what existing programs test.
VDK_GUEST_SLOT(kControlOpTable, kOpAnd, OpAnd);
VDK_GUEST_SLOT(kControlOpTable, kOpOr, OpOr);
VDK_GUEST_SLOT(kControlOpTable, kOpNot, OpNot);
VDK_GUEST_SLOT(kControlOpTable, kOpKeyJustPressed, OpKeyJustPressed);
VDK_GUEST_SLOT(kControlOpTable, kOpKeyJustReleased, OpKeyJustReleased);
VDK_GUEST_SLOT(kControlOpTable, kOpKeyHeldFor, OpKeyHeldFor);
VDK_GUEST_SLOT(kControlOpTable, kOpKeyUpFor, OpKeyUpFor);
// State 1 satisfies just-pressed and down, -1 just-released and up, 0 none of the four. A
// reference outside the control table satisfies only up.
VDK_GUEST_SLOT(kControlOpTable, kOpControlJustPressed, OpControlJustPressed);
VDK_GUEST_SLOT(kControlOpTable, kOpControlDown, OpControlDown);
VDK_GUEST_SLOT(kControlOpTable, kOpControlJustReleased, OpControlJustReleased);
VDK_GUEST_SLOT(kControlOpTable, kOpControlUp, OpControlUp);
VDK_GUEST_SLOT(kControlOpTable, kOpPadMaskJustPressed, OpPadMaskJustPressed);
VDK_GUEST_SLOT(kControlOpTable, kOpPadMaskJustReleased, OpPadMaskJustReleased);
VDK_GUEST_SLOT(kControlOpTable, kOpPadMaskHeldFor, OpPadMaskHeldFor);
VDK_GUEST_SLOT(kControlOpTable, kOpPadMaskUpFor, OpPadMaskUpFor);
// Stops at the first operand that is not 1, leaving the cursor right after it; OpAnd and OpOr
// evaluate both operands regardless.
VDK_GUEST_SLOT(kControlOpTable, kOpAllOf, OpAllOf);
// Gives 0 without moving the cursor. An entry no function serves would raise the missing-operator
// error instead.
VDK_GUEST_SLOT(kControlOpTable, kOpFalseA, OpFalse);
VDK_GUEST_SLOT(kControlOpTable, kOpFalseB, OpFalse);
VDK_GUEST_SLOT(kControlOpTable, kOpFalseC, OpFalse);
VDK_GUEST_SLOT(kControlOpTable, kOpPadJustPressedA, OpPadJustPressed);
VDK_GUEST_SLOT(kControlOpTable, kOpPadJustReleasedA, OpPadJustReleased);
VDK_GUEST_SLOT(kControlOpTable, kOpPadHeldForA, OpPadHeldFor);
VDK_GUEST_SLOT(kControlOpTable, kOpPadUpForA, OpPadUpFor);
VDK_GUEST_SLOT(kControlOpTable, kOpPadJustPressedB, OpPadJustPressed);
VDK_GUEST_SLOT(kControlOpTable, kOpPadJustReleasedB, OpPadJustReleased);
VDK_GUEST_SLOT(kControlOpTable, kOpPadHeldForB, OpPadHeldFor);
VDK_GUEST_SLOT(kControlOpTable, kOpPadUpForB, OpPadUpFor);
VDK_GUEST_SLOT(kControlOpTable, kOpFalseD, OpFalse);
VDK_GUEST_SLOT(kControlOpTable, kOpFalseE, OpFalse);
VDK_GUEST_SLOT(kControlOpTable, kOpSeqKeyEvent, OpSeqKeyEvent);
VDK_GUEST_SLOT(kControlOpTable, kOpSeqPadEvent, OpSeqPadEvent);
VDK_GUEST_SLOT(kControlOpTable, kOpSeqPadEventJustReleased, OpSeqPadEventJustReleased);
VDK_GUEST_SLOT(kControlOpTable, kOpSeqKeyEventJustReleased, OpSeqKeyEventJustReleased);
VDK_GUEST_SLOT(kControlOpTable, kOpFalseF, OpFalse);
// Returns the node address, of which callers test the low byte: 0x82001234 gives 0x34, neither 1
// for OpAnd nor 0 for OpNot.
VDK_GUEST_SLOT(kControlOpTable, kOpNothing, OpNothing);
// From here on, operators also write the current control's analog value, which EvaluateControl
// resets first; the last one in range wins.
VDK_GUEST_SLOT(kControlOpTable, kOpAxisInRange, OpAxisInRange);
VDK_GUEST_SLOT(kControlOpTable, kOpStickAngleInRange, OpStickAngleInRange);
VDK_GUEST_SLOT(kControlOpTable, kOpStickMagnitudeInRange, OpStickMagnitudeInRange);
VDK_GUEST_SLOT(kControlOpTable, kOpStickGateMagnitudeInRange, OpStickGateMagnitudeInRange);

}  // namespace tavo::script::input
