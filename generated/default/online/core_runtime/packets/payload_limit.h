// The payload a connection's datagram can carry (packets_records.h).
#pragma once

#include <cstdint>

namespace tavo::online::core_runtime {

// The datagram size limit of the connection's transport settings, less the per-datagram header
// (31 bytes with the platform-protocol setting on, 29 with it off) when the connection counts it.
// `fields` is the connection's PayloadLimitFields. A limit below the header gives 0.
uint32_t MaxPayloadSize(uint32_t fields);

}  // namespace tavo::online::core_runtime
