// The addressed endpoint's teardown.
#include "online/connection_manager/connection/addressed_endpoints.h"

#include <array>
#include <cstddef>

#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>

#include "online/connection_manager/endpoint_address/endpoint_address.h"
#include "online/connection_manager/transport_connection_methods.h"
#include "online/connection_manager/transport_connection_records.h"
#include "online/connections/service_objects/address_registry.h"
#include "online/foundation/framework/class.h"

namespace tavo::online::connection_manager {
namespace {

using vdk::guest::At;

constexpr std::array<uint32_t, 1> kNoSlots{0};
constinit const foundation::FrameworkClass kEndpointClass{"AddressedEndpoint", kNoSlots};

}  // namespace

uint32_t AddressedEndpointTable() {
  return kEndpointClass.Table();
}

void DestroyAddressedEndpoint(uint32_t endpoint) {
  vdk::guest::Enter<"DestroyAddressedEndpoint">();
  TransportConnection& record = At<TransportConnection>(endpoint);
  // The base class word goes in before anything is released, so the release calls below find the
  // endpoint with this table and not a derived connection's.
  record.table = AddressedEndpointTable();
  // Read once: both releases go to this owner even if the first call changes the stream field.
  const uint32_t owner = record.stream;
  if (const uint32_t first = record.registration1; owner != 0 && first != 0) {
    kReleaseFirstRegistrationCall(owner, first, endpoint);
  }
  // Cleared only after the call, so the field still holds the registration while the owner
  // releases it. With no owner the word is dropped without a call.
  record.registration1 = 0;
  if (const uint32_t second = record.registration2; owner != 0 && second != 0) {
    kReleaseSecondRegistrationCall(owner, second, endpoint);
  }
  record.registration2 = 0;
  // The peer address is embedded in the endpoint, so this is a location inside it and not a loaded
  // pointer.
  const uint32_t address = endpoint + static_cast<uint32_t>(offsetof(TransportConnection, peer));
  // The registry gets the address while it is still intact, so this must come before the destroy.
  connections::ReleaseRegistryAddress(address);
  DestroyEndpointAddress(address);
}

}  // namespace tavo::online::connection_manager
