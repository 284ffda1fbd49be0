// The address probe service's members the control datagrams read: its secure-address transport
// and its announcement table.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/guest.h>

namespace tavo::online::connection_manager {

// The members' places in the service's record.
inline constexpr uint32_t kProbeServiceTransportOffset = 64;
inline constexpr uint32_t kProbeServiceAnnouncementTableOffset = 80;

inline uint32_t ProbeServiceTransport(uint32_t service) {
  return vdk::guest::At<vdk::be_u32>(service + kProbeServiceTransportOffset);
}
inline uint32_t ProbeServiceAnnouncementTable(uint32_t service) {
  return service + kProbeServiceAnnouncementTableOffset;
}

}  // namespace tavo::online::connection_manager
