#include "online/framework_lifetime.h"

#include <cstdint>

#include <vdk/guest/guest.h>

#include "online/client_proxies/client_proxies_api.h"
#include "online/collections/collections_api.h"
#include "online/core_runtime/core_runtime_api.h"
#include "online/foundation/framework/image_data_blocks.h"
#include "online/foundation/framework/state.h"
#include "online/protocol_types/instances/data_object_registration.h"
#include "online/protocol_types/event_session/event_session.h"
#include "online/protocol_types/protocol_types_api.h"
#include "online/remote_calls/endpoint_links/link_transport_connector.h"
#include "online/remote_calls/service_client.h"
#include "online/remote_calls/title_servers/address_cache.h"
#include "online/serialisation/instances/per_instance_values.h"
#include "online/serialisation/instances/per_thread_values.h"
#include "online/strings/strings_api.h"

namespace tavo::online {
namespace {

// The generation whose objects were built, and whose exit steps ran.
uint32_t g_built_generation = 0;
uint32_t g_exited_generation = 0;
bool g_built = false;
bool g_exited = false;

void ResetLifetime() {
  g_built = false;
  g_exited = false;
}
const bool kResetRegistered = foundation::OnFrameworkReset(&ResetLifetime);

bool DoneIn(bool done, uint32_t generation) {
  return done && generation == foundation::FrameworkGeneration();
}

}  // namespace

void RunFrameworkStaticInitialisers() {
  vdk::guest::Enter<"RunFrameworkStaticInitialisers">();
  if (DoneIn(g_built, g_built_generation)) return;
  g_built = true;
  g_built_generation = foundation::FrameworkGeneration();
  core_runtime::GetFrameworkAllocator();
  collections::BuildFixedBlockPools();
  strings::BuildFrameworkRegistries();
  strings::BuildKindSettingsTable();
  serialisation::BuildPerThreadValues();
}

void RunFrameworkExitSteps() {
  vdk::guest::Enter<"RunFrameworkExitSteps">();
  if (DoneIn(g_exited, g_exited_generation)) return;
  g_exited = true;
  g_exited_generation = foundation::FrameworkGeneration();
  // Link transports shut down inside job steps left their bindings and relays to be given back
  // where no master lock is held: here, before the allocator goes.
  remote_calls::ReleaseRetiredLinkBindings();
  // The title servers' address cache holds records made by the allocator: it goes first.
  remote_calls::DestroyGlobalAddressCache();
  protocol_types::DestroyIdMappingRegistrarVariable();
  client_proxies::DestroyDataBlockSetStates();
  protocol_types::DestroyDataBlockSinkVariable();
  serialisation::DestroyInstanceShortSettingVariable();
  protocol_types::DestroyEventSessionVariable();
  protocol_types::DestroyDataObjectVariables();
  remote_calls::DestroyServiceClientVariable();
  strings::DestroyKindSettingsTable();
  strings::DestroyFrameworkRegistries();
  collections::DestroyFixedBlockPools();
  strings::HttpLibraryExitCleanup();
  strings::ReleaseHttpSetupLock();
  serialisation::DestroyPerThreadValues();
  core_runtime::DestroyFrameworkAllocator();
  // The class tables and constant texts stand in for image data: they go after every object that
  // could call through a table or read a text, the allocator's own included.
  foundation::ReleaseImageDataBlocks();
}

}  // namespace tavo::online
