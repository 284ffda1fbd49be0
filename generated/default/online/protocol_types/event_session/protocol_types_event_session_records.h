// Records of the event session (the client of the event-report service, protocol 36): the
// session object, its per-user entries, its local address record, its periodic job, and the
// server-session object with its lookup result. Big-endian guest records, 32-bit guest pointers.
//
// Also named: the session is the entry client (`EntryClient`), its entries' table the client's
// further ordered map, the session's job the client's tick job. The local address record is
// protocol_types_event_records.h's.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/core_runtime/async/async_records.h"
#include "online/foundation/results/results_records.h"
#include "online/protocol_types/event_reports/protocol_types_event_records.h"
#include "online/strings/strings_container_records.h"
#include "online/strings/text/strings_text_records.h"

namespace tavo::online::protocol_types {

// The session's framework lock object: a critical section word, a flag byte, a tag, two words.
struct SessionLockRecord {
  vdk::be_u32 section;
  vdk::be_u8 flag;
  vdk::Pad<3> pad;
  vdk::be_u32 tag;
  vdk::be_u32 words[2];
};
VDK_RECORD_SIZE(SessionLockRecord, 20);

// The event session, its fields in declaration order. `offered_names` holds the string list the
// accepted-names request fills (its record lives at this place, at most 16 bytes).
struct EventSessionRecord {
  vdk::be_u32 table;
  strings::FrameworkString login_name;
  vdk::be_u32 login_text;  // framework array (FrameworkNewArray) or 0; wiped before it is freed
  vdk::be_u32 state;
  vdk::be_u32 previous_state;
  strings::FrameworkString server_address_text;
  vdk::be_u64 created_at;
  vdk::be_u32 server_host_name;  // framework array or 0
  vdk::be_u32 server_lookup_id;
  vdk::be_u32 server_lookup;  // counted reference to the lookup result
  vdk::be_u16 server_port;
  vdk::Pad<2> pad0;
  vdk::be_u32 server_session;     // owned
  vdk::be_u32 login_call;         // owned ClientCall
  vdk::be_u32 server_connection;  // the login's session record
  vdk::be_u32 job;                // the session's own reference to its job
  vdk::be_u32 service_client;     // owned EventReportClient
  strings::OrderedTree entries;   // s32 key -> EventSessionEntry pointer
  SessionLockRecord lock;
  strings::LinkedList pending_events;  // QueuedEventRecord pointers, oldest first
  strings::OrderedTree accepted_names;  // FrameworkString set, StringLess order
  vdk::be_u32 offered_names[4];
  strings::LinkedList send_batch;  // QueuedEventRecord pointers
  vdk::be_u32 send_call;           // owned ClientCall
  LocalAddressRecord local_address;
  foundation::FrameworkResult last_result;
  vdk::be_u8 paused;
  vdk::be_u8 closed;
  vdk::be_u8 max_pending_events;
  vdk::be_u8 max_name_length;
  vdk::be_u16 max_value_length;
  vdk::be_u16 max_batch_size;
  vdk::be_u16 min_batch_size;
  vdk::Pad<2> pad1;
  vdk::be_u32 active_interval;
  vdk::be_u32 retry_interval;
};
VDK_RECORD_SIZE(EventSessionRecord, 184);
VDK_RECORD_OFFSET(EventSessionRecord, state, 12);
VDK_RECORD_OFFSET(EventSessionRecord, created_at, 24);
VDK_RECORD_OFFSET(EventSessionRecord, entries, 68);
VDK_RECORD_OFFSET(EventSessionRecord, lock, 76);
VDK_RECORD_OFFSET(EventSessionRecord, pending_events, 96);
VDK_RECORD_OFFSET(EventSessionRecord, offered_names, 112);
VDK_RECORD_OFFSET(EventSessionRecord, local_address, 140);
VDK_RECORD_OFFSET(EventSessionRecord, last_result, 152);
VDK_RECORD_OFFSET(EventSessionRecord, paused, 164);
VDK_RECORD_OFFSET(EventSessionRecord, active_interval, 176);

// The session's update states.
enum class EventSessionState : uint32_t {
  kNotStarted = 0,
  kAwaitSignInAndServer = 1,
  kAwaitServerLookup = 2,
  kAwaitServerLogin = 3,
  kCheckLocalAddress = 4,
  kConnectClient = 5,
  kAwaitAcceptedNames = 6,
  kRunning = 7,
  kReset = 8,
  kRestart = 9,
};

// One console user's entry (no class).
struct EventSessionEntryRecord {
  vdk::be_u32 state;
  vdk::be_u32 key;
  vdk::be_u32 service_client;  // not owned
  vdk::be_u32 user_number;
  vdk::be_u32 user_record;    // owned UserRecord
  vdk::be_u32 register_call;  // owned ClientCall
  vdk::be_u64 created_at;
};
VDK_RECORD_SIZE(EventSessionEntryRecord, 32);
VDK_RECORD_OFFSET(EventSessionEntryRecord, user_number, 12);

enum class SessionEntryState : uint32_t {
  kNew = 0,
  kRegistrationToStart = 1,
  kRegistering = 2,
  kRegistered = 3,
  kRegistrationFailed = 4,
  kRefused = 5,
};

// The element of the entries' tree: the key and the entry.
struct SessionEntrySlot {
  vdk::be_u32 key;
  vdk::be_u32 entry;
};
VDK_RECORD_SIZE(SessionEntrySlot, 8);

// The session's periodic job: the periodic operation with a parameter word, the parameter the
// session (kind 2), its period the job interval.
using EventSessionJobRecord = core_runtime::PeriodicParamOperationRecord;

// The server-session object (the black box the session finds, logs in to and leaves the server
// through): its class, the 16-bit value the start gives it, and two words its class keeps.
struct ServerSessionRecord {
  vdk::be_u32 table;
  vdk::be_u16 short_value;
  vdk::Pad<2> pad;
  vdk::be_u32 words[2];
};
VDK_RECORD_SIZE(ServerSessionRecord, 16);

// A server lookup's result: a small counted object (class, count, then the IPv4 address, most
// significant byte first as a number).
struct ServerLookupResultRecord {
  vdk::be_u32 table;
  vdk::be_u32 count;
  vdk::be_u32 address;
};
VDK_RECORD_SIZE(ServerLookupResultRecord, 12);

}  // namespace tavo::online::protocol_types
