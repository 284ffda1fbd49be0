// The stream port table (the composite-id registry) and the short-keyed table of connections.
#include "online/connections/stream_tables/stream_ports.h"

#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>
#include <vdk/guest/frame.h>

#include "online/collections/collections_id_table_records.h"
#include "online/collections/id_tables.h"
#include "online/connections/stream_tables/connections_window_records.h"
#include "online/connections/core/framework_core.h"
#include "online/containers/container_allocator.h"
#include "online/strings/strings_container_records.h"

namespace tavo::online::connections {
namespace {

using vdk::guest::At;

inline constexpr vdk::guest::Method<kTickStreamSlot, void(uint32_t)> kTickStream;

// Distinct 8-bit keys: the most entries a sound table holds, and the bound of a tick pass.
inline constexpr uint32_t kMostPortKeys = 256;

// Gives the number of entries between the table's first and last words. It takes no lock of its
// own, so its callers hold the master lock while the two words are read.
uint32_t EntryCount(uint32_t table) {
  const strings::Vector& record = At<strings::Vector>(table);
  return strings::VectorElementCount(record.first, record.last, collections::kIdEntrySize);
}

// The object of the entry the find answered, or 0 at the table's end.
uint32_t ObjectAt(uint32_t table, uint32_t entry) {
  if (entry == At<strings::Vector>(table).last) return 0;
  return At<collections::ByteIdEntry>(entry).object;
}

}  // namespace

uint32_t CountStreamPorts(uint32_t table) {
  vdk::guest::Enter<"CountStreamPorts">();
  const MasterLockScope master;
  return EntryCount(table);
}

uint32_t CountShortKeyEntries(uint32_t table) {
  vdk::guest::Enter<"CountShortKeyEntries">();
  // The lock is taken inside CountStreamPorts, so no scope is opened here.
  return CountStreamPorts(table);  // both tables are vectors of 8-byte entries
}

uint32_t FindStreamByPort(uint32_t table, uint8_t key) {
  vdk::guest::Enter<"FindStreamByPort">();
  const MasterLockScope master;
  // The find and the comparison with the table's last word share one lock scope; an entry address
  // means nothing once another thread has moved the entries.
  return ObjectAt(table, collections::ByteIdTableFind(table, key));
}

bool RegisterStreamPort(uint32_t table, uint32_t stream, uint8_t port, uint32_t port_out) {
  vdk::guest::Enter<"RegisterStreamPort">();
  // Held from the search for a free port to the insertion, so no other holder of the lock can take
  // the port in between. FindStreamByPort takes the same lock again, which therefore has to allow
  // nested entry by one thread.
  const MasterLockScope master;
  // The port has only the low nibble of the key. Type 8 with port 16 would give 0x80 | 0x10 =
  // 0x90, which belongs to type 9.
  if (port > 15) return false;
  const uint32_t type = At<StreamHead>(stream).type;
  uint8_t chosen = port;
  if (chosen != 0) {
    if (FindStreamByPort(table, PortKeyOf(type, chosen)) != 0) return false;
  } else {
    // The search stops at the first free port or when the candidate reaches 0, so the unsigned
    // counter never wraps. With keys 0x8F and 0x8E taken, a type 8 stream gets port 13 and key
    // 0x8D.
    for (uint8_t candidate = 15; candidate >= 1 && chosen == 0; --candidate) {
      if (FindStreamByPort(table, PortKeyOf(type, candidate)) == 0) chosen = candidate;
    }
    if (chosen == 0) return false;
  }
  vdk::guest::StackLocal<collections::ByteIdEntry> entry;
  entry->id = PortKeyOf(type, chosen);
  entry->object = stream;
  // An entry whose object is 0 looks free to FindStreamByPort, but its key is still in the table.
  // The insertion then refuses the duplicate, and port_out is written only after it succeeds.
  if (!collections::ByteIdTableInsertUnique(table, entry.address()).second) return false;
  if (port_out != 0) At<vdk::be_u8>(port_out) = chosen;
  return true;
}

bool RemoveByCompositeByteId(uint32_t table, uint32_t kind, uint32_t handler) {
  vdk::guest::Enter<"RemoveByCompositeByteId">();
  const MasterLockScope master;
  return collections::ByteIdTableErase(table, PortKeyOf(kind, handler)) != 0;
}

void ClearStreamPortTable(uint32_t table) {
  vdk::guest::Enter<"ClearStreamPortTable">();
  for (uint32_t round = 0; round < kMostPortKeys && CountStreamPorts(table) != 0; ++round) {
    // Later entries move forward on each removal, so the next one to remove is again at the front.
    // Key 0x8F splits into kind 8 and handler 15, which PortKeyOf joins to 0x8F again.
    const uint8_t key = At<collections::ByteIdEntry>(At<strings::Vector>(table).first).id;
    // A removal that fails (a damaged table) would repeat forever: the rest is let go.
    if (!RemoveByCompositeByteId(table, key >> 4, key & 15)) break;
  }
  containers::ContainerVectorRelease(table);
}

void TickStreams(uint32_t table) {
  vdk::guest::Enter<"TickStreams">();
  const MasterLockScope master;
  for (uint32_t index = 0; index < kMostPortKeys && index < EntryCount(table); ++index) {
    // Worked out from the table's first word on each round, because a tick that registers a stream
    // may move the entries to new storage.
    const uint32_t entry = At<strings::Vector>(table).first + index * collections::kIdEntrySize;
    const uint32_t stream = At<collections::ByteIdEntry>(entry).object;
    if (stream != 0) kTickStream(stream);
  }
}

uint32_t FindByShortId(uint32_t table, uint16_t id) {
  vdk::guest::Enter<"FindByShortId">();
  const MasterLockScope master;
  const uint32_t entry = collections::ShortIdTableFind(table, id);
  // The find answers the table's end for an absent id. That address holds no entry, so it is
  // compared before anything is read through it.
  if (entry == At<strings::Vector>(table).last) return 0;
  return At<collections::ShortIdEntry>(entry).object;
}

}  // namespace tavo::online::connections
