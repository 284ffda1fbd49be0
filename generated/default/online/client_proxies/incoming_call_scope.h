// The record of an incoming call (IncomingCallRecord) and the scope it is under dispatch for: the
// host's call registry keeps the records of the calls being served, the last being the current
// one. Entering a scope starts the record afresh (its generation advanced, its deferred reply
// cleared, its outcome success) and announces it removed from the registry, which pushes it and
// tells the observers of levels -1024..-1; leaving announces it added, which tells those of
// levels 1..1024 and takes the last entry off. Scopes nest strictly, so a handler that calls
// another local endpoint pushes a second record above its own.
#pragma once

#include <cstdint>

namespace tavo::online::client_proxies {

// The record's class (slot 0 its deleting destructor).
uint32_t IncomingCallRecordTable();
// Builds a record in `record` (32 bytes): its class, generation 0, no deferred reply, both words
// 0, outcome the default failure {0x80010001}. Returns the record.
uint32_t ConstructIncomingCallRecord(uint32_t record);
// Slot 0: with bit 0 of flags the block goes back. Returns the record.
uint32_t DeleteIncomingCallRecord(uint32_t record, uint32_t flags);

// Enters / leaves the scope of `record` on the call registry of `host` (a ProtocolHost); entering
// starts the record afresh with protocol_types::AdvanceGenerationAndClearResult.
void EnterCallScope(uint32_t host, uint32_t record);
void LeaveCallScope(uint32_t host, uint32_t record);

// The scope of one record for the lifetime of the object.
class IncomingCallScope {
 public:
  IncomingCallScope(uint32_t host, uint32_t record) : host_(host), record_(record) {
    EnterCallScope(host_, record_);
  }
  ~IncomingCallScope() { LeaveCallScope(host_, record_); }
  IncomingCallScope(const IncomingCallScope&) = delete;
  IncomingCallScope& operator=(const IncomingCallScope&) = delete;

 private:
  uint32_t host_;
  uint32_t record_;
};

}  // namespace tavo::online::client_proxies
