// The record of an incoming call (IncomingCallRecord): its class, and the scope it is under
// dispatch for. The host's call registry keeps the records of the calls being served, the last
// being the current one; scopes nest strictly, so a handler that calls another local endpoint
// pushes a second record above its own.
#pragma once

#include <cstdint>

#include <vdk/guest/frame.h>

#include "online/call_handlers/calls/call_handlers_call_state_records.h"

namespace tavo::online::client_proxies {

// The record's class (slot 0 its deleting destructor).
uint32_t IncomingCallRecordTable();
// Builds a record in `record` (32 bytes): its class, generation 0, no deferred reply, both words
// 0, outcome the default failure {0x80010001}. Returns the record.
uint32_t ConstructIncomingCallRecord(uint32_t record);
// Slot 0: with bit 0 of flags the block goes back. Returns the record.
uint32_t DeleteIncomingCallRecord(uint32_t record, uint32_t flags);

// The scope of one record on the call registry of `host` (a ProtocolHost) for the lifetime of the
// object: call_handlers::EnterIncomingCallScope (also EnterCallScope) at construction and
// LeaveIncomingCallScope at destruction, the scope record on the guest stack.
class IncomingCallScope {
 public:
  IncomingCallScope(uint32_t host, uint32_t record);
  ~IncomingCallScope();
  IncomingCallScope(const IncomingCallScope&) = delete;
  IncomingCallScope& operator=(const IncomingCallScope&) = delete;

 private:
  vdk::guest::StackLocal<call_handlers::IncomingCallScopeRecord> scope_;
};

}  // namespace tavo::online::client_proxies
