// The server-session login through the service client.
#include "online/remote_calls/service_client_session.h"

#include <array>
#include <atomic>
#include <cstddef>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdkruntime/logging.h>

#include "online/call_handlers/calls/call_handlers_connection_records.h"
#include "online/call_handlers/calls/call_state_operations.h"
#include "online/call_handlers/calls/connection_context.h"
#include "online/call_handlers/client/service_client_methods.h"
#include "online/client_proxies/calls/client_call.h"
#include "online/client_proxies/calls/client_proxies_call_records.h"
#include "online/connections/calls/call_context.h"
#include "online/connections/core/framework_core.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/foundation/results/framework_result.h"
#include "online/foundation/text/c_string.h"
#include "online/remote_calls/remote_calls_service_client_records.h"
#include "online/remote_calls/remote_calls_session_login_records.h"
#include "online/remote_calls/service_client.h"
#include "online/remote_calls/ticket_source.h"
#include "online/shared_objects/jobs/completion_callbacks.h"
#include "online/strings/timing/framework_clock.h"
#include "online/strings/text/framework_string.h"

namespace tavo::online::remote_calls {
namespace {

using vdk::guest::At;
using Link = SessionLoginLinkRecord;
using foundation::CallContextRecord;
using foundation::CallState;

constexpr uint32_t kSessionSideOffset = offsetof(Link, session_side_table);

constexpr std::array<uint32_t, 2> kLoginSideSlots{kDeleteLoginSideEntry.kAddress,
                                                  kLoginCallEndedEntry.kAddress};
constinit const foundation::FrameworkClass kLoginSideClass{"SessionLoginLink", kLoginSideSlots};
constexpr std::array<uint32_t, 2> kSessionSideSlots{kDeleteSessionSideEntry.kAddress,
                                                    kSessionCallEndedEntry.kAddress};
constinit const foundation::FrameworkClass kSessionSideClass{"SessionLoginWatch",
                                                             kSessionSideSlots};

std::atomic<bool> g_no_source_logged{false};
void ForgetLogged() {
  g_no_source_logged.store(false);
}
[[maybe_unused]] const bool g_reset_registered = foundation::OnFrameworkReset(&ForgetLogged);

uint32_t StateOf(uint32_t call) {
  return At<CallContextRecord>(call).state;
}

// One side's reference given back; the block goes with the last.
void ReleaseLink(uint32_t link) {
  bool last;
  {
    const connections::MasterLockScope master;
    last = --At<Link>(link).references == 0;
  }
  if (last) core_runtime::FrameworkDelete(link);
}

// The session's call and record word taken from the link (0 when already detached).
uint32_t Detach(uint32_t link, uint32_t* record_word) {
  const connections::MasterLockScope master;
  Link& l = At<Link>(link);
  const uint32_t call = l.session_call;
  *record_word = l.record_word;
  l.session_call = 0;
  l.record_word = 0;
  return call;
}

// AddCompletionObject, true when the entry went into the call's list (a list node can be refused).
bool AddCompletionObjectChecked(uint32_t call, uint32_t object) {
  const uint32_t before =
      At<strings::LinkedList>(call + offsetof(CallContextRecord, callbacks)).size;
  shared_objects::AddCompletionObject(call, object, false, true);
  return At<strings::LinkedList>(call + offsetof(CallContextRecord, callbacks)).size == before + 1;
}

// The session call's time left for the ticket request.
int32_t LoginTimeoutMs(uint32_t call) {
  const uint32_t left = strings::TimeUntilDeadline(At<CallContextRecord>(call).time_stamp);
  if (left == 0xFFFFFFFFu) return kSessionLoginTimeoutMs;
  if (left == 0) return 1;  // already due: the request fails at its first look
  return left > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int32_t>(left);
}

// A FrameworkString of the login text for the login's credential; its characters are wiped before
// the string goes (they are a secret).
class CredentialString {
 public:
  explicit CredentialString(uint32_t text) {
    *word_ = 0;
    if (text != 0) strings::StringFromCString(word_.address(), text);
  }
  ~CredentialString() {
    if (const uint32_t chars = *word_; chars != 0) {
      const uint32_t length = foundation::StringLength(word_.address());
      for (uint32_t i = 0; i < length; ++i)
        At<uint8_t>(chars + i) = 0;
    }
    strings::StringDestroy(word_.address());
  }
  CredentialString(const CredentialString&) = delete;
  CredentialString& operator=(const CredentialString&) = delete;
  uint32_t address() const { return word_.address(); }

 private:
  vdk::guest::StackLocal<vdk::be_u32> word_;
};

}  // namespace

uint32_t ServiceClientSessionLogin(uint32_t call, uint32_t login_name, uint32_t login_text,
                                   uint32_t record_word) {
  vdk::guest::Enter<"ServiceClientSessionLogin">();
  if (call == 0 || record_word == 0) return 0;
  if (InstalledTicketSource() == nullptr) {
    if (!g_no_source_logged.exchange(true))
      VDK_LOG_WARN(foundation::OnlineLog(),
                   "server session login: no ticket source is installed; the login does not start");
    return 0;
  }
  const uint32_t client = GetServiceClient();
  if (client == 0) return 0;
  // The framework's own sessions log in without the glue: the client's tables are its own.
  if (!IsServiceClientReady(client)) RegisterServiceClientTables(client);
  // A login under way is another session's: a second one now would end its call.
  if (IsServiceClientLoginUnderWay(client)) return 0;
  const int32_t timeout_ms = LoginTimeoutMs(call);
  const uint32_t own = core_runtime::FrameworkNew(sizeof(client_proxies::ClientCallRecord),
                                                  core_runtime::kNoSourceFile, 0);
  const uint32_t link = core_runtime::FrameworkNew(sizeof(Link), core_runtime::kNoSourceFile, 0);
  if (own == 0 || link == 0 || !connections::BeginCall(call)) {
    if (own != 0) core_runtime::FrameworkDelete(own);
    if (link != 0) core_runtime::FrameworkDelete(link);
    return 0;
  }
  client_proxies::ConstructClientCall(own, 0);
  Link& l = At<Link>(link);
  l.login_side_table = kLoginSideClass.Table();
  l.session_side_table = kSessionSideClass.Table();
  l.references = 2;
  l.session_call = call;
  l.record_word = record_word;
  l.client = client;
  l.login_call = own;
  // The session side first: without it nothing would tell the link that the session's call went.
  if (!AddCompletionObjectChecked(call, link + kSessionSideOffset)) {
    client_proxies::DeleteClientCall(own, 1);
    core_runtime::FrameworkDelete(link);
    call_handlers::MarkCallFailedDefault(call);
    return 1;
  }
  if (!AddCompletionObjectChecked(own, link)) {
    // The login side's reference is the link's no more; the failed call's end detaches the rest.
    {
      const connections::MasterLockScope master;
      l.references = 1;
    }
    client_proxies::DeleteClientCall(own, 1);
    call_handlers::MarkCallFailedDefault(call);
    return 1;
  }
  const CredentialString credential(login_text);
  // The client takes the call over; it has ended it already, or ends it when its ticket request
  // finishes (or is torn down): the link then ends the session's call.
  ServiceClientLogin(client, own, login_name, credential.address(), timeout_ms);
  return 1;
}

bool IsServiceClientSessionRecord(uint32_t record) {
  return record != 0 && vdk::guest::Holds<call_handlers::ConnectionContextRecord>(record) &&
         At<vdk::be_u32>(record) == call_handlers::ConnectionContextTable();
}

uint32_t ServiceClientSessionConnection(uint32_t record) {
  if (!IsServiceClientSessionRecord(record)) return 0;
  return At<call_handlers::ConnectionContextRecord>(record).service_connection;
}

void ReleaseServiceClientSessionRecord(uint32_t record) {
  if (IsServiceClientSessionRecord(record)) foundation::RefCountedRelease(record);
}

uint32_t DeleteLoginSide(uint32_t object, uint32_t flags) {
  vdk::guest::Enter(kDeleteLoginSideEntry);
  // The login call went without its callbacks running (destroyed under the master lock, or its
  // list cleared): the session's call, still waiting, ends with the default failure.
  uint32_t record_word = 0;
  if (const uint32_t call = Detach(object, &record_word);
      call != 0 && StateOf(call) == static_cast<uint32_t>(CallState::kInProgress))
    call_handlers::MarkCallFailedDefault(call);
  if ((flags & 1) != 0) ReleaseLink(object);
  return object;
}
VDK_GUEST_FUNCTION(kDeleteLoginSideEntry, DeleteLoginSide);

void LoginCallEnded(uint32_t object, uint32_t /*argument_pointer*/) {
  vdk::guest::Enter(kLoginCallEndedEntry);
  // Under the master lock: neither the session's call nor the client can go meanwhile (both are
  // torn down under it); the session call's end steps run when the scope ends.
  const connections::MasterLockScope master;
  uint32_t record_word = 0;
  const uint32_t call = Detach(object, &record_word);
  if (call == 0 || StateOf(call) != static_cast<uint32_t>(CallState::kInProgress)) return;
  const uint32_t own = At<Link>(object).login_call;
  const uint32_t client = At<Link>(object).client;
  // The client still holding this login call is the one whose context the login opened.
  if (StateOf(own) == static_cast<uint32_t>(CallState::kSucceeded) &&
      At<ServiceClientRecord>(client).login_call == own) {
    const uint32_t context = At<ServiceClientRecord>(client).context;
    if (context != 0) {
      foundation::RefCountedAddRef(context);
      const uint32_t old = At<vdk::be_u32>(record_word);
      At<vdk::be_u32>(record_word) = context;
      ReleaseServiceClientSessionRecord(old);
      call_handlers::MarkCallSucceededDefault(call);
      return;
    }
    call_handlers::MarkCallFailedDefault(call);
    return;
  }
  // A failure code of the login, else (a cancelled login, or one whose client moved on, carries
  // none) the default failure.
  const uint32_t result = own + static_cast<uint32_t>(offsetof(CallContextRecord, result));
  if (foundation::ResultSucceeded(result)) {
    call_handlers::MarkCallFailedDefault(call);
  } else {
    connections::MarkCallFailed(call, result);
  }
}
VDK_GUEST_FUNCTION(kLoginCallEndedEntry, LoginCallEnded);

uint32_t DeleteSessionSide(uint32_t object, uint32_t flags) {
  vdk::guest::Enter(kDeleteSessionSideEntry);
  uint32_t record_word = 0;
  const uint32_t link = object - kSessionSideOffset;
  Detach(link, &record_word);
  if ((flags & 1) != 0) ReleaseLink(link);
  return object;
}
VDK_GUEST_FUNCTION(kDeleteSessionSideEntry, DeleteSessionSide);

void SessionCallEnded(uint32_t object, uint32_t /*argument_pointer*/) {
  vdk::guest::Enter(kSessionCallEndedEntry);
  uint32_t record_word = 0;
  Detach(object - kSessionSideOffset, &record_word);
}
VDK_GUEST_FUNCTION(kSessionCallEndedEntry, SessionCallEnded);

}  // namespace tavo::online::remote_calls
