// Connection messages: queueing on an owner and guarded forwarding.
#include "online/serialisation/messages/connection_messages.h"

#include <cstddef>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>

#include "online/collections/container_lists.h"
#include "online/serialisation/messages/serialisation_messages_records.h"
#include "online/serialisation/instances/system_error.h"

namespace tavo::online::serialisation {

using vdk::guest::At;

namespace {

// Calls a message's operation that answers a FrameworkResult by value, which is dropped.
void CallDroppingResult(uint32_t message, uint32_t slot, uint32_t argument) {
  // A result returned by value needs storage from the caller, whose address goes first and moves
  // the message to second place. That is why the method's address is looked up and called directly
  // instead of through CallMethod.
  vdk::guest::StackLocal<foundation::FrameworkResult> result;
  vdk::guest::Call<void(uint32_t, uint32_t, uint32_t)>(vdk::guest::MethodAddress(message, slot),
                                                       result.address(), message, argument);
}

}  // namespace

void QueueMessageToOwner(uint32_t owner, uint32_t message) {
  vdk::guest::Enter<"QueueMessageToOwner">();
  // The attach operation runs before the insert, so it sees the owner's list without this message.
  CallDroppingResult(message, kMessageAttachSlot, owner);
  // The list takes its element from guest memory, so the message's address is first stored there
  // as a 4-byte guest word.
  vdk::guest::StackLocal<vdk::be_u32> element;
  *element = message;
  const uint32_t list = owner + offsetof(MessageOwnerRecord, messages_head);
  collections::ContainerListInsert(list, At<MessageOwnerRecord>(owner).messages_head,
                                   element.address(), 4);
}

bool ForwardIfEnabled(uint32_t handler, uint32_t a, uint32_t b, uint32_t c, uint32_t message) {
  vdk::guest::Enter<"ForwardIfEnabled">();
  // The instance is chosen before the enabled test and the handler call, so the handle and
  // completion operations run after the switch.
  SelectInstanceIfMulti(At<MessageHandlerRecord>(handler).instance);
  if (At<MessageHandlerRecord>(handler).enabled == 0) return false;
  const bool handled =
      (vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
           kHandlerHandleSlot, handler, a, b, c, message) &
       0xFF) != 0;
  // The tag is read after the handler has run, so a change the handler makes to it reaches the
  // completion operation. An unhandled message is not completed here.
  if (handled)
    CallDroppingResult(message, kMessageCompleteSlot, At<MessageHandlerRecord>(handler).tag);
  return handled;
}

}  // namespace tavo::online::serialisation
