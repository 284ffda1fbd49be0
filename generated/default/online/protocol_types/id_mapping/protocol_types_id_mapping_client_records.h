// The id-mapping client's records: the client object, its connect task and its idle waiter.
// Layouts are ours (no other layer reads them): the session client's base part the client
// carries is reduced to what the client's own operations use.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/core_runtime/async/async_records.h"
#include "online/foundation/machines/machines_records.h"

namespace tavo::online::protocol_types {

// IdMappingClient (also IdQuerySession): class, the session record its calls go out on (the
// connection the server session's login gave; the client counts as connected while it is set),
// the instance's 16-bit setting, the server session object it logs in and out through, the
// current operation of its session part (the connect task while it runs), the connect task and
// the idle waiter (one reference each), the protocol target and the proxy (owned).
struct IdMappingClientRecord {
  vdk::be_u32 table;
  vdk::be_u32 session_link;
  vdk::be_u16 short_setting;
  vdk::Pad<2> pad;
  vdk::be_u32 server_session;
  vdk::be_u32 current_operation;
  vdk::be_u32 connect_task;
  vdk::be_u32 idle_waiter;
  vdk::be_u32 protocol_target;
  vdk::be_u32 id_proxy;
  vdk::Pad<4> pad2;
};
VDK_RECORD_SIZE(IdMappingClientRecord, 40);
VDK_RECORD_OFFSET(IdMappingClientRecord, session_link, 4);
VDK_RECORD_OFFSET(IdMappingClientRecord, server_session, 12);
VDK_RECORD_OFFSET(IdMappingClientRecord, connect_task, 20);
VDK_RECORD_OFFSET(IdMappingClientRecord, protocol_target, 28);
VDK_RECORD_OFFSET(IdMappingClientRecord, id_proxy, 32);

// IdServerConnectTask (also SessionStartOperation): a timed operation whose armed step is the
// first word of its callback record; the client, the id of the caller's call it ends, the
// lookup id, the port, the host name (or dotted address), the counted lookup result, the call
// its lookup and then its login run on, the owned IdNameValue of the caller's id and name, and the session record its login gives.
struct IdServerConnectTaskRecord {
  core_runtime::TimedOperationRecord timed;
  vdk::be_u32 client;
  vdk::be_u32 call_id;
  vdk::be_u32 lookup_id;
  vdk::be_u16 port;
  vdk::Pad<2> pad;
  vdk::be_u32 host_name;
  vdk::be_u32 lookup_result;
  foundation::CallContextRecord lookup_call;
  vdk::be_u32 id_record;
  vdk::be_u32 session_record;
};
VDK_RECORD_SIZE(IdServerConnectTaskRecord, 192);
VDK_RECORD_OFFSET(IdServerConnectTaskRecord, client, 88);
VDK_RECORD_OFFSET(IdServerConnectTaskRecord, host_name, 104);
VDK_RECORD_OFFSET(IdServerConnectTaskRecord, lookup_call, 112);
VDK_RECORD_OFFSET(IdServerConnectTaskRecord, id_record, 184);

// IdClientWaiter (also SessionDrainWaiter): a timed operation (owner word 2, its word 4096), the
// client it watches and the id of the call it ends.
struct IdClientWaiterRecord {
  core_runtime::TimedOperationRecord timed;
  vdk::be_u32 client;
  vdk::be_u32 call_id;
};
VDK_RECORD_SIZE(IdClientWaiterRecord, 96);
VDK_RECORD_OFFSET(IdClientWaiterRecord, client, 88);

// Where both operations keep their client (0 once the client has gone).
inline constexpr uint32_t kIdMappingOperationClientOffset = 88;

}  // namespace tavo::online::protocol_types
