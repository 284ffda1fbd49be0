// The pending-call table: the calls in progress by call id, so that a reply, the HTTP layer or
// the time-out sweep finds the waiting call context. One table per framework root; every read
// and change happens under the framework core's master lock (the table has no lock of its own).
//
// Ids start at 1 and grow by one per registration. After the 32-bit counter wraps, 0 and ids
// still in use are skipped, so a registration never overwrites a call in progress; the id on the
// wire stays the same 32-bit value. Each entry keeps the connection and protocol its call was
// sent with, and FindPendingCall matches a reply by id, connection and protocol.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/online_methods.h"

namespace tavo::online::serialisation {

// The methods of the serialisation layer's objects-and-results group: the pending-call table
// (0 to 7), the locked object set (8 to 15), the shared HTTP holder (16 to 23).
inline constexpr vdk::own::Block kObjectMethods = MethodRun(48, MethodGroup::kObjectsAndResults);

// The table's slots: 0 delete, 1 AddRef, 2 Release, 3 type name, 4 kind test, 5 an operation
// that does nothing, 6 the type name's twin.
inline constexpr uint32_t kPendingCallTableTypeNameSlot = 3;
inline constexpr uint32_t kPendingCallTableIsASlot = 4;
inline constexpr uint32_t kPendingCallTableNothingSlot = 5;
inline constexpr uint32_t kPendingCallTableTypeNameTwinSlot = 6;
inline constexpr vdk::guest::Entry<kObjectMethods.Address(0), uint32_t(uint32_t, uint32_t)>
    kPendingCallTableDeleteEntry;
inline constexpr vdk::guest::Entry<kObjectMethods.Address(1), uint32_t(uint32_t)>
    kPendingCallTableTypeNameEntry;
inline constexpr vdk::guest::Entry<kObjectMethods.Address(2), bool(uint32_t, uint32_t)>
    kPendingCallTableIsAEntry;
inline constexpr vdk::guest::Entry<kObjectMethods.Address(3), void(uint32_t)>
    kPendingCallTableNothingEntry;

// The table's class identity and its type-name literal (compared by address, never by text).
uint32_t PendingCallTableTable();
uint32_t PendingCallTableTypeName();

// Builds the table in `table` (44 bytes) for the framework core `owner`: count 1, name, empty
// map, next call id 1.
void ConstructPendingCallTable(uint32_t table, uint32_t owner);
// The address of the table's type-name literal (slots 3 and 6; also GetTypeName).
uint32_t GetPendingCallTableTypeName(uint32_t table);
inline constexpr auto GetTypeName = &GetPendingCallTableTypeName;
// True for the table's own type-name literal and its base's; false for any other address.
bool IsA(uint32_t table, uint32_t name);
// The operation of slot 5: nothing.
void PendingCallTableNothing(uint32_t table);
// Cancels every registered call (in increasing id, result {0x80010001, location, 20} stored),
// counts a table destroyed with calls pending, frees the map and the named part.
void DestroyPendingCallTable(uint32_t table);
// The deleting destructor (slot 0).
uint32_t DeletePendingCallTable(uint32_t table, uint32_t flags);

// The next free id of `table` (never 0 nor an id in use), advancing its counter; 0 when every id
// is taken.
uint32_t TakeNextCallId(uint32_t table);
// Maps a new id to `call` and returns it, without writing it into the context; 0 when no id is
// free.
uint32_t PendingCallTableAdd(uint32_t table, uint32_t call);

// Registers `context` (a CallContext) in the current root's table under a new id written into
// its call id; nothing without a live root.
void RegisterPendingCall(uint32_t context);
// Erases the context's id from the current root's table (only when it maps to this context)
// and sets its call id to 0.
void UnregisterPendingCall(uint32_t context);

// The context registered under `call_id` in `table`, or 0.
uint32_t LookUpPendingCall(uint32_t table, uint32_t call_id);
// The context registered under `call_id` when the entry's connection and protocol are the given
// ones; 0 otherwise (a reply from another connection or protocol finds nothing).
uint32_t FindPendingCall(uint32_t table, uint32_t call_id, uint32_t connection, uint32_t protocol);
// Records the connection and protocol of the entry of `call_id`; false when the id is not there.
bool BindPendingCall(uint32_t table, uint32_t call_id, uint32_t connection, uint32_t protocol);
// The number of registered calls.
uint32_t CountPendingCalls(uint32_t table);

// The process-wide count of tables destroyed while calls were pending.
uint32_t TablesDestroyedWithCallsPending();

}  // namespace tavo::online::serialisation
