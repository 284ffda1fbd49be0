/*
 * Supplies weak fallbacks that abort the process unless ordinary definitions replace them at link
 * time.
 */
#include "online/serialisation/loop_pacing.h"

#include <cstdlib>

namespace tavo::online::serialisation {

[[gnu::weak]] void PaceIteration(uint32_t) { std::abort(); }
[[gnu::weak]] void RunBoundMemberJob(uint32_t) { std::abort(); }

}  // namespace tavo::online::serialisation
