/*
 * Supplies weak fallbacks for the operations done under the master lock. The definitions in
 * master_lock/master_lock_operations.cpp replace them at link time when both are linked; otherwise
 * the first call aborts the process, so an absent operation cannot pass for one that returned
 * false or 0. Names and parameter types must match those definitions exactly, since a mismatch
 * leaves the fallback in place. SetGroupHandlerFactory has no fallback among them.
 */
#include "online/serialisation/master_lock_operations.h"

#include <cstdlib>

namespace tavo::online::serialisation {

[[gnu::weak]] void ObjectRegistryAddObserver(uint32_t registry, uint32_t observer) { std::abort(); }
[[gnu::weak]] bool DetachGroupMembers(uint32_t group) { std::abort(); }
[[gnu::weak]] void ClearManagerOption(uint32_t object) { std::abort(); }
[[gnu::weak]] void ArmTimedValue(uint32_t record, uint32_t value) { std::abort(); }
[[gnu::weak]] void CompleteHeldJob(uint32_t unused_a, uint32_t unused_b, uint32_t unused_c, uint32_t job_holder) { std::abort(); }
[[gnu::weak]] bool AddGroupMember(uint32_t group, uint32_t member) { std::abort(); }
[[gnu::weak]] bool RemoveGroupMember(uint32_t group, uint32_t member) { std::abort(); }
[[gnu::weak]] uint32_t FirstGroupMember(uint32_t group) { std::abort(); }
[[gnu::weak]] bool OfferToGroup(uint32_t group, uint32_t list) { std::abort(); }
[[gnu::weak]] bool AddGroupWatcher(uint32_t group, uint32_t object) { std::abort(); }
[[gnu::weak]] bool RemoveGroupWatcher(uint32_t group, uint32_t object) { std::abort(); }
[[gnu::weak]] void MarkCallPending(uint32_t record) { std::abort(); }
[[gnu::weak]] bool IsCallJobSettled(uint32_t job) { std::abort(); }
[[gnu::weak]] void CompleteWaitingJob(uint32_t unused, uint32_t result, uint32_t job_holder) { std::abort(); }
[[gnu::weak]] void ClearJobLink(uint32_t owner) { std::abort(); }
[[gnu::weak]] void AppendIdsToGlobalList(uint32_t list) { std::abort(); }
// Aborts instead of returning 0, which AppendIdsToGlobalList would take as a list that could not
// be allocated and quietly skip.
[[gnu::weak]] uint32_t GlobalIdList() { std::abort(); }
[[gnu::weak]] void StampActivityTime(uint32_t object) { std::abort(); }
[[gnu::weak]] bool AddToGuardedSet(uint32_t object, uint32_t item) { std::abort(); }
[[gnu::weak]] bool RemoveFromList(uint32_t list, uint32_t item) { std::abort(); }

}  // namespace tavo::online::serialisation
