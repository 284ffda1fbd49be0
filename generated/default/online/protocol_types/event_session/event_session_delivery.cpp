// The event session's posting, send batches and delivery, its per-user entries, and its steps on
// the event-report service's records and client calls.
#include <string>
#include <vector>

#include <fmt/format.h>
#include <vdk/guest/be.h>
#include <vdk/guest/call.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/guest/frame.h>

#include "online/call_handlers/calls/call_state_operations.h"
#include "online/client_proxies/calls/client_call.h"
#include "online/client_proxies/calls/client_proxies_call_records.h"
#include "online/collections/container_lists.h"
#include "online/connections/calls/call_context.h"
#include "online/connections/core/framework_core.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/results/results_records.h"
#include "online/foundation/text/c_string.h"
#include "online/protocol_types/event_reports/event_list_fields.h"
#include "online/protocol_types/event_reports/event_records.h"
#include "online/protocol_types/event_reports/event_report_client.h"
#include "online/protocol_types/event_session/event_session.h"
#include "online/protocol_types/event_session/event_session_methods.h"
#include "online/protocol_types/event_session/event_session_parts.h"
#include "online/protocol_types/event_session/event_session_settings.h"
#include "online/remote_calls/singleton_access.h"
#include "online/serialisation/calls/pending_calls.h"
#include "online/shared_objects/jobs/completion_callbacks.h"
#include "online/strings/containers/container_walks.h"
#include "online/strings/timing/framework_clock.h"
#include "online/strings/text/framework_string.h"

namespace tavo::online::protocol_types {

using namespace event_session_parts;
using foundation::CallState;
using vdk::guest::At;

namespace {

// A FrameworkResult of one code on the guest stack.
class CodeResult {
 public:
  // The result lives in this object's own stack slot, so address() is valid only while the object
  // is in scope. Each use below keeps it alive across the completion call that reads it.
  explicit CodeResult(uint32_t code) {
    result_->code = code;
    result_->location = 0;
    result_->line = 0;
  }
  uint32_t address() const { return result_.address(); }

 private:
  vdk::guest::StackLocal<foundation::FrameworkResult> result_;
};

// Starts a caller's context and ends it with the default success or failure.
void EndCallAtOnce(uint32_t call, bool succeeded) {
  // A post without a call context passes 0 and has nothing to end. Otherwise the context is begun
  // first, so that it goes through a start before it is marked as ended.
  if (call == 0) return;
  connections::BeginCall(call);
  if (succeeded) {
    call_handlers::MarkCallSucceededDefault(call);
  } else {
    call_handlers::MarkCallFailedDefault(call);
  }
}

// The nodes of a list front to back (taken before any is erased).
std::vector<uint32_t> ListNodes(uint32_t list) {
  // The node addresses are copied out because the callers erase nodes or delete events while
  // looping. The snapshot keeps the loop from following a link out of an erased node. Returning
  // false from the visitor makes the walk go on to the next node.
  std::vector<uint32_t> nodes;
  strings::FindNodeInList(list, [&](uint32_t node) {
    nodes.push_back(node);
    return false;
  });
  return nodes;
}

// These lists hold one guest word per node, the address of an event. Erasing a node therefore
// doesn't free the event, which has to be deleted separately.
uint32_t WordOf(uint32_t node) { return At<vdk::be_u32>(node + strings::kListElement); }

void AppendWord(uint32_t list, uint32_t word) {
  vdk::guest::StackLocal<vdk::be_u32> element;
  *element = word;
  collections::ContainerListInsert(list, At<strings::LinkedList>(list).head, element.address(), 4);
}

// Whether the FrameworkString at `string` holds a text of at most `longest` characters that ends
// inside guest memory (no text at all is the empty text).
bool TextWithin(uint32_t string, uint32_t longest) {
  if (!vdk::guest::Holds<vdk::be_u32>(string)) return false;
  const uint32_t chars = At<vdk::be_u32>(string);
  if (chars == 0) return true;
  // The scan limit is one above the allowed length, so that a text that is too long can be told
  // from one that just fits. With a limit of 100, a text of 101 characters gives 101 and is
  // refused.
  const uint32_t length = foundation::HeldTextLength(chars, longest + 1);
  // The byte after the counted characters must be readable and zero. Without this test, a text
  // that merely runs up to the end of held memory would pass as a complete one.
  return length <= longest && vdk::guest::HoldsBytes(chars + length, 1) &&
         At<uint8_t>(chars + length) == 0;
}

std::string HostText(uint32_t string) {
  const uint32_t chars = At<vdk::be_u32>(string);
  std::string text;
  // The copy stops at 65,535 characters, which bounds the loop even when no terminator is found.
  const uint32_t length = foundation::HeldTextLength(chars, 0xFFFF);
  for (uint32_t i = 0; i < length; ++i)
    text.push_back(static_cast<char>(At<uint8_t>(chars + i)));
  return text;
}

}  // namespace

// --- The event-report service's records ---------------------------------------------------------

namespace event_session_parts {

uint32_t NewEventReportClient() {
  // Returns 0 when the allocation fails, and the constructor runs only on real storage. Callers
  // have to test the result.
  const uint32_t client = core_runtime::FrameworkNew(sizeof(EventReportClientRecord), 0, 0);
  if (client != 0) ConstructEventReportClient(client);
  return client;
}

// The visitor receives the address of the string inside the list node, not a separate copy, so it
// may use it only while that node stays in the list.
void ForEachOfferedName(uint32_t list, const std::function<void(uint32_t string)>& visit) {
  strings::FindNodeInList(list, [&](uint32_t node) {
    visit(node + strings::kListElement);
    return false;
  });
}

}  // namespace event_session_parts

// --- Posting ------------------------------------------------------------------------------------

bool QueueEvent(uint32_t session, uint32_t call, uint32_t name, uint32_t value, uint32_t tag) {
  // The call is started before the queue is examined, so each later way out has to either leave it
  // with a queued event or fail it.
  vdk::guest::Enter<"QueueEvent">();
  uint32_t call_id = 0;
  if (call != 0) {
    // A call already running is another request's: it is left as it is and nothing is queued.
    if (!connections::BeginCall(call)) return false;
    // The event keeps the call's id instead of its address. CompleteEventCall looks the id up
    // again at delivery, so a call that has left the pending table by then is simply not found. An
    // id of 0 means that nobody waits for the event.
    call_id = At<foundation::CallContextRecord>(call).call_id;
  }
  bool queued = false;
  {
    const SessionLock lock(session);
    EventSessionRecord& s = Session(session);
    // Only waiting events count towards the limit, not those already moved to the send batch. With
    // a limit of 100, a queue of 99 takes one more and a queue of 100 refuses.
    if (At<strings::LinkedList>(PendingOf(session)).size < s.max_pending_events) {
      // The event's time is relative to the session's creation and cut to 32 bits.
      const uint32_t time = static_cast<uint32_t>(strings::CurrentTime() - s.created_at);
      const uint32_t event = core_runtime::FrameworkNew(sizeof(QueuedEventRecord), 0, 0);
      if (event != 0) {
        ConstructQueuedEventRecordWith(event, call_id, name, value, time, tag);
        AppendWord(PendingOf(session), event);
        queued = true;
      }
    }
  }
  // A full queue and a failed allocation both end here. The call is failed after the session's
  // lock has been left, because ending a call needs the master lock, which must come first in the
  // order.
  if (!queued && call != 0) call_handlers::MarkCallFailedDefault(call);
  return queued;
}

bool PostEventWithCall(uint32_t session, uint32_t call, uint32_t name, uint32_t value,
                       uint32_t tag) {
  vdk::guest::Enter<"PostEventWithCall">();
  const EventSessionRecord& s = Session(session);
  if (s.state == static_cast<uint32_t>(EventSessionState::kNotStarted)) return false;
  // A call already running is another request's: neither ended nor started by this post.
  if (CallStateOf(call) == static_cast<uint32_t>(CallState::kInProgress)) return false;
  // The decision is only recorded under the lock and carried out after it. A dropped event reports
  // success to its poster, while a refused one reports failure.
  enum class Decision { kQueue, kDrop, kRefuse };
  Decision decision = Decision::kQueue;
  {
    // The job's thread empties the accepted names when it closes the session: they are read
    // under the session's lock, the poster's call ended after it is left.
    const SessionLock lock(session);
    if (s.closed != 0) {
      // The lengths are checked before the name is compared with the accepted ones, so an overlong
      // or unterminated text is refused and never reaches that comparison or the queue.
      decision = Decision::kDrop;
    } else if (!TextWithin(name, s.max_name_length) || !TextWithin(value, s.max_value_length)) {
      // Names are judged here only in the running state. An event posted earlier is queued
      // whatever its name, and FillSendBatch makes the same test once the names are needed.
      decision = Decision::kRefuse;
    } else if (s.state == static_cast<uint32_t>(EventSessionState::kRunning) &&
               !IsAcceptedName(session, name)) {
      decision = Decision::kDrop;
    }
  }
  if (decision == Decision::kDrop) {
    EndCallAtOnce(call, true);
    return true;
  }
  if (decision == Decision::kRefuse) {
    EndCallAtOnce(call, false);
    return false;
  }
  return QueueEvent(session, call, name, value, tag);
}

bool PostEvent(uint32_t session, uint32_t name, uint32_t value, uint32_t tag) {
  vdk::guest::Enter<"PostEvent">();
  // With no call, the returned value is the poster's only answer: true means queued or dropped,
  // and a later delivery failure is not reported back.
  return PostEventWithCall(session, 0, name, value, tag);
}

// --- Batches ------------------------------------------------------------------------------------

void FillSendBatch(uint32_t session) {
  vdk::guest::Enter<"FillSendBatch">();
  EventSessionRecord& s = Session(session);
  // A call that isn't idle may still have the current batch on its way. Adding events now would be
  // wrong, since a successful end deletes everything in the batch, including events that were
  // never sent.
  if (CallStateOf(s.send_call) != static_cast<uint32_t>(CallState::kIdle)) return;
  // Completing a poster's call takes the master lock: it comes before the session's.
  const connections::MasterLockScope master;
  const SessionLock lock(session);
  const uint32_t pending = PendingOf(session);
  const uint32_t batch = BatchOf(session);
  // Events kept from a refused send count as well. With a minimum of 3, two kept events and one
  // waiting event are enough to go on.
  const uint16_t total = static_cast<uint16_t>(At<strings::LinkedList>(pending).size +
                                               At<strings::LinkedList>(batch).size);
  if (total < s.min_batch_size) return;
  for (const uint32_t node : ListNodes(pending)) {
    // The limit covers kept events too: with a maximum of 5 and 2 already in the batch, at most 3
    // move over. The events after that point stay queued, unexamined.
    if (At<strings::LinkedList>(batch).size >= s.max_batch_size) break;
    const uint32_t event = WordOf(node);
    // A name that isn't accepted completes its poster with success and the event is discarded,
    // matching the drop in PostEventWithCall. The call is completed before the event is deleted,
    // because its id is stored in the event.
    if (!IsAcceptedName(session, GetName(event))) {
      const CodeResult success(foundation::kResultSuccess);
      CompleteEventCall(session, event, success.address());
      DeleteObject(event);
      collections::ContainerListErase(pending, node);
      continue;
    }
    // GetOrCreateEntry needs the session's lock, which is held here. A 0 means this user can't get
    // an entry, so the event is failed at once instead of blocking a place in the queue.
    const uint32_t entry = GetOrCreateEntry(session, GetTag(event));
    if (entry == 0) {
      const CodeResult no_entry(kNoEntryForUser);
      CompleteEventCall(session, event, no_entry.address());
      DeleteObject(event);
      collections::ContainerListErase(pending, node);
      continue;
    }
    // An event whose user isn't registered yet stays queued and the loop goes on, so one user's
    // pending registration doesn't hold up the others. Events of different users can therefore
    // leave in another order than they were posted.
    if (StampQueuedEvent(entry, event)) {
      AppendWord(batch, event);
      collections::ContainerListErase(pending, node);
    }
  }
}

bool SendSessionBatch(uint32_t session) {
  vdk::guest::Enter<"SendSessionBatch">();
  EventSessionRecord& s = Session(session);
  if (s.service_client == 0 || s.send_call == 0) return false;
  vdk::guest::StackLocal<vdk::be_u32> argument;
  *argument = session;
  // The callback is added before the send because a locally served request can end the call inside
  // SendEventBatch. Added afterwards, it could miss that end and the batch would never be
  // completed.
  shared_objects::AddCompletionCallback(s.send_call, kOnSendCallEndedEntry.kAddress,
                                        argument.address(), false);
  // The batch's events taken under the session's lock, sent outside it: a request served on the
  // spot (local delivery) must find no object lock held.
  std::vector<uint32_t> events;
  {
    // Only the addresses are copied. The events stay in the batch list, which still owns them
    // until CompleteSendBatch clears it.
    const SessionLock lock(session);
    for (const uint32_t node : ListNodes(BatchOf(session)))
      events.push_back(WordOf(node));
  }
  return SendEventBatch(s.service_client, s.send_call, events);
}

void SendBatchNow(uint32_t session) {
  vdk::guest::Enter<"SendBatchNow">();
  SendSessionBatch(session);
}

void OnSendCallEnded(uint32_t call, uint32_t argument) {
  vdk::guest::Enter(kOnSendCallEndedEntry);
  // The argument is the address of a word holding the session, as SendSessionBatch stored it, so
  // it takes one more read to reach the session itself.
  const uint32_t session = At<vdk::be_u32>(argument);
  if (session != 0) HandleSendResult(session, call);
}
VDK_GUEST_FUNCTION(kOnSendCallEndedEntry, OnSendCallEnded);

void HandleSendResult(uint32_t session, uint32_t send_call) {
  vdk::guest::Enter<"HandleSendResult">();
  // The address points into the send call's own record, so the call must stay alive until the
  // posters have been given the result.
  const uint32_t result = send_call + offsetof(foundation::CallContextRecord, result);
  const uint32_t code = At<foundation::FrameworkResult>(result).code;
  // The top bit marks a failure: 0 is a success, while kServerRefused (0x800D0002) has the bit
  // set.
  if ((code & 0x80000000u) == 0) {
    CompleteSendBatch(session, result, false);
    return;
  }
  // Only a refusal ends the posters' calls here. After any other failure the batch and its call
  // ids are untouched, so the posters go on waiting for a later send. Either way the session goes
  // to the reset state and remembers the result.
  if (code == kServerRefused) CompleteSendBatch(session, result, true);
  EventSessionRecord& s = Session(session);
  s.state = static_cast<uint32_t>(EventSessionState::kReset);
  s.last_result = At<foundation::FrameworkResult>(result);
}

// With `keep` set, the events stay in the batch for another send. Their posters have their answer
// already, and since CompleteEventCall clears the call ids, a second delivery doesn't answer them
// again.
void CompleteSendBatch(uint32_t session, uint32_t result, bool keep) {
  vdk::guest::Enter<"CompleteSendBatch">();
  const connections::MasterLockScope master;
  const SessionLock lock(session);
  const uint32_t batch = BatchOf(session);
  for (const uint32_t node : ListNodes(batch)) {
    const uint32_t event = WordOf(node);
    CompleteEventCall(session, event, result);
    if (!keep) DeleteObject(event);
  }
  if (!keep) collections::ContainerListClear(batch);
}

void CompleteEventCall(uint32_t /*session*/, uint32_t event, uint32_t result) {
  vdk::guest::Enter<"CompleteEventCall">();
  // Several callers already hold the master lock, so this depends on the same thread being able to
  // take it more than once.
  const connections::MasterLockScope master;
  const uint32_t call_id = GetCallId(event);
  if (call_id != 0) {
    const uint32_t table = remote_calls::GetPendingCallTable();
    const uint32_t call = table != 0 ? serialisation::LookUpPendingCall(table, call_id) : 0;
    if (call != 0) {
      // Only a call in progress is completed, so an idle one is begun first. A call that has
      // already succeeded or failed keeps the result it has.
      if (CallStateOf(call) == static_cast<uint32_t>(CallState::kIdle)) connections::BeginCall(call);
      if (CallStateOf(call) == static_cast<uint32_t>(CallState::kInProgress))
        connections::MarkCallCompleted(call, result);
    }
  }
  ClearCallId(event);
}

void FailPendingEvents(uint32_t session) {
  vdk::guest::Enter<"FailPendingEvents">();
  const connections::MasterLockScope master;
  const SessionLock lock(session);
  const uint32_t pending = PendingOf(session);
  const CodeResult shut_down(kSessionShutDown);
  // Only the waiting queue is emptied. Events already in the send batch are left for
  // CompleteSendBatch.
  for (const uint32_t node : ListNodes(pending)) {
    const uint32_t event = WordOf(node);
    CompleteEventCall(session, event, shut_down.address());
    DeleteObject(event);
  }
  collections::ContainerListClear(pending);
}

// --- Entries ------------------------------------------------------------------------------------

uint32_t ConstructSessionEntry(uint32_t entry, uint32_t key, uint32_t local_address,
                               uint32_t service_client, uint64_t created_at) {
  vdk::guest::Enter<"ConstructSessionEntry">();
  EventSessionEntryRecord& e = Entry(entry);
  e.state = static_cast<uint32_t>(SessionEntryState::kNew);
  e.key = key;
  e.service_client = service_client;
  e.user_number = 0;
  e.register_call = 0;
  e.created_at = created_at;
  // A failed allocation leaves `user_record` at 0 and still returns the entry.
  // StartEntryRegistration then reports false, so the entry ends up as failed.
  const uint32_t user = core_runtime::FrameworkNew(sizeof(UserRecord), 0, 0);
  if (user != 0) {
    ConstructUserRecord(user);
    // The address and machine id text are taken once, when the entry is made. Later changes to the
    // local address record don't reach an existing entry through this code.
    At<UserRecord>(user).address = At<LocalAddressRecord>(local_address).address;
    strings::StringAssign(user + offsetof(UserRecord, machine_id_text),
                          local_address + offsetof(LocalAddressRecord, machine_id_text));
  }
  e.user_record = user;
  return entry;
}

void ReleaseEntryObjects(uint32_t entry) {
  vdk::guest::Enter<"ReleaseEntryObjects">();
  EventSessionEntryRecord& e = Entry(entry);
  // Each field is cleared before its object is deleted, so a second release finds 0 and does
  // nothing. The service client isn't deleted, as the entry only refers to it.
  if (const uint32_t call = e.register_call; call != 0) {
    e.register_call = 0;
    DeleteObject(call);
  }
  if (const uint32_t user = e.user_record; user != 0) {
    e.user_record = 0;
    DeleteObject(user);
  }
}

uint32_t DeleteSessionEntry(uint32_t entry, uint32_t flags) {
  vdk::guest::Enter<"DeleteSessionEntry">();
  ReleaseEntryObjects(entry);
  // Bit 0 of the flags asks for the storage to be freed as well. In that case the returned address
  // must not be read any more.
  if ((flags & 1) != 0) core_runtime::FrameworkDelete(entry);
  return entry;
}

namespace {

void DropRegistration(EventSessionEntryRecord& e) {
  // Clearing the client is what stops an immediate retry: UpdateSessionEntry leaves a failed entry
  // alone until `service_client` is set again.
  e.service_client = 0;
  if (const uint32_t call = e.register_call; call != 0) {
    e.register_call = 0;
    DeleteObject(call);
  }
}

}  // namespace

bool UpdateSessionEntry(uint32_t entry) {
  vdk::guest::Enter<"UpdateSessionEntry">();
  EventSessionEntryRecord& e = Entry(entry);
  // Each call makes at most one transition, so a new entry needs at least three: to start,
  // registering, registered. The return value is true whatever happened, so callers must read the
  // state to learn the outcome.
  switch (static_cast<SessionEntryState>(static_cast<uint32_t>(e.state))) {
    case SessionEntryState::kNew:
    case SessionEntryState::kRegistrationFailed:
      if (e.service_client != 0)
        e.state = static_cast<uint32_t>(SessionEntryState::kRegistrationToStart);
      break;
    case SessionEntryState::kRegistrationToStart:
      if (StartEntryRegistration(entry)) {
        e.state = static_cast<uint32_t>(SessionEntryState::kRegistering);
      } else {
        DropRegistration(e);
        e.state = static_cast<uint32_t>(SessionEntryState::kRegistrationFailed);
      }
      break;
    case SessionEntryState::kRegistering: {
      const uint32_t call = e.register_call;
      const uint32_t state = CallStateOf(call);
      if (state == static_cast<uint32_t>(CallState::kSucceeded)) {
        e.state = static_cast<uint32_t>(SessionEntryState::kRegistered);
        e.register_call = 0;
        DeleteObject(call);
      } else if (state == static_cast<uint32_t>(CallState::kFailed)) {
        // The code is read before DropRegistration deletes the call that holds it.
        const uint32_t code = At<foundation::CallContextRecord>(call).result.code;
        DropRegistration(e);
        e.state = static_cast<uint32_t>(code == kServerRefused
                                            ? SessionEntryState::kRefused
                                            : SessionEntryState::kRegistrationFailed);
      }
      break;
    }
    case SessionEntryState::kRegistered: break;
    // A refused entry comes here and keeps its state, so it isn't registered again by later
    // updates, unlike a failed one.
    default: DropRegistration(e); break;
  }
  return true;
}

bool StartEntryRegistration(uint32_t entry) {
  vdk::guest::Enter<"StartEntryRegistration">();
  EventSessionEntryRecord& e = Entry(entry);
  const uint32_t user = e.user_record;
  // The id text is refreshed before the request goes out, so the user is registered under the
  // present sign-in and not the one from an earlier attempt.
  if (user != 0) FormatSignedInUserId(entry, user + offsetof(UserRecord, user_id_text));
  const uint32_t time = static_cast<uint32_t>(strings::CurrentTime() - e.created_at);
  if (e.register_call != 0) DeleteObject(e.register_call);
  e.register_call = NewClientCall();
  // A new call may already be stored when this returns false. UpdateSessionEntry then deletes it
  // through DropRegistration.
  if (e.register_call == 0 || user == 0 || e.service_client == 0) return false;
  // Started when the call left Idle: a local delivery that the server refused answers at once, and
  // its wrapper reports that as false too; the call's own end then decides the entry's state.
  return CallRegisterUser(EventReportClientProxy(e.service_client), e.register_call, user,
                          entry + offsetof(EventSessionEntryRecord, user_number), time) ||
         CallStateOf(e.register_call) != static_cast<uint32_t>(CallState::kIdle);
}

bool StampQueuedEvent(uint32_t entry, uint32_t event) {
  vdk::guest::Enter<"StampQueuedEvent">();
  const EventSessionEntryRecord& e = Entry(entry);
  // False means "not yet": FillSendBatch leaves the event in the queue and tries again on a later
  // pass.
  if (e.state != static_cast<uint32_t>(SessionEntryState::kRegistered)) return false;
  // The registration call was given the address of `user_number`, so the value is meaningful only
  // once the entry is registered.
  At<QueuedEventRecord>(event).event.kind = e.user_number;
  const uint32_t extra = event + offsetof(ReportedEventRecord, extra);
  // The id text travels only with an event that finds it changed. If a user signs in after
  // registration, the first event stamped afterwards carries the new text and the following ones
  // carry an empty one, until it changes again.
  if (RefreshUserIdText(entry) && e.user_record != 0) {
    strings::StringAssign(extra, e.user_record + offsetof(UserRecord, user_id_text));
  } else {
    AssignHostText(extra, std::string());
  }
  return true;
}

bool RefreshUserIdText(uint32_t entry) {
  vdk::guest::Enter<"RefreshUserIdText">();
  const uint32_t user = Entry(entry).user_record;
  if (user == 0) return false;
  vdk::guest::StackLocal<strings::FrameworkString> text;
  strings::StringInitEmpty(text.address());
  FormatSignedInUserId(entry, text.address());
  const uint32_t stored = user + offsetof(UserRecord, user_id_text);
  // The new text is built in a temporary string and compared first, since writing straight into
  // the record would lose the old value that shows whether anything changed.
  const bool changed = !foundation::StringEquals(At<vdk::be_u32>(text.address()),
                                                 At<vdk::be_u32>(stored));
  if (changed) strings::StringAssign(stored, text.address());
  // The temporary holds a user's id, so it is wiped on both the changed and the unchanged path.
  WipeAndDestroyString(text.address());
  return changed;
}

void FormatSignedInUserId(uint32_t entry, uint32_t out) {
  vdk::guest::Enter<"FormatSignedInUserId">();
  const EventSessionPlatform& platform = CurrentEventSessionPlatform();
  const EventSessionEntryRecord& e = Entry(entry);
  const uint32_t user = e.user_record;
  const std::string machine =
      user != 0 ? HostText(user + offsetof(UserRecord, machine_id_text)) : std::string();
  vdk::guest::StackLocal<vdk::be_u64> id;
  // The platform call returns 0 on success and writes the id into the stack slot. `user_text`
  // reads that slot, so it may run only after `id_of` has returned true.
  const auto id_of = [&](uint32_t index) { return platform.user_id(index, id.address()) == 0; };
  const auto user_text = [&] {
    return fmt::format(fmt::runtime(kUserIdFormat), static_cast<unsigned long long>(*id));
  };
  const uint32_t key = e.key;
  if (key == kDefaultUserKey) {
    const uint32_t default_key = GetDefaultEntryKey();
    // The test below 4 also rules out the "none" value 0xFFFFFFFF, so the platform isn't asked
    // about an index that doesn't exist.
    if (default_key < 4 && platform.signin_state(default_key) == kSignedInOnline &&
        id_of(default_key)) {
      AssignHostText(out, user_text());
      return;
    }
    for (uint32_t index = 0; index < 4; ++index) {
      if (platform.signin_state(index) != kSignedInOnline) continue;
      if (id_of(index)) {
        // The found user is remembered framework-wide, so the next call takes the short way above
        // as long as that user stays online.
        SetDefaultEntryKey(index);
        AssignHostText(out, user_text());
        return;
      }
      // The search ends at the first online user even when the id can't be read. The text then
      // falls back to the machine's id instead of naming a different user.
      break;
    }
    AssignHostText(out, fmt::format(fmt::runtime(kMachineIdFormat), machine));
    return;
  }
  // A key of 4 or more counts as signed out without a platform call. A given key needs only some
  // form of sign-in, while the default user has to be online.
  const uint32_t state = key < 4 ? platform.signin_state(key) : kSignedOut;
  if (state != kSignedOut && id_of(key)) {
    AssignHostText(out, user_text());
    return;
  }
  // A default that points at a signed-out user is forgotten, so the next default lookup searches
  // again. For example, with key 2 signed out and the default also 2, the default becomes
  // 0xFFFFFFFF and the text is built from the machine id and 2.
  if (state == kSignedOut && GetDefaultEntryKey() == key) SetDefaultEntryKey(kDefaultUserKey);
  AssignHostText(out, fmt::format(fmt::runtime(kMachineUserFormat), machine, key));
}

bool IsEntryRegistered(uint32_t entry) {
  return Entry(entry).state == static_cast<uint32_t>(SessionEntryState::kRegistered);
}
// A failed entry can still recover: once it has a service client again, UpdateSessionEntry sends
// it back to registration.
bool IsEntryFailed(uint32_t entry) {
  return Entry(entry).state == static_cast<uint32_t>(SessionEntryState::kRegistrationFailed);
}
bool IsEntryRefused(uint32_t entry) {
  return Entry(entry).state == static_cast<uint32_t>(SessionEntryState::kRefused);
}

}  // namespace tavo::online::protocol_types
