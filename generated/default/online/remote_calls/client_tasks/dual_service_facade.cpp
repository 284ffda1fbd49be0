// The dual service facade's construction.
#include "online/remote_calls/client_tasks/dual_service_facade.h"

#include <cstddef>

#include <vdk/guest/guest.h>

#include "online/client_proxies/small_protocols/service_proxies.h"
#include "online/remote_calls/protocol_registry_user.h"
#include "online/remote_calls/remote_calls_protocol_records.h"

namespace tavo::online::remote_calls {

uint32_t ConstructDualServiceFacade(uint32_t facade) {
  vdk::guest::Enter<"ConstructDualServiceFacadeRecord">();
  ConstructProtocolRegistryUser(facade, kDualServiceFacadeKind);
  vdk::guest::At<vdk::be_u32>(facade) = DualServiceFacadeTable();
  // A proxy constructed with an id takes it and registers a companion of its class under it
  // (service_proxies.h); the embedded clients themselves stay unregistered.
  client_proxies::ConstructFlagServiceProxy(
      facade + static_cast<uint32_t>(offsetof(DualServiceFacadeRecord, primary_client)),
      kDualPrimaryProtocolId);
  client_proxies::ConstructNameListServiceProxy(
      facade + static_cast<uint32_t>(offsetof(DualServiceFacadeRecord, secondary_client)),
      kDualSecondaryProtocolId);
  return facade;
}

}  // namespace tavo::online::remote_calls
