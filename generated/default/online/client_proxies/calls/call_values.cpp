// Request parameters and reply values of a client call.
#include "online/client_proxies/calls/call_values.h"

#include <vdk/guest/be.h>
#include <vdk/guest/call.h>
#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>
#include <vdkruntime/logging.h>

#include "online/client_proxies/calls/client_call_sending.h"
#include "online/foundation/framework/state.h"
#include "online/protocol_types/small_types/holder_factory.h"
#include "online/protocol_types/fields/string_fields.h"
#include "online/serialisation/streams/message_stream.h"
#include "online/strings/text/framework_string.h"
#include "online/strings/text/strings_text_records.h"

namespace tavo::online::client_proxies {
namespace {

using vdk::guest::StackLocal;

// The holder reader's write operation: (reader, message, object).
constexpr uint32_t kHolderReaderWriteSlot = 1;

}  // namespace

// --- Request parameters ----------------------------------------------------------------------

bool WriteU32Parameter(uint32_t message, uint32_t pointer) {
  vdk::guest::Enter<"WriteU32Parameter">();
  // Hands on the guest address rather than a value, so the four bytes at `pointer` must be in
  // place when this is called. No test for 0 is made here.
  return serialisation::StreamWrite(message, pointer, 4, 1);
}

bool WriteDataObjectParameter(uint32_t message, uint32_t object) {
  vdk::guest::Enter<"WriteDataObjectParameter">();
  const uint32_t reader = protocol_types::HolderFactorySlot();
  // The slot is looked up only when there is a reader, since the lookup goes through the object
  // itself. A 0 then stands for both a missing reader and an empty slot, so one test covers the
  // two cases.
  const uint32_t write =
      reader != 0 ? vdk::guest::MethodAddress(reader, kHolderReaderWriteSlot) : 0;
  if (write == 0) {
    VDK_LOG_WARN(foundation::OnlineLog(),
                 "no holder reader writes data objects: object {:#x} not written", object);
    return false;
  }
  // The operation returns nothing, so true means that it was called, not that the message took
  // every byte.
  vdk::guest::Call<void(uint32_t, uint32_t, uint32_t)>(write, reader, message, object);
  return true;
}

// --- Reply values ----------------------------------------------------------------------------

uint32_t ReplyValuePlace(uint32_t call, uint32_t index, uint32_t scratch) {
  // With the list {A, 0}, index 0 gives A, index 1 gives `scratch` because its entry is 0, and
  // index 2 gives `scratch` because it lies past the end.
  const uint32_t place = GetOutParameterPointer(call, index);
  return place != 0 ? place : scratch;
}

bool ReadU32ReplyValue(uint32_t message, uint32_t call, uint32_t index) {
  vdk::guest::Enter<"ReadU32ReplyValue">();
  StackLocal<vdk::be_u32> scratch;
  return serialisation::StreamRead(message, ReplyValuePlace(call, index, scratch.address()), 4, 1);
}

bool ReadBoolReplyValue(uint32_t message, uint32_t call, uint32_t index) {
  vdk::guest::Enter<"ReadBoolReplyValue">();
  // One byte is asked for, so a wider variable behind the out-parameter would keep its other
  // bytes.
  StackLocal<vdk::be_u8> scratch;
  return serialisation::StreamRead(message, ReplyValuePlace(call, index, scratch.address()), 1, 1);
}

bool ReadStringReplyValue(uint32_t message, uint32_t call, uint32_t index) {
  vdk::guest::Enter<"ReadStringReplyValue">();
  // A string owns storage, unlike the scalar values above, so the scratch string is built only on
  // the path that needs it and has to be destroyed there.
  if (const uint32_t place = GetOutParameterPointer(call, index); place != 0) {
    return protocol_types::ReadStringField(message, place);
  }
  StackLocal<strings::FrameworkString> scratch;
  scratch->chars = 0;
  // The outcome is kept in a local so that the scratch string is destroyed after a failed read as
  // well.
  const bool read = protocol_types::ReadStringField(message, scratch.address());
  strings::StringDestroy(scratch.address());
  return read;
}

}  // namespace tavo::online::client_proxies
