// Message and string instructions: a message to the sound object a handle names, freeing a heap
// string object kept in a place, and building a text from two parts into a destination.
#pragma once

#include <cstdint>

#include "sound/script/instructions/operator_entries_api.h"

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
// sending again nests); one more is not sent.
inline constexpr uint32_t kMaxScriptMessageDepth = 64;
// Script messages one thread may send from the start of an outermost script message until it
// returns (the outermost one included); one more is not sent. Sends outside any message are
// bounded by their run's instruction budget instead.
inline constexpr uint32_t kMaxScriptMessagesPerChain = 1024;

// A message a script sends to the sound object a handle names: sent only when the handle names
// one (framework::SoundObjectTakesMessages), fewer than kMaxScriptMessageDepth script messages
// are in flight on this thread and the chain has not reached kMaxScriptMessagesPerChain;
// otherwise false, nothing sent, logged once.
bool SendScriptMessage(uint32_t handle, uint32_t message, uint32_t data);

}  // namespace tavo::sound::script
