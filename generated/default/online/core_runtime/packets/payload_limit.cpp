// The payload limit.
#include "online/core_runtime/packets/payload_limit.h"

#include <vdk/guest/guest.h>

#include "online/core_runtime/packets/packets_records.h"
#include "online/foundation/sockets/net_socket.h"

namespace tavo::online::core_runtime {

using vdk::guest::At;

uint32_t MaxPayloadSize(uint32_t fields) {
  vdk::guest::Enter<"MaxPayloadSize">();
  const PayloadLimitFields& record = At<PayloadLimitFields>(fields);
  const uint32_t limit = At<vdk::be_u32>(record.settings + kTransportSettingsDatagramLimit);
  if (record.counts_header == 0) return limit;
  const uint32_t header = foundation::GetUseVdp() != 0 ? 31u : 29u;
  // A limit below the header leaves no room, rather than wrapping to a huge size.
  return limit > header ? limit - header : 0u;
}

}  // namespace tavo::online::core_runtime
