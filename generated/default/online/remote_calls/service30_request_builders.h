// The thirty-method service's request builders: each writes the call bytes of one method's request
// into a message its caller owns (a call message whose protocol header the caller has written, and
// which the caller finishes and sends): under the master lock the call is started (BeginCall, its
// id entered in the pending-call table) and its id written, then the u32 method word, the method's
// inputs in wire order, and the out-parameter places are registered on the client call in reply
// order (client_proxies/calls/client_call_sending.h: BuildCallRequest).
//
// Arguments, in the order every builder and call wrapper takes them (after the call and the
// message), all guest addresses: the result's place first for a method that returns a result or a
// bool, then the inputs in wire order, then the out-values' places in reply order; which is which
// comes from the method table (service30_method_table.h), so the builders cannot drift from the
// handlers and reply readers. Inputs by form:
//  - byte, u32: the value at the address (1 and 4 bytes);
//  - u64: a 64-bit value (the framework's 64-bit value type or a plain integer: the same 8 bytes);
//  - string: a FrameworkString (its string field: a null string 00 00, an empty one 01 00 00);
//  - object: an object holder (protocol_types/record_roots/owning_pointer.h): its object, none included, in the
//    installed holder factory's form;
//  - two-word record: client_proxies/value_records/word_records.h's TwoWordRecord (first, then second);
//  - u32 list: service30_lists.h's U32List (its count, then the values).
// An out-value's place may be 0: the reply reader reads that value and drops it. An input's place
// may not: a builder given a null input starts no call, writes nothing and answers false (logged).
//
// Every builder answers true when the call started and its bytes were written (a write the message
// could not take shows in the message's error flag, not in the answer), false when the call did
// not start (already in progress, a call of 0, no live framework root): the message then holds
// only what the caller wrote and no out-parameter is registered.
#pragma once

#include <cstdint>
#include <span>

namespace tavo::online::remote_calls {

// The generic builder every method's builder is: `method_word` names the method in its low 16 bits
// (1 to 30) and is written whole (the serving side ignores its upper half); `arguments` as above,
// exactly Service30ArgumentCount of them (service30_call_arguments.h). A word naming no method, or
// an argument count that is not the method's, starts nothing and answers false (logged).
bool BuildServiceRequest(uint32_t call, uint32_t message, uint32_t method_word,
                         std::span<const uint32_t> arguments);

// One builder per method. `result` is the place of the method's result (a FrameworkResult) or bool
// (one byte); `value` a u32, `value64` a 64-bit value, `flag` a byte, `text` a FrameworkString,
// `holder` an object holder, `pair` a TwoWordRecord, `list` a U32List; `out*` the out-values'
// places in reply order (of the types the reply readers store).
bool BuildMethod1Request(uint32_t call, uint32_t message, uint32_t result, uint32_t text1,
                         uint32_t text2, uint32_t value, uint32_t text3);
bool BuildMethod2Request(uint32_t call, uint32_t message, uint32_t value);
bool BuildMethod3Request(uint32_t call, uint32_t message, uint32_t result, uint32_t value,
                         uint32_t value64, uint32_t text);
bool BuildMethod4Request(uint32_t call, uint32_t message, uint32_t result, uint32_t text);
bool BuildMethod5Request(uint32_t call, uint32_t message, uint32_t result, uint32_t value);
// `out` a FrameworkString.
bool BuildMethod6Request(uint32_t call, uint32_t message, uint32_t value, uint32_t out);
// `out` a method-7 record.
bool BuildMethod7Request(uint32_t call, uint32_t message, uint32_t result, uint32_t out);
// `out` an object holder.
bool BuildMethod8Request(uint32_t call, uint32_t message, uint32_t result, uint32_t out);
bool BuildMethod9Request(uint32_t call, uint32_t message, uint32_t result, uint32_t value,
                         uint32_t out);
// `out` a HolderList.
bool BuildMethod10Request(uint32_t call, uint32_t message, uint32_t result, uint32_t list,
                          uint32_t out);
bool BuildMethod11Request(uint32_t call, uint32_t message, uint32_t result, uint32_t text);
bool BuildMethod12Request(uint32_t call, uint32_t message, uint32_t result, uint32_t text);
bool BuildMethod13Request(uint32_t call, uint32_t message, uint32_t result, uint32_t holder1,
                          uint32_t holder2);
// `out` an IdStringList (also of method 25).
bool BuildMethod14Request(uint32_t call, uint32_t message, uint32_t value, uint32_t text,
                          uint32_t pair, uint32_t out);
bool BuildMethod15Request(uint32_t call, uint32_t message, uint32_t value, uint32_t value64,
                          uint32_t text);
bool BuildMethod16Request(uint32_t call, uint32_t message, uint32_t value, uint32_t value64,
                          uint32_t text);
bool BuildMethod17Request(uint32_t call, uint32_t message, uint32_t text);
// `out` a FrameworkString.
bool BuildMethod18Request(uint32_t call, uint32_t message, uint32_t value, uint32_t out);
// Also BuildServiceRequest19. `out1` to `out3` 64-bit values.
bool BuildMethod19Request(uint32_t call, uint32_t message, uint32_t value, uint32_t out1,
                          uint32_t out2, uint32_t out3);
bool BuildMethod20Request(uint32_t call, uint32_t message, uint32_t result);
bool BuildMethod21Request(uint32_t call, uint32_t message, uint32_t text1, uint32_t text2,
                          uint32_t value, uint32_t text3, uint32_t holder1, uint32_t holder2);
// `out1` a method-7 record, `out2` and `out3` object holders.
bool BuildMethod22Request(uint32_t call, uint32_t message, uint32_t out1, uint32_t out2,
                          uint32_t out3);
bool BuildMethod23Request(uint32_t call, uint32_t message, uint32_t text1, uint32_t text2,
                          uint32_t holder1, uint32_t holder2);
// Also BuildServiceRequest24.
bool BuildMethod24Request(uint32_t call, uint32_t message, uint32_t text1, uint32_t text2,
                          uint32_t text3);
bool BuildMethod25Request(uint32_t call, uint32_t message, uint32_t value, uint32_t text,
                          uint32_t pair, uint32_t out);
// `out` a u32 (also of method 27).
bool BuildMethod26Request(uint32_t call, uint32_t message, uint32_t text1, uint32_t text2,
                          uint32_t value, uint32_t text3, uint32_t holder, uint32_t out);
bool BuildMethod27Request(uint32_t call, uint32_t message, uint32_t text1, uint32_t text2,
                          uint32_t value, uint32_t text3, uint32_t holder, uint32_t out);
// The result's place comes first although it is registered after the inputs are written; the
// 64-bit `value64` is the last input.
bool BuildMethod28Request(uint32_t call, uint32_t message, uint32_t result, uint32_t flag,
                          uint32_t text1, uint32_t text2, uint32_t value, uint32_t text3,
                          uint32_t value64);
bool BuildMethod29Request(uint32_t call, uint32_t message, uint32_t result, uint32_t value);
bool BuildMethod30Request(uint32_t call, uint32_t message, uint32_t result);

}  // namespace tavo::online::remote_calls
