/*
 * Gives SharedRecordHolderInit a weak body that ends the process; a strong definition linked in
 * takes precedence.
 */
#include "online/serialisation/pending_b.h"

#include <cstdlib>

namespace tavo::online::serialisation {

[[gnu::weak]] uint32_t SharedRecordHolderInit(uint32_t) { std::abort(); }

}  // namespace tavo::online::serialisation
