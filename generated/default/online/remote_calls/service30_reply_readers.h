// The reply readers of the thirty-method service's list methods (10, 14 and 25): the message
// stands after the reply method word; each reply value goes into the call's out-parameter of its
// index when one is registered (client_proxies/client_call_sending.h), else into a temporary that
// is then destroyed, so the reply is always read to its end. Method 10: value 0 the bool byte,
// value 1 the holder list; methods 14 and 25: value 0 the id-string list. Each answers whether
// every value was read whole. Addresses are guest addresses.
#pragma once

#include <cstdint>

namespace tavo::online::remote_calls {

bool ReadMethod10Reply(uint32_t message, uint32_t call);
bool ReadMethod14Reply(uint32_t message, uint32_t call);
// The same reader under the other method number.
inline bool ReadMethod25Reply(uint32_t message, uint32_t call) {
  return ReadMethod14Reply(message, call);
}

}  // namespace tavo::online::remote_calls
