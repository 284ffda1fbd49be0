// Endpoint records (connection_manager_address_records.h) given their representative address:
// from the address probe service's results (the lowest round trip among the record's addresses,
// translated to the address its peer was last heard at) or from a console QoS lookup's result.
// A record's `selection` field holds its best round trip (0xFFFFFFFF: none) and its flag whether
// every address has settled (answered or reached the probe limit).
#pragma once

#include <cstdint>

namespace tavo::online::connection_manager {

// The record's addresses looked up in `service`'s probed peers (0: none is known): a round trip
// below the best one becomes the best, and its address (or its probed translation) the
// representative. The best round trip is not reset first. The flag: every address settled.
// Alias: SelectRecordAddress (with the calling thread's service host's probe service).
void SelectRecordAddressWith(uint32_t service, uint32_t record);
// SelectRecordAddressWith for each record of the list, with the calling thread's probe service
// (kCurrentProbeServiceEntry).
void SelectAllRecordAddresses(uint32_t records);
// The representative address rebuilt from the empty text, the best round trip none.
void ResetRecordSelection(uint32_t record);
void ResetAllRecordSelections(uint32_t records);
// representative := address (the field-wise copy).
void SetRecordAddress(uint32_t record, uint32_t address);
// The EndpointAddress that is the object's second member (after its first word) := address.
void SetHeldAddress(uint32_t object, uint32_t address);
// A console QoS result ({target count, pending count, 24-byte records: flags byte, median round
// trip u16 at +14}) applied to the record list in step: the representative is the record's first
// address, the best round trip the target's median when its flags have 0x01 or 0x10, else none.
// At most the result's count and the list's count of records; the result is read only within
// guest memory. Alias: ApplyQosResults (of a QoS lookup job's record list and result).
void ApplyQosResultsTo(uint32_t records, uint32_t result);

}  // namespace tavo::online::connection_manager
