// The script built-in functions 1 to 26 that the call-built-in instructions reach by number.
#pragma once

#include <cstdint>

#include <vdk/guest/pointer.h>

#include "sound/framework/strings/sound_string_records.h"

namespace tavo::sound::script {

struct SoundScriptCursor;

// A built-in: the cursor that runs the script and the argument area (stack base + argument base,
// 0 when the argument base is not below the stack size). Arguments are 32-bit big-endian cells in
// order (a sound id takes two); a result goes through a slot bound to the destination argument
// that follows the call instruction in the code.
using ScriptBuiltin = void (*)(vdk::GuestPtr<SoundScriptCursor> cursor, uint32_t arguments);

inline constexpr int32_t kScriptBuiltinCount = 26;

// The built-in of a number from 1 to 26; nullptr for every other number, 0 and negatives included.
ScriptBuiltin GetScriptBuiltin(int32_t number);

// The built-ins by number.
void ScriptBuiltinRandomInt(vdk::GuestPtr<SoundScriptCursor> cursor, uint32_t arguments);     // 1
void ScriptBuiltinRandomFloat(vdk::GuestPtr<SoundScriptCursor> cursor, uint32_t arguments);   // 2
void ScriptBuiltinPrint(vdk::GuestPtr<SoundScriptCursor> cursor, uint32_t arguments);         // 3
void ScriptBuiltinHandleById(vdk::GuestPtr<SoundScriptCursor> cursor, uint32_t arguments);    // 4
void ScriptBuiltinAbsFloat(vdk::GuestPtr<SoundScriptCursor> cursor, uint32_t arguments);      // 5
void ScriptBuiltinAbsInt(vdk::GuestPtr<SoundScriptCursor> cursor, uint32_t arguments);        // 6
void ScriptBuiltinModFloat(vdk::GuestPtr<SoundScriptCursor> cursor, uint32_t arguments);      // 7
void ScriptBuiltinModInt(vdk::GuestPtr<SoundScriptCursor> cursor, uint32_t arguments);        // 8
void ScriptBuiltinIntToFloat(vdk::GuestPtr<SoundScriptCursor> cursor, uint32_t arguments);    // 9
void ScriptBuiltinPitchToRatio(vdk::GuestPtr<SoundScriptCursor> cursor, uint32_t arguments);  // 10
void ScriptBuiltinNoOpA(vdk::GuestPtr<SoundScriptCursor> cursor, uint32_t arguments);         // 11
void ScriptBuiltinNoOpB(vdk::GuestPtr<SoundScriptCursor> cursor, uint32_t arguments);         // 12
void ScriptBuiltinFloor(vdk::GuestPtr<SoundScriptCursor> cursor, uint32_t arguments);         // 13
void ScriptBuiltinFloorToInt(vdk::GuestPtr<SoundScriptCursor> cursor, uint32_t arguments);    // 14
void ScriptBuiltinCos(vdk::GuestPtr<SoundScriptCursor> cursor, uint32_t arguments);           // 15
void ScriptBuiltinSin(vdk::GuestPtr<SoundScriptCursor> cursor, uint32_t arguments);           // 16
void ScriptBuiltinLog10(vdk::GuestPtr<SoundScriptCursor> cursor, uint32_t arguments);         // 17
void ScriptBuiltinLn(vdk::GuestPtr<SoundScriptCursor> cursor, uint32_t arguments);            // 18
void ScriptBuiltinExp(vdk::GuestPtr<SoundScriptCursor> cursor, uint32_t arguments);           // 19
void ScriptBuiltinSelf(vdk::GuestPtr<SoundScriptCursor> cursor, uint32_t arguments);          // 20
void ScriptBuiltinPow(vdk::GuestPtr<SoundScriptCursor> cursor, uint32_t arguments);           // 21
void ScriptBuiltinTickCount(vdk::GuestPtr<SoundScriptCursor> cursor, uint32_t arguments);     // 22
void ScriptBuiltinStringToInt(vdk::GuestPtr<SoundScriptCursor> cursor, uint32_t arguments);   // 23
void ScriptBuiltinLeft(vdk::GuestPtr<SoundScriptCursor> cursor, uint32_t arguments);          // 24
void ScriptBuiltinRight(vdk::GuestPtr<SoundScriptCursor> cursor, uint32_t arguments);         // 25
void ScriptBuiltinMid(vdk::GuestPtr<SoundScriptCursor> cursor, uint32_t arguments);           // 26

// Constructs the string from count characters at text: the shared empty buffer for count 0,
// otherwise a new buffer of count + 1 bytes holding them and a terminator. When the buffer cannot
// be had the string is left empty (the shared buffer) and the failure is logged once.
void SoundStringFromRange(vdk::GuestPtr<framework::SoundString> string, uint32_t text,
                          uint32_t count);

}  // namespace tavo::sound::script
