// Stand-ins for other shares' functions until their code is in (pending_e.h).
#include "online/serialisation/pending_e.h"

#include <cstdlib>

namespace tavo::online::serialisation {

[[gnu::weak]] std::array<uint8_t, 5> DefaultKeyValue() {
  std::abort();
}

}  // namespace tavo::online::serialisation
