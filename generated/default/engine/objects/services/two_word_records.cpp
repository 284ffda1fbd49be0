// The object layer's small two-word records: created with both words cleared, their words set
// singly or as a pair, and freed (the focus records are freed alike).
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/memory/memory_api.h"
#include "engine/objects/objects_services_api.h"
#include "engine/objects/services/services_internal.h"

namespace tavo::engine::objects {

namespace {

using vdk::guest::At;
constexpr uint32_t kFirstChannel = 0;

}  // namespace

uint32_t CreateSmallRecord() {
  vdk::guest::Enter(kCreateSmallRecord);
  const uint32_t record = memory::kEngineAlloc(20, kFirstChannel);
  At<vdk::be_u32>(record) = 0;
  At<vdk::be_u32>(record + 4) = 0;
  return record;
}
VDK_GUEST_FUNCTION(kCreateSmallRecord, CreateSmallRecord);

void ClearRecordPair(uint32_t record) {
  vdk::guest::Enter(kClearRecordPair);
  At<vdk::be_u32>(record) = 0;
  At<vdk::be_u32>(record + 4) = 0;
}
VDK_GUEST_FUNCTION(kClearRecordPair, ClearRecordPair);

// The small records and the focus records are freed alike.
inline constexpr vdk::guest::EntrySet<kFreeSmallRecord, kFreeFocusRecord> kFreeFirstChannelRecords;
void FreeSmallRecord(uint32_t record) {
  vdk::guest::Enter(kFreeFirstChannelRecords);
  FreeEngineBlock(record, kFirstChannel);
}
VDK_GUEST_FUNCTION(kFreeFirstChannelRecords, FreeSmallRecord);

void SetRecordWord4(uint32_t record, uint32_t value) {
  vdk::guest::Enter(kSetRecordWord4);
  At<vdk::be_u32>(record + 4) = value;
}
VDK_GUEST_FUNCTION(kSetRecordWord4, SetRecordWord4);

void SetRecordWord0(uint32_t record, uint32_t value) {
  vdk::guest::Enter(kSetRecordWord0);
  At<vdk::be_u32>(record) = value;
}
VDK_GUEST_FUNCTION(kSetRecordWord0, SetRecordWord0);

void SetRecordWordPair(uint32_t record, uint32_t value) {
  vdk::guest::Enter(kSetRecordWordPair);
  At<vdk::be_u32>(record) = value;
  if (value != 0) At<vdk::be_u32>(record + 4) = value;
}
VDK_GUEST_FUNCTION(kSetRecordWordPair, SetRecordWordPair);

}  // namespace tavo::engine::objects
