// The record of a connection's call user: the object that carries remote calls over one transport
// connection (connection_call_user.h). Its layout is this layer's own.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/serialisation/messages/serialisation_messages_records.h"

namespace tavo::online::call_handlers {

// A call user (48 bytes, category 3). It is the connection's listener (the connection's +84 names
// it; its class has the listener's slots) and, by its embedded message handler at +16 (a class
// word of its own whose slot 1 takes a whole message), the receiver of the connection's reassembled
// messages. A listening user, the listener of a stream, has no connection: each connection it
// accepts gets a user of its own for the same host.
//  - host: the protocol host the messages are routed to (not owned);
//  - connection: the transport connection carried (not owned), 0 for a listening user;
//  - fields: the connection's reassembly state, its message handler the embedded one.
struct ConnectionCallUserRecord {
  vdk::be_u32 table;
  vdk::be_u32 host;
  vdk::be_u32 connection;
  vdk::be_u32 reserved;
  vdk::be_u32 handler_table;
  vdk::Pad<4> pad;
  serialisation::ConnectionMessageFields fields;
};
VDK_RECORD_SIZE(ConnectionCallUserRecord, 48);
VDK_RECORD_OFFSET(ConnectionCallUserRecord, host, 4);
VDK_RECORD_OFFSET(ConnectionCallUserRecord, connection, 8);
VDK_RECORD_OFFSET(ConnectionCallUserRecord, handler_table, 16);
VDK_RECORD_OFFSET(ConnectionCallUserRecord, fields, 24);

inline constexpr uint32_t kCallUserHandlerOffset = 16;
inline constexpr uint32_t kCallUserFieldsOffset = 24;

}  // namespace tavo::online::call_handlers
