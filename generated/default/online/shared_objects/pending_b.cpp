/*
 * Defines a weak ByteVectorDelete that aborts the process unless a strong definition is linked.
 */
#include "online/shared_objects/pending_b.h"

#include <cstdlib>

namespace tavo::online::shared_objects {

[[gnu::weak]] uint32_t ByteVectorDelete(uint32_t, uint32_t) { std::abort(); }

}  // namespace tavo::online::shared_objects
