// The method run of the sealing, digest-derivation and byte-source topics (52's cipher-and-state-
// machines run): entry 0 the sealed ticket's deleting destructor (sealed_ticket.h), 1 to 8 the
// rounds policy's operations (rounds_policy.h), 9 to 12 the default byte-source provider's slots
// 1 to 4 (byte_source_provider.h); 48 to 63 are left to tests.
#pragma once

#include <vdk/guest/entry.h>

#include "online/online_methods.h"

namespace tavo::online::client_proxies {

inline constexpr vdk::own::Block kSealingMethods =
    MethodRun(52, MethodGroup::kCipherAndStateMachines);

}  // namespace tavo::online::client_proxies
