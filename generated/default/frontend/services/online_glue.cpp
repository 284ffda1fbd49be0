// The online framework glue: starts the framework's title-server connection and service client
// and sends the game's one request through the client's login call.
#include <vdk/guest/guest.h>
#include <vdkruntime/heap/allocation.h>

#include "frontend/services/services_api.h"
#include "online/connections/calls/call_context.h"
#include "online/connections/calls/connections_call_records.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/strings/text/framework_string.h"

namespace tavo::frontend::services {

using vdk::GuestPtr;
using vdk::guest::At;

namespace {

uint32_t GlueNew(uint32_t size, uint32_t line) {
  return online::core_runtime::FrameworkNew(size, platform_globals::kGlueSourceName, line);
}

online::connections::CallState CallState(uint32_t call) {
  return static_cast<online::connections::CallState>(
      static_cast<uint32_t>(At<online::connections::CallContextRecord>(call).state));
}

}  // namespace

void ConstructOnlineGlue(GuestPtr<OnlineGlue> glue) {
  vdk::guest::Enter<"ConstructOnlineGlue">();
  WritePlatformObjectTables();
  glue->methods = platform_globals::kOnlineGlueTable;
  online::strings::StringInitEmpty(glue.Field(&OnlineGlue::server_name).address());
  online::strings::StringInitEmpty(glue.Field(&OnlineGlue::service_name).address());
  online::connections::ConstructCallContext(glue.Field(&OnlineGlue::call).address());
  glue->connection = 0;
  glue->connect_started = 0;
  glue->reserved_a = 0;
  glue->reserved_b = 0;
  glue->started = 0;
  glue->reserved_c = 0;
  glue->reserved_e = 0;
  glue->connect_call = 0;
  online::strings::StringAssignCStr(glue.Field(&OnlineGlue::server_name).address(),
                                    platform_globals::kGlueServerName);
  online::strings::StringAssignCStr(glue.Field(&OnlineGlue::service_name).address(),
                                    platform_globals::kGlueServiceName);
}

bool StartOnlineGlue(GuestPtr<OnlineGlue> glue) {
  vdk::guest::Enter<"StartOnlineGlue">();
  if (glue->started != 0) return true;
  kPrepareServiceClient(glue.Field(&OnlineGlue::service_name).address());
  const uint32_t memory = GlueNew(kTitleServerConnectionBytes, 1);
  uint32_t connection = 0;
  if (memory != 0) {
    connection = kConstructTitleServerConnection(
        memory, glue.Field(&OnlineGlue::server_name).address());
  } else {
    VDK_LOG_WARN(PlatformLog(), "no memory for the title-server connection: playing offline");
  }
  glue->connection = connection;
  ConnectOnlineGlue(glue);
  return true;
}

void ConnectOnlineGlue(GuestPtr<OnlineGlue> glue) {
  vdk::guest::Enter<"ConnectOnlineGlue">();
  glue->started = 1;
  uint32_t call = GlueNew(kGlueCallContextBytes, 2);
  if (call != 0) {
    online::connections::ConstructCallContext(call);
    kSetCallContextFlags(call, 2);
  } else {
    VDK_LOG_WARN(PlatformLog(), "no memory for the connect call: playing offline");
  }
  glue->connect_call = call;
  // Without a connection or a call there is nothing to start: a refused start. A call that no
  // connection will end is released here, as the framework would release it.
  const uint32_t connection = glue->connection;
  if (connection == 0 && call != 0) {
    online::connections::DeleteCallContext(call, 1);
    glue->connect_call = 0;
  }
  if (connection == 0 || call == 0) return;
  // The glue holds a reference of its own on the call from its start to the glue's stop, so the
  // call stays readable: a start that never began it (its context could not begin) leaves it to
  // the glue, which deletes it at once rather than leak it; a refused call that was begun has
  // ended and is let go; an accepted one is kept until the stop, which cancels it when it is
  // still running (StopOnlineGlue), so no call outlives the glue in the framework's pending table.
  online::foundation::RefCountedAddRefCall(call);
  const bool accepted = kConnectionStart(connection, call) != 0;
  if (!accepted) {
    if (CallState(call) == online::connections::CallState::kIdle) {
      online::connections::DeleteCallContext(call, 1);
    } else {
      online::foundation::RefCountedReleaseCall(call);
    }
    glue->connect_call = 0;
    VDK_LOG_INFO(PlatformLog(), "the title-server connection refused its start: playing offline");
    return;
  }
  glue->connect_started = 1;
  vdk::guest::StackFrame frame(kProtocolHostBytes);
  const uint32_t host = frame.locals();
  kConstructProtocolHost(host);
  kCopyNameToGlobalBuffer(glue.Field(&OnlineGlue::service_name).address());
  kDestroyProtocolHost(host);
}

bool SendGlueRequest(GuestPtr<OnlineGlue> glue, uint32_t first, uint32_t second) {
  vdk::guest::Enter<"SendGlueRequest">();
  if (glue->started == 0) return false;
  const uint32_t call = GlueNew(kClientCallBytes, 3);
  if (call == 0) {
    VDK_LOG_WARN(PlatformLog(), "no memory for the login call: request not sent");
    return false;
  }
  kConstructClientCall(call, 0);
  const uint32_t client = kGetServiceClient();
  return kServiceClientLogin(client, call, first, second, -1) != 0;
}

void StopOnlineGlue(GuestPtr<OnlineGlue> glue) {
  vdk::guest::Enter<"StopOnlineGlue">();
  if (glue->started == 0) return;
  glue->started = 0;
  kReleaseServiceClient();
  // The connect call the glue still holds: never begun, it is deleted; still running, it is
  // cancelled (its end lets the framework's reference go); then the glue's reference goes.
  if (const uint32_t call = glue->connect_call; call != 0) {
    glue->connect_call = 0;
    const auto state = CallState(call);
    if (state == online::connections::CallState::kIdle) {
      online::connections::DeleteCallContext(call, 1);
    } else {
      if (state == online::connections::CallState::kInProgress) {
        online::connections::RequestCallState(
            call, static_cast<uint32_t>(online::connections::CallState::kCancelled));
      }
      online::foundation::RefCountedReleaseCall(call);
    }
  }
  if (const uint32_t connection = glue->connection; connection != 0) {
    kConnectionDelete(connection, 1);
    glue->connection = 0;
  }
}

void DestroyOnlineGlue(GuestPtr<OnlineGlue> glue) {
  vdk::guest::Enter<"DestroyOnlineGlue">();
  StopOnlineGlue(glue);
  online::connections::DestroyCallContext(glue.Field(&OnlineGlue::call).address());
  online::strings::StringDestroy(glue.Field(&OnlineGlue::service_name).address());
  online::strings::StringDestroy(glue.Field(&OnlineGlue::server_name).address());
}

uint32_t OnlineGlueDelete(uint32_t glue, uint32_t flags) {
  vdk::guest::Enter(kOnlineGlueDelete);
  DestroyOnlineGlue(GuestPtr<OnlineGlue>(glue));
  if ((flags & 1) != 0) vdk::crt::OperatorDelete(glue);
  return glue;
}
VDK_GUEST_FUNCTION(kOnlineGlueDelete, OnlineGlueDelete);

}  // namespace tavo::frontend::services
