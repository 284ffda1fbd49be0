// The manager's members as the packet topics (packet_dispatch.cpp, manager_update.cpp) reach them.
#pragma once

#include <cstddef>
#include <cstdint>

#include <vdk/guest/guest.h>

#include "online/connection_manager/connection_manager_socket_records.h"

namespace tavo::online::connection_manager::packet_members {

inline ConnectionManager& Manager(uint32_t manager) {
  return vdk::guest::At<ConnectionManager>(manager);
}
// The guest address of a member at `offset` in `object`.
inline uint32_t Member(uint32_t object, size_t offset) {
  return object + static_cast<uint32_t>(offset);
}
// The first of the manager's thirteen traffic meters (its network host part's).
inline uint32_t MetersOf(uint32_t manager) {
  return Member(manager,
                offsetof(ConnectionManager, base) + offsetof(connections::NetworkHost, traffic));
}

}  // namespace tavo::online::connection_manager::packet_members
