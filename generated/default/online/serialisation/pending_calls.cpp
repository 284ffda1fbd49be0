/*
 * Gives the pending-call table's operations weak bodies that end the process when called. The
 * linker prefers a strong definition of the same signature, so both can sit in one program without
 * a duplicate-symbol error.
 */
#include "online/serialisation/pending_calls.h"

#include <cstdlib>

namespace tavo::online::serialisation {

// The signature must match the header's exactly: a changed parameter type makes a different
// overload, and callers would still link to the aborting body.
[[gnu::weak]] uint32_t PendingCallTableTable() { std::abort(); }
[[gnu::weak]] uint32_t PendingCallTableTypeName() { std::abort(); }
[[gnu::weak]] void ConstructPendingCallTable(uint32_t table, uint32_t owner) { std::abort(); }
[[gnu::weak]] uint32_t GetPendingCallTableTypeName(uint32_t table) { std::abort(); }
// Aborting instead of answering false keeps a caller from taking a refusal for a real type check.
[[gnu::weak]] bool IsA(uint32_t table, uint32_t name) { std::abort(); }
[[gnu::weak]] void DestroyPendingCallTable(uint32_t table) { std::abort(); }
[[gnu::weak]] uint32_t DeletePendingCallTable(uint32_t table, uint32_t flags) { std::abort(); }
[[gnu::weak]] uint32_t TakeNextCallId(uint32_t table) { std::abort(); }
[[gnu::weak]] uint32_t PendingCallTableAdd(uint32_t table, uint32_t call) { std::abort(); }
[[gnu::weak]] void RegisterPendingCall(uint32_t context) { std::abort(); }
[[gnu::weak]] void UnregisterPendingCall(uint32_t context) { std::abort(); }
[[gnu::weak]] uint32_t LookUpPendingCall(uint32_t table, uint32_t call_id) { std::abort(); }
[[gnu::weak]] uint32_t FindPendingCall(uint32_t table, uint32_t call_id, uint32_t connection, uint32_t protocol) { std::abort(); }
[[gnu::weak]] bool BindPendingCall(uint32_t table, uint32_t call_id, uint32_t connection, uint32_t protocol) { std::abort(); }
[[gnu::weak]] uint32_t CountPendingCalls(uint32_t table) { std::abort(); }
[[gnu::weak]] uint32_t TablesDestroyedWithCallsPending() { std::abort(); }

}  // namespace tavo::online::serialisation
