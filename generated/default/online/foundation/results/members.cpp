// Result-returning members: fixed answers, the set-once field, call-message results and the text
// copy into a caller's buffer.
#include "online/foundation/results/members.h"

#include <vdk/guest/guest.h>

#include "online/foundation/objects/call_message_records.h"
#include "online/foundation/objects/objects_records.h"
#include "online/foundation/results/framework_result.h"

namespace tavo::online::foundation {

using vdk::guest::At;

void ResultStubSuccess(uint32_t out) {
  vdk::guest::Enter<"ResultStubSuccess">();
  StoreResult(out, kResultSuccess);
}

void ResultStubUnknownMethod(uint32_t out) {
  vdk::guest::Enter<"ResultStubUnknownMethod">();
  StoreResult(out, kResultUnknownMethod);
}

void ResultStubFacility5(uint32_t out) {
  vdk::guest::Enter<"ResultStubFacility5">();
  StoreResult(out, kResultUnsupported);
}

void SetWordOnce(uint32_t out, uint32_t field, uint32_t value) {
  vdk::guest::Enter<"SetWordOnce">();
  vdk::be_u32& word = At<vdk::be_u32>(field);
  if (word != 0) {
    StoreResult(out, kResultAlreadySet);
    return;
  }
  word = value;
  StoreResult(out, kResultSuccess);
}

void GetCallMessageResult(uint32_t out, uint32_t message) {
  vdk::guest::Enter<"GetCallMessageResult">();
  const uint32_t result = message + offsetof(CallMessageView, result);
  if (At<CallMessageView>(message).error != 0) StoreResult(result, kResultNoRoom);
  CopyResult(out, result);
}

uint32_t CallMessagePayloadSize(uint32_t message) {
  vdk::guest::Enter<"CallMessagePayloadSize">();
  PooledBufferView& buffer = At<PooledBufferView>(At<CallMessageView>(message).buffer);
  if (buffer.size > buffer.capacity) buffer.size = static_cast<uint32_t>(buffer.capacity);
  const uint32_t size = buffer.size;
  // A buffer shorter than its length header has no payload (rather than a wrapped size).
  return size < 4 ? 0 : size - 4;
}

void CopyTextOut(uint32_t out, uint32_t destination, uint32_t size, uint32_t source,
                 uint32_t length) {
  vdk::guest::Enter<"CopyTextOut">();
  if (destination == 0) {
    StoreResult(out, kResultNullDestination);
    return;
  }
  // In 64 bits: a length of 0xFFFFFFFF must not wrap its terminator's room to 0.
  if (uint64_t{size} < uint64_t{length} + 1) {
    StoreResult(out, kResultNoRoom);
    return;
  }
  uint8_t* base = vdk::guest::Base();
  for (uint32_t i = 0; i < length; ++i) {
    vdk::mem::Store8(base, destination + i, vdk::mem::Load8(base, source + i));
  }
  vdk::mem::Store8(base, destination + length, 0);
  StoreResult(out, kResultSuccess);
}

}  // namespace tavo::online::foundation
