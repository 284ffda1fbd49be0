// Stand-ins for the message stream's operations the call message uses until they are written.
#include <cstdlib>

#include "online/serialisation/pending_d.h"

namespace tavo::online::serialisation {

[[gnu::weak]] void WriteMessageLength(uint32_t) { std::abort(); }

}  // namespace tavo::online::serialisation
