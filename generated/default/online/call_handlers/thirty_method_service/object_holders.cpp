// The thirty-method service's object holder.
#include "online/call_handlers/thirty_method_service/object_holders.h"

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>

#include "online/client_proxies/calls/call_values.h"
#include "online/protocol_types/record_roots/protocol_types_record_root_records.h"

namespace tavo::online::call_handlers {

using vdk::guest::At;
using vdk::guest::StackLocal;

// Moves single ownership of a guest object between holder records. A transfer clears the source
// word before it builds the target, so the two do not both own the object, and a transfer onto
// itself still ends with the object held. The target is treated as raw, and an object it already
// held would be lost; ResetOwnedPointer is the way to refill a live holder.
uint32_t TransferObjectHolder(uint32_t holder, uint32_t source) {
  vdk::guest::Enter<"TransferObjectHolder">();
  auto& from = At<protocol_types::OwningPointerRecord>(source);
  const uint32_t object = from.pointer;
  from.pointer = 0;
  protocol_types::ConstructOwningPointer(holder, object);
  return object;
}

void TransferObjectHolderInto(uint32_t storage, uint32_t source) {
  vdk::guest::Enter<"TransferObjectHolderInto">();
  if (storage != 0) TransferObjectHolder(storage, source);
}

uint32_t ResetOwnedPointer(uint32_t holder, uint32_t object) {
  vdk::guest::Enter<"ResetOwnedPointer">();
  // Through a holder of its own: the old object deleted unless it is the new one.
  StackLocal<protocol_types::OwningPointerRecord> taken;
  protocol_types::ConstructOwningPointer(taken.address(), object);
  protocol_types::OwningPointerTake(holder, taken.address());
  // The take has emptied this temporary, so its destruction does not delete the object now held by
  // `holder`.
  protocol_types::DestroyOwningPointer(taken.address());
  return holder;
}

uint32_t ReleaseHeldObject(uint32_t holder) {
  vdk::guest::Enter<"ReleaseHeldObject">();
  auto& record = At<protocol_types::OwningPointerRecord>(holder);
  const uint32_t object = record.pointer;
  // From here the caller is the sole owner and must delete the object or give it to another
  // holder.
  record.pointer = 0;
  return object;
}

bool WriteObjectHolder(uint32_t message, uint32_t holder) {
  vdk::guest::Enter<"WriteObjectHolder">();
  return client_proxies::WriteDataObjectParameter(message, HeldObject(holder));
}

}  // namespace tavo::online::call_handlers
