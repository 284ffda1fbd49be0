#include "online/serialisation/pending_b.h"

#include <cstdlib>

namespace tavo::online::serialisation {

[[gnu::weak]] void ConstructTransferRegistry(uint32_t) { std::abort(); }
[[gnu::weak]] void DestroyTransferRegistry(uint32_t) { std::abort(); }
[[gnu::weak]] uint32_t FindTransferParameter(uint32_t, uint32_t) { std::abort(); }

}  // namespace tavo::online::serialisation
