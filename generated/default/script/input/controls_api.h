// The controls: control programs and their operators, the per-frame update and the control
// queries, bindings and the key table, and the pad slots' settings, control pairs and rumble
// wrappers. What other subsystems call; entries where the image's address is known, plain
// functions otherwise.
//
// A record argument is a ControlRecord address; 0 stands for no control and every query answers
// for it as stated. A slot is a pad slot 0..16 (source record slot + 2).
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "script/input/controls_records.h"
#include "script/input/input_records.h"

namespace tavo::script::input {

// ---- Control programs -------------------------------------------------------------------------

// Evaluates the control's program into its state's verdict (1 down, 0 not) and its analog value
// (kZero's value unless an analog operator writes one); 0 for a control without a program.
uint32_t EvaluateControl(uint32_t control);
// Runs the operator of the node through the operator table; 0 when the table has none for it.
// An evaluation stops (every further node gives 0) once it nests deeper than kMaxProgramDepth or
// runs more than kMaxProgramNodes operators.
uint32_t EvaluateControlNode(uint32_t node);
inline constexpr uint32_t kMaxProgramDepth = 64;
inline constexpr uint32_t kMaxProgramNodes = 4096;
// How many evaluations a bound has stopped since the program started (each program's first stop
// is also logged on "input").
uint64_t StoppedEvaluationCount();
// The operator byte's missing handler: input error 12 under fatal-below 14.
inline constexpr uint16_t kMissingOperatorError = 12;
inline constexpr uint16_t kMissingOperatorFatalBelow = 14;

// The operators, each called with its node's address by the operator table. Structural ones:
uint32_t OpAnd(uint32_t node);
uint32_t OpOr(uint32_t node);
uint32_t OpNot(uint32_t node);
uint32_t OpControlJustPressed(uint32_t node);
uint32_t OpControlDown(uint32_t node);
uint32_t OpControlJustReleased(uint32_t node);
uint32_t OpControlUp(uint32_t node);
uint32_t OpAllOf(uint32_t node);
uint32_t OpFalse(uint32_t node);    // the table holds it six times
uint32_t OpNothing(uint32_t node);  // answers the node's address
// A key or a pad control, against the history and the hold counters (the table holds each of
// the first four pad operators twice):
uint32_t OpKeyJustPressed(uint32_t node);
uint32_t OpKeyJustReleased(uint32_t node);
uint32_t OpKeyHeldFor(uint32_t node);
uint32_t OpKeyUpFor(uint32_t node);
uint32_t OpPadJustPressed(uint32_t node);
uint32_t OpPadJustReleased(uint32_t node);
uint32_t OpPadHeldFor(uint32_t node);
uint32_t OpPadUpFor(uint32_t node);
uint32_t OpPadMaskJustPressed(uint32_t node);
uint32_t OpPadMaskJustReleased(uint32_t node);
uint32_t OpPadMaskHeldFor(uint32_t node);
uint32_t OpPadMaskUpFor(uint32_t node);
// A pad's axes against an integer range, writing the control's analog value when in range:
uint32_t OpAxisInRange(uint32_t node);
uint32_t OpStickAngleInRange(uint32_t node);
uint32_t OpStickMagnitudeInRange(uint32_t node);
uint32_t OpStickGateMagnitudeInRange(uint32_t node);

// ---- The per-frame update and the control queries ---------------------------------------------

// Reads the pads, picks the controlling pad, updates the devices, the events and every enabled
// control, then the rumble at the effect time (0: no rumble update).
inline constexpr vdk::guest::Entry<0x82297ED0, void(uint32_t effect_time)> kPollInput;
void PollInput(uint32_t effect_time);

inline constexpr vdk::guest::Entry<0x822978E0, void()> kResetAllControls;
inline constexpr vdk::guest::Entry<0x82296C30, void(uint32_t record)> kResetAndEnableControl;
inline constexpr vdk::guest::Entry<0x82296C50, void(uint32_t record)> kResetAndDisableControl;
inline constexpr vdk::guest::Entry<0x82297C80, uint32_t(uint32_t record)> kIsControlDown;
inline constexpr vdk::guest::Entry<0x82297D38, float(uint32_t record)> kGetControlValue;

uint32_t GetControlCount();
// The address of record n of the control table: the logical control n that the front end, the
// debug view and the debug menu read by number; 0 (no control) past the table's count or when
// there is no table.
uint32_t ControlRecordAt(uint32_t n);
// Whether the address is that of a record of the control table (0 is none): the only control
// records there are, so a control word from data or a script is read only when it is one.
bool IsTableControl(uint32_t address);
// The last control whose name, and the first whose alternative name, equals the text ignoring
// the case of A..Z; 0 when none does.
uint32_t FindControlByName(uint32_t text);
uint32_t FindControlByAltName(uint32_t text);
void ResetAllControls();
void DisableAllControls();
void ResetAndEnableControl(uint32_t record);   // enabled, state -2
void ResetAndDisableControl(uint32_t record);  // frozen, state -2
uint8_t IsControlEnabled(uint32_t record);
uint32_t IsControlJustPressed(uint32_t record);
uint32_t IsControlDown(uint32_t record);
uint32_t IsControlJustReleased(uint32_t record);
uint32_t IsControlUp(uint32_t record);
int32_t GetControlState(uint32_t record);      // -2 for no control
uint32_t GetControlHoldTime(uint32_t record);  // |state|
float GetControlValue(uint32_t record);
uint8_t GetControlsActiveFlag();

// ---- Bindings and the key table ---------------------------------------------------------------

// The two bindings the bindings code understands, as a program's first 16 bits.
inline constexpr uint16_t kKeyBinding = 0xF006;        // key code
inline constexpr uint16_t kPadButtonBinding = 0xF01A;  // pad slot, control code
inline constexpr uint32_t kNoBindingKey = 0xFFFFFFFF;
inline constexpr uint16_t kPadCodeKeyFlag = 0x8000;  // a pad code's key table entry

// The last named control whose program is a binding with the tag and, for a key, the key
// `second`; for a pad button, the slot `first` and the code `second`. 0 when none is.
uint32_t FindControlByBinding(uint16_t tag, uint16_t first, uint16_t second);
uint16_t GetControlBindingCode(uint32_t record);
void SetControlBindingCode(uint32_t record, uint16_t code);
// The binding packed into a word, kNoBindingKey when there is none; restored from one.
// Also GetControlCode.
inline constexpr vdk::guest::Entry<0x82297120, uint32_t(uint32_t record)> kGetControlBindingKey;
inline constexpr vdk::guest::Entry<0x82297210, void(uint32_t record, uint32_t key)>
    kSetControlBindingKey;
uint32_t GetControlBindingKey(uint32_t record);
void SetControlBindingKey(uint32_t record, uint32_t key);
// Binds the control to the key or button newly pressed this frame. Mode 0 takes it, 1 takes it
// and gives another control bound to it this control's old one, 2 takes it only when no other
// control has it. 1 when bound.
inline constexpr vdk::guest::Entry<0x82297980, uint32_t(uint32_t record, uint8_t mode)>
    kCaptureControlBinding;
uint32_t CaptureControlBinding(uint32_t record, uint8_t mode);
// The key table's display word of the control's binding, 0 when none. Also GetControlLabelText.
inline constexpr vdk::guest::Entry<0x82297BF8, uint32_t(uint32_t record)> kGetControlDisplayWord;
uint32_t GetControlDisplayWord(uint32_t record);
uint32_t LookupKeyTable(uint16_t code, uint8_t column);
uint32_t CountKeyTableEntries();
uint32_t IsAnyKeyNewlyPressed();
uint32_t IsAnyPadButtonNewlyPressed();
// A node list {s32 count, u32 nodes}: the value stored after the first 0xF00A node (1), or
// nothing stored (0); every node's word +4 copied to its word +0.
inline constexpr vdk::guest::Entry<0x82297018, uint32_t(uint32_t list, uint32_t value)>
    kSetNodeListValue;
inline constexpr vdk::guest::Entry<0x822970E0, void(uint32_t list)> kCopyNodeListValues;
uint32_t SetNodeListValue(uint32_t list, uint32_t value);
void CopyNodeListValues(uint32_t list);

// ---- Pad-slot settings ------------------------------------------------------------------------

// Slot and pair arguments outside 0..16 and 0..15 are ignored: setters store nothing, getters
// leave their out cells and answer 0.
inline constexpr vdk::guest::Entry<0x82298418, void(uint8_t slot, uint32_t first, uint32_t second)>
    kGetPadSlotPairA;
inline constexpr vdk::guest::Entry<0x82298448, void(uint8_t slot, uint32_t first, uint32_t second)>
    kGetPadSlotPairB;
inline constexpr vdk::guest::Entry<0x822984A8, void(uint8_t slot, uint8_t first, uint8_t second)>
    kSetPadSlotPairA;
inline constexpr vdk::guest::Entry<0x822984D0, void(uint8_t slot, uint8_t first, uint8_t second)>
    kSetPadSlotPairB;
inline constexpr vdk::guest::Entry<0x822984F8, void(uint8_t slot, uint8_t first, uint8_t second)>
    kSetPadSlotPairC;
inline constexpr vdk::guest::Entry<0x82298348, void(uint8_t slot, uint32_t a, uint32_t b)>
    kGetPadSlotWords;
inline constexpr vdk::guest::Entry<0x822982B0, void(uint8_t slot, uint32_t a, uint32_t b)>
    kSetPadSlotWords;
inline constexpr vdk::guest::Entry<0x82298A60, void(uint8_t slot, uint32_t a, uint32_t b,
                                                    uint32_t c, uint32_t d)>
    kSetPadSlotFourWords;
inline constexpr vdk::guest::Entry<0x82298A98, void(uint8_t slot, uint32_t c, uint32_t d)>
    kGetPadSlotWordsCD;
inline constexpr vdk::guest::Entry<0x822982D8, void(uint8_t slot, uint32_t a, uint32_t b,
                                                    uint32_t c, uint32_t d, uint32_t e)>
    kSetPadSlotFiveWords;
inline constexpr vdk::guest::Entry<0x82298378, void(uint8_t slot, uint32_t a, uint32_t b,
                                                    uint32_t c, uint32_t d, uint32_t e)>
    kGetPadSlotFiveWords;
inline constexpr vdk::guest::Entry<0x82298328, void(uint8_t slot, uint8_t value)> kSetPadSlotByte;
inline constexpr vdk::guest::Entry<0x822983D8, uint8_t(uint8_t slot)> kGetPadSlotByte;
inline constexpr vdk::guest::Entry<0x82298618, void(uint8_t slot, uint32_t vector)>
    kSetPadSlotVector;
inline constexpr vdk::guest::Entry<0x82298650, void(uint8_t slot, uint32_t vector)>
    kGetPadSlotVector;
inline constexpr vdk::guest::Entry<0x82298688, void(uint8_t slot, uint16_t value)>
    kSetPadSlotShortA;
inline constexpr vdk::guest::Entry<0x822986C8, void(uint8_t slot, uint16_t value)>
    kSetPadSlotShortB;
inline constexpr vdk::guest::Entry<0x82298708, void(uint8_t slot, float value)> kSetPadSlotFloatA;
inline constexpr vdk::guest::Entry<0x82298728, float(uint8_t slot)> kGetPadSlotFloatA;
inline constexpr vdk::guest::Entry<0x82298748, void(uint8_t slot, float value)> kSetPadSlotFloatB;
inline constexpr vdk::guest::Entry<0x82298788, void(uint8_t slot, float value)> kSetPadSlotFloatC;
inline constexpr vdk::guest::Entry<0x822987C8, void(uint8_t slot, uint32_t value)> kSetPadSlotWordD;
// The whole PadSettings block. The slots follow the argument order whatever the type: word E,
// after the three floats, is the eighth slot (r10).
inline constexpr vdk::guest::Entry<0x82298520, void(uint8_t slot, uint32_t vector, uint16_t short_a,
                                                    uint16_t short_b, float float_a, float float_b,
                                                    float float_c, uint32_t word_e)>
    kSetPadSettings;
inline constexpr vdk::guest::Entry<0x82298808, void(uint8_t slot, uint8_t pair, uint32_t primary,
                                                    uint32_t secondary)>
    kSetPadSlotControlPair;

void GetPadSlotPairA(uint8_t slot, uint32_t first, uint32_t second);
void GetPadSlotPairB(uint8_t slot, uint32_t first, uint32_t second);
void GetPadSlotPairC(uint8_t slot, uint32_t first, uint32_t second);
void SetPadSlotPairA(uint8_t slot, uint8_t first, uint8_t second);
void SetPadSlotPairB(uint8_t slot, uint8_t first, uint8_t second);
void SetPadSlotPairC(uint8_t slot, uint8_t first, uint8_t second);
void GetPadSlotWords(uint8_t slot, uint32_t a, uint32_t b);
void SetPadSlotWords(uint8_t slot, uint32_t a, uint32_t b);
uint32_t GetPadSlotWordB(uint8_t slot);
void SetPadSlotFourWords(uint8_t slot, uint32_t a, uint32_t b, uint32_t c, uint32_t d);
void GetPadSlotWordsCD(uint8_t slot, uint32_t c, uint32_t d);
// V1 := c, V2 := d, V3 := a, V4 := b, V5 := e; the getter gives them back in the same order.
void SetPadSlotFiveWords(uint8_t slot, uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e);
void GetPadSlotFiveWords(uint8_t slot, uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e);
void SetPadSlotByte(uint8_t slot, uint8_t value);
uint8_t GetPadSlotByte(uint8_t slot);
void SetPadSlotVector(uint8_t slot, uint32_t vector);
void GetPadSlotVector(uint8_t slot, uint32_t vector);
void SetPadSlotShortA(uint8_t slot, uint16_t value);
uint16_t GetPadSlotShortA(uint8_t slot);
void SetPadSlotShortB(uint8_t slot, uint16_t value);
uint16_t GetPadSlotShortB(uint8_t slot);
void SetPadSlotFloatA(uint8_t slot, float value);
float GetPadSlotFloatA(uint8_t slot);
void SetPadSlotFloatB(uint8_t slot, float value);
float GetPadSlotFloatB(uint8_t slot);
void SetPadSlotFloatC(uint8_t slot, float value);
float GetPadSlotFloatC(uint8_t slot);
void SetPadSlotWordD(uint8_t slot, uint32_t value);
uint32_t GetPadSlotWordD(uint8_t slot);
void SetPadSettings(uint8_t slot, uint32_t vector, uint16_t short_a, uint16_t short_b,
                    float float_a, float float_b, float float_c, uint32_t word_e);
void GetPadSettings(uint8_t slot, uint32_t vector, uint32_t short_a, uint32_t short_b,
                    uint32_t float_a, uint32_t float_b, uint32_t float_c, uint32_t word_e);

// ---- Control pairs ----------------------------------------------------------------------------

void SetPadSlotControlPair(uint8_t slot, uint8_t pair, uint32_t primary, uint32_t secondary);
uint32_t IsPadSlotPairDown(uint8_t slot, uint8_t pair);
uint32_t IsPadSlotPairJustPressed(uint8_t slot, uint8_t pair);
uint32_t IsPadSlotPairJustReleased(uint8_t slot, uint8_t pair);
uint32_t IsPadSlotPairUp(uint8_t slot, uint8_t pair);

// ---- Rumble by pad slot -------------------------------------------------------------------------

// The rumble operations with a pad slot in place of the device: the slot's device (0 for a slot
// without one, or outside 0..16), which the rumble operations refuse; their results passed back.
int32_t PadSlotStartEffect(uint8_t slot, float p1, float p2, float p3, float p4, float p5,
                           float p6);
inline constexpr vdk::guest::Entry<0x82297518, void(uint8_t slot, int8_t record)>
    kPadSlotClearEffect;
void PadSlotClearEffect(uint8_t slot, int8_t record);
inline constexpr vdk::guest::Entry<0x82297538, void(uint8_t slot)> kPadSlotClearEffects;
void PadSlotClearEffects(uint8_t slot);
inline constexpr vdk::guest::Entry<0x82297558, void()> kClearAllPadEffects;
void ClearAllPadEffects();
inline constexpr vdk::guest::Entry<0x82297560, void(uint32_t start, uint8_t slot, int8_t record)>
    kPadSlotStartEffectAt;
void PadSlotStartEffectAt(uint32_t start, uint8_t slot, int8_t record);
inline constexpr vdk::guest::Entry<0x82297580, uint32_t(uint32_t end, uint8_t slot, int8_t record)>
    kPadSlotSetEffectEnd;
uint32_t PadSlotSetEffectEnd(uint32_t end, uint8_t slot, int8_t record);
// A slot effect (r3 start, r4 slot, f1..f6 the parameters).
inline constexpr vdk::guest::Entry<0x822975A0,
                                   int32_t(uint32_t start, uint8_t slot, float p1, float p2,
                                           float p3, float p4, float p5, float p6)>
    kProcessPadControlA;
int32_t ProcessPadControlA(uint32_t start, uint8_t slot, float p1, float p2, float p3, float p4,
                           float p5, float p6);
// The end of one effect slot.
inline constexpr vdk::guest::Entry<0x822975C0, void(uint32_t end, uint8_t slot, int8_t effect)>
    kProcessPadControlB;
void ProcessPadControlB(uint32_t end, uint8_t slot, int8_t effect);
inline constexpr vdk::guest::Entry<0x822975E0, void(uint32_t end, uint8_t slot)>
    kPadSlotSetSlotEnds;
void PadSlotSetSlotEnds(uint32_t end, uint8_t slot);
// (r3 start, r4 slot, r5 effect slot, f1 level, f2 time).
int32_t PadSlotStartRamp(uint32_t start, uint8_t slot, int8_t effect, float level, float time);
// Other names of the two slot effects the controller query built-in starts.
inline constexpr auto& PadQueryA = PadSlotStartEffect;
inline constexpr auto& PadQueryC = PadSlotStartRamp;
inline constexpr vdk::guest::Entry<0x82297600, void(uint32_t end)> kSetAllPadSlotEnds;
void SetAllPadSlotEnds(uint32_t end);
// Rumble muted; muted when the vibration setting is off.
inline constexpr vdk::guest::Entry<0x82297628, void()> kSetInputFlag;
void SetInputFlag();
inline constexpr vdk::guest::Entry<0x82297630, void()> kSetInputFlagFromGlobal;
void SetInputFlagFromGlobal();

// ---- Player controls: the two binding records of a player's control, the control words of the
// player's pad slot source (tables at 0x82C8CA70 and 0x82C8CAB0 with a stride of 73 words per
// player). A player outside 0 to 15, a control outside 0 to 15, or a word that is no control of
// the table counts as no record; the test is true when either record passes it.
inline constexpr uint32_t kPlayerBindingPlayers = 16;
inline constexpr uint32_t kPlayerBindingControls = kControlPairCount;
uint32_t IsPlayerControlDown(uint32_t player, uint32_t control);
uint32_t IsPlayerControlJustPressed(uint32_t player, uint32_t control);
uint32_t IsPlayerControlUp(uint32_t player, uint32_t control);
uint32_t IsPlayerControlJustReleased(uint32_t player, uint32_t control);

}  // namespace tavo::script::input
