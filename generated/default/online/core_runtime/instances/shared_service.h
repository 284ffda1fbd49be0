// The framework's shared service object: one reference-counted object (RefCounted's count and
// table slots) kept in a process-wide reference. The reference holds no count of its own: every
// holder's reference is counted in the object, and the release that takes the count from 1 to 0
// destroys the object and clears the reference, so the next acquisition makes a new one. The
// acquisition (shared_objects/jobs/shared_service.h) and the release both run under
// FrameworkGlobalLock.
#pragma once

#include <cstdint>

namespace tavo::online::core_runtime {

// The object the process-wide reference holds, 0 for none. A plain read; callers that act on the
// answer hold FrameworkGlobalLock.
uint32_t SharedServiceObject();
// Stores `object` as the process-wide reference. The caller holds FrameworkGlobalLock.
void SetSharedServiceObject(uint32_t object);

// Under FrameworkGlobalLock: reads the object's count, releases one reference through its slot 2
// and clears the process-wide reference when the count was 1 before the release. Nothing happens
// when there is no object.
void ReleaseSharedService();

}  // namespace tavo::online::core_runtime
