// Records of the call-state and lock operations as they lie in guest memory: the framework's
// scoped lock guard and the scope of one incoming call.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

namespace tavo::online::call_handlers {

// FrameworkScopedLock as a guest record (on a caller's stack): whether it holds its lock, and the
// lock (a CriticalSectionHolder's address, not owned).
struct ScopedLockGuardRecord {
  vdk::be_u8 held;
  vdk::Pad<3> pad;
  vdk::be_u32 lock;
};
VDK_RECORD_SIZE(ScopedLockGuardRecord, 8);
VDK_RECORD_OFFSET(ScopedLockGuardRecord, lock, 4);

// IncomingCallScope: the host's call registry (an ObjectRegistryRecord, the host's +8) and the
// IncomingCallRecord it makes current; neither owned.
struct IncomingCallScopeRecord {
  vdk::be_u32 registry;
  vdk::be_u32 record;
};
VDK_RECORD_SIZE(IncomingCallScopeRecord, 8);
VDK_RECORD_OFFSET(IncomingCallScopeRecord, record, 4);

}  // namespace tavo::online::call_handlers
