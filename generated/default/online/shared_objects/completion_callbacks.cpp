/*
 * Gives the completion-callback and delegate functions weak definitions that end the process
 * through std::abort, so a strong definition linked into the program takes the place of its
 * fallback, and a call that reaches a fallback stops at once instead of going on with a made-up
 * result.
 */
#include "online/shared_objects/completion_callbacks.h"

#include <cstdlib>

namespace tavo::online::shared_objects {

[[gnu::weak]] void CompletionObjectAlways(uint32_t, uint32_t) { std::abort(); }
[[gnu::weak]] void CompletionObjectIfSucceeded(uint32_t, uint32_t) { std::abort(); }
[[gnu::weak]] void AddCompletionCallback(uint32_t, uint32_t, uint32_t, bool) { std::abort(); }
[[gnu::weak]] void AddCompletionObject(uint32_t, uint32_t, bool, bool) { std::abort(); }
// No return value is needed, as std::abort does not return.
[[gnu::weak]] uint32_t DelegateTable() { std::abort(); }
[[gnu::weak]] uint32_t DelegateDelete(uint32_t, uint32_t) { std::abort(); }
[[gnu::weak]] void DelegateInvoke(uint32_t, uint32_t) { std::abort(); }
[[gnu::weak]] void CompleteOperationFromRecord(uint32_t, uint32_t) { std::abort(); }
[[gnu::weak]] uint32_t CreateDelegate(uint32_t, uint32_t) { std::abort(); }
[[gnu::weak]] void AddCompletionMethod(uint32_t, uint32_t, uint32_t) { std::abort(); }
[[gnu::weak]] void RunCompletionCallbacks(uint32_t) { std::abort(); }
[[gnu::weak]] void ClearCompletionCallbacks(uint32_t, bool) { std::abort(); }

}  // namespace tavo::online::shared_objects
