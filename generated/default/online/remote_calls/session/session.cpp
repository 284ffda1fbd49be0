// The session: construction, teardown, the refresh start and the entry map.
#include "online/remote_calls/session/session.h"

#include <array>
#include <atomic>
#include <cstddef>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/guest/method.h>
#include <vdk/guest/registry.h>

#include "online/collections/container_trees.h"
#include "online/connections/calls/connections_call_records.h"
#include "online/containers/container_allocator.h"
#include "online/connection_manager/framework/framework_root.h"
#include "online/connections/calls/call_context.h"
#include "online/connections/core/framework_core.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/constant.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/machines/machines_records.h"
#include "online/foundation/objects/objects_records.h"
#include "online/foundation/results/framework_result.h"
#include "online/remote_calls/client_tasks/client_tasks.h"
#include "online/remote_calls/protocol_registry.h"
#include "online/remote_calls/session/session_records.h"
#include "online/remote_calls/web_requests/web_request_records.h"
#include "online/remote_calls/web_requests/web_request_task_class.h"
#include "online/remote_calls/singleton_access.h"
#include "online/remote_calls/web_requests/string_list_documents.h"
#include "online/serialisation/instances/singleton_tables.h"
#include "online/shared_objects/jobs/completion_callbacks.h"
#include "online/shared_objects/jobs/job_scheduler.h"
#include "online/strings/text/framework_string.h"
#include "online/strings/containers/ordered_tree_search.h"

namespace tavo::online::remote_calls {
namespace {

using vdk::guest::At;

static_assert(sizeof(SessionRecord) == kSessionSize);

constexpr std::array<uint32_t, 2> kSessionSlots{kDeleteSessionEntry.kAddress,
                                                kStartSessionRefreshEntry.kAddress};
constinit const foundation::FrameworkClass kSessionClass{"Session", kSessionSlots};
constinit const foundation::FrameworkConstantText kBuiltInName{kSessionBuiltInNameText};

// The current session and the refresh task's maker: host state of this guest memory, forgotten
// with the framework's state.
std::atomic<uint32_t> g_current_session{0};
std::atomic<SessionRefreshTaskMaker> g_task_maker{nullptr};
void ResetSessionState() {
  g_current_session.store(0);
  g_task_maker.store(nullptr);
}
[[maybe_unused]] const bool g_reset_registered = foundation::OnFrameworkReset(&ResetSessionState);

constexpr uint32_t EntriesOf(uint32_t session) {
  return session + static_cast<uint32_t>(offsetof(SessionRecord, entries));
}
constexpr uint32_t ItemsOf(uint32_t element) {
  return element + static_cast<uint32_t>(offsetof(StringListElement, items));
}

// A copy of each string of the vector `source` in a new vector at `target`; false (nothing kept)
// when storage runs out. A reversed or unreadable source range copies nothing.
bool CopyStrings(uint32_t target, uint32_t source) {
  At<strings::Vector>(target) = {};
  const uint32_t first = At<strings::Vector>(source).first;
  const uint32_t count =
      strings::VectorElementCount(first, At<strings::Vector>(source).last, 4);
  if (count == 0) return true;
  if (!vdk::guest::HoldsBytes(first, count * 4) ||
      !containers::ContainerVectorReserve(target, count, 4))
    return false;
  for (uint32_t i = 0; i < count; ++i) {
    vdk::guest::StackLocal<vdk::be_u32> copy;
    strings::StringCopy(copy.address(), first + 4 * i);
    if (!containers::ContainerVectorPushBack32(target, At<vdk::be_u32>(copy.address()))) {
      strings::StringDestroy(copy.address());
      ReleaseStringListItems(target);
      return false;
    }
  }
  return true;
}

// Whether the operation has finished (its state word).
bool OperationFinished(uint32_t op) {
  return At<core_runtime::AsyncOperationRecord>(op).state == shared_objects::kJobFinished;
}

// The session's reference on its finished operation dropped and the field cleared.
void DropFinishedOperation(uint32_t session) {
  const uint32_t op = At<SessionRecord>(session).current_operation;
  if (op == 0 || !OperationFinished(op)) return;
  At<SessionRecord>(session).current_operation = 0;
  vdk::guest::CallMethod<void(uint32_t)>(foundation::kReleaseSlot, op);
}

}  // namespace

SessionRefreshTaskMaker SetSessionRefreshTaskMaker(SessionRefreshTaskMaker maker) {
  return g_task_maker.exchange(maker);
}

uint32_t SessionTable() {
  return kSessionClass.Table();
}

uint32_t GetCurrentSession() {
  return g_current_session.load();
}

uint32_t ConstructSession(uint32_t session, uint32_t name) {
  vdk::guest::Enter<"ConstructSession">();
  SessionRecord& record = At<SessionRecord>(session);
  record.modified = 0;
  record.ready = 0;
  record.table = SessionTable();
  StringListMapInit(EntriesOf(session));
  At<SessionRecord>(session).current_operation = 0;
  const uint32_t name_word = session + static_cast<uint32_t>(offsetof(SessionRecord, name));
  const uint32_t built_in_word =
      session + static_cast<uint32_t>(offsetof(SessionRecord, built_in_name));
  strings::StringCopy(name_word, name);
  strings::StringFromCString(built_in_word, kBuiltInName.Address());
  g_current_session.store(session);
  // The request layer's refresh task (the web request task of the list request) unless a maker
  // was installed.
  SessionRefreshTaskMaker none = nullptr;
  g_task_maker.compare_exchange_strong(none, &CreateRequestTask);
  connection_manager::AcquireFrameworkRoot();
  AcquireProtocolRegistry();
  At<SessionRecord>(session).ready = 1;
  return session;
}

void DestroySessionEntryMap(uint32_t map) {
  vdk::guest::Enter<"DestroySessionEntryMap">();
  if (At<strings::OrderedTree>(map).head == 0) return;
  StringListMapDestroy(map);
}

void DestroySession(uint32_t session) {
  vdk::guest::Enter<"DestroySession">();
  At<SessionRecord>(session).table = SessionTable();
  // Under the master lock, so that a caller's end on another thread (SessionRefreshEnded) either
  // sees the session gone or has dropped the operation already: it is released once.
  uint32_t op = 0;
  {
    const connections::MasterLockScope lock;
    uint32_t expected = session;
    g_current_session.compare_exchange_strong(expected, 0);
    op = At<SessionRecord>(session).current_operation;
    At<SessionRecord>(session).current_operation = 0;
  }
  if (op != 0) {
    // Taken out first, so the worker never runs a step of it once the session is gone.
    if (!OperationFinished(op)) {
      if (const uint32_t core = GetFrameworkCore(); core != 0) shared_objects::CancelJob(core, op);
      // A web request task waiting for its request holds a reference of its own through that
      // call's completion method: the call is cancelled so that reference goes too, and the task
      // (with its HTTP client) is destroyed rather than left registered past the session.
      auto& task = At<WebRequestTaskRecord>(op);
      if (task.task.base.base.table == WebRequestTaskTable() &&
          task.request_call.state == static_cast<uint32_t>(connections::CallState::kInProgress))
        connections::RequestCallState(op + static_cast<uint32_t>(offsetof(WebRequestTaskRecord,
                                                                          request_call)),
                                      static_cast<uint32_t>(connections::CallState::kCancelled));
    }
    vdk::guest::CallMethod<void(uint32_t)>(foundation::kReleaseSlot, op);
  }
  ReleaseProtocolRegistry();
  serialisation::ReleaseFrameworkRoot();
  strings::StringDestroy(session + static_cast<uint32_t>(offsetof(SessionRecord, built_in_name)));
  strings::StringDestroy(session + static_cast<uint32_t>(offsetof(SessionRecord, name)));
  DestroySessionEntryMap(EntriesOf(session));
}

uint32_t DeleteSession(uint32_t session, uint32_t flags) {
  vdk::guest::Enter(kDeleteSessionEntry);
  if (session == 0) return 0;
  DestroySession(session);
  if ((flags & 1) != 0) core_runtime::FrameworkDelete(session);
  return session;
}
VDK_GUEST_FUNCTION(kDeleteSessionEntry, DeleteSession);

// The caller's context has ended: a session still current drops its refresh once that has
// finished. A session that has gone since is not touched (the argument is compared, never read).
void SessionRefreshEnded(uint32_t /*context*/, uint32_t argument_pointer) {
  vdk::guest::Enter(kSessionRefreshEndedEntry);
  const uint32_t session = At<vdk::be_u32>(argument_pointer);
  const connections::MasterLockScope lock;
  if (session == 0 || session != g_current_session.load()) return;
  DropFinishedOperation(session);
}
VDK_GUEST_FUNCTION(kSessionRefreshEndedEntry, SessionRefreshEnded);

bool StartSessionRefresh(uint32_t session, uint32_t caller) {
  vdk::guest::Enter<"StartSessionRefresh">();
  // No session or no caller: nothing to begin and nothing to end.
  if (session == 0 || caller == 0) return false;
  const connections::MasterLockScope lock;
  if (const uint32_t op = At<SessionRecord>(session).current_operation; op != 0) {
    if (!OperationFinished(op)) return false;
    DropFinishedOperation(session);
  }
  if (!connections::BeginCall(caller)) return false;
  vdk::guest::StackLocal<vdk::be_u32> argument;
  At<vdk::be_u32>(argument.address()) = session;
  shared_objects::AddCompletionCallback(caller, kSessionRefreshEndedEntry.kAddress,
                                        argument.address(), false);
  const uint32_t entries = EntriesOf(session);
  if (At<strings::OrderedTree>(entries).head != 0) {
    StringListMapDestroy(entries);
    StringListMapInit(entries);
  }
  const SessionRefreshTaskMaker maker = g_task_maker.load();
  const uint32_t task =
      maker == nullptr
          ? 0
          : maker(At<foundation::CallContextRecord>(caller).call_id, entries,
                  session + static_cast<uint32_t>(offsetof(SessionRecord, name)),
                  session + static_cast<uint32_t>(offsetof(SessionRecord, built_in_name)),
                  At<SessionRecord>(session).ready);
  if (task == 0) {
    // Nothing will end the caller otherwise: it would stay InProgress until cancelled.
    vdk::guest::StackLocal<foundation::FrameworkResult> result;
    foundation::StoreResult(result.address(), kSessionRefreshRefusedCode);
    connections::MarkCallFailed(caller, result.address());
    return false;
  }
  At<SessionRecord>(session).current_operation = task;
  vdk::guest::CallMethod<void(uint32_t)>(foundation::kAddRefSlot, task);
  shared_objects::ScheduleJob(GetFrameworkCore(), task, false);
  return true;
}

uint32_t StartSessionRefreshSlot(uint32_t session, uint32_t caller) {
  vdk::guest::Enter(kStartSessionRefreshEntry);
  return StartSessionRefresh(session, caller) ? 1u : 0u;
}
VDK_GUEST_FUNCTION(kStartSessionRefreshEntry, StartSessionRefreshSlot);

void SetSessionEntry(uint32_t session, uint32_t key, uint32_t values) {
  vdk::guest::Enter<"SetSessionEntry">();
  if (session == 0) return;
  At<SessionRecord>(session).modified = 1;
  if (key == 0 || values == 0) return;
  const uint32_t entries = EntriesOf(session);
  if (At<strings::OrderedTree>(entries).head == 0) return;
  vdk::guest::StackLocal<strings::Vector> copy;
  if (!CopyStrings(copy.address(), values)) return;
  const collections::TreeInsertResult placed = collections::ContainerTreeEmplaceUnique(
      entries, sizeof(StringListElement),
      [&](uint32_t element) { return strings::StringLess(key, element); },
      [&](uint32_t element) { return strings::StringLess(element, key); },
      [&](uint32_t element) {
        strings::StringCopy(element, key);
        At<strings::Vector>(ItemsOf(element)) = {};
      });
  if (placed.node == 0) {
    ReleaseStringListItems(copy.address());
    return;
  }
  const uint32_t items = ItemsOf(strings::TreeElement(placed.node));
  ReleaseStringListItems(items);
  At<strings::Vector>(items) = At<strings::Vector>(copy.address());
}

uint32_t FindSessionEntry(uint32_t session, uint32_t key) {
  if (session == 0 || key == 0) return 0;
  const uint32_t entries = EntriesOf(session);
  if (At<strings::OrderedTree>(entries).head == 0) return 0;
  const uint32_t node = strings::TreeFind(
      entries, [&](uint32_t element) { return strings::StringLess(element, key); },
      [&](uint32_t element) { return strings::StringLess(key, element); });
  if (node == strings::TreeEnd(entries)) return 0;
  return ItemsOf(strings::TreeElement(node));
}

}  // namespace tavo::online::remote_calls
