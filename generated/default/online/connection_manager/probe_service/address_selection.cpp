/*
 * Gives each endpoint record a representative address and a best round trip. One path asks the
 * probe service about every address of a record and keeps the fastest; the other lays a console
 * QoS result over the record list in step. Both write the same two fields, but the probe path only
 * ever lowers `selection`, so a fresh choice needs ResetRecordSelection first. The probe path also
 * sets the record's flag, which the records call job reads after each selection pass.
 */
#include "online/connection_manager/probe_service/address_selection.h"

#include <cstddef>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>

#include "online/connection_manager/address_lists/address_lists_walk.h"
#include "online/connection_manager/address_lists/connection_manager_address_records.h"
#include "online/connection_manager/endpoint_address/endpoint_address.h"
#include "online/connection_manager/probe_service/probe_call_jobs.h"
#include "online/connection_manager/probe_service_methods.h"
#include "online/connection_manager/probe_service/probe_service_records.h"
#include "online/connection_manager/probe_service/probed_peers.h"

namespace tavo::online::connection_manager {
namespace {

using vdk::guest::At;

constexpr uint32_t kRecordAddresses = offsetof(EndpointRecord, addresses);
constexpr uint32_t kRepresentative = offsetof(EndpointRecord, representative);
// The console QoS result: target count, pending count, then one record per target.
constexpr uint32_t kQosHeader = 8;
constexpr uint32_t kQosRecordSize = 24;
constexpr uint32_t kQosMedianOffset = 14;
constexpr uint8_t kQosComplete = 0x01;
constexpr uint8_t kQosPartiallyComplete = 0x10;

// The visitor's false keeps the walk going to the end of the list, so a caller cannot stop early;
// ApplyQosResultsTo skips surplus records instead.
template <typename Visit>
void ForEachRecord(uint32_t records, Visit&& visit) {
  WalkOwnedList<EndpointRecord>(records, [&visit](uint32_t record) {
    visit(record);
    return false;
  });
}

}  // namespace

void SelectRecordAddressWith(uint32_t service, uint32_t record) {
  vdk::guest::Enter<"SelectRecordAddress">();
  EndpointRecord& target = At<EndpointRecord>(record);
  // Starts true, so a record with no addresses ends with its flag set.
  bool all_settled = true;
  vdk::guest::StackLocal<vdk::be_u8> finished;
  FindInAddressList(record + kRecordAddresses, [&](uint32_t address) {
    uint32_t round_trip = kRoundTripUnknown;
    *finished = 1;
    // Without a service the preset 1 stands: the address counts as settled with no round trip.
    if (service != 0) round_trip = LookupPeerRoundTrip(service, address, finished.address());
    all_settled = all_settled && *finished != 0;
    // Strictly lower wins: from a best of 80, answers of 60, 60 and 90 leave the first 60's
    // address as the representative.
    if (round_trip != kRoundTripUnknown && round_trip < target.selection) {
      target.selection = round_trip;
      if (!TranslateThroughProbedPeer(service, address, record + kRepresentative)) {
        CopyEndpointAddressFields(record + kRepresentative, address);
      }
    }
    return false;
  });
  target.flag = all_settled ? 1 : 0;
}

void SelectAllRecordAddresses(uint32_t records) {
  vdk::guest::Enter(kSelectAllRecordAddressesEntry);
  // Fetched once, so the whole pass measures against one service.
  const uint32_t service = kCurrentProbeServiceEntry();
  ForEachRecord(records, [service](uint32_t record) { SelectRecordAddressWith(service, record); });
}
VDK_GUEST_FUNCTION(kSelectAllRecordAddressesEntry, SelectAllRecordAddresses);

void ResetRecordSelection(uint32_t record) {
  vdk::guest::Enter<"ResetRecordSelection">();
  vdk::guest::StackLocal<vdk::be_u32> empty_text;
  // The old address is destroyed before another is constructed in its storage; constructing over a
  // live one would abandon what it owns.
  DestroyEndpointAddress(record + kRepresentative);
  ConstructEndpointAddressFromText(record + kRepresentative, empty_text.address());
  At<EndpointRecord>(record).selection = kRoundTripUnknown;
}

void ResetAllRecordSelections(uint32_t records) {
  vdk::guest::Enter(kResetAllRecordSelectionsEntry);
  ForEachRecord(records, [](uint32_t record) { ResetRecordSelection(record); });
}
VDK_GUEST_FUNCTION(kResetAllRecordSelectionsEntry, ResetAllRecordSelections);

void SetRecordAddress(uint32_t record, uint32_t address) {
  vdk::guest::Enter<"SetRecordAddress">();
  CopyEndpointAddressFields(record + kRepresentative, address);
}

void SetHeldAddress(uint32_t object, uint32_t address) {
  vdk::guest::Enter<"SetHeldAddress">();
  CopyEndpointAddressFields(object + 4, address);
}

void ApplyQosResultsTo(uint32_t records, uint32_t result) {
  vdk::guest::Enter<"ApplyQosResults">();
  if (result == 0 || !vdk::guest::HoldsBytes(result, kQosHeader)) return;
  const uint32_t targets = At<vdk::be_u32>(result);
  uint32_t index = 0;
  ForEachRecord(records, [&](uint32_t record) {
    // Records beyond the result's count keep their address and selection.
    if (index >= targets) return;
    // Record 2 starts at 8 + 2 * 24 = 56, with its median at 56 + 14 = 70.
    const uint32_t entry = result + kQosHeader + index * kQosRecordSize;
    // Advanced before the bounds check, so an unreadable entry still uses up its record and the
    // two lists stay in step.
    ++index;
    if (!vdk::guest::HoldsBytes(entry, kQosRecordSize)) return;
    EndpointRecord& target = At<EndpointRecord>(record);
    const uint32_t first =
        FindInAddressList(record + kRecordAddresses, [](uint32_t) { return true; });
    // A record without addresses keeps its representative but still receives the round trip.
    if (first != 0) CopyEndpointAddressFields(record + kRepresentative, first);
    const uint8_t flags = At<uint8_t>(entry);
    // Either flag is enough. The 16-bit median widens to at most 65535, so it cannot be mistaken
    // for the unknown value.
    target.selection = (flags & (kQosComplete | kQosPartiallyComplete)) != 0
                           ? uint32_t{At<vdk::be_u16>(entry + kQosMedianOffset)}
                           : kRoundTripUnknown;
  });
}

}  // namespace tavo::online::connection_manager
