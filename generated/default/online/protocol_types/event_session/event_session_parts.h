// Pieces the event session's three files share: the record accessors, the session's lock (taken
// after the master lock), the walks of its containers and the making of its service client.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <vdk/guest/guest.h>

#include "online/connections/core/framework_core.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/protocol_types/event_session/protocol_types_event_session_records.h"

namespace tavo::online::protocol_types::event_session_parts {

inline EventSessionRecord& Session(uint32_t session) {
  return vdk::guest::At<EventSessionRecord>(session);
}
inline EventSessionEntryRecord& Entry(uint32_t entry) {
  return vdk::guest::At<EventSessionEntryRecord>(entry);
}
inline uint32_t Field(uint32_t session, uint32_t offset) { return session + offset; }
inline uint32_t LockOf(uint32_t session) { return session + offsetof(EventSessionRecord, lock); }
inline uint32_t EntriesOf(uint32_t session) {
  return session + offsetof(EventSessionRecord, entries);
}
inline uint32_t PendingOf(uint32_t session) {
  return session + offsetof(EventSessionRecord, pending_events);
}
inline uint32_t BatchOf(uint32_t session) {
  return session + offsetof(EventSessionRecord, send_batch);
}
inline uint32_t AcceptedOf(uint32_t session) {
  return session + offsetof(EventSessionRecord, accepted_names);
}
inline uint32_t OfferedOf(uint32_t session) {
  return session + offsetof(EventSessionRecord, offered_names);
}
inline uint32_t LocalAddressOf(uint32_t session) {
  return session + offsetof(EventSessionRecord, local_address);
}

// The session's lock, held for a scope (nothing while framework locking is off).
class SessionLock {
 public:
  explicit SessionLock(uint32_t session) : lock_(LockOf(session)) {
    core_runtime::FrameworkLock(lock_);
  }
  ~SessionLock() { core_runtime::FrameworkUnlock(lock_); }
  SessionLock(const SessionLock&) = delete;
  SessionLock& operator=(const SessionLock&) = delete;

 private:
  uint32_t lock_;
};

// The call's state (CallState), 0 for no call.
uint32_t CallStateOf(uint32_t call);
// Deletes a polymorphic object through its slot 0 with flag 1; nothing for 0.
void DeleteObject(uint32_t object);
// The list's elements (32-bit words) front to back; each visit may erase nothing.
void ForEachWord(uint32_t list, const std::function<void(uint32_t node, uint32_t word)>& visit);
// The entries' tree in key order: visit(entry slot node, entry).
void ForEachEntry(uint32_t session, const std::function<bool(uint32_t node, uint32_t entry)>& visit);
// A framework array (category 9) holding the host text and its NUL; 0 when refused.
uint32_t CopyHostText(const std::string& text);
// The host text assigned to the FrameworkString at `string` (through a wiped temporary copy).
void AssignHostText(uint32_t string, const std::string& text);
// A new ClientCall holding no object (0 when refused).
uint32_t NewClientCall();
// The FrameworkString's characters zeroed, then the string destroyed (login and account texts).
void WipeAndDestroyString(uint32_t string);
// Empties and clears the accepted names (each string destroyed).
void ClearAcceptedNames(uint32_t session);
// Sets the job's interval (its period).
void SetJobInterval(uint32_t session, uint32_t interval);

// A new EventReportClient (0 when refused).
uint32_t NewEventReportClient();
// The FrameworkString elements of a string list, front to back.
void ForEachOfferedName(uint32_t list, const std::function<void(uint32_t string)>& visit);

}  // namespace tavo::online::protocol_types::event_session_parts
