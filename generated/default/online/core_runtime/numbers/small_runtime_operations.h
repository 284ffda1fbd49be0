// Small operations of the core runtime: the smoothed average, the reset of a float block, the
// default answer of optional result-returning operations, a request handed to a request
// provider, and one-line accessors of framework records (numbers_records.h).
// Sequence arithmetic is in sequence_order.h. Records are guest addresses.
#pragma once

#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>

#include "online/core_runtime/numbers/numbers_records.h"
#include "online/foundation/results/members.h"

namespace tavo::online::core_runtime {

// Adds one sample, in single precision: w = smoothing; total = total_weight + w; while total is
// below 1, w = w / total (the plain mean so far); total_weight = total; average = (1 - w) x
// average + w x sample, the first product fused with the sum.
void SmoothedAverageAdd(uint32_t average, float sample);

// The first word and the five floats 0; the word between the fourth and the fifth float kept.
void FloatBlockReset(uint32_t block);

// {0x80050001, the framework's location, 27} at `out`, returned: the default of the framework's
// optional result-returning operations (the foundation's ResultStubFacility5, one routine).
inline uint32_t ReturnNotSupported(uint32_t out, uint32_t /*object*/) {
  foundation::ResultStubFacility5(out);
  return out;
}

// The holder's first word is a request provider: request = its slot 2 (source, options, owner);
// ok = the byte its slot 5 (context, request, callback, holder) answers; unless ok is 1 its slot 6
// discards the request. Returns ok.
uint8_t SubmitProviderRequest(uint32_t holder, uint32_t context, uint32_t source, uint32_t callback,
                              uint32_t owner, uint32_t options);

// A strategy slot's construction: the embedded default strategy gets `default_table` (its class's
// table, the owner's choice) and the slot points at it. Returns the slot.
uint32_t StrategySlotInit(uint32_t slot, uint32_t default_table);
// Its destruction: the pointer cleared (when not already 0) and the embedded object's table set
// back to `base_table`, the strategy base class's.
void StrategySlotDestroy(uint32_t slot, uint32_t base_table);

// The first byte of a byte array's storage, or 0 when it holds no byte.
uint32_t ByteArrayData(uint32_t array);

// (byte pointer with its two low bits cleared) + bit position / 8.
uint32_t BitCursorByteAddress(uint32_t cursor);

// The datagram size limit of the connection's transport settings, less the per-datagram header
// (31 bytes with the platform-protocol setting on, 29 with it off) when the connection counts it.
// `fields` is the connection's PayloadLimitFields. A limit below the header gives 0.
uint32_t MaxPayloadSize(uint32_t fields);

// The object reached through the holder's first word and then that word's first word: its slot
// 8 called with the other arguments unchanged, its result returned.
template <typename Result, typename... Args>
Result ForwardToInnerObject(uint32_t holder, Args... args) {
  vdk::guest::Enter<"ForwardToInnerObject">();
  const uint32_t inner = vdk::guest::At<vdk::be_u32>(vdk::guest::At<vdk::be_u32>(holder));
  return vdk::guest::CallMethod<Result(uint32_t, Args...)>(kInnerObjectForwardSlot, inner, args...);
}

// A reference-counted object of its own class with count 0 holding the socket address {family 2,
// the other 14 bytes 0}; the word before the address is not set. Returns the object.
uint32_t IpAddressObjectInit(uint32_t object);
// Its class's table (the reference-counted base's three methods).
uint32_t IpAddressObjectTable();

}  // namespace tavo::online::core_runtime
