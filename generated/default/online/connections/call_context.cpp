/*
 * Gives each call-context operation a weak definition that ends the process through std::abort. A
 * strong definition with the same name, namespace and parameter types takes its place at link
 * time; one whose parameter types differ is a separate overload and leaves the weak one in force.
 */
#include "online/connections/call_context.h"

#include <cstdlib>

namespace tavo::online::connections {

// No return statement is needed in the value-returning bodies, because std::abort is declared
// noreturn.
[[gnu::weak]] uint32_t CallContextTable() { std::abort(); }
[[gnu::weak]] uint32_t ConstructCallContext(uint32_t record) { std::abort(); }
// SetPendingCallState and both sweeps call this holding the master lock; an abort here unwinds
// nothing, so their lock scopes are not released.
[[gnu::weak]] void SetCallContextState(uint32_t record, uint32_t new_state, uint32_t result, bool store_result) { std::abort(); }
[[gnu::weak]] void MarkCallSucceeded(uint32_t record, uint32_t result) { std::abort(); }
[[gnu::weak]] void MarkCallFailed(uint32_t record, uint32_t result) { std::abort(); }
[[gnu::weak]] void MarkCallCompleted(uint32_t record, uint32_t result) { std::abort(); }
[[gnu::weak]] void SetCallContextStateDefault(uint32_t record, uint32_t new_state) { std::abort(); }
[[gnu::weak]] bool ResetCallContext(uint32_t record) { std::abort(); }
[[gnu::weak]] bool StartCallContext(uint32_t record) { std::abort(); }
[[gnu::weak]] bool BeginCall(uint32_t record) { std::abort(); }
[[gnu::weak]] bool RequestCallState(uint32_t record, uint32_t requested) { std::abort(); }
[[gnu::weak]] bool IsCallStateTransitionAllowed(uint32_t from, uint32_t to) { std::abort(); }
[[gnu::weak]] void DestroyCallContext(uint32_t record) { std::abort(); }
[[gnu::weak]] uint32_t DeleteCallContext(uint32_t record, uint32_t flags) { std::abort(); }
[[gnu::weak]] void SetCallResultWord(uint32_t record, uint32_t index, uint32_t value) { std::abort(); }
[[gnu::weak]] bool PostCallPayload(uint32_t record, uint32_t flag_record, uint32_t payload, uint32_t word_a, uint32_t word_b, uint32_t word_c, uint32_t kind) { std::abort(); }
// Takes the same parameter types as PostCallPayload, so the compiler cannot catch a text address
// passed as a payload.
[[gnu::weak]] bool PostCallPayloadText(uint32_t record, uint32_t flag_record, uint32_t text, uint32_t word_a, uint32_t word_b, uint32_t word_c, uint32_t kind) { std::abort(); }
[[gnu::weak]] void BindCallToConnection(uint32_t record, uint32_t connection, uint32_t protocol) { std::abort(); }

}  // namespace tavo::online::connections
