// The service client and the glue's entries to it.
#include "online/remote_calls/service_client.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <string>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>
#include <vdkruntime/logging.h>

#include "online/call_handlers/calls/call_handlers_connection_records.h"
#include "online/call_handlers/tickets/call_handlers_ticket_records.h"
#include "online/call_handlers/calls/call_state_operations.h"
#include "online/call_handlers/client/client_task_methods.h"
#include "online/call_handlers/calls/connection_context.h"
#include "online/call_handlers/client/service_client_methods.h"
#include "online/call_handlers/tickets/ticket_request_steps.h"
#include "online/client_proxies/calls/client_call.h"
#include "online/client_proxies/facilities/framework_name.h"
#include "online/connections/calls/call_context.h"
#include "online/connections/core/framework_core.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/generation_address.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/foundation/results/framework_result.h"
#include "online/foundation/text/c_string.h"
#include "online/protocol_types/instances/per_instance_variables.h"
#include "online/protocol_types/instances/protocol_types_instance_records.h"
#include "online/remote_calls/remote_calls_service_client_records.h"
#include "online/remote_calls/singleton_access.h"
#include "online/remote_calls/ticket_request_operation.h"
#include "online/remote_calls/ticket_source.h"
#include "online/shared_objects/jobs/job_scheduler.h"
#include "online/strings/text/framework_string.h"

namespace tavo::online::remote_calls {
namespace {

using vdk::guest::At;
using Client = ServiceClientRecord;
namespace ch = call_handlers;

constexpr uint32_t kDefaultFailure = 0x80010001;

constexpr std::array<uint32_t, 1> kSlots{ch::kDeleteServiceClientEntry.kAddress};
constinit const foundation::FrameworkClass kClass{"ServiceClient", kSlots};

// The per-instance variable that keeps each instance's client (made on first use).
constinit foundation::GenerationAddress g_variable;
uint32_t MakeVariable() {
  const uint32_t variable = core_runtime::FrameworkAllocate(
      sizeof(protocol_types::PerInstanceWordRecord), core_runtime::AllocationCategory::kObject);
  if (variable != 0) protocol_types::ConstructPerInstanceWord(variable, 0, 0);
  return variable;
}
uint32_t CurrentClient() {
  const uint32_t variable = g_variable.Get(MakeVariable);
  return variable == 0 ? 0 : protocol_types::GetPerInstanceValue(variable);
}
void SetCurrentClient(uint32_t client) {
  if (const uint32_t variable = g_variable.Get(MakeVariable); variable != 0)
    protocol_types::StoreCurrentWordValue(variable, client);
}

}  // namespace

void DestroyServiceClientVariable() {
  vdk::guest::Enter<"DestroyServiceClientVariable">();
  if (const uint32_t variable = g_variable.Take(); variable != 0)
    protocol_types::DeletePerInstanceWord(variable, foundation::kDeleteStorage);
}

namespace {

std::atomic<bool> g_no_source_logged{false};
void ForgetLogged() {
  g_no_source_logged.store(false);
}
[[maybe_unused]] const bool g_reset_registered = foundation::OnFrameworkReset(&ForgetLogged);

std::atomic<WipedTextObserver> g_wiped_observer{nullptr};

// A host copy of a string's text that is wiped when it goes (it may hold a credential).
class HeldText {
 public:
  explicit HeldText(uint32_t string, uint32_t limit) {
    const uint32_t chars = string == 0 ? 0 : static_cast<uint32_t>(At<vdk::be_u32>(string));
    const uint32_t length = chars == 0 ? 0 : foundation::HeldTextLength(chars, limit + 1);
    text_.resize(length);
    for (uint32_t i = 0; i < length; ++i)
      text_[i] = static_cast<char>(*vdk::guest::HostOf(chars + i));
  }
  ~HeldText() {
    volatile char* bytes = text_.data();
    for (size_t i = 0; i < text_.size(); ++i)
      bytes[i] = 0;
    if (const WipedTextObserver observer = g_wiped_observer.load(); observer != nullptr)
      observer(text_.data(), text_.size());
  }
  HeldText(const HeldText&) = delete;
  HeldText& operator=(const HeldText&) = delete;
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

void DeleteCall(uint32_t call) {
  if (call != 0) client_proxies::DeleteClientCall(call, 1);
}

// The client takes the login call over: the one it kept before goes. A login under way keeps
// its call (ServiceClientLogin never hands it a new one), so no running request points at it.
void TakeCall(uint32_t client, uint32_t call) {
  const uint32_t old = At<Client>(client).login_call;
  At<Client>(client).login_call = call;
  if (old != call) DeleteCall(old);
}

// The ticket request closed, taken off the scheduler when still queued, and released.
void ReleaseTicketRequest(uint32_t client) {
  const uint32_t op = At<Client>(client).ticket_request;
  if (op == 0) return;
  At<Client>(client).ticket_request = 0;
  ch::CloseTicketRequest(op);
  auto& record = At<ch::TicketRequestOperationRecord>(op);
  record.login_call = 0;  // the client's call is not the operation's to end any more
  record.client = 0;
  if (const uint32_t core = GetFrameworkCore(); core != 0) shared_objects::CancelJob(core, op);
  foundation::RefCountedReleaseCall(op);
}

void ReleaseOperation(uint32_t client, size_t offset) {
  const uint32_t word = client + static_cast<uint32_t>(offset);
  const uint32_t op = At<vdk::be_u32>(word);
  if (op == 0) return;
  At<vdk::be_u32>(word) = 0;
  foundation::RefCountedReleaseCall(op);
}

void ReleasePrincipal(uint32_t client) {
  const uint32_t principal = At<Client>(client).principal;
  if (principal == 0) return;
  At<Client>(client).principal = 0;
  At<ch::TicketPrincipalRecord>(principal).identity = 0;  // the identity goes with it
  foundation::RefCountedRelease(principal);
}

// Begins the call and ends it at once, Succeeded or Failed with `code`.
void EndAtOnce(uint32_t call, bool succeeded, uint32_t code) {
  if (call == 0) return;
  connections::BeginCall(call);
  if (succeeded) {
    ch::MarkCallSucceededDefault(call);
    return;
  }
  vdk::guest::StackLocal<foundation::FrameworkResult> result;
  foundation::StoreResult(result.address(), code);
  connections::MarkCallFailed(call, result.address());
}

// The context opened under the principal's name: first word 0, the principal, its first text the
// framework's name, its second the principal's name. The client keeps its one reference.
bool OpenContext(uint32_t client, uint32_t name, uint32_t identity) {
  const uint32_t principal =
      core_runtime::FrameworkNew(sizeof(ch::TicketPrincipalRecord), core_runtime::kNoSourceFile, 0);
  const uint32_t context = core_runtime::FrameworkNew(sizeof(ch::ConnectionContextRecord),
                                                      core_runtime::kNoSourceFile, 0);
  if (principal == 0 || context == 0) {
    if (principal != 0) core_runtime::FrameworkDelete(principal);
    if (context != 0) core_runtime::FrameworkDelete(context);
    return false;
  }
  foundation::RefCountedInit(principal);
  At<ch::TicketPrincipalRecord>(principal).identity = identity;
  At<ch::TicketPrincipalRecord>(principal).attached = 0;
  ch::ConstructConnectionContextWith(context, 0, principal);
  const uint32_t texts =
      context + static_cast<uint32_t>(offsetof(ch::ConnectionContextRecord, first_text));
  strings::StringAssignCStr(texts, client_proxies::FrameworkNameBuffer());
  strings::StringAssign(texts + 4, name);
  ch::DropConnectionContext(client);
  ReleasePrincipal(client);
  At<Client>(client).context = context;
  At<Client>(client).principal = principal;
  return true;
}

}  // namespace

void SetWipedTextObserver(WipedTextObserver observer) {
  g_wiped_observer.store(observer);
}

uint32_t ServiceClientTable() {
  return kClass.Table();
}

uint32_t ConstructServiceClient(uint32_t client) {
  vdk::guest::Enter<"ConstructServiceClient">();
  Client& c = At<Client>(client);
  c = Client{};
  c.table = ServiceClientTable();
  c.call_timeout_ms = -1;
  c.name_limit = kServiceClientNameLimit;
  c.credential_limit = kServiceClientCredentialLimit;
  return client;
}

void DestroyServiceClient(uint32_t client) {
  vdk::guest::Enter<"DestroyServiceClient">();
  // The scheduler steps the ticket request under the master lock: it is taken off there.
  const connections::MasterLockScope master;
  ReleaseTicketRequest(client);
  ReleaseOperation(client, offsetof(Client, second_operation));
  ReleaseOperation(client, offsetof(Client, third_operation));
  TakeCall(client, 0);
  ch::DropConnectionContext(client);
  ReleasePrincipal(client);
  At<Client>(client).logged_in = 0;
}

uint32_t DeleteServiceClient(uint32_t client, uint32_t flags) {
  vdk::guest::Enter(ch::kDeleteServiceClientEntry);
  DestroyServiceClient(client);
  if ((flags & 1) != 0) core_runtime::FrameworkDelete(client);
  return client;
}
VDK_GUEST_FUNCTION(ch::kDeleteServiceClientEntry, DeleteServiceClient);

int32_t ServiceClientTimeoutMs(uint32_t client) {
  return At<Client>(client).call_timeout_ms;
}

uint32_t ServiceClientOperationParameterCell(uint32_t client) {
  return client + static_cast<uint32_t>(offsetof(Client, operation_parameter));
}

bool IsServiceClientReady(uint32_t client) {
  return client != 0 && At<Client>(client).tables[0] != 0 && At<Client>(client).tables[1] != 0;
}

void RegisterServiceClientTables(uint32_t client) {
  vdk::guest::Enter<"RegisterServiceClientTables">();
  At<Client>(client).tables[0] = TicketRequestOperationTable();
  At<Client>(client).tables[1] = ch::ConnectionContextTable();
}

uint32_t GetServiceClient() {
  vdk::guest::Enter<"GetServiceClient">();
  if (const uint32_t client = CurrentClient(); client != 0) return client;
  const uint32_t client =
      core_runtime::FrameworkNew(sizeof(Client), core_runtime::kNoSourceFile, 0);
  if (client == 0) return 0;
  ConstructServiceClient(client);
  SetCurrentClient(client);
  return client;
}

void ReleaseServiceClient() {
  vdk::guest::Enter<"ReleaseServiceClient">();
  const uint32_t client = CurrentClient();
  if (client == 0) return;
  SetCurrentClient(0);
  DeleteServiceClient(client, 1);
}

void PrepareServiceClient(uint32_t name) {
  vdk::guest::Enter<"PrepareServiceClient">();
  client_proxies::CopyNameToGlobalBuffer(name);
  if (const uint32_t client = GetServiceClient(); client != 0) RegisterServiceClientTables(client);
}

void EndServiceClientLogin(uint32_t client, bool accepted) {
  if (client == 0) return;
  if (accepted) {
    At<Client>(client).logged_in = 1;
    return;
  }
  // Not accepted: the context the login opened goes, so no later login under its name is taken
  // for connected. The context may outlive the client's reference (the finished request holds
  // one): it stops naming the principal before the principal goes.
  if (const uint32_t context = At<Client>(client).context; context != 0) {
    auto& record = At<ch::ConnectionContextRecord>(context);
    if (record.principal == At<Client>(client).principal) record.principal = 0;
  }
  ch::DropConnectionContext(client);
  ReleasePrincipal(client);
}

bool IsServiceClientLoginUnderWay(uint32_t client) {
  return client != 0 && (At<Client>(client).signing_in != 0 || ch::IsTicketRequestBusy(client));
}

bool ServiceClientLogin(uint32_t client, uint32_t call, uint32_t first, uint32_t second,
                        int32_t timeout_ms) {
  vdk::guest::Enter<"ServiceClientLogin">();
  if (!IsServiceClientReady(client)) {
    DeleteCall(call);
    return false;
  }
  Client& c = At<Client>(client);
  const uint32_t first_chars = first == 0 ? 0 : static_cast<uint32_t>(At<vdk::be_u32>(first));
  const bool satisfied = c.logged_in != 0 || ch::IsContextNamed(client, first_chars);
  if (IsServiceClientLoginUnderWay(client)) {
    // The running login still ends the call the client kept: this one is ended here and goes at
    // once (its caller keeps no pointer to it). Only a name already connected succeeds. The kept
    // call handed in again is left to the running login.
    if (call == c.login_call) return false;
    EndAtOnce(call, satisfied, kDefaultFailure);
    DeleteCall(call);
    return satisfied;
  }
  TakeCall(client, call);
  if (satisfied) {
    EndAtOnce(call, true, 0);
    return true;
  }
  const HeldText name(first, c.name_limit);
  const HeldText credential(second, c.credential_limit);
  if (name.text().size() > c.name_limit || credential.text().size() > c.credential_limit) {
    EndAtOnce(call, false, kDefaultFailure);
    return false;
  }
  TicketSource* source = InstalledTicketSource();
  if (source == nullptr) {
    if (!g_no_source_logged.exchange(true))
      VDK_LOG_WARN(foundation::OnlineLog(), "service client login: no ticket source is installed");
    EndAtOnce(call, false, kDefaultFailure);
    return false;
  }
  // The server is asked outside the master lock; what the answer opens is made under it.
  uint32_t identity = 0;
  c.signing_in = 1;  // a login made meanwhile (from the source itself) finds this one under way
  const uint32_t ticket = source->Login(name.text(), credential.text(), &identity);
  c.signing_in = 0;
  if (ticket == 0) {
    EndAtOnce(call, false, ch::kTicketAnswerRefused);
    return false;
  }
  const connections::MasterLockScope master;
  const uint32_t op = core_runtime::FrameworkNew(sizeof(ch::TicketRequestOperationRecord),
                                                 core_runtime::kNoSourceFile, 0);
  if (op == 0 || !OpenContext(client, first, identity)) {
    if (op != 0) core_runtime::FrameworkDelete(op);
    foundation::RefCountedReleaseCall(ticket);
    EndAtOnce(call, false, kDefaultFailure);
    return false;
  }
  if (call != 0) connections::BeginCall(call);
  ReleaseTicketRequest(client);
  ConstructTicketRequestOperation(
      op, client, c.context, ticket,
      timeout_ms == -1 ? static_cast<int32_t>(c.call_timeout_ms) : timeout_ms, call);
  c.ticket_request = op;
  if (const uint32_t core = GetFrameworkCore(); core != 0) {
    // The scheduler takes a reference of its own; the client keeps its one.
    shared_objects::AddJobReference(op);
    shared_objects::ScheduleJob(core, op, false);
  }
  return true;
}

}  // namespace tavo::online::remote_calls
