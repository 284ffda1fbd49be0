// Message and string instructions: a message to the sound object a handle names, freeing a heap
// string object kept in a place, and building a text from two parts into a destination.
#pragma once

#include <cstdint>

#include "sound/script/operator_entries_api.h"

namespace tavo::sound::script {

// handle, then a bare string-pool offset: message 1001 to the run's host object, 1007 to any
// other, with a ScriptMessageRecord {name, argument area or 0, flag 0}.
inline constexpr OperatorHandlerEntry<16> kScriptOpSendMessageTo;
// handle, number n: message n with the argument area (0 when the argument base is not below
// the stack size).
inline constexpr OperatorHandlerEntry<17> kScriptOpSendNumberedMessageTo;
// place: frees the heap string object kept there and clears the place.
inline constexpr OperatorHandlerEntry<18> kScriptOpFreeString;
// destination (bound and read), text b: destination = its text followed by b.
inline constexpr OperatorHandlerEntry<19> kScriptOpAppendString;
// destination, texts a and b: destination = a followed by b.
inline constexpr OperatorHandlerEntry<20> kScriptOpConcatStrings;

inline constexpr uint32_t kScriptMessageRunNamedOnHost = 1001;
inline constexpr uint32_t kScriptMessageRunNamed = 1007;

// Script messages on one thread that may be in flight at once (a message that runs an entry
// sending again nests); one more is not sent. A handle that names no sound object (its first
// word no method table with code in the message slot) gets no message either.
inline constexpr uint32_t kMaxScriptMessageDepth = 64;

}  // namespace tavo::sound::script
