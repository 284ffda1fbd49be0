// The reply readers of the thirty-method service's list methods.
#include "online/remote_calls/service30_reply_readers.h"

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>

#include "online/client_proxies/client_call_sending.h"
#include "online/foundation/buffers/buffers_records.h"
#include "online/remote_calls/service30_lists.h"
#include "online/serialisation/message_stream.h"
#include "online/serialisation/stream_values.h"
#include "online/strings/strings_container_records.h"

namespace tavo::online::remote_calls {
namespace {

using vdk::guest::At;
using vdk::guest::StackLocal;

// A list value read into the out-parameter `index`, or into a temporary list destroyed after.
bool ReadListValue(uint32_t message, uint32_t call, uint32_t index, bool (*construct)(uint32_t),
                   bool (*read)(uint32_t, uint32_t), void (*destroy)(uint32_t)) {
  if (const uint32_t place = client_proxies::GetOutParameterPointer(call, index); place != 0) {
    return read(message, place);
  }
  StackLocal<strings::LinkedList> scratch;
  if (!construct(scratch.address())) return false;
  const bool whole = read(message, scratch.address());
  destroy(scratch.address());
  return whole;
}

}  // namespace

bool ReadMethod10Reply(uint32_t message, uint32_t call) {
  vdk::guest::Enter<"ReadMethod10Reply">();
  StackLocal<vdk::be_u8> scratch;
  const uint32_t flag = client_proxies::GetOutParameterPointer(call, 0);
  serialisation::StreamReadBoolByte(message, flag != 0 ? flag : scratch.address());
  const bool read = At<foundation::MessageStreamRecord>(message).error == 0;
  return ReadListValue(message, call, 1, &ConstructHolderList, &ReadHolderList,
                       &DestroyHolderList) &&
         read;
}

bool ReadMethod14Reply(uint32_t message, uint32_t call) {
  vdk::guest::Enter<"ReadMethod14Reply">();
  return ReadListValue(message, call, 0, &ConstructIdStringList, &ReadIdStringList,
                       &DestroyIdStringList);
}

}  // namespace tavo::online::remote_calls
