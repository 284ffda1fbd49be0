// The transport's sorted lookup tables: the stream port table (also the composite-id registry of
// packet channels) and the short-keyed table of connections. Both are the collections layer's id
// tables (collections/id_tables.h: vectors of 8-byte entries ascending by an 8-bit or 16-bit key,
// each key once). A port key is ((stream type << 4) | port) & 0xFF: a stream type (a channel's
// packet kind) in the high nibble, a port (a channel's handler number) from 1 to 15 in the low
// one; port 0 is never stored. Every operation here holds the master lock for its run.
#pragma once

#include <cstdint>

namespace tavo::online::connections {

// The stream interface's slots: the receive entry, then the per-pass tick.
inline constexpr uint32_t kHandleStreamPacketSlot = 1;
inline constexpr uint32_t kTickStreamSlot = 2;

// The port key of a type (kind) and port (handler number), cut to 8 bits.
constexpr uint8_t PortKeyOf(uint32_t type, uint32_t port) {
  return static_cast<uint8_t>((type << 4) | port);
}

// The number of entries. Also `CountCompositeIdHandlers`.
uint32_t CountStreamPorts(uint32_t table);
// The stream registered under the key, or 0. Also `FindCompositeIdHandler`.
uint32_t FindStreamByPort(uint32_t table, uint8_t key);
// Registers `stream` under its type (its word at +4) and `port`, or under the first free port
// from 15 down to 1 when `port` is 0; the port used goes to the byte at `port_out` (when not 0).
// False, nothing inserted and `port_out` untouched, when the port is taken, none of the fifteen
// is free or `port` is above 15. Also `AddCompositeIdHandler`.
bool RegisterStreamPort(uint32_t table, uint32_t stream, uint8_t port, uint32_t port_out);
// Removes the entry of the key ((kind << 4) | handler, cut to 8 bits), later entries one place
// forward. True when an entry went. Also `RemoveStreamPort`.
bool RemoveByCompositeByteId(uint32_t table, uint32_t kind, uint32_t handler);
// Empties the table entry by entry, first first (each removal under the master lock), then gives
// its storage back and clears its three words; the streams themselves are not touched. Stops at
// the first removal that fails (a damaged table) and after 256 removals, the most keys a table
// holds. Also the emptying of the host's composite-id registry.
void ClearStreamPortTable(uint32_t table);
// Calls TickStream on every registered stream, first to last, the table's end read again after
// every call (a tick may register or remove streams); at most as many calls as the table could
// hold entries.
void TickStreams(uint32_t table);

// The short-keyed table's count and the value of a 16-bit id (0 when absent). Also
// `CountShortKeyEntries` and `FindByShortId` of the manager's table.
uint32_t CountShortKeyEntries(uint32_t table);
uint32_t FindByShortId(uint32_t table, uint16_t id);

}  // namespace tavo::online::connections
