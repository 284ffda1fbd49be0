// The incoming-call handlers of the thirty-method service (HandleMethod1 to HandleMethod30), one
// body driven by the method's row of the method table (remote_calls/service30_method_table.h), so
// a handler cannot read, call or write otherwise than the table says.
//
// A handler (request positioned after the method word, reply positioned where the body starts,
// the service object):
//  1. builds each in-value in a guest temporary (numbers 0, strings empty, holders and lists
//     empty, the two-word record (0, 20), the method-7 record empty) and reads it, in wire order;
//  2. when every in-value read whole (no reader failed, the request's error flag clear): builds
//     the out-values the same way, calls the operation n places after the dispatcher (the
//     service's slot 22 + n) with a pointer to each value, in-values first, then writes the reply
//     body: 0x8000 | n, the result's u32 code (kind R) or the bool byte (kind B), then the
//     out-values in table order, whatever the result says;
//  3. otherwise calls nothing and writes nothing: the default failure {0x80010001} becomes the
//     outcome of the incoming call being served (RecordDispatchError), so the caller answers
//     status 0 with that code and no body. (A request cut short is refused rather than served
//     with values the peer never sent.)
//  4. destroys every value it built, in reverse order of construction.
//
// Calling convention of an operation: kind R takes the address of a FrameworkResult to fill
// first, then the service; kinds B and V the service first (B answers in r3). At most eight
// words, so every argument travels in r3 to r10.
//
// Handlers take no lock and keep no state; they run inside the dispatcher, under its callers'
// locks. Addresses are guest addresses.
#pragma once

#include <cstdint>

namespace tavo::online::call_handlers {

// The handler of method n (1 to 30) on (request, reply, service); nothing for another n. Whether
// the operation was called (false for a request whose parameters did not read whole).
bool ServeService30Method(uint32_t n, uint32_t request, uint32_t reply, uint32_t service);

using Service30Handler = void (*)(uint32_t request, uint32_t reply, uint32_t service);
// The handler of method n, or null outside 1 to 30.
Service30Handler Service30HandlerOf(uint32_t n);

void HandleMethod1(uint32_t request, uint32_t reply, uint32_t service);
void HandleMethod2(uint32_t request, uint32_t reply, uint32_t service);
void HandleMethod3(uint32_t request, uint32_t reply, uint32_t service);
void HandleMethod4(uint32_t request, uint32_t reply, uint32_t service);
void HandleMethod5(uint32_t request, uint32_t reply, uint32_t service);
void HandleMethod6(uint32_t request, uint32_t reply, uint32_t service);
void HandleMethod7(uint32_t request, uint32_t reply, uint32_t service);
void HandleMethod8(uint32_t request, uint32_t reply, uint32_t service);
void HandleMethod9(uint32_t request, uint32_t reply, uint32_t service);
void HandleMethod10(uint32_t request, uint32_t reply, uint32_t service);
void HandleMethod11(uint32_t request, uint32_t reply, uint32_t service);
void HandleMethod12(uint32_t request, uint32_t reply, uint32_t service);
void HandleMethod13(uint32_t request, uint32_t reply, uint32_t service);
void HandleMethod14(uint32_t request, uint32_t reply, uint32_t service);
void HandleMethod15(uint32_t request, uint32_t reply, uint32_t service);
void HandleMethod16(uint32_t request, uint32_t reply, uint32_t service);
void HandleMethod17(uint32_t request, uint32_t reply, uint32_t service);
void HandleMethod18(uint32_t request, uint32_t reply, uint32_t service);
void HandleMethod19(uint32_t request, uint32_t reply, uint32_t service);
void HandleMethod20(uint32_t request, uint32_t reply, uint32_t service);
void HandleMethod21(uint32_t request, uint32_t reply, uint32_t service);
void HandleMethod22(uint32_t request, uint32_t reply, uint32_t service);
void HandleMethod23(uint32_t request, uint32_t reply, uint32_t service);
void HandleMethod24(uint32_t request, uint32_t reply, uint32_t service);
void HandleMethod25(uint32_t request, uint32_t reply, uint32_t service);
void HandleMethod26(uint32_t request, uint32_t reply, uint32_t service);
void HandleMethod27(uint32_t request, uint32_t reply, uint32_t service);
void HandleMethod28(uint32_t request, uint32_t reply, uint32_t service);
void HandleMethod29(uint32_t request, uint32_t reply, uint32_t service);
void HandleMethod30(uint32_t request, uint32_t reply, uint32_t service);

}  // namespace tavo::online::call_handlers
