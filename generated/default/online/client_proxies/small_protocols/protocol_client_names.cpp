// The server protocol's factory.
#include "online/client_proxies/small_protocols/protocol_client_names.h"

#include <vdk/guest/guest.h>

#include "online/client_proxies/client_proxies_endpoint_records.h"
#include "online/client_proxies/endpoints/server_protocol.h"
#include "online/core_runtime/allocation/framework_allocator.h"

namespace tavo::online::client_proxies {

// Takes a block of the record's size from the framework allocator and constructs the server
// protocol in it for `owner`; when FrameworkNew gives 0 the constructor is skipped, since it would
// write to guest address 0.
uint32_t CreateServerProtocol(uint32_t owner) {
  vdk::guest::Enter<"CreateServerProtocol">();
  const uint32_t protocol = core_runtime::FrameworkNew(sizeof(ServerProtocolRecord),
                                                       core_runtime::kNoSourceFile, 0);
  return protocol != 0 ? ConstructServerProtocol(protocol, owner) : 0u;
}

}  // namespace tavo::online::client_proxies
