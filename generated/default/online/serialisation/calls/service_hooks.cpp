// The remote-call service object's hooks and settings.
#include "online/serialisation/calls/service_hooks.h"

#include <atomic>
#include <cstddef>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/guest/method.h>
#include <vdkruntime/logging.h>

#include "online/foundation/framework/state.h"
#include "online/foundation/objects/objects_records.h"
#include "online/foundation/results/framework_result.h"
#include "online/serialisation/links/serialisation_links_records.h"
#include "online/serialisation/calls/serialisation_service_records.h"
#include "online/serialisation/instances/singleton_tables.h"

namespace tavo::online::serialisation {
namespace {

using vdk::guest::At;

// The result line ApplyDefaultNetworkHost reports.
constexpr uint32_t kDefaultHostResultLine = 27;
// The payload room's fixed part and the two header sizes.
constexpr uint32_t kPacketOverhead = 8;
constexpr uint32_t kHeader = 29;
constexpr uint32_t kWideHeader = 31;

std::atomic<uint32_t> g_wide_header{0};
void ResetWideHeader() {
  g_wide_header.store(0);
}
[[maybe_unused]] const bool g_registered = foundation::OnFrameworkReset(&ResetWideHeader);

// `address` when a T lies wholly there in guest memory, else 0.
template <typename T>
uint32_t Held(uint32_t address) {
  return vdk::guest::Holds<T>(address) ? address : 0;
}

// The service object, logged when there is none (or the slot names memory that is not there).
uint32_t Service(const char* operation) {
  const uint32_t service = Held<ServiceObjectRecord>(GetSlot1Object());
  if (service == 0)
    VDK_LOG_WARN(foundation::OnlineLog(), "{}: no service object is registered", operation);
  return service;
}

// The listener pointer holds the one installed handler; while none is, it names the service's
// own default listener.
uint32_t DefaultListener(uint32_t service) {
  return service + static_cast<uint32_t>(offsetof(ServiceObjectRecord, default_listener));
}
bool HandlerInstalled(uint32_t service) {
  const uint32_t listener = At<ServiceObjectRecord>(service).listener;
  return listener != 0 && listener != DefaultListener(service);
}

uint32_t Settings(const char* operation) {
  const uint32_t service = Service(operation);
  return service == 0 ? 0 : Held<ServiceSettingsRecord>(At<ServiceObjectRecord>(service).settings);
}

}  // namespace

bool SetServiceHandler(uint32_t /*unused*/, uint32_t kind, uint32_t handler) {
  vdk::guest::Enter<"SetServiceHandler">();
  if (kind != kServiceHandlerKind) return false;
  const uint32_t service = Service("SetServiceHandler");
  if (service == 0 || handler == 0 || HandlerInstalled(service)) return false;
  At<ServiceObjectRecord>(service).listener = handler;
  return true;
}

bool ClearServiceHandler(uint32_t /*unused*/, uint32_t kind) {
  vdk::guest::Enter<"ClearServiceHandler">();
  if (kind != kServiceHandlerKind) return false;
  const uint32_t service = Service("ClearServiceHandler");
  if (service == 0 || !HandlerInstalled(service)) return false;
  At<ServiceObjectRecord>(service).listener = DefaultListener(service);
  return true;
}

uint32_t GetServiceMember() {
  vdk::guest::Enter<"GetServiceMember">();
  const uint32_t service = Service("GetServiceMember");
  return service == 0 ? 0 : DefaultListener(service);
}

uint32_t DefaultNetworkHost() {
  const uint32_t service = Held<ServiceObjectRecord>(GetSlot1Object());
  return service == 0 ? 0 : static_cast<uint32_t>(At<ServiceObjectRecord>(service).manager);
}

void ServiceUserDestroy(uint32_t object) {
  vdk::guest::Enter<"ServiceUserDestroy">();
  // The user's own class and its base's are the caller's: the destructor proper gives the
  // reference back.
  (void)object;
  ReleaseServiceObject();
}

void ReleaseServiceObject() {
  vdk::guest::Enter<"ReleaseServiceObject">();
  const uint32_t service = Service("ReleaseServiceObject");
  if (service != 0) vdk::guest::CallMethod<void(uint32_t)>(foundation::kReleaseSlot, service);
}

void SetServiceTimeout(int32_t timeout) {
  vdk::guest::Enter<"SetServiceTimeout">();
  const uint32_t settings = Settings("SetServiceTimeout");
  if (settings == 0) return;
  At<ServiceSettingsRecord>(settings).timeout =
      static_cast<uint32_t>(timeout < kMinimumServiceTimeout ? kMinimumServiceTimeout : timeout);
}

uint32_t GetServiceTimeout() {
  vdk::guest::Enter<"GetServiceTimeout">();
  const uint32_t settings = Settings("GetServiceTimeout");
  return settings == 0 ? 0 : static_cast<uint32_t>(At<ServiceSettingsRecord>(settings).timeout);
}

uint32_t ApplyDefaultNetworkHost(uint32_t result, uint32_t request) {
  vdk::guest::Enter<"ApplyDefaultNetworkHost">();
  foundation::StoreResult(result, foundation::kResultSuccess, kDefaultHostResultLine);
  ServiceRequestView& view = At<ServiceRequestView>(request);
  if (view.network_host == 0) view.network_host = DefaultNetworkHost();
  return result;
}

uint32_t GetMaxPayloadSize() {
  vdk::guest::Enter<"GetMaxPayloadSize">();
  if (Service("GetMaxPayloadSize") == 0) return 0;
  // The host and its class must be there to be asked; the table and the owner to be read.
  const uint32_t host = DefaultNetworkHost();
  if (!vdk::guest::HoldsBytes(host, 4)) return 0;
  const uint32_t host_class = At<vdk::be_u32>(host);
  if (!vdk::guest::HoldsBytes(host_class, 4 * (kNetworkHostMappingTableSlot + 1))) return 0;
  const uint32_t table = Held<AddressMappingTableRecord>(
      vdk::guest::CallMethod<uint32_t(uint32_t)>(kNetworkHostMappingTableSlot, host));
  if (table == 0) return 0;
  const AddressMappingTableRecord& mapping = At<AddressMappingTableRecord>(table);
  const uint32_t owner = mapping.owner;
  if (!vdk::guest::HoldsBytes(owner, 12)) return 0;
  const uint32_t size = At<vdk::be_u32>(owner + 8);
  const uint32_t header = g_wide_header.load() != 0 ? kWideHeader : kHeader;
  return size - kPacketOverhead - header - (mapping.relay != 0 ? header : 0);
}

uint32_t GetWideHeaderSwitch() {
  return g_wide_header.load();
}

void SetWideHeaderSwitch(uint32_t on) {
  g_wide_header.store(on != 0 ? 1 : 0);
}

}  // namespace tavo::online::serialisation
