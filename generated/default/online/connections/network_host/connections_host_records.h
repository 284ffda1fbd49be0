// Records of the network host: the base part the connection manager embeds at its start (its
// settings, traffic meters, two blocks of simulated link conditions, the port-handler registry,
// the attached-item list), the port handler registered there under ((class << 4) | handler) and
// the holder that registers an embedded handler only while it is enabled.
#pragma once

#include <cstddef>
#include <cstdint>

#include <vdk/guest/be.h>

#include "online/serialisation/links/serialisation_links_records.h"
#include "online/shared_objects/meters/shared_objects_meter_records.h"
#include "online/strings/strings_container_records.h"

namespace tavo::online::connections {

struct NetworkHost {
  vdk::be_u32 table;
  vdk::be_u32 setting_word;  // the maximum datagram size (1000): each receive buffer's capacity
  vdk::be_u8 flag;
  vdk::Pad<3> pad0;
  vdk::Pad<4> pad1;
  shared_objects::ConnectionMeterSet traffic;
  serialisation::LinkConditionsRecord conditions_a;  // the socket's first queue pair
  serialisation::LinkConditionsRecord conditions_b;  // the socket's second queue pair
  strings::Vector registry;                          // the stream port table (ByteIdEntry)
  vdk::be_u32 self;
  vdk::be_u32 host_word;
  vdk::be_u16 short_value;
  vdk::Pad<2> pad2;
  strings::LinkedList attached;  // item pointers, not owned
};
VDK_RECORD_SIZE(NetworkHost, 1560);
VDK_RECORD_OFFSET(NetworkHost, traffic, 16);
VDK_RECORD_OFFSET(NetworkHost, registry, 1528);
VDK_RECORD_OFFSET(NetworkHost, attached, 1552);
// The link layer reads the host through its own view of the leading fields.
static_assert(offsetof(NetworkHost, traffic) ==
              offsetof(serialisation::NetworkHostLinkFields, traffic));
static_assert(offsetof(NetworkHost, conditions_a) ==
              offsetof(serialisation::NetworkHostLinkFields, conditions_a));
static_assert(offsetof(NetworkHost, conditions_b) ==
              offsetof(serialisation::NetworkHostLinkFields, conditions_b));

inline constexpr uint32_t kHostSettingWord = 1000;
inline constexpr uint32_t kHostRegistryReserve = 16;
// The link conditions' loss probability as constructed: no loss.
inline constexpr float kHostLossProbability = 0.0f;

// A port handler: its class number (the port key's high nibble; the stream port table reads it
// as the stream type at +4), its host and its handler number (the low nibble).
struct PortHandler {
  vdk::be_u32 table;
  vdk::be_u32 class_number;
  vdk::be_u32 host;
  vdk::be_u8 handler_number;
  vdk::Pad<3> pad0;
};
VDK_RECORD_SIZE(PortHandler, 16);
VDK_RECORD_OFFSET(PortHandler, class_number, 4);
inline constexpr uint8_t kPortHandlerNumber = 1;

// An object that embeds a handler and registers it in its host only while enabled.
struct PortHandlerHolder {
  PortHandler handler;
  vdk::be_u32 host;
  vdk::be_u8 enabled;
  vdk::be_u8 registered;
  vdk::Pad<2> pad0;
};
VDK_RECORD_SIZE(PortHandlerHolder, 24);
VDK_RECORD_OFFSET(PortHandlerHolder, host, 16);

}  // namespace tavo::online::connections
