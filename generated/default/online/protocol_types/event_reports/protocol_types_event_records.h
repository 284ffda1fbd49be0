// The records of the event-reporting service (protocol 36) as they lie in guest memory: the
// reported event, the event waiting in a client's queue, the user record the registration
// exchanges, the console's local address record, and the client object that reaches the service
// (a protocol extension holding the service's proxy). The lists of strings and of queued events
// are the framework's linked lists (strings::LinkedList: a head node and the count; nodes {next,
// prev, element}, category 7): a string list's element is a FrameworkString word, an event list's
// a whole QueuedEventRecord held by value.
//
// Also named (one class each): ReportedEventRecord = EventRecord = EntryRecord (the struct is named
// apart from the state machines' and the script parser's records of those names); QueuedEventRecord = QueuedEntry (its
// `tag` = timeoutMs); UserRecord = IdentityRecord (address = number, userIdText .. infoText2 =
// text1 .. text4); LocalAddressRecord = LocalIdentity; StringList = KeyList; EventRecordList =
// EntryList; EventReportProxy = EntryServiceEndpoint (the service protocol client's 60 bytes,
// client_proxies_endpoint_records.h); EventReportClient = EntryServiceBinding.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/client_proxies/client_proxies_endpoint_records.h"
#include "online/strings/text/strings_text_records.h"

namespace tavo::online::protocol_types {

// One reported event. `kind` is the registration number of the event's user (the client stamps
// it when it batches the event), `time` the milliseconds from the client session's start to the
// event's queueing.
struct ReportedEventRecord {
  vdk::be_u32 table;
  vdk::be_u32 kind;
  strings::FrameworkString name;
  strings::FrameworkString value;
  vdk::be_u32 time;
  strings::FrameworkString extra;
};
VDK_RECORD_SIZE(ReportedEventRecord, 24);
VDK_RECORD_OFFSET(ReportedEventRecord, kind, 4);
VDK_RECORD_OFFSET(ReportedEventRecord, name, 8);
VDK_RECORD_OFFSET(ReportedEventRecord, value, 12);
VDK_RECORD_OFFSET(ReportedEventRecord, time, 16);
VDK_RECORD_OFFSET(ReportedEventRecord, extra, 20);

// An event in a client's queue: the call waiting for its delivery (0: none) and the key of its
// user's session entry (-1: the default user). Neither goes on the wire.
struct QueuedEventRecord {
  ReportedEventRecord event;
  vdk::be_u32 call_id;
  vdk::be_u32 tag;
};
VDK_RECORD_SIZE(QueuedEventRecord, 32);
VDK_RECORD_OFFSET(QueuedEventRecord, call_id, 24);
VDK_RECORD_OFFSET(QueuedEventRecord, tag, 28);

// A console user as the registration sends it and the service answers it.
struct UserRecord {
  vdk::be_u32 table;
  vdk::be_u32 address;
  strings::FrameworkString user_id_text;
  strings::FrameworkString machine_id_text;
  strings::FrameworkString info_text1;
  strings::FrameworkString info_text2;
};
VDK_RECORD_SIZE(UserRecord, 24);
VDK_RECORD_OFFSET(UserRecord, address, 4);
VDK_RECORD_OFFSET(UserRecord, user_id_text, 8);
VDK_RECORD_OFFSET(UserRecord, machine_id_text, 12);
VDK_RECORD_OFFSET(UserRecord, info_text1, 16);
VDK_RECORD_OFFSET(UserRecord, info_text2, 20);

// The console's own network identity: its IPv4 address and its machine id's text.
struct LocalAddressRecord {
  vdk::be_u32 table;
  vdk::be_u32 address;
  strings::FrameworkString machine_id_text;
};
VDK_RECORD_SIZE(LocalAddressRecord, 12);
VDK_RECORD_OFFSET(LocalAddressRecord, address, 4);
VDK_RECORD_OFFSET(LocalAddressRecord, machine_id_text, 8);

// The protocol-extension base of a service's client object: its class, its kind number, the
// session record it is attached to (0: none) and whether it is attached. Building it takes a
// reference on the instance's protocol registry (made when missing), destroying it gives the
// reference back.
struct ProtocolExtensionRecord {
  vdk::be_u32 table;
  vdk::be_u32 kind;
  vdk::be_u32 attachment;
  vdk::be_u8 attached;
  uint8_t pad[3];
};
VDK_RECORD_SIZE(ProtocolExtensionRecord, 16);
VDK_RECORD_OFFSET(ProtocolExtensionRecord, kind, 4);
VDK_RECORD_OFFSET(ProtocolExtensionRecord, attachment, 8);
VDK_RECORD_OFFSET(ProtocolExtensionRecord, attached, 12);

// The client object of the event-reporting service: the extension base (kind 22), then the proxy
// of protocol 36 the calls go out through.
struct EventReportClientRecord {
  ProtocolExtensionRecord base;
  client_proxies::ServiceProtocolClientRecord proxy;
};
VDK_RECORD_SIZE(EventReportClientRecord, 76);
VDK_RECORD_OFFSET(EventReportClientRecord, proxy, 16);

}  // namespace tavo::online::protocol_types
