// The fixed-account call operation: construction, teardown, the starters and its steps.
#include "online/remote_calls/fixed_account/fixed_account_call.h"

#include <array>
#include <cstddef>
#include <mutex>
#include <utility>

#include <vdk/guest/entry.h>
#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>
#include <vdkruntime/cvar/library_flags.h>

#include "online/call_handlers/thirty_method_service/object_holders.h"
#include "online/call_handlers/types/type_descriptors.h"
#include "online/client_proxies/calls/client_call.h"
#include "online/collections/secret_strings.h"
#include "online/connections/calls/call_context.h"
#include "online/connections/core/framework_core.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/async/async_methods.h"
#include "online/core_runtime/async/operation.h"
#include "online/core_runtime/instances/slot_tables.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/foundation/objects/registered_values.h"
#include "online/foundation/results/framework_result.h"
#include "online/foundation/sockets/network_settings.h"
#include "online/remote_calls/client_tasks/client_tasks.h"
#include "online/remote_calls/fixed_account/fixed_account_records.h"
#include "online/remote_calls/peer_links/peer_endpoint.h"
#include "online/remote_calls/peer_links/peer_endpoint_records.h"
#include "online/remote_calls/service_objects/service_objects.h"
#include "online/remote_calls/request_completion.h"
#include "online/remote_calls/request_steps.h"
#include "online/remote_calls/service_objects/service_facade_forwarders.h"
#include "online/remote_calls/singleton_access.h"
#include "online/serialisation/instances/per_instance_values.h"
#include "online/shared_objects/jobs/job_scheduler.h"
#include "online/strings/registries/framework_registries.h"
#include "online/strings/text/framework_string.h"

namespace tavo::online::remote_calls {
namespace {

using foundation::CallState;
using vdk::guest::At;
using vdk::guest::StackLocal;

// The caller's call id after the timed operation; the outcome the caller gets at +168.
constexpr RequestOperationShape kFixedAccountShape{
    88, static_cast<uint32_t>(offsetof(FixedAccountCallRecord, own_result))};

// The scheduler reaches the operation through this table: one entry runs its armed step, the other
// deletes it.
constexpr auto kFixedAccountSlots = core_runtime::AsyncOperationSlots(
    kRunFixedAccountStepEntry.kAddress, kDeleteFixedAccountCallEntry.kAddress);
constinit const foundation::FrameworkClass kFixedAccountClass{"FixedAccountCallOperation",
                                                              kFixedAccountSlots};

// One mutex covers both hook sets, so a framework reset clears them together.
std::mutex hooks_mutex;
// Starts empty on purpose: an empty member means the built-in function, which is filled in when
// the hooks are read and not when they are installed.
FixedAccountEndpointHooks& EndpointHooks() {
  static FixedAccountEndpointHooks hooks;
  return hooks;
}
FixedAccountServiceHooks& ServiceHooks() {
  static FixedAccountServiceHooks hooks;
  return hooks;
}
// Emptying both sets is enough to restore the defaults, since the readers below fill in each empty
// member.
void ResetHooks() {
  const std::lock_guard held(hooks_mutex);
  EndpointHooks() = {};
  ServiceHooks() = {};
}
// Only the initialiser matters: it registers the reset at static initialisation.
[[maybe_unused]] const bool kHooksReset = foundation::OnFrameworkReset(&ResetHooks);
// The hooks in force: each member left empty is the peer endpoint's or the facade's own function.
FixedAccountEndpointHooks CurrentEndpointHooks() {
  FixedAccountEndpointHooks hooks;
  {
    // Held for the copy alone. The hooks run after it is released, so a hook may install other
    // hooks without a deadlock.
    const std::lock_guard held(hooks_mutex);
    hooks = EndpointHooks();
  }
  // The fallback is per member: with only start_open_link installed, the other four are still the
  // peer endpoint's own. The set is read anew at construction, at the open, at the release and at
  // destruction, so new_endpoint and delete_endpoint have to match over an operation's whole life.
  const FixedAccountEndpointHooks own = PeerEndpointHooks();
  if (!hooks.new_endpoint) hooks.new_endpoint = own.new_endpoint;
  if (!hooks.delete_endpoint) hooks.delete_endpoint = own.delete_endpoint;
  if (!hooks.set_endpoint_port) hooks.set_endpoint_port = own.set_endpoint_port;
  if (!hooks.start_open_link) hooks.start_open_link = own.start_open_link;
  if (!hooks.release_link) hooks.release_link = own.release_link;
  return hooks;
}
FixedAccountServiceHooks CurrentServiceHooks() {
  FixedAccountServiceHooks hooks;
  {
    const std::lock_guard held(hooks_mutex);
    hooks = ServiceHooks();
  }
  const FixedAccountServiceHooks own = FacadeTaskServiceHooks();
  if (!hooks.attach_link) hooks.attach_link = own.attach_link;
  // The four entries are indexed by the operation's call kind and must stay in step with
  // kKindSteps.
  for (size_t k = 0; k < 4; ++k)
    if (!hooks.kind[k]) hooks.kind[k] = own.kind[k];
  return hooks;
}

FixedAccountCallRecord& Op(uint32_t operation) { return At<FixedAccountCallRecord>(operation); }
// Framework functions take guest addresses, not host references, so members are handed on as the
// operation's address plus their offset.
uint32_t Field(uint32_t operation, size_t offset) {
  return operation + static_cast<uint32_t>(offset);
}
uint32_t OpenCall(uint32_t operation) {
  return Field(operation, offsetof(FixedAccountCallRecord, open_call));
}
// The service calls lie back to back, so index 1 is one ClientCallRecord after index 0. Call 0
// runs the kind's task and call 1 the release of the link, which keeps the release from
// overwriting the task's state and result.
uint32_t ServiceCall(uint32_t operation, uint32_t index) {
  return Field(operation, offsetof(FixedAccountCallRecord, service_calls)) +
         index * static_cast<uint32_t>(sizeof(client_proxies::ClientCallRecord));
}
uint32_t OwnResult(uint32_t operation) {
  return Field(operation, offsetof(FixedAccountCallRecord, own_result));
}
// Works on a client call because its record begins with the call context; the same holds for
// ResultOf.
uint32_t StateOf(uint32_t call) { return At<foundation::CallContextRecord>(call).state; }
uint32_t ResultOf(uint32_t call) {
  return call + static_cast<uint32_t>(offsetof(foundation::CallContextRecord, result));
}

// The result is built on the guest stack because the completion takes it by guest address.
void CompleteWithCode(uint32_t operation, uint32_t code) {
  StackLocal<foundation::FrameworkResult> result;
  foundation::StoreResult(result.address(), code);
  CompleteOperationCall(operation, kFixedAccountShape, result.address());
}

// A copy of *source, or the empty text for none.
void CopyText(uint32_t string, uint32_t source) {
  // The string is initialised on either path, so the destructor can destroy it without knowing
  // whether a source was given.
  if (source != 0)
    strings::StringCopy(string, source);
  else
    strings::StringInitEmpty(string);
}

// The member holder gets a duplicate (the object's slot 1) of what the given holder holds; false
// when the given holder is missing or empty.
bool CopyHolder(uint32_t member, uint32_t given) {
  // False makes the constructor put a default value in holders A and B; for holder C it simply
  // leaves the holder empty.
  if (given == 0) return false;
  const uint32_t object = call_handlers::HeldObject(given);
  if (object == 0) return false;
  // A duplicate is needed because the operation runs after the starter has returned, when the
  // given holder may have changed or gone.
  const uint32_t copy = vdk::guest::CallMethod<uint32_t(uint32_t)>(1, object);
  call_handlers::ResetOwnedPointer(member, copy);
  return true;
}

// An empty value object of the default class `kind` in the holder (left empty when none).
void EmptyValueInto(uint32_t member, call_handlers::TypeDescriptorClass kind) {
  const uint32_t value = core_runtime::FrameworkNew(call_handlers::kTypeDescriptorSize,
                                                    core_runtime::kNoSourceFile, 0);
  // Not an error here: the holder stays as InitObjectHolder left it.
  if (value == 0) return;
  call_handlers::ConstructTypeDescriptor(value, kind);
  call_handlers::ResetOwnedPointer(member, value);
}

// One kind step: the facade holds the link, the kind's task started on the service call with a
// temporary text from text B's characters; started: wait for it; else its stored result is the
// outcome and the link is released.
void RunKind(uint32_t operation, uint32_t kind) {
  const FixedAccountServiceHooks hooks = CurrentServiceHooks();
  const uint32_t facade = Op(operation).facade;
  const uint32_t call = ServiceCall(operation, 0);
  // The link has to be in the facade before the task starts, since the task's call goes out
  // through it.
  if (facade != 0 && hooks.attach_link) hooks.attach_link(facade, Op(operation).link);
  // The operation keeps text B as a bare character buffer, while the tasks take a string object;
  // this temporary bridges the two.
  StackLocal<strings::FrameworkString> text_b;
  strings::StringFromCString(text_b.address(), Op(operation).text_b.chars);
  // Without a facade or a hook for this kind nothing is called and the step counts as not started.
  // That is how a facade allocation refused in the constructor shows up.
  const bool started =
      facade != 0 && hooks.kind[kind] && hooks.kind[kind](facade, call, operation, text_b.address());
  strings::StringDestroy(text_b.address());
  // A task that started but cannot be waited for falls through to the same path as one that did
  // not start, so the operation still moves on to the release.
  if (started && WaitForRequestCall(operation, call, kFixedAccountCallDoneEntry.kAddress,
                                    kFixedAccountCallDoneDescriptor) !=
                     RequestCallWait::kNotStarted)
    return;
  // The outcome is stored rather than delivered: the caller hears of it only once the link has
  // been released.
  foundation::CopyResult(OwnResult(operation), ResultOf(call));
  ArmNextRequestStep(operation, kFixedAccountReleaseLinkEntry.kAddress,
                     kFixedAccountReleaseLinkDescriptor);
}

// Indexed by call kind, with the descriptors below in the same order. FixedAccountLinkOpened
// checks the kind against this array's size before it indexes either one, so both must grow
// together.
constexpr std::array<uint32_t, 4> kKindSteps{
    kFixedAccountCallKind0Entry.kAddress, kFixedAccountCallKind1Entry.kAddress,
    kFixedAccountCallKind2Entry.kAddress, kFixedAccountCallKind3Entry.kAddress};
constexpr std::array<uint32_t, 4> kKindDescriptors{
    kFixedAccountCallKind0Descriptor, kFixedAccountCallKind1Descriptor,
    kFixedAccountCallKind2Descriptor, kFixedAccountCallKind3Descriptor};

// The starters' shared path: under the global lock and the master lock, the caller begun, the
// operation built and scheduled.
template <typename Build>
bool StartOperation(uint32_t caller, Build build) {
  // Nothing is begun when the framework is not up: the job is scheduled on the core, and without
  // it the caller would never be ended.
  if (caller == 0 || GetFrameworkRoot() == 0 || GetFrameworkCore() == 0) return false;
  // The global lock is taken before the master lock. Code that holds the master lock must not go
  // on to take the global one, so swapping these two lines could deadlock.
  const core_runtime::FrameworkScopedLock global(core_runtime::FrameworkGlobalLockAddress());
  const connections::MasterLockScope lock;
  // Comes before the allocation, so a caller that cannot be begun costs nothing and is left as it
  // was.
  if (!connections::BeginCall(caller)) return false;
  const uint32_t operation =
      core_runtime::FrameworkNew(kFixedAccountCallSize, core_runtime::kNoSourceFile, 0);
  if (operation == 0) {
    // Nothing would end the caller otherwise: it would stay InProgress until cancelled.
    StackLocal<foundation::FrameworkResult> result;
    foundation::StoreResult(result.address(), kFixedAccountNotStarted);
    connections::MarkCallFailed(caller, result.address());
    return false;
  }
  // The operation is given the caller's call id rather than its address, so it holds no pointer to
  // a caller that may be gone by the time it ends.
  build(operation, At<foundation::CallContextRecord>(caller).call_id);
  // Scheduled last, with both locks still held, so no step can see a half-built operation.
  shared_objects::ScheduleJob(GetFrameworkCore(), operation, false);
  // True means only that the operation is under way. A failure to open the link, for instance,
  // reaches the caller later through its call.
  return true;
}

}  // namespace

// Builds the set that talks to a real client peer endpoint. CurrentEndpointHooks uses it to fill
// whatever has not been installed.
FixedAccountEndpointHooks PeerEndpointHooks() {
  FixedAccountEndpointHooks hooks;
  hooks.new_endpoint = [] {
    const uint32_t endpoint =
        core_runtime::FrameworkNew(kClientPeerEndpointBytes, core_runtime::kNoSourceFile, 0);
    // 0 when the memory is refused; the operation is built all the same and its open-link step
    // then ends it.
    return endpoint != 0 ? ConstructClientPeerEndpoint(endpoint) : 0u;
  };
  hooks.delete_endpoint = [](uint32_t endpoint) {
    vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, endpoint, 1u);
  };
  hooks.set_endpoint_port = [](uint32_t endpoint, uint32_t port) {
    // Only the low 16 bits are kept, the width of the record's port. It has to be set before the
    // endpoint's transport is made, because CreateSessionTransport reads it from there.
    At<PeerEndpointRecord>(endpoint).port = static_cast<uint16_t>(port);
  };
  hooks.start_open_link = [](uint32_t endpoint, uint32_t call, uint32_t account,
                             uint32_t password, uint32_t host, uint32_t port, uint32_t link_out) {
    // The link is written to `link_out`, the operation's own link field, which the later steps
    // read.
    return StartOpenLink(endpoint, call, 0, account, password, host, port, link_out, 0, 0);
  };
  hooks.release_link = [](uint32_t endpoint, uint32_t call, uint32_t link) {
    return ReleaseLink(endpoint, call, link);
  };
  return hooks;
}

// The hooks read their arguments straight from the operation's record. Text B alone is passed in,
// because RunKind has to turn it into a string object first.
FixedAccountServiceHooks FacadeTaskServiceHooks() {
  FixedAccountServiceHooks hooks;
  hooks.attach_link = [](uint32_t facade, uint32_t link) { AttachHeldObject(facade, link); };
  // Kind 0 is the only one that also passes call_result: its method reports a result of its own,
  // apart from the call's, and FixedAccountCallDone looks at both.
  hooks.kind[0] = [](uint32_t facade, uint32_t call, uint32_t op, uint32_t text_b) {
    return StartResultMethodTask(facade, call, Field(op, offsetof(FixedAccountCallRecord, call_result)),
                                 Field(op, offsetof(FixedAccountCallRecord, text_a)), text_b,
                                 Op(op).word_a, Field(op, offsetof(FixedAccountCallRecord, text_c)));
  };
  // Holders A and B were filled by the constructor, with an empty default value where the caller
  // gave none.
  hooks.kind[1] = [](uint32_t facade, uint32_t call, uint32_t op, uint32_t text_b) {
    return StartMethod21Task(facade, call, Field(op, offsetof(FixedAccountCallRecord, text_a)),
                             text_b, Op(op).word_a,
                             Field(op, offsetof(FixedAccountCallRecord, text_c)),
                             Field(op, offsetof(FixedAccountCallRecord, holder_a)),
                             Field(op, offsetof(FixedAccountCallRecord, holder_b)));
  };
  // Here text C comes before text B, unlike in the other kinds, and word A is not sent. All
  // arguments are plain 32-bit addresses, so the compiler would not notice a swap.
  hooks.kind[2] = [](uint32_t facade, uint32_t call, uint32_t op, uint32_t text_b) {
    return StartMethod24Task(facade, call, Field(op, offsetof(FixedAccountCallRecord, text_a)),
                             Field(op, offsetof(FixedAccountCallRecord, text_c)), text_b);
  };
  // Holder C may be empty: the constructor gives it no default value.
  hooks.kind[3] = [](uint32_t facade, uint32_t call, uint32_t op, uint32_t text_b) {
    return StartMethod26Task(facade, call, Field(op, offsetof(FixedAccountCallRecord, text_a)),
                             text_b, Op(op).word_a,
                             Field(op, offsetof(FixedAccountCallRecord, text_c)),
                             Field(op, offsetof(FixedAccountCallRecord, holder_c)), Op(op).word_b);
  };
  return hooks;
}

// Read from the library flags at every use, so a changed name applies to the next link that is
// opened.
std::string FixedAccountName() { return vdk::cvar::Library().net_fixed_account_name.Get(); }
std::string FixedAccountSwitchName() {
  return vdk::cvar::Library().net_fixed_account_switch.Get();
}

// Replaces the whole set: a member left empty goes back to the built-in function, not to the one
// installed before.
void SetFixedAccountEndpointHooks(FixedAccountEndpointHooks hooks) {
  const std::lock_guard held(hooks_mutex);
  EndpointHooks() = std::move(hooks);
}
void SetFixedAccountServiceHooks(FixedAccountServiceHooks hooks) {
  const std::lock_guard held(hooks_mutex);
  ServiceHooks() = std::move(hooks);
}

uint32_t FixedAccountCallTable() { return kFixedAccountClass.Table(); }

// Runs in three stages: the members are put into a state the destructor can handle, the first step
// is armed, then the caller's texts and holders are copied in. Refused allocations of the endpoint
// or facade do not stop it; the steps find the 0 and end the operation through the caller's call.
uint32_t ConstructFixedAccountCallOperation(uint32_t operation, uint32_t caller_call_id,
                                            uint32_t password, uint32_t host, uint32_t port,
                                            uint32_t text_a, uint32_t text_b, uint32_t word_a,
                                            uint32_t text_c, uint32_t call_kind, uint32_t holder_a,
                                            uint32_t holder_b, uint32_t holder_c,
                                            uint32_t word_b) {
  vdk::guest::Enter<"ConstructFixedAccountCallOperation">();
  core_runtime::TimedOperationInit(operation, 2);
  FixedAccountCallRecord& op = Op(operation);
  op.caller_call_id = caller_call_id;
  // 0 means no link; FixedAccountReleaseLink relies on it to tell whether there is anything to
  // release.
  op.link = 0;
  // Stored after the base's initialisation, so the operation's own run and delete entries are the
  // ones in force.
  op.timed.base.table = FixedAccountCallTable();
  CopyText(Field(operation, offsetof(FixedAccountCallRecord, target_host)), host);
  CopyText(Field(operation, offsetof(FixedAccountCallRecord, text_a)), text_a);
  CopyText(Field(operation, offsetof(FixedAccountCallRecord, text_c)), text_c);
  op.target_port = static_cast<uint16_t>(port);
  op.word_a = word_a;
  op.call_kind = call_kind;
  const uint32_t holders[3] = {Field(operation, offsetof(FixedAccountCallRecord, holder_a)),
                               Field(operation, offsetof(FixedAccountCallRecord, holder_b)),
                               Field(operation, offsetof(FixedAccountCallRecord, holder_c))};
  // Holders are initialised before anything is put in them, since ResetOwnedPointer works on a
  // holder that is already valid.
  for (const uint32_t holder : holders) call_handlers::InitObjectHolder(holder);
  op.word_b = word_b;
  // Starts as a failure, so a kind 0 task that ends without storing a result is not taken for a
  // success.
  foundation::InitResultFailure(Field(operation, offsetof(FixedAccountCallRecord, call_result)));
  foundation::InitResultFailure(OwnResult(operation));
  const FixedAccountEndpointHooks hooks = CurrentEndpointHooks();
  op.endpoint = hooks.new_endpoint ? hooks.new_endpoint() : 0;
  const uint32_t facade =
      core_runtime::FrameworkNew(kFixedAccountFacadeSize, core_runtime::kNoSourceFile, 0);
  if (facade != 0) ConstructServiceFacade(facade);
  op.facade = facade;
  client_proxies::ConstructClientCall(OpenCall(operation), 0);
  for (uint32_t i = 0; i < 3; ++i) client_proxies::ConstructClientCall(ServiceCall(operation, i), 0);
  // Success is the starting outcome, and the steps overwrite it only when something goes wrong.
  // Kinds 1 to 3 depend on this: on a successful call FixedAccountCallDone writes nothing for
  // them.
  foundation::StoreResult(OwnResult(operation), foundation::kResultSuccess);
  // The operation's first run will open the link; each later step is armed by the one before it.
  ArmRequestStep(operation, kFixedAccountOpenLinkEntry.kAddress, kFixedAccountOpenLinkDescriptor);
  op.timed.base.flag_a = 1;
  // Text B and the password arrive as bare character buffers, not string objects, and are
  // duplicated so that the starters can free theirs as soon as they return.
  strings::DuplicateString(Field(operation, offsetof(FixedAccountCallRecord, text_b)), text_b);
  strings::DuplicateString(Field(operation, offsetof(FixedAccountCallRecord, password)), password);
  // The defaults are made for every kind, so holders A and B are normally filled even when the
  // kind does not send them.
  if (!CopyHolder(holders[0], holder_a))
    EmptyValueInto(holders[0], call_handlers::TypeDescriptorClass::kEmptyValueA);
  if (!CopyHolder(holders[1], holder_b))
    EmptyValueInto(holders[1], call_handlers::TypeDescriptorClass::kEmptyValueB);
  CopyHolder(holders[2], holder_c);
  if (foundation::GetSwitchByte() != 0) {
    StackLocal<strings::FrameworkString> name;
    collections::StringFromHostText(name.address(), FixedAccountSwitchName());
    // A name that is not registered is passed over and the rest of the set-up goes on.
    if (const uint32_t entry = strings::FindRegisteredByName(name.address()); entry != 0)
      foundation::SetRegisteredValue(entry, 1);
    strings::StringDestroy(name.address());
    if (op.endpoint != 0 && hooks.set_endpoint_port)
      hooks.set_endpoint_port(op.endpoint, serialisation::GetInstanceShortSetting() + 1);
  }
  return operation;
}

void DestroyFixedAccountCallOperation(uint32_t operation) {
  vdk::guest::Enter<"DestroyFixedAccountCallOperation">();
  FixedAccountCallRecord& op = Op(operation);
  op.timed.base.table = FixedAccountCallTable();
  // Often 0 by now, because FixedAccountCallDone deletes the facade early. It goes before the
  // endpoint, since it may still hold a link that the endpoint made.
  if (const uint32_t facade = op.facade; facade != 0) {
    op.facade = 0;
    vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, facade, 1u);
  }
  if (const uint32_t endpoint = op.endpoint; endpoint != 0) {
    // Cleared before the hook runs, so nothing that reaches the operation meanwhile finds an
    // endpoint under deletion.
    op.endpoint = 0;
    const FixedAccountEndpointHooks hooks = CurrentEndpointHooks();
    if (hooks.delete_endpoint) hooks.delete_endpoint(endpoint);
  }
  // Counts 2, 1, 0: the index is tested before it is lowered, which lets an unsigned counter stop
  // after 0.
  for (uint32_t i = 3; i-- > 0;) client_proxies::DestroyClientCall(ServiceCall(operation, i));
  client_proxies::DestroyClientCall(OpenCall(operation));
  call_handlers::DestroyObjectHolder(Field(operation, offsetof(FixedAccountCallRecord, holder_c)));
  call_handlers::DestroyObjectHolder(Field(operation, offsetof(FixedAccountCallRecord, holder_b)));
  call_handlers::DestroyObjectHolder(Field(operation, offsetof(FixedAccountCallRecord, holder_a)));
  for (const size_t text : {offsetof(FixedAccountCallRecord, text_c),
                            offsetof(FixedAccountCallRecord, text_b),
                            offsetof(FixedAccountCallRecord, text_a),
                            offsetof(FixedAccountCallRecord, target_host)}) {
    strings::StringDestroy(Field(operation, text));
    // The word is zeroed after the destroy, so the record keeps no address of a freed buffer.
    At<vdk::be_u32>(Field(operation, text)) = 0;
  }
  const uint32_t password = Field(operation, offsetof(FixedAccountCallRecord, password));
  // The password goes through the secret-string routine and not the plain StringDestroy used
  // above; keep it apart from that loop.
  collections::SecretStringDestroy(password);
  At<vdk::be_u32>(password) = 0;
  // The reference-counted base goes last, after every member that lies on top of it.
  foundation::RefCountedDestroy(operation);
}

uint32_t DeleteFixedAccountCallOperation(uint32_t operation, uint32_t flags) {
  vdk::guest::Enter(kDeleteFixedAccountCallEntry);
  DestroyFixedAccountCallOperation(operation);
  if ((flags & 1) != 0) core_runtime::FrameworkDelete(operation);
  return operation;
}
VDK_GUEST_FUNCTION(kDeleteFixedAccountCallEntry, DeleteFixedAccountCallOperation);

// One scheduler run executes one armed step. The returned 0 carries no outcome; that travels
// through the caller's call.
uint32_t RunFixedAccountStep(uint32_t operation) {
  vdk::guest::Enter(kRunFixedAccountStepEntry);
  RunArmedTaskStep(operation, kFixedAccountOpenLinkEntry.kAddress);
  return 0;
}
VDK_GUEST_FUNCTION(kRunFixedAccountStepEntry, RunFixedAccountStep);

bool StartFixedAccountCall(uint32_t caller, uint32_t password, uint32_t host, uint32_t port,
                           uint32_t text_a, uint32_t text_b, uint32_t word_a, uint32_t text_c) {
  vdk::guest::Enter<"StartFixedAccountCall">();
  // The lambda captures by reference, which holds because StartOperation calls it before returning
  // and does not keep it.
  return StartOperation(caller, [&](uint32_t operation, uint32_t call_id) {
    ConstructFixedAccountCallOperation(operation, call_id, password, host, port, text_a, text_b,
                                       word_a, text_c, 0, 0, 0, 0, 0);
  });
}

bool StartFixedAccountCallWithHolders(uint32_t caller, uint32_t password, uint32_t host,
                                      uint32_t port, uint32_t text_a, uint32_t text_b,
                                      uint32_t word_a, uint32_t text_c, uint32_t holder_a,
                                      uint32_t holder_b) {
  vdk::guest::Enter<"StartFixedAccountCallWithHolders">();
  return StartOperation(caller, [&](uint32_t operation, uint32_t call_id) {
    // Kind 1, the one that sends holders A and B. Holder C and word B are not used by it and are
    // passed as 0.
    ConstructFixedAccountCallOperation(operation, call_id, password, host, port, text_a, text_b,
                                       word_a, text_c, 1, holder_a, holder_b, 0, 0);
  });
}

// The parameters put text C before text B, while the constructor takes text B first; the call
// below reorders them. Word A has no part in this kind and is 0.
bool StartFixedAccountCallKind2(uint32_t caller, uint32_t password, uint32_t host, uint32_t port,
                                uint32_t text_a, uint32_t text_c, uint32_t text_b) {
  vdk::guest::Enter<"StartFixedAccountCallKind2">();
  return StartOperation(caller, [&](uint32_t operation, uint32_t call_id) {
    ConstructFixedAccountCallOperation(operation, call_id, password, host, port, text_a, text_b, 0,
                                       text_c, 2, 0, 0, 0, 0);
  });
}

bool StartFixedAccountCallFromSettings(uint32_t record, uint32_t caller) {
  vdk::guest::Enter<"StartFixedAccountCallFromSettings">();
  if (record == 0) return false;
  // The record keeps these two as string objects, while the starter takes bare characters, so each
  // is copied and the first word of the copy, its character pointer, is passed on.
  StackLocal<strings::FrameworkString> password;
  StackLocal<strings::FrameworkString> text_b;
  strings::CopyStringInto(Field(record, offsetof(FixedAccountSettingsRecord, password)),
                          password.address());
  strings::CopyStringInto(Field(record, offsetof(FixedAccountSettingsRecord, text_b)),
                          text_b.address());
  const FixedAccountSettingsRecord& r = At<FixedAccountSettingsRecord>(record);
  const bool started = StartFixedAccountCall(
      caller, At<vdk::be_u32>(password.address()),
      Field(record, offsetof(FixedAccountSettingsRecord, host)), r.port,
      Field(record, offsetof(FixedAccountSettingsRecord, text_a)),
      At<vdk::be_u32>(text_b.address()), r.word_a,
      Field(record, offsetof(FixedAccountSettingsRecord, text_c)));
  // Both copies are released whether or not the call started, as the constructor made duplicates
  // of its own. The password's buffer is wiped first.
  collections::WipeAndFreeStringBuffer(At<vdk::be_u32>(password.address()));
  strings::FreeStringBuffer(At<vdk::be_u32>(text_b.address()));
  return started;
}

void FixedAccountOpenLink(uint32_t operation) {
  vdk::guest::Enter(kFixedAccountOpenLinkEntry);
  const FixedAccountEndpointHooks hooks = CurrentEndpointHooks();
  const FixedAccountCallRecord& op = Op(operation);
  const uint32_t call = OpenCall(operation);
  bool started = false;
  if (op.endpoint != 0 && hooks.start_open_link) {
    StackLocal<strings::FrameworkString> account;
    collections::StringFromHostText(account.address(), FixedAccountName());
    // The last argument is the address of the operation's link field. The open fills it in, so the
    // operation has to outlive the open call.
    started = hooks.start_open_link(op.endpoint, call, account.address(), op.password.chars,
                                    Field(operation, offsetof(FixedAccountCallRecord, target_host)),
                                    op.target_port,
                                    Field(operation, offsetof(FixedAccountCallRecord, link)));
    collections::SecretStringDestroy(account.address());
  }
  // Also taken when there is no endpoint or no hook. The caller gets whatever result the open call
  // holds, and no later step runs.
  if (!started) {
    CompleteOperationCall(operation, kFixedAccountShape, ResultOf(call));
    return;
  }
  // The next step is reached when the open call ends. If that wait cannot be set up nothing would
  // resume the operation, so it is ended here with kFixedAccountNotStarted.
  if (WaitForRequestCall(operation, call, kFixedAccountLinkOpenedEntry.kAddress,
                         kFixedAccountLinkOpenedDescriptor) == RequestCallWait::kNotStarted)
    CompleteWithCode(operation, kFixedAccountNotStarted);
}
VDK_GUEST_FUNCTION(kFixedAccountOpenLinkEntry, FixedAccountOpenLink);

void FixedAccountLinkOpened(uint32_t operation) {
  vdk::guest::Enter(kFixedAccountLinkOpenedEntry);
  const uint32_t call = OpenCall(operation);
  // This step runs for a failed open as well, so the state has to be tested. A failure ends the
  // operation with the open call's own result and arms nothing more.
  if (StateOf(call) != static_cast<uint32_t>(CallState::kSucceeded)) {
    CompleteOperationCall(operation, kFixedAccountShape, ResultOf(call));
    return;
  }
  const uint32_t kind = Op(operation).call_kind;
  // Valid kinds are 0 to 3; a kind of 4 would index past both tables below.
  if (kind >= kKindSteps.size()) {
    // No such kind: the link is released and the caller told of the refusal.
    foundation::StoreResult(OwnResult(operation), foundation::kResultFailure);
    ArmNextRequestStep(operation, kFixedAccountReleaseLinkEntry.kAddress,
                       kFixedAccountReleaseLinkDescriptor);
    return;
  }
  // From here the kind's own step runs on the next turn, with the link stored in the operation.
  ArmNextRequestStep(operation, kKindSteps[kind], kKindDescriptors[kind]);
}
VDK_GUEST_FUNCTION(kFixedAccountLinkOpenedEntry, FixedAccountLinkOpened);

// A step is known by its entry address and receives only the operation, so each kind has a small
// entry of its own that passes its number to RunKind.
void FixedAccountCallKind0(uint32_t operation) {
  vdk::guest::Enter(kFixedAccountCallKind0Entry);
  RunKind(operation, 0);
}
VDK_GUEST_FUNCTION(kFixedAccountCallKind0Entry, FixedAccountCallKind0);

void FixedAccountCallKind1(uint32_t operation) {
  vdk::guest::Enter(kFixedAccountCallKind1Entry);
  RunKind(operation, 1);
}
VDK_GUEST_FUNCTION(kFixedAccountCallKind1Entry, FixedAccountCallKind1);

void FixedAccountCallKind2(uint32_t operation) {
  vdk::guest::Enter(kFixedAccountCallKind2Entry);
  RunKind(operation, 2);
}
VDK_GUEST_FUNCTION(kFixedAccountCallKind2Entry, FixedAccountCallKind2);

void FixedAccountCallKind3(uint32_t operation) {
  vdk::guest::Enter(kFixedAccountCallKind3Entry);
  RunKind(operation, 3);
}
VDK_GUEST_FUNCTION(kFixedAccountCallKind3Entry, FixedAccountCallKind3);

void FixedAccountCallDone(uint32_t operation) {
  vdk::guest::Enter(kFixedAccountCallDoneEntry);
  FixedAccountCallRecord& op = Op(operation);
  const uint32_t call = ServiceCall(operation, 0);
  // Success of the call says only that it was carried out. For kind 0 the method's result is
  // judged as well: a call that Succeeded with a failed call_result gives the caller that failure.
  if (StateOf(call) == static_cast<uint32_t>(CallState::kSucceeded)) {
    if (op.call_kind == 0) {
      const uint32_t call_result = Field(operation, offsetof(FixedAccountCallRecord, call_result));
      if (foundation::ResultSucceeded(call_result))
        foundation::StoreResult(OwnResult(operation), foundation::kResultSuccess);
      else
        foundation::CopyResult(OwnResult(operation), call_result);
    }
  } else {
    // The call itself failed, so its result becomes the outcome for every kind and call_result is
    // not looked at.
    foundation::CopyResult(OwnResult(operation), ResultOf(call));
  }
  if (const uint32_t facade = op.facade; facade != 0) {
    // The facade is deleted before the release step, because it holds the link that is about to be
    // released. The cleared word tells the destructor that it is already gone.
    op.facade = 0;
    vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, facade, 1u);
  }
  // Armed after success and failure alike, so a failed task does not leave the link open.
  ArmNextRequestStep(operation, kFixedAccountReleaseLinkEntry.kAddress,
                     kFixedAccountReleaseLinkDescriptor);
}
VDK_GUEST_FUNCTION(kFixedAccountCallDoneEntry, FixedAccountCallDone);

void FixedAccountReleaseLink(uint32_t operation) {
  vdk::guest::Enter(kFixedAccountReleaseLinkEntry);
  const FixedAccountEndpointHooks hooks = CurrentEndpointHooks();
  const FixedAccountCallRecord& op = Op(operation);
  // A call of its own: call 0 has already been used by the kind's task.
  const uint32_t call = ServiceCall(operation, 1);
  if (op.link == 0) {
    // The open call ended without storing a link: nothing to release.
    CompleteOperationCallWithResult(operation, kFixedAccountShape, OwnResult(operation));
    return;
  }
  const bool started = op.endpoint != 0 && hooks.release_link &&
                       hooks.release_link(op.endpoint, call, op.link);
  // Once the release is waited for, the completing step ends the operation when that call ends.
  if (started && WaitForRequestCall(operation, call, kFixedAccountCompleteEntry.kAddress,
                                    kFixedAccountCompleteDescriptor) !=
                     RequestCallWait::kNotStarted)
    return;
  CompleteOperationCall(operation, kFixedAccountShape, ResultOf(call));
}
VDK_GUEST_FUNCTION(kFixedAccountReleaseLinkEntry, FixedAccountReleaseLink);

// The last step. It delivers the outcome stored before the release and does not read the release
// call's state, so a release that fails does not turn a successful task into a failure.
void FixedAccountCompleteFromStoredResult(uint32_t operation) {
  vdk::guest::Enter(kFixedAccountCompleteEntry);
  CompleteOperationCallWithResult(operation, kFixedAccountShape, OwnResult(operation));
}
VDK_GUEST_FUNCTION(kFixedAccountCompleteEntry, FixedAccountCompleteFromStoredResult);

}  // namespace tavo::online::remote_calls
