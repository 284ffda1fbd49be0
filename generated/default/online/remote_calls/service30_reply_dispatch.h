// The reply dispatch of the thirty-method service's client (slot 22 of its proxy class,
// client_proxies/endpoint_methods.h: the reply reader HandleIncomingReply runs once the status
// and call id are read): the reply method word 0x8000 | n picks the reply reader of method n
// (service30_reply_readers.h), which fills the call's out-parameters.
//
// The word's upper half is ignored. A reply the call cannot take ends the call Failed with
// {0x80010002} (the method not served) here, before the reply path would end it Succeeded with
// its out-parameters untouched: a low half outside 0x8001 to 0x801E (reported to the framework's
// assertion report, which goes on), a method other than the one the call's request carried, or a
// method whose reply carries nothing for a call that registered out-parameters. A reply that ends
// before its method word reads nothing more (the stream's error flag fails the call on the reply
// path). Addresses are guest addresses.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/client_proxies/endpoint_methods.h"
#include "online/online_methods.h"

namespace tavo::online::remote_calls {

// The reply side's method run of subsystem 54 (online_methods.h), numbered here once. Entries 48
// to 63 are left to test doubles.
inline constexpr vdk::own::Block kReplyMethods = MethodRun(54, MethodGroup::kCollectionsAndValues);
inline constexpr vdk::guest::Entry<kReplyMethods.Address(0),
                                   client_proxies::ProxyReplyReaderSignature>
    kDispatchReplyReaderEntry;

// The code a reply the call cannot take ends it with.
inline constexpr uint32_t kService30UnservedReplyCode = 0x80010002;

// What DispatchReplyReader makes of a reply method word for a call of recorded method
// `call_method` (0: none recorded) with `out_count` registered out-parameters: the method whose
// reader runs (1 to 30), or 0 when the call is to end Failed with kService30UnservedReplyCode.
// Pure: no guest memory touched.
uint32_t Service30ReplyMethodFor(uint32_t word, uint32_t call_method, uint32_t out_count);

// `receiver` (the proxy) is not read; `message` stands at the reply method word.
void DispatchReplyReader(uint32_t receiver, uint32_t message, uint32_t call);

}  // namespace tavo::online::remote_calls
