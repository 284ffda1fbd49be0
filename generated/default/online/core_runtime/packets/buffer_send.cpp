// Sending a buffer and giving up the caller's reference to it in one call.
#include "online/core_runtime/packets/buffer_send.h"

#include <vdk/guest/guest.h>

#include "online/core_runtime/packets/net_packet.h"
#include "online/foundation/objects/ref_counted.h"

namespace tavo::online::core_runtime {

uint32_t SendBufferAndRelease(uint32_t sender, uint32_t buffer, uint32_t address) {
  vdk::guest::Enter<"SendBufferAndRelease">();
  if (buffer == 0) return 0;
  const uint32_t result = SendBufferTo(sender, buffer, address);
  foundation::RefCountedReleaseCall(buffer);
  return result;
}

}  // namespace tavo::online::core_runtime
