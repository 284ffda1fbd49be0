// Endpoint records of peers (connection_manager_address_records.h: EndpointRecord) made from flat
// address lists, one record per peer id, and the records call: the probe service is handed every
// record's addresses and a records call job waits for their probe results.
#pragma once

#include <cstdint>

namespace tavo::online::connection_manager {

// The source's peer id and address list (assigned unless it is the same list), an empty
// representative address, no selection, flag 0, word 0.
void ConstructEndpointRecord(uint32_t record, uint32_t source);
// `out` becomes a new list of endpoint records made from the address list `addresses`, in order:
// each address joins the first record of its peer id (read as GetAddressParameter reads it), or a
// new record at the end. Returns `out`.
uint32_t GroupAddressesByKey(uint32_t out, uint32_t addresses);
// Every address of every record takes its record's peer id when it has none of its own (a record
// of id 0 takes the parameter off its addresses); then each record's addresses go to the calling
// thread's address probe service. True.
bool PrepareEndpointRecords(uint32_t ignored, uint32_t records);
// Under the current core's master lock: PrepareEndpointRecords, BeginCall (false when it does not
// start), then a records call job for the probe service, the records and the two timing
// arguments, scheduled at the back: true. When no job can be made the begun call ends Failed
// ({0x80010001}) and the answer is false.
bool StartRecordsCall(uint32_t object, uint32_t call, uint32_t records, uint32_t first_timing,
                      uint32_t second_timing);

}  // namespace tavo::online::connection_manager
