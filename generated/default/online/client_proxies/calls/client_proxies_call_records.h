// Records of the client side of a remote call as they lie in guest memory (big-endian, 32-bit
// guest pointers): the client call, a call context with the places its reply's values go to.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/foundation/machines/machines_records.h"
#include "online/strings/strings_container_records.h"

namespace tavo::online::client_proxies {

// ClientCall: the call context (state, result, call id, the connection it was sent on and that
// connection's second registration word), then:
//  - out_parameters: the out-parameter list, a vector of 32-bit pointers {first, last, end of
//    storage} on the framework allocator (category 7); entry i receives the reply's value i, an
//    entry of 0 has its value read and dropped. Its allocator has no state and takes no room.
//  - failure_flag: a bool byte set to 0 when the call fails with a stored result; 0 for none.
//    One-shot: cleared once served.
//  - failure_result: a FrameworkResult the failure is copied to; 0 for none. One-shot.
//  - held_object (also the connection context): a counted reference to a RefCounted object (a
//    ConnectionContext); when set, every call made with this record travels over that context's
//    connection for the proxy's protocol. 0 after construction.
// The two failure words are the "two reserved words, 0 at construction" of the sending side.
struct ClientCallRecord {
  foundation::CallContextRecord base;
  strings::Vector out_parameters;
  vdk::be_u32 failure_flag;
  vdk::be_u32 failure_result;
  vdk::be_u32 held_object;
};
VDK_RECORD_SIZE(ClientCallRecord, 96);
VDK_RECORD_OFFSET(ClientCallRecord, out_parameters, 72);
VDK_RECORD_OFFSET(ClientCallRecord, failure_flag, 84);
VDK_RECORD_OFFSET(ClientCallRecord, failure_result, 88);
VDK_RECORD_OFFSET(ClientCallRecord, held_object, 92);

// The most entries an out-parameter list holds.
inline constexpr uint32_t kLargestOutParameterCount = 0x3FFFFFFF;

}  // namespace tavo::online::client_proxies
