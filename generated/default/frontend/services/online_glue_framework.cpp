// The online framework's services as the glue reaches them, each registered at its own entry (a
// test double may answer there instead) and answered by the framework itself: the service client,
// the session (the glue's title-server connection), the client endpoint (the protocol host the
// glue builds on its stack), the client call and the framework's name buffer.
//
// With no title server listed (net_title_servers empty, the default) the session's start fails:
// its refresh gets no task, so the glue's connect call ends Failed and the game plays offline.
// With one listed, the framework the session brings up runs a worker thread of its own, which runs
// the calls the glue begins (nothing else drives the framework while the game plays).
#include <vdk/guest/guest.h>
#include <vdkruntime/system/title_servers.h>

#include "frontend/services/services_api.h"
#include "online/client_proxies/calls/client_call.h"
#include "online/client_proxies/calls/client_proxies_call_records.h"
#include "online/client_proxies/facilities/framework_name.h"
#include "online/connection_manager/framework/framework_root.h"
#include "online/remote_calls/client_tasks/client_tasks.h"
#include "online/remote_calls/peer_links/peer_endpoint.h"
#include "online/remote_calls/peer_links/peer_endpoint_records.h"
#include "online/remote_calls/service_client.h"
#include "online/remote_calls/session/session.h"
#include "online/remote_calls/singleton_access.h"

namespace tavo::frontend::services {

namespace rc = online::remote_calls;
using vdk::guest::At;

// The blocks the glue allocates must hold what the framework builds in them.
static_assert(rc::kSessionSize <= kTitleServerConnectionBytes);
static_assert(rc::kClientPeerEndpointBytes <= kProtocolHostBytes);
static_assert(sizeof(online::client_proxies::ClientCallRecord) <= kClientCallBytes);
static_assert(sizeof(online::foundation::CallContextRecord) <= kGlueCallContextBytes);

namespace {

// The session's refresh task while the glue's session lives: the request layer's own task when a
// title server is listed, none (the start fails, the caller ends Failed) when none is.
uint32_t TitleServerRefreshTask(uint32_t call_id, uint32_t entries, uint32_t name,
                                uint32_t built_in_name, uint32_t ready) {
  if (vdk::system::ListedTitleServers().empty()) {
    VDK_LOG_INFO(PlatformLog(), "no title server listed: playing offline");
    return 0;
  }
  return rc::CreateRequestTask(call_id, entries, name, built_in_name, ready);
}

}  // namespace

void FrameworkPrepareServiceClient(uint32_t name) {
  vdk::guest::Enter(kPrepareServiceClient);
  rc::PrepareServiceClient(name);
}
VDK_GUEST_FUNCTION(kPrepareServiceClient, FrameworkPrepareServiceClient);

// The session under the glue's server name. Its refresh task becomes the glue's (offline without
// a listed server), unless a maker other than the request layer's default was installed (a test's
// double keeps its place). With a server listed and no framework root yet, the root the session
// makes starts its worker thread; the switch goes back once that root is built, so no later root
// (one made after the glue's stop, or by anything else) starts a worker it did not ask for.
uint32_t FrameworkConstructTitleServerConnection(uint32_t memory, uint32_t server_name) {
  vdk::guest::Enter(kConstructTitleServerConnection);
  namespace cm = online::connection_manager;
  const bool worker = !vdk::system::ListedTitleServers().empty() && rc::GetFrameworkRoot() == 0;
  const bool workers_before = cm::GetFrameworkRootConfiguration().start_worker_threads;
  if (worker) {
    auto configuration = cm::GetFrameworkRootConfiguration();
    configuration.start_worker_threads = true;
    cm::SetFrameworkRootConfiguration(configuration);
  }
  const rc::SessionRefreshTaskMaker previous = rc::SetSessionRefreshTaskMaker(&TitleServerRefreshTask);
  if (previous != nullptr && previous != &rc::CreateRequestTask &&
      previous != &TitleServerRefreshTask) {
    rc::SetSessionRefreshTaskMaker(previous);
  }
  const uint32_t session = rc::ConstructSession(memory, server_name);
  if (worker) {
    auto configuration = cm::GetFrameworkRootConfiguration();
    configuration.start_worker_threads = workers_before;
    cm::SetFrameworkRootConfiguration(configuration);
  }
  return session;
}
VDK_GUEST_FUNCTION(kConstructTitleServerConnection, FrameworkConstructTitleServerConnection);

uint32_t FrameworkGetServiceClient() {
  vdk::guest::Enter(kGetServiceClient);
  return rc::GetServiceClient();
}
VDK_GUEST_FUNCTION(kGetServiceClient, FrameworkGetServiceClient);

void FrameworkReleaseServiceClient() {
  vdk::guest::Enter(kReleaseServiceClient);
  rc::ReleaseServiceClient();
}
VDK_GUEST_FUNCTION(kReleaseServiceClient, FrameworkReleaseServiceClient);

// The client takes the call over (deleted at once when it is not ready).
uint32_t FrameworkServiceClientLogin(uint32_t client, uint32_t call, uint32_t first,
                                     uint32_t second, int32_t timeout) {
  vdk::guest::Enter(kServiceClientLogin);
  return rc::ServiceClientLogin(client, call, first, second, timeout) ? 1 : 0;
}
VDK_GUEST_FUNCTION(kServiceClientLogin, FrameworkServiceClientLogin);

// The glue's protocol host is the framework's client endpoint: its own call context and endpoint
// address, its server protocol (id 14), the references on the framework root, the service object
// and the protocol registry, the port from the instance's short setting.
void FrameworkConstructProtocolHost(uint32_t host) {
  vdk::guest::Enter(kConstructProtocolHost);
  rc::ConstructClientPeerEndpoint(host);
}
VDK_GUEST_FUNCTION(kConstructProtocolHost, FrameworkConstructProtocolHost);

// A link still open is closed first, waited for without limit; then what construction took.
void FrameworkDestroyProtocolHost(uint32_t host) {
  vdk::guest::Enter(kDestroyProtocolHost);
  rc::DestroyClientPeerEndpoint(host);
}
VDK_GUEST_FUNCTION(kDestroyProtocolHost, FrameworkDestroyProtocolHost);

uint32_t FrameworkConstructClientCall(uint32_t memory, uint32_t object) {
  vdk::guest::Enter(kConstructClientCall);
  return online::client_proxies::ConstructClientCall(memory, object);
}
VDK_GUEST_FUNCTION(kConstructClientCall, FrameworkConstructClientCall);

void FrameworkCopyNameToGlobalBuffer(uint32_t name) {
  vdk::guest::Enter(kCopyNameToGlobalBuffer);
  online::client_proxies::CopyNameToGlobalBuffer(name);
}
VDK_GUEST_FUNCTION(kCopyNameToGlobalBuffer, FrameworkCopyNameToGlobalBuffer);

// Sets the bits in the call context's flags word (+8); the new word. With bit 0x2 the framework
// releases the context when its call ends; a call never begun is released by its owner.
uint32_t FrameworkSetCallContextFlags(uint32_t context, uint32_t bits) {
  vdk::guest::Enter(kSetCallContextFlags);
  auto& flags = At<vdk::be_u32>(context + 8);
  flags = flags | bits;
  return flags;
}
VDK_GUEST_FUNCTION(kSetCallContextFlags, FrameworkSetCallContextFlags);

}  // namespace tavo::frontend::services
