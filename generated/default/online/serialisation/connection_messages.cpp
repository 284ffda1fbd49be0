// Connection messages: the addressed datagram, queueing on an owner and guarded forwarding.
#include "online/serialisation/connection_messages.h"

#include <cstddef>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>

#include "online/collections/container_lists.h"
#include "online/collections/fixed_block_pools.h"
#include "online/core_runtime/packets/net_packet.h"
#include "online/foundation/buffers/accessors.h"
#include "online/foundation/buffers/buffers_records.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/foundation/sockets/sockets_records.h"
#include "online/serialisation/call_message.h"
#include "online/serialisation/message_stream.h"
#include "online/serialisation/serialisation_messages_records.h"
#include "online/serialisation/system_error.h"

namespace tavo::online::serialisation {

using vdk::guest::At;

namespace {

// Calls a message's operation that answers a FrameworkResult by value, which is dropped.
void CallDroppingResult(uint32_t message, uint32_t slot, uint32_t argument) {
  // A result returned by value needs storage from the caller, whose address goes ahead of the
  // object. That is why the method's address is looked up and called with (result, message,
  // argument) and CallMethod is not used.
  vdk::guest::StackLocal<foundation::FrameworkResult> result;
  vdk::guest::Call<void(uint32_t, uint32_t, uint32_t)>(vdk::guest::MethodAddress(message, slot),
                                                       result.address(), message, argument);
}

}  // namespace

uint32_t MakeAddressedDatagram(uint32_t payload, uint32_t kind, uint32_t address) {
  vdk::guest::Enter<"MakeAddressedDatagram">();
  vdk::guest::StackLocal<foundation::MessageStreamRecord> stream;
  MessageStreamInit(stream.address());
  const uint32_t buffer = stream->buffer;
  // Without a buffer there is nothing to write to and no reference to give back, so the function
  // can leave at once.
  if (buffer == 0) return 0;
  StreamWrite(stream.address(), address + offsetof(foundation::SockAddr, address), 4, 1);
  StreamWrite(stream.address(), address + offsetof(foundation::SockAddr, port), 2, 1);
  // A null payload is allowed and gives a datagram of just the six header bytes; a payload of 100
  // bytes gives 106.
  if (payload != 0) AppendBufferBytes(buffer, payload, 0, foundation::PooledBufferSize(payload));
  const uint32_t record = collections::BlockPoolAlloc240(collections::NetEndpointPool());
  if (record != 0) core_runtime::NetPacketInit(record, 0, kind, 0, buffer);
  // Drops the reference this function held. With a record built, the record's own reference keeps
  // the buffer alive; when the pool gave no record, this release is what frees the buffer.
  foundation::RefCountedReleaseCall(buffer);
  return record;
}

void QueueMessageToOwner(uint32_t owner, uint32_t message) {
  vdk::guest::Enter<"QueueMessageToOwner">();
  // The message is attached before it becomes reachable through the owner's list. The list element
  // is the four-byte message address, not the message itself.
  CallDroppingResult(message, kMessageAttachSlot, owner);
  vdk::guest::StackLocal<vdk::be_u32> element;
  *element = message;
  const uint32_t list = owner + offsetof(MessageOwnerRecord, messages_head);
  collections::ContainerListInsert(list, At<MessageOwnerRecord>(owner).messages_head,
                                   element.address(), 4);
}

bool ForwardIfEnabled(uint32_t handler, uint32_t a, uint32_t b, uint32_t c, uint32_t message) {
  vdk::guest::Enter<"ForwardIfEnabled">();
  // The instance is switched before the enabled test, so even a disabled handler can change the
  // calling thread's instance.
  SelectInstanceIfMulti(At<MessageHandlerRecord>(handler).instance);
  if (At<MessageHandlerRecord>(handler).enabled == 0) return false;
  // The answer is a byte-wide bool, so the upper bits are masked off: 0x00000100 counts as not
  // handled, 0x00000101 as handled.
  const bool handled =
      (vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
           kHandlerHandleSlot, handler, a, b, c, message) &
       0xFF) != 0;
  // The tag is read after the handle call, so a value the handler stores during that call is the
  // one passed on. An unhandled message gets no completion call.
  if (handled) CallDroppingResult(message, kMessageCompleteSlot, At<MessageHandlerRecord>(handler).tag);
  return handled;
}

}  // namespace tavo::online::serialisation
