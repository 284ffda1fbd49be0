// The online game session: create, join, start, end, leave and delete, each one task; its five
// event lists; the facade the rest of the game drives it through.
#include <cstddef>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdkruntime/heap/allocation.h>
#include <vdkruntime/system/services.h>

#include "frontend/services/platform_api.h"
#include "frontend/services/signin_api.h"
#include "frontend/services/tasks_api.h"
#include "frontend/services/tasks_internal.h"

namespace tavo::frontend::services {

using vdk::GuestPtr;
using Session = GuestPtr<GameSession>;
namespace sys = vdk::system;

namespace {

// The game-type context a session is created under, and the create request's arguments.
inline constexpr uint32_t kGameTypeContext = 0x800A;
inline constexpr uint32_t kCreateFlags = 4;
// The public and private slot counts each create request asks for.
inline constexpr uint32_t kPublicSlots = 8;
inline constexpr uint32_t kPrivateSlots = 8;
// The answer of ActiveUser when nobody is active; create, join and leave refuse on it.
inline constexpr uint32_t kNoUser = 0xFFFFFFFF;

// Slot n of the session's table has its entry at kSessionFirst + n. The entries below and the
// table filled by SessionMethods both derive from this, so they cannot drift apart.
constexpr uint32_t SlotAddress(uint32_t slot) {
  return task_entries::Address(task_entries::kSessionFirst + slot);
}

inline constexpr vdk::guest::Entry<SlotAddress(kSessionDestroySlot), void(uint32_t, uint32_t)>
    kDestroyEntry;
inline constexpr vdk::guest::Entry<SlotAddress(kSessionCreateSlot), uint32_t(uint32_t)>
    kCreateEntry;
inline constexpr vdk::guest::Entry<SlotAddress(kSessionJoinSlot), uint32_t(uint32_t)> kJoinEntry;
inline constexpr vdk::guest::Entry<SlotAddress(kSessionStartSlot), uint32_t(uint32_t)> kStartEntry;
inline constexpr vdk::guest::Entry<SlotAddress(kSessionEndSlot), uint32_t(uint32_t)> kEndEntry;
inline constexpr vdk::guest::Entry<SlotAddress(kSessionLeaveSlot), uint32_t(uint32_t)> kLeaveEntry;
inline constexpr vdk::guest::Entry<SlotAddress(kSessionDeleteSlot), uint32_t(uint32_t)>
    kDeleteEntry;
inline constexpr vdk::guest::Entry<SlotAddress(kSessionFinishSlot), uint32_t(uint32_t)>
    kFinishEntry;
inline constexpr vdk::guest::Entry<SlotAddress(kSessionIsInSlot), uint32_t(uint32_t)> kIsInEntry;
inline constexpr vdk::guest::Entry<SlotAddress(kSessionIsStartedSlot), uint32_t(uint32_t)>
    kIsStartedEntry;
inline constexpr vdk::guest::Entry<SlotAddress(kSessionLiveLostSlot), uint32_t(uint32_t)>
    kLiveLostEntry;
inline constexpr vdk::guest::Entry<task_entries::Address(task_entries::kSessionEventsDestroy),
                                   void(uint32_t, uint32_t)>
    kEventsDestroyEntry;

// Fills the whole table on each call and returns its address. Each slot below kSessionSlotCount
// gets an address, so a newly added slot also needs a function bound to its entry.
uint32_t SessionMethods() {
  const GuestPtr<TaskGlobals> globals = kTaskGlobals;
  for (uint32_t slot = 0; slot < kSessionSlotCount; ++slot) {
    globals->session_methods[slot] = SlotAddress(slot);
  }
  return globals.address() + offsetof(TaskGlobals, session_methods);
}

uint32_t SessionEventsMethods() {
  kTaskGlobals->session_events_methods[0] = kEventsDestroyEntry.kAddress;
  return kTaskGlobals.address() + offsetof(TaskGlobals, session_events_methods);
}

// Walks from the session to one event's list inside it. The result points into the session and is
// valid only as long as the session is.
GuestPtr<CallbackList> ListOf(Session session, SessionEvent SessionEvents::*event) {
  return session.Field(&GameSession::events).Field(event).Field(&SessionEvent::list);
}

// Construction empties the lists in this order and DestroyEvents takes them down in reverse.
constexpr SessionEvent SessionEvents::*kEventOrder[] = {
    &SessionEvents::created, &SessionEvents::joined, &SessionEvents::started, &SessionEvents::ended,
    &SessionEvents::left};

void DestroyEvents(Session session) {
  // Switches the object to the events part's own table first, as a base class destructor does, so
  // a virtual call made during teardown no longer reaches the session's methods.
  session->events.methods = SessionEventsMethods();
  // The start index 4 is the last of the five entries in kEventOrder and must follow that array if
  // an event is added.
  for (int i = 4; i >= 0; --i)
    DestroyCallbackList(ListOf(session, kEventOrder[i]));
}

uint32_t ActiveUser() {
  return GetActiveUserIndex();
}

// Gives the address of the active user's id, not the id itself; join and leave pass it on together
// with a count of 1.
uint32_t ActiveUserIdSlot() {
  return GetLocalUserXuidSlot(ActiveUser()).address();
}

// Hands the new task (0 when it could not be made) to the task manager with the completion
// method as its callback; false when either is missing.
bool Hand(Session session, GuestPtr<TaskManager> manager, uint32_t task, uint32_t completion) {
  if (task == 0) {
    VDK_LOG_WARN(TaskLog(), "no memory for a game session request; the step is refused");
    return false;
  }
  // The completion is attached before the task reaches the manager; added afterwards, it could
  // miss a task that had already finished.
  AddTaskCallback(GuestPtr<PlatformTask>{task}.Field(&PlatformTask::callbacks), session.address(),
                  completion);
  AddTask(manager, GuestPtr<PlatformTask>{task});
  // True means the request was queued, not that it succeeded. The session's flags change later, in
  // the completion method.
  return true;
}

GuestPtr<TaskManager> Manager() {
  return GuestPtr<TaskManager>{GetPlatformTaskManager()};
}

// The handle field doubles as the state: it holds kNoSessionHandle from construction until the
// create request fills it in, and again after leaving or deletion.
bool HasHandle(Session session) {
  return session->session_handle != kNoSessionHandle;
}

}  // namespace

// Works on raw memory: list words, flags and handle get their empty values, while nonce and
// session_info are left for the create request to fill.
Session ConstructGameSession(Session session) {
  vdk::guest::Enter<"ConstructGameSession">();
  for (const auto event : kEventOrder) {
    const GuestPtr<CallbackList> list = ListOf(session, event);
    list->first = 0;
    list->last = 0;
    list->end_of_storage = 0;
  }
  // The session's full table is stored in the events part's methods word, the same word that
  // DestroyEvents later switches back.
  session->events.methods = SessionMethods();
  session->in_session = 0;
  session->started = 0;
  session->session_handle = kNoSessionHandle;
  return session;
}

void DestroyGameSession(Session session) {
  vdk::guest::Enter<"DestroyGameSession">();
  session->events.methods = SessionMethods();
  const uint32_t handle = session->session_handle;
  if (handle != kNoSessionHandle) {
    // End and delete are sent directly instead of as tasks, because a task's completion would call
    // back into a session that is being destroyed. End goes first, whether or not the started flag
    // is set.
    SendSessionRequestNow(handle, sys::kXgiSessionEnd);
    SendSessionRequestNow(handle, sys::kXgiSessionDelete);
    session->session_handle = kNoSessionHandle;
  }
  // Comes last and only frees the listeners; they are not told that the session ended.
  DestroyEvents(session);
}

uint32_t NewGameSession() {
  vdk::guest::Enter<"NewGameSession">();
  const uint32_t session = vdk::crt::OperatorNew(sizeof(GameSession));
  if (session == 0) {
    VDK_LOG_WARN(TaskLog(), "no memory for the game session");
    return 0;
  }
  ConstructGameSession(Session{session});
  return session;
}

// Bit 0 of flags also frees the object. Without it the session is only torn down and its memory
// stays with the caller.
void GameSessionDestroySlot(uint32_t session, uint32_t flags) {
  vdk::guest::Enter(kDestroyEntry);
  DestroyGameSession(Session{session});
  if ((flags & 1) != 0) vdk::crt::OperatorDelete(session);
}
VDK_GUEST_FUNCTION(kDestroyEntry, GameSessionDestroySlot);

void SessionEventsDestroySlot(uint32_t session, uint32_t flags) {
  vdk::guest::Enter(kEventsDestroyEntry);
  DestroyEvents(Session{session});
  if ((flags & 1) != 0) vdk::crt::OperatorDelete(session);
}
VDK_GUEST_FUNCTION(kEventsDestroyEntry, SessionEventsDestroySlot);

bool GameSessionCreate(Session session) {
  vdk::guest::Enter(kCreateEntry);
  const GuestPtr<TaskManager> manager = Manager();
  // A session that still holds a handle must be left or deleted before another can be created.
  if (HasHandle(session) || ActiveUser() == kNoUser || manager.address() == 0) return false;
  // Set after the checks, so a refused create leaves the context alone, and before the task is
  // made, so the request runs under it.
  SetActiveUserContext(kGameTypeContext, 1);
  const uint32_t base = session.address();
  // The task gets the addresses of three fields inside the session and fills them later, so the
  // session must neither move nor be freed while the request is under way.
  return Hand(session, manager,
              NewCreateSessionTask(kCreateFlags, ActiveUser(), kPublicSlots, kPrivateSlots,
                                   base + offsetof(GameSession, nonce),
                                   base + offsetof(GameSession, session_info),
                                   base + offsetof(GameSession, session_handle)),
              kOnSessionCreated.kAddress);
}

bool GameSessionJoin(Session session) {
  vdk::guest::Enter(kJoinEntry);
  const GuestPtr<TaskManager> manager = Manager();
  if (!HasHandle(session) || ActiveUser() == kNoUser || manager.address() == 0) return false;
  // The word lives in the globals because the task receives its address and may read it after this
  // call has returned; a local would be gone by then.
  kTaskGlobals->join_private_slot = 0;
  return Hand(session, manager,
              NewJoinSessionTask(session->session_handle, 1, ActiveUserIdSlot(),
                                 kTaskGlobals.address() + offsetof(TaskGlobals, join_private_slot)),
              kOnSessionJoined.kAddress);
}

bool GameSessionStart(Session session) {
  vdk::guest::Enter(kStartEntry);
  const GuestPtr<TaskManager> manager = Manager();
  // Starting needs a handle and a task manager but no active user, since no user id goes into the
  // request. Ending and deleting check the same two things.
  if (!HasHandle(session) || manager.address() == 0) return false;
  return Hand(session, manager, NewStartSessionTask(session->session_handle, 0),
              kOnSessionStarted.kAddress);
}

bool GameSessionEnd(Session session) {
  vdk::guest::Enter(kEndEntry);
  const GuestPtr<TaskManager> manager = Manager();
  if (!HasHandle(session) || manager.address() == 0) return false;
  return Hand(session, manager, NewEndSessionTask(session->session_handle),
              kOnSessionEnded.kAddress);
}

bool GameSessionLeave(Session session) {
  vdk::guest::Enter(kLeaveEntry);
  const GuestPtr<TaskManager> manager = Manager();
  // Unlike end and delete, leaving names the user who leaves, so it is refused when nobody is
  // active.
  if (!HasHandle(session) || ActiveUser() == kNoUser || manager.address() == 0) return false;
  return Hand(session, manager, NewLeaveSessionTask(session->session_handle, 1, ActiveUserIdSlot()),
              kOnSessionLeft.kAddress);
}

bool GameSessionDelete(Session session) {
  vdk::guest::Enter(kDeleteEntry);
  const GuestPtr<TaskManager> manager = Manager();
  if (!HasHandle(session) || manager.address() == 0) return false;
  return Hand(session, manager, NewDeleteSessionTask(session->session_handle),
              kOnSessionDeleted.kAddress);
}

// Finishing is just ending: the handle and in_session survive it, and leaving or deleting stays a
// separate step.
bool GameSessionFinish(Session session) {
  vdk::guest::Enter(kFinishEntry);
  return GameSessionEnd(session);
}

// Reports completed steps only: while a create or join is still queued, the flag keeps its
// previous value.
bool GameSessionIsIn(Session session) {
  vdk::guest::Enter(kIsInEntry);
  return session->in_session == 1;
}

bool GameSessionIsStarted(Session session) {
  vdk::guest::Enter(kIsStartedEntry);
  return session->started == 1;
}

// Drops the session by queuing a delete; without a handle there is nothing to drop and the answer
// is false.
bool GameSessionLiveLost(Session session) {
  vdk::guest::Enter(kLiveLostEntry);
  return GameSessionDelete(session);
}

// The slots' guest faces: the session in, a word out.
template <bool (*kOperation)(Session)>
uint32_t SlotFace(uint32_t session) {
  return kOperation(Session{session}) ? 1 : 0;
}
// SlotFace turns the bool into the word 1 or 0 that a guest caller expects. The two destroy slots
// are bound separately, as they take flags and return nothing.
VDK_GUEST_FUNCTION(kCreateEntry, SlotFace<GameSessionCreate>);
VDK_GUEST_FUNCTION(kJoinEntry, SlotFace<GameSessionJoin>);
VDK_GUEST_FUNCTION(kStartEntry, SlotFace<GameSessionStart>);
VDK_GUEST_FUNCTION(kEndEntry, SlotFace<GameSessionEnd>);
VDK_GUEST_FUNCTION(kLeaveEntry, SlotFace<GameSessionLeave>);
VDK_GUEST_FUNCTION(kDeleteEntry, SlotFace<GameSessionDelete>);
VDK_GUEST_FUNCTION(kFinishEntry, SlotFace<GameSessionFinish>);
VDK_GUEST_FUNCTION(kIsInEntry, SlotFace<GameSessionIsIn>);
VDK_GUEST_FUNCTION(kIsStartedEntry, SlotFace<GameSessionIsStarted>);
VDK_GUEST_FUNCTION(kLiveLostEntry, SlotFace<GameSessionLiveLost>);

namespace {

// A completion: the flag follows the step, whatever the request's result, then the step's
// listeners hear of it with 1.
void Settle(uint32_t address, vdk::be_u32 GameSession::*flag, uint32_t value,
            SessionEvent SessionEvents::*event) {
  const Session session{address};
  (*session).*flag = value;
  // Fired after the flag is written, so a listener that asks IsInGameSession or
  // IsGameSessionStarted sees the new state and can begin the next step from there.
  FireCallbackList(ListOf(session, event), 1);
}

}  // namespace

void OnSessionCreated(uint32_t address, uint32_t) {
  vdk::guest::Enter(kOnSessionCreated);
  const Session session{address};
  if (!HasHandle(session)) {
    // The console gave no session handle (the request was refused at once): there is no
    // session to be in, and the listeners hear of a failed step, which ends the chain.
    FireCallbackList(ListOf(session, &SessionEvents::created), 0);
    return;
  }
  // A successful create already counts as being in the session, before any join; the listeners
  // receive 1 here against 0 in the branch above.
  Settle(address, &GameSession::in_session, 1, &SessionEvents::created);
}
VDK_GUEST_FUNCTION(kOnSessionCreated, OnSessionCreated);

void OnSessionJoined(uint32_t address, uint32_t) {
  vdk::guest::Enter(kOnSessionJoined);
  // Sets in_session to the value it normally has since creation, so what the join step adds is the
  // call to its own listeners.
  Settle(address, &GameSession::in_session, 1, &SessionEvents::joined);
}
VDK_GUEST_FUNCTION(kOnSessionJoined, OnSessionJoined);

void OnSessionStarted(uint32_t address, uint32_t) {
  vdk::guest::Enter(kOnSessionStarted);
  Settle(address, &GameSession::started, 1, &SessionEvents::started);
}
VDK_GUEST_FUNCTION(kOnSessionStarted, OnSessionStarted);

void OnSessionEnded(uint32_t address, uint32_t) {
  vdk::guest::Enter(kOnSessionEnded);
  // Clears only started. The handle stays, so the session can be started again, left or deleted.
  Settle(address, &GameSession::started, 0, &SessionEvents::ended);
}
VDK_GUEST_FUNCTION(kOnSessionEnded, OnSessionEnded);

// Left: the handle is forgotten before the listeners hear of it.
void OnSessionLeft(uint32_t address, uint32_t) {
  vdk::guest::Enter(kOnSessionLeft);
  // Without a handle, start, end and delete are refused from now on, while a new create is
  // allowed, even from within a listener of this event.
  Session(address)->session_handle = kNoSessionHandle;
  Settle(address, &GameSession::in_session, 0, &SessionEvents::left);
}
VDK_GUEST_FUNCTION(kOnSessionLeft, OnSessionLeft);

// The console session is gone: the session holds none and is neither in nor started.
void OnSessionDeleted(uint32_t address, uint32_t) {
  vdk::guest::Enter(kOnSessionDeleted);
  const Session session{address};
  // Deletion has no event list, so nobody is called. Code that waits for it has to ask
  // IsInGameSession.
  session->in_session = 0;
  session->started = 0;
  session->session_handle = kNoSessionHandle;
}
VDK_GUEST_FUNCTION(kOnSessionDeleted, OnSessionDeleted);

namespace {

// The address may be 0 when there is no session object, so each facade function tests it before
// touching a field and answers false.
Session TheSession() {
  return Session{GetGameSession()};
}

}  // namespace

bool CreateGameSession(uint32_t listener) {
  vdk::guest::Enter<"CreateGameSession">();
  const Session session = TheSession();
  if (session.address() == 0) return false;
  // The listener goes in before the request is made, so it is already listed when the completion
  // fires. It hears 1 for a created session and 0 for a failed one.
  AddEventListener(ListOf(session, &SessionEvents::created).address(), listener);
  return GameSessionCreate(session);
}

bool JoinGameSession(uint32_t listener) {
  vdk::guest::Enter<"JoinGameSession">();
  const Session session = TheSession();
  if (session.address() == 0) return false;
  // Added to the joined list before the request, for the same reason as in CreateGameSession.
  AddEventListener(ListOf(session, &SessionEvents::joined).address(), listener);
  return GameSessionJoin(session);
}

bool StartGameSession(uint32_t listener) {
  vdk::guest::Enter<"StartGameSession">();
  const Session session = TheSession();
  if (session.address() == 0) return false;
  AddEventListener(ListOf(session, &SessionEvents::created).address(), listener);
  return GameSessionStart(session);
}

bool IsInGameSession() {
  vdk::guest::Enter<"IsInGameSession">();
  const Session session = TheSession();
  // The address test comes first and short-circuits, so the flag is never read through a null
  // session.
  return session.address() != 0 && GameSessionIsIn(session);
}

bool IsGameSessionStarted() {
  vdk::guest::Enter<"IsGameSessionStarted">();
  const Session session = TheSession();
  return session.address() != 0 && GameSessionIsStarted(session);
}

// The argument is ignored: no listener is added, and only those already in the left list hear of
// the step.
bool LeaveGameSession(uint32_t) {
  vdk::guest::Enter<"LeaveGameSession">();
  const Session session = TheSession();
  return session.address() != 0 && GameSessionLeave(session);
}

// Also ignores its argument. True says that the delete was queued; the handle and both flags are
// cleared when it completes.
bool DeleteGameSession(uint32_t) {
  vdk::guest::Enter<"DeleteGameSession">();
  const Session session = TheSession();
  return session.address() != 0 && GameSessionDelete(session);
}

// Ends play through GameSessionFinish without registering the argument; listeners already in the
// ended list are called on completion.
bool FinishGameSession(uint32_t) {
  vdk::guest::Enter<"FinishGameSession">();
  const Session session = TheSession();
  return session.address() != 0 && GameSessionFinish(session);
}

}  // namespace tavo::frontend::services
