// The event session's object, starts, settings, update state machine (its states 1, 2, 3, 5, 7
// and 9), its job and its shut-down.
#include "online/protocol_types/event_session/event_session.h"

#include "online/foundation/results/results_records.h"
#include "online/protocol_types/event_reports/event_list_fields.h"
#include "online/protocol_types/event_reports/event_records.h"
#include "online/protocol_types/event_reports/event_report_client.h"

#include <array>
#include <atomic>
#include <cstdlib>
#include <string>

#include <string.h>

#include <fmt/format.h>
#include <vdk/guest/be.h>
#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/guest/method.h>

#include "online/call_handlers/utilities/counted_references.h"
#include "online/client_proxies/calls/client_call.h"
#include "online/client_proxies/calls/client_proxies_call_records.h"
#include "online/client_proxies/facilities/framework_name.h"
#include "online/collections/container_lists.h"
#include "online/collections/container_trees.h"
#include "online/connection_manager/endpoint_address/address_parameters.h"
#include "online/connection_manager/endpoint_address/endpoint_address.h"
#include "online/connections/calls/call_context.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/async/async_methods.h"
#include "online/core_runtime/async/operation.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/objects/registered_values.h"
#include "online/foundation/sockets/network_settings.h"
#include "online/foundation/text/c_string.h"
#include "online/shared_objects/network/shared_objects_address_records.h"
#include "online/protocol_types/event_session/event_session_methods.h"
#include "online/protocol_types/event_session/event_session_parts.h"
#include "online/protocol_types/event_session/event_session_settings.h"
#include "online/protocol_types/instances/per_instance_variables.h"
#include "online/protocol_types/event_session/server_session.h"
#include "online/serialisation/instances/per_instance_values.h"
#include "online/shared_objects/jobs/job_scheduler.h"
#include "online/strings/timing/framework_clock.h"
#include "online/strings/registries/framework_registries.h"
#include "online/strings/text/framework_string.h"
#include "online/foundation/framework/generation_address.h"
#include "online/remote_calls/singleton_access.h"

namespace tavo::online::protocol_types {

using namespace event_session_parts;
using core_runtime::AllocationCategory;
using foundation::CallState;
using vdk::guest::At;

namespace {

// The class has one virtual slot, the deleting destructor. The slot holds a guest address, and the
// VDK_GUEST_FUNCTION line after DeleteEventSession binds the host code to it.
constexpr std::array<uint32_t, 1> kSessionSlots{kDeleteEventSessionEntry.kAddress};
constinit const foundation::FrameworkClass kSessionClass{"EventSession", kSessionSlots};

constexpr auto kJobSlots = core_runtime::AsyncOperationSlots(
    kRunEventSessionJobEntry.kAddress, kDeleteEventSessionJobEntry.kAddress);
constinit const foundation::FrameworkClass kJobClass{"EventSessionJob", kJobSlots};

// Address of the variable that keeps the current instance's session. It is made on first use by
// the getter or setter below and taken out again by DestroyEventSessionVariable.
constinit foundation::GenerationAddress g_session_variable;

// A failed allocation yields 0, which GetEventSessionSlot reports in the same way as an instance
// without a session.
uint32_t MakeSessionVariable() {
  const uint32_t variable =
      core_runtime::FrameworkAllocate(sizeof(PerInstanceWordRecord), AllocationCategory::kObject);
  if (variable != 0) ConstructPerInstanceWord(variable, 0, 0);
  return variable;
}

}  // namespace

void DestroyEventSessionVariable() {
  vdk::guest::Enter<"DestroyEventSessionVariable">();
  if (const uint32_t variable = g_session_variable.Take(); variable != 0)
    DeletePerInstanceWord(variable, foundation::kDeleteStorage);
}

namespace {

// One key shared by the whole process, unlike the session, which is kept per instance.
// FindSignedInUser overwrites it with a user index from 0 to 3, and a framework reset puts the
// default key back.
std::atomic<uint32_t> g_default_entry_key{kDefaultUserKey};
void ForgetDefaultEntryKey() { g_default_entry_key.store(kDefaultUserKey); }
// The constant exists for its initialiser: registering the callback happens as a side effect
// during static initialisation, and the value itself is not read.
[[maybe_unused]] const bool g_reset_registered =
    foundation::OnFrameworkReset(&ForgetDefaultEntryKey);

// A framework array holding a copy of the C text at `text` (its length plus one, category 9).
uint32_t CopyText(uint32_t text) {
  // A text of 3 characters takes 4 bytes: the loop fills offsets 0 to 2 and the terminator goes to
  // offset 3. The caller owns the array and gives it back through FreeText; 0 means that there was
  // no memory.
  const uint32_t length = foundation::HeldTextLength(text, 0xFFFF);
  const uint32_t copy = core_runtime::FrameworkNewArray(length + 1, 0, 0);
  if (copy == 0) return 0;
  for (uint32_t i = 0; i < length; ++i)
    At<uint8_t>(copy + i) = At<uint8_t>(text + i);
  At<uint8_t>(copy + length) = 0;
  return copy;
}

// Wipes and frees a framework array of text; its word cleared.
void FreeText(uint32_t word, bool secret) {
  const uint32_t text = At<vdk::be_u32>(word);
  if (text == 0) return;
  // The wipe has to come before the array is released, since afterwards the memory belongs to the
  // allocator. The login text is freed this way; the server's host name is freed without it.
  if (secret) {
    const uint32_t length = foundation::HeldTextLength(text, 0xFFFF);
    for (uint32_t i = 0; i < length; ++i)
      At<uint8_t>(text + i) = 0;
  }
  core_runtime::FrameworkDeleteArray(text);
  // With the word cleared, a second FreeText on the same field finds 0 and returns, so a start and
  // a later shut-down can both free the field.
  At<vdk::be_u32>(word) = 0;
}

// A C text in guest memory for the length of a call (category 9).
class GuestText {
 public:
  // The host text is wiped once copied: the login text is a secret.
  explicit GuestText(std::string text) : address_(CopyHostText(text)) { WipeHostText(text); }
  // Clears forward up to the terminator, whatever the text was, and then frees the array. An
  // address of 0 means there is nothing to clean up.
  ~GuestText() {
    if (address_ != 0) {
      for (uint32_t i = 0; At<uint8_t>(address_ + i) != 0; ++i)
        At<uint8_t>(address_ + i) = 0;
      core_runtime::FrameworkDeleteArray(address_);
    }
  }
  // Copying is ruled out because two objects with the same address would both free it.
  GuestText(const GuestText&) = delete;
  GuestText& operator=(const GuestText&) = delete;
  uint32_t address() const { return address_; }

 private:
  uint32_t address_;
};

// A FrameworkString word in guest memory for the length of a call.
class TemporaryString {
 public:
  // The word lies in guest memory because the framework's string functions take guest addresses.
  // If the allocation fails, address() is 0, and users test that before passing it on.
  TemporaryString()
      : word_(core_runtime::FrameworkAllocate(4, AllocationCategory::kObject)) {
    if (word_ != 0) strings::StringInitEmpty(word_);
  }
  ~TemporaryString() {
    if (word_ != 0) {
      // The string goes before its word, because the word is what leads to the text.
      strings::StringDestroy(word_);
      core_runtime::FrameworkRelease(word_, AllocationCategory::kObject);
    }
  }
  TemporaryString(const TemporaryString&) = delete;
  TemporaryString& operator=(const TemporaryString&) = delete;
  uint32_t address() const { return word_; }

 private:
  uint32_t word_;
};

// The common start: the texts and objects, the job scheduled, state 1.
bool StartCommon(uint32_t session, uint32_t login_name, uint32_t login_text) {
  // Builds the objects but neither schedules the job nor sets the state: the callers do both once
  // they have stored what the first update reads. Both incoming texts must lie outside the
  // session's own fields, as the old values are destroyed before the new ones are read.
  EventSessionRecord& s = Session(session);
  // The name held before (the constructor's empty one, or a former start's) is wiped and freed.
  WipeAndDestroyString(Field(session, offsetof(EventSessionRecord, login_name)));
  strings::StringFromCString(Field(session, offsetof(EventSessionRecord, login_name)), login_name);
  FreeText(Field(session, offsetof(EventSessionRecord, login_text)), true);
  s.login_text = login_text != 0 ? CopyText(login_text) : 0;
  // These assignments overwrite their fields without freeing anything. That holds because both
  // callers go on only from state 0, where the constructor has left the fields 0.
  s.server_session = CreateServerSession();
  // Two calls, so that a batch on its way does not share a context with connection work:
  // login_call serves the lookup, the login, the request for the accepted names and the log-out in
  // turn, send_call the event batches.
  s.login_call = NewClientCall();
  s.send_call = NewClientCall();
  const uint32_t job = core_runtime::FrameworkNew(sizeof(EventSessionJobRecord), 0, 0);
  if (job != 0) ConstructEventSessionJob(job, session);
  s.job = job;
  return job != 0;
}

// Starts the job at the active interval. Without a job or a framework core it does nothing, so the
// session then gets no updates from here.
void ScheduleSessionJob(uint32_t session) {
  const uint32_t job = Session(session).job;
  if (job == 0) return;
  SetJobInterval(session, Session(session).active_interval);
  const uint32_t core = remote_calls::GetFrameworkCore();
  if (core == 0) return;
  // The scheduler takes a reference of its own; the session keeps its one.
  shared_objects::AddJobReference(job);
  shared_objects::ScheduleJob(core, job, false);
}

}  // namespace

// --- The object ---------------------------------------------------------------------------------

uint32_t GetEventSessionSlot() {
  const uint32_t variable = g_session_variable.Get(MakeSessionVariable);
  // 0 stands both for a missing variable and for an instance that has no session yet.
  return variable == 0 ? 0 : GetPerInstanceValue(variable);
}

void SetEventSessionSlot(uint32_t session) {
  if (const uint32_t variable = g_session_variable.Get(MakeSessionVariable); variable != 0)
    StoreCurrentWordValue(variable, session);
}

// Finds the current instance's session or makes it on first use. A new session is in state 0 and
// stays idle until one of the starts moves it on.
uint32_t GetEventSession() {
  vdk::guest::Enter<"GetEventSession">();
  if (const uint32_t session = GetEventSessionSlot(); session != 0) return session;
  const uint32_t session = core_runtime::FrameworkNew(sizeof(EventSessionRecord), 0, 0);
  if (session == 0) return 0;
  ConstructEventSession(session);
  SetEventSessionSlot(session);
  return session;
}

void DiscardEventSession() {
  vdk::guest::Enter<"DiscardEventSession">();
  const uint32_t session = GetEventSessionSlot();
  if (session == 0) return;
  // The slot is cleared after the deletion, so a GetEventSession call made while the session shuts
  // down still gets this session. Cleared first, such a call would construct a second one.
  DeleteObject(session);
  SetEventSessionSlot(0);
}

// Fills storage that the caller has allocated. The words set to 0 mean "none", and later code
// relies on that: FreeText skips an empty text, SetJobInterval a missing job and
// LogOutEventSession a missing connection.
uint32_t ConstructEventSession(uint32_t session) {
  vdk::guest::Enter<"ConstructEventSession">();
  EventSessionRecord& s = Session(session);
  s.table = kSessionClass.Table();
  strings::StringInitEmpty(Field(session, offsetof(EventSessionRecord, login_name)));
  s.login_text = 0;
  s.state = 0;
  s.previous_state = 0;
  strings::StringInitEmpty(Field(session, offsetof(EventSessionRecord, server_address_text)));
  s.created_at = strings::CurrentTime();
  s.server_host_name = 0;
  s.server_lookup_id = 0;
  s.server_lookup = 0;
  s.server_port = 0;
  s.server_session = 0;
  s.login_call = 0;
  s.server_connection = 0;
  s.job = 0;
  s.service_client = 0;
  collections::ContainerTreeInit(EntriesOf(session));
  core_runtime::CriticalSectionObjectInit(LockOf(session), 0);
  collections::ContainerListInit(PendingOf(session));
  collections::ContainerTreeInit(AcceptedOf(session));
  ConstructStringList(OfferedOf(session));
  collections::ContainerListInit(BatchOf(session));
  s.send_call = 0;
  ConstructLocalAddressRecord(LocalAddressOf(session));
  s.last_result.code = foundation::kResultSuccess;
  s.last_result.location = 0;
  s.last_result.line = 0;
  s.paused = 0;
  s.closed = 0;
  // Defaults that hold until they are replaced: ConfigureEventSession changes the pending limit,
  // both batch sizes and the active interval, and the two length setters change the name and value
  // limits. The retry interval is not among the values they set.
  s.max_pending_events = 100;
  s.max_name_length = 100;
  s.max_value_length = 1000;
  s.max_batch_size = 5;
  s.min_batch_size = 1;
  s.active_interval = kDefaultActiveIntervalMs;
  s.retry_interval = kDefaultRetryIntervalMs;
  return session;
}

void DestroyEventSession(uint32_t session) {
  vdk::guest::Enter<"DestroyEventSession">();
  // Must come first: the shut-down still fails queued events, completes the batch and lets the job
  // clean up, all of which needs the containers and the lock destroyed below. Those then go in the
  // reverse of the order in which the constructor made them.
  ShutDownEventSession(session);
  DestroyLocalAddressRecord(LocalAddressOf(session));
  collections::ContainerListDestroy(BatchOf(session));
  DestroyStringList(OfferedOf(session));
  ClearAcceptedNames(session);
  collections::ContainerTreeDestroy(AcceptedOf(session));
  collections::ContainerListDestroy(PendingOf(session));
  core_runtime::CriticalSectionRelease(LockOf(session));
  collections::ContainerTreeDestroy(EntriesOf(session));
  call_handlers::ExchangeCountedRef(Field(session, offsetof(EventSessionRecord, server_lookup)));
  strings::StringDestroy(Field(session, offsetof(EventSessionRecord, server_address_text)));
  // The login name is wiped like the login text, not merely released.
  WipeAndDestroyString(Field(session, offsetof(EventSessionRecord, login_name)));
}

uint32_t DeleteEventSession(uint32_t session, uint32_t flags) {
  vdk::guest::Enter(kDeleteEventSessionEntry);
  DestroyEventSession(session);
  // Bit 0 of the flags asks for the storage to be freed as well. Without it the object is torn
  // down in place and its memory stays with the caller.
  if ((flags & 1) != 0) core_runtime::FrameworkDelete(session);
  return session;
}
VDK_GUEST_FUNCTION(kDeleteEventSessionEntry, DeleteEventSession);

// --- Starts -------------------------------------------------------------------------------------

bool StartEventSession(uint32_t session, uint32_t login_name, uint32_t login_text) {
  vdk::guest::Enter<"StartEventSession">();
  // A second start counts as success and changes nothing: the login, the server and the job of the
  // first start stay in force.
  if (Session(session).state != 0) return true;
  StartCommon(session, login_name, login_text);
  // With the switch byte set, the start also sets the registered value of the given name to 1, if
  // one is found, and hands the server session a short value one above the instance's setting. A
  // setting of 7 gives 8; the cast keeps the low 16 bits. This has to follow StartCommon, which
  // creates the server session.
  if (foundation::GetSwitchByte() != 0) {
    const TemporaryString name;
    const GuestText name_text{std::string(kEventReportingValueName)};
    if (name.address() != 0 && name_text.address() != 0) {
      strings::StringAssignCStr(name.address(), name_text.address());
      if (const uint32_t entry = strings::FindRegisteredByName(name.address()); entry != 0)
        foundation::SetRegisteredValue(entry, 1);
    }
    SetServerSessionShortValue(Session(session).server_session,
                               static_cast<uint16_t>(serialisation::GetInstanceShortSetting() + 1));
  }
  // The job may run before the state is stored. UpdateEventSession then finds state 0, takes its
  // default branch and does nothing, and the next run picks up the new state.
  ScheduleSessionJob(session);
  Session(session).state = static_cast<uint32_t>(EventSessionState::kAwaitSignInAndServer);
  return true;
}

bool StartEventSessionAt(uint32_t session, uint32_t login_name, uint32_t login_text,
                         uint32_t address_text, uint16_t port) {
  vdk::guest::Enter<"StartEventSessionAt">();
  if (Session(session).state != 0) return true;
  StartCommon(session, login_name, login_text);
  // This text is a starting value: StartServerLogin writes the looked-up address over it before
  // the login reads it. The port, in contrast, is kept when the host name and lookup id are known
  // too; otherwise ResolveServerConfiguration may replace it.
  strings::StringAssignCStr(Field(session, offsetof(EventSessionRecord, server_address_text)),
                            address_text);
  Session(session).server_port = port;
  ScheduleSessionJob(session);
  Session(session).state = static_cast<uint32_t>(EventSessionState::kAwaitSignInAndServer);
  return true;
}

void SetServerAndStart(uint32_t session, uint32_t login_name, uint32_t login_text,
                       uint32_t lookup_id, uint32_t host_name, uint16_t port) {
  vdk::guest::Enter<"SetServerAndStart">();
  // Tested here as well as in StartEventSessionAt, because the writes below would otherwise change
  // the server of a session that is already running.
  if (Session(session).state != 0) return;
  // With the lookup id, a non-empty host name and a non-zero port stored before the start,
  // ResolveServerConfiguration succeeds at once and does not consult the configuration.
  Session(session).server_lookup_id = lookup_id;
  FreeText(Field(session, offsetof(EventSessionRecord, server_host_name)), false);
  Session(session).server_host_name = CopyText(host_name);
  // No address is known yet, so an empty text is passed and the server lookup supplies the address
  // later.
  const GuestText empty{std::string()};
  StartEventSessionAt(session, login_name, login_text, empty.address(), port);
}

bool StartEventReporting(uint32_t name) {
  vdk::guest::Enter<"StartEventReporting">();
  // The name is copied even when the session turns out to be running already, in which case the
  // rest of the start has no effect.
  client_proxies::CopyNameToGlobalBuffer(name);
  const uint32_t session = GetEventSession();
  if (session == 0) return false;
  // Both temporaries live until the return. StartCommon gives the session its own copies, and the
  // destructors wipe these.
  const GuestText login_name{EventLoginName()};
  const GuestText login_text{EventLoginText()};
  return StartEventSession(session, login_name.address(), login_text.address());
}

bool StartEventReportingWithHost(uint32_t lookup_id, uint32_t host_name, uint16_t port,
                                 uint32_t name) {
  vdk::guest::Enter<"StartEventReportingWithHost">();
  client_proxies::CopyNameToGlobalBuffer(name);
  const uint32_t session = GetEventSession();
  if (session == 0) return false;
  const GuestText login_name{EventLoginName()};
  const GuestText login_text{EventLoginText()};
  SetServerAndStart(session, login_name.address(), login_text.address(), lookup_id, host_name,
                    port);
  // SetServerAndStart reports nothing, so true means that a session exists, be it newly started or
  // already running.
  return true;
}

bool StartEventReportingWithAddress(uint32_t address_text, uint16_t port, uint32_t name) {
  vdk::guest::Enter<"StartEventReportingWithAddress">();
  client_proxies::CopyNameToGlobalBuffer(name);
  const uint32_t session = GetEventSession();
  if (session == 0) return false;
  const GuestText login_name{EventLoginName()};
  const GuestText login_text{EventLoginText()};
  return StartEventSessionAt(session, login_name.address(), login_text.address(), address_text,
                             port);
}

// Takes the login from the caller instead of from EventLoginName and EventLoginText. The two texts
// stay the caller's to free.
bool StartEventReportingWithLogin(uint32_t login_name, uint32_t login_text, uint32_t address_text,
                                  uint16_t port, uint32_t name) {
  vdk::guest::Enter<"StartEventReportingWithLogin">();
  client_proxies::CopyNameToGlobalBuffer(name);
  const uint32_t session = GetEventSession();
  if (session == 0) return false;
  return StartEventSessionAt(session, login_name, login_text, address_text, port);
}

// --- Settings -----------------------------------------------------------------------------------

bool ConfigureEventSession(uint32_t session, uint32_t active_interval, uint8_t max_pending,
                           uint16_t min_batch, uint16_t max_batch) {
  vdk::guest::Enter<"ConfigureEventSession">();
  EventSessionRecord& s = Session(session);
  // Refused once a start has made the job, so batch sizes and interval do not change under a
  // running session. ScheduleSessionJob copies the interval into the job at the start.
  if (s.job != 0) return false;
  s.active_interval = active_interval;
  s.max_pending_events = max_pending;
  s.min_batch_size = min_batch;
  s.max_batch_size = max_batch;
  return true;
}

bool SetMaxNameLength(uint32_t session, uint8_t length) {
  vdk::guest::Enter<"SetMaxNameLength">();
  // Valid lengths run from 1 to the limit, inclusive. Others are refused and the old value stays.
  // Unlike ConfigureEventSession, this works while the session is running.
  if (length < 1 || length > kLongestNameLimit) return false;
  Session(session).max_name_length = length;
  return true;
}

uint8_t GetMaxNameLength(uint32_t session) { return Session(session).max_name_length; }

bool SetMaxValueLength(uint32_t session, uint16_t length) {
  vdk::guest::Enter<"SetMaxValueLength">();
  if (length < 1 || length > kLongestValueLimit) return false;
  Session(session).max_value_length = length;
  return true;
}

uint16_t GetMaxValueLength(uint32_t session) { return Session(session).max_value_length; }

void PauseEventSending(uint32_t session) {
  vdk::guest::Enter<"PauseEventSending">();
  // The lock pairs with the one under which RunEventSession reads the flag. Pausing holds back new
  // batches; a batch already sent goes on, and the user entries are still updated.
  const SessionLock lock(session);
  Session(session).paused = 1;
}

void ResumeEventSending(uint32_t session) {
  vdk::guest::Enter<"ResumeEventSending">();
  const SessionLock lock(session);
  Session(session).paused = 0;
}

uint32_t EventSessionStateOf(uint32_t session) { return Session(session).state; }
void SetEventSessionState(uint32_t session, uint32_t state) { Session(session).state = state; }

uint32_t LockedPendingEvents(uint32_t session) {
  { const SessionLock lock(session); }
  return PendingOf(session);
}

uint32_t GetDefaultEntryKey() { return g_default_entry_key.load(); }

uint32_t SetDefaultEntryKey(uint32_t key) {
  g_default_entry_key.store(key);
  return key;
}

// --- The job ------------------------------------------------------------------------------------

uint32_t ConstructEventSessionJob(uint32_t job, uint32_t session) {
  vdk::guest::Enter<"ConstructEventSessionJob">();
  // The base construction comes first and the class table is stored over the base's own
  // afterwards. The session's address becomes the job's parameter, which the run and the
  // destructor read back.
  core_runtime::PeriodicParamOperationInit(job, session);
  At<EventSessionJobRecord>(job).base.table = kJobClass.Table();
  // Its steps make the service client, which takes the protocol registry under the framework's
  // global lock: the scheduler takes that lock before the master lock for the job.
  At<EventSessionJobRecord>(job).base.flag_a = 1;
  return job;
}

uint32_t RunEventSessionJob(uint32_t job) {
  vdk::guest::Enter(kRunEventSessionJobEntry);
  const uint32_t session = At<EventSessionJobRecord>(job).param;
  if (session != 0) UpdateEventSession(session);
  // Finished by the update (a closed session's restart): it does not run again.
  if (At<EventSessionJobRecord>(job).base.state == shared_objects::kJobFinished) return 0;
  // The period is read after the update, so an interval that the step has just chosen already
  // governs this wait. A negative period counts as 0, meaning no delay.
  const int32_t period = At<EventSessionJobRecord>(job).period;
  core_runtime::AsyncOperationWaitDelay(job, period > 0 ? static_cast<uint32_t>(period) : 0);
  return 0;
}
VDK_GUEST_FUNCTION(kRunEventSessionJobEntry, RunEventSessionJob);

uint32_t DeleteEventSessionJob(uint32_t job, uint32_t flags) {
  vdk::guest::Enter(kDeleteEventSessionJobEntry);
  // Cleaning up hangs on the job's destruction, not on its last run, so the session must still be
  // intact when the job's last reference is given back. ShutDownEventSession keeps to this by
  // releasing the job before it deletes the calls.
  if (const uint32_t session = At<EventSessionJobRecord>(job).param; session != 0)
    EventSessionCleanup(session);
  if ((flags & 1) != 0) core_runtime::FrameworkDelete(job);
  return job;
}
VDK_GUEST_FUNCTION(kDeleteEventSessionJobEntry, DeleteEventSessionJob);

void SetEventSessionJobInterval(uint32_t session, uint32_t interval_ms) {
  SetJobInterval(session, interval_ms);
}

uint32_t EventSessionJobInterval(uint32_t session) {
  const uint32_t job = Session(session).job;
  return job == 0 ? 0 : static_cast<uint32_t>(At<EventSessionJobRecord>(job).period);
}

namespace event_session_parts {
void SetJobInterval(uint32_t session, uint32_t interval) {
  const uint32_t job = Session(session).job;
  // The value is merely stored, and RunEventSessionJob uses it for its next wait. The period is
  // signed: an interval of 0x80000000 or more turns negative and is then treated as 0.
  if (job != 0) At<EventSessionJobRecord>(job).period = static_cast<int32_t>(interval);
}
}  // namespace event_session_parts

// --- The update step ----------------------------------------------------------------------------

void UpdateEventSession(uint32_t session) {
  // Runs one step of the state machine per call. A step that moves to another state just stores
  // it, and the new state's step runs with the next update.
  vdk::guest::Enter<"UpdateEventSession">();
  EventSessionRecord& s = Session(session);
  if (s.state != s.previous_state) s.previous_state = s.state;
  switch (static_cast<EventSessionState>(static_cast<uint32_t>(s.state))) {
    case EventSessionState::kAwaitSignInAndServer: AwaitSignInAndServer(session); break;
    case EventSessionState::kAwaitServerLookup: AwaitServerLookup(session); break;
    case EventSessionState::kAwaitServerLogin: AwaitServerLogin(session); break;
    case EventSessionState::kCheckLocalAddress: CheckLocalAddress(session); break;
    case EventSessionState::kConnectClient: ConnectEventReportClient(session); break;
    case EventSessionState::kAwaitAcceptedNames: AwaitAcceptedNames(session); break;
    case EventSessionState::kRunning: RunEventSession(session); break;
    case EventSessionState::kReset: ResetEventSession(session); break;
    case EventSessionState::kRestart: RestartEventSession(session); break;
    // State 0, a session not yet started, ends up here, as does a number without a step.
    default: break;
  }
}

// Picks the lowest of the four user indexes that is signed in online and makes it the default
// entry key: with users 1 and 3 online the key becomes 1. With none online the key keeps its
// former value.
bool FindSignedInUser() {
  vdk::guest::Enter<"FindSignedInUser">();
  const EventSessionPlatform& platform = CurrentEventSessionPlatform();
  for (uint32_t user = 0; user < 4; ++user) {
    if (platform.signin_state(user) == kSignedInOnline) {
      SetDefaultEntryKey(user);
      return true;
    }
  }
  return false;
}

void AwaitSignInAndServer(uint32_t session) {
  vdk::guest::Enter<"AwaitSignInAndServer">();
  EventSessionRecord& s = Session(session);
  if (!FindSignedInUser()) {
    SetJobInterval(session, s.retry_interval);
    return;
  }
  if (!ResolveServerConfiguration(session)) {
    // Backs off while the configuration is missing. With a retry interval of 30000, a wait of
    // 10000 grows to 20000 and stays there, since 40000 is no longer below the limit. The product
    // is taken in 64 bits because 0x80000000 doubled would wrap to 0 in 32 bits and pass the test.
    const uint64_t doubled = uint64_t{EventSessionJobInterval(session)} * 2;
    if (doubled < s.retry_interval) SetJobInterval(session, static_cast<uint32_t>(doubled));
    return;
  }
  StartServerLookup(session);
}

bool ResolveServerConfiguration(uint32_t session) {
  vdk::guest::Enter<"ResolveServerConfiguration">();
  EventSessionRecord& s = Session(session);
  // The server counts as known when host name, port and lookup id are all present, whether a start
  // supplied them or an earlier pass through here did.
  if (s.server_host_name != 0 && At<uint8_t>(s.server_host_name) != 0 && s.server_port != 0 &&
      s.server_lookup_id != 0) {
    return true;
  }
  if (!ConfigurationAvailable()) return false;
  std::string text;
  ConfigurationStatus status = LookupConfigurationText(kEventServerKey, text);
  // Unavailable and absent are treated differently: the first ends this attempt, to be repeated by
  // a later update, while the second means that the main key has no entry and the fallback key is
  // tried.
  if (status == ConfigurationStatus::kUnavailable) return false;
  if (status == ConfigurationStatus::kAbsent) {
    status = LookupConfigurationText(kEventServerFallbackKey, text);
    if (status != ConfigurationStatus::kFound) return false;
  }
  const uint32_t address = core_runtime::FrameworkAllocate(
      sizeof(shared_objects::EndpointAddressRecord), AllocationCategory::kObject);
  if (address == 0) return false;
  bool known = false;
  {
    const GuestText guest_text{text};
    // GuestText received its own copy by value and wipes that one; this line clears the string the
    // lookup filled.
    explicit_bzero(text.data(), text.size());
    connection_manager::ConstructEndpointAddressFromText(address, guest_text.address());
    const TemporaryString host_key, host, lookup_key;
    if (connection_manager::IsAddressValid(address) && host_key.address() != 0 &&
        host.address() != 0 && lookup_key.address() != 0) {
      const uint16_t port = connection_manager::GetAddressPort(address);
      s.server_port = port;
      const GuestText host_key_text{std::string(kEventServerHostParameter)};
      const GuestText lookup_key_text{std::string(kEventServerLookupParameter)};
      strings::StringAssignCStr(host_key.address(), host_key_text.address());
      strings::StringAssignCStr(lookup_key.address(), lookup_key_text.address());
      if (port != 0 &&
          connection_manager::GetAddressTextParameter(address, host_key.address(), host.address(),
                                                      0) &&
          foundation::StringLength(host.address()) != 0) {
        // Frees the name left by an earlier attempt, as this code can run repeatedly until the
        // configuration is complete.
        FreeText(Field(session, offsetof(EventSessionRecord, server_host_name)), false);
        // The string's word holds the address of its characters. CopyText wants that address, not
        // the word's own.
        s.server_host_name = CopyText(At<vdk::be_u32>(host.address()));
        s.server_lookup_id =
            connection_manager::GetAddressParameter(address, lookup_key.address(), 0);
        // A lookup id of 0 counts as missing. The host name and port stay stored, but the zero id
        // fails the test at the top, so the next update reads the configuration again.
        known = s.server_lookup_id != 0;
      }
    }
    connection_manager::DestroyEndpointAddress(address);
  }
  core_runtime::FrameworkRelease(address, AllocationCategory::kObject);
  return known;
}

void StartServerLookup(uint32_t session) {
  vdk::guest::Enter<"StartServerLookup">();
  EventSessionRecord& s = Session(session);
  // The call still carries the outcome of its last use, perhaps a failed attempt, and has to be
  // reset before the next request uses it.
  connections::ResetCallContext(s.login_call);
  const TemporaryString host;
  if (host.address() != 0 && s.server_host_name != 0)
    strings::StringAssignCStr(host.address(), s.server_host_name);
  LookupServer(s.server_session, s.login_call, s.server_lookup_id, host.address(),
               Field(session, offsetof(EventSessionRecord, server_lookup)));
  // The state moves on without looking at a result here: AwaitServerLookup learns the outcome from
  // the call's state. The interval returns to the active one, as earlier failures may have slowed
  // the job.
  s.state = static_cast<uint32_t>(EventSessionState::kAwaitServerLookup);
  SetJobInterval(session, s.active_interval);
}

void AwaitServerLookup(uint32_t session) {
  vdk::guest::Enter<"AwaitServerLookup">();
  EventSessionRecord& s = Session(session);
  const uint32_t state = CallStateOf(s.login_call);
  if (state == static_cast<uint32_t>(CallState::kInProgress)) return;
  // The login is tried only after a successful lookup. A login that cannot be started is handled
  // like a failed lookup: back to the sign-in state, at the slower retry interval.
  if (state == static_cast<uint32_t>(CallState::kSucceeded) && StartServerLogin(session)) {
    s.state = static_cast<uint32_t>(EventSessionState::kAwaitServerLogin);
    return;
  }
  s.state = static_cast<uint32_t>(EventSessionState::kAwaitSignInAndServer);
  SetJobInterval(session, s.retry_interval);
}

bool StartServerLogin(uint32_t session) {
  vdk::guest::Enter<"StartServerLogin">();
  EventSessionRecord& s = Session(session);
  connections::ResetCallContext(s.login_call);
  // Set after the reset, so that the deadline belongs to this login and not to the lookup that
  // used the same call before.
  At<foundation::CallContextRecord>(s.login_call).time_stamp =
      strings::MakeDeadlineValue(static_cast<int32_t>(kServerLoginDeadlineMs));
  const uint32_t address =
      LookedUpAddress(Field(session, offsetof(EventSessionRecord, server_lookup)));
  // The highest byte comes first: 0xC0A80105 gives 192.168.1.5. The top part needs no mask,
  // because shifting a 32-bit number by 24 leaves just 8 bits.
  const std::string dotted = fmt::format("{}.{}.{}.{}", address >> 24, (address >> 16) & 0xFF,
                                         (address >> 8) & 0xFF, address & 0xFF);
  const GuestText dotted_text{dotted};
  strings::StringAssignCStr(Field(session, offsetof(EventSessionRecord, server_address_text)),
                            dotted_text.address());
  // The last argument is the address of the session's connection field. A non-zero value there
  // later tells the shut-down and the log-out that there is a connection to close.
  return ServerSessionLogin(s.server_session, s.login_call,
                            Field(session, offsetof(EventSessionRecord, login_name)), s.login_text,
                            Field(session, offsetof(EventSessionRecord, server_address_text)),
                            s.server_port,
                            Field(session, offsetof(EventSessionRecord, server_connection)));
}

void AwaitServerLogin(uint32_t session) {
  vdk::guest::Enter<"AwaitServerLogin">();
  EventSessionRecord& s = Session(session);
  const uint32_t state = CallStateOf(s.login_call);
  if (state == static_cast<uint32_t>(CallState::kInProgress)) return;
  if (state == static_cast<uint32_t>(CallState::kSucceeded)) {
    s.state = static_cast<uint32_t>(EventSessionState::kCheckLocalAddress);
    return;
  }
  // A failed login returns to the first state, so the user's sign-in is checked and the server
  // looked up anew, not just the login repeated.
  s.state = static_cast<uint32_t>(EventSessionState::kAwaitSignInAndServer);
  SetJobInterval(session, s.retry_interval);
}

void ConnectEventReportClient(uint32_t session) {
  vdk::guest::Enter<"ConnectEventReportClient">();
  EventSessionRecord& s = Session(session);
  // The client is stored in the session before the attach is tried, so it is still held there when
  // a failure leads to the reset state.
  s.service_client = NewEventReportClient();
  if (s.service_client == 0 ||
      !AttachProtocolExtension(s.server_session, s.service_client, s.server_connection)) {
    s.state = static_cast<uint32_t>(EventSessionState::kReset);
    return;
  }
  connections::ResetCallContext(s.login_call);
  // The login call is free again, since this state comes after the login has ended. The names go
  // into a list owned by the session, which outlives this step while the request is under way.
  const bool started = s.login_call != 0 &&
                       RequestAcceptedNames(s.service_client, s.login_call, OfferedOf(session));
  s.state = static_cast<uint32_t>(started ? EventSessionState::kAwaitAcceptedNames
                                          : EventSessionState::kReset);
}

void RunEventSession(uint32_t session) {
  vdk::guest::Enter<"RunEventSession">();
  EventSessionRecord& s = Session(session);
  const uint32_t send_state = CallStateOf(s.send_call);
  // A send call that has ended, well or badly, is made idle again; otherwise the idle test further
  // down would hold back all later batches.
  if (send_state != static_cast<uint32_t>(CallState::kIdle) &&
      send_state != static_cast<uint32_t>(CallState::kInProgress)) {
    connections::ResetCallContext(s.send_call);
  }
  bool closed_now = false;
  ForEachEntry(session, [&](uint32_t, uint32_t entry) {
    const uint32_t state = Entry(entry).state;
    // An entry whose registration failed on this connection has lost its client and resets the
    // session; given the client again by the next connection, its update starts a new one.
    if (state == static_cast<uint32_t>(SessionEntryState::kRegistrationFailed) &&
        Entry(entry).service_client == 0) {
      // Stores the state for the next update and goes on: the remaining entries are still visited
      // in this pass.
      s.state = static_cast<uint32_t>(EventSessionState::kReset);
    } else if (state == static_cast<uint32_t>(SessionEntryState::kRefused)) {
      // The refusal is just noted here, and the session is closed after the walk instead of from
      // within it.
      closed_now = true;
      return true;
    } else {
      UpdateSessionEntry(entry);
    }
    return false;
  });
  if (closed_now) {
    CloseEventSession(session);
    return;
  }
  bool paused;
  {
    const SessionLock lock(session);
    paused = s.paused != 0;
  }
  // One batch at a time: while the last call is still in progress, its batch stays untouched and
  // no new one is filled.
  if (paused || CallStateOf(s.send_call) != static_cast<uint32_t>(CallState::kIdle)) return;
  FillSendBatch(session);
  if (At<strings::LinkedList>(BatchOf(session)).size == 0) return;
  // The connection is checked only when there is something to send, so this step does not notice a
  // lost server while the batch is empty.
  if (!IsServerConnected(session)) {
    s.state = static_cast<uint32_t>(EventSessionState::kReset);
    return;
  }
  // A call that ended already was delivered and answered (a local delivery answers on the spot,
  // its wrapper then reports the failure too): its completion callback takes it from there.
  if (!SendSessionBatch(session) &&
      CallStateOf(s.send_call) <= static_cast<uint32_t>(CallState::kInProgress)) {
    connections::ResetCallContext(s.send_call);
    s.state = static_cast<uint32_t>(EventSessionState::kReset);
  }
}

void RestartEventSession(uint32_t session) {
  vdk::guest::Enter<"RestartEventSession">();
  EventSessionRecord& s = Session(session);
  // The log-out runs on the login call too. The lookup result and the connection are dropped once
  // that call is no longer in progress.
  if (CallStateOf(s.login_call) == static_cast<uint32_t>(CallState::kInProgress)) return;
  call_handlers::ExchangeCountedRef(Field(session, offsetof(EventSessionRecord, server_lookup)));
  s.server_connection = 0;
  s.state = static_cast<uint32_t>(EventSessionState::kAwaitSignInAndServer);
  SetJobInterval(session, s.retry_interval);
  // A closed session passes through the same steps, but its job is finished here.
  // RunEventSessionJob sees that and does not wait again, so the state stored above is not acted
  // on by this job.
  if (s.closed != 0 && s.job != 0) core_runtime::AsyncOperationFinish(s.job);
}

bool IsServerConnected(uint32_t session) {
  vdk::guest::Enter<"IsServerConnected">();
  const uint32_t word = Field(session, offsetof(EventSessionRecord, server_lookup));
  // Without a lookup result there is no address to ask about, and the server counts as not
  // connected. So does a status other than the connected one.
  if (At<vdk::be_u32>(word) == 0) return false;
  return CurrentEventSessionPlatform().connect_status(LookedUpAddress(word)) == kConnectedStatus;
}

bool LogOutEventSession(uint32_t session) {
  vdk::guest::Enter<"LogOutEventSession">();
  EventSessionRecord& s = Session(session);
  // With no connection there is nothing to log out of: the lookup result is given back and the
  // answer is true. Otherwise the answer comes from the log-out request, whose progress
  // RestartEventSession watches through the login call.
  if (s.server_connection == 0) {
    call_handlers::ExchangeCountedRef(Field(session, offsetof(EventSessionRecord, server_lookup)));
    return true;
  }
  connections::ResetCallContext(s.login_call);
  return ServerSessionLogOut(s.server_session, s.login_call, s.server_connection);
}

void ShutDownEventSession(uint32_t session) {
  vdk::guest::Enter<"ShutDownEventSession">();
  EventSessionRecord& s = Session(session);
  // Queued events and the batch are settled first, while the calls and the client still exist. The
  // batch is completed with the shut-down code as its result.
  FailPendingEvents(session);
  vdk::guest::StackLocal<foundation::FrameworkResult> shut_down;
  shut_down->code = kSessionShutDown;
  CompleteSendBatch(session, shut_down.address(), false);
  if (const uint32_t job = s.job; job != 0) {
    const uint32_t core = remote_calls::GetFrameworkCore();
    // A job that has already finished, as after the restart of a closed session, is not cancelled
    // again.
    if (At<core_runtime::AsyncOperationRecord>(job).state != shared_objects::kJobFinished &&
        core != 0) {
      shared_objects::CancelJob(core, job);
    }
    // This log-out waits for its end, as no later update will follow it up. In the restart state
    // it is skipped, because that state already waits for the login call and then drops the
    // connection.
    if (s.server_connection != 0 &&
        s.state != static_cast<uint32_t>(EventSessionState::kRestart)) {
      ServerSessionLogOutAndWait(s.server_session, s.server_connection);
    }
    // The session's own reference: the job's destruction cleans the session up (its calls, its
    // entries, its client) before the session's objects go.
    s.job = 0;
    shared_objects::ReleaseJob(job);
  }
  // These go after the job, whose clean-up may still use them. The fields are zeroed because
  // DestroyEventSession runs the shut-down again even if it was called before, and the objects
  // must not be deleted twice.
  DeleteServerSessionObject(s.server_session);
  s.server_session = 0;
  DeleteObject(s.login_call);
  s.login_call = 0;
  DeleteObject(s.send_call);
  s.send_call = 0;
  FreeText(Field(session, offsetof(EventSessionRecord, login_text)), true);
  FreeText(Field(session, offsetof(EventSessionRecord, server_host_name)), false);
}

}  // namespace tavo::online::protocol_types
