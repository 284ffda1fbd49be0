/*
 * Weak definitions of the job's functions that abort the process when called; a strong definition
 * of the same name takes precedence at link time.
 */
#include "online/serialisation/call_payload_job.h"

#include <cstdlib>

namespace tavo::online::serialisation {

[[gnu::weak]] uint32_t CallPayloadJobTable() { std::abort(); }
[[gnu::weak]] uint32_t CallPayloadJobDelete(uint32_t, uint32_t) { std::abort(); }
[[gnu::weak]] uint32_t CallPayloadJobInit(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                                          uint32_t, uint32_t) {
  std::abort();
}

}  // namespace tavo::online::serialisation
