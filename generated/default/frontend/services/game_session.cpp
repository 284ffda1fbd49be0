// The online game session: create, join, start, end, leave and delete, each one task; its five
// event lists; the facade the rest of the game drives it through.
#include <cstddef>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdkruntime/heap/allocation.h>

#include "frontend/services/tasks_api.h"
#include "frontend/services/tasks_internal.h"

namespace tavo::frontend::services {

using vdk::GuestPtr;
using Session = GuestPtr<GameSession>;

namespace {

void ClearList(GuestPtr<CallbackList> list) {
  list->first = 0;
  list->last = 0;
  list->end_of_storage = 0;
}

}  // namespace

Session ConstructGameSession(Session session) {
  vdk::guest::Enter<"ConstructGameSession">();
  session->events.methods = 0;
  ClearList(session.Field(&GameSession::events).Field(&SessionEvents::created).Field(&SessionEvent::list));
  ClearList(session.Field(&GameSession::events).Field(&SessionEvents::joined).Field(&SessionEvent::list));
  ClearList(session.Field(&GameSession::events).Field(&SessionEvents::started).Field(&SessionEvent::list));
  ClearList(session.Field(&GameSession::events).Field(&SessionEvents::ended).Field(&SessionEvent::list));
  ClearList(session.Field(&GameSession::events).Field(&SessionEvents::left).Field(&SessionEvent::list));
  session->in_session = 0;
  session->started = 0;
  session->session_handle = kNoSessionHandle;
  return session;
}

void DestroyGameSession(Session session) { vdk::guest::Enter<"DestroyGameSession">(); (void)session; }

uint32_t NewGameSession() {
  const uint32_t session = vdk::crt::OperatorNew(sizeof(GameSession));
  if (session != 0) ConstructGameSession(Session{session});
  return session;
}

bool GameSessionCreate(Session) { return false; }
bool GameSessionJoin(Session) { return false; }
bool GameSessionStart(Session) { return false; }
bool GameSessionEnd(Session) { return false; }
bool GameSessionLeave(Session) { return false; }
bool GameSessionDelete(Session) { return false; }
bool GameSessionFinish(Session) { return false; }
bool GameSessionIsIn(Session session) { return session->in_session == 1; }
bool GameSessionIsStarted(Session session) { return session->started == 1; }
bool GameSessionLiveLost(Session) { return false; }

void OnSessionCreated(uint32_t, uint32_t) {}
void OnSessionJoined(uint32_t, uint32_t) {}
void OnSessionStarted(uint32_t, uint32_t) {}
void OnSessionEnded(uint32_t, uint32_t) {}
void OnSessionLeft(uint32_t, uint32_t) {}
void OnSessionDeleted(uint32_t, uint32_t) {}

bool CreateGameSession(uint32_t) { return false; }
bool JoinGameSession(uint32_t) { return false; }
bool StartGameSession(uint32_t) { return false; }
bool IsInGameSession() { return false; }
bool IsGameSessionStarted() { return false; }
bool LeaveGameSession(uint32_t) { return false; }
bool DeleteGameSession(uint32_t) { return false; }
bool FinishGameSession(uint32_t) { return false; }

}  // namespace tavo::frontend::services
