// The codes of the script faults the interpreter and its built-ins report, and the error report's
// thresholds. Every report goes through ReportScriptError (error context 0, the interpreter's
// module byte) and is recorded, never fatal: a compiled script comes from game data or a mod, and
// a fault in it must not end the game. The evaluation then goes on along the fault's own path.
#pragma once

#include <cstdint>

namespace tavo::script::interpreter {

using ScriptError = uint16_t;

inline constexpr ScriptError kErrorFieldRead = 10;          // a node's own field could not be read
inline constexpr ScriptError kErrorCoreModule = 12;         // a pending core-module error, cleared
inline constexpr ScriptError kErrorListFull = 14;           // append or insert into a full list
inline constexpr ScriptError kErrorListIndex = 16;          // a list index past the end, or a
                                                            // list whose count passes its room
inline constexpr ScriptError kErrorNoSuspensionEntry = 24;  // no free suspension entry
inline constexpr ScriptError kErrorFieldAccess = 34;        // an object field read or write failed
inline constexpr ScriptError kErrorIndexNotServedA = 39;    // a built-in entered under an index it
inline constexpr ScriptError kErrorIndexNotServedB = 40;    // does not serve (per handler)
inline constexpr ScriptError kErrorConditionNotServed = 43;  // the same for a condition
inline constexpr ScriptError kErrorNoMotionRecord = 58;     // a node without a motion record
inline constexpr ScriptError kNoticeCoreModule = 68;        // a pending core-module error (notice)
// Script data that does not agree with itself: a script record copy larger than the size its
// source asks for, or a script model with more states than any script has.
inline constexpr ScriptError kErrorScriptDataMismatch = 80;
// A count or size in script data past what any script holds (script states, variable storage,
// nodes of one array): the block is not asked of the engine allocator, whose refusal would end the
// game, and nothing is written.
inline constexpr ScriptError kErrorScriptDataTooLarge = 81;

// Faults of malformed compiled scripts that the interpreter's own checks find.
inline constexpr ScriptError kErrorBadNodeType = 70;        // type 44 or more, or an empty entry
inline constexpr ScriptError kErrorNodeOutsideScript = 71;  // a node outside every node array
inline constexpr ScriptError kErrorBadBuiltinIndex = 72;    // a built-in index past its table
inline constexpr ScriptError kErrorLoopFramesFull = 73;     // too many open while loops
inline constexpr ScriptError kErrorRunTooLong = 74;         // a run evaluated too many statements
inline constexpr ScriptError kErrorSubScriptTooDeep = 75;   // sub-scripts nested too deep
inline constexpr ScriptError kErrorBadScriptAddress = 76;   // an address from a script that names
                                                            // no memory or no record it may reach
inline constexpr ScriptError kErrorEvaluationTooDeep = 77;  // expressions nested too deep
inline constexpr ScriptError kErrorBadVariable = 78;  // a variable the object's model does not
                                                      // describe (number, type or storage), an
                                                      // array index past its array, or a list
                                                      // store from a value that is no list

// Faults the built-ins' own checks find.
inline constexpr ScriptError kErrorLoopStackFull = 90;      // a loop opened past the loop stack
inline constexpr ScriptError kErrorLoopOutsideScript = 91;  // a loop entry of another node array
inline constexpr ScriptError kErrorTextDoesNotFit = 92;     // a text write cut at the text bound
inline constexpr ScriptError kErrorIndexOutOfRange = 93;    // a channel or slot past its array
// A raw address from a script outside the records the built-in may write (the owner's variable
// storage for the word stores of the object state procedures).
inline constexpr ScriptError kErrorAddressOutsideRecords = 94;

// The threshold the image's error report passes: codes below it would end the game through the
// installed error hook. Kept for the notice form, which passes it as it is.
inline constexpr uint16_t kConsoleFatalBelow = 67;
// The threshold ReportScriptError passes: no script fault is fatal.
inline constexpr uint16_t kScriptFaultFatalBelow = 0;

}  // namespace tavo::script::interpreter
