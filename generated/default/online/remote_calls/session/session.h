// The session: the object through which the game enters the online framework. Building one takes
// a reference on the framework root and one on the protocol registry (each made when none exists),
// so the framework stays up while a session lives; the session keeps a map of entries (a key and
// its list of values, ordered by the keys' bytes), the operation refreshing that map, its name
// and a built-in name. One session exists at a time: the newest is the current session.
//
// Its class: slot 0 the deleting destructor, slot 1 the refresh start (session, CallContext*) ->
// started, the call the game's online glue makes with a context that releases itself when it ends.
// The refresh never blocks: it begins the caller's context, empties the map and schedules the
// refresh task the installed maker gives (the task fills the map and ends the caller by its call
// id); none installed, or none made, ends the caller Failed with 0x8001000D at once. The entry
// map is a string-list map (string_list_documents.h), the kind the list request's answer is read
// into. Addresses are guest addresses; strings are FrameworkString words and value lists vectors
// of them.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/online_methods.h"

namespace tavo::online::remote_calls {

inline constexpr vdk::own::Block kSessionMethods =
    MethodRun(54, MethodGroup::kCipherAndStateMachines);
inline constexpr uint32_t kFirstSessionTestEntry = 48;
inline constexpr vdk::guest::Entry<kSessionMethods.Address(0), uint32_t(uint32_t, uint32_t)>
    kDeleteSessionEntry;
inline constexpr vdk::guest::Entry<kSessionMethods.Address(1), uint32_t(uint32_t, uint32_t)>
    kStartSessionRefreshEntry;
// The completion callback the refresh adds to the caller's context (context, argument pointer).
inline constexpr vdk::guest::Entry<kSessionMethods.Address(2), void(uint32_t, uint32_t)>
    kSessionRefreshEndedEntry;
inline constexpr uint32_t kSessionDeleteSlot = 0;
inline constexpr uint32_t kSessionStartSlot = 1;

// The session's size (SessionRecord) and the text of its built-in name (our own text: the name a
// session goes by when its owner gives none that the service knows).
inline constexpr uint32_t kSessionSize = 28;
inline constexpr const char* kSessionBuiltInNameText = "brisko-hd";
// What a caller whose refresh could not be set going ends with.
inline constexpr uint32_t kSessionRefreshRefusedCode = 0x8001000D;

// The maker of a refresh task: (the caller's call id, the entry map, the name, the built-in name,
// ready) -> a counted job that fills the map and ends the caller by its id, holding one reference
// (the maker's), or 0 when none can be made. The map and names stay the session's; the task must
// not outlive the session's hold on it (the session's destruction cancels an unfinished one).
using SessionRefreshTaskMaker = uint32_t (*)(uint32_t call_id, uint32_t entries, uint32_t name,
                                             uint32_t built_in_name, uint32_t ready);
// Installs the maker (0: none; the refresh then refuses every caller). Returns the previous one.
SessionRefreshTaskMaker SetSessionRefreshTaskMaker(SessionRefreshTaskMaker maker);

uint32_t SessionTable();
// Its class, modified 0, an empty entry map, no operation, a copy of *name and of the built-in
// name; it becomes the current session; then a reference on the framework root and one on the
// protocol registry (made when none exists); ready 1. Returns the session. A map whose head
// cannot be had is left without one (every look-up then finds nothing, every insertion is
// refused). (The glue's name for it: ConstructTitleServerConnection.)
uint32_t ConstructSession(uint32_t session, uint32_t name);
// Its class again; under the master lock no longer the current session (when it was) and its
// operation taken from the field; an unfinished operation taken out of the scheduler, then its
// reference dropped; the registry's reference given back, then the root's; the built-in name and
// the name destroyed; every entry and the map's head given back.
void DestroySession(uint32_t session);
// Slot 0: DestroySession, then with bit 0 of flags the block goes back. Returns the session.
// (The glue's name for it: the title-server connection's deleting destructor.)
uint32_t DeleteSession(uint32_t session, uint32_t flags);
// Every entry (its key and values destroyed) and the head node of an entry map given back.
void DestroySessionEntryMap(uint32_t map);
// The current session, or 0.
uint32_t GetCurrentSession();

// Slot 1 (the glue's title-server connection start), under the master lock: false, the caller
// untouched, while an earlier refresh runs (a finished one is dropped first). Otherwise the
// caller's context begun (false, nothing else done, when it cannot begin: already in progress, or
// no framework root), the session's callback added at its front, the map emptied and the task
// made and scheduled, the session holding a reference: true. No task: the caller ends Failed with
// 0x8001000D and the answer is false.
bool StartSessionRefresh(uint32_t session, uint32_t caller);
// modified 1; the entry of `key` (made when absent) gets a copy of `values` (each string copied)
// in place of its list. Not locked: the owner calls it while no refresh runs. An entry that cannot
// be made is left out.
void SetSessionEntry(uint32_t session, uint32_t key, uint32_t values);
// The values vector of the entry of `key`, or 0 when the map has none.
uint32_t FindSessionEntry(uint32_t session, uint32_t key);

}  // namespace tavo::online::remote_calls
