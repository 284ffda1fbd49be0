// The smoothed average, the float block reset, provider requests and small record accessors.
#include "online/core_runtime/numbers/small_runtime_operations.h"

#include <array>

#include <vdk/guest/guest.h>

#include "online/foundation/diagnostics/smoothed_estimators.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/objects/objects_methods.h"
#include "online/foundation/sockets/net_socket.h"

namespace tavo::online::core_runtime {
namespace {

using vdk::guest::At;

// The class adds no methods of its own: all three slots are the reference-counted base's, in the
// same order as that base's table.
constexpr std::array<uint32_t, 3> kIpAddressObjectSlots{
    foundation::kRefCountedDeletingDestructorEntry.kAddress,
    foundation::kRefCountedAddRefEntry.kAddress, foundation::kRefCountedReleaseEntry.kAddress};
constinit const foundation::FrameworkClass kIpAddressObjectClass{"IpAddressObject",
                                                                 kIpAddressObjectSlots};

inline constexpr uint32_t kAddressFamilyInet = 2;

}  // namespace

void SmoothedAverageAdd(uint32_t average, float sample) {
  vdk::guest::Enter<"SmoothedAverageAdd">();
  SmoothedAverage& record = At<SmoothedAverage>(average);
  // The record's field is big-endian, so the step works on a plain float copy, which is stored
  // back afterwards.
  float total = record.total_weight;
  record.average = foundation::WeightedAverageStep(record.average, sample, record.smoothing, total);
  record.total_weight = total;
}

void FloatBlockReset(uint32_t block) {
  vdk::guest::Enter<"FloatBlockReset">();
  FloatBlock& record = At<FloatBlock>(block);
  record.first = 0;
  for (vdk::be_f32& value : record.values)
    value = 0.0f;
  record.last = 0.0f;
}

uint8_t SubmitProviderRequest(uint32_t holder, uint32_t context, uint32_t source, uint32_t callback,
                              uint32_t owner, uint32_t options) {
  vdk::guest::Enter<"SubmitProviderRequest">();
  // The holder's first word is the provider that receives all the calls below. The holder's own
  // address goes along as the last argument of the submit call.
  const uint32_t provider = At<vdk::be_u32>(holder);
  const uint32_t request = vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
      kProviderCreateRequestSlot, provider, source, options, owner);
  const uint8_t ok =
      vdk::guest::CallMethod<uint8_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
          kProviderSubmitSlot, provider, context, request, callback, holder);
  // Any result other than exactly 1 counts as a refusal, and the request just created is handed
  // back to the provider to discard. After a 1 this function does not touch the request again.
  if (ok != 1) {
    vdk::guest::CallMethod<void(uint32_t, uint32_t)>(kProviderDiscardSlot, provider, request);
  }
  return ok;
}

uint32_t StrategySlotInit(uint32_t slot, uint32_t default_table) {
  vdk::guest::Enter<"StrategySlotInit">();
  StrategySlot& record = At<StrategySlot>(slot);
  record.default_table = default_table;
  // The default strategy lies inside the slot, so its address is the slot's plus the field's
  // offset and nothing is allocated.
  record.active = slot + offsetof(StrategySlot, default_table);
  return slot;
}

void StrategySlotDestroy(uint32_t slot, uint32_t base_table) {
  vdk::guest::Enter<"StrategySlotDestroy">();
  StrategySlot& record = At<StrategySlot>(slot);
  // The strategy itself is left alone; only the reference to it goes.
  if (record.active != 0) record.active = 0;
  record.default_table = base_table;
}

uint32_t ByteArrayData(uint32_t array) {
  vdk::guest::Enter<"ByteArrayData">();
  const ByteArrayRecord& record = At<ByteArrayRecord>(array);
  // Equal first and last words mean no bytes, even where storage is still held.
  return record.first == record.last ? 0u : static_cast<uint32_t>(record.first);
}

uint32_t BitCursorByteAddress(uint32_t cursor) {
  vdk::guest::Enter<"BitCursorByteAddress">();
  const BitCursor& record = At<BitCursor>(cursor);
  // The base is rounded down to a multiple of 4, then whole bytes are added: base 0x1000 with bit
  // position 21 gives 0x1000 + 2 = 0x1002. The bit within that byte, 21 & 7 = 5, is not reported.
  return (record.bytes & ~3u) + (record.bit_position >> 3);
}

uint32_t MaxPayloadSize(uint32_t fields) {
  vdk::guest::Enter<"MaxPayloadSize">();
  const PayloadLimitFields& record = At<PayloadLimitFields>(fields);
  // The record holds the address of the settings, not the limit itself, so a changed limit takes
  // effect at the next call.
  const uint32_t limit = At<vdk::be_u32>(record.settings + kTransportSettingsDatagramLimit);
  if (record.counts_header == 0) return limit;
  // The header size depends on the current VDP setting: a limit of 1264 leaves 1233 bytes with it
  // and 1235 without.
  const uint32_t header = foundation::GetUseVdp() != 0 ? 31u : 29u;
  // A limit below the header leaves no room, rather than wrapping to a huge size.
  return limit > header ? limit - header : 0u;
}

uint32_t IpAddressObjectTable() {
  return kIpAddressObjectClass.Table();
}

uint32_t IpAddressObjectInit(uint32_t object) {
  vdk::guest::Enter<"IpAddressObjectInit">();
  IpAddressObject& record = At<IpAddressObject>(object);
  record.table = IpAddressObjectTable();
  // The count starts at 0, not at 1 as in ByteArrayInit, so the new object carries no reference
  // until someone adds one.
  record.count = 0;
  record.family = kAddressFamilyInet;
  record.port = 0;
  record.address = 0;
  // The trailing bytes are cleared as well, so no old memory contents remain in the socket
  // address.
  for (vdk::be_u8& byte : record.zero)
    byte = 0;
  return object;
}

}  // namespace tavo::online::core_runtime
