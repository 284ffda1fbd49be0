// The protocol registry's built-in server protocol: construction, destruction and its object set.
#include "online/remote_calls/registry_server_protocol.h"

#include <array>
#include <cstddef>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>

#include "online/client_proxies/endpoints/protocol_endpoints.h"
#include "online/client_proxies/endpoints/server_protocol.h"
#include "online/collections/container_trees.h"
#include "online/connections/core/framework_core.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/class.h"
#include "online/remote_calls/remote_calls_protocol_records.h"
#include "online/serialisation/word_key_trees.h"

namespace tavo::online::remote_calls {
namespace {

using vdk::guest::At;

// Extends the server protocol with a set of 32-bit values embedded in its record. Construction
// layers this class and an empty set over the base, and destruction undoes them in reverse. The
// set operations first check the class word, then work under the master lock, so they answer false
// for an address that is not a protocol of this class.
constexpr auto kSlots =
    client_proxies::EndpointBaseSlots(kDeleteRegistryServerProtocolEntry.kAddress);
constinit const foundation::FrameworkClass kClass{"RegistryServerProtocol", kSlots};

// Pure address arithmetic that reads no guest memory, so it also serves before the set is
// initialised.
uint32_t ObjectSet(uint32_t protocol) {
  return protocol + static_cast<uint32_t>(offsetof(RegistryServerProtocolRecord, object_set));
}

// A protocol of this class that lies wholly in guest memory: the set operations read nothing
// else.
bool IsRegistryServerProtocol(uint32_t protocol) {
  // The range check must come first, as it guards the read of the class word. The match is exact:
  // an object carrying another class's table is refused, even a derived one.
  return vdk::guest::Holds<RegistryServerProtocolRecord>(protocol) &&
         At<vdk::be_u32>(protocol) == RegistryServerProtocolTable();
}

}  // namespace

uint32_t RegistryServerProtocolTable() {
  return kClass.Table();
}

uint32_t ConstructRegistryServerProtocol(uint32_t protocol) {
  vdk::guest::Enter<"ConstructRegistryServerProtocol">();
  client_proxies::ConstructServerProtocol(protocol, 0);
  RegistryServerProtocolRecord& record = At<RegistryServerProtocolRecord>(protocol);
  // Leaves a known zero flag word; the registry sets its own flag 0x8 only after this returns.
  record.base.base.base.flags = 0;
  At<vdk::be_u32>(protocol) = RegistryServerProtocolTable();
  collections::ContainerTreeInit(ObjectSet(protocol));
  return protocol;
}

void DestroyRegistryServerProtocol(uint32_t protocol) {
  vdk::guest::Enter<"DestroyRegistryServerProtocol">();
  At<vdk::be_u32>(protocol) = RegistryServerProtocolTable();
  // The set goes before the base destructor runs, since the base does not know of it.
  collections::ContainerTreeDestroy(ObjectSet(protocol));
  client_proxies::DestroyServerProtocol(protocol);
}

uint32_t DeleteRegistryServerProtocol(uint32_t protocol, uint32_t flags) {
  vdk::guest::Enter<"DeleteRegistryServerProtocol">();
  DestroyRegistryServerProtocol(protocol);
  if ((flags & 1) != 0) core_runtime::FrameworkDelete(protocol);
  return protocol;
}
VDK_GUEST_FUNCTION(kDeleteRegistryServerProtocolEntry, DeleteRegistryServerProtocol);

bool AddServerProtocolObject(uint32_t protocol, uint32_t value) {
  vdk::guest::Enter<"AddServerProtocolObject">();
  if (!IsRegistryServerProtocol(protocol)) return false;
  const connections::MasterLockScope lock;
  // Entering the same value twice gives true, then false. The result is worked out before the lock
  // is released.
  return serialisation::WordSetInsert(ObjectSet(protocol), value);
}

bool RemoveServerProtocolObject(uint32_t protocol, uint32_t value) {
  vdk::guest::Enter<"RemoveServerProtocolObject">();
  if (!IsRegistryServerProtocol(protocol)) return false;
  const connections::MasterLockScope lock;
  // Drops only the key; the object it may be the address of is not touched.
  return serialisation::WordTreeErase(ObjectSet(protocol), value);
}

bool ServerProtocolHasObject(uint32_t protocol, uint32_t value) {
  if (!IsRegistryServerProtocol(protocol)) return false;
  // The lock ends with the return, so the answer can be outdated by the time it is used. To enter
  // a value only once, rely on the result of AddServerProtocolObject.
  const connections::MasterLockScope lock;
  return serialisation::WordTreeHas(ObjectSet(protocol), value);
}

}  // namespace tavo::online::remote_calls
