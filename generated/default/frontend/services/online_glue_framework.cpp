// The online framework's services as the glue reaches them while no title server is reachable:
// the service client is never ready, and the title-server connection is a small record that
// refuses its start, so the game runs offline. Each is registered at its own entry, where a
// framework connection (or a test double) can answer instead.
#include <vdk/guest/guest.h>
#include <vdkruntime/cvar/library_flags.h>
#include <vdkruntime/heap/allocation.h>

#include "frontend/services/services_api.h"
#include "online/connections/call_context.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/strings/framework_string.h"

namespace tavo::frontend::services {

using vdk::guest::At;

namespace {

// Copies at most 127 characters of the string into the global name buffer, terminated.
void CopyNameToBuffer(uint32_t name) {
  const uint32_t chars = name == 0 ? 0 : static_cast<uint32_t>(At<vdk::be_u32>(name));
  const std::string text =
      chars == 0 ? std::string()
                 : vdk::guest::ReadString(chars, platform_globals::kFrameworkNameBufferBytes - 1);
  vdk::guest::WriteString(platform_globals::kFrameworkNameBuffer, text,
                          platform_globals::kFrameworkNameBufferBytes);
}

}  // namespace

void FrameworkPrepareServiceClient(uint32_t name) {
  vdk::guest::Enter(kPrepareServiceClient);
  CopyNameToBuffer(name);
  // No service client is made while offline: GetServiceClient answers 0.
}
VDK_GUEST_FUNCTION(kPrepareServiceClient, FrameworkPrepareServiceClient);

uint32_t FrameworkConstructTitleServerConnection(uint32_t memory, uint32_t server_name) {
  vdk::guest::Enter(kConstructTitleServerConnection);
  WritePlatformObjectTables();
  auto& connection = At<OfflineConnection>(memory);
  connection.methods = platform_globals::kOfflineConnectionTable;
  online::strings::StringCopy(memory + offsetof(OfflineConnection, server_name), server_name);
  return memory;
}
VDK_GUEST_FUNCTION(kConstructTitleServerConnection, FrameworkConstructTitleServerConnection);

uint32_t OfflineConnectionDelete(uint32_t connection, uint32_t flags) {
  vdk::guest::Enter(kOfflineConnectionDelete);
  online::strings::StringDestroy(connection + offsetof(OfflineConnection, server_name));
  if ((flags & 1) != 0) online::core_runtime::FrameworkDelete(connection);
  return connection;
}
VDK_GUEST_FUNCTION(kOfflineConnectionDelete, OfflineConnectionDelete);

// The start is refused: with the title_server setting empty the game plays offline, and with a
// server named there is still no framework connection to reach it through. The call, marked to
// be released when it ends, ends here: it is released (the glue keeps its address only).
uint32_t OfflineConnectionStart(uint32_t connection, uint32_t call) {
  vdk::guest::Enter(kOfflineConnectionStart);
  (void)connection;
  if (call != 0 && (At<vdk::be_u32>(call + 8) & 2) != 0) {
    online::connections::DeleteCallContext(call, 1);
  }
  const std::string server = vdk::cvar::Library().title_server.Get();
  if (!server.empty()) {
    VDK_LOG_WARN(PlatformLog(), "title server '{}' set, but no online connection is available",
                 server);
  }
  return 0;
}
VDK_GUEST_FUNCTION(kOfflineConnectionStart, OfflineConnectionStart);

uint32_t FrameworkGetServiceClient() {
  vdk::guest::Enter(kGetServiceClient);
  return At<vdk::be_u32>(platform_globals::kServiceClient);
}
VDK_GUEST_FUNCTION(kGetServiceClient, FrameworkGetServiceClient);

void FrameworkReleaseServiceClient() {
  vdk::guest::Enter(kReleaseServiceClient);
  At<vdk::be_u32>(platform_globals::kServiceClient) = 0;
}
VDK_GUEST_FUNCTION(kReleaseServiceClient, FrameworkReleaseServiceClient);

// Without a ready client the login is refused; the call, never begun, is released here.
uint32_t FrameworkServiceClientLogin(uint32_t client, uint32_t call, uint32_t first,
                                     uint32_t second, int32_t timeout) {
  vdk::guest::Enter(kServiceClientLogin);
  (void)client;
  (void)first;
  (void)second;
  (void)timeout;
  if (call != 0) online::core_runtime::FrameworkDelete(call);
  return 0;
}
VDK_GUEST_FUNCTION(kServiceClientLogin, FrameworkServiceClientLogin);

void FrameworkConstructProtocolHost(uint32_t host) {
  vdk::guest::Enter(kConstructProtocolHost);
  (void)host;
}
VDK_GUEST_FUNCTION(kConstructProtocolHost, FrameworkConstructProtocolHost);

void FrameworkDestroyProtocolHost(uint32_t host) {
  vdk::guest::Enter(kDestroyProtocolHost);
  (void)host;
}
VDK_GUEST_FUNCTION(kDestroyProtocolHost, FrameworkDestroyProtocolHost);

uint32_t FrameworkConstructClientCall(uint32_t memory, uint32_t object) {
  vdk::guest::Enter(kConstructClientCall);
  (void)object;
  return memory;
}
VDK_GUEST_FUNCTION(kConstructClientCall, FrameworkConstructClientCall);

void FrameworkCopyNameToGlobalBuffer(uint32_t name) {
  vdk::guest::Enter(kCopyNameToGlobalBuffer);
  CopyNameToBuffer(name);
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
