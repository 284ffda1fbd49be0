// The thirty-method service's call wrappers: each sends one call of one method on the service's
// protocol client (`proxy`, a ProtocolClient: its protocol id, local-delivery byte and flag word
// are read) without waiting for the reply. Under the master lock a request message is made on the
// guest stack with the proxy's protocol header, the call is started and its id written, then the
// method word and the inputs as the builder of the same method writes them
// (service30_request_builders.h), the out-places registered on the client call in reply order
// (the result's place first); the message goes to SendCallRequest (to the connection the call
// goes out on, or to local delivery; a local proxy with kEndpointLocalUnlocked leaves the lock
// first) and is released (client_proxies/calls/client_call_sending.h: RunCallWrapper).
//
// The reply comes back through the framework's reply path: the method's reply reader stores each
// value through the place registered at its index (a place of 0: the value read and dropped), then
// the call ends.
//
// Every wrapper answers true when the request was handed over (a locally served call may already
// have ended), false when nothing was sent (a call of 0, a call already in progress: untouched, no
// out-place registered; a null input: nothing started, logged; no live framework root) or when the
// send failed (the call then Failed, SendCallRequest).
#pragma once

#include <cstdint>
#include <span>

namespace tavo::online::remote_calls {

// The generic wrapper every method's wrapper is: `method_word` and `arguments` as
// BuildServiceRequest takes them (the word written whole; a word naming no method, or an argument
// count that is not the method's, sends nothing and answers false, logged).
bool CallServiceMethod(uint32_t proxy, uint32_t call, uint32_t method_word,
                       std::span<const uint32_t> arguments);

// One wrapper per method, its arguments those of the method's builder: `result` the place of the
// method's result (a FrameworkResult) or bool (one byte); `value` a u32, `value64` a 64-bit
// value, `flag` a byte, `text` a FrameworkString, `holder` an object holder, `pair` a
// TwoWordRecord, `list` a U32List; `out*` the out-values' places in reply order (of the types the
// reply readers store). The client task's steps start methods 1, 4, 21, 23, 24 and 26 through
// these same wrappers.
bool CallMethod1(uint32_t proxy, uint32_t call, uint32_t result, uint32_t text1, uint32_t text2,
                 uint32_t value, uint32_t text3);
bool CallMethod2(uint32_t proxy, uint32_t call, uint32_t value);
bool CallMethod3(uint32_t proxy, uint32_t call, uint32_t result, uint32_t value, uint32_t value64,
                 uint32_t text);
// Also CallServiceMethod4.
bool CallMethod4(uint32_t proxy, uint32_t call, uint32_t result, uint32_t text);
bool CallMethod5(uint32_t proxy, uint32_t call, uint32_t result, uint32_t value);
// Also CallServiceMethod6. `out` a FrameworkString.
bool CallMethod6(uint32_t proxy, uint32_t call, uint32_t value, uint32_t out);
// `out` a method-7 record.
bool CallMethod7(uint32_t proxy, uint32_t call, uint32_t result, uint32_t out);
// Also CallServiceMethod8. `out` an object holder.
bool CallMethod8(uint32_t proxy, uint32_t call, uint32_t result, uint32_t out);
// Also CallServiceMethod9.
bool CallMethod9(uint32_t proxy, uint32_t call, uint32_t result, uint32_t value, uint32_t out);
// `out` a HolderList.
bool CallMethod10(uint32_t proxy, uint32_t call, uint32_t result, uint32_t list, uint32_t out);
bool CallMethod11(uint32_t proxy, uint32_t call, uint32_t result, uint32_t text);
bool CallMethod12(uint32_t proxy, uint32_t call, uint32_t result, uint32_t text);
bool CallMethod13(uint32_t proxy, uint32_t call, uint32_t result, uint32_t holder1,
                  uint32_t holder2);
// `out` an IdStringList (also of method 25).
bool CallMethod14(uint32_t proxy, uint32_t call, uint32_t value, uint32_t text, uint32_t pair,
                  uint32_t out);
// Also CallServiceMethod15.
bool CallMethod15(uint32_t proxy, uint32_t call, uint32_t value, uint32_t value64, uint32_t text);
bool CallMethod16(uint32_t proxy, uint32_t call, uint32_t value, uint32_t value64, uint32_t text);
bool CallMethod17(uint32_t proxy, uint32_t call, uint32_t text);
// `out` a FrameworkString.
bool CallMethod18(uint32_t proxy, uint32_t call, uint32_t value, uint32_t out);
// Also CallServiceMethod19. `out1` to `out3` 64-bit values.
bool CallMethod19(uint32_t proxy, uint32_t call, uint32_t value, uint32_t out1, uint32_t out2,
                  uint32_t out3);
bool CallMethod20(uint32_t proxy, uint32_t call, uint32_t result);
bool CallMethod21(uint32_t proxy, uint32_t call, uint32_t text1, uint32_t text2, uint32_t value,
                  uint32_t text3, uint32_t holder1, uint32_t holder2);
// `out1` a method-7 record, `out2` and `out3` object holders.
bool CallMethod22(uint32_t proxy, uint32_t call, uint32_t out1, uint32_t out2, uint32_t out3);
bool CallMethod23(uint32_t proxy, uint32_t call, uint32_t text1, uint32_t text2, uint32_t holder1,
                  uint32_t holder2);
// Also CallServiceMethod24.
bool CallMethod24(uint32_t proxy, uint32_t call, uint32_t text1, uint32_t text2, uint32_t text3);
bool CallMethod25(uint32_t proxy, uint32_t call, uint32_t value, uint32_t text, uint32_t pair,
                  uint32_t out);
// `out` a u32 (also of method 27).
bool CallMethod26(uint32_t proxy, uint32_t call, uint32_t text1, uint32_t text2, uint32_t value,
                  uint32_t text3, uint32_t holder, uint32_t out);
bool CallMethod27(uint32_t proxy, uint32_t call, uint32_t text1, uint32_t text2, uint32_t value,
                  uint32_t text3, uint32_t holder, uint32_t out);
// The result's place comes first although it is registered after the inputs are written; the
// 64-bit `value64` is the last input. Also CallServiceMethod28.
bool CallMethod28(uint32_t proxy, uint32_t call, uint32_t result, uint32_t flag, uint32_t text1,
                  uint32_t text2, uint32_t value, uint32_t text3, uint32_t value64);
bool CallMethod29(uint32_t proxy, uint32_t call, uint32_t result, uint32_t value);
// Also CallServiceMethod30.
bool CallMethod30(uint32_t proxy, uint32_t call, uint32_t result);


}  // namespace tavo::online::remote_calls
