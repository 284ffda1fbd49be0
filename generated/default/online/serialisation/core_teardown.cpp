/*
 * Supplies weak fallback definitions that abort the process when called. A strong definition of
 * the same function linked into the program takes the place of its fallback, so the signatures
 * here must match the header's declarations exactly for the replacement to happen.
 */
#include "online/serialisation/core_teardown.h"

#include <cstdlib>

namespace tavo::online::serialisation {

[[gnu::weak]] void FrameworkCoreDestroy(uint32_t) { std::abort(); }
[[gnu::weak]] bool WaitForSchedulerWork(uint32_t, uint32_t) { std::abort(); }
[[gnu::weak]] void LockedListWaitUntilEmpty(uint32_t) { std::abort(); }
[[gnu::weak]] bool EventObjectWaitAlias(uint32_t, uint32_t, uint32_t) { std::abort(); }
[[gnu::weak]] uint32_t StringPairObjectDeletingDestroy(uint32_t, uint32_t) { std::abort(); }
[[gnu::weak]] uint32_t StringObjectDeletingDestroy(uint32_t, uint32_t) { std::abort(); }
[[gnu::weak]] void TrackedObjectListExitDestroy(uint32_t) { std::abort(); }
[[gnu::weak]] void StartupObjectRelease() { std::abort(); }
[[gnu::weak]] uint32_t BitStreamDumpText(uint32_t, uint32_t) { std::abort(); }

}  // namespace tavo::online::serialisation
