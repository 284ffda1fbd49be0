// Accessors of the framework's protocol host.
#include "online/client_proxies/hosts/protocol_host_accessors.h"

#include <cstddef>

#include <vdk/guest/guest.h>

#include "online/client_proxies/client_proxies_endpoint_records.h"

namespace tavo::online::client_proxies {

uint32_t EndpointMapForKind(uint32_t host, uint32_t kind) {
  const size_t offset = kind == kKindOneEndpoint
                            ? offsetof(FrameworkProtocolHostRecord, kind_one_endpoints)
                            : offsetof(FrameworkProtocolHostRecord, other_endpoints);
  return host + static_cast<uint32_t>(offset);
}

bool HasNoReplyDelegate(uint32_t host) {
  return vdk::guest::At<FrameworkProtocolHostRecord>(host).reply_delegate == 0;
}

}  // namespace tavo::online::client_proxies
