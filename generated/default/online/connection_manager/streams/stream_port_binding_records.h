// The probe sender as it lies in guest memory (big-endian fields, 32-bit guest pointers).
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/connections/network_host/connections_host_records.h"

namespace tavo::online::connection_manager {

// The address probe service's sender: a port registration (a port handler) of stream type 5 on
// port 1, then a word (0) and the owning service. Allocated with category 3.
struct ProbeSender {
  connections::PortHandler registration;
  vdk::be_u32 word;
  vdk::be_u32 service;
};
VDK_RECORD_SIZE(ProbeSender, 24);
VDK_RECORD_OFFSET(ProbeSender, word, 16);
VDK_RECORD_OFFSET(ProbeSender, service, 20);

inline constexpr uint32_t kProbeSenderStreamType = 5;
inline constexpr uint8_t kProbeSenderPort = 1;

}  // namespace tavo::online::connection_manager
