// The named-buffer service: six methods mapping names to values and handing out byte buffers with
// an address-pair record (record_lists.h). Its proxy is service_proxies.h's
// NamedBufferServiceProxy (protocol id 10). The service's operations, method n in slot 22 + n
// (`result` is the place of a FrameworkResult returned by value, before the service):
//
//   1 GetRecordForName           (result, service, name, value u32*, buffer, record, text)
//   2 GetRecordForNameWithHolder (result, service, name, value*, buffer, record, text, holder)
//   3 GetBufferForPair           (result, service, first u32, second u32, buffer)
//   4 GetIdForName               (service, name) -> u32
//   5 GetNameForId               (out string, service, id u32)
//   6 GetRecordWithHolder        (result, service, holder, value*, buffer, record)
//
// name and text are FrameworkStrings, buffer a PooledBuffer, record an AddressPairRecord, holder
// an owning pointer (protocol_types/record_roots/owning_pointer.h) of the data object read from the request.
//
// Wire (after the method number; integers u32 little-endian; buffer = u32 count and the bytes;
// data object = its tagged form, client_proxies/prototypes/prototype_registry.h):
//
//   method  request                   reply body
//   1       name                      0x8001, result code, value, buffer, record, text
//   2       name, data object         0x8002, result code, value, buffer, record, text
//   3       first, second             0x8003, result code, buffer
//   4       name                      0x8004, id
//   5       id                        0x8005, name
//   6       data object               0x8006, result code, value, buffer, record
//
// A failing operation changes no reply's shape: the code is followed by every out-value as it
// stands (the value starts at 0, the buffer empty, the record default, the text empty).
// Addresses are guest addresses; messages are message streams.
#pragma once

#include <cstdint>

namespace tavo::online::client_proxies {

// --- Serving side ---------------------------------------------------------------------------

// The serving endpoint's dispatcher (endpoint slot 22): methods 1 to 6 run their handler and set
// the reply flag; any other number records 0x80010002 (small_protocol_dispatch.h).
void DispatchNamedBufferCall(uint32_t service, uint32_t request, uint32_t reply,
                             uint32_t reply_flag, uint32_t connection);

// --- Client side ----------------------------------------------------------------------------

// The proxy's reply reader (slot 22): the reply number's reader below, else reported with nothing
// read. Value i goes to out-parameter i; a null one is read into scratch and dropped.
void DispatchNamedBufferReply(uint32_t proxy, uint32_t reply, uint32_t call);
// Result, value, buffer, record, text (methods 1 and 2: ReadGetRecordForNameReply is also
// ReadGetRecordForNameWithHolderReply).
void ReadGetRecordForNameReply(uint32_t reply, uint32_t call);
inline void ReadGetRecordForNameWithHolderReply(uint32_t reply, uint32_t call) {
  ReadGetRecordForNameReply(reply, call);
}
// Result, buffer.
void ReadGetBufferForPairReply(uint32_t reply, uint32_t call);
// Result, value, buffer, record.
void ReadGetRecordWithHolderReply(uint32_t reply, uint32_t call);

// The call wrappers (proxy, call, then the method's arguments; u32 inputs by pointer; outputs are
// places that may be 0) and the request builders (call, message, the same arguments). Inputs go
// on the wire in argument order; the outputs are registered in reply order. `holder` is the
// owning pointer of the data object sent (its object written through the installed factory).
bool CallGetRecordForName(uint32_t proxy, uint32_t call, uint32_t result, uint32_t name,
                          uint32_t value, uint32_t buffer, uint32_t record, uint32_t text);
bool BuildGetRecordForName(uint32_t call, uint32_t message, uint32_t result, uint32_t name,
                           uint32_t value, uint32_t buffer, uint32_t record, uint32_t text);
bool CallGetRecordForNameWithHolder(uint32_t proxy, uint32_t call, uint32_t result,
                                    uint32_t name, uint32_t value, uint32_t buffer,
                                    uint32_t record, uint32_t text, uint32_t holder);
bool BuildGetRecordForNameWithHolder(uint32_t call, uint32_t message, uint32_t result,
                                     uint32_t name, uint32_t value, uint32_t buffer,
                                     uint32_t record, uint32_t text, uint32_t holder);
bool CallGetBufferForPair(uint32_t proxy, uint32_t call, uint32_t result, uint32_t first,
                          uint32_t second, uint32_t buffer);
bool BuildGetBufferForPair(uint32_t call, uint32_t message, uint32_t result, uint32_t first,
                           uint32_t second, uint32_t buffer);
bool CallGetIdForName(uint32_t proxy, uint32_t call, uint32_t id, uint32_t name);
bool BuildGetIdForName(uint32_t call, uint32_t message, uint32_t id, uint32_t name);
bool CallGetNameForId(uint32_t proxy, uint32_t call, uint32_t name, uint32_t id);
bool BuildGetNameForId(uint32_t call, uint32_t message, uint32_t name, uint32_t id);
bool CallGetRecordWithHolder(uint32_t proxy, uint32_t call, uint32_t result, uint32_t holder,
                             uint32_t value, uint32_t buffer, uint32_t record);
bool BuildGetRecordWithHolder(uint32_t call, uint32_t message, uint32_t result, uint32_t holder,
                              uint32_t value, uint32_t buffer, uint32_t record);

}  // namespace tavo::online::client_proxies
