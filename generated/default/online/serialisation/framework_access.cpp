#include "online/serialisation/framework_access.h"

#include <cstdlib>

namespace tavo::online::serialisation {

[[gnu::weak]] uint32_t SharedHttpHolderTable() { std::abort(); }
[[gnu::weak]] uint32_t AcquireSharedHttpState() { std::abort(); }
[[gnu::weak]] void ReleaseSharedHttpState() { std::abort(); }
[[gnu::weak]] uint32_t PeekSharedHttpState() { std::abort(); }
[[gnu::weak]] uint32_t SetSharedHttpParameter(uint32_t holder, uint32_t type_id, uint32_t value, uint32_t arguments) { std::abort(); }
[[gnu::weak]] uint32_t GetRootAuxObject() { std::abort(); }
[[gnu::weak]] bool CanWaitForWorker() { std::abort(); }
[[gnu::weak]] void PumpWithoutWorker() { std::abort(); }

}  // namespace tavo::online::serialisation
