// The four-method service's incoming-call handlers.
#include "online/client_proxies/small_protocols/four_method_service.h"

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>

#include "online/client_proxies/calls/call_framing.h"
#include "online/client_proxies/endpoint_methods.h"
#include "online/serialisation/streams/stream_values.h"

namespace tavo::online::client_proxies {

namespace {
constexpr uint32_t kFirstMethod = 1;
constexpr uint32_t kLastMethod = 4;
}  // namespace

void HandleFourMethodServiceMethod(uint32_t method, uint32_t /*request*/, uint32_t reply,
                                   uint32_t service) {
  vdk::guest::Enter<"HandleFourMethodServiceMethod">();
  // The number becomes a slot index, so it is checked before the lookup; outside the range the
  // call would go through some unrelated slot.
  if (method < kFirstMethod || method > kLastMethod) return;
  // One number selects both sides: method 3 calls slot 25 and answers with 0x8003.
  const uint32_t answer = vdk::guest::CallMethod<uint32_t(uint32_t)>(EndpointMethodSlot(method),
                                                                     service);
  BeginMessage(reply, ReplyNumber(method));
  // Only the low byte of the answer is the bool: 0x100 is sent as 0 and 0x101 as 1.
  vdk::guest::StackLocal<vdk::be_u8> value;
  *value = (answer & 0xFF) != 0 ? 1 : 0;
  serialisation::StreamWriteBoolByte(reply, value.address());
}

// Fixes the method number, which gives the three-parameter shape of a handler.
void HandleFourMethodServiceMethod2(uint32_t request, uint32_t reply, uint32_t service) {
  vdk::guest::Enter<"HandleFourMethodServiceMethod2">();
  HandleFourMethodServiceMethod(2, request, reply, service);
}

}  // namespace tavo::online::client_proxies
