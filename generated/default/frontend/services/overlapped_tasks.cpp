// The ten overlapped console requests: each class starts one request of the system software in
// its constructor and settles when the request's overlapped block leaves 997.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include <vdk/guest/guest.h>
#include <vdkruntime/files/exports_files.h>
#include <vdkruntime/heap/allocation.h>
#include <vdkruntime/kernel/exports_objects.h>
#include <vdkruntime/system/completions.h>
#include <vdkruntime/system/enumerator.h>
#include <vdkruntime/system/services.h>

#include "frontend/services/tasks_api.h"
#include "frontend/services/tasks_internal.h"

namespace tavo::frontend::services {

using vdk::GuestPtr;
using Task = OverlappedTaskPtr;
using Kind = OverlappedKind;
namespace sys = vdk::system;

namespace {

// These three entries are shared by all ten kinds, since polling, cancelling and beginning depend
// on the overlapped block alone. The destroy and name entries are separate for each kind.
inline constexpr uint32_t kOverlappedPoll = task_entries::kOverlappedShared + 0;
inline constexpr uint32_t kOverlappedCancel = task_entries::kOverlappedShared + 1;
inline constexpr uint32_t kOverlappedBegin = task_entries::kOverlappedShared + 2;

inline constexpr vdk::guest::Entry<task_entries::Address(kOverlappedPoll), uint32_t(uint32_t task)>
    kPollEntry;
inline constexpr vdk::guest::Entry<task_entries::Address(kOverlappedCancel),
                                   uint32_t(uint32_t task)>
    kCancelEntry;
inline constexpr vdk::guest::Entry<task_entries::Address(kOverlappedBegin), uint32_t(uint32_t task)>
    kBeginEntry;

// The kind's number is its offset from the first destroy entry, so kind 3 gets entry
// kOverlappedDestroyFirst + 3. The entries must therefore stay consecutive and in the enum's
// order.
constexpr uint32_t DestroyAddress(Kind kind) {
  return task_entries::Address(task_entries::kOverlappedDestroyFirst + static_cast<uint32_t>(kind));
}
constexpr uint32_t NameAddress(Kind kind) {
  return task_entries::Address(task_entries::kOverlappedNameFirst + static_cast<uint32_t>(kind));
}

// Indexed by the kind's number, so the order here must match the enum. NameText gives each name 24
// bytes; the longest here has 21 characters, which leaves room for its terminator.
constexpr const char* kNames[kOverlappedKindCount] = {
    "EnumerateTask",     "ReadStatsTask",    "WriteSessionStatsTask", "FlushSessionStatsTask",
    "CreateSessionTask", "JoinSessionTask",  "LeaveSessionTask",      "StartSessionTask",
    "EndSessionTask",    "DeleteSessionTask"};

// The class's method table in the placed block (written at each construction: the words are
// constant).
uint32_t MethodsOf(Kind kind) {
  const uint32_t index = static_cast<uint32_t>(kind);
  const GuestPtr<TaskGlobals> globals = kTaskGlobals;
  auto& table = globals->overlapped_methods[index];
  // The destroy and name words differ by kind, while the three words after them hold the same
  // shared addresses in each table.
  table[kTaskDestroySlot] = DestroyAddress(kind);
  table[kTaskNameSlot] = NameAddress(kind);
  table[kTaskPollSlot] = kPollEntry.kAddress;
  table[kTaskCancelSlot] = kCancelEntry.kAddress;
  table[kTaskBeginSlot] = kBeginEntry.kAddress;
  // A table is five 4-byte words, hence the stride of 20: kind 3's table starts 60 bytes into
  // overlapped_methods. A sixth slot would need this stride changed as well.
  return globals.address() + offsetof(TaskGlobals, overlapped_methods) + 20 * index;
}

// Writes the name into the kind's own 24-byte place and returns that address. Kind 2's text lies
// 48 bytes into overlapped_names. Repeated calls write the same bytes, so an address handed out
// earlier stays good.
uint32_t NameText(Kind kind) {
  const uint32_t index = static_cast<uint32_t>(kind);
  const uint32_t text =
      kTaskGlobals.address() + offsetof(TaskGlobals, overlapped_names) + 24 * index;
  vdk::guest::WriteString(text, kNames[index], 24);
  return text;
}

// The block lies inside the task itself, and the system software is given this address. The task
// must therefore stay allocated, and at the same address, while its request is pending.
GuestPtr<vdk::files::XOverlapped> BlockOf(Task task) {
  return task.Field(&OverlappedTask::overlapped);
}

// Common first step of the ten constructors, run before any request is sent. The method table is
// set after the base constructor so that the task answers with this kind's functions.
void ConstructBase(Task task, Kind kind) {
  ConstructPlatformTask(task.Field(&OverlappedTask::task));
  task->task.methods = MethodsOf(kind);
  // The block must be cleared before the request starts. Clearing it afterwards could wipe out a
  // status already written there, and OverlappedTaskPoll reads that status to decide whether the
  // task has settled.
  std::memset(&task->overlapped, 0, sizeof(vdk::files::XOverlapped));
}

// The request's immediate answer: anything but 997 ends the task now. The code is kept in the
// result word, and the callbacks the owner attaches run when AddTask takes the task.
Task Started(Task task, uint32_t answer) {
  // An answer of 0 finishes the task here too, with result 0. With 997 the result word is left
  // alone, and OverlappedTaskPoll fills it in once the block has changed.
  if (answer != sys::kErrorIoPending) {
    task->task.result = answer;
    FinishTask(task.Field(&OverlappedTask::task));
  }
  return task;
}

// The one set of replacement functions, created on first use. Each call site tests the member it
// needs and calls the system software when that member is unset, so a test can replace some calls
// and leave the rest.
TaskConsole& Console() {
  static TaskConsole console;
  return console;
}

// Sends one message to the XGI service, for the session requests, the statistics read and
// SendSessionRequestNow. Enumeration does not come through here, as it has a system call of its
// own.
uint32_t StartRequest(uint32_t message, GuestPtr<vdk::files::XOverlapped> overlapped,
                      uint32_t block, uint32_t block_size) {
  if (Console().start_io_request) {
    return Console().start_io_request(sys::kXgiService, message, overlapped, block, block_size);
  }
  return sys::XMsgStartIORequest(sys::kXgiService, message, overlapped, block, block_size);
}

// A session request: the handle resolved to the session object, the message sent, the reference
// released.
template <typename Block, typename Fill>
uint32_t SessionRequest(Task task, uint32_t handle, uint32_t message, Fill fill) {
  // The resolver writes the object's address through a guest pointer, so the word receiving it has
  // to lie in guest memory, on the guest stack.
  vdk::guest::StackLocal<vdk::be_u32> object;
  const uint32_t found = Console().session_ref_object
                             ? Console().session_ref_object(handle, object.address())
                             : sys::XamSessionRefObjByHandle(handle, object.ptr());
  // No reference was obtained, so there is none to release and no message is sent. The code goes
  // back to Started, which finishes the task with it.
  if (found != 0) return found;
  vdk::guest::StackLocal<Block> block;
  block->session = uint32_t{*object};
  // The session word is common to these blocks and is set above; the fill adds what the message
  // needs besides. Flush, end and delete pass an empty fill.
  fill(block);
  const uint32_t answer = StartRequest(message, BlockOf(task), block.address(), sizeof(Block));
  // The reference covers the sending of the message and is released whatever the answer was, 997
  // included. Returning early between the send and this point would leak it.
  if (Console().dereference_object) {
    Console().dereference_object(*object);
  } else {
    vdk::kernel::ObDereferenceObject(*object);
  }
  return answer;
}

uint32_t Allocate() {
  // This is raw memory with no constructor run. NewOf must pass it to one of the constructors
  // before anything else uses it as a task.
  const uint32_t task = vdk::crt::OperatorNew(sizeof(OverlappedTask));
  if (task == 0) VDK_LOG_WARN(TaskLog(), "no memory for a console request's task");
  return task;
}

}  // namespace

// Replaces the whole set at once: a member left unset in the new set goes back to the system
// software's call, even if the earlier set had replaced it.
void SetTaskConsole(TaskConsole console) {
  Console() = std::move(console);
}

// The same steps as SessionRequest, without a task: resolve the handle, send the message, release
// the reference. The caller gets the code directly, either the resolver's failure or the request's
// answer.
uint32_t SendSessionRequestNow(uint32_t session_handle, uint32_t message) {
  vdk::guest::Enter<"SendSessionRequestNow">();
  vdk::guest::StackLocal<vdk::be_u32> object;
  const uint32_t found = Console().session_ref_object
                             ? Console().session_ref_object(session_handle, object.address())
                             : sys::XamSessionRefObjByHandle(session_handle, object.ptr());
  if (found != 0) return found;
  vdk::guest::StackLocal<sys::XgiSessionBlock> block;
  block->session = uint32_t{*object};
  // The overlapped address is 0, so there is no block to poll later and the returned answer is the
  // only report of the outcome.
  const uint32_t answer = StartRequest(message, GuestPtr<vdk::files::XOverlapped>{0},
                                       block.address(), sizeof(sys::XgiSessionBlock));
  if (Console().dereference_object) {
    Console().dereference_object(*object);
  } else {
    vdk::kernel::ObDereferenceObject(*object);
  }
  return answer;
}

// The enumeration call takes the overlapped block directly, so neither a message block nor a
// session reference is needed. The buffer and count_out belong to the caller and must stay valid
// until the task settles.
Task ConstructEnumerateTask(Task task, uint32_t handle, uint32_t buffer, uint32_t buffer_size,
                            uint32_t count_out) {
  vdk::guest::Enter<"ConstructEnumerateTask">();
  ConstructBase(task, Kind::kEnumerate);
  const uint32_t answer =
      Console().enumerate
          ? Console().enumerate(handle, 0, buffer, buffer_size, count_out, BlockOf(task))
          : sys::XamEnumerate(handle, 0, buffer, buffer_size, GuestPtr<vdk::be_u32>{count_out},
                              BlockOf(task));
  return Started(task, answer);
}

// Names no session, so it fills its block here and calls StartRequest without resolving a handle.
Task ConstructReadStatsTask(Task task, uint32_t title_id, uint32_t user_count, uint32_t user_ids,
                            uint32_t query_count, uint32_t queries, uint32_t results_size,
                            uint32_t results) {
  vdk::guest::Enter<"ConstructReadStatsTask">();
  ConstructBase(task, Kind::kReadStats);
  vdk::guest::StackLocal<sys::XgiStatsReadBlock> block;
  block->title_id = title_id;
  block->xuid_count = user_count;
  // The user ids, queries, results size and results go in as guest addresses, not as copies. The
  // caller keeps that memory in place while the request is pending.
  block->xuids = GuestPtr<vdk::be_u64>{user_ids};
  block->query_count = query_count;
  block->queries = GuestPtr<sys::XgiStatsQuery>{queries};
  block->results_size = GuestPtr<vdk::be_u32>{results_size};
  block->results = results;
  return Started(task, StartRequest(sys::kXgiStatsRead, BlockOf(task), block.address(),
                                    sizeof(sys::XgiStatsReadBlock)));
}

Task ConstructWriteSessionStatsTask(Task task, uint32_t session_handle, uint64_t user_id,
                                    uint32_t view_count, uint32_t views) {
  vdk::guest::Enter<"ConstructWriteSessionStatsTask">();
  ConstructBase(task, Kind::kWriteSessionStats);
  // The fill captures the arguments by reference. That works because SessionRequest calls it
  // before returning, while this constructor's parameters still exist.
  return Started(task, SessionRequest<sys::XgiStatsWriteBlock>(
                           task, session_handle, sys::kXgiStatsWrite, [&](auto& block) {
                             block->xuid = user_id;
                             block->view_count = view_count;
                             block->views = GuestPtr<sys::XgiStatsView>{views};
                           }));
}

Task ConstructFlushSessionStatsTask(Task task, uint32_t session_handle) {
  vdk::guest::Enter<"ConstructFlushSessionStatsTask">();
  ConstructBase(task, Kind::kFlushSessionStats);
  return Started(task, SessionRequest<sys::XgiStatsFlushBlock>(task, session_handle,
                                                               sys::kXgiStatsFlush, [](auto&) {}));
}

Task ConstructCreateSessionTask(Task task, uint32_t flags, uint32_t user_index,
                                uint32_t public_slots, uint32_t private_slots, uint32_t nonce_out,
                                uint32_t info_out, uint32_t handle_out) {
  vdk::guest::Enter<"ConstructCreateSessionTask">();
  ConstructBase(task, Kind::kCreateSession);
  // Creation takes two steps: the handle is made at once and written to handle_out, then the
  // create message is sent for the session behind it.
  const uint32_t created = Console().session_create_handle
                               ? Console().session_create_handle(handle_out)
                               : sys::XamSessionCreateHandle(GuestPtr<vdk::be_u32>{handle_out});
  // Without a handle there is no session to address, so the task finishes now with the failure
  // code and the create message is not sent.
  if (created != 0) return Started(task, created);
  // Read back from the caller's word, which already holds the handle when this constructor
  // returns, even if the create request is still pending. A handle in that word does not mean that
  // the session has been created.
  const uint32_t handle = *GuestPtr<vdk::be_u32>{handle_out};
  return Started(task, SessionRequest<sys::XgiSessionCreateBlock>(
                           task, handle, sys::kXgiSessionCreate, [&](auto& block) {
                             block->flags = flags;
                             block->user_index = user_index;
                             block->public_slots = public_slots;
                             block->private_slots = private_slots;
                             // The nonce and the session information are passed as addresses to be
                             // filled in, so both places must outlive the pending request.
                             block->nonce = GuestPtr<vdk::be_u64>{nonce_out};
                             block->session_information = info_out;
                           }));
}

// Join and leave share one block type, and the message number tells them apart. user_ids and
// private_flags are guest addresses that the block passes on uncopied.
Task ConstructJoinSessionTask(Task task, uint32_t session_handle, uint32_t user_count,
                              uint32_t user_ids, uint32_t private_flags) {
  vdk::guest::Enter<"ConstructJoinSessionTask">();
  ConstructBase(task, Kind::kJoinSession);
  return Started(task, SessionRequest<sys::XgiSessionMembersBlock>(
                           task, session_handle, sys::kXgiSessionJoin, [&](auto& block) {
                             block->count = user_count;
                             block->xuids = GuestPtr<vdk::be_u64>{user_ids};
                             block->private_slots = GuestPtr<vdk::be_u32>{private_flags};
                           }));
}

Task ConstructLeaveSessionTask(Task task, uint32_t session_handle, uint32_t user_count,
                               uint32_t user_ids) {
  vdk::guest::Enter<"ConstructLeaveSessionTask">();
  ConstructBase(task, Kind::kLeaveSession);
  return Started(task, SessionRequest<sys::XgiSessionMembersBlock>(
                           task, session_handle, sys::kXgiSessionLeave, [&](auto& block) {
                             block->count = user_count;
                             block->xuids = GuestPtr<vdk::be_u64>{user_ids};
                           }));
}

// Uses the plain session block, with the flags as the one field added to the session word.
Task ConstructStartSessionTask(Task task, uint32_t session_handle, uint32_t flags) {
  vdk::guest::Enter<"ConstructStartSessionTask">();
  ConstructBase(task, Kind::kStartSession);
  return Started(task,
                 SessionRequest<sys::XgiSessionBlock>(task, session_handle, sys::kXgiSessionStart,
                                                      [&](auto& block) { block->flags = flags; }));
}

Task ConstructEndSessionTask(Task task, uint32_t session_handle) {
  vdk::guest::Enter<"ConstructEndSessionTask">();
  ConstructBase(task, Kind::kEndSession);
  return Started(task, SessionRequest<sys::XgiSessionBlock>(task, session_handle,
                                                            sys::kXgiSessionEnd, [](auto&) {}));
}

// Sends the delete message for the session and does nothing else to session_handle itself.
Task ConstructDeleteSessionTask(Task task, uint32_t session_handle) {
  vdk::guest::Enter<"ConstructDeleteSessionTask">();
  ConstructBase(task, Kind::kDeleteSession);
  return Started(task, SessionRequest<sys::XgiSessionBlock>(task, session_handle,
                                                            sys::kXgiSessionDelete, [](auto&) {}));
}

namespace {

// operator new for the task (0, logged, when that fails), then the class's constructor.
template <auto kConstruct, typename... Args>
uint32_t NewOf(Args... args) {
  const uint32_t task = Allocate();
  // A request refused at once still yields a non-zero task, already finished with its error code.
  // A result of 0 means that memory ran out, and then no request was sent.
  if (task != 0) kConstruct(Task{task}, args...);
  return task;
}

}  // namespace

// As with the other New functions below, the request has already been sent when this returns. The
// caller receives the address of a task that is either pending or already finished.
uint32_t NewEnumerateTask(uint32_t handle, uint32_t buffer, uint32_t buffer_size,
                          uint32_t count_out) {
  return NewOf<&ConstructEnumerateTask>(handle, buffer, buffer_size, count_out);
}

uint32_t NewReadStatsTask(uint32_t title_id, uint32_t user_count, uint32_t user_ids,
                          uint32_t query_count, uint32_t queries, uint32_t results_size,
                          uint32_t results) {
  return NewOf<&ConstructReadStatsTask>(title_id, user_count, user_ids, query_count, queries,
                                        results_size, results);
}

uint32_t NewWriteSessionStatsTask(uint32_t session_handle, uint64_t user_id, uint32_t view_count,
                                  uint32_t views) {
  return NewOf<&ConstructWriteSessionStatsTask>(session_handle, user_id, view_count, views);
}

uint32_t NewFlushSessionStatsTask(uint32_t session_handle) {
  return NewOf<&ConstructFlushSessionStatsTask>(session_handle);
}

uint32_t NewCreateSessionTask(uint32_t flags, uint32_t user_index, uint32_t public_slots,
                              uint32_t private_slots, uint32_t nonce_out, uint32_t info_out,
                              uint32_t handle_out) {
  return NewOf<&ConstructCreateSessionTask>(flags, user_index, public_slots, private_slots,
                                            nonce_out, info_out, handle_out);
}

uint32_t NewJoinSessionTask(uint32_t session_handle, uint32_t user_count, uint32_t user_ids,
                            uint32_t private_flags) {
  return NewOf<&ConstructJoinSessionTask>(session_handle, user_count, user_ids, private_flags);
}

uint32_t NewLeaveSessionTask(uint32_t session_handle, uint32_t user_count, uint32_t user_ids) {
  return NewOf<&ConstructLeaveSessionTask>(session_handle, user_count, user_ids);
}

uint32_t NewStartSessionTask(uint32_t session_handle, uint32_t flags) {
  return NewOf<&ConstructStartSessionTask>(session_handle, flags);
}

uint32_t NewEndSessionTask(uint32_t session_handle) {
  return NewOf<&ConstructEndSessionTask>(session_handle);
}

uint32_t NewDeleteSessionTask(uint32_t session_handle) {
  return NewOf<&ConstructDeleteSessionTask>(session_handle);
}

bool OverlappedTaskPoll(Task task) {
  vdk::guest::Enter(kPollEntry);
  // The block's first status word stays 997 while the request runs. Returning false leaves the
  // result word untouched, so the task can be polled again later.
  if (task->overlapped.internal_low == sys::kErrorIoPending) return false;
  // The final 0 asks for no waiting, which is enough because the block has already settled. The
  // address of 0 means that the transferred count is not wanted here.
  task->task.result = vdk::files::XGetOverlappedResult(BlockOf(task), GuestPtr<vdk::be_u32>{0}, 0);
  VDK_LOG_TRACE(TaskLog(), "task {} settled with {} (extended {})", uint32_t{task->task.id},
                uint32_t{task->task.result}, uint32_t{task->overlapped.extended_error});
  return true;
}
// The method table calls with a plain guest address and expects a word back, so this wrapper
// converts the address to a task and the bool to 1 or 0. The cancel and begin wrappers do the
// same.
uint32_t OverlappedTaskPollSlot(uint32_t task) {
  return OverlappedTaskPoll(Task{task}) ? 1 : 0;
}
VDK_GUEST_FUNCTION(kPollEntry, OverlappedTaskPollSlot);

// Answers true whether or not there was something to cancel. It neither waits for the request to
// stop nor writes the result word; the settled code is picked up by OverlappedTaskPoll.
bool OverlappedTaskCancel(Task task) {
  vdk::guest::Enter(kCancelEntry);
  // A block that has left 997 belongs to a request that is already over, so no cancel is sent for
  // it.
  if (task->overlapped.internal_low == sys::kErrorIoPending) {
    if (Console().cancel_io_request) {
      Console().cancel_io_request(BlockOf(task), 1);
    } else {
      sys::XMsgCancelIORequest(BlockOf(task), 1);
    }
  }
  return true;
}
uint32_t OverlappedTaskCancelSlot(uint32_t task) {
  return OverlappedTaskCancel(Task{task}) ? 1 : 0;
}
VDK_GUEST_FUNCTION(kCancelEntry, OverlappedTaskCancelSlot);

// The constructor has already sent the request, so beginning the task has nothing left to do and
// reports success.
bool OverlappedTaskBegin(Task) {
  vdk::guest::Enter(kBeginEntry);
  return true;
}
uint32_t OverlappedTaskBeginSlot(uint32_t task) {
  return OverlappedTaskBegin(Task{task}) ? 1 : 0;
}
VDK_GUEST_FUNCTION(kBeginEntry, OverlappedTaskBeginSlot);

// The deleting destructor and the name of each class.
template <Kind kKind>
void DestroyOverlapped(uint32_t task, uint32_t flags) {
  vdk::guest::Enter<"DestroyOverlappedTask">();
  // The base part is taken down first, while the memory is still there. The kind is not used in
  // the body; it gives each class a function of its own to register at its own entry.
  DestroyPlatformTask(GuestPtr<PlatformTask>{task});
  // Bit 0 of the flags asks for the memory to be freed as well. Flags 1 suits a task made by
  // NewOf, whose memory came from OperatorNew; flags 0 destroys the task and keeps its memory.
  if ((flags & 1) != 0) vdk::crt::OperatorDelete(task);
}
template <Kind kKind>
uint32_t OverlappedName(uint32_t) {
  vdk::guest::Enter<"OverlappedTaskName">();
  // The kind is fixed at compile time, so the task address is ignored and the name can be had
  // without reading the task.
  return NameText(kKind);
}

namespace {

// One entry object for each kind, its address worked out at compile time from the same functions
// MethodsOf uses. The table words and the registered functions therefore agree.
template <Kind kKind>
inline constexpr vdk::guest::Entry<DestroyAddress(kKind), void(uint32_t, uint32_t)> kDestroyEntry{};
template <Kind kKind>
inline constexpr vdk::guest::Entry<NameAddress(kKind), uint32_t(uint32_t)> kNameEntry{};

// Registers both functions of every class at its own entries.
template <size_t... kIndex>
bool RegisterClassEntries(std::index_sequence<kIndex...>) {
  auto& registry = vdk::guest::Registry::Global();
  // The fold below goes through the kinds in order and keeps one overall result. The old value is
  // tested last, so a failure in one class does not stop later classes from being registered.
  // Within a class, the name entry is tried only if the destroy entry succeeded.
  bool all = true;
  ((all = vdk::guest::detail::RegisterAtAddress<kDestroyEntry<static_cast<Kind>(kIndex)>,
                                                &DestroyOverlapped<static_cast<Kind>(kIndex)>>(
              registry, "DestroyOverlappedTask", __FILE__, __LINE__) &&
          vdk::guest::detail::RegisterAtAddress<kNameEntry<static_cast<Kind>(kIndex)>,
                                                &OverlappedName<static_cast<Kind>(kIndex)>>(
              registry, "OverlappedTaskName", __FILE__, __LINE__) &&
          all),
   ...);
  return all;
}
// Initialising this constant is what performs the registration; its value is not read afterwards,
// hence the attribute. The index sequence runs from 0 to kOverlappedKindCount - 1, so the kinds
// must be numbered from 0 without gaps.
[[maybe_unused]] static const bool kClassEntriesRegistered =
    RegisterClassEntries(std::make_index_sequence<kOverlappedKindCount>{});

}  // namespace

}  // namespace tavo::frontend::services
