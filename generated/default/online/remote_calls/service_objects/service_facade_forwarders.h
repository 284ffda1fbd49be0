// The service facade (ServiceFacadeRecord: a registry user of kind 14, then an embedded
// service-call client of protocol id 25): its construction and its call forwarders. Each forwarder
// calls the thirty-method service's call wrapper of one method (service30_call_wrappers.h) on the
// embedded client with the caller's client call and the adapted arguments, and answers the
// wrapper's result unchanged:
//  - a u32 input is taken by value and passed as the address of the forwarder's own copy;
//  - a U32List input is the caller's by-value copy: the forwarder passes it and destroys it after
//    the wrapper has returned, whether or not the request was sent;
//  - 64-bit, string and holder inputs and out places are addresses passed on unchanged.
// A with-result form first stores the caller's result place in the call's failure target of the
// result's kind (failure_flag for a bool, failure_result for a FrameworkResult), then passes the
// same place as the wrapper's result place: the variable gets the reply's value, or false / the
// failure result when the call fails with a stored result. The target is stored before the
// wrapper runs, so it is in place also when the wrapper refuses because the call is already in
// progress. A plain form passes 0 as the result place and leaves the failure targets alone.
//
// A facade or call of 0 sends nothing and answers false (nothing stored); a by-value list is
// still destroyed.
#pragma once

#include <cstdint>

namespace tavo::online::remote_calls {

// The registry user with kind 14 under the facade's class, the embedded client built with id 25
// (which registers a companion client of id 25 in the protocol table; none when the registry, its
// table or the block is missing), then the default holder factory installed. Returns the facade
// (76 bytes).
uint32_t ConstructServiceFacade(uint32_t facade);
// The embedded service-call client (facade + 16).
uint32_t ServiceFacadeClient(uint32_t facade);

// Methods 2, 3, 5, 7 to 13, 22, 29 and 30.
bool InvokeMethod2(uint32_t facade, uint32_t call, uint32_t a);
bool InvokeMethod3WithResult(uint32_t facade, uint32_t call, uint32_t result, uint32_t a,
                             uint32_t value64, uint32_t text);
bool InvokeMethod3(uint32_t facade, uint32_t call, uint32_t a, uint32_t value64, uint32_t text);
bool InvokeMethod5WithResult(uint32_t facade, uint32_t call, uint32_t result, uint32_t a);
// `out` a method-7 record.
bool InvokeMethod7(uint32_t facade, uint32_t call, uint32_t out);
// `out` an object holder.
bool InvokeMethod8WithResult(uint32_t facade, uint32_t call, uint32_t result, uint32_t out);
bool InvokeMethod8(uint32_t facade, uint32_t call, uint32_t out);
bool InvokeMethod9WithResult(uint32_t facade, uint32_t call, uint32_t result, uint32_t a,
                             uint32_t out);
// `list` the caller's by-value U32List copy (destroyed here); `out` a HolderList.
bool InvokeMethod10(uint32_t facade, uint32_t call, uint32_t list, uint32_t out);
bool InvokeMethod11WithResult(uint32_t facade, uint32_t call, uint32_t result, uint32_t text);
bool InvokeMethod12(uint32_t facade, uint32_t call, uint32_t text);
bool InvokeMethod13WithResult(uint32_t facade, uint32_t call, uint32_t result, uint32_t holder1,
                              uint32_t holder2);
bool InvokeMethod13(uint32_t facade, uint32_t call, uint32_t holder1, uint32_t holder2);
// `out1` a method-7 record, `out2` and `out3` object holders.
bool InvokeMethod22(uint32_t facade, uint32_t call, uint32_t out1, uint32_t out2, uint32_t out3);
bool InvokeMethod29(uint32_t facade, uint32_t call, uint32_t a);
bool InvokeMethod30(uint32_t facade, uint32_t call);

// Methods 14 to 20 (one form each; none returns a bool or FrameworkResult first, method 20's
// result place is always 0).
// `pair` a two-word record, `out` an IdStringList.
bool InvokeMethod14(uint32_t facade, uint32_t call, uint32_t a, uint32_t text, uint32_t pair,
                    uint32_t out);
bool InvokeMethod15(uint32_t facade, uint32_t call, uint32_t a, uint32_t value64, uint32_t text);
bool InvokeMethod16(uint32_t facade, uint32_t call, uint32_t a, uint32_t value64, uint32_t text);
bool InvokeMethod17(uint32_t facade, uint32_t call, uint32_t text);
// `out` a FrameworkString.
bool InvokeMethod18(uint32_t facade, uint32_t call, uint32_t a, uint32_t out);
// `out1` to `out3` 64-bit values.
bool InvokeMethod19(uint32_t facade, uint32_t call, uint32_t a, uint32_t out1, uint32_t out2,
                    uint32_t out3);
bool InvokeMethod20(uint32_t facade, uint32_t call);

// Method 27 with the arguments a RecordCallRecord keeps (remote_calls_forwarding_records.h), on
// its own protocol client: the addresses of its second text, its first text, its value, its third
// text and its holder, then its out place. False (nothing sent) for a record or call of 0 or a
// record naming no client.
bool ForwardToRecordCall(uint32_t record, uint32_t call);

// The service endpoint's forwarders (the endpoint has the facade's shape: a registry user of kind
// 2, then its embedded client at +16, of protocol id 11): the forms of methods 5, 6, 7, 9, 10, 11,
// 12 and 25 the facade's list lacks, by the same rules.
bool ServiceMethod5Forwarder(uint32_t endpoint, uint32_t call, uint32_t a);
// `out` a FrameworkString.
bool ServiceMethod6Forwarder(uint32_t endpoint, uint32_t call, uint32_t a, uint32_t out);
// With result (failure_result); `out` a method-7 record.
bool ServiceMethod7Forwarder(uint32_t endpoint, uint32_t call, uint32_t result, uint32_t out);
// `out` an object holder.
bool ServiceMethod9Forwarder(uint32_t endpoint, uint32_t call, uint32_t a, uint32_t out);
// With result (failure_flag); `list` the caller's by-value U32List copy (destroyed here); `out` a
// HolderList.
bool ServiceMethod10Forwarder(uint32_t endpoint, uint32_t call, uint32_t result, uint32_t list,
                              uint32_t out);
bool ServiceMethod11Forwarder(uint32_t endpoint, uint32_t call, uint32_t text);
// With result (failure_result).
bool ServiceMethod12Forwarder(uint32_t endpoint, uint32_t call, uint32_t result, uint32_t text);
// `pair` a two-word record, `out` an IdStringList.
bool ServiceMethod25Forwarder(uint32_t endpoint, uint32_t call, uint32_t a, uint32_t text,
                              uint32_t pair, uint32_t out);

}  // namespace tavo::online::remote_calls
